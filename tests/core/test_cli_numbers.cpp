// Every number on ovalune-cli's command line is read in full: out of range, with something after it, a
// sign where none belongs or too large for its type, it is a usage error (exit 1) naming the argument,
// never an abort, a wrap to another number, or a quiet zero. Results that are no results are refused (2).

#include "cli_runner.h"

#include <gtest/gtest.h>

namespace ovalune {
namespace {

namespace fs = std::filesystem;
using test::runCli;

class CliNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        // One directory per test: ctest runs the tests of this file side by side.
        dir = fs::temp_directory_path() /
              ("ovalune_cli_numbers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* name : {"EXAMPLE2.RET", "EXAMPLE3.RET", "EXAMPLE4.RET"})
            fs::copy_file(fs::path(OVALUNE_EXAMPLES_DIR) / name, dir / name);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(CliNumbers, EveryNumberArgumentIsReadInFull) {
    const struct {
        const char* args;
        int exitCode;
        const char* err; // the start of what stderr says
    } cases[] = {
        // analyze: --runs, --seed (any 64-bit value), --threads.
        {"analyze EXAMPLE3.RET --runs 9999999999999999999", 1,
         "ovalune-cli: --runs needs a whole number from 1 to 500000, not '9999999999999999999'\n"},
        {"analyze EXAMPLE3.RET --runs 12abc", 1, "ovalune-cli: --runs needs a whole number from 1 to 500000, not '12abc'\n"},
        {"analyze EXAMPLE3.RET --runs -5", 1, "ovalune-cli: --runs needs a whole number from 1 to 500000, not '-5'\n"},
        {"analyze EXAMPLE3.RET --seed 18446744073709551616", 1,
         "ovalune-cli: --seed needs a whole number from 0 to 18446744073709551615, not '18446744073709551616'\n"},
        {"analyze EXAMPLE3.RET --seed 1e3", 1,
         "ovalune-cli: --seed needs a whole number from 0 to 18446744073709551615, not '1e3'\n"},
        {"analyze EXAMPLE3.RET --threads 257", 1, "ovalune-cli: --threads needs a whole number from 1 to 256, not '257'\n"},
        // project and export: a 32-bit seed, which must not wrap to another one.
        {"project EXAMPLE3.RET --seed 4294967297", 1,
         "ovalune-cli: --seed needs a whole number from 0 to 4294967295, not '4294967297'\n"},
        {"project EXAMPLE3.RET --seed 12abc", 1,
         "ovalune-cli: --seed needs a whole number from 0 to 4294967295, not '12abc'\n"},
        {"project EXAMPLE3.RET --seed -1", 1, "ovalune-cli: --seed needs a whole number from 0 to 4294967295, not '-1'\n"},
        {"export EXAMPLE3.RET --csv out.csv --seed 4294967296", 1,
         "ovalune-cli: --seed needs a whole number from 0 to 4294967295, not '4294967296'\n"},
        // graph: accounts N, --age, --size.
        {"graph EXAMPLE3.RET accounts 1x --png out.png", 1,
         "ovalune-cli: accounts N needs a whole number from 1 to 50, not '1x'\n"},
        {"graph EXAMPLE3.RET accounts 51 --png out.png", 1,
         "ovalune-cli: accounts N needs a whole number from 1 to 50, not '51'\n"},
        {"graph EXAMPLE3.RET pie --age 70.5 --png out.png", 1,
         "ovalune-cli: --age needs a whole age from 0 to 120, not '70.5'\n"},
        {"graph EXAMPLE3.RET pie --age 99999999999 --png out.png", 1,
         "ovalune-cli: --age needs a whole age from 0 to 120, not '99999999999'\n"},
        {"graph EXAMPLE3.RET networth --size 640x480px --png out.png", 1,
         "ovalune-cli: --size needs WIDTHxHEIGHT between 200x150 and 8000x8000, not '640x480px'\n"},
        // The event and budget numbers.
        {"mortgage-schedule EXAMPLE2.RET 5abc", 1, "ovalune-cli: N needs a whole number from 1 to 150, not '5abc'\n"},
        {"mortgage-schedule EXAMPLE2.RET -5", 1, "ovalune-cli: N needs a whole number from 1 to 150, not '-5'\n"},
        {"print EXAMPLE3.RET budget 1.5 --pdf out.pdf", 1,
         "ovalune-cli: N needs a whole number from 1 to 5, not '1.5'\n"},
        {"print EXAMPLE2.RET mortgage-schedule 99999999999 --pdf out.pdf", 1,
         "ovalune-cli: N needs a whole number from 1 to 150, not '99999999999'\n"},
        {"refinance EXAMPLE2.RET 5x --age 45 --new-rate 5 --new-years 20 out.ret", 1,
         "ovalune-cli: N needs a whole number from 1 to 150, not '5x'\n"},
        {"refinance EXAMPLE2.RET 5 --age 45abc --new-rate 5 --new-years 20 out.ret", 1,
         "ovalune-cli: --age needs a number, not '45abc'\n"},
        // --selected-age: an age of the plan and a side its rows have.
        {"print EXAMPLE3.RET accounts-io --selected-age 500.0-I --pdf out.pdf", 1,
         "ovalune-cli: --selected-age 500.0-I is no row of the plan's accounts-io report (its ages run from 68.0 to "
         "97.0, each with I and O)\n"},
        {"print EXAMPLE3.RET accounts-io --selected-age 70.0-X --pdf out.pdf", 1,
         "ovalune-cli: --selected-age takes a row of accounts-io, an age of the plan and I or O, e.g. 65-I, not "
         "'70.0-X'\n"},
        {"print EXAMPLE3.RET accounts-io --selected-age abc-I --pdf out.pdf", 1,
         "ovalune-cli: --selected-age takes a row of accounts-io"},
        // Calculator values: numbers as the dialog's fields read them; their ranges are the calculator's.
        {"calc mortgage --amount abc --rate 6 --no-of-years 30", 1, "ovalune-cli: --amount needs a number, not 'abc'\n"},
        {"calc mortgage --amount 1,00 --rate 6 --no-of-years 30", 1,
         "ovalune-cli: --amount needs a number, not '1,00'\n"},
        {"calc mortgage --amount 100000 --rate 6% --no-of-years 30", 1,
         "ovalune-cli: --rate needs a number, not '6%'\n"},
        {"calc inflation --start-age 40 --end-age 50 --start-age-amount 1000 --inflation-rate abc", 1,
         "ovalune-cli: --inflation-rate needs a number, not 'abc'\n"},
        {"calc tradeoff --no-of-periods 2.5", 1,
         "ovalune-cli: --no-of-periods needs a whole number from 0 to 100, not '2.5'\n"},
        {"calc tradeoff --tax-rate 15abc", 1, "ovalune-cli: --tax-rate needs a number, not '15abc'\n"},
        {"calc mortgage --amount 100000 --rate 6 --no-of-years 2.5", 2,
         "NO OF YEARS ERROR: The number of years must be between 1 and 100.\n"},
        {"calc taxinf --amount-invested 1000 --number-of-years-amount-is-invested 2.7 "
         "--effective-yearly-rate-of-return-on-investment 5",
         2, "Number of Years Error!: The number of years be greater than 0.\n"},
        // Results that are no results.
        {"calc tradeoff --fixed-amount-1 3e38 --fixed-amount-2 -3e38 --income-per-period-1 3e38 --no-of-periods 10", 2,
         "Result Error!: These inputs give a result too large to show (more than 9,999,999,999.99); nothing was "
         "calculated.\n"},
        {"calc creditcard --balance 10000 --rate 24 --monthly-payments 100", 2,
         "PAYOFF ERROR: The monthly payment does not cover the interest and purchases; the balance is never paid "
         "off.\n"},
        {"calc taxinf --amount-invested 1000 --number-of-years-amount-is-invested 1000 "
         "--effective-yearly-rate-of-return-on-investment 5",
         2, "Result Error!: These inputs give a result too large to show"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = runCli(c.args, dir);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir / "out.pdf") || fs::exists(dir / "out.png") || fs::exists(dir / "out.csv") ||
                     fs::exists(dir / "out.ret"));
    }
}

TEST_F(CliNumbers, NumbersInFullRangeAndGroupedAmountsAreTaken) {
    const struct {
        const char* args;
        const char* out;
    } cases[] = {
        {"calc mortgage --amount 1,000,000 --rate 6 --no-of-years 30", "Monthly Payment: 5995.50\n"},
        {"calc mortgage --amount 100000 --rate 6 --no-of-years 30.0", "Monthly Payment: 599.55\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = runCli(c.args, dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // A plan whose runs vary: one whose runs cannot vary is analysed with a warning (exit 3).
    EXPECT_EQ(runCli("analyze EXAMPLE4.RET --runs 20 --threads 1 --seed 18446744073709551615", dir).exitCode, 0);
    EXPECT_EQ(runCli("project EXAMPLE3.RET --random accounts --seed 4294967295", dir).exitCode, 0);
}

} // namespace
} // namespace ovalune
