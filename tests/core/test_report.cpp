// Report page builders. The result tables are filled directly and the item files written by hand in
// the run's line formats, so each page can be predicted from the row formats and page capacities:
// a printer page holds 56 line units, a heading block costs the builder's start counter.

#include "core/engine/results.h"
#include "core/interaction/prompt.h"
#include "core/model/scenario.h"
#include "core/text/format.h"
#include "core/output/print_layout.h"
#include "core/output/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ovalune;
namespace fs = std::filesystem;

namespace {

const std::string kPrinterRule = "---------------------------\n\n";

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ovalune_report_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        results = std::make_unique<ProjectionResults>();
    }
    void TearDown() override { fs::remove_all(dir); }

    ReportSources src() { return ReportSources{scenario, *results, dir, prompt}; }

    // Rows 0 .. n-1 for ages 30, 31, ... and the closing row n.
    void fillRows(int n) {
        for (int r = 0; r <= n; ++r)
            results->year_results[static_cast<std::size_t>(r)][col_age] = static_cast<float>(30 + r);
        results->last_row = n;
    }
    void accounts(int n) {
        results->account_count = n;
        for (int i = 0; i < n; ++i)
            results->account_names[static_cast<std::size_t>(i)] = "A" + std::to_string(i);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream f(dir / name);
        f << text;
    }
    std::string read(const std::string& name) {
        std::ifstream f(dir / name);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::vector<std::string> lines(const std::string& name) {
        std::istringstream in(read(name));
        std::vector<std::string> out;
        std::string l;
        while (std::getline(in, l))
            out.push_back(l);
        return out;
    }
    bool exists(const std::string& name) { return fs::exists(dir / name); }

    fs::path dir;
    Scenario scenario;
    std::unique_ptr<ProjectionResults> results;
    RecordingPrompt prompt;
};

std::string big(float age, const char* name, int code, float amount) {
    return strFormat("%5.1f\t%s\t%d\t%13.2f\n", static_cast<double>(age), name, code, static_cast<double>(amount));
}
std::string item(float age, const std::string& name, float amount) {
    return strFormat("%5.1f\t%s\t%13.2f\n", static_cast<double>(age), name.c_str(), static_cast<double>(amount));
}

// Net Worth: counter from 8 to 56, so 48 rows to a printer page.
TEST_F(ReportTest, NetWorthPrinterPagesHold48Rows) {
    const struct {
        int rows;
        int pages;
        std::size_t lastPageRows;
    } cases[] = {{48, 1, 48}, {49, 2, 1}, {96, 2, 48}, {97, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        fillRows(c.rows);
        ASSERT_EQ(BuildYearTable(src(), 1, false), c.pages);
        const std::vector<std::string> last = lines("rpage" + std::to_string(c.pages));
        // Heading, dash line, empty line, the rows, the terminator.
        EXPECT_EQ(last.size(), 3 + c.lastPageRows + 1);
        EXPECT_EQ(last[1], "---------------------------");
        EXPECT_EQ(last.back(), "Dooooone");
    }
    EXPECT_TRUE(prompt.calls.empty());
}

TEST_F(ReportTest, YearTableRowsAndHeadings) {
    fillRows(2);
    YearResult& y = results->year_results[0];
    for (int c = 1; c < kResultColumns; ++c)
        y[c] = static_cast<float>(c * 100); // column c holds c x 100
    results->debt_by_age[30] = 1234.5f;

    ASSERT_EQ(BuildYearTable(src(), 1, true), 1);
    std::vector<std::string> p = lines("spage1");
    ASSERT_EQ(p.size(), 4u); // heading, two rows, terminator (no dash line on the screen)
    EXPECT_EQ(p[0], " Age\tNet Worth\tInvestment Accounts\tTax-Free Accounts\tRetirement Accounts\tAsset Accounts\t"
                    "Equity Accounts\tLiabilities");
    // net worth [6], investment [1], tax-free [2], retirement [3], asset accounts [4], equity [5], debt.
    EXPECT_EQ(p[1], " 30.0\t       600.00\t       100.00\t       200.00\t       300.00\t       400.00\t       500.00\t"
                    "      1234.50");
    EXPECT_EQ(p[3], "Dooooone");

    ASSERT_EQ(BuildYearTable(src(), 2, true), 1);
    p = lines("spage1");
    EXPECT_EQ(p[0], " Age\tTotal Incoming\tDeposits\tInterest From Taxable\tInterest From Non Taxable\tLoans\tAssets\tEquity");
    // incoming [7], deposits [8], taxable [9], non-taxable [10], loans [16], appreciation [18], sales [17].
    EXPECT_EQ(p[1], " 30.0\t       700.00\t       800.00\t       900.00\t      1000.00\t      1600.00\t      1800.00\t"
                    "      1700.00");

    ASSERT_EQ(BuildYearTable(src(), 3, true), 1);
    p = lines("spage1");
    EXPECT_EQ(p[0], " Age\t Total Outgoing\tWithdrawals\tInterest\tLoan/Mortgage\tTaxes\tPenalties");
    // outgoing [11], withdrawals [12], interest [14], depreciation and closing [19], taxes [13], penalties [15].
    EXPECT_EQ(p[1], " 30.0\t      1100.00\t      1200.00\t      1400.00\t      1900.00\t      1300.00\t      1500.00");
    EXPECT_EQ(p[2].substr(0, 6), " 31.0\t");

    // Incoming and Outgoing start their counter at 7: 49 rows fit, 50 do not.
    fillRows(49);
    EXPECT_EQ(BuildYearTable(src(), 2, false), 1);
    fillRows(50);
    EXPECT_EQ(BuildYearTable(src(), 3, false), 2);
}

TEST_F(ReportTest, AccountTableBlocksOfTen) {
    accounts(23);
    fillRows(5);
    results->account_balances[0][22] = 42;
    ASSERT_EQ(BuildAccountTable(src(), 23, false), 3);
    EXPECT_EQ(lines("rpage1")[0], " Age\tA0\tA1\tA2\tA3\tA4\tA5\tA6\tA7\tA8\tA9\t");
    EXPECT_EQ(lines("rpage2")[0], " Age\tA10\tA11\tA12\tA13\tA14\tA15\tA16\tA17\tA18\tA19\t");
    const std::vector<std::string> p3 = lines("rpage3");
    EXPECT_EQ(p3[0], " Age\tA20\tA21\tA22\t");
    EXPECT_EQ(p3[3], " 30.0\t         0.00\t         0.00\t        42.00\t");
    EXPECT_EQ(p3.size(), 3u + 5u + 1u);

    // The screen page holds all 23 columns.
    ASSERT_EQ(BuildAccountTable(src(), 23, true), 1);
    const std::string h = lines("spage1")[0];
    EXPECT_EQ(std::count(h.begin(), h.end(), '\t'), 24);

    // 51 rows: 50 a page (counter from 6), so every block takes two pages, numbered on.
    fillRows(51);
    ASSERT_EQ(BuildAccountTable(src(), 23, false), 6);
    EXPECT_EQ(lines("rpage3")[0], " Age\tA10\tA11\tA12\tA13\tA14\tA15\tA16\tA17\tA18\tA19\t");
    EXPECT_EQ(lines("rpage6").size(), 3u + 1u + 1u);
}

TEST_F(ReportTest, GroupTableSumsListedGroups) {
    accounts(3);
    scenario.groups.names[0].set("Home");
    scenario.groups.names[1].set("X"); // one character: not in use
    scenario.groups.names[2].set("Retire");
    results->account_groups = {0, 2, 0};
    fillRows(1);
    results->account_balances[0][0] = 100;
    results->account_balances[0][1] = 20;
    results->account_balances[0][2] = 3.5f;
    ASSERT_EQ(BuildGroupTable(src(), true), 1);
    EXPECT_EQ(read("spage1"), " Age\tHome\tRetire\t\n"
                              " 30.0\t       103.50\t        20.00\t\n"
                              "Dooooone");
}

// bigfile.tmp lines: age, name, code, amount. Bonus first appears with 0 and is accepted at age 31;
// Fee (code 5) belongs to neither table.
std::string sampleBigFile() {
    return big(30, "Bonus", 2, 0) + big(30, "Interest Earned", 2, 120) + big(30, "Rent", 6, 6000) +
           big(31, "Bonus", 2, 1000) + big(31, "Interest Earned", 2, 130) + big(31, "Fee", 5, 10) +
           big(32, "Rent", 6, 6100) + big(33, "Taxes", 6, 50) + "Dooone\n";
}

TEST_F(ReportTest, IncomingEventsTable) {
    scenario.header.start_age = 30;
    write("bigfile.tmp", sampleBigFile());
    ASSERT_EQ(BuildEventsTable(src(), 0, true), 1);
    // Names keep their blank; "%15s" leaves the 16-character "Interest Earned " as it is. Cells hold the
    // amount text as written ("%13.2f" and the blank); the last age in the file is the last row.
    EXPECT_EQ(read("spage1"), "Age\tInterest Earned \t         Bonus \t\n"
                              " 30.0\t       120.00 \t         0.00 \t\n"
                              " 31.0\t       130.00 \t      1000.00 \t\n"
                              " 32.0\t0.00\t0.00\t\n"
                              " 33.0\t0.00\t0.00\t\n"
                              "\nDooooone\n");
}

TEST_F(ReportTest, OutgoingEventsTable) {
    scenario.header.start_age = 30;
    write("bigfile.tmp", sampleBigFile());
    ASSERT_EQ(BuildEventsTable(src(), 1, false), 1);
    EXPECT_EQ(read("rpage1"), "Age\t          Rent \t         Taxes \t\n" + kPrinterRule +
                                  " 30.0\t      6000.00 \t0.00\t\n"
                                  " 31.0\t0.00\t0.00\t\n"
                                  " 32.0\t      6100.00 \t0.00\t\n"
                                  " 33.0\t0.00\t        50.00 \t\n"
                                  "\nDooooone\n");
}

TEST_F(ReportTest, EventsTablePagesAndBlocks) {
    scenario.header.start_age = 30;
    // Nine outgoing names at every age 30..89: blocks of 7 and 2 names; 60 ages make 52 rows on a
    // block's first page (counter from 4) and 8 on its second (counter from 7).
    std::string file;
    for (int a = 30; a < 90; ++a)
        for (int k = 0; k < 9; ++k)
            file += big(static_cast<float>(a), ("Out" + std::to_string(k)).c_str(), 6, 1);
    write("bigfile.tmp", file + "Dooone\n");
    ASSERT_EQ(BuildEventsTable(src(), 1, false), 4);
    EXPECT_EQ(lines("rpage1").size(), 3u + 52u + 2u); // rows, then the empty line and the terminator
    EXPECT_EQ(lines("rpage2").size(), 3u + 8u + 2u);
    EXPECT_EQ(lines("rpage3")[0], "Age\t          Out7 \t          Out8 \t"); // "Out7 " right-aligned in 15
    EXPECT_EQ(BuildEventsTable(src(), 0, false), 0); // no incoming names: nothing to print
}

TEST_F(ReportTest, MoreThanFiftyEventNamesAreCutWithANote) {
    scenario.header.start_age = 30;
    std::string file;
    for (int k = 0; k < 55; ++k)
        file += big(30, ("In" + std::to_string(k)).c_str(), 2, 1);
    write("bigfile.tmp", file + "Dooone\n");
    ASSERT_EQ(BuildEventsTable(src(), 0, true), 1);
    const std::vector<std::string> p = lines("spage1");
    const std::string h = p[0];
    EXPECT_EQ(std::count(h.begin(), h.end(), '\t'), 51);
    EXPECT_EQ(p[p.size() - 3], kTooManyEventNames);
    EXPECT_EQ(p.back(), "Dooooone");
}

TEST_F(ReportTest, EventsTableFailures) {
    EXPECT_EQ(BuildEventsTable(src(), 0, true), 0);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "Cannot open bigfile.tmp");
    EXPECT_EQ(prompt.calls[0].caption, "FILE OPEN ERROR");
}

// infile.tmp: the count, the names, then items; outfile.tmp: items.
class AccountsInOut : public ReportTest {
protected:
    void files(const std::vector<std::string>& names, const std::string& in, const std::string& out) {
        std::string head = std::to_string(names.size()) + "\n";
        for (const std::string& n : names)
            head += n + "\n";
        write("infile.tmp", head + in + "Dooone\n");
        write("outfile.tmp", out + "Dooone\n");
    }
};

TEST_F(AccountsInOut, ScreenPageSumsPerAccountAndAge) {
    files({"Savings", "IRA"},
          item(30, "Savings", 100) + item(30, "Savings", 50) + item(31, "IRA", 7) + item(31, "Unknown", 1000),
          item(30, "IRA", 20) + item(32, "Savings", 5));
    ASSERT_EQ(BuildAccountsInOut(src(), false), 1);
    // Ages 30..32; incoming and outgoing row per age; the total is over the listed accounts.
    EXPECT_EQ(read("spage1"), "Age\tSavings\tIRA\tTotal\n"
                              " 30.0-I\t       150.00\t         0.00\t       150.00\n"
                              " 30.0-O\t         0.00\t        20.00\t        20.00\n"
                              " 31.0-I\t         0.00\t         7.00\t         7.00\n"
                              " 31.0-O\t         0.00\t         0.00\t         0.00\n"
                              " 32.0-I\t         0.00\t         0.00\t         0.00\n"
                              " 32.0-O\t         5.00\t         0.00\t         5.00\n"
                              "Dooone\n");
}

TEST_F(AccountsInOut, PrinterPagesHold26Ages) {
    // Ages 30 to 84: 55 ages, 110 rows; 26 ages a page -> 26, 26, 3.
    std::string in;
    for (int a = 30; a <= 84; ++a)
        in += item(static_cast<float>(a), "Savings", 1);
    files({"Savings"}, in, "");
    ASSERT_EQ(BuildAccountsInOut(src(), true), 3);
    EXPECT_EQ(lines("rpage1").size(), 3u + 52u + 1u);
    EXPECT_EQ(lines("rpage3").size(), 3u + 6u + 1u);
    EXPECT_EQ(lines("rpage3")[3], " 82.0-I\t         1.00\t         1.00");
}

TEST_F(AccountsInOut, BlocksOfTenWithTheTotalInTheLast) {
    std::vector<std::string> names;
    std::string in;
    for (int i = 0; i < 12; ++i) {
        names.push_back("Acc" + std::to_string(i));
        in += item(40, names.back(), static_cast<float>(i + 1)); // 1 .. 12, total 78
    }
    files(names, in, "");
    ASSERT_EQ(BuildAccountsInOut(src(), true), 2);
    EXPECT_EQ(lines("rpage1")[0], "Age\tAcc0\tAcc1\tAcc2\tAcc3\tAcc4\tAcc5\tAcc6\tAcc7\tAcc8\tAcc9\t");
    EXPECT_EQ(lines("rpage1")[3].substr(0, 21), " 40.0-I\t         1.00");
    EXPECT_EQ(lines("rpage2")[0], "Age\tAcc10\tAcc11\tTotal");
    EXPECT_EQ(lines("rpage2")[3], " 40.0-I\t        11.00\t        12.00\t        78.00");
}

TEST_F(AccountsInOut, NoAccountsWritesNoPage) {
    write("spage1", "previous report\n");
    files({}, "", "");
    EXPECT_EQ(BuildAccountsInOut(src(), false), 0);
    EXPECT_TRUE(prompt.calls.empty());

    fs::remove(dir / "outfile.tmp");
    files({"A"}, "", "");
    fs::remove(dir / "outfile.tmp");
    EXPECT_EQ(BuildAccountsInOut(src(), false), 0);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "outfile.tmp");
    EXPECT_EQ(prompt.calls[0].caption, "FILE OPEN ERROR");
}

TEST_F(AccountsInOut, MoreThan5000ItemsAreCutWithANote) {
    std::string in;
    for (int k = 0; k < 5001; ++k)
        in += item(30, "A", 1);
    files({"A"}, in, "");
    ASSERT_EQ(BuildAccountsInOut(src(), false), 1);
    const std::vector<std::string> p = lines("spage1");
    EXPECT_EQ(p[1], " 30.0-I\t      5000.00\t      5000.00");
    EXPECT_EQ(p[p.size() - 2], kTooManyItems);
}

TEST_F(AccountsInOut, SelectedAgeBreakdownByKindAndGroup) {
    // Run order: Brokerage (investment, group Taxable), Roth (tax free, Retire), IRA (retirement,
    // Retire), Cash (investment, Taxable).
    results->account_count = 4;
    results->account_names = {"Brokerage", "Roth", "IRA", "Cash"};
    results->account_kinds = {2, 4, 3, 2};
    results->account_groups = {1, 0, 0, 1};
    scenario.groups.names[0].set("Retire");
    scenario.groups.names[1].set("Taxable");
    files({"Brokerage", "Roth", "IRA", "Cash"}, item(65, "Roth", 1),
          item(65, "Brokerage", 100) + item(65, "Roth", 20) + item(65, "IRA", 3) + item(65, "Cash", 0.5f));
    ASSERT_EQ(BuildAccountsInOut(src(), false), 1);
    ASSERT_EQ(BuildSelectedAge(src(), " 65.0-O"), 2);
    // By kind (2, 2, 3, 4): Brokerage and Cash (investment) 100.50, IRA 3, Roth 20; total 123.50.
    EXPECT_EQ(read("rpage1"), "Accounts\tOutgoing\n"
                              "------------------------------\n"
                              "Brokerage\t100.00\n"
                              "Cash\t0.50\n"
                              "\tSub Total -- Investment Savings Accounts\t       100.50\n"
                              "IRA\t3.00\n"
                              "\tSub Total -- Retirement Savings Accounts\t         3.00\n"
                              "Roth\t20.00\n"
                              "\tSub Total -- Tax Free Savings Accounts\t        20.00\n"
                              "\tTotal\t       123.50\n"
                              "Dooone\n");
    // By group (1, 0, 0, 1 -> Roth, IRA, then Brokerage, Cash).
    EXPECT_EQ(read("rpage2"), "Roth\t20.00\t\n"
                              "IRA\t3.00\t\n"
                              "\tSub Total -- Retire Group\t        23.00\n"
                              "Brokerage\t100.00\t\n"
                              "Cash\t0.50\t\n"
                              "\tSub Total -- Taxable Group\t       100.50\n"
                              "\tTotal\t       123.50\n"
                              "Dooone\n");
    EXPECT_EQ(selectedAgeOf(" 65.0-O"), 65);
    EXPECT_EQ(printTitle(10, false, selectedAgeOf(" 65.0-O")), "Accounts Outgoing Report -- Age 65");

    ASSERT_EQ(BuildSelectedAge(src(), " 65.0-I"), 2);
    EXPECT_EQ(read("rpage1").substr(0, 18), "Accounts\tIncoming\n");
}

TEST_F(ReportTest, ScreenPageAsTheWindowListsIt) {
    ScreenPage page;
    EXPECT_FALSE(readScreenPage(dir, prompt, page));
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "Cannot open spage1");
    EXPECT_EQ(prompt.calls[0].caption, "FILE OPEN ERROR");

    scenario.header.start_age = 30;
    write("bigfile.tmp", sampleBigFile());
    ASSERT_EQ(BuildEventsTable(src(), 1, true), 1);
    ASSERT_TRUE(readScreenPage(dir, prompt, page));
    EXPECT_EQ(page.titles, (std::vector<std::string>{"Age", "Rent", "Taxes"}));
    ASSERT_EQ(page.rows.size(), 5u); // four ages and the empty line before the terminator
    EXPECT_EQ(page.rows[0], (std::vector<std::string>{" 30.0", "      6000.00 ", "0.00"}));
    EXPECT_TRUE(page.rows[4].empty());
}

TEST(ReportIdentities, TitlesAndTypes) {
    ASSERT_NE(reportInfo(kAccountsInOutReport), nullptr);
    EXPECT_STREQ(reportInfo(kAccountsInOutReport)->window_title, "Accounts/Incoming/Outgoing Report");
    EXPECT_EQ(reportInfo(kAccountsInOutReport)->print_type, 8);
    EXPECT_EQ(reportInfo(896), nullptr);
    EXPECT_EQ(printTitle(4, true), "Account Report");
    EXPECT_EQ(printTitle(4, false), " Accounts");
    EXPECT_EQ(printTitle(5, false), " Groups");
    EXPECT_EQ(printTitle(9, true, 70), "Accounts Incoming Report -- Age 70");
    EXPECT_EQ(selectedAgeOf("72I"), 72);
}

// Each report prints as its own type, with a title and a column grid, and a selected row of the accounts
// in/out report prints its incoming or outgoing breakdown.
TEST(ReportIdentities, EveryReportPrintsAsItsOwnType) {
    const int commands[] = {kNetWorthReport,       kIncomingReport,       kOutgoingReport,     kAccountsReport,
                            kGroupReport,          kIncomingEventsReport, kOutgoingEventsReport, kAccountsInOutReport};
    std::vector<int> types;
    for (const int command : commands) {
        SCOPED_TRACE(command);
        const ReportInfo* info = reportInfo(command);
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(printTitle(info->print_type, true).empty());
        EXPECT_NE(printGrid(info->print_type), nullptr);
        types.push_back(info->print_type);
    }
    // Types 1 to 8 in menu order, as the column grids number them.
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(selectedAgePrintType(" 65.0-I"), 9);
    EXPECT_EQ(selectedAgePrintType(" 65.0-O"), 10);
    EXPECT_NE(printGrid(kMortgagePrintType), nullptr);
    EXPECT_EQ(printGrid(kMortgagePrintType + 1), nullptr);
}

} // namespace
