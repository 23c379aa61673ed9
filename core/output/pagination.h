#pragma once
// Printer pages made from work files: the results printout (ptmpsch.dat -> page1, page2, ...) and the
// budget printout (pbudout.tmp -> rpage1, rpage2, ...). The mortgage schedule's pages are made beside
// the schedule itself (mortgage_schedule.h).

#include <filesystem>
#include <string>

namespace ovalune {

class Prompt;

inline constexpr int kResultsPageLines = 60;

// Paginates the print work file ptmpsch.dat of `workdir` into page1, page2, ... in the same directory:
// the narrative first, then the schedule from a fresh page, every schedule page opened by the column
// heading block. Returns the number of pages, 0 on failure.
int PaginateResults(const std::filesystem::path& workdir, Prompt& prompt);

// The column heading block of a results page: "?BO", four counted lines, "?Bo".
const std::string& resultsColumnHeading();

struct BudgetPages {
    int pages = 0;     // 0: nothing to print
    std::string title; // the budget's name, the printout's title
};

// Turns the budget copy pbudout.tmp of `workdir` into printer pages of eight columns each, the last
// column of the last page being the yearly total.
BudgetPages buildBudgetPages(const std::filesystem::path& workdir, Prompt& prompt);

} // namespace ovalune
