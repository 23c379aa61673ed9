// ovalune-cli project: prints what a saved results file (.SCH) would hold and leaves the item files
// and the plot-information file in the working directory.

#include "cli/cli.h"

#include "core/engine/projection.h"
#include "core/model/scenario_file.h"
#include "core/output/narrative.h"

#include <iostream>
#include <limits>

namespace ovalune::cli {

// Today and the time of day for the birthday fraction and the graph header lines.
void engineRunClock(RunOptions& o) {
    const SystemClock clock;
    o.today = clock.today();
    o.now = clock.now();
}

// Reads --seed N; the default seed keeps runs with random rates repeatable.
bool engineSeedOption(Args& a, uint32_t& seed) {
    std::string v;
    seed = 1;
    if (!a.option("--seed", v))
        return true;
    // The run's generator takes 32 bits: a larger seed would wrap to another one without a word.
    const auto n = wholeArgument("--seed", v, 0, std::numeric_limits<uint32_t>::max());
    if (!n)
        return false;
    seed = static_cast<uint32_t>(*n);
    return true;
}

namespace {

int runProject(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    RunOptions o;
    o.show_details = a.flag("--details");
    o.show_accounts = a.flag("--accounts");
    o.summary_switch = a.flag("--summary");
    std::string random;
    if (a.option("--random", random)) {
        if (random == "accounts")
            o.random_mode = RandomMode::PerAccount;
        else if (random == "groups")
            o.random_mode = RandomMode::PerGroup;
        else {
            std::cerr << "ovalune-cli: --random takes accounts or groups\n";
            return kExitUsage;
        }
    }
    uint32_t seed = 1;
    if (!engineSeedOption(a, seed))
        return kExitUsage;
    std::string dir;
    if (a.option("--workdir", dir))
        ctx.workdir = dir;
    if (a.rest().size() != 1) {
        std::cerr << "usage: ovalune-cli project SCENARIO [--details] [--accounts] [--summary] "
                     "[--random accounts|groups] [--seed N] [--workdir DIR]\n";
        return kExitUsage;
    }
    Scenario s;
    if (!loadScenario(ctx, a.rest()[0], s))
        return kExitFailure;
    o.output_mode = kOutputResultsFile;
    o.saving_results = true;
    o.results_stream = &std::cout;
    o.workdir = ctx.workdir;
    o.prompt = &ctx.prompt;
    o.narrative = [](Scenario& sc, std::ostream& os) { WriteScenarioNarrative(sc, os); };
    engineRunClock(o);
    ProjectionRun run(seed);
    return run.runProjection(s, o) == 1 ? kExitOk : kExitFailure;
}

const bool reg = registerCommand(
    {"project",
     "project SCENARIO [--details] [--accounts] [--summary] [--random accounts|groups] [--seed N] [--workdir DIR]",
     runProject});

} // namespace
} // namespace ovalune::cli
