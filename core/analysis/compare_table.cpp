/*
 * Builds the side-by-side comparison of plans. comparePlan projects one scenario for its key
 * figures, analyses it with options shared by every plan, and, when a target is set, solves its
 * spending multiplier. compareLines turns the resulting ComparedPlan values into labelled rows
 * with one cell per plan, and compareText lays those rows out in fixed-width columns followed by
 * the notes. compareLines reads only todays_dollars and solve_target from the settings, so it
 * should get the same CompareSettings that comparePlan used; otherwise the multiplier row reads
 * "not solved".
 */
#include "core/analysis/compare_table.h"

#include "core/analysis/analysis_text.h"
#include "core/engine/deflator.h"
#include "core/text/format.h"

#include <utility>

namespace ovalune {

// Copies only what every plan shares. today, cancel and progress differ per call and are filled in
// by comparePlan. draws_by_name makes accounts with the same name draw the same rates in every
// plan.
AnalysisOptions comparedAnalysisOptions(const CompareSettings& c) {
    AnalysisOptions o;
    o.mode = c.mode;
    o.runs = c.runs;
    o.seed = c.seed;
    o.threads = c.threads;
    o.todays_dollars = c.todays_dollars;
    o.draws_by_name = true;
    return o;
}

// Stops at the first step that fails: missing key figures, an analysis that gives nothing, or an
// unsolved multiplier each return nullopt, so no half-filled ComparedPlan ever leaves.
std::optional<ComparedPlan> comparePlan(const Scenario& s, const std::string& name, const CompareSettings& c,
                                        Date today, Prompt& prompt, const std::atomic<bool>* cancel,
                                        const std::function<void(int, int)>& progress) {
    ComparedPlan p;
    p.name = name;
    const std::optional<KeyFigures> k = projectKeyFigures(s, today, prompt, c.todays_dollars);
    if (!k)
        return std::nullopt;
    p.figures = *k;
    // The same options are reused by solveSpending, so the solver shares the analysis' seed, runs,
    // cancel flag and progress callback.
    AnalysisOptions o = comparedAnalysisOptions(c);
    o.today = today;
    o.cancel = cancel;
    o.progress = progress;
    p.analysis = runAnalysis(s, o, prompt);
    if (!p.analysis)
        return std::nullopt;
    p.spends = hasSpending(s);
    // A plan without withdrawals has no multiplier; its cell says so instead of stopping the comparison.
    if (c.solve_target && p.spends) {
        // solve_target is in percent and the solver takes a fraction: 90 becomes 0.9.
        p.spending = solveSpending(s, o, *c.solve_target / 100.0, prompt);
        if (!p.spending)
            return std::nullopt;
    }
    return p;
}

const char* const kCompareNotes =
    "The first withdrawal-only age is the first age whose deposits are 0 and whose withdrawals are above 0.\n"
    "The money lasts when the savings accounts can always pay what is drawn on them and net worth stays at or "
    "above $0 (the rule of a plan analysis' runs).\n"
    "Each plan is analysed with the same seed, and an account draws the same rates in every plan that has an "
    "account of its name.\n";

std::vector<CompareLine> compareLines(const std::vector<ComparedPlan>& plans, const CompareSettings& c) {
    std::vector<CompareLine> lines;
    const auto money = [](float amount) { return money13(amount); };
    const auto age = [](float years) { return strFormat("%.1f", static_cast<double>(years)); };
    // line calls cell once per plan in the order given, so every row has exactly as many cells as
    // plans; key does the same for rows read only from KeyFigures.
    const auto line = [&](std::string label, const auto& cell) {
        CompareLine l{std::move(label), {}};
        for (const ComparedPlan& p : plans)
            l.cells.push_back(cell(p));
        lines.push_back(std::move(l));
    };
    const auto key = [&](std::string label, const auto& get) {
        line(std::move(label), [&get](const ComparedPlan& p) { return get(p.figures); });
    };
    line("Scenario", [](const ComparedPlan& p) { return p.name; });
    // Dropping "in " leaves "today's dollars (age 45)" or "each year's own dollars".
    key("Amounts", [&](const KeyFigures& k) { return dollarsLabel(c.todays_dollars, k.start_age).substr(3); });
    key("Start age", [&](const KeyFigures& k) { return age(k.start_age); });
    key("Net worth at the start", [&](const KeyFigures& k) { return money(k.start_net_worth); });
    key("First withdrawal-only age", [&](const KeyFigures& k) {
        return k.has_withdrawal_only ? age(k.withdrawal_only_age) : std::string("none");
    });
    key("Net worth then", [&](const KeyFigures& k) {
        return k.has_withdrawal_only ? money(k.withdrawal_only_net_worth) : std::string("-");
    });
    key("End age", [&](const KeyFigures& k) { return age(k.end_age); });
    key("Net worth at the end age", [&](const KeyFigures& k) { return money(k.end_net_worth); });
    key("First red flag", [](const KeyFigures& k) { return k.has_red_flag ? k.first_red_flag : std::string("none"); });
    key("Age of the first red flag", [&](const KeyFigures& k) {
        return k.has_red_flag ? age(k.first_red_flag_age) : std::string("-");
    });
    key("Total taxes", [&](const KeyFigures& k) { return money(k.total_taxes); });
    key("Total penalties", [&](const KeyFigures& k) { return money(k.total_penalties); });
    key("Total interest paid", [&](const KeyFigures& k) { return money(k.total_interest_paid); });
    key("Money (plan as entered)", [](const KeyFigures& k) { return plannedOutcomeText(k); });
    // A plan whose analysis is empty reads "not analysed" here and "-" in the next row.
    line("Success rate", [](const ComparedPlan& p) {
        if (!p.analysis)
            return std::string("not analysed");
        // A rate of runs that were all the plan as entered would only restate the row above.
        if (!p.analysis->runs_vary)
            return std::string(p.analysis->planned_verdict.success ? "No rate (lasts; runs cannot vary)"
                                                                   : "No rate (fails; runs cannot vary)");
        return successRateText(*p.analysis);
    });
    // Each column names the runs its own rate was counted from.
    line("Success rate of", [](const ComparedPlan& p) {
        return p.analysis ? runsDescription(p.analysis->mode, p.analysis->runs, p.analysis->seed) : std::string("-");
    });
    if (c.solve_target)
        line(strFormat("Spending multiplier (%g %% success)", *c.solve_target), [](const ComparedPlan& p) {
            if (!p.spends)
                return std::string("no withdrawals");
            if (!p.spending)
                return std::string("not solved");
            if (p.spending->outcome == SpendingOutcome::Unreachable)
                return std::string("none reaches it");
            if (p.spending->outcome == SpendingOutcome::Unbounded)
                return strFormat("above %.0f", kMaxSpendingMultiplier);
            return strFormat("%.3f", p.spending->multiplier);
        });
    return lines;
}

std::string compareText(const std::vector<CompareLine>& lines) {
    std::string out;
    for (const CompareLine& l : lines) {
        // %-34s pads a label to 34 columns but never cuts a longer one; a longer label pushes its
        // cells right. Every cell, the last included, is padded to 24 after its tab.
        out += strFormat("%-34s", l.label.c_str());
        for (const std::string& cell : l.cells)
            out += "\t" + strFormat("%-24s", cell.c_str());
        out += "\n";
    }
    // The notes come once, after the newline of the last row.
    return out + kCompareNotes;
}

} // namespace ovalune
