// Pagination of the results printout and the budget printout. Page contents are counted by hand from
// the rules: a results page holds lines up to the counter reaching 60 ("Financial Scenario:" counts 1,
// a fresh page starts at 2, the column heading block adds 4), a budget page 56 rows (counter 4 to 60).

#include "core/interaction/prompt.h"
#include "core/output/pagination.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ovalune;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        path = fs::temp_directory_path() /
               ("ovalune_pag_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream f(path / name);
        f << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream f(path / name);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::vector<std::string> lines(const std::string& name) const {
        std::istringstream in(read(name));
        std::vector<std::string> out;
        std::string l;
        while (std::getline(in, l))
            out.push_back(l);
        return out;
    }
    fs::path path;
};

const std::string kIndent(10, ' ');
const std::string kRule184(184, '-');
const std::string kRule185(185, '-');

std::string narrativeLines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "narrative " + std::to_string(i) + "\n";
    return s;
}

// The tail of a print work file: the marker after the set-up, then one age block.
std::string scheduleBlock() {
    return "\n\n??\n" + kRule184 + "\n45.0 \tage line\n" + kRule185 + "\nFinancial Events:\n  event\n";
}

TEST(PaginateResults, SeventyLineNarrativeThenScheduleOnAFreshPage) {
    TempDir dir;
    dir.write("ptmpsch.dat", narrativeLines(70) + scheduleBlock());
    RecordingPrompt prompt;
    ASSERT_EQ(PaginateResults(dir.path, prompt), 3);
    EXPECT_TRUE(prompt.calls.empty());

    // Page 1: the title (counter 1) and narrative lines 1..59 (counter 60).
    const std::vector<std::string> p1 = dir.lines("page1");
    ASSERT_EQ(p1.size(), 61u);
    EXPECT_EQ(p1[0], kIndent + "Financial Scenario:");
    EXPECT_EQ(p1[1], kIndent + "narrative 1");
    EXPECT_EQ(p1[59], kIndent + "narrative 59");
    EXPECT_EQ(p1[60], "Dooooone");

    // Page 2: narrative 60..70 and the two empty lines before the marker; the marker and the first
    // separator are dropped.
    const std::vector<std::string> p2 = dir.lines("page2");
    ASSERT_EQ(p2.size(), 14u);
    EXPECT_EQ(p2[0], kIndent + "narrative 60");
    EXPECT_EQ(p2[10], kIndent + "narrative 70");
    EXPECT_EQ(p2[11], kIndent);
    EXPECT_EQ(p2[12], kIndent);
    EXPECT_EQ(p2[13], "Dooooone");

    // Page 3: the column heading block, then the age block (its second separator is an ordinary line).
    const std::string p3 = dir.read("page3");
    const std::string expected = resultsColumnHeading() + kIndent + "45.0 \tage line\n" + kIndent + kRule185 + "\n" +
                                 kIndent + "Financial Events:\n" + kIndent + "  event\n" + "Dooooone";
    EXPECT_EQ(p3, expected);
}

TEST(PaginateResults, ColumnHeadingBlock) {
    const std::string rule = kIndent + kRule184 + "\n";
    EXPECT_EQ(resultsColumnHeading(),
              "?BO\n" + rule +
                  "          \t      Investment\t       Tax-Free\t      Retirement\t           Asset\t          Equity\n"
                  "          Age\t       Accounts\t       Accounts\t       Accounts\t       Accounts\t       Accounts\t"
                  "    Liabilities\t       Net Worth\n" +
                  rule + "?Bo\n");
}

// The schedule's first page starts at counter 6 (2 + the heading block); n ordinary lines bring it to
// 6 + n before the next separator arrives.
TEST(PaginateResults, SeparatorNearThePageFootStartsANewPage) {
    const struct {
        int linesBefore;
        int counterAtSeparator;
        bool newPage;
    } cases[] = {
        {51, 57, true},  // 3 lines left
        {49, 55, false}, // 5 lines left: printed where it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linesBefore);
        TempDir dir;
        std::string work = "narrative\n" + kRule184 + "\n";
        for (int i = 0; i < c.linesBefore; ++i)
            work += "line\n";
        work += kRule185 + "\nafter\n";
        dir.write("ptmpsch.dat", work);
        RecordingPrompt prompt;
        ASSERT_EQ(6 + c.linesBefore, c.counterAtSeparator);
        const int pages = PaginateResults(dir.path, prompt);
        const std::string p2 = dir.read("page2");
        if (c.newPage) {
            ASSERT_EQ(pages, 3);
            EXPECT_EQ(p2.find(kRule185), std::string::npos);
            EXPECT_EQ(dir.read("page3"), resultsColumnHeading() + kIndent + "after\nDooooone");
        } else {
            ASSERT_EQ(pages, 2);
            EXPECT_NE(p2.find(kIndent + kRule185 + "\n" + kIndent + "after\n"), std::string::npos);
        }
    }
}

TEST(PaginateResults, MissingWorkFile) {
    TempDir dir;
    RecordingPrompt prompt;
    EXPECT_EQ(PaginateResults(dir.path, prompt), 0);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, ".\\ptmpsch.dat");
    EXPECT_EQ(prompt.calls[0].caption, "FILE OPEN ERROR");
}

std::string budgetFile(int count, const std::string& items, int start, int end) {
    return std::to_string(count) + "\nHousehold\n" + std::to_string(start) + "\n" + std::to_string(end) + "\n" +
           items + "Dooone\n";
}

TEST(BudgetPages, EightColumnsAPageWithTheTotalLast) {
    TempDir dir;
    // Nine items: the first page holds items 1..8, the second item 9 and the total. Rent is monthly
    // (12 x 1000) and grows 3 % a year: 12000, 12360, 12730.80. The others are yearly 100 .. 800 without
    // growth, and item 9 is 50 growing 10 %: 50, 55, 60.50.
    std::string items = "Rent\t1000\t1\t0\t3\n";
    for (int i = 1; i <= 7; ++i)
        items += "Item" + std::to_string(i) + "\t" + std::to_string(i * 100) + "\t0\t0\t0\n";
    items += "\t5\t0\t0\t0\n"; // no name: skipped
    items += "Gifts\t50\t0\t1\t10\n";
    dir.write("pbudout.tmp", budgetFile(9, items, 60, 62));
    RecordingPrompt prompt;
    const BudgetPages b = buildBudgetPages(dir.path, prompt);
    ASSERT_EQ(b.pages, 2);
    EXPECT_EQ(b.title, "Household");
    EXPECT_EQ(dir.read("rpage1"),
              "Age\tRent\tItem1\tItem2\tItem3\tItem4\tItem5\tItem6\tItem7\t\n-----------------------\n"
              " 60.0\t     12000.00\t       100.00\t       200.00\t       300.00\t       400.00\t       500.00\t"
              "       600.00\t       700.00\t\n"
              " 61.0\t     12360.00\t       100.00\t       200.00\t       300.00\t       400.00\t       500.00\t"
              "       600.00\t       700.00\t\n"
              " 62.0\t     12730.80\t       100.00\t       200.00\t       300.00\t       400.00\t       500.00\t"
              "       600.00\t       700.00\t\n"
              "Dooone\n");
    // Totals: 12000 + 2800 + 50 = 14850; 12360 + 2800 + 55 = 15215; 12730.80 + 2800 + 60.50 = 15591.30.
    EXPECT_EQ(dir.read("rpage2"), "Age\tGifts\tTotal\t\n-----------------------\n"
                                  " 60.0\t        50.00\t     14850.00\t\n"
                                  " 61.0\t        55.00\t     15215.00\t\n"
                                  " 62.0\t        60.50\t     15591.30\t\n"
                                  "Dooone\n");
}

TEST(BudgetPages, PageBreaksCountsAndFailures) {
    RecordingPrompt prompt;
    {
        // 71 ages: 56 rows, then 15 on a page that repeats the heading.
        TempDir dir;
        dir.write("pbudout.tmp", budgetFile(1, "Food\t10\t0\t0\t0\n", 20, 90));
        ASSERT_EQ(buildBudgetPages(dir.path, prompt).pages, 2);
        const std::vector<std::string> p1 = dir.lines("rpage1");
        const std::vector<std::string> p2 = dir.lines("rpage2");
        EXPECT_EQ(p1.size(), 2u + 56u + 1u);
        EXPECT_EQ(p2.size(), 2u + 15u + 1u);
        EXPECT_EQ(p2[0], "Age\tFood\tTotal\t");
        EXPECT_EQ(p2[2], " 76.0\t        10.00\t        10.00\t");
    }
    {
        // A full budget of 30 items prints; 31 or none do not.
        TempDir dir;
        std::string items;
        for (int i = 0; i < 30; ++i)
            items += "I" + std::to_string(i) + "\t1\t0\t0\t0\n";
        dir.write("pbudout.tmp", budgetFile(30, items, 60, 60));
        EXPECT_EQ(buildBudgetPages(dir.path, prompt).pages, 4); // 31 columns: 8 + 8 + 8 + 7
        dir.write("pbudout.tmp", budgetFile(31, items, 60, 60));
        EXPECT_EQ(buildBudgetPages(dir.path, prompt).pages, 0);
        dir.write("pbudout.tmp", budgetFile(0, "", 60, 60));
        EXPECT_EQ(buildBudgetPages(dir.path, prompt).pages, 0);
    }
    EXPECT_TRUE(prompt.calls.empty());
    TempDir empty;
    EXPECT_EQ(buildBudgetPages(empty.path, prompt).pages, 0);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "Cannot open temporary print file - pbudout.tmp");
    EXPECT_EQ(prompt.calls[0].caption, "FILE OPEN ERROR");
}

} // namespace
