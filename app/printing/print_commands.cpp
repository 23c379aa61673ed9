/*
 * Builds the page producers behind every printout and registers the print commands. Each producer
 * is a lambda holding the Shell by reference: it frames its PrintJob from the print service's job
 * for its print type, then builds its pages and returns how many there are, 0 meaning nothing to
 * print. The results and report producers run the projection first; the selected-age, budget and
 * mortgage producers read what is already there. Printing and Save as PDF take the same producer,
 * so both give the same pages.
 */
#include "app/printing/print_commands.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/projection_session.h"
#include "app/frame/shell.h"
#include "app/printing/reports_window.h"
#include "core/engine/projection.h"
#include "core/output/mortgage_schedule.h"
#include "core/output/pagination.h"
#include "core/output/report.h"

namespace ovalune::app {

namespace {

// Gathered anew at each call, so a report sees the scenario and results as they stand after
// projectIfStale.
ReportSources sources(Shell& shell) {
    return ReportSources{shell.scenario(), shell.session().results(), shell.workdir(), shell.prompt(),
                         shell.session().dollars().todays()};
}

// Reports read the last run; a scenario changed since then is projected first. False when that run
// failed (its files could not be written, say): the user was told, and no report is made of nothing.
bool projectIfStale(Shell& shell) {
    if (!shell.session().stale())
        return true;
    // A failed run leaves the session stale, so checking stale again is how the failure is seen
    // here.
    shell.session().project();
    return !shell.session().stale();
}

} // namespace

PageProducer resultsPages(Shell& shell) {
    return [&shell](PrintJob& job) {
        job = shell.printing().job(kResultsPrintType);
        // Only a run that returns 1 counts; any other result gives 0 pages and skips pagination.
        if (shell.session().runWith(kOutputPrintWorkFile) != 1)
            return 0;
        const int pages = PaginateResults(shell.workdir(), shell.prompt());
        if (pages < 1)
            shell.prompt().message("Cannot print file!", "Print Results", Icon::Error);
        return pages;
    };
}

void afterResultsPrint(Shell& shell) {
    // Runs even when printing was cancelled, since both callers call it unconditionally; silent,
    // so this step shows no messages.
    shell.session().runWith(kOutputPrintWorkFile, [](RunOptions& o) { o.silent_run = true; });
}

void printResults(Shell& shell, QWidget* parent) {
    shell.selectTab(TabResults);
    shell.printing().print(resultsPages(shell), parent);
    afterResultsPrint(shell);
}

void saveResultsAsPdf(Shell& shell, QWidget* parent) {
    shell.printing().saveAsPdf(resultsPages(shell), parent);
    afterResultsPrint(shell);
}

PageProducer reportPages(Shell& shell, int command) {
    return [&shell, command](PrintJob& job) {
        const ReportInfo* info = reportInfo(command);
        if (!info)
            return 0;
        job = shell.printing().job(info->print_type);
        // Set before the projection, so the job is framed even when projectIfStale fails and 0
        // pages come back.
        job.amounts_line = reportDollarsLine(command, shell.session().dollars().todays(),
                                             shell.scenario().header.start_age);
        if (!projectIfStale(shell))
            return 0;
        // false asks for printer pages; openReport passes true for the screen page.
        return buildReport(sources(shell), command, false);
    };
}

PageProducer selectedAgePages(Shell& shell, const std::string& selectedText) {
    return [&shell, selectedText](PrintJob& job) {
        job = shell.printing().job(selectedAgePrintType(selectedText));
        job.selected_age = selectedAgeOf(selectedText);
        // The breakdown is read from the screen page the window lists, not from a new run.
        return BuildSelectedAge(sources(shell), selectedText);
    };
}

PageProducer budgetPages(Shell& shell) {
    return [&shell](PrintJob& job) {
        job = shell.printing().job(kBudgetPrintType);
        const BudgetPages b = buildBudgetPages(shell.workdir(), shell.prompt());
        job.title = b.title;
        return b.pages;
    };
}

PageProducer mortgageSchedulePages(Shell& shell, const std::string& description) {
    return [&shell, description](PrintJob& job) {
        job = shell.printing().job(kMortgagePrintType);
        job.title = description;
        return buildMortgageSchedulePages(shell.workdir(), shell.prompt());
    };
}

void openReport(Shell& shell, int command, QWidget* parent) {
    // The window opens only after a successful projection and at least one built screen page.
    if (!projectIfStale(shell) || buildReport(sources(shell), command, true) < 1)
        return;
    ReportsWindow w(shell, command, parent);
    w.exec();
}

void registerPrintCommands(CommandTable& commands, Shell& shell, QWidget* parent) {
    using G = CommandTable::Guard;
    // The lambdas keep a pointer to the Shell, so it must outlive the command table.
    Shell* sh = &shell;
    commands.add(
        cmd::PrintResults, [sh, parent] { printResults(*sh, parent); }, G::Guarded);
    commands.add(
        cmd::PageSetup, [sh, parent] { sh->printing().pageSetup(parent); }, G::Guarded);
    commands.add(
        cmd::PrinterSetup, [sh, parent] { sh->printing().printerSetup(parent); }, G::Guarded);
    // One command per entry of reports(), each opening the report of its own command number.
    for (const ReportInfo& r : reports())
        commands.add(
            r.command, [sh, parent, report = r.command] { openReport(*sh, report, parent); }, G::Guarded);
}

} // namespace ovalune::app
