// refinance SCENARIO N --age A --new-rate R --new-years Y [--cash-out C] [--closing-costs C] [--points P]
// [--roll-in-costs] OUT.RET: what "Create This Refinance Event" does for the scenario's N-th event
// (counted from 1 in file order, a mortgage), with the same checks and messages. OUT.RET is written only
// when the refinance was made.

#include "cli/cli.h"

#include "core/calculators/refinance.h"
#include "core/model/scenario_file.h"

#include <iostream>

namespace ovalune::cli {
namespace {

constexpr const char* kUsage = "refinance SCENARIO N --age A --new-rate R --new-years Y [--cash-out C] "
                               "[--closing-costs C] [--points P] [--roll-in-costs] OUT.RET";

int runRefinanceEvent(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    RefinanceInputs in;
    // The fields a person leaves untouched in the analysis hold nothing to add.
    in.cash_out = "0";
    in.closing_costs = "0";
    in.points = "0";
    const bool haveAge = a.option("--age", in.refinancing_age);
    const bool haveRate = a.option("--new-rate", in.new_rate);
    const bool haveYears = a.option("--new-years", in.new_years);
    a.option("--cash-out", in.cash_out);
    a.option("--closing-costs", in.closing_costs);
    a.option("--points", in.points);
    in.include_closing_costs = in.include_points = a.flag("--roll-in-costs");
    const std::vector<std::string>& rest = a.rest();
    if (!haveAge || !haveRate || !haveYears || rest.size() != 3 || rest[0].starts_with("--") ||
        rest[1].starts_with("--") || rest[2].starts_with("--")) {
        std::cerr << "usage: ovalune-cli " << kUsage << '\n';
        return kExitUsage;
    }
    const auto number = wholeArgument("N", rest[1], 1, kMaxEvents);
    if (!number)
        return kExitUsage;
    const int n = static_cast<int>(*number);
    // The refinance fields as the dialog's fields read them; their ranges are the analysis's to check.
    const std::pair<const char*, const std::string*> numbers[] = {
        {"--age", &in.refinancing_age},   {"--new-rate", &in.new_rate}, {"--new-years", &in.new_years},
        {"--cash-out", &in.cash_out},     {"--closing-costs", &in.closing_costs}, {"--points", &in.points}};
    for (const auto& [name, text] : numbers)
        if (!numberArgument(name, *text))
            return kExitUsage;
    Scenario s;
    if (!loadScenario(ctx, rest[0], s))
        return kExitFailure;
    int exitCode = kExitOk;
    const ScenarioEvent* found = mortgageEventArg(s, n, exitCode);
    if (!found)
        return exitCode;
    const ScenarioEvent& e = *found;
    // The analysis opened on the mortgage shows the mortgage's own figures as the existing one.
    in = refinanceInputsFor(e, in);
    const auto made = createRefinanceEvent(s, n - 1, in);
    if (!made.ok()) {
        showRefusal(*made.refusal, ctx.prompt);
        return kExitFailure;
    }
    s.scenarioPath = rest[2];
    if (!write_scenario(s, ctx.prompt))
        return kExitFailure;
    const ScenarioEvent& r = s.events[static_cast<std::size_t>(made.result)];
    std::cout << "Added event " << made.result + 1 << " (" << r.description.str() << ") to " << rest[2] << '\n';
    return kExitOk;
}

const bool reg = registerCommand({"refinance", kUsage, runRefinanceEvent});

} // namespace
} // namespace ovalune::cli
