// print SCENARIO WHAT --pdf OUT.pdf: a printout as the program prints it (title page, heading band,
// page footers), written as a PDF. WHAT is the results printout, a report by its `report` name, the
// budget N printout or the schedule of mortgage event N. The PDF appears only when every page was drawn.

#include "cli/cli.h"

#include "core/engine/projection.h"
#include "core/model/budget_rules.h"
#include "core/model/scenario_file.h"
#include "core/output/mortgage_schedule.h"
#include "core/output/narrative.h"
#include "core/output/pagination.h"
#include "core/output/print_layout.h"
#include "core/output/report.h"
#include "render/print/pdf_print.h"

#include "core/output/report_pages.h"
#include "core/text/format.h"
#include "core/validation/number_text.h"

#include <cctype>
#include <cmath>
#include <iostream>
#include <optional>

namespace ovalune::cli {

void engineRunClock(RunOptions& o);

namespace {

constexpr const char* kUsage =
    "print SCENARIO results|networth|incoming|outgoing|accounts|groups|incoming-events|outgoing-events|"
    "accounts-io [--selected-age TEXT]|budget N|mortgage-schedule N --pdf OUT.pdf [--landscape] [--a4]";

int usage() {
    std::cerr << "usage: ovalune-cli " << kUsage << '\n';
    return kExitUsage;
}

// "AGE-SIDE" of --selected-age: a number and I (incoming) or O (outgoing), as the accounts-io rows
// begin (" 70.0-I"). Whether the plan has that age is known only once its report is built.
struct SelectedRow {
    double age = 0;
    char side = 0;
};
std::optional<SelectedRow> parseSelectedRow(const std::string& text) {
    const std::size_t dash = text.rfind('-');
    if (dash == std::string::npos || dash + 2 != text.size())
        return std::nullopt;
    const char side = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const std::optional<double> age = parseReal(std::string_view(text).substr(0, dash));
    if ((side != 'I' && side != 'O') || !age || !std::isfinite(*age))
        return std::nullopt;
    return SelectedRow{*age, side};
}

// The first cell of the accounts-io row of that age and side ("70.0-I"), or nothing when the report
// has no such row.
std::optional<std::string> rowOfReport(const ScreenPage& page, const SelectedRow& wanted) {
    for (const std::vector<std::string>& row : page.rows) {
        if (row.empty())
            continue;
        const std::string cell = TrimField(row[0]);
        const std::optional<SelectedRow> r = parseSelectedRow(cell);
        if (r && r->age == wanted.age && r->side == wanted.side)
            return cell;
    }
    return std::nullopt;
}

const char* kSelectedAgeUsage = "--selected-age takes a row of accounts-io, an age of the plan and I or O, e.g. 65-I";

RunOptions runOptions(Context& ctx, int mode) {
    RunOptions o;
    o.output_mode = mode;
    o.workdir = ctx.workdir;
    o.prompt = &ctx.prompt;
    o.narrative = narrativeHook();
    engineRunClock(o);
    return o;
}

// The pages of the results printout: a print run, then its pagination. Afterwards a silent print run
// empties the work file again, as after a printout in the program.
int resultsPages(Context& ctx, Scenario& s) {
    ProjectionRun run;
    if (run.runProjection(s, runOptions(ctx, kOutputPrintWorkFile)) != 1)
        return 0;
    const int pages = PaginateResults(ctx.workdir, ctx.prompt);
    RunOptions silent = runOptions(ctx, kOutputPrintWorkFile);
    silent.silent_run = true;
    ProjectionRun after;
    after.runProjection(s, silent);
    if (pages < 1)
        ctx.prompt.message("Cannot print file!", "Print Results", Icon::Error);
    return pages;
}

// A report's printer pages; with a selected text, the breakdown of that row of the accounts in/out
// report ("65-I"), made from its screen page as the reports window's "Print Selected Age" does.
// Says that the plan has no such row, with the ages it does have.
void noSuchRow(const ScreenPage& page, const std::string& typed) {
    std::vector<double> ages;
    for (const std::vector<std::string>& r : page.rows)
        if (const auto shown = r.empty() ? std::nullopt : parseSelectedRow(TrimField(r[0])))
            ages.push_back(shown->age);
    std::cerr << "ovalune-cli: --selected-age " << typed << " is no row of the plan's accounts-io report"
              << (ages.empty() ? std::string()
                               : strFormat(" (its ages run from %.1f to %.1f, each with I and O)", ages.front(),
                                           ages.back()))
              << "\n";
}

constexpr int kNoSuchRow = -1;

// The pages of a report, or with `wanted` the breakdown of that row, which `selected` then names as the
// report shows it. The row is looked up in the report itself: a typed age the plan does not have would
// otherwise print a breakdown of zeros (kNoSuchRow, said).
int reportPages(Context& ctx, Scenario& s, int command, const std::optional<SelectedRow>& wanted,
                std::string& selected) {
    ProjectionRun run;
    if (run.runProjection(s, runOptions(ctx, kOutputList)) != 1)
        return 0;
    const ReportSources src{s, run.results(), ctx.workdir, ctx.prompt};
    if (!wanted)
        return buildReport(src, command, false);
    ScreenPage page;
    if (buildReport(src, command, true) < 1 || !readScreenPage(ctx.workdir, ctx.prompt, page))
        return 0;
    const std::optional<std::string> row = rowOfReport(page, *wanted);
    if (!row) {
        noSuchRow(page, selected);
        return kNoSuchRow;
    }
    selected = *row;
    return BuildSelectedAge(src, selected);
}

int runPrint(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    std::string out;
    if (!a.option("--pdf", out) || out.empty())
        return usage();
    std::string selected;
    const bool bySelection = a.option("--selected-age", selected);
    render::PdfPageSetup setup;
    setup.landscape = a.flag("--landscape");
    setup.a4 = a.flag("--a4");
    const std::vector<std::string>& rest = a.rest();
    if (rest.size() < 2)
        return usage();
    const std::string& what = rest[1];
    const bool numbered = what == "budget" || what == "mortgage-schedule";
    int n = 0;
    if (rest.size() != (numbered ? 3u : 2u))
        return usage();
    if (numbered) {
        const auto number = wholeArgument("N", rest[2], 1, what == "budget" ? kMaxBudgets : kMaxEvents);
        if (!number)
            return usage();
        n = static_cast<int>(*number);
    }
    const int command = reportCommandByName(what);
    if (!numbered && what != "results" && command == 0) {
        std::cerr << "ovalune-cli: nothing to print called '" << what << "'\n";
        return usage();
    }
    const std::optional<SelectedRow> selectedRow = bySelection ? parseSelectedRow(selected) : std::nullopt;
    if (bySelection && (what != "accounts-io" || !selectedRow)) {
        std::cerr << "ovalune-cli: " << kSelectedAgeUsage << ", not '" << selected << "'\n";
        return kExitUsage;
    }

    Scenario s;
    if (!loadScenario(ctx, rest[0], s))
        return kExitFailure;
    const SystemClock clock;
    const Date today = clock.today();
    const TimeOfDay now = clock.now();
    int pages = 0;
    PrintJob job;
    if (what == "results") {
        pages = resultsPages(ctx, s);
        job = printJobFor(s, kResultsPrintType, today, now);
    } else if (command != 0) {
        pages = reportPages(ctx, s, command, selectedRow, selected);
        if (pages == kNoSuchRow)
            return kExitUsage;
        job = printJobFor(s, reportInfo(command)->print_type, today, now);
        if (bySelection) {
            job.print_type = selectedAgePrintType(selected);
            job.selected_age = selectedAgeOf(selected);
        }
    } else if (what == "budget") {
        job = printJobFor(s, kBudgetPrintType, today, now);
        if (!writeBudgetFile(s.budgets[static_cast<std::size_t>(n - 1)], ctx.workdir / kBudgetPrintFile,
                             ctx.prompt))
            return kExitFailure;
        const BudgetPages b = buildBudgetPages(ctx.workdir, ctx.prompt);
        pages = b.pages;
        job.title = b.title;
        if (pages < 1)
            std::cerr << "ovalune-cli: budget " << n << " has no items to print\n";
    } else {
        int exitCode = kExitOk;
        const ScenarioEvent* found = mortgageEventArg(s, n, exitCode);
        if (!found)
            return exitCode;
        const ScenarioEvent& e = *found;
        const int rows = writeMortgageSchedule(e, s.header.start_age, nullptr, ctx.workdir, ctx.prompt);
        if (rows == 0)
            std::cerr << "ovalune-cli: this mortgage cannot be scheduled (check its ages, amounts, rate and "
                         "years)\n";
        pages = rows > 0 ? buildMortgageSchedulePages(ctx.workdir, ctx.prompt) : 0;
        job = printJobFor(s, kMortgagePrintType, today, now);
        job.title = e.description.str();
    }
    if (pages < 1)
        return kExitFailure;
    readPrintPages(job, ctx.workdir, pages);
    const render::PrintResult r = render::printToPdf(job, out, ctx.prompt, {}, setup);
    if (r != render::PrintResult::Written)
        return kExitFailure;
    std::cerr << job.pageCount() + 1 << " page(s) written to " << out << " (a title page and "
              << job.pageCount() << " page(s))\n";
    return kExitOk;
}

const bool reg = registerCommand({"print", kUsage, runPrint});

} // namespace
} // namespace ovalune::cli
