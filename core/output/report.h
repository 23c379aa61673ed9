#pragma once
// The eight tabular reports over the last projection run. Each builder writes text page files into
// the working directory: one screen page "spage1" that the reports window lists, or printer pages
// "rpage1", "rpage2", ... that printing renders. The builders read the run's result tables and its
// item files; they never project.

#include "core/output/report_kind.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ovalune {

struct Scenario;
struct ProjectionResults;
class Prompt;

// Everything a build reads: the scenario (start age, groups), the results of the last run, and the
// directory holding the run's item files, where the page files are written.
struct ReportSources {
    const Scenario& scenario;
    const ProjectionResults& results;
    std::filesystem::path workdir;
    Prompt& prompt;
    // The Net Worth report in the start age's dollars, by the plan's own inflation; the other reports
    // stay in each year's own dollars.
    bool todays_dollars = false;
};

// One report, listed once: everything that shows, prints or names it reads this row.
struct ReportInfo {
    int command;
    const char* window_title;
    int print_type;
    const char* menu_text; // its row in the Reports menu
    const char* cli_name;  // `ovalune-cli report SCENARIO NAME`
    // Writes its page files (the reports window's, or the printer's); the number written, 0 on failure.
    int (*build)(const ReportSources& src, bool for_screen);
};
// Every report, in the menu's order.
std::span<const ReportInfo> reports();
// Null for an id that is no report.
const ReportInfo* reportInfo(int command);

// The printed title of a print type: `title_page` selects the title page's form where the content
// pages differ (accounts and groups); the selected-age types name the age. The budget and the mortgage
// schedule carry their producer's title and give "".
std::string printTitle(int print_type, bool title_page, int selected_age = 0);

// The print type of the breakdown of the reports window's selected text: its incoming ("I") or
// outgoing page.
int selectedAgePrintType(const std::string& selected_text);

// The whole age of the reports window's selected text: the number before its first ".", "I" or "O".
int selectedAgeOf(const std::string& selected_text);

// The line over report `command`'s table saying what dollars its figures are in, once the user asked for
// today's dollars (the Net Worth report follows that choice, the others stay in each year's own); empty
// when the choice is off, so the report is as it always was.
std::string reportDollarsLine(int command, bool todays_dollars, float start_age);

// The builders. Each returns the number of page files written, 0 on failure (after telling the user).
// A caller that was printing clears its printing state when a build returns 0.
int BuildYearTable(const ReportSources& src, int kind, bool for_screen); // kNetWorthTable .. kOutgoingTable
int BuildAccountTable(const ReportSources& src, int account_count, bool for_screen);
int BuildGroupTable(const ReportSources& src, bool for_screen);
int BuildEventsTable(const ReportSources& src, int direction, bool for_screen); // 0 incoming, 1 outgoing
// Note the flag: true builds printer pages.
int BuildAccountsInOut(const ReportSources& src, bool for_printer);
// The two breakdown pages of one row of the accounts in/out screen page; returns 2.
int BuildSelectedAge(const ReportSources& src, const std::string& selected_text);

// The screen page as the reports window lists it: the column titles of its heading line (trimmed) and
// every later line up to the terminator, split at tabs into cells.
struct ScreenPage {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
};
// Reads spage1 of `workdir`; false (after "Cannot open spage1") when it cannot be opened.
bool readScreenPage(const std::filesystem::path& workdir, Prompt& prompt, ScreenPage& page);

// Builds report `command` for the screen or the printer; 0 for an unknown id.
int buildReport(const ReportSources& src, int command, bool for_screen);

// Texts a build adds as its last line when its source holds more than it has room for.
inline constexpr const char* kTooManyEventNames = "More than 50 event names: the others are not shown.";
inline constexpr const char* kTooManyItems = "More than 5000 items in an item file: the others are not counted.";

} // namespace ovalune
