// ovalune-cli calc: one "Label: text" line per result, refusals as "CAPTION: message" with exit code 2.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// The result of one command. code stays −1 when the process did not exit normally, for example
// when it was killed by a signal.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Reads a whole file as a string. A missing file gives an empty string.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each test gets a directory named from the run's random seed and the test's name, so tests never
// share working files.
struct CliCalc : ::testing::Test {
    std::filesystem::path dir;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ovalune_cli_calc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    CliRun run(const std::string& args) {
        // Paths are wrapped in single quotes, but args are inserted raw, so the shell splits them
        // and applies quoting such as '' for an empty value. Stdout and stderr go to files that
        // are read back after the command ends.
        const std::string cmd = std::string("'") + OVALUNE_CLI + "' --workdir '" + dir.string() + "' " + args + " >'" +
                                (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        CliRun r;
        // WIFEXITED is false for a process ended by a signal, which is reported as −1 instead of a
        // real exit code.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }
};

} // namespace

TEST_F(CliCalc, MortgagePayment) {
    // 100,000 at 6 % for 30 years: 599.55 a month.
    const CliRun r = run("calc mortgage --amount 100000 --down-payment 0 --rate 6 --no-of-years 30");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Monthly Payment: 599.55\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliCalc, RefusedInputGoesToStderr) {
    // A refusal prints nothing on stdout, exits with 2, and writes exactly one "CAPTION: message"
    // line to stderr.
    const CliRun r = run("calc mortgage --amount 100000 --down-payment 0 --rate 0.5 --no-of-years 30");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "RATE ERROR: Loan/Mortgage rates must be greater than 0.0 and less than 1000.0.\n");

    // 400 compounding periods a year is refused with a message about that field.
    const CliRun other = run("calc effective --nominal-rate 12 --other 400");
    EXPECT_EQ(other.code, 2);
    EXPECT_NE(other.err.find("The number of compounding periods per year"), std::string::npos);
}

TEST_F(CliCalc, EffectiveRateAndInflation) {
    CliRun r = run("calc effective --nominal-rate 12 --monthly");
    EXPECT_EQ(r.code, 0);
    // 12% nominal compounded monthly: 1.01^12 = 1.126825, so the effective rate is 12.6825%.
    EXPECT_EQ(r.out, "Effective Yearly Rate: 12.6825\n");
    r = run("calc inflation --start-age 40 --end-age 50 --start-age-amount 1000 --inflation-rate 3");
    // 1000 grown at 3% for the 10 years from age 40 to 50: 1000 × 1.03^10 ≈ 1343.92.
    EXPECT_EQ(r.out, "Inflated Amount: 1343.92\n");
}

TEST_F(CliCalc, TradeOffGraphAndSaveUseTheWorkingDirectory) {
    // --option-name-3 '' passes an empty third name. --graph writes trade.tmp and --save writes
    // tradeinf.dat, both into --workdir.
    const CliRun r = run("calc tradeoff --option-name-1 Buy --fixed-amount-1 1000 --option-name-2 Rent "
                      "--option-name-3 '' --no-of-periods 100 --graph --save");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("End Amount (Buy): 1000.00\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "trade.tmp"));
    // The saved inputs file starts with the option names, one per line.
    EXPECT_EQ(slurp(dir / "tradeinf.dat").substr(0, 9), "Buy\nRent\n");

    // The next run starts from the remembered inputs; 2 periods cannot be charted.
    const CliRun again = run("calc tradeoff --no-of-periods 2 --graph");
    // The results are still printed, since stdout shows Buy's end amount, before the chart is
    // refused with exit code 2. The amount comes from tradeinf.dat, because this call never gives
    // it.
    EXPECT_EQ(again.code, 2);
    EXPECT_NE(again.out.find("End Amount (Buy): 1000.00\n"), std::string::npos);
    EXPECT_EQ(again.err, "FILE ERROR: Not enough periods.\nPlease try again.\n");
}

TEST_F(CliCalc, RefinanceDetailsAndGraph) {
    const CliRun r = run("calc refinance --start-age-of-mortgage 40 --amount 200000 --rate 6 --no-of-years 30 "
                      "--age-at-refinancing 40 --refinanced-rate 6 --refinanced-no-of-years 30 --details --graph");
    EXPECT_EQ(r.code, 0) << r.err;
    // Refinancing at the mortgage's start age with the same rate and term saves nothing, so
    // break-even is 0 months.
    EXPECT_NE(r.out.find("Months to Break Even: 0\n"), std::string::npos);
    EXPECT_NE(r.out.find("Age\tNet Worth\tSavings\tEquity\t+Diff. in Mon. Pay.\t+Principal\t-Interest\t"
                         "+Tax Savings\t+Savings Interest\t-Tax on Interest\n 40 O\t0.00\t"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "ref.tmp"));
}

TEST_F(CliCalc, HelpAndUsageErrors) {
    CliRun r = run("calc --help");
    // Help exits with 0 and lists every calculator kind.
    EXPECT_EQ(r.code, 0);
    for (const char* kind : {"mortgage", "accelerated", "refinance", "inflation", "effective", "taxinf", "tradeoff",
                             "creditcard"})
        EXPECT_NE(r.out.find(std::string("calc ") + kind), std::string::npos) << kind;
    r = run("calc mortgage --help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--down-payment VALUE"), std::string::npos);
    r = run("calc mortgage --interest 5");
    // An unknown option is a usage error: exit code 1, with the option named in quotes.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("unknown option '--interest'"), std::string::npos);
}

TEST_F(CliCalc, NonFiniteInputIsRefusedByEveryCalculator) {
    // One field of each calculator given a value no float holds; the other fields are valid. Such a value
    // is no number as the dialog's field reads it, so the command line refuses it as a usage error naming
    // the option, before any calculator runs (the calculators' own refusal of it is tested in the core).
    struct Case {
        const char* call; // the command with %s where the value goes
        const char* refusal;
    } cases[] = {
        {"calc mortgage --amount 100000 --down-payment %s --rate 6 --no-of-years 30", "DOWN PAYMENT ERROR: "},
        {"calc accelerated --loan-amount 100000 --rate 6 --additional-monthly-payment %s", "Additional Amount Error!: "},
        {"calc refinance --start-age-of-mortgage 40 --amount 100000 --rate 6 --no-of-years 30 --age-at-refinancing 45 "
         "--refinanced-rate 5 --refinanced-no-of-years 20 --closing-costs %s",
         "AMOUNT ERROR: "},
        {"calc inflation --start-age 40 --end-age 50 --start-age-amount 1000 --inflation-rate %s", "Rate Error!: "},
        {"calc effective --nominal-rate %s --monthly", "Rate Error!: "},
        {"calc taxinf --amount-invested 1000 --effective-yearly-rate-of-return-on-investment %s "
         "--rate-at-which-investment-is-taxed 15",
         "Rate Error!: This field must hold a number."},
        {"calc tradeoff --fixed-cost-1 %s --no-of-periods 10", "AMOUNT ERROR: This field must hold a number."},
        {"calc creditcard --balance 1000 --rate %s --monthly-payments 100 --monthly-purchases 0",
         "RATE ERROR: Loan/Mortgage rates must be greater than 0.0 and less than 1000.0."},
    };
    for (const Case& c : cases)
        for (const char* value : {"nan", "inf", "-inf", "1e45"}) {
            char call[512];
            // Puts the value where %s stands in the command template.
            std::snprintf(call, sizeof call, c.call, value);
            SCOPED_TRACE(call);
            const CliRun r = run(call);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "");
            // The option given the value is the word before it.
            const std::string before = std::string(c.call).substr(0, std::string(c.call).find(" %s"));
            const std::string option = before.substr(before.rfind(' ') + 1);
            EXPECT_EQ(r.err, "ovalune-cli: " + option + " needs a number, not '" + value + "'\n");
        }
}
