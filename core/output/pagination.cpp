#include "core/output/pagination.h"

#include "core/interaction/prompt.h"
#include "core/model/records.h"
#include "core/text/format.h"
#include "core/output/report_pages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ovalune {

namespace {

constexpr const char* kWorkFile = "ptmpsch.dat";
constexpr const char* kWorkFileText = ".\\ptmpsch.dat";
constexpr const char* kIndent = "          "; // ten blanks
constexpr std::size_t kWorkLineChars = 264;
constexpr int kHeadingLines = 4;

constexpr const char* kBudgetFile = "pbudout.tmp";
constexpr const char* kBudgetFailure = "Cannot open temporary print file - pbudout.tmp";
constexpr const char* kPageFailure = "Cannot temporary print file - rpage";
constexpr int kBudgetColumnsPerPage = 8;
constexpr int kBudgetPageUnits = 60;

class ResultsPages {
public:
    ResultsPages(const std::filesystem::path& workdir, Prompt& prompt) : workdir_(workdir), prompt_(prompt) {}

    bool open() {
        if (!close())
            return false;
        const std::string name = "page" + std::to_string(pages_ + 1);
        if (pages_ == 0)
            removeDeadSavesIn(workdir_);
        if (!file_.open(workdir_ / name)) {
            prompt_.message(name, kFileOpenError, Icon::Error);
            return false;
        }
        ++pages_;
        return true;
    }
    // Ends the open page; false once a page could not be written whole.
    bool finish() {
        file_.write("Dooooone");
        return close();
    }
    void write(const std::string& text) { file_.write(text); }
    int pages() const { return failed_ ? 0 : pages_; }

private:
    bool close() {
        if (!failed_ && !finishWorkFile(file_, prompt_))
            failed_ = true;
        return !failed_;
    }

    std::filesystem::path workdir_;
    Prompt& prompt_;
    WorkFile file_;
    int pages_ = 0;
    bool failed_ = false;
};

} // namespace

const std::string& resultsColumnHeading() {
    static const std::string block = [] {
        const std::string rule = std::string(kIndent) + std::string(184, '-') + "\n";
        return "?BO\n" + rule +
               "          \t      Investment\t       Tax-Free\t      Retirement\t           Asset\t          Equity\n"
               "          Age\t       Accounts\t       Accounts\t       Accounts\t       Accounts\t       Accounts\t"
               "    Liabilities\t       Net Worth\n" +
               rule + "?Bo\n";
    }();
    return block;
}

int PaginateResults(const std::filesystem::path& workdir, Prompt& prompt) {
    LineReader in(workdir / kWorkFile, kWorkLineChars);
    if (!in.isOpen()) {
        prompt.message(kWorkFileText, kFileOpenError, Icon::Error);
        return 0;
    }
    ResultsPages pages(workdir, prompt);
    if (!pages.open())
        return 0;
    pages.write(std::string(kIndent) + "Financial Scenario:\n");
    int counter = 1;
    bool narrative = true;
    std::string line;
    while (in.next(line)) {
        // The page turns only when a line is waiting for it, so the printout never ends on an empty page.
        if (counter % kResultsPageLines == 0 || counter >= kResultsPageLines) {
            if (!pages.finish() || !pages.open())
                return 0;
            counter = 2;
            if (!narrative) {
                pages.write(resultsColumnHeading());
                counter += kHeadingLines;
            }
        }
        const bool fewLinesLeft = counter + kHeadingLines >= kResultsPageLines;
        if (line.find("-----") != std::string::npos && (narrative || fewLinesLeft)) {
            // The schedule starts on a page of its own; an age block is not begun at the foot of a page.
            narrative = false;
            counter = kResultsPageLines;
            continue;
        }
        if (line.rfind("??", 0) == 0) {
            if (narrative || fewLinesLeft)
                continue;
            pages.write(resultsColumnHeading());
            counter += kHeadingLines;
            continue;
        }
        if (line.empty() || line[0] != '?')
            ++counter;
        pages.write(kIndent + line + "\n");
    }
    pages.finish();
    return pages.pages();
}

BudgetPages buildBudgetPages(const std::filesystem::path& workdir, Prompt& prompt) {
    BudgetPages result;
    LineReader in(workdir / kBudgetFile, 1000);
    if (!in.isOpen()) {
        prompt.message(kBudgetFailure, kFileOpenError, Icon::Error);
        return result;
    }
    std::string line;
    in.next(line);
    const int count = std::atoi(line.c_str());
    // A budget holds up to 30 items, and a full budget prints like any other.
    if (count < 1 || count > kBudgetItems)
        return result;
    in.next(line);
    result.title = TrimField(line);
    in.next(line);
    int startAge = static_cast<int>(std::strtod(line.c_str(), nullptr));
    in.next(line);
    int endAge = static_cast<int>(std::strtod(line.c_str(), nullptr));
    if (endAge > 120)
        endAge = 119;
    if (startAge < 1)
        endAge = 1;

    struct Item {
        std::string name;
        float value = 0; // the current yearly amount, grown age by age
        float inflation = 0;
    };
    std::vector<Item> items;
    while (static_cast<int>(items.size()) < kBudgetItems && in.next(line)) {
        if (isTerminatorLine(line))
            break;
        const std::vector<std::string> f = splitFields(line);
        auto field = [&](std::size_t i) { return i < f.size() ? TrimField(f[i]) : std::string(); };
        const std::string name = field(0);
        const std::string amount = field(1);
        const std::string monthly = field(2);
        if (name.empty() || amount.empty() || monthly.empty())
            continue;
        Item it;
        it.name = name;
        const float a = static_cast<float>(std::strtod(amount.c_str(), nullptr));
        it.value = std::atoi(monthly.c_str()) == 1 ? 12 * a : a;
        it.inflation = static_cast<float>(std::strtod(field(4).c_str(), nullptr));
        items.push_back(it);
    }

    const int columns = static_cast<int>(items.size()) + 1; // the items and the total
    const int ages = std::max(0, endAge - startAge + 1);
    std::vector<float> totals(static_cast<std::size_t>(ages), 0.0f);
    PageLayout layout;
    layout.terminator = "Dooone\n";
    layout.first_counter = layout.restart_counter = 4;
    layout.capacity = kBudgetPageUnits;
    PageWriter pages(workdir, "rpage", layout, prompt);
    for (int first = 0; first < columns; first += kBudgetColumnsPerPage) {
        const int last = std::min(columns, first + kBudgetColumnsPerPage);
        std::string heading = "Age\t";
        for (int c = first; c < last; ++c)
            heading += (c < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(c)].name
                                                           : std::string("Total")) +
                       "\t";
        heading += "\n-----------------------\n";
        pages.setHeading(heading);
        if (!pages.beginBlock(kPageFailure)) {
            result.pages = 0;
            return result;
        }
        for (int a = 0; a < ages; ++a) {
            if (!pages.beginRow(1, kPageFailure)) {
                result.pages = 0;
                return result;
            }
            std::string row = strFormat("%5.1f\t", static_cast<double>(startAge + a));
            for (int c = first; c < last; ++c) {
                float& total = totals[static_cast<std::size_t>(a)];
                if (c < static_cast<int>(items.size())) {
                    Item& it = items[static_cast<std::size_t>(c)];
                    row += strFormat("%13.2f\t", static_cast<double>(it.value));
                    total += it.value;
                    it.value = it.value + it.value * it.inflation * 0.01f;
                } else {
                    row += strFormat("%13.2f\t", static_cast<double>(total));
                }
            }
            row += "\n";
            std::fputs(row.c_str(), pages.out());
        }
    }
    pages.endPage();
    result.pages = pages.pages();
    return result;
}

} // namespace ovalune
