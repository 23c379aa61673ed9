// Graph files: the plot-information file a run writes, read back; the calculators' curve files; the
// refusals of a file that is not what it claims; and the Save Graphs copy.

#include "core/calculators/refinance.h"
#include "core/calculators/trade_off.h"
#include "core/graphs/plot_file.h"
#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace ovalune;
using namespace ovalune::graphs;
namespace fs = std::filesystem;

namespace {

// A scratch folder named by process id and test name, so tests in other processes or other tests
// never share files; anything left by an earlier run under the same name is removed before the
// folder is made.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("ovalune_plot_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Removing the whole tree at the end also removes every file the test or the code under test
    // wrote there.
    ~TempDir() { fs::remove_all(path); }
};

// Reading in binary mode returns the bytes exactly as written, so tests can compare line ends and
// the final byte of a file.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line reads it; an existing file is replaced.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Only '\n' characters are counted, so a last line with no line end adds nothing: a saved copy
// without its final line end counts one line fewer than the plot file.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Ages 40..69 (30 recorded ages with the closing row) and three accounts in two groups.
Scenario thirtyAges() {
    Scenario s = test::makeScenario(40, 69, 15, 3);
    s.scenarioPath = "thirty.ret";
    // The index `addAccount` returns is kept so the Salary deposit below is paid into Savings.
    const int savings = test::addAccount(s, "Savings", AccountKind::InvestmentSavings, 50000, 5, "1");
    test::addAccount(s, "IRA", AccountKind::RetirementSavings, 120000, 6, "2");
    test::addAccount(s, "House", AccountKind::Equity, 250000, 3, "3");
    // The second account, the IRA, is moved to group 2 while the others keep group 0, which names
    // "Liquid" and "Later" label below.
    s.accounts.records[1].group = 2;
    s.groups.names[0].set("Liquid");
    s.groups.names[2].set("Later");
    // The deposit runs from 40 to 60 and the withdrawal from 60 to 69; only the deposit is given
    // an account.
    test::addEvent(s, EventKind::Deposit, 40, 60, 12000, "Salary").account_id = static_cast<int16_t>(savings);
    test::addEvent(s, EventKind::Withdrawal, 60, 69, 30000, "Living");
    return s;
}

// The recording prompt collects any dialog the run would show, and graph kind 1 is what the
// read-back test expects as `kind_at_run`; callers expect the return value 1 from a finished run.
int runInto(const fs::path& dir, Scenario& s, ProjectionRun& run) {
    RecordingPrompt prompt;
    RunOptions o;
    o.workdir = dir;
    o.prompt = &prompt;
    o.graph_kind = 1;
    return run.runProjection(s, o);
}

// A plot file of two ages and two accounts, as a run writes it.
std::string smallPlot(const std::string& countLine = "2.00", const std::string& accountsLine = "2") {
    return "1\nFile: small.ret\nDate: June 1, 2024\nTime: 2:05:09 PM \n" + countLine + "\n" + accountsLine +
           "\nCash\nStocks\n"
           "100.00\n200.00\n"
           "50.0 100.00 200.00 0.00 0.00 0.00 300.00 10.00 0.00 0.00 0.00 5.00 0.00 0.00 0.00 0.00 0.00 0.00 "
           "0.00 0.00\n"
           "105.00\n-20.50\n"
           "51.0 105.00 -20.50 0.00 0.00 0.00 84.50 10.00 0.00 0.00 0.00 5.00 0.00 0.00 0.00 0.00 0.00 0.00 "
           "0.00 0.00\n"
           "Home\n\n\n\n\n\n\n\n\nOther\n0\n9\nDone\n";
}

// Only the first match is replaced; a missing text fails the test instead of returning a file that
// would still parse unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(PlotFile, ThirtyAgesOfThreeAccountsWrite143LinesAndReadBackAsTheRun) {
    TempDir dir;
    Scenario s = thirtyAges();
    ProjectionRun run;
    ASSERT_EQ(runInto(dir.path, s, run), 1);
    const std::string text = slurp(dir.path / kPlotFileName);
    // 6 + 3 names + 30 x (3 balances + 1 age line) + 10 groups + 3 group numbers + "Done".
    EXPECT_EQ(lineCount(text), 143);

    const GraphFileRead read = readGraphFile(dir.path / kPlotFileName);
    ASSERT_TRUE(read.ok()) << read.refusal->message;
    EXPECT_TRUE(read.complete);
    const ProjectionResults& r = run.results();
    const GraphData& g = read.data;
    EXPECT_EQ(g.kind_at_run, 1);
    EXPECT_EQ(g.header[0], "File: thirty.ret");
    // The file holds one row for each result row from 0 through `last_row`, so the counts match.
    ASSERT_EQ(static_cast<int>(g.rows.size()), r.last_row + 1);
    ASSERT_EQ(g.rows.size(), 30u);
    ASSERT_EQ(g.account_names.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.account_names[i], r.account_names[i]);
        EXPECT_EQ(g.account_groups[i], r.account_groups[i]);
    }
    EXPECT_EQ(g.group_names[0], "Liquid");
    EXPECT_EQ(g.group_names[2], "Later");
    EXPECT_EQ(g.end_age, 69.0f);
    // The file holds two decimals, so a figure comes back within half a cent of the run's (plus the
    // float's own step at these sizes).
    auto near = [](float file, float ran) {
        // The allowed gap grows with the value: for 250000 it is 0.005 + 0.25 = 0.255, which
        // covers the float's spacing of about 0.016 at that size.
        return std::fabs(file - ran) <= 0.005f + std::fabs(ran) * 1e-6f;
    };
    for (std::size_t row = 0; row < g.rows.size(); ++row) {
        SCOPED_TRACE(row);
        for (int c = 0; c < kGraphColumns; ++c)
            EXPECT_PRED2(near, g.rows[row][c], r.year_results[row][c]) << "column " << c;
        ASSERT_EQ(g.balances[row].size(), 3u);
        for (int a = 0; a < 3; ++a)
            EXPECT_PRED2(near, g.balances[row][a], r.account_balances[row][a]) << "account " << a;
    }
}

TEST(PlotFile, TheLongestRunReadsBackWithAHundredRows) {
    // 99 years from the start age is the longest plan a run takes: 100 result rows with the closing one.
    TempDir dir;
    Scenario s = test::makeScenario(21, 120, 0, 0);
    test::addAccount(s, "Cash", AccountKind::InvestmentSavings, 1000, 0, "1");
    ProjectionRun run;
    ASSERT_EQ(runInto(dir.path, s, run), 1);
    const std::string text = slurp(dir.path / kPlotFileName);
    // With one account, each row is one balance line plus one age line; the rest is the 6 header
    // lines, 1 name, 10 group names, 1 group number and "Done".
    EXPECT_EQ(lineCount(text), 6 + 1 + kMaxPlotRows * 2 + 10 + 1 + 1);
    const GraphFileRead read = readGraphFile(dir.path / kPlotFileName);
    ASSERT_TRUE(read.ok()) << read.refusal->message;
    EXPECT_EQ(read.data.rows.size(), static_cast<std::size_t>(kMaxPlotRows));
    // Column 0 of a row is its age, so the last row is the plan's end age.
    EXPECT_EQ(read.data.rows.back()[0], 120.0f);
}

TEST(PlotFile, RefusesWhatIsNotAPlotFile) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const std::string good = smallPlot();
    const Case cases[] = {
        {"count above 100", smallPlot("101.00"), "line 5 should hold the number of ages, 0 to 100"},
        {"negative count", smallPlot("-1.00"), "line 5 should hold the number of ages"},
        {"count not a number", smallPlot("many"), "line 5"},
        {"accounts above 50", smallPlot("2.00", "51"), "line 6 should hold the number of accounts, 0 to 50"},
        {"negative accounts", smallPlot("2.00", "-1"), "line 6"},
        {"empty", "", "it ends before the graph kind"},
        {"ends in a row", good.substr(0, good.find("105.00")), "it ends before age 2 of 2"},
        {"ends in the groups", good.substr(0, good.find("Other")), "it ends before the ten group names"},
        {"no Done", good.substr(0, good.find("Done")), "it ends before \"Done\""},
        {"nan balance", replaced(good, "105.00\n", "nan\n"),
         "line 12 should hold an account balance of age 2"},
        {"inf in an age line", replaced(good, "300.00 10.00", "inf 10.00"),
         "line 11 should hold the 20 numbers"},
        {"beyond a float", replaced(good, "105.00\n", "1e39\n"), "line 12"},
        {"short age line", replaced(good, " 0.00 0.00\n105", "\n105"), "line 11 should hold the 20 numbers"},
        {"group number 10", replaced(good, "\n9\nDone", "\n10\nDone"), "group number, 0 to 9"},
        {"graph kind 8", "8" + good.substr(1), "line 1 should hold the graph kind"},
        {"over-long line", replaced(good, "Cash\n", std::string(kMaxGraphLineChars + 1, 'x') + "\n"),
         "line 7 is too long"},
        {"oversize", good + std::string(kMaxGraphFileBytes, '\n'), "is too large to be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each message must start with the name passed here, which the check below tests as a
        // prefix with `rfind(..., 0)`.
        const GraphFileRead read = readGraphBytes(c.bytes, "small.kvp");
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.refusal->caption, "FILE ERROR");
        EXPECT_NE(read.refusal->message.find(c.says), std::string::npos) << read.refusal->message;
        EXPECT_EQ(read.refusal->message.rfind("small.kvp", 0), 0u) << read.refusal->message;
        // A refused read keeps no partial rows.
        EXPECT_TRUE(read.data.rows.empty());
    }
    // The unedited text reads, so each refusal above comes from its own edit.
    EXPECT_TRUE(readGraphBytes(good).ok());
}

TEST(PlotFile, AFileThatStopsWithDoneAfterWholeRowsIsReadAsFarAsItGoes) {
    const std::string good = smallPlot("5.00");
    struct Case {
        const char* what;
        std::string bytes;
        bool groups;
    };
    const Case cases[] = {
        // A copy that stopped at its "Done" check: no group lines.
        {"Done after the rows", good.substr(0, good.find("Home")) + "Done", false},
        // A run that wrote fewer ages than its count: the group lines follow.
        {"groups after the rows", good, true},
        {"groups and no rows", good.substr(0, good.find("100.00")) + good.substr(good.find("Home")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GraphFileRead read = readGraphBytes(c.bytes);
        ASSERT_TRUE(read.ok()) << read.refusal->message;
        EXPECT_FALSE(read.complete);
        // Balances stay in step with rows, one entry per row read.
        EXPECT_EQ(read.data.balances.size(), read.data.rows.size());
        // Without group lines, group names stay empty and every account group is 0; with them, the
        // file's "Other" and the numbers 0 and 9 come back.
        EXPECT_EQ(read.data.group_names[9], c.groups ? "Other" : "");
        EXPECT_EQ(read.data.account_groups, (std::vector<int>{0, c.groups ? 9 : 0}));
    }
    EXPECT_EQ(readGraphBytes(cases[0].bytes).data.rows.size(), 2u);
    EXPECT_EQ(readGraphBytes(cases[2].bytes).data.rows.size(), 0u);
    // Ending within a row is a cut-off file, not a short one.
    EXPECT_FALSE(readGraphBytes(good.substr(0, good.find("-20.50")) + "Done").ok());
}

TEST(PlotFile, CurveFilesOfTheCalculators) {
    TempDir dir;
    RefinanceInputs in;
    in.start_age = "40";
    in.amount = "200000";
    in.rate = "6";
    in.years = "30";
    in.refinancing_age = "40";
    in.cash_out = "0";
    in.new_rate = "6";
    in.new_years = "30";
    in.closing_costs = "0";
    in.points = "0";
    const auto refi = analyseRefinance(in);
    ASSERT_TRUE(refi.ok());
    // An empty result means the graph file was written.
    ASSERT_FALSE(writeRefinanceGraph(refi.result, dir.path).has_value());
    const GraphFileRead ref = readGraphFile(dir.path / "ref.tmp");
    ASSERT_TRUE(ref.ok()) << ref.refusal->message;
    EXPECT_EQ(ref.data.curves_title, kRefinanceCurvesTitle);
    EXPECT_EQ(ref.data.account_names, (std::vector<std::string>{"Existing Mortgage", "Refinanced Mortgage"}));
    ASSERT_EQ(ref.data.rows.size(), refi.result.points.size());
    // Month 0, then every fourth month of 360.
    EXPECT_EQ(ref.data.rows.size(), 91u);
    EXPECT_EQ(ref.data.rows[1][0], 4.0f);
    // Balance column 1 is the refinanced curve, the second of the two names.
    EXPECT_EQ(ref.data.balances[90][1], refi.result.points[90].refinanced_net_worth);

    TradeOffOptions o;
    // The empty middle name is dropped, so only two curves are written and read back.
    o.names = {"Buy", "", "Rent"};
    o.fixed_amount = {1000, 0, 0};
    o.cost_per_period = {0, 0, 20};
    o.periods = 100;
    ASSERT_FALSE(writeTradeOffGraph(o, 0, dir.path).has_value());
    const GraphFileRead trade = readGraphFile(dir.path / "trade.tmp");
    ASSERT_TRUE(trade.ok()) << trade.refusal->message;
    EXPECT_EQ(trade.data.curves_title, kTradeOffCurvesTitle);
    EXPECT_EQ(trade.data.account_names, (std::vector<std::string>{"Buy", "Rent"}));
    ASSERT_EQ(trade.data.rows.size(), 102u); // periods 0..101
    EXPECT_EQ(trade.data.rows[101][0], 101.0f);
    // Rent costs 20 per period, so at period 10 its curve stands at 10 x -20 = -200.
    EXPECT_EQ(trade.data.balances[10][1], -200.0f);

    // No curve, or more than ten, is no chart.
    const std::string head = "1\nDummy\nDummy\nDummy\n3.000000\n";
    EXPECT_NE(readGraphBytes(head + "0\n0.000000 \nDone\nDone\n")
                  .refusal->message.find("number of curves, 1 to 10"),
              std::string::npos);
    EXPECT_FALSE(readGraphBytes(head + "11\n").ok());
}

// ---- Save Graphs ----------------------------------------------------------------------------------

namespace {

// `dir` is declared before `plot`, so its path exists when `plot` is built from it in the
// constructor; reordering the members would read an unbuilt path.
struct SaveFixture {
    TempDir dir;
    fs::path plot;
    RecordingPrompt prompt;
    SaveFixture() : plot(dir.path / kPlotFileName) {}
    bool save(const fs::path& target) { return saveGraphs(plot, target, prompt); }
    // Nothing but the files the test made: no temporary file of a save left behind.
    std::size_t files() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()));
    }
};

} // namespace

TEST(SaveGraphs, CopiesTheRunsPlotFileEndingInDoneWithoutALineEnd) {
    SaveFixture f;
    Scenario s = thirtyAges();
    ProjectionRun run;
    ASSERT_EQ(runInto(f.dir.path, s, run), 1);
    const std::string plot = slurp(f.plot);
    ASSERT_TRUE(f.save(f.dir.path / "mine.kvp"));
    // A new target name needs no question, so no dialog is shown.
    EXPECT_TRUE(f.prompt.calls.empty());
    const std::string saved = slurp(f.dir.path / "mine.kvp");
    // The copy is the plot file minus its final byte, the line end after "Done", hence 142 lines
    // against 143.
    EXPECT_EQ(saved, plot.substr(0, plot.size() - 1));
    EXPECT_EQ(lineCount(saved), 142);
    // The saved file reads back as the plot file does.
    const GraphFileRead a = readGraphBytes(plot), b = readGraphBytes(saved);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(a.data.rows, b.data.rows);
    EXPECT_EQ(a.data.account_groups, b.data.account_groups);
}

TEST(SaveGraphs, CopiesLongLinesWhole) {
    SaveFixture f;
    const std::string title(600, 't');
    spit(f.plot, replaced(smallPlot(), "File: small.ret", title));
    ASSERT_TRUE(f.save(f.dir.path / "long.kvp"));
    // A 600-character line must appear unbroken in the copy.
    EXPECT_NE(slurp(f.dir.path / "long.kvp").find("\n" + title + "\n"), std::string::npos);
}

TEST(SaveGraphs, RefusesToOverwriteThePlotFileUnderAnyCase) {
    SaveFixture f;
    spit(f.plot, smallPlot());
    for (const char* name : {kPlotFileName, "PLOTINF01.TMP", "PlotInfo.kvp"}) {
        SCOPED_TRACE(name);
        const fs::path target = f.dir.path / name;
        // A name not yet present is given content first, so the check can show that the refusal
        // leaves an existing file untouched.
        if (!fs::exists(target))
            spit(target, "keep");
        const std::string before = slurp(target);
        f.prompt.calls.clear();
        EXPECT_FALSE(f.save(target));
        ASSERT_EQ(f.prompt.calls.size(), 1u);
        EXPECT_EQ(f.prompt.calls[0].text,
                  "Cannot overwrite the system file plotinf. \nChoose another file name.");
        EXPECT_EQ(f.prompt.calls[0].caption, "FILE WARNING");
        EXPECT_EQ(f.prompt.calls[0].icon, Icon::Error);
        EXPECT_EQ(slurp(target), before);
    }
    // A name that does not exist yet is never refused by it.
    f.prompt.calls.clear();
    // The name starts with "plotinf" yet is accepted without any dialog.
    EXPECT_TRUE(f.save(f.dir.path / "plotinf-new.kvp"));
    EXPECT_TRUE(f.prompt.calls.empty());
}

TEST(SaveGraphs, AsksBeforeReplacingAFile) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        // A fresh fixture for each answer, so the recorded calls and the folder start empty.
        SaveFixture f;
        spit(f.plot, smallPlot());
        const fs::path target = f.dir.path / "old.kvp";
        spit(target, "old graphs");
        f.prompt.setNextAnswer(answer);
        EXPECT_EQ(f.save(target), answer == Answer::Yes);
        ASSERT_EQ(f.prompt.calls.size(), 1u);
        const RecordingPrompt::Call& q = f.prompt.calls[0];
        EXPECT_TRUE(q.is_question);
        EXPECT_EQ(q.text, target.string() + " exists - Overwrite anyway?");
        EXPECT_EQ(q.caption, "FILE WARNING");
        EXPECT_EQ(q.buttons, Buttons::YesNo);
        EXPECT_EQ(q.icon, Icon::Error);
        const std::string plot = smallPlot();
        // Yes replaces the old text with the plot file minus its final line end; No leaves it as
        // it was.
        EXPECT_EQ(slurp(target), answer == Answer::Yes ? plot.substr(0, plot.size() - 1) : "old graphs");
        // The plot file and the target, with nothing else beside them.
        EXPECT_EQ(f.files(), 2u);
    }
}

TEST(SaveGraphs, ACountOutOfRangeLeavesTheTargetAsItWas) {
    const std::pair<std::string, std::string> cases[] = {
        {"100.00", "2"}, {"250.00", "2"}, {"-1.00", "2"}, {"nan", "2"}, {"2.00", "51"}, {"2.00", "-3"},
    };
    for (const auto& [count, accounts] : cases) {
        SCOPED_TRACE(count + " " + accounts);
        for (bool existing : {true, false}) {
            SaveFixture f;
            spit(f.plot, smallPlot(count, accounts));
            const fs::path target = f.dir.path / "graphs.kvp";
            if (existing)
                spit(target, "old graphs");
            // Answering Yes to any overwrite question means the failure below comes from the
            // counts, not from a refused overwrite.
            f.prompt.setNextAnswer(Answer::Yes);
            EXPECT_FALSE(f.save(target));
            ASSERT_FALSE(f.prompt.calls.empty());
            EXPECT_EQ(f.prompt.calls.back().text, "Problem saving graphs.\nPlease try again.");
            EXPECT_EQ(f.prompt.calls.back().caption, "FILE ERROR");
            // A failed save neither creates the target nor removes an existing one.
            EXPECT_EQ(fs::exists(target), existing);
            if (existing) {
                EXPECT_EQ(slurp(target), "old graphs");
            }
            EXPECT_EQ(f.files(), existing ? 2u : 1u);
        }
    }
}

TEST(SaveGraphs, FilesThatCannotBeReadOrWritten) {
    SaveFixture f;
    // No plot file yet.
    EXPECT_FALSE(f.save(f.dir.path / "a.kvp"));
    ASSERT_EQ(f.prompt.calls.size(), 1u);
    EXPECT_EQ(f.prompt.calls[0].text, "Cannot open plotinf for reading!");
    EXPECT_EQ(f.prompt.calls[0].caption, "FILE ERROR");
    EXPECT_FALSE(fs::exists(f.dir.path / "a.kvp"));
    // A folder that does not exist.
    spit(f.plot, smallPlot());
    f.prompt.calls.clear();
    // The target's folder does not exist, so the copy cannot be opened for writing.
    EXPECT_FALSE(f.save(f.dir.path / "missing" / "a.kvp"));
    ASSERT_EQ(f.prompt.calls.size(), 1u);
    EXPECT_EQ(f.prompt.calls[0].text, "Cannot open file!");
    // A plot file cut off before its "Done" is not copied.
    spit(f.plot, smallPlot().substr(0, smallPlot().find("Other")));
    f.prompt.calls.clear();
    EXPECT_FALSE(f.save(f.dir.path / "b.kvp"));
    EXPECT_EQ(f.prompt.calls.back().text, "Problem saving graphs.\nPlease try again.");
    EXPECT_FALSE(fs::exists(f.dir.path / "b.kvp"));
}
