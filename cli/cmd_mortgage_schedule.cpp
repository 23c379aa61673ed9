// mortgage-schedule SCENARIO N [--print]: the amortisation table of the scenario's N-th event (counted
// from 1 in file order), which must be a mortgage. psched.tmp is left in the working directory;
// --print also makes its printer pages.

#include "cli/cli.h"

#include "core/model/scenario_file.h"
#include "core/output/mortgage_schedule.h"

#include <iomanip>
#include <iostream>

namespace ovalune::cli {
namespace {

class StdoutList : public MortgageScheduleList {
public:
    void addRow(int, const std::array<std::string, kScheduleColumns>& cells) override {
        std::string line;
        for (const std::string& c : cells)
            line += c;
        // A closing row leaves its last cells empty; no trailing blanks.
        std::cout << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
    }
};

int runSchedule(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    const bool print = a.flag("--print");
    if (a.rest().size() != 2) {
        std::cerr << "usage: ovalune-cli mortgage-schedule SCENARIO N [--print]\n";
        return kExitUsage;
    }
    const auto number = wholeArgument("N", a.rest()[1], 1, kMaxEvents);
    if (!number)
        return kExitUsage;
    const int n = static_cast<int>(*number);
    Scenario s;
    if (!loadScenario(ctx, a.rest()[0], s))
        return kExitFailure;
    int exitCode = kExitOk;
    const ScenarioEvent* found = mortgageEventArg(s, n, exitCode);
    if (!found)
        return exitCode;
    const ScenarioEvent& e = *found;
    // Titles over the list's columns: 3, 14, 14, then 16 characters wide.
    for (int i = 0; i < kScheduleColumns; ++i)
        std::cout << std::string(i == 0 ? 0 : 1, ' ')
                  << std::setw(i == 0 ? 3 : i < 3 ? 13 : 15) << kScheduleTitles[static_cast<std::size_t>(i)];
    std::cout << '\n';
    StdoutList list;
    const int rows = writeMortgageSchedule(e, s.header.start_age, &list, ctx.workdir, ctx.prompt);
    if (rows < 0)
        return kExitFailure;
    if (rows == 0) {
        std::cerr << "ovalune-cli: this mortgage cannot be scheduled (check its ages, amounts, rate and years)\n";
        return kExitFailure;
    }
    if (print) {
        const int pages = buildMortgageSchedulePages(ctx.workdir, ctx.prompt);
        if (pages < 1)
            return kExitFailure;
        std::cerr << pages << " printer page(s) written: rpage1 .. rpage" << pages << '\n';
    }
    return kExitOk;
}

const bool reg = registerCommand({"mortgage-schedule", "mortgage-schedule SCENARIO N [--print]", runSchedule});

} // namespace
} // namespace ovalune::cli
