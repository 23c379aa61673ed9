#pragma once
// Plans set side by side: each projected and analysed alike, and the table of what they give, the one
// text the command line prints and the Compare window shows, so both say the same of the same files.

#include "core/analysis/key_figures.h"
#include "core/analysis/plan_analysis.h"
#include "core/analysis/spending_solver.h"
#include "core/interaction/prompt.h"
#include "core/model/date_time.h"
#include "core/model/scenario.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovalune {

inline constexpr int kDefaultCompareRuns = 2000;
inline constexpr int kMaxComparedPlans = 4;

// How every plan of a comparison is analysed: random rates per account or per group (history has no
// draws to share between plans), one number of runs and one seed for all.
struct CompareSettings {
    AnalysisMode mode = AnalysisMode::RandomAccounts;
    int runs = kDefaultCompareRuns;
    uint64_t seed = 1;
    int threads = 1;
    bool todays_dollars = false;
    // A success rate in percent (above 0, at most 100): each plan's spending multiplier is solved for it too.
    std::optional<double> solve_target;
};

// The options that analyse every plan alike: random rates drawn by account and group name, so accounts
// that match in name draw the same rates and a difference in success comes from the plans.
AnalysisOptions comparedAnalysisOptions(const CompareSettings& c);

struct ComparedPlan {
    std::string name; // as the column is headed
    KeyFigures figures;
    std::optional<AnalysisResult> analysis;   // nothing: not analysed (yet)
    bool spends = false;                      // has withdrawals whose multiplier can be solved
    std::optional<SpendingSolution> spending; // when a target was asked and the plan spends
};

// Projects `s` for its key figures, then analyses it (and solves its spending when asked) as `c` says.
// Nothing when a plan cannot be run, said through `prompt`, or when `cancel` was set, said by no one.
// `progress` hears each run finished of the analysis, then of the solver.
std::optional<ComparedPlan> comparePlan(const Scenario& s, const std::string& name, const CompareSettings& c,
                                        Date today, Prompt& prompt, const std::atomic<bool>* cancel = nullptr,
                                        const std::function<void(int done, int total)>& progress = {});

struct CompareLine {
    std::string label;
    std::vector<std::string> cells; // one per plan
};
// The rows, "Scenario" first: the key figures, what the plan as entered does, then the success rate with
// the runs it was counted from, and the spending multiplier when `c` asks for it. A plan not analysed
// says so in those rows.
std::vector<CompareLine> compareLines(const std::vector<ComparedPlan>& plans, const CompareSettings& c);
// What the rows mean, one sentence a line.
extern const char* const kCompareNotes;
// The rows as the command line prints them: each label in 34 columns, each cell after a tab in 24, and
// the notes after them.
std::string compareText(const std::vector<CompareLine>& lines);

} // namespace ovalune
