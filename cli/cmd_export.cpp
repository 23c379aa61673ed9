// ovalune-cli export: the account-results export of a scenario's projection, tab- or comma-delimited.

#include "cli/cli.h"

#include "core/engine/projection.h"
#include "core/output/results_export.h"

#include <iostream>

namespace ovalune::cli {

// Declared here and defined elsewhere in the cli; engineRunClock sets the clock fields of a
// RunOptions, and engineSeedOption reads --seed into its second argument.
void engineRunClock(RunOptions& o);
bool engineSeedOption(Args& a, uint32_t& seed);

namespace {

int runExport(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    const bool tab = a.flag("--tab");
    const bool csv = a.flag("--csv");
    // The seed stays 1 when no --seed is given.
    uint32_t seed = 1;
    if (!engineSeedOption(a, seed))
        return kExitUsage;
    // The check tab == csv refuses both flags together and neither flag, so exactly one delimiter
    // is chosen; rest() must then hold just SCENARIO and OUT.
    if (tab == csv || a.rest().size() != 2) {
        std::cerr << "usage: ovalune-cli export SCENARIO --tab|--csv OUT\n";
        return kExitUsage;
    }
    Scenario s;
    if (!loadScenario(ctx, a.rest()[0], s))
        return kExitFailure;
    RunOptions o;
    o.workdir = ctx.workdir;
    o.prompt = &ctx.prompt;
    engineRunClock(o);
    ProjectionRun run(seed);
    const bool ok = exportResults(s, a.rest()[1], tab ? ResultsExport::Delimiter::Tab : ResultsExport::Delimiter::Comma,
                                  run, o);
    return ok ? kExitOk : kExitFailure;
}

const bool reg = registerCommand({"export", "export SCENARIO --tab|--csv OUT [--seed N]", runExport});

} // namespace
} // namespace ovalune::cli
