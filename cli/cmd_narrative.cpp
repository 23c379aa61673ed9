// narrative SCENARIO: the scenario's event list as the Scenario tab shows it, one row a line.

#include "cli/cli.h"

#include "core/model/scenario_file.h"
#include "core/output/narrative.h"

#include <iostream>

namespace ovalune::cli {
namespace {

int runNarrative(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: ovalune-cli narrative SCENARIO\n";
        return kExitUsage;
    }
    Scenario s;
    if (!loadScenario(ctx, args[0], s))
        return kExitFailure;
    NarrativeRows rows;
    WriteScenarioNarrative(s, rows);
    for (const std::string& r : rows.rows)
        std::cout << r << '\n';
    return kExitOk;
}

const bool reg = registerCommand({"narrative", "narrative SCENARIO", runNarrative});

} // namespace
} // namespace ovalune::cli
