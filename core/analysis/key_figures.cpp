/*
 * Reduces one projection to the figures that comparisons show: start and end net worth, the first
 * withdrawal-only year, the totals of taxes, penalties and interest, whether the money lasts by
 * judgeRun, and the earliest red flag. projectPlan runs the projection on a copy of the scenario
 * in numbers-only mode. It hands the results to keyFigures, with the plan's deflator only when
 * today's dollars are asked for. projectKeyFigures keeps only the figures.
 */
#include "core/analysis/key_figures.h"

#include "core/analysis/plan_analysis.h"
#include "core/analysis/spending_solver.h"
#include "core/engine/projection.h"
#include "core/text/format.h"

#include <utility>

namespace ovalune {

// With no rows (last_row below 0) the default KeyFigures comes back untouched. Money columns go
// through the deflator when one is given, but ages never do.
KeyFigures keyFigures(const ProjectionResults& r, const Deflator* d) {
    KeyFigures k;
    if (r.last_row < 0)
        return k;
    const auto row = [&](int i) -> const YearResult& { return r.year_results[static_cast<std::size_t>(i)]; };
    const auto at = [&](const YearResult& y, int column) { return d ? d->today(y[column], y[col_age]) : y[column]; };
    k.start_age = row(0)[col_age];
    k.start_net_worth = at(row(0), col_net_worth);
    k.end_age = row(r.last_row)[col_age];
    k.end_net_worth = at(row(r.last_row), col_net_worth);
    // The loop stops before last_row, so the end row adds nothing to the totals and cannot be the
    // withdrawal-only age.
    for (int i = 0; i < r.last_row; ++i) {
        const YearResult& y = row(i);
        // Only the first qualifying year is kept, one with deposits of exactly 0 and withdrawals
        // above 0: if ages 66 and 67 both qualify, 66 stays.
        if (!k.has_withdrawal_only && y[col_deposits] == 0.0f && y[col_withdrawals] > 0.0f) {
            k.has_withdrawal_only = true;
            k.withdrawal_only_age = y[col_age];
            k.withdrawal_only_net_worth = at(y, col_net_worth);
        }
        k.total_taxes += at(y, col_taxes);
        k.total_penalties += at(y, col_penalties);
        k.total_interest_paid += at(y, col_interest_paid);
    }
    // The plan as entered is judged by the same judgeRun rule as the analysis' runs.
    const RunVerdict v = judgeRun(r);
    k.lasts = v.success;
    k.runs_out_age = v.failure_age;
    // In the schedule's order, so that a tie goes to the flag it lists first.
    const RedFlags& f = r.red_flags;
    // Each entry pairs whether a flag is set with its age and its text. The retirement-withdrawal
    // flag always carries age 72, not an age from the results.
    const std::pair<bool, std::pair<float, const char*>> flags[] = {
        {f.penalty_paid, {f.penalty_age, "A penalty was paid"}},
        {f.retirement_withdrawal_age, {72.0f, "Minimum age for withdrawal from Retirement Accounts reached"}},
        {f.liquid_depleted, {f.liquid_depleted_age, "Liquid accounts were depleted"}},
        {f.withdrawal_account_depleted, {f.withdrawal_account_depleted_age, "A withdrawal account was depleted"}},
        {f.mrd_depleted, {f.mrd_depleted_age, "MRD accounts were depleted"}},
        {f.mrd_no_divisor, {f.mrd_no_divisor_age, "An MRD table has no divisor; nothing was distributed"}},
        {f.transfers_not_completed > 0, {f.transfers_not_completed_age, "Transfers not completed"}},
        {f.net_worth_negative, {f.net_worth_negative_age, "Your net worth went negative"}},
    };
    // A set flag replaces the current one only when its age is strictly earlier. With a penalty at
    // 70 and liquid accounts depleted at 70, the penalty is reported.
    for (const auto& [set, flag] : flags) {
        if (!set || (k.has_red_flag && !(flag.first < k.first_red_flag_age)))
            continue;
        k.has_red_flag = true;
        k.first_red_flag_age = flag.first;
        k.first_red_flag = flag.second;
    }
    return k;
}

std::string plannedOutcomeText(const KeyFigures& k) {
    // Ages are cut to whole years: an end age of 95.5 reads "lasts through 95".
    return k.lasts ? strFormat("lasts through %d", static_cast<int>(k.end_age))
                   : strFormat("runs out at %d", static_cast<int>(k.runs_out_age));
}

std::optional<ProjectedPlan> projectPlan(const Scenario& s, Date today, Prompt& prompt, bool todays) {
    // The run works on a copy, so s stays as given, and the deflator below is built from s.
    Scenario copy = s;
    ProjectionRun run;
    RunOptions o;
    o.numbers_only = true;
    o.prompt = &prompt;
    o.today = today;
    // Any result other than 1 counts as a failed run and gives nothing.
    if (run.runProjection(copy, o) != 1)
        return std::nullopt;
    const ProjectionResults& r = run.results();
    const Deflator d = Deflator::ofPlan(s);
    ProjectedPlan p;
    p.figures = keyFigures(r, todays ? &d : nullptr);
    // The age and net-worth series stop at last_row or kResultRows, whichever comes first. They
    // stay in each year's own dollars even when the figures are deflated.
    for (int row = 0; row <= r.last_row && row < kResultRows; ++row) {
        p.ages.push_back(r.year_results[static_cast<std::size_t>(row)][col_age]);
        p.net_worth.push_back(r.year_results[static_cast<std::size_t>(row)][col_net_worth]);
    }
    return p;
}

std::optional<KeyFigures> projectKeyFigures(const Scenario& s, Date today, Prompt& prompt, bool todays) {
    std::optional<ProjectedPlan> p = projectPlan(s, today, prompt, todays);
    return p ? std::optional(p->figures) : std::nullopt;
}

} // namespace ovalune
