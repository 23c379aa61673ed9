// ovalune-cli refinance: the refinance event made headless, refused with the dialog's messages.

#include "cli_runner.h"
#include "core/calculators/refinance.h"
#include "core/model/scenario_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ovalune {
namespace {

namespace fs = std::filesystem;
using test::runCli;

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class CliRefinance : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is named after the process id and is made empty before every test.
        dir_ = fs::temp_directory_path() / ("ovalune_cli_refinance_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Event 1 is a deposit and event 2 a 30-year mortgage at 8 % starting at age 40. Its extra
        // of 2400 is inflated at rate2, which is 3.
        Scenario s;
        s.header.start_age = 40;
        s.header.end_age = 70;
        s.header.inflation_rate = 3;
        // appendEvent returns a zero-based index, while the command line numbers events from 1.
        const int d = s.appendEvent();
        s.events[static_cast<std::size_t>(d)].kind = EventKind::Deposit;
        s.events[static_cast<std::size_t>(d)].description.set("Savings plan");
        const int m = s.appendEvent();
        ScenarioEvent& e = s.events[static_cast<std::size_t>(m)];
        e.kind = EventKind::Mortgage;
        e.description.set("House");
        e.start_age = 40;
        e.end_age = 70;
        e.amount = 250000;
        e.amount2 = 50000;
        e.rate = 8;
        e.years = 30;
        e.rate2 = 3;
        e.extra = 2400;
        e.inflate = 1;
        RecordingPrompt prompt;
        ASSERT_TRUE(save_scenario_as(s, dir_ / "plan.ret", prompt));
        // The in-memory scenario is kept so the tests can rebuild the expected event without
        // reading the file back.
        original_ = s;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    Scenario original_;
};

TEST_F(CliRefinance, AddsTheEventTheDialogWould) {
    const auto r = runCli("refinance plan.ret 2 --age 45 --new-rate 6 --new-years 25 --cash-out 10000 "
                          "--closing-costs 3000 --points 1 --roll-in-costs out.ret",
                          dir_);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The new event is appended as number 3, named RF- followed by the mortgage's description.
    EXPECT_EQ(r.out, "Added event 3 (RF-House) to out.ret\n");

    // The same inputs given to the dialog's own function.
    Scenario expected = original_;
    // Index 1 here is the event 2 given on the command line.
    RefinanceInputs in = refinanceInputsFor(expected.events[1], RefinanceInputs{});
    in.refinancing_age = "45";
    in.new_rate = "6";
    in.new_years = "25";
    in.cash_out = "10000";
    in.closing_costs = "3000";
    in.points = "1";
    // --roll-in-costs sets both flags, so the closing costs and the points are included together.
    in.include_closing_costs = in.include_points = true;
    ASSERT_TRUE(createRefinanceEvent(expected, 1, in).ok());

    Scenario written;
    RecordingPrompt prompt;
    ASSERT_TRUE(read_scenario(written, dir_ / "out.ret", prompt));
    ASSERT_EQ(written.event_count, 3);
    const ScenarioEvent& got = written.events[2];
    const ScenarioEvent& want = expected.events[2];
    EXPECT_EQ(got.description.str(), "RF-House");
    EXPECT_EQ(got.start_age, want.start_age);
    EXPECT_EQ(got.end_age, want.end_age);
    EXPECT_EQ(got.rate, want.rate);
    EXPECT_EQ(got.years, want.years);
    EXPECT_EQ(got.amount, want.amount);
    // Exact float equality requires the values to survive writing and reading the file unchanged.
    EXPECT_EQ(got.monthly_payment, want.monthly_payment);
    EXPECT_EQ(got.closing_costs, want.closing_costs);
    EXPECT_EQ(got.extra, want.extra);
    // Taxes of 2400 growing at 3 % from 40 are 2400 x 1.03^5 at 45.
    EXPECT_NEAR(got.extra, 2782.26f, 0.01f); // 1.03^5 = 1.1592741

    // The plan it wrote refinances the house rather than buying it again.
    const auto projected = runCli("project out.ret", dir_);
    ASSERT_EQ(projected.exitCode, 0) << projected.err;
    EXPECT_NE(projected.out.find("  RF-House - New loan of "), std::string::npos);
    // The projection must show the new loan paying off what is still owed on House.
    EXPECT_NE(projected.out.find(" owed on House\n"), std::string::npos);
}

TEST_F(CliRefinance, RefusesAsTheDialogDoesAndWritesNothing) {
    struct Case {
        std::string args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {"--age 0 --new-rate 6 --new-years 25", 2, "AGE ERROR: This age must be between 1.0 and 120.0.\n"},
        {"--age 45 --new-rate 0 --new-years 25", 2,
         "RATE ERROR: Loan/Mortgage rates must be greater than 0.0 and less than 1000.0.\n"},
        {"--age 39 --new-rate 6 --new-years 25", 2,
         "Age Error!: The age at refinancing must be greater the the age of the orginal mortgage.\n"},
        {"--age 45 --new-rate 6 --new-years 51", 2, "Number of Years Error!: The number of years be less than 50.\n"},
        {"--age 45 --new-rate 6 --new-years 25 --cash-out -1", 2,
         "AMOUNT ERROR: This amount must be greater than 0.00 and less than 99999999.00.\n"},
        {"--age 45 --new-rate 6", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = runCli("refinance plan.ret 2 " + c.args + " out.ret", dir_);
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        }
        // A refused refinance never creates the output file.
        EXPECT_FALSE(fs::exists(dir_ / "out.ret"));
    }
    // The first event is a deposit.
    const auto notMortgage = runCli("refinance plan.ret 1 --age 45 --new-rate 6 --new-years 25 out.ret", dir_);
    EXPECT_EQ(notMortgage.exitCode, 2);
    // The refusal names the event by number and description.
    EXPECT_EQ(notMortgage.err, "ovalune-cli: event 1 (Savings plan) is not a mortgage\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.ret"));
}

// The plan written over its own file: a refinance whose costs no scenario file could hold is refused,
// the command fails, and the input is left byte for byte as it was.
TEST_F(CliRefinance, ARefinanceNoFileCouldHoldLeavesItsInputIntact) {
    const std::string before = fileText(dir_ / "plan.ret");
    // Each set of costs is too large for any scenario file to hold. The output path is plan.ret
    // itself, so a partial write would damage the input.
    const char* const costs[] = {"--closing-costs 999999999999 --roll-in-costs", "--closing-costs 5e12",
                                 "--points 1e30 --roll-in-costs"};
    for (const char* c : costs) {
        SCOPED_TRACE(c);
        const auto r = runCli(std::string("refinance plan.ret 2 --age 45 --new-rate 6 --new-years 25 ") + c +
                                  " plan.ret",
                              dir_);
        EXPECT_EQ(r.exitCode, 2);
        // The message names event 3, "RF-House", which is the event that would have been added.
        EXPECT_NE(r.err.find("AMOUNT ERROR: Event 3 \"RF-House\": "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // The input must be left exactly as it was read before the run.
        EXPECT_EQ(fileText(dir_ / "plan.ret"), before);
    }
}

} // namespace
} // namespace ovalune
