// Worked examples for debts, withdrawal sourcing and minimum distributions: each expected figure is
// worked out by hand in its comment.

#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ovalune;
using namespace ovalune::test;

namespace {

// 200000 with 40000 down at 6 % over 30 years: 160000 at 0.5 % a month, payment 959.28.
ScenarioEvent& addHouse(Scenario& s, float start) {
    ScenarioEvent& e = addEvent(s, EventKind::Mortgage, start, 70, 200000, "House");
    e.amount2 = 40000;
    e.account_id = 1; // the down payment is already equity
    e.rate = 6;
    e.years = 30;
    return e;
}

} // namespace

TEST(EngineReviewDebts, MortgagedPropertySoldAtAGain) {
    // Bought at 40, 10 % appreciation a year, sold at 42 with 5 % selling expenses.
    // Principal repaid: 1964.82 at 40 (159.28 x 12.3356) and 1964.82 x 1.005^12 = 2086.01 at 41, so
    // 4050.83 in all and 160000 - 4050.83 = 155949.17 owed. Value 200000 x 1.1 x 1.1 = 242000;
    // expenses 0.05 x 242000 = 12100. The gain (242000 > 200000) brings 242000 - 155949.17 - 12100 =
    // 73950.83 to the incoming and property-sales totals; 242000 - 12100 = 229900 is deposited and the
    // 155949.17 owed withdrawn. Cash: 500000 - 2 x 11511.37 (the payments of 40 and 41) + 229900 -
    // 155949.17 = 550928.09. Equity (40000 + 4050.83 + 42000) and asset (155949.17) both leave.
    Scenario s = makeScenario(40, 43, 0);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 500000, 0, "1");
    ScenarioEvent& e = addHouse(s, 40);
    e.rate2 = 10;
    e.adjust_rate = 42;
    e.selling_pct = 5;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_TRUE(hasLine(r, "  House - Sold property for $242,000.00"));
    EXPECT_TRUE(hasLine(r, "     Selling expenses = $12,100.00"));
    EXPECT_TRUE(hasLine(r, "      Deposited $229,900.00 to Cash"));
    EXPECT_TRUE(hasLine(r, "   Paid off mortgage with $155,949.17"));
    EXPECT_NEAR(r.year_results[2][col_property_sales], 73950.83f, 0.05f);
    EXPECT_NEAR(balanceOf(s, cash), 550928.09f, 0.1f);
    EXPECT_FLOAT_EQ(r.debt_by_age[43], 0.0f);
    EXPECT_FLOAT_EQ(r.equity_by_age[43], 0.0f);
    EXPECT_FLOAT_EQ(r.assets_by_age[43], 0.0f);
}

TEST(EngineReviewDebts, AcceleratedPaymentFromTheScenarioStartAge) {
    // The mortgage starts at 40, the scenario at 42: no extra principal at 40 and 41 (1964.82 and
    // 2086.01 as above), then 100 a month from month 24. Month 24's regular principal is
    // 159.28 x 1.005^24 = 179.54; the year's regular principal 2214.67 and the extra 100 a month
    // grows like a payment into the balance: 100 x 12.3356 = 1233.56, so 3448.23 at 42.
    // Owed at 43: 160000 - 1964.82 - 2086.01 - 3448.23 = 152500.94.
    Scenario s = makeScenario(42, 44, 0);
    addAccount(s, "Cash", AccountKind::InvestmentSavings, 500000, 0, "1");
    ScenarioEvent& e = addHouse(s, 40);
    e.subtype = 2;
    e.accel_payment = 100;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_NEAR(r.debt_by_age[42], 155949.17f, 0.05f);
    EXPECT_NEAR(r.debt_by_age[43], 152500.94f, 0.05f);
}

TEST(EngineReviewDebts, LoanForAnAssetPaidOffThenSold) {
    // 12000 at 0 % over 10 years into the Asset account Boat: 12000 / 120 = 100 a month, 1200 a year.
    // Paid 1200 at 50 and 51; at the payoff age 52 the 12000 - 2400 = 9600 still owed is paid; at 53
    // the boat (no growth) is sold for 12000, which goes to Cash and leaves Boat.
    // Cash: 100000 - 1200 - 1200 - 9600 + 12000 = 100000.
    Scenario s = makeScenario(50, 54, 0);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 100000, 0, "1");
    const int boat = addAccount(s, "Boat", AccountKind::Asset, 0, 0, "2");
    ScenarioEvent& e = addEvent(s, EventKind::Loan, 50, 52, 12000, "Boat loan");
    e.account_id = static_cast<int16_t>(boat);
    e.rate = 0;
    e.years = 10;
    e.adjust_rate = 53;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_TRUE(hasLine(r, "  Boat loan - Transfer $12,000.00 to Boat from loan"));
    EXPECT_TRUE(hasLine(r, "   Boat loan - Paid off loan with $9,600.00"));
    EXPECT_TRUE(hasLine(r, "    Total Principal=$2,400.00 Total Interest=$0.00"));
    EXPECT_TRUE(hasLine(r, "  Boat loan - Sold asset for $12,000.00"));
    EXPECT_TRUE(hasLine(r, "      Deposited $12,000.00 to Cash"));
    EXPECT_FLOAT_EQ(balanceOf(s, cash), 100000.0f);
    EXPECT_FLOAT_EQ(balanceOf(s, boat), 0.0f);
    EXPECT_FLOAT_EQ(r.debt_by_age[54], 0.0f);
    EXPECT_FLOAT_EQ(r.assets_by_age[54], 0.0f);
}

TEST(EngineReviewDebts, CreditCardPaidOffAtItsPayoffAge) {
    // 1000 at 12 %, 50 a month: each month's interest is balance x 12 x 30/365 x 0.01 = balance x
    // 0.0098630, so after 12 payments 1000 x 1.0098630^12 - 50 x (1.0098630^12 - 1) / 0.0098630 =
    // 491.35 is left, with 91.35 of interest. At the payoff age 51 that balance is paid at once.
    Scenario s = makeScenario(50, 52, 0);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 10000, 0, "1");
    ScenarioEvent& e = addEvent(s, EventKind::Loan, 50, 51, 1000, "Card");
    e.inflate = kCreditCardMarker;
    e.rate = 12;
    e.monthly_payment = 50;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_TRUE(hasLine(r, "  Card - Withdraw $600.00 to pay off credit card."));
    EXPECT_TRUE(hasLine(r, "   Card - Paid off credit card with $491.35"));
    EXPECT_NEAR(r.year_results[0][col_interest_paid], 91.35f, 0.01f);
    EXPECT_NEAR(r.year_results[1][col_withdrawals], 491.35f, 0.01f);
    EXPECT_NEAR(balanceOf(s, cash), 10000.0f - 600.0f - 491.35f, 0.01f);
    EXPECT_FLOAT_EQ(r.debt_by_age[52], 0.0f);
}

TEST(EngineReviewDebts, SourcingLinesAndDepletion) {
    // Cash 1000, Roth 5000 (Tax Free). 500: a full take from Cash, nine blanks. 2000: Cash empties
    // (500, six blanks), Roth gives 1500. 5000: Roth empties (3500), the 1500 left drives Cash to -1500.
    Scenario s = makeScenario(60, 70, 0);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 1000, 0, "1");
    const int roth = addAccount(s, "Roth", AccountKind::TaxFreeSavings, 5000, 0, "2");
    s.accountById(cash)->balance = 1000;
    s.accountById(roth)->balance = 5000;
    ProjectionRun run;
    RecordingPrompt prompt;
    atAge(run, s, prompt, 60);
    run.withdrawFromSavings(500, 0);
    run.withdrawFromSavings(2000, 0);
    run.withdrawFromSavings(5000, 0);
    const ProjectionResults& r = run.results();
    EXPECT_TRUE(hasLine(r, "         $500.00 from Cash"));
    EXPECT_TRUE(hasLine(r, "      $500.00 from Cash"));
    EXPECT_TRUE(hasLine(r, "      $1,500.00 from Roth"));
    EXPECT_TRUE(hasLine(r, "      $3,500.00 from Roth"));
    EXPECT_TRUE(hasLine(r, "      Savings depleted -- $1,500.00 withdrawn from Cash."));
    EXPECT_FLOAT_EQ(balanceOf(s, cash), -1500.0f);
    EXPECT_FLOAT_EQ(balanceOf(s, roth), 0.0f);
    EXPECT_FLOAT_EQ(run.state().investment_pool, -1500.0f);
    EXPECT_FLOAT_EQ(run.state().tax_free_pool, 0.0f);
    EXPECT_TRUE(r.red_flags.liquid_depleted);
    EXPECT_FLOAT_EQ(r.red_flags.liquid_depleted_age, 60.0f);
}

TEST(EngineReviewDebts, ChosenAccountDepletedFlagWaitsForTheSecondYear) {
    // 3000 from a chosen account holding 1000: 2000 is handed back with the line at every age; the red
    // flag is raised only once the whole age is past the scenario's start age (60).
    struct Case {
        float age;
        bool flag;
    } cases[] = {{60.0f, false}, {61.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        Scenario s = makeScenario(60, 70, 0);
        const int chosen = addAccount(s, "Chosen", AccountKind::InvestmentSavings, 1000, 0, "1");
        s.accountById(chosen)->balance = 1000;
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, c.age);
        EXPECT_FLOAT_EQ(run.withdrawFromChosenAccount(3000, 0, chosen), 2000.0f);
        const ProjectionResults& r = run.results();
        EXPECT_TRUE(hasLine(r, "      Withdrawal account Chosen depleted $2,000.00 withdrawn from other accounts!"));
        EXPECT_EQ(r.red_flags.withdrawal_account_depleted, c.flag);
        if (c.flag) {
            EXPECT_FLOAT_EQ(r.red_flags.withdrawal_account_depleted_age, 61.0f);
        }
    }
}

TEST(EngineReviewDebts, AccountReservedUntilItsWithdrawalsEndAge) {
    // A (first in the access order) is chosen by "Rent", 1000 a year from 60 to 63; "Food", 500 a year
    // from 60 to 66, names no account. While Rent runs, A is reserved and Food comes from B (4 x 500);
    // from 64 on Food comes from A (3 x 500). A: 10000 - 4000 - 1500 = 4500; B: 10000 - 2000 = 8000.
    Scenario s = makeScenario(60, 67, 0);
    const int a = addAccount(s, "A", AccountKind::InvestmentSavings, 10000, 0, "1");
    const int b = addAccount(s, "B", AccountKind::InvestmentSavings, 10000, 0, "2");
    ScenarioEvent& rent = addEvent(s, EventKind::Withdrawal, 60, 63, 1000, "Rent");
    rent.account_id = static_cast<int16_t>(a);
    rent.years = kChosenAccountMarker;
    addEvent(s, EventKind::Withdrawal, 60, 66, 500, "Food");
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_FLOAT_EQ(balanceOf(s, a), 4500.0f);
    EXPECT_FLOAT_EQ(balanceOf(s, b), 8000.0f);
}

TEST(EngineReviewDebts, MinimumDistributionMethodsAndAccountKinds) {
    // Roth (Tax Free, 10000) and IRA (Retirement, 30000) assigned to table 1, start 70, age 75, divisor
    // 20 at position 5: mrd = 40000 / 20 = 2000, tax 15 %.
    // Account order: Roth gives min(10000, 2000) = 2000, tax 300; its own pool pays.
    // Proportional: shares 1/4 and 3/4; Roth's 500 is skipped (not Retirement Savings), IRA gives 1500,
    // tax 225, and the pass leaves no carry, so nothing more is moved.
    struct Case {
        int method;
        float roth, ira, cash, tax;
    } cases[] = {{3, 8000, 30000, 2000, 300}, {1, 10000, 28500, 1500, 225}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Scenario s = makeScenario(70, 90);
        const int roth = addAccount(s, "Roth", AccountKind::TaxFreeSavings, 10000, 0, "1");
        const int ira = addAccount(s, "IRA", AccountKind::RetirementSavings, 30000, 0, "2");
        const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 0, 0, "3");
        s.accountById(roth)->balance = 10000;
        s.accountById(ira)->balance = 30000;
        s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, roth)))] = 10;
        s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, ira)))] = 10;
        s.distribution.mrd_start_age1 = 70;
        s.distribution.mrd_table[0][5] = 20.0f;
        s.distribution.mrd_name[0].set("Uniform");
        s.distribution.mrd_target_account_id = static_cast<int16_t>(cash);
        s.accounts.mrd_method = static_cast<int16_t>(c.method);
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, 75);
        run.distributeMinimum(75, 0, 1);
        const ProjectionResults& r = run.results();
        EXPECT_TRUE(hasLine(r, "  Uniform (using MRD Table 1) -  $2,000.00 Transferred to the Cash account."));
        EXPECT_FLOAT_EQ(balanceOf(s, roth), c.roth);
        EXPECT_FLOAT_EQ(balanceOf(s, ira), c.ira);
        EXPECT_FLOAT_EQ(balanceOf(s, cash), c.cash);
        // The pools started from the initial totals: each moves with its own accounts.
        EXPECT_FLOAT_EQ(run.state().tax_free_pool, c.roth);
        EXPECT_FLOAT_EQ(run.state().retirement_pool, c.ira);
        EXPECT_FLOAT_EQ(run.state().investment_pool, c.cash);
        EXPECT_FLOAT_EQ(run.state().year_withdrawal_taxes, c.tax);
    }
}
