// ovalune-cli analyze and compare.

#include "cli_runner.h"

#include "core/analysis/compare_table.h"
#include "core/interaction/prompt.h"
#include "core/model/date_time.h"
#include "core/model/scenario_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovalune;
using namespace ovalune::test;
namespace fs = std::filesystem;

namespace {

// Gives each test its own copy of the six example scenarios, EXAMPLE1.RET to EXAMPLE6.RET, so a
// run that rewrites or adds files cannot affect the next test. The destructor deletes the whole
// tree.
struct Dir {
    // The name holds the process id, so two test processes running at once get different
    // directories. Tests within one process reuse the same name, which works because each Dir
    // empties it on the way in and on the way out.
    fs::path path = fs::temp_directory_path() / ("ovalune_cli_analysis_" + std::to_string(::getpid()));
    Dir() {
        // Clears anything a crashed earlier run with the same pid left behind.
        // std::filesystem::copy_file throws when the target already exists, so the copies below
        // depend on this step.
        fs::remove_all(path);
        fs::create_directories(path);
        for (int i = 1; i <= 6; ++i) {
            const std::string name = "EXAMPLE" + std::to_string(i) + ".RET";
            fs::copy_file(fs::path(OVALUNE_EXAMPLES_DIR) / name, path / name);
        }
    }
    ~Dir() { fs::remove_all(path); }
};

// Reads the whole file into a string. A file that does not exist yields an empty string, so the
// checks that follow fail on its content rather than here.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

// With one seed, the report from "Success rate" onward must be identical whether the work is split
// over one thread or two. Only the header line differs, because it names the thread count.
TEST(CliAnalyze, PrintsTheSuccessRateAndBandsTheSameOnAnyNumberOfThreads) {
    Dir d;
    const CliResult one =
        runCli("analyze EXAMPLE4.RET --runs 300 --seed 9 --threads 1 --csv bands.csv --rates-csv rates.csv", d.path);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("Random account rates: 300 runs, seed 9, 1 thread(s)"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("A run succeeds when its savings accounts can always pay what is drawn on them (no account "
                           "has to be overdrawn because every savings account is empty) and its net worth is at or "
                           "above $0 at every age through 95."),
              std::string::npos);
    EXPECT_NE(one.out.find("Success rate: "), std::string::npos);
    EXPECT_NE(one.out.find(" \u00b1 "), std::string::npos);
    // At the first age, 45.0, no random rate has acted yet, so every percentile equals the
    // starting net worth of $455,000.00. The CSV check below expects the same row.
    EXPECT_NE(one.out.find("\n45.0  \t    $455,000.00\t    $455,000.00"), std::string::npos) << one.out;
    const std::string csv = readFile(d.path / "bands.csv");
    // rfind(text, 0) == 0 is a starts-with test: the file must begin with the header and then the
    // age 45.0 row.
    EXPECT_EQ(csv.rfind("age,p5,p25,p50,p75,p95\n45.0,455000.00,455000.00,455000.00,455000.00,455000.00\n", 0), 0u)
        << csv;
    // Each run's rates: a line per run and growth year (every row of the bands but the closing one).
    const std::string rates = readFile(d.path / "rates.csv");
    EXPECT_EQ(rates.rfind("run,age,Gold Coins,", 0), 0u);
    // Counts newline characters, so a file whose every line ends in a newline gives its line
    // count.
    const auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    // The rates file has one header line plus one line per run for each bands row except the bands
    // header and the closing age. For example, a bands file of 52 lines would need 1 + 300 × 50 =
    // 15,001 lines here.
    EXPECT_EQ(lines(rates), 1 + 300 * (lines(csv) - 2));
    // Runs are numbered from 1, so the last run is 300, and its rows start at the first age.
    EXPECT_NE(rates.find("\n300,45.0,"), std::string::npos);
    const CliResult two = runCli("analyze EXAMPLE4.RET --runs 300 --seed 9 --threads 2", d.path);
    ASSERT_EQ(two.exitCode, 0);
    // Cuts the report at "Success rate" so the thread-count header is left out. If the phrase is
    // missing, find gives npos and substr throws std::out_of_range, so the test errors out instead
    // of comparing.
    auto body = [](const std::string& out) { return out.substr(out.find("Success rate")); };
    EXPECT_EQ(body(one.out), body(two.out));
}

TEST(CliAnalyze, HistoricalSequencesWithClasses) {
    Dir d;
    const CliResult r = runCli("analyze EXAMPLE4.RET --random historical --class 'Large Cap Index Fund=stocks' "
                               "--class 'Total Bond Fund=mix:40' --historical-inflation",
                               d.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Forty-eight start years, because 1975 − 1928 + 1 = 48. Each start year needs enough later
    // history for the plan's whole span.
    EXPECT_NE(r.out.find("Historical sequences: 48 start years, 1928 to 1975"), std::string::npos) << r.out;
    // The class assignments are echoed back in the order they were given.
    EXPECT_NE(r.out.find("Large Cap Index Fund=stocks, Total Bond Fund=mix:40"), std::string::npos) << r.out;
}

// History's returns are replayed with history's inflation unless the plan's is asked for, and the report says
// which; random rates always keep the plan's.
TEST(CliAnalyze, HistoricalSequencesFollowHistoricalInflationByDefault) {
    Dir d;
    // Each run rewrites years.csv, so the file is read again after every command to see what that
    // command wrote.
    const std::string history = "analyze EXAMPLE4.RET --random historical --years-csv years.csv";
    const CliResult byDefault = runCli(history, d.path);
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
    const std::string years = readFile(d.path / "years.csv");
    const CliResult said = runCli(history + " --historical-inflation", d.path);
    // Asking for --historical-inflation explicitly must give the same output and the same
    // years.csv as the default, which shows that it is the default.
    EXPECT_EQ(said.out, byDefault.out);
    EXPECT_EQ(readFile(d.path / "years.csv"), years);
    EXPECT_NE(byDefault.out.find("1928 to 1975, with each start year's own inflation\n"), std::string::npos)
        << byDefault.out;
    const CliResult plan = runCli(history + " --plan-inflation", d.path);
    ASSERT_EQ(plan.exitCode, 0) << plan.err;
    EXPECT_NE(plan.out.find("1928 to 1975, with the plan's own inflation\n"), std::string::npos) << plan.out;
    // The per-year results change with the plan's inflation, so the flag changes the outcome
    // itself and not only the wording.
    EXPECT_NE(readFile(d.path / "years.csv"), years);
}

// Exit code 3 marks an analysis that ran but could not vary. No rate is printed, the deterministic
// lasting age is reported instead, and a warning goes to stderr.
TEST(CliAnalyze, RunsThatCannotVaryGiveNoRateAndAWarning) {
    Dir d;
    // EXAMPLE2's accounts have no random range: every run is the plan as entered.
    const CliResult r = runCli("analyze EXAMPLE2.RET --runs 50", d.path);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("No account has a random range, so every run is the plan as entered: it lasts through age "
                         "92."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Success rate"), std::string::npos);
    EXPECT_NE(r.err.find("ANALYSIS WARNING: No account has a random range"), std::string::npos) << r.err;
}

TEST(CliAnalyze, EveryStartYearAndAnyRunOpened) {
    Dir d;
    const CliResult r = runCli("analyze EXAMPLE4.RET --random historical --plan-inflation --years-csv years.csv", d.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The defaults, said: cash-like savings on bills, the index fund on stocks, the target-date fund on a mix.
    EXPECT_NE(r.out.find("High-Yield Savings=bills, Large Cap Index Fund=stocks, Total Bond Fund=bonds"),
              std::string::npos)
        << r.out;
    // The screen lists start years worst first. The CSV checked below still begins with 1928.
    EXPECT_NE(r.out.find("Every start year, worst first:"), std::string::npos);
    const std::string years = readFile(d.path / "years.csv");
    EXPECT_EQ(years.rfind("start_year,outcome,failure_age,lowest_net_worth,ending_net_worth\n1928,", 0), 0u) << years;
    // One header line plus one row for each of the 48 start years.
    EXPECT_EQ(std::count(years.begin(), years.end(), '\n'), 1 + 48);
    // A start year opened: the schedule as project prints it, with its verdict, which is its row's.
    const CliResult y = runCli("analyze EXAMPLE4.RET --random historical --plan-inflation --show-year 1966", d.path);
    ASSERT_EQ(y.exitCode, 0) << y.err;
    EXPECT_EQ(y.out.rfind("Start year 1966 of the analysis, made again:\n", 0), 0u);
    EXPECT_NE(y.out.find("Financial Events:"), std::string::npos);
    // The row for 1966 is found by its leading newline, so only a line that starts with the year
    // can match.
    const std::size_t row = years.find("\n1966,");
    ASSERT_NE(row, std::string::npos);
    // row points at "\n1966,", which is 6 characters. The next 10 characters must be the outcome
    // column, "succeeded,", so the reopened year's verdict agrees with its CSV row.
    EXPECT_EQ(years.compare(row + 6, 10, "succeeded,"), 0);
    EXPECT_NE(y.out.find("\nThis run succeeded.\n"), std::string::npos);
    // The worst random run fails; the run number printed is one the analysis made.
    const CliResult w = runCli("analyze EXAMPLE4.RET --runs 300 --show-run worst", d.path);
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_NE(w.out.find("This run failed: the money ran out at age"), std::string::npos);
    // Reopening a run must not leave the plotinf01.tmp work file in the working directory.
    EXPECT_FALSE(fs::exists(d.path / "plotinf01.tmp"));
}

// Exit code 1 marks refusals that come from the arguments alone. Exit code 2 marks those found
// only after a file is opened or the analysis is set up, reported as "CAPTION: message".
TEST(CliAnalyze, UsageErrorsAndRefusals) {
    Dir d;
    struct Case {
        std::string args;
        int exit;
        std::string err;
    } cases[] = {
        {"analyze", 1, "a scenario file is needed"},
        {"analyze EXAMPLE4.RET --runs 0", 1, "--runs needs a whole number from 1 to 500000"},
        {"analyze EXAMPLE4.RET --runs 500001", 1, "--runs needs a whole number from 1 to 500000"},
        {"analyze EXAMPLE4.RET --random monthly", 1, "--random takes accounts, groups or historical"},
        {"analyze EXAMPLE4.RET --random historical --class Fund", 1, "--class takes ACCOUNT="},
        {"analyze EXAMPLE4.RET --class Fund=stocks", 1, "--class and --historical-inflation go with"},
        {"analyze EXAMPLE4.RET --random historical --runs 5", 1, "--runs is for random rates"},
        {"analyze EXAMPLE4.RET --plan-inflation", 1, "and so does --plan-inflation"},
        {"analyze EXAMPLE4.RET --random historical --plan-inflation --historical-inflation", 1, "choose one inflation"},
        {"analyze EXAMPLE4.RET --frobnicate", 1, "unknown option --frobnicate"},
        {"analyze EXAMPLE4.RET --show-run 2 --show-year 1950", 1, "give one of them"},
        {"analyze EXAMPLE4.RET --show-year 1950", 1, "--show-year goes with --random historical"},
        {"analyze EXAMPLE4.RET --show-run 0", 1, "--show-run needs a whole number"},
        {"analyze EXAMPLE4.RET --runs 10 --show-run 11", 2, "ANALYSIS ERROR: The runs of this analysis are numbered 1 to 10."},
        {"analyze EXAMPLE4.RET --random historical --show-year 1990", 2, "ANALYSIS ERROR: The start years of this analysis are 1928 to 1975."},
        {"analyze MISSING.RET --csv out.csv", 2, "FILE ERROR: Cannot open MISSING.RET"},
        {"analyze EXAMPLE4.RET --random historical --class Nobody=stocks --csv out.csv", 2,
         "ANALYSIS ERROR: No account or group is named Nobody."},
        {"compare EXAMPLE1.RET", 1, "compare takes 2 to 4 scenario files, not 1"},
        {"compare EXAMPLE1.RET EXAMPLE2.RET EXAMPLE3.RET EXAMPLE4.RET EXAMPLE5.RET", 1, "not 5\nusage: ovalune-cli compare"},
        {"compare EXAMPLE1.RET MISSING.RET", 2, "FILE ERROR: Cannot open MISSING.RET"},
    };
    // SCOPED_TRACE tags each failure with the command line that caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = runCli(c.args, d.path);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // No refused command may create out.csv, including those that name it with --csv. Any
        // write would therefore have to happen after every check passed.
        EXPECT_FALSE(fs::exists(d.path / "out.csv"));
    }
}

// compare prints one row per key figure: labels padded to 34 columns, then one 24-column cell per
// plan, separated by tabs. The lines below must match character for character.
TEST(CliCompare, KeyFiguresSideBySide) {
    Dir d;
    const CliResult r = runCli("compare EXAMPLE1.RET EXAMPLE4.RET", d.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // EXAMPLE4 saves to 64 and lives on its savings from 65, when it holds $3,306,375.00.
    for (const char* line : {"Scenario                          \tEXAMPLE1.RET            \tEXAMPLE4.RET",
                             "Net worth at the start            \t$25,500.00              \t$455,000.00",
                             "First withdrawal-only age         \t60.0                    \t65.0",
                             "Net worth then                    \t$3,067,784.50           \t$3,306,375.00",
                             "First red flag                    \tnone                    \tnone",
                             "Money (plan as entered)           \tlasts through 85        \tlasts through 95"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(CliAnalyze, SolvesTheSpendingOfAHistoricalPlan) {
    Dir d;
    const CliResult r = runCli("analyze EXAMPLE4.RET --random historical --class 'Large Cap Index Fund=stocks' "
                               "--class 'Total Bond Fund=mix:40' --historical-inflation --solve-spending 95",
                               d.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"whose success rate is at least 95.0% (historical sequences, 48 start years 1928 to 1975).\n",
          "\nSpending multiplier: ", "\nFirst retirement year's spending (age 65): ", "\nStart year that binds it",
          "\nSuccess rate by share of the planned spending:\n     80%   100.0%\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The default target is 90 %, and a target must be a percent above 0.
    const CliResult byDefault = runCli("analyze --solve-spending EXAMPLE4.RET --runs 20", d.path);
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
    EXPECT_NE(byDefault.out.find("at least 90.0% (random per account, 20 runs, seed 1)"), std::string::npos)
        << byDefault.out;
    // 0 and 101 lie outside the accepted percent range, and "9.5.1" is no number. All three are
    // usage errors with exit code 1.
    for (const char* bad : {"0", "101", "9.5.1"}) {
        const CliResult refused = runCli(std::string("analyze EXAMPLE4.RET --solve-spending ") + bad, d.path);
        EXPECT_EQ(refused.exitCode, 1) << bad;
        EXPECT_NE(refused.err.find("--solve-spending takes a target success rate"), std::string::npos) << refused.err;
    }
}

// The multiplier's row names the target it was solved for as given, a fraction included.
TEST(CliCompare, TheMultipliersRowNamesItsTarget) {
    // compareLines with no plans still ends in the multiplier row. The label prints the target as
    // given: 80 without a trailing ".0", and 92.5 with its fraction.
    for (const auto& [target, label] : {std::pair{80.0, "Spending multiplier (80 % success)"},
                                        std::pair{92.5, "Spending multiplier (92.5 % success)"}}) {
        CompareSettings c;
        c.solve_target = target;
        EXPECT_EQ(compareLines({}, c).back().label, label);
    }
}

TEST(CliCompare, AnalysesEveryPlanAlikeAndSaysHow) {
    Dir d;
    const CliResult r = runCli("compare EXAMPLE1.RET EXAMPLE4.RET --runs 200 --seed 3 --solve-spending 80 --real", d.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"Amounts                           \ttoday's dollars (age 24)\ttoday's dollars (age 45)",
          "Success rate                      \tNo rate (lasts; runs cannot vary)\t",
          "Success rate of                   \trandom per account, 200 runs, seed 3\trandom per account, 200 runs, seed 3",
          "Spending multiplier (80 % success)\t4.099",
          "an account draws the same rates in every plan that has an account of its name"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // What it prints is the core's table of the same plans and settings, the table the Compare window shows.
    CompareSettings c;
    c.runs = 200;
    c.seed = 3;
    c.todays_dollars = true;
    c.solve_target = 80;
    std::vector<ComparedPlan> plans;
    for (const char* file : {"EXAMPLE1.RET", "EXAMPLE4.RET"}) {
        RecordingPrompt prompt;
        Scenario s;
        // Each plan is read from the test's own copy, the same file the command read.
        ASSERT_TRUE(read_scenario(s, (d.path / file).string(), prompt));
        s.recompute_summary();
        // Today's date comes from the system clock, just as in the command run moments before.
        std::optional<ComparedPlan> p = comparePlan(s, file, c, SystemClock().today(), prompt);
        ASSERT_TRUE(p);
        plans.push_back(std::move(*p));
    }
    // The command's whole output must equal the core's table built from the same plans and
    // settings, byte for byte.
    EXPECT_EQ(r.out, compareText(compareLines(plans, c)));
    // compare refuses historical sequences as a usage error.
    EXPECT_EQ(runCli("compare EXAMPLE1.RET EXAMPLE4.RET --random historical", d.path).exitCode, 1);
}
