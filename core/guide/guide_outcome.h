#pragma once
// The answer to the guided plan's question: does the money last, how often would it have lasted in the
// past, what spending would keep it lasting nine times in ten, and how early could work stop. Each figure
// comes from ordinary projections of the scenario the answers build, and says what it is.

#include "core/analysis/returns_table.h"
#include "core/guide/guide_answers.h"
#include "core/model/date_time.h"

#include <optional>
#include <string>
#include <vector>

namespace ovalune {

inline constexpr double kGuideTargetRate = 0.90;

struct GuideOutcomeOptions {
    const ReturnsTable* returns = nullptr; // no table: only the planned projection is answered
    double target_rate = kGuideTargetRate;
    int threads = 1;
    Date today;
    // The spending and stop-work searches (dozens of analyses each); off gives the share alone.
    bool searches = true;
};

struct GuideOutcome {
    float start_age = 0;
    float end_age = 0;
    // The plan as it stands, with its planned rates: lasts, or the age at which savings run out.
    bool lasts = false;
    float runs_out_age = 0;
    float savings_left = 0;       // at the end age, in the money of that year
    float savings_left_today = 0; // the same in today's money
    // Historical start years (returns and inflation replayed from each year of the table).
    bool historical = false;
    int start_years = 0;
    int lasted_years = 0;
    int first_year = 0, last_year = 0;
    double share() const { return start_years > 0 ? static_cast<double>(lasted_years) / start_years : 0.0; }
    // Yearly spending, in today's money, that lasts in at least the target share of start years.
    std::optional<float> spending_at_target;
    // The earliest age (yours, and the partner's at the same time) to stop working that keeps the
    // target share; nothing when even the plan's end would not.
    std::optional<float> earliest_stop_age;
    std::optional<float> earliest_partner_stop_age;
    double target_rate = kGuideTargetRate;

    std::string headline;                 // yes or no, in a few words
    std::vector<std::string> sentences;   // the answer in words
    std::vector<std::string> assumptions; // everything the plan takes without being told
};

inline constexpr const char* kGuideAssumedHeading = "Assumed, not given in the answers (change any of it in the "
                                                    "plan's editors):";
inline constexpr const char* kGuideNotProjectedText = "The plan could not be projected; the message before this "
                                                      "said why.";

// Answers the question for `a` (which must pass checkGuideAnswers). A scenario the projection refuses
// is reported through `prompt` and nothing is returned.
std::optional<GuideOutcome> answerGuide(const GuideAnswers& a, const GuideOutcomeOptions& options, Prompt& prompt);

// The assumptions alone (also shown before anything is projected).
std::vector<std::string> guideAssumptions(const GuideAnswers& a);

} // namespace ovalune
