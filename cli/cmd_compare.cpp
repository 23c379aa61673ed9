// ovalune-cli compare: the key figures of two to four plans side by side.

#include "cli/cli.h"

#include "core/analysis/compare_table.h"
#include "core/engine/projection.h"
#include "core/text/format.h"

#include <iostream>

namespace ovalune::cli {

void engineRunClock(RunOptions& o);

namespace {

const char* kUsage = "compare A.RET B.RET [C.RET [D.RET]] [--runs N] [--seed S] [--random accounts|groups] "
                     "[--threads T] [--solve-spending [P]] [--real]";

int runCompare(Context& ctx, const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const std::optional<double> solveTarget = takeSolveTarget(args);
    Args a(args);
    auto usageError = [](const std::string& why) { return usageFailure(kUsage, why); };
    auto usageOnly = [] { return usageFailure(kUsage); };
    // Every plan is analysed alike (one mode, number of runs and seed), its draws keyed by account name.
    CompareSettings settings;
    std::string v;
    if (a.option("--random", v)) {
        if (v == "accounts")
            settings.mode = AnalysisMode::RandomAccounts;
        else if (v == "groups")
            settings.mode = AnalysisMode::RandomGroups;
        else
            return usageError("--random takes accounts or groups");
    }
    if (a.option("--runs", v)) {
        const auto n = wholeArgument("--runs", v, 1, kMaxAnalysisRuns);
        if (!n)
            return usageOnly();
        settings.runs = static_cast<int>(*n);
    }
    if (!seedAndThreads(a, settings.seed, settings.threads))
        return usageOnly();
    if (solveTarget && *solveTarget < 0)
        return usageError("--solve-spending takes a target success rate in percent, above 0 and at most 100");
    settings.todays_dollars = a.flag("--real");
    settings.solve_target = solveTarget;
    for (const std::string& arg : a.rest())
        if (arg.starts_with("--"))
            return usageError("unknown option " + arg);
    const std::vector<std::string> files = a.rest();
    if (files.size() < 2 || files.size() > static_cast<std::size_t>(kMaxComparedPlans))
        return usageError(
            strFormat("compare takes 2 to %d scenario files, not %zu", kMaxComparedPlans, files.size()));
    // Every file is read before any is analysed, so a name mistyped last is not told only after the runs.
    std::vector<Scenario> scenarios(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!loadScenario(ctx, files[i], scenarios[i]))
            return kExitFailure;
    RunOptions clock;
    engineRunClock(clock);
    std::vector<ComparedPlan> plans;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::optional<ComparedPlan> p =
            comparePlan(scenarios[i], files[i], settings, clock.today, ctx.prompt);
        if (!p)
            return kExitFailure;
        plans.push_back(std::move(*p));
    }
    std::cout << compareText(compareLines(plans, settings));
    return kExitOk;
}

const bool reg = registerCommand({"compare", kUsage, runCompare});

} // namespace
} // namespace ovalune::cli
