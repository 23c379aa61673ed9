// report SCENARIO KIND [--print]: projects the scenario, builds the report's screen page in the
// working directory and prints it; --print also builds the printer pages beside it.

#include "cli/cli.h"

#include "core/engine/projection.h"
#include "core/model/file_util.h"
#include "core/model/scenario_file.h"
#include "core/output/narrative.h"
#include "core/output/report.h"

#include <iostream>

namespace ovalune::cli {

int reportCommandByName(const std::string& name) {
    for (const ReportInfo& r : reports())
        if (name == r.cli_name)
            return r.command;
    return 0;
}

namespace {

// "report SCENARIO networth|incoming|...|accounts-io [--print]", the names in the reports' order.
std::string usage() {
    std::string names;
    for (const ReportInfo& r : reports())
        names += (names.empty() ? "" : "|") + std::string(r.cli_name);
    return "report SCENARIO " + names + " [--print]";
}

int runReport(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    const bool print = a.flag("--print");
    if (a.rest().size() != 2) {
        std::cerr << "usage: ovalune-cli " << usage() << '\n';
        return kExitUsage;
    }
    const int command = reportCommandByName(a.rest()[1]);
    if (command == 0) {
        std::cerr << "ovalune-cli: unknown report '" << a.rest()[1] << "'\n";
        return kExitUsage;
    }
    Scenario s;
    if (!loadScenario(ctx, a.rest()[0], s))
        return kExitFailure;

    // A report reads the result tables and item files of the run just made, as the program projects
    // again before every report.
    RunOptions o;
    o.output_mode = kOutputList;
    o.workdir = ctx.workdir;
    o.prompt = &ctx.prompt;
    o.narrative = narrativeHook();
    o.today = SystemClock().today();
    ProjectionRun run;
    if (run.runProjection(s, o) != 1)
        return kExitFailure;

    const ReportSources src{s, run.results(), ctx.workdir, ctx.prompt};
    if (buildReport(src, command, true) < 1) {
        std::cerr << "ovalune-cli: the report has no page\n";
        return kExitFailure;
    }
    std::string out;
    if (readFileCapped(ctx.workdir / "spage1", out, kTextReadCap) == ReadStatus::TooLarge) {
        ctx.prompt.message(fileTooLargeText(ctx.workdir / "spage1"), "FILE ERROR", Icon::Error);
        return kExitFailure;
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    std::cout << out;
    if (print) {
        const int pages = buildReport(src, command, false);
        if (pages < 1)
            return kExitFailure;
        std::cerr << pages << " printer page(s) written: rpage1 .. rpage" << pages << '\n';
    }
    return kExitOk;
}

const bool reg = registerCommand({"report", usage(), runReport});

} // namespace
} // namespace ovalune::cli
