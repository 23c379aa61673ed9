// The refinance analysis, its chart file and the refinanced mortgage event.

#include "core/calculators/refinance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovalune;

namespace {

// 200000 at 8 % for 30 years from age 40, refinanced at 45 into 30 years at 6 %.
RefinanceInputs typical() {
    RefinanceInputs in;
    in.start_age = "40";
    in.amount = "200000";
    in.rate = "8";
    in.years = "30";
    in.refinancing_age = "45";
    in.cash_out = "0";
    in.new_rate = "6";
    in.new_years = "30";
    in.closing_costs = "0";
    in.points = "0";
    return in;
}

// Balance of 200000 at 8 % for 30 years after 60 payments, from the closed form
// B = P(1+r)^60 - M((1+r)^60 - 1)/r with r = 0.08/12, M = 1467.529: 190,139.71. The float schedule,
// summed month by month, stays within a dime of it.
constexpr float kBalanceAfter5Years = 190139.71f;

std::vector<std::string> fileLines(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(f, l))
        lines.push_back(l);
    return lines;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("ovalune_refi_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(Refinance, RefinancedAmountIsTheBalanceAtTheRefinancingPlusCashOut) {
    const auto amount = refinancedAmountFor(typical());
    ASSERT_TRUE(amount.ok());
    EXPECT_NEAR(amount.result, kBalanceAfter5Years, 0.10f);

    RefinanceInputs withCash = typical();
    withCash.cash_out = "5000";
    EXPECT_NEAR(refinancedAmountFor(withCash).result, kBalanceAfter5Years + 5000.0f, 0.10f);

    RefinanceInputs badAge = typical();
    badAge.refinancing_age = "121";
    const auto refused = refinancedAmountFor(badAge);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.refusal->message, "This age must be between 1.0 and 120.0.");
    EXPECT_EQ(refused.refusal->caption, "AGE ERROR");
}

TEST(Refinance, PaymentsAndCosts) {
    RefinanceInputs in = typical();
    in.closing_costs = "3000";
    in.points = "1";
    in.include_closing_costs = true;
    in.include_points = true;
    const auto out = analyseRefinance(in);
    ASSERT_TRUE(out.ok());
    const RefinanceResult& r = out.result;
    // Spreadsheet PMT(0.08/12,360,-200000) = 1467.53.
    EXPECT_NEAR(r.existing_payment, 1467.53f, 0.005f);
    // Closing costs first, then the points on top: (190139.71 + 3000) x 1.01 = 195,071.11;
    // costs = 1 % of that + 3000 = 4,950.71.
    EXPECT_NEAR(r.mortgage_amount, 195071.11f, 0.15f);
    EXPECT_NEAR(r.costs, 4950.71f, 0.01f);
    // 195,071.11 at 0.5 % a month over 360 months: 195071.11 x 0.005 / (1 - 1.005^-360) = 1169.54.
    EXPECT_NEAR(r.refinanced_payment, 1169.54f, 0.01f);

    const auto plain = analyseRefinance(typical());
    // PMT(0.06/12, 360, -190139.71) = 1139.98.
    EXPECT_NEAR(plain.result.refinanced_payment, 1139.98f, 0.01f);
}

TEST(Refinance, IdenticalMortgagesBreakEvenAtOnceWithEqualRows) {
    RefinanceInputs in = typical();
    in.rate = "6";
    in.refinancing_age = "40";
    const auto out = analyseRefinance(in);
    ASSERT_TRUE(out.ok());
    const RefinanceResult& r = out.result;
    EXPECT_EQ(r.months_to_break_even, 0);
    // The starting pair and thirty years of pairs, ages 41..70.
    ASSERT_EQ(r.rows.size(), 62u);
    EXPECT_EQ(r.rows[0].label(), " 40 O");
    EXPECT_EQ(r.rows[1].label(), " 40 R");
    EXPECT_EQ(r.rows[60].label(), " 70 O");
    for (std::size_t i = 0; i < r.rows.size(); i += 2) {
        SCOPED_TRACE(r.rows[i].label());
        EXPECT_EQ(r.rows[i].values, r.rows[i + 1].values);
    }
}

TEST(Refinance, NeverBreakingEvenShowsTheMonthsCounted) {
    // Refinancing 6 % into 8 % with nothing else changed never pays: 30 years of months are counted.
    RefinanceInputs in = typical();
    in.rate = "6";
    in.refinancing_age = "40";
    in.new_rate = "8";
    const auto out = analyseRefinance(in);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.result.months_to_break_even, 360);
}

TEST(Refinance, MonthsToBreakEvenByHand) {
    // 8 % into 6 % at a cost of 3000, kept as savings on the existing side. Each month the refinanced side
    // saves 1467.53 - 1139.98 = 327.55 of payment, and builds 189.3 of equity (1139.98 - 0.005 x 190139.71)
    // against the existing side's 199.9 (1467.53 - 0.0066667 x 190139.71): 316.95 a month. The existing
    // side's 3000 earns 12.50 a month at 5 %, about 60 more than the refinanced side's savings earn in the
    // first ten months. After 9 months 9 x 316.95 = 2852.6 < 3000 + 50; after 10, 3169.5 > 3000 + 60: the
    // tenth month breaks even, so 9 whole months lie before it.
    RefinanceInputs in = typical();
    in.closing_costs = "3000";
    const auto out = analyseRefinance(in);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.result.months_to_break_even, 9);
}

TEST(Refinance, PaidOffMortgageCostsNothingAfterItsTerm) {
    // A 10-year mortgage from 40 ends with the payment at age 49; refinanced at 45 into 30 years, the
    // comparison runs on to 75. From age 50 the existing side pays nothing and pays no interest.
    RefinanceInputs in = typical();
    in.years = "10";
    const auto out = analyseRefinance(in);
    ASSERT_TRUE(out.ok());
    const RefinanceResult& r = out.result;
    const RefinanceRow* year50 = nullptr; // the O row ending at 51: the year of age 50
    const RefinanceRow* year49 = nullptr;
    for (const RefinanceRow& row : r.rows) {
        if (!row.refinanced && row.age == 51)
            year50 = &row;
        if (!row.refinanced && row.age == 50)
            year49 = &row;
    }
    ASSERT_NE(year50, nullptr);
    ASSERT_NE(year49, nullptr);
    EXPECT_GT(year49->values[5], 0.0f);   // interest in the last year of the term
    EXPECT_GT(year49->values[6], 0.0f);   // and its tax savings
    EXPECT_EQ(year50->values[4], 0.0f);   // no principal after it
    EXPECT_EQ(year50->values[5], 0.0f);   // no interest
    EXPECT_EQ(year50->values[6], 0.0f);   // no tax savings
    // The whole budget went to savings: at least 12 x the refinanced payment, plus interest, less its tax.
    EXPECT_GT(year50->values[1] - year49->values[1], 12.0f * r.refinanced_payment);
}

TEST(Refinance, ChecksFieldsInOrder) {
    struct Case {
        std::string RefinanceInputs::*field;
        const char* value;
        const char* text;
        const char* caption;
        Icon icon;
    };
    const Case cases[] = {
        {&RefinanceInputs::start_age, "0", "This age must be between 1.0 and 120.0.", "AGE ERROR", Icon::Error},
        {&RefinanceInputs::amount, "0", "This amount must be greater than 0.00 and less than 99999999.00.",
         "AMOUNT ERROR", Icon::Error},
        {&RefinanceInputs::rate, "0.9", "Loan/Mortgage rates must be greater than 0.0 and less than 1000.0.",
         "RATE ERROR", Icon::Error},
        {&RefinanceInputs::years, "0", "The number of years be greater than 0.", "Number of Years Error!",
         Icon::Warning},
        {&RefinanceInputs::years, "51", "The number of years be less than 50.", "Number of Years Error!",
         Icon::Warning},
        {&RefinanceInputs::refinancing_age, "0", "This age must be between 1.0 and 120.0.", "AGE ERROR",
         Icon::Error},
        {&RefinanceInputs::refinancing_age, "39",
         "The age at refinancing must be greater the the age of the orginal mortgage.", "Age Error!",
         Icon::Warning},
        {&RefinanceInputs::cash_out, "-1", "This amount must be greater than 0.00 and less than 99999999.00.",
         "AMOUNT ERROR", Icon::Error},
        {&RefinanceInputs::new_rate, "1001", "Loan/Mortgage rates must be greater than 0.0 and less than 1000.0.",
         "RATE ERROR", Icon::Error},
        {&RefinanceInputs::new_years, "51", "The number of years be less than 50.", "Number of Years Error!",
         Icon::Warning},
        {&RefinanceInputs::tax_rate, "0.5", "The Tax Rate must be between 1.00   % and 100.00 %.", "RATE ERROR",
         Icon::Error},
        {&RefinanceInputs::savings_rate, "201", "The Savings Rate must be between -200.00% and 200.00 %.",
         "RATE ERROR", Icon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RefinanceInputs in = typical();
        in.*c.field = c.value;
        const auto out = analyseRefinance(in);
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.refusal->message, c.text);
        EXPECT_EQ(out.refusal->caption, c.caption);
        EXPECT_EQ(out.refusal->icon, c.icon);
    }
    // Refinancing in the mortgage's first year is accepted.
    RefinanceInputs same = typical();
    same.refinancing_age = "40";
    EXPECT_TRUE(analyseRefinance(same).ok());
}

TEST(Refinance, GraphFileLayout) {
    TempDir dir;
    RefinanceInputs in = typical();
    in.rate = "6";
    in.refinancing_age = "40";
    const auto out = analyseRefinance(in);
    ASSERT_TRUE(out.ok());
    ASSERT_FALSE(writeRefinanceGraph(out.result, dir.path).has_value());
    const auto lines = fileLines(dir.path / "ref.tmp");
    // 8 heading lines, month 0 and every fourth of 360 months (91 points of 3 lines), 2 end lines.
    ASSERT_EQ(lines.size(), 8u + 91u * 3u + 2u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], "Dummy");
    EXPECT_EQ(lines[3], "Dummy");
    // Both mortgages end at 70: 12 x (40 + 30 - 40) months.
    EXPECT_EQ(lines[4], "360.000000");
    EXPECT_EQ(lines[5], "2");
    EXPECT_EQ(lines[6], "Existing Mortgage");
    EXPECT_EQ(lines[7], "Refinanced Mortgage");
    EXPECT_EQ(lines[8], "0.0");
    EXPECT_EQ(lines[9], "0.0");
    EXPECT_EQ(lines[10], "0.000000 0.000000 0.000000");
    EXPECT_EQ(lines[13].substr(0, 9), "4.000000 ");
    EXPECT_EQ(lines[lines.size() - 3].substr(0, 11), "360.000000 ");
    EXPECT_EQ(lines[lines.size() - 2], "Done");
    EXPECT_EQ(lines[lines.size() - 1], "Done");

    // A refinanced mortgage that outlasts the existing one plots its own term: 12 x 30.
    const auto longer = analyseRefinance(typical());
    EXPECT_EQ(longer.result.months_plotted, 360.0f);
    RefinanceInputs shorter = typical();
    shorter.new_years = "15"; // ends at 60, before 70: 12 x (40 + 30 - 45)
    EXPECT_EQ(analyseRefinance(shorter).result.months_plotted, 300.0f);
}

TEST(Refinance, GraphFileThatCannotBeCreated) {
    const auto out = analyseRefinance(typical());
    const auto refused = writeRefinanceGraph(out.result, "/nonexistent/ovalune/dir");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, "Cannot open ref.tmp for writing!");
    EXPECT_EQ(refused->caption, "FILE ERROR");
}

namespace {

Scenario scenarioWithMortgage() {
    Scenario s;
    const int slot = s.appendEvent();
    ScenarioEvent& m = s.events[static_cast<std::size_t>(slot)];
    m.kind = EventKind::Mortgage;
    m.description.set("House");
    m.start_age = 40;
    m.end_age = 70;
    m.amount = 250000;
    m.amount2 = 50000;
    m.rate = 8;
    m.years = 30;
    m.rate2 = 3;       // appreciation
    m.extra = 2400;    // property taxes
    m.closing_costs = 4000;
    m.work3 = 1234;    // left over from a projection
    s.scenarioModified = false;
    s.resultsStale = false;
    return s;
}

} // namespace

TEST(RefinanceEvent, AppendsTheRefinancedMortgage) {
    Scenario s = scenarioWithMortgage();
    RefinanceInputs in = refinanceInputsFor(s.events[0], RefinanceInputs{});
    EXPECT_EQ(in.start_age, "40");
    EXPECT_EQ(in.amount, "200000.00");
    in.refinancing_age = "45";
    in.cash_out = "0";
    in.new_rate = "6";
    in.new_years = "30";
    in.closing_costs = "3000";
    const auto out = createRefinanceEvent(s, 0, in);
    ASSERT_TRUE(out.ok()) << out.refusal->message;
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(s.event_count, 2);
    EXPECT_TRUE(s.scenarioModified);
    EXPECT_TRUE(s.resultsStale);
    const ScenarioEvent& e = s.events[1];
    EXPECT_EQ(e.kind, EventKind::Mortgage);
    EXPECT_EQ(e.description.str(), "RF-House");
    EXPECT_EQ(e.start_age, 45.0f);
    EXPECT_EQ(e.end_age, 75.0f);
    EXPECT_EQ(e.rate, 6.0f);
    EXPECT_EQ(e.years, 30);
    EXPECT_NEAR(e.amount, kBalanceAfter5Years, 0.10f);
    EXPECT_EQ(e.amount2, 0.0f);
    EXPECT_NEAR(e.monthly_payment, 1139.98f, 0.01f); // PMT(0.06/12, 360, -190139.71)
    EXPECT_EQ(e.closing_costs, 3000.0f);             // paid at the refinancing, not rolled in
    EXPECT_EQ(e.rate2, 3.0f);                        // the property's own figures are kept
    EXPECT_EQ(e.extra, 2400.0f);
    EXPECT_EQ(e.work3, 0.0f);
    EXPECT_EQ(s.events[0].description.str(), "House"); // the original is left as it was
}

TEST(RefinanceEvent, EndAgeLimitedTo120) {
    Scenario s = scenarioWithMortgage();
    RefinanceInputs in = refinanceInputsFor(s.events[0], RefinanceInputs{});
    in.refinancing_age = "100";
    in.new_rate = "6";
    in.new_years = "30";
    const auto out = createRefinanceEvent(s, 0, in);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(s.events[static_cast<std::size_t>(out.result)].end_age, 120.0f);
}

TEST(RefinanceEvent, Refusals) {
    Scenario s = scenarioWithMortgage();
    RefinanceInputs in = refinanceInputsFor(s.events[0], RefinanceInputs{});
    in.new_years = "30";
    in.refinancing_age = "0";
    in.new_rate = "0";
    auto out = createRefinanceEvent(s, 0, in);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.refusal->caption, "AGE ERROR"); // the age is checked before the rate
    in.refinancing_age = "45";
    out = createRefinanceEvent(s, 0, in);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.refusal->caption, "RATE ERROR");
    in.new_rate = "6";
    in.refinancing_age = "39";
    out = createRefinanceEvent(s, 0, in);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.refusal->caption, "Age Error!");
    EXPECT_EQ(s.event_count, 1);

    // A full table refuses the new event and says so.
    in.refinancing_age = "45";
    Scenario full = scenarioWithMortgage();
    while (full.appendEvent() >= 0) {
    }
    ASSERT_EQ(full.event_count, kMaxEvents);
    out = createRefinanceEvent(full, 0, in);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.refusal->message, kEventTableFullText);
    EXPECT_EQ(out.refusal->caption, kEventTableFullCaption);
    EXPECT_EQ(full.event_count, kMaxEvents);
}

// Costs are read without a range of their own, but the event they make is what Save writes: one
// beyond what a scenario file holds is refused with its field's message, and the scenario stays as it was.
TEST(RefinanceEvent, CostsThatWouldMakeTheFileUnreadableAreRefused) {
    struct Case {
        const char* closing;
        const char* points;
        bool rolledIn;
        const char* named; // the event field the message names
    };
    const Case cases[] = {
        {"999999999999", "0", true, "amount is"},
        {"5e12", "0", false, "closing_costs is"},
        {"0", "1e30", true, "amount is"},
        {"0", "1e30", false, "closing_costs is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.closing) + " " + c.points + (c.rolledIn ? " rolled in" : ""));
        Scenario s = scenarioWithMortgage();
        const Scenario before = s;
        RefinanceInputs in = refinanceInputsFor(s.events[0], RefinanceInputs{});
        in.refinancing_age = "45";
        in.new_rate = "6";
        in.new_years = "30";
        in.closing_costs = c.closing;
        in.points = c.points;
        in.include_closing_costs = in.include_points = c.rolledIn;
        const auto out = createRefinanceEvent(s, 0, in);
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.refusal->caption, "AMOUNT ERROR");
        EXPECT_NE(out.refusal->message.find("Event 2 \"RF-House\": " + std::string(c.named)), std::string::npos)
            << out.refusal->message;
        EXPECT_EQ(s.event_count, before.event_count);
        EXPECT_EQ(s.events, before.events);
        EXPECT_FALSE(s.scenarioModified);
    }
}
