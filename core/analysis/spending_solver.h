#pragma once
// What can the plan spend? The largest common multiplier of the plan's spending that keeps its success
// rate at or above a target, found by bisection with the same draws at every step.
//
// The spending is every withdrawal event: plain, smart (its minimum too) and budget withdrawals (their
// budget's items too). Minimum distributions, transfers, debts and asset-allocation moves are not
// spending and stay as they are. Run i of every step draws from the generator seeded by (seed, i), so
// the steps differ only in the spending, and a seed always gives the same answer on any number of
// threads. Spending more never helps a run, so a run that lasted at a larger multiplier is taken to last
// at a smaller one, and one that failed to fail above it: after the plan as it stands, a step makes only
// the runs the steps before it leave open. The answer's own success rate is counted from every run made
// at it; should that find a run the rule misjudged, the search goes on making every run of every step.
// A historical analysis, with few runs, makes every run of every step.

#include "core/analysis/plan_analysis.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovalune {

// The answer is found to within this share of itself.
inline constexpr double kSpendingTolerance = 0.001;
// Beyond these the search stops: the plan's spending barely matters to its success, or none will do.
inline constexpr double kMaxSpendingMultiplier = 1000.0;
inline constexpr double kMinSpendingMultiplier = 0.001;
// The shares of the planned spending whose success rates are shown beside the answer.
inline constexpr std::array<double, 5> kSpendingTablePoints{0.8, 0.9, 1.0, 1.1, 1.2};

enum class SpendingOutcome {
    Found,       // multiplier is the largest found that reaches the target
    Unreachable, // even with no spending at all the plan misses the target (multiplier 0)
    Unbounded,   // kMaxSpendingMultiplier times the spending still reaches it
};

struct SpendingSolution {
    SpendingOutcome outcome = SpendingOutcome::Found;
    double multiplier = 1;
    double success_rate = 0; // at `multiplier`, from every run made there
    double target_rate = 0;
    // The smallest multiplier evaluated above `multiplier` that missed the target (0: none).
    double failing_multiplier = 0;
    double failing_success_rate = 0;
    // Every step evaluated, (multiplier, success rate), by multiplier.
    std::vector<std::pair<double, double>> curve;
    // The success rate at each of kSpendingTablePoints of the planned spending.
    std::vector<std::pair<double, double>> table;

    // The plan's spending scaled by `multiplier`, in its first retirement year: the first age that is
    // paid from savings alone (no deposits), else the first age with any spending. Nominal, and in the
    // start age's dollars by the plan's own inflation.
    float first_spending_age = 0;
    float first_year_spending = 0;
    float first_year_spending_today = 0;
    float start_age = 0;
    // The liquid savings at the start age (for the withdrawal rate a historical analysis gives).
    float starting_savings = 0;

    // How the runs were made.
    AnalysisMode mode = AnalysisMode::RandomAccounts;
    int runs = 0;
    uint64_t seed = 0;
    int steps = 0;         // multipliers evaluated
    int runs_made = 0;     // projections made over all steps
    // Historical sequences: the start years that last at `multiplier` and not at `failing_multiplier`,
    // the years that bind the answer.
    std::vector<int> binding_start_years;
    int first_start_year = 0, last_start_year = 0;
};

// Multiplies the amount of every spending event of `s` by `m` (see above). Multiplying by 1 changes no
// bit.
void scaleSpending(Scenario& s, double m);
// Whether `s` has any spending to scale (a withdrawal event with an amount).
bool hasSpending(const Scenario& s);

// Finds the largest multiplier of the spending of `s` whose success rate, over the runs `options`
// describes, is at or above `target_rate` (0..1). A plan the analysis cannot run, or one with no
// spending, is reported through `prompt`; a cancel returns nothing and says nothing. `options.progress`
// hears the runs made of an estimate that grows as the search goes.
std::optional<SpendingSolution> solveSpending(const Scenario& s, const AnalysisOptions& options,
                                              double target_rate, Prompt& prompt);

// How the runs of a solution (or an analysis) were made: "random per account, 2,000 runs, seed 1",
// "historical sequences, 68 start years 1928 to 1995".
std::string runsDescription(AnalysisMode mode, int runs, uint64_t seed, int first_start_year = 0,
                            int last_start_year = 0);
// "$40,000": whole dollars with their groups.
std::string wholeDollars(double v);
// The answer as the command line prints it and the analysis window shows it, one line each.
std::vector<std::string> spendingSolutionLines(const SpendingSolution& r);

// "0.958 (target 90 %; random per account, 2,000 runs, seed 1)", or why there is none, for a comparison.
std::string spendingMultiplierText(const SpendingSolution& r);

// The texts of the window's curve and of applying the answer to the plan.
std::string spendingShareText(double multiplier);  // "86.5 %" of the planned spending
std::string successShareText(double rate);         // "90 %"
inline constexpr const char* kSpendingCurveTitle = "Success rate by spending, as a share of the planned withdrawals";
// The question before the plan's withdrawals are changed, and its caption.
std::string applySpendingQuestion(const SpendingSolution& r);
inline constexpr const char* kApplySpendingCaption = "APPLY SPENDING";

} // namespace ovalune
