#pragma once
// The print commands and the producers of every printout: the results, a report, the breakdown of one
// accounts in/out row, a budget and a mortgage schedule. Each producer writes its page files and frames
// its job, so the same one feeds the printer and a PDF file.

#include "app/frame/print_service.h"

#include <string>

class QWidget;

namespace ovalune {
struct ScenarioEvent;
}

namespace ovalune::app {

class CommandTable;
class Shell;

// Print Results, Page Setup, Printer Setup and the eight report commands.
void registerPrintCommands(CommandTable& commands, Shell& shell, QWidget* parent);

// The results printout: a print run paginated into page files. After printing, afterResultsPrint.
PageProducer resultsPages(Shell& shell);
// The print work file is emptied again once its pages were printed.
void afterResultsPrint(Shell& shell);
// Print Results / Save Results as PDF as one step each.
void printResults(Shell& shell, QWidget* parent);
void saveResultsAsPdf(Shell& shell, QWidget* parent);

// Report `command`'s printer pages from the last run.
PageProducer reportPages(Shell& shell, int command);
// The breakdown of the accounts in/out row whose first cell is `selectedText` ("65.0-I").
PageProducer selectedAgePages(Shell& shell, const std::string& selectedText);
// The budget copy pbudout.tmp (already written) as printer pages.
PageProducer budgetPages(Shell& shell);
// psched.tmp (already written) as printer pages titled with the mortgage's description.
PageProducer mortgageSchedulePages(Shell& shell, const std::string& description);

// Builds report `command`'s screen page and shows it in the reports window.
void openReport(Shell& shell, int command, QWidget* parent);

} // namespace ovalune::app
