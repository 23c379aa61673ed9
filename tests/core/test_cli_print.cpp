// ovalune-cli print: printouts as PDF files, read back with poppler's pdfinfo and pdftotext. The
// examples are the scenarios the program ships; what a page must show comes from the page files the
// same command leaves in its working directory.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace ovalune {
namespace {

namespace fs = std::filesystem;
using test::runCli;

// Runs the command through the shell and collects its stdout in 4096-byte chunks. If popen fails,
// the result is an empty string, which makes the callers report no match: -1 pages, or a position
// of {-1, -1}.
std::string shellOutput(const std::string& cmd) {
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

bool havePoppler() {
    // Exits 0 only if both pdfinfo and pdftotext are found on PATH.
    return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

class CliPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!havePoppler())
            GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
        // Each test gets a directory named after it, so tests running side by side never share
        // files.
        dir = fs::temp_directory_path() /
              ("ovalune_cli_print_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The examples are copied in so the commands can use relative names, and the page files
        // they write land in this directory.
        for (const char* name : {"EXAMPLE2.RET", "EXAMPLE3.RET", "EXAMPLE4.RET"})
            fs::copy_file(fs::path(OVALUNE_EXAMPLES_DIR) / name, dir / name);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    int pdfPages(const std::string& name) const {
        const std::string info = shellOutput("pdfinfo '" + (dir / name).string() + "'");
        std::smatch m;
        // Returns -1 when pdfinfo prints no Pages line, for example when the file is missing or
        // unreadable.
        return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    }
    std::string pageText(const std::string& name, int page) const {
        const std::string p = std::to_string(page);
        // -layout keeps the columns in place, so a year line's cells come out on one text line. -f
        // and -l pick a single page, and "-" sends the text to stdout.
        return shellOutput("pdftotext -layout -f " + p + " -l " + p + " '" + (dir / name).string() + "' -");
    }
    // The left and top edge, in points, of the first word `word` on a page.
    std::pair<double, double> wordPosition(const std::string& name, int page, const std::string& word) const {
        const std::string p = std::to_string(page);
        // -bbox writes HTML in which every word carries its xMin and yMin in points. The first
        // match is taken.
        const std::string html =
            shellOutput("pdftotext -bbox -f " + p + " -l " + p + " '" + (dir / name).string() + "' -");
        std::smatch m;
        if (!std::regex_search(html, m,
                               std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "<")))
            return {-1, -1};
        return {std::stod(m[1]), std::stod(m[2])};
    }

    fs::path dir;
};

TEST_F(CliPrintTest, ResultsPrintoutHasATitlePageAndEveryPaginatedPage) {
    const auto r = runCli("print EXAMPLE3.RET results --pdf out.pdf", dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int pages = 0;
    // Counts page1, page2 and so on up to the first number with no file.
    while (fs::exists(dir / ("page" + std::to_string(pages + 1))))
        ++pages;
    ASSERT_GT(pages, 2);
    // The PDF is a title page followed by one sheet per page file, so PDF page p+1 prints page
    // file p.
    EXPECT_EQ(pdfPages("out.pdf"), pages + 1);

    const std::string title = pageText("out.pdf", 1);
    EXPECT_NE(title.find("Financial Schedule"), std::string::npos);
    EXPECT_NE(title.find("File: EXAMPLE3.RET"), std::string::npos);
    // The title page carries no page number.
    EXPECT_EQ(title.find("Page "), std::string::npos);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const std::string text = pageText("out.pdf", p + 1);
        EXPECT_NE(text.find("Page " + std::to_string(p) + " of " + std::to_string(pages)), std::string::npos);
        EXPECT_NE(text.find("Financial Schedule"), std::string::npos);
    }
    EXPECT_NE(pageText("out.pdf", 2).find("Financial Scenario:"), std::string::npos);

    // The first year line (age 68, a net worth of $1,400,000.00) is printed on its page file's sheet,
    // its cells on one line.
    int yearPage = 0;
    for (int p = 1; p <= pages && yearPage == 0; ++p)
        if (read("page" + std::to_string(p)).find("\n          68.0 \t") != std::string::npos)
            yearPage = p;
    ASSERT_GT(yearPage, 0);
    const std::regex yearLine("68\\.0 +\\$190,000\\.00 .*\\$1,400,000\\.00");
    EXPECT_TRUE(std::regex_search(pageText("out.pdf", yearPage + 1), yearLine));
    // The line must not appear again on the next sheet, which shows it was not carried over or
    // split across the page break.
    EXPECT_FALSE(std::regex_search(pageText("out.pdf", yearPage + 2), yearLine));
}

TEST_F(CliPrintTest, EveryPrintTypePrintsItsTitleAndColumnTitles) {
    const struct {
        // The type is used only to label the trace.
        int type;
        const char* what;
        std::vector<std::string> texts; // the printout's title first
    } cases[] = {
        {1, "EXAMPLE3.RET networth", {"Net Worth Report", "Net Worth", "Liabilities"}},
        {2, "EXAMPLE3.RET incoming", {"Incoming Report", "Deposits", "Loans"}},
        {3, "EXAMPLE3.RET outgoing", {"Outgoing Report", "Withdrawals", "Penalties"}},
        {4, "EXAMPLE3.RET accounts", {"Accounts", "Money Market", "Roth IRA"}},
        {5, "EXAMPLE4.RET groups", {"Groups", "US Stocks", "International"}},
        {6, "EXAMPLE3.RET incoming-events", {"Incoming Events Report", "Security", "Appreciation"}},
        {7, "EXAMPLE3.RET outgoing-events", {"Outgoing Events Report", "New roof", "Taxes"}},
        {8, "EXAMPLE3.RET accounts-io", {"Accounts/Incoming/Outgoing Report", "Taxable Brokerage", "Total"}},
        {9,
         "EXAMPLE3.RET accounts-io --selected-age 70.0-I",
         {"Accounts Incoming Report -- Age 70", "Accounts", "Incoming", "Sub Total -- Asset Accounts"}},
        {10,
         "EXAMPLE3.RET accounts-io --selected-age 70.0-O",
         {"Accounts Outgoing Report -- Age 70", "Outgoing", "Sub Total -- Investment Savings Accounts"}},
        {11, "EXAMPLE3.RET budget 1", {"Retirement Budget", "Age", "Groceries"}},
        {12, "EXAMPLE2.RET mortgage-schedule 5", {"Maple Street house", "Principal", "Interest", "Payment"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto r = runCli(std::string("print ") + c.what + " --pdf out.pdf", dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Page 2 is the first page after the title page.
        const std::string page = pageText("out.pdf", 2);
        for (const std::string& t : c.texts)
            EXPECT_NE(page.find(t), std::string::npos) << t << " in\n" << page;
        // The title page uses the printout's own title, except that Accounts and Groups printouts
        // title it "Account Report" and "Group Report".
        EXPECT_NE(pageText("out.pdf", 1)
                      .find(c.texts[0] == "Accounts" ? "Account Report"
                            : c.texts[0] == "Groups" ? "Group Report"
                                                     : c.texts[0]),
                  std::string::npos);
    }
}

TEST_F(CliPrintTest, PageSetupMarginsMoveTheText) {
    // The plan is turned into JSON so its margins can be edited as text, then turned back into a
    // scenario file.
    ASSERT_EQ(runCli("convert EXAMPLE3.RET plan.json", dir).exitCode, 0);
    std::string json = read("plan.json");
    // The margins are in thousandths of an inch. Adding 1000 to the first value moves text one
    // inch (72 points) right, and adding 500 to the second moves it half an inch (36 points) down.
    const std::string margins = "\"margins\": [1000, 1000, 500, 1000]";
    const std::size_t at = json.find(margins);
    ASSERT_NE(at, std::string::npos);
    json.replace(at, margins.size(), "\"margins\": [2000, 1500, 500, 1000]");
    std::ofstream(dir / "wide.json") << json;
    ASSERT_EQ(runCli("convert wide.json WIDE.RET", dir).exitCode, 0);

    ASSERT_EQ(runCli("print EXAMPLE3.RET networth --pdf narrow.pdf", dir).exitCode, 0);
    ASSERT_EQ(runCli("print WIDE.RET networth --pdf wide.pdf", dir).exitCode, 0);
    const auto narrow = wordPosition("narrow.pdf", 2, "File:");
    const auto wide = wordPosition("wide.pdf", 2, "File:");
    ASSERT_GT(narrow.first, 0);
    ASSERT_GT(wide.first, 0);
    // One more inch on the left, half an inch more at the top (72 points an inch); the text stands a
    // character cell in from the margin, and the cell shrinks a little with the printable area.
    EXPECT_NEAR(wide.first - narrow.first, 72.0, 2.0);
    EXPECT_NEAR(wide.second - narrow.second, 36.0, 2.0);
    // 6.5 × 72 / 118 ≈ 3.97, so "File:" is expected near 75.97 points from the left edge.
    EXPECT_NEAR(narrow.first, 72.0 + 6.5 * 72 / 118, 1.0); // an inch and a cell of the 6.5 printable inches
}

TEST_F(CliPrintTest, RefusalsAndWrongUsageWriteNothing) {
    // Each case below must leave this file exactly as it is, whether it fails as a usage error or
    // as a refusal.
    std::ofstream(dir / "old.pdf") << "the previous file";
    const struct {
        const char* args;
        int exitCode;
    } cases[] = {
        {"print EXAMPLE3.RET results", 1},                  // no --pdf
        {"print EXAMPLE3.RET everything --pdf old.pdf", 1}, // nothing of that name
        {"print EXAMPLE3.RET budget --pdf old.pdf", 1},     // no N
        {"print EXAMPLE3.RET budget 9 --pdf old.pdf", 1},   // no budget 9
        {"print EXAMPLE3.RET networth --selected-age 70.0-I --pdf old.pdf", 1},
        {"print EXAMPLE2.RET mortgage-schedule 1 --pdf old.pdf", 2}, // event 1 is no mortgage
        {"print EXAMPLE3.RET budget 5 --pdf old.pdf", 2},            // an empty budget
        {"print MISSING.RET results --pdf old.pdf", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Exit 1 is wrong usage of the command line. Exit 2 is a command that is understood but
        // refused, or whose plan cannot be read.
        EXPECT_EQ(runCli(c.args, dir).exitCode, c.exitCode);
        EXPECT_EQ(read("old.pdf"), "the previous file");
    }
    // No file with ".saving" in its name may be left in the directory after the failed runs.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".saving"), std::string::npos) << e.path();
}

} // namespace
} // namespace ovalune
