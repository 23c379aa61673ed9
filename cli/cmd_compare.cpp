// ovalune-cli compare: the key figures of two to four plans side by side.

#include "cli/cli.h"

#include "core/analysis/analysis_text.h"
#include "core/analysis/key_figures.h"
#include "core/analysis/spending_solver.h"
#include "core/engine/projection.h"
#include "core/text/format.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <thread>

namespace ovalune::cli {

void engineRunClock(RunOptions& o);

namespace {

const char* kUsage = "compare A.RET B.RET [C.RET [D.RET]] [--runs N] [--seed S] [--random accounts|groups] "
                     "[--threads T] [--solve-spending [P]] [--real]";

int runCompare(Context& ctx, const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const std::optional<double> solveTarget = takeSolveTarget(args);
    Args a(args);
    auto usageError = [](const std::string& why) {
        std::cerr << "ovalune-cli: " << why << "\nusage: ovalune-cli " << kUsage << "\n";
        return kExitUsage;
    };
    auto usageOnly = [] {
        std::cerr << "usage: ovalune-cli " << kUsage << "\n";
        return kExitUsage;
    };
    // Every plan is analysed alike (one mode, number of runs and seed), its draws keyed by account name.
    AnalysisMode mode = AnalysisMode::RandomAccounts;
    int runs = 2000;
    uint64_t seed = 1;
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string v;
    if (a.option("--random", v)) {
        if (v == "accounts")
            mode = AnalysisMode::RandomAccounts;
        else if (v == "groups")
            mode = AnalysisMode::RandomGroups;
        else
            return usageError("--random takes accounts or groups");
    }
    if (a.option("--runs", v)) {
        const auto n = wholeArgument("--runs", v, 1, kMaxAnalysisRuns);
        if (!n)
            return usageOnly();
        runs = static_cast<int>(*n);
    }
    if (a.option("--seed", v)) {
        const auto n = wholeArgument("--seed", v, 0, std::numeric_limits<uint64_t>::max());
        if (!n)
            return usageOnly();
        seed = static_cast<uint64_t>(*n);
    }
    if (a.option("--threads", v)) {
        const auto n = wholeArgument("--threads", v, 1, 256);
        if (!n)
            return usageOnly();
        threads = static_cast<int>(*n);
    }
    if (solveTarget && *solveTarget < 0)
        return usageError("--solve-spending takes a target success rate in percent, above 0 and at most 100");
    const bool todays = a.flag("--real");
    for (const std::string& arg : a.rest())
        if (arg.starts_with("--"))
            return usageError("unknown option " + arg);
    const std::vector<std::string> files = a.rest();
    if (files.size() < 2 || files.size() > 4)
        return usageOnly();
    RunOptions clock;
    engineRunClock(clock);
    AnalysisOptions opt = comparedAnalysisOptions(mode, runs, seed, threads, todays);
    opt.today = clock.today;
    std::vector<KeyFigures> figures;
    std::vector<AnalysisResult> analyses;
    std::vector<std::optional<SpendingSolution>> spending;
    for (const std::string& file : files) {
        Scenario s;
        if (!loadScenario(ctx, file, s))
            return kExitFailure;
        const std::optional<KeyFigures> k = projectKeyFigures(s, clock.today, ctx.prompt, todays);
        if (!k)
            return kExitFailure;
        figures.push_back(*k);
        std::optional<AnalysisResult> r = runAnalysis(s, opt, ctx.prompt);
        if (!r)
            return kExitFailure;
        analyses.push_back(std::move(*r));
        // A plan without withdrawals has no multiplier; the row says so instead of stopping the comparison.
        if (solveTarget && hasSpending(s)) {
            std::optional<SpendingSolution> found = solveSpending(s, opt, *solveTarget / 100.0, ctx.prompt);
            if (!found)
                return kExitFailure;
            spending.push_back(std::move(found));
        } else {
            spending.emplace_back();
        }
    }
    auto money = [](float amount) { return money13(amount); };
    auto age = [](float years) { return strFormat("%.1f", static_cast<double>(years)); };
    auto line = [&](const std::string& label, auto cell) {
        std::cout << strFormat("%-34s", label.c_str());
        for (std::size_t i = 0; i < figures.size(); ++i)
            std::cout << '\t' << strFormat("%-24s", cell(i).c_str());
        std::cout << "\n";
    };
    const auto key = [&](auto get) { return [&figures, get](std::size_t i) { return get(figures[i]); }; };
    line("Scenario", [&](std::size_t i) { return files[i]; });
    line("Amounts", [&](std::size_t i) { return dollarsLabel(todays, figures[i].start_age).substr(3); });
    line("Start age", key([&](const KeyFigures& k) { return age(k.start_age); }));
    line("Net worth at the start", key([&](const KeyFigures& k) { return money(k.start_net_worth); }));
    line("First withdrawal-only age", key([&](const KeyFigures& k) {
        return k.has_withdrawal_only ? age(k.withdrawal_only_age) : std::string("none");
    }));
    line("Net worth then", key([&](const KeyFigures& k) {
        return k.has_withdrawal_only ? money(k.withdrawal_only_net_worth) : std::string("-");
    }));
    line("End age", key([&](const KeyFigures& k) { return age(k.end_age); }));
    line("Net worth at the end age", key([&](const KeyFigures& k) { return money(k.end_net_worth); }));
    line("First red flag", key([&](const KeyFigures& k) {
        return k.has_red_flag ? k.first_red_flag : std::string("none");
    }));
    line("Age of the first red flag", key([&](const KeyFigures& k) {
        return k.has_red_flag ? age(k.first_red_flag_age) : std::string("-");
    }));
    line("Total taxes", key([&](const KeyFigures& k) { return money(k.total_taxes); }));
    line("Total penalties", key([&](const KeyFigures& k) { return money(k.total_penalties); }));
    line("Total interest paid", key([&](const KeyFigures& k) { return money(k.total_interest_paid); }));
    line("Money (plan as entered)", key([&](const KeyFigures& k) { return plannedOutcomeText(k); }));
    line(comparedRateHeading(opt), [&](std::size_t i) {
        const AnalysisResult& r = analyses[i];
        if (!r.runs_vary)
            return std::string(r.planned_verdict.success ? "lasts; runs cannot vary" : "fails; runs cannot vary");
        return successRateText(r);
    });
    if (solveTarget)
        line(strFormat("Spending multiplier (%.0f %% success)", *solveTarget), [&](std::size_t i) {
            const std::optional<SpendingSolution>& m = spending[i];
            if (!m)
                return std::string("no withdrawals");
            if (m->outcome == SpendingOutcome::Unreachable)
                return std::string("none reaches it");
            if (m->outcome == SpendingOutcome::Unbounded)
                return strFormat("above %.0f", kMaxSpendingMultiplier);
            return strFormat("%.3f", m->multiplier);
        });
    std::cout << "The first withdrawal-only age is the first age whose deposits are 0 and whose withdrawals are "
                 "above 0.\nThe money lasts when the savings accounts can always pay what is drawn on them and net "
                 "worth stays at or above $0 (the rule of a plan analysis' runs).\n";
    std::cout << "Each plan is analysed with the same seed, and an account draws the same rates in every plan that "
                 "has an account of its name.\n";
    return kExitOk;
}

const bool reg = registerCommand({"compare", kUsage, runCompare});

} // namespace
} // namespace ovalune::cli
