// The projection's worked examples: each expected figure is worked out by hand in its comment.

#include "test_engine_fixture.h"

#include "core/text/format.h"

#include <gtest/gtest.h>

#include <set>

using namespace ovalune;
using namespace ovalune::test;


TEST(Format, MoneyAndRateTexts) {
    struct Case {
        std::string printed;
        std::string money;
    } cases[] = {
        {"-1234567.50  ", "$-1,234,567.50"}, // minus 1234567.5 printed with "%-13.2f"
        {"999.00       ", "$999.00"},
        {"1000.00      ", "$1,000.00"},
        {"123", "$123"},             // no "." : only the "$"
        {"100.00x5", "$100.00"},     // cut at the first character that is no part of a number
        {"-100.00", "$-100.00"},     // the sign is not a digit of the first group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(formatMoney(c.printed), c.money);
    }
    EXPECT_EQ(money13(-1234567.5f), "$-1,234,567.50");
    EXPECT_EQ(formatRate(" Tax = ", 5.0f), " Tax = 5.00%");
    EXPECT_EQ(formatRate("", -12.345f), "-12.35%");
    EXPECT_EQ(StripNumber(" 1 2a3"), "12");
    EXPECT_EQ(dateText(Date{2024, 3, 5}), "March 5, 2024");
    EXPECT_EQ(timeText(TimeOfDay{0, 7, 9}), "12:07:09 AM ");
    EXPECT_EQ(timeText(TimeOfDay{15, 30, 0}), "3:30:00 PM ");
}

TEST(Engine, FractionSinceBirthday) {
    struct Case {
        Date today;
        int month, day;
        int days;
    } cases[] = {
        {{2024, 3, 5}, 3, 1, 4},      // same month, after the birthday
        {{2024, 3, 1}, 3, 1, 0},      // the birthday itself
        {{2024, 3, 1}, 3, 5, 361},    // same month, before: 365 - 4
        {{2024, 5, 10}, 2, 20, 79},   // (28 - 20) + 31 + 30 + 10
        {{2024, 2, 1}, 11, 15, 78},   // (30 - 15) + 31 + 31 + 1
        {{2024, 1, 31}, 2, 0, 364},   // 28 + 306 + 31 = 365, capped at 364
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_FLOAT_EQ(fractionSinceBirthday(c.today, c.month, c.day), static_cast<float>(c.days) * (1.0f / 365.0f));
    }
}

TEST(Engine, RandomRatesMoveInWholePointsFromTheMinimum) {
    ProjectionRun run(7);
    std::set<float> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(run.drawRandomRate(2.0f, 8.5f));
    // trunc(8.5 - 2) = 6: 2, 3, ..., 8 and nothing else.
    EXPECT_EQ(seen, (std::set<float>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(run.drawRandomRate(5.0f, 4.5f), 5.0f); // trunc(-0.5) + 1 = 1: only the minimum
}

TEST(Engine, DepositAdjustedByRateAndInflation) {
    // 1000 with a 3 % adjustment and inflation 4 %: 1000 at the first age, 1000 x 1.07 = 1070 at the next.
    Scenario s = makeScenario(30, 33, 15, 4);
    const int id = addAccount(s, "Savings", AccountKind::InvestmentSavings, 0, 0, "1");
    ScenarioEvent& e = addEvent(s, EventKind::Deposit, 30, 40, 1000, "Pay");
    e.account_id = static_cast<int16_t>(id);
    e.adjust_rate = 3;
    e.inflate = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_FLOAT_EQ(r.year_results[0][col_deposits], 1000.0f);
    EXPECT_FLOAT_EQ(r.year_results[1][col_deposits], 1070.0f);
    EXPECT_TRUE(hasLine(r, "  Pay - Deposit $1,070.00 to Savings"));
}

TEST(Engine, TaxedDepositKeepsTheTaxBack) {
    // 1000 taxed at 15 %: 850 deposited, 150 reported at the end of the age.
    Scenario s = makeScenario(30, 31);
    const int id = addAccount(s, "Savings", AccountKind::InvestmentSavings, 0, 0, "1");
    ScenarioEvent& e = addEvent(s, EventKind::Deposit, 30, 30, 1000, "Bonus");
    e.account_id = static_cast<int16_t>(id);
    e.option = 1;
    e.one_time = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_TRUE(hasLine(r, "  Bonus - Deposit $850.00 to Savings. $150.00 tax deducted from deposit."));
    EXPECT_TRUE(hasLine(r, "  Deposit Taxes = $150.00"));
    EXPECT_FLOAT_EQ(r.account_balances[1][0], 850.0f);
}

TEST(Engine, FirstYearFractionScalesRecurringWithdrawalsOnly) {
    // 12000 x 0.75 = 9000 for a recurring withdrawal; a one-time withdrawal is never scaled.
    for (const int oneTime : {0, 1}) {
        SCOPED_TRACE(oneTime);
        Scenario s = makeScenario(30, 40);
        addAccount(s, "Savings", AccountKind::InvestmentSavings, 100000, 0, "1");
        ScenarioEvent& e = addEvent(s, EventKind::Withdrawal, 30, oneTime ? 30 : 40, 12000, "Living");
        e.one_time = static_cast<int16_t>(oneTime);
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, 30, 0.75f);
        run.processEvent(0);
        EXPECT_FLOAT_EQ(run.state().year_withdrawals, oneTime ? 12000.0f : 9000.0f);
    }
}

TEST(Engine, BirthdayFractionScalesTheFirstYearsInterest) {
    // Birthday 91 days ago (March 1 to May 31: 30 + 30 + 31 = 91): year fraction 1 - 91/365; the
    // first age's interest on 10000 at 10 % is 1000 x (1 - 91/365), later ages earn in full.
    Scenario s = makeScenario(30, 32, 0);
    s.header.use_birthday = 1;
    s.header.birth_month = 3;
    s.header.birth_day = 1;
    addAccount(s, "Savings", AccountKind::InvestmentSavings, 10000, 10, "1");
    ProjectionRun run;
    RecordingPrompt prompt;
    RunOptions o;
    o.prompt = &prompt;
    o.work_files = false;
    o.today = Date{2024, 5, 31};
    ASSERT_EQ(run.runProjection(s, o), 1);
    const float yf = 1.0f - 91.0f * (1.0f / 365.0f);
    const ProjectionResults& r = run.results();
    EXPECT_NEAR(r.year_results[0][col_taxable_income], 1000.0f * yf, 0.01f);
    EXPECT_NEAR(r.year_results[1][col_taxable_income], (10000.0f + 1000.0f * yf) * 0.1f, 0.01f);
    EXPECT_NEAR(s.header.start_age, 30.0f + 91.0f / 365.0f, 1e-5f);
    // The age line of the first age carries the start age with its fraction.
    // (The list drops the separator lines, so the age line comes first.)
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log[0].text.substr(0, 5), "30.2 ");
}

TEST(Engine, SmartWithdrawalCutsAfterLowRateYears) {
    // 20000 requested, minimum 15000, net worth 200000 < 13 x 20000:
    // one low-rate age, shortfall 2 points: 20000 - 20000 x 2.66 x 2 x 0.01 = 18936;
    // two in a row: 20000 - 20000 x 0.399 = 12020, raised to the minimum 15000.
    // With a net worth of 260000 (= 13 x 20000) the amount is unchanged.
    struct Case {
        int lowYears;
        float netWorth;
        float expected;
    } cases[] = {{1, 200000, 18936}, {2, 200000, 15000}, {1, 260000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowYears);
        Scenario s = makeScenario(60, 70);
        addAccount(s, "Savings", AccountKind::InvestmentSavings, c.netWorth, 0, "1");
        ScenarioEvent& e = addEvent(s, EventKind::Withdrawal, 60, 70, 20000, "Living");
        e.option = 1;
        e.extra = 15000;
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, 61);
        run.state().low_rate_year = 1;
        run.state().rate_shortfall = 2;
        run.state().low_rate_years = c.lowYears;
        run.processEvent(0);
        EXPECT_NEAR(run.state().year_withdrawals, c.expected, 0.01f);
    }
}

TEST(Engine, WithdrawalTaxAndPenaltyAreSettledAtTheEndOfTheAge) {
    // 5000 from a penalised Retirement account at 55 (penalty age 59, 10 %, tax 15 %): the account gives
    // 5000, the penalty is 500 and the withdrawal tax 750; both are settled from the Investment account
    // (the Retirement account is reserved for its withdrawal) without further tax or penalty:
    // 100000 - 750 - 500 = 98750.
    Scenario s = makeScenario(55, 57);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 100000, 0, "1");
    const int ira = addAccount(s, "IRA", AccountKind::RetirementSavings, 50000, 0, "2");
    const int slot = s.slotOf(indexOf(s, ira));
    s.accountById(ira)->penalty = 1;
    s.distribution.penalty_age[static_cast<std::size_t>(slot)] = 59;
    s.distribution.penalty_rate[static_cast<std::size_t>(slot)] = 10;
    ScenarioEvent& e = addEvent(s, EventKind::Withdrawal, 55, 55, 5000, "Car");
    e.one_time = 1;
    e.account_id = static_cast<int16_t>(ira);
    e.years = kChosenAccountMarker;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_TRUE(hasLine(r, "  Withdrawal Taxes = $750.00"));
    EXPECT_TRUE(hasLine(r, "  Penalties Paid = $500.00"));
    EXPECT_FLOAT_EQ(r.year_results[0][col_penalties], 500.0f);
    EXPECT_FLOAT_EQ(r.year_results[0][col_taxes], 750.0f);
    EXPECT_FLOAT_EQ(balanceOf(s, ira), 45000.0f);
    EXPECT_FLOAT_EQ(balanceOf(s, cash), 98750.0f);
    // A full take from a penalised account at 55 (<= 72) raises the retirement-age flag.
    EXPECT_TRUE(hasLine(r, " 55.0   A penalty was paid starting at this age."));
    EXPECT_TRUE(hasLine(r, " 72.0  Minimum age for withdrawal from Retirement Accounts reached. Please check your "
                           "withdrawal requirements."));
}

TEST(Engine, WithdrawalTaxesFromARetirementAccountAreNotTaxedAgain) {
    // Only a Retirement account: 1000 withdrawn, tax 150; the 150 settlement from the same account is
    // not taxed again: 10000 - 1000 - 150 = 8850 and the year's taxes stay 150.
    Scenario s = makeScenario(65, 66);
    const int ira = addAccount(s, "IRA", AccountKind::RetirementSavings, 10000, 0, "1");
    ScenarioEvent& e = addEvent(s, EventKind::Withdrawal, 65, 65, 1000, "Trip");
    e.one_time = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_FLOAT_EQ(balanceOf(s, ira), 8850.0f);
    EXPECT_FLOAT_EQ(run.results().year_results[0][col_taxes], 150.0f);
}

TEST(Engine, AssetAllocationSharesAWithdrawal) {
    // 4000 over 30000 and 10000: proportional 3000 and 1000; equal 2000 and 2000; equal with the first
    // holding only 500: 500, then 2000 + the unmet 1500 = 3500 from the second.
    struct Case {
        int method;
        float first, second;
        float firstAfter, secondAfter;
    } cases[] = {{1, 30000, 10000, 27000, 9000}, {2, 30000, 10000, 28000, 8000}, {2, 500, 10000, 0, 6500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Scenario s = makeScenario(60, 70);
        const int a = addAccount(s, "A", AccountKind::InvestmentSavings, c.first, 0, "1");
        const int b = addAccount(s, "B", AccountKind::InvestmentSavings, c.second, 0, "2");
        s.accounts.aa_method = static_cast<int16_t>(c.method);
        s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 1;
        s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(indexOf(s, b)))] = 1;
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, 60);
        run.withdrawFromSavings(4000, 0);
        EXPECT_FLOAT_EQ(balanceOf(s, a), c.firstAfter);
        EXPECT_FLOAT_EQ(balanceOf(s, b), c.secondAfter);
        EXPECT_FLOAT_EQ(run.state().investment_pool, c.first + c.second - 4000);
    }
}

TEST(Engine, AnEmptiedAccountRefilledLaterIsDrawnFirstAgain) {
    // A holds nothing, so the withdrawals of ages 60 and 61 come from B; the deposit of age 61 puts 500
    // back into A, which comes first in the access order, so age 62 takes those 500 before B's money.
    Scenario s = makeScenario(60, 63);
    const int a = addAccount(s, "A", AccountKind::InvestmentSavings, 0, 0, "1");
    const int b = addAccount(s, "B", AccountKind::InvestmentSavings, 10000, 0, "2");
    addEvent(s, EventKind::Withdrawal, 60, 62, 1000, "Living");
    ScenarioEvent& refill = addEvent(s, EventKind::Deposit, 61, 61, 500, "Refill");
    refill.account_id = static_cast<int16_t>(a);
    refill.one_time = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_FLOAT_EQ(balanceOf(s, a), 0.0f);
    EXPECT_FLOAT_EQ(balanceOf(s, b), 7500.0f);
}

TEST(Engine, AllocationBelowItsMinimumFollowsTheAccessOrder) {
    Scenario s = makeScenario(60, 70);
    const int a = addAccount(s, "A", AccountKind::InvestmentSavings, 30000, 0, "1");
    const int b = addAccount(s, "B", AccountKind::InvestmentSavings, 10000, 0, "2");
    s.accounts.aa_method = 1;
    s.accounts.aa_min_withdrawal = 5000;
    s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 1;
    s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(indexOf(s, b)))] = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    atAge(run, s, prompt, 60);
    run.withdrawFromSavings(4000, 0);
    EXPECT_FLOAT_EQ(balanceOf(s, a), 26000.0f);
    EXPECT_FLOAT_EQ(balanceOf(s, b), 10000.0f);
}

TEST(Engine, MinimumDistributionProportional) {
    // Table from 70, age 75: divisor 21 at position 5; (100000 + 50000) / 21 = 7142.86, moved as
    // 7142.86 x 2/3 = 4761.90 and 7142.86 x 1/3 = 2380.95; tax 15 % of 7142.86 = 1071.43.
    Scenario s = makeScenario(70, 90);
    const int a = addAccount(s, "IRA1", AccountKind::RetirementSavings, 100000, 0, "1");
    const int b = addAccount(s, "IRA2", AccountKind::RetirementSavings, 50000, 0, "2");
    const int t = addAccount(s, "Cash", AccountKind::InvestmentSavings, 0, 0, "3");
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 10;
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, b)))] = 10;
    s.distribution.mrd_start_age1 = 70;
    s.distribution.mrd_table[0][5] = 21.0f;
    s.distribution.mrd_name[0].set("Uniform");
    s.distribution.mrd_target_account_id = static_cast<int16_t>(t);
    s.accounts.mrd_method = 1;
    ScenarioEvent& e = addEvent(s, EventKind::Mrd, 70, 120, 0, "MRD");
    e.option = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    atAge(run, s, prompt, 75);
    run.distributeMinimum(75, 0, 1);
    EXPECT_NEAR(100000.0f - balanceOf(s, a), 4761.90f, 0.01f);
    EXPECT_NEAR(50000.0f - balanceOf(s, b), 2380.95f, 0.01f);
    EXPECT_NEAR(balanceOf(s, t), 7142.86f, 0.01f);
    EXPECT_NEAR(run.state().year_withdrawal_taxes, 1071.43f, 0.01f);
    EXPECT_TRUE(hasLine(run.results(), "  Uniform (using MRD Table 1) -  $7,142.86 Transferred to the Cash account."));
    EXPECT_TRUE(hasLine(run.results(), "      $4,761.90 from IRA1"));
}

TEST(Engine, MinimumDistributionEqualSecondPass) {
    // Equal shares of an mrd of 4000 (101000 / 25.25) over 100000 and 1000: the first gives 2000, the
    // second its 1000 and leaves 1000, which the second pass takes from the first: 100000 - 3000.
    Scenario s = makeScenario(70, 90);
    const int a = addAccount(s, "IRA1", AccountKind::RetirementSavings, 100000, 0, "1");
    const int b = addAccount(s, "IRA2", AccountKind::RetirementSavings, 1000, 0, "2");
    const int t = addAccount(s, "Cash", AccountKind::InvestmentSavings, 0, 0, "3");
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 10;
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, b)))] = 10;
    s.distribution.mrd_start_age1 = 70;
    s.distribution.mrd_table[0][0] = 25.25f;
    s.distribution.mrd_target_account_id = static_cast<int16_t>(t);
    s.accounts.mrd_method = 2;
    addEvent(s, EventKind::Mrd, 70, 120, 0, "MRD").option = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    atAge(run, s, prompt, 70);
    run.distributeMinimum(70, 0, 1);
    EXPECT_NEAR(balanceOf(s, a), 97000.0f, 0.01f);
    EXPECT_NEAR(balanceOf(s, b), 0.0f, 0.01f);
    EXPECT_NEAR(balanceOf(s, t), 4000.0f, 0.01f);
}

TEST(Engine, MinimumDistributionProblems) {
    // Younger than the table: nothing; past its last entry: position 29 with the end-age line; a
    // divisor of 0: no division, and the line and red flag of a table with no divisor.
    Scenario s = makeScenario(60, 110);
    const int a = addAccount(s, "IRA", AccountKind::RetirementSavings, 100000, 0, "1");
    const int t = addAccount(s, "Cash", AccountKind::InvestmentSavings, 0, 0, "2");
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 10;
    s.distribution.mrd_start_age1 = 70;
    s.distribution.mrd_table[0][29] = 2.0f;
    s.distribution.mrd_name[0].set("T1");
    s.distribution.mrd_target_account_id = static_cast<int16_t>(t);
    ProjectionRun run;
    RecordingPrompt prompt;
    atAge(run, s, prompt, 101);
    run.distributeMinimum(65, 0, 1);
    EXPECT_TRUE(hasLine(run.results(), "  Minimum Required Distributions - Detected a possible problem with the start "
                                       "age of the distributions 65 70 0."));
    run.distributeMinimum(101, 0, 1);
    EXPECT_TRUE(hasLine(run.results(), "  Minimum Required Distributions - Detected a possible problem with the end "
                                       "age of the distributions 101 70 29."));
    EXPECT_NEAR(balanceOf(s, t), 50000.0f, 0.01f); // 100000 / 2
    run.distributeMinimum(80, 0, 1);               // divisor 0 at position 10
    EXPECT_TRUE(hasLine(run.results(), "  Minimum Required Distributions - Detected a possible problem with the Life "
                                       "Expectancy Values in Table 1."));
    // The accounts still hold 50000: a missing divisor is the table's fault, not a depletion.
    EXPECT_TRUE(hasLine(run.results(), "  T1 (using MRD Table 1) - the table has no life-expectancy divisor for age "
                                       "80; nothing was distributed."));
    EXPECT_NEAR(balanceOf(s, t), 50000.0f, 0.01f);
    EXPECT_FALSE(run.results().red_flags.mrd_depleted);
    EXPECT_TRUE(run.results().red_flags.mrd_no_divisor);
}

TEST(Engine, ADivisorBelowOneMovesAndNamesNoMoreThanTheAccountsHold) {
    // The table editor keeps a divisor of 0.5 or 1e-40 after its warning: 100000 / 0.5 would name
    // 200000 and 100000 / 1e-40 an infinite amount, but only the 100000 the account holds can move.
    for (float divisor : {0.5f, 1.0e-40f}) {
        SCOPED_TRACE(divisor);
        Scenario s = makeScenario(70, 90);
        const int a = addAccount(s, "IRA", AccountKind::RetirementSavings, 100000, 0, "1");
        const int t = addAccount(s, "Cash", AccountKind::InvestmentSavings, 0, 0, "2");
        s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 10;
        s.distribution.mrd_start_age1 = 70;
        s.distribution.mrd_table[0][0] = divisor;
        s.distribution.mrd_name[0].set("T1");
        s.distribution.mrd_target_account_id = static_cast<int16_t>(t);
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, 70);
        run.distributeMinimum(70, 0, 1);
        EXPECT_NEAR(balanceOf(s, a), 0.0f, 0.01f);
        EXPECT_NEAR(balanceOf(s, t), 100000.0f, 0.01f);
        EXPECT_TRUE(hasLine(run.results(), "  T1 (using MRD Table 1) -  $100,000.00 Transferred to the Cash account."));
    }
}

TEST(Engine, OnlyAnExhaustedMrdAccountPrintsNoHeading) {
    Scenario s = makeScenario(70, 72, 0);
    const int a = addAccount(s, "IRA", AccountKind::RetirementSavings, 0, 0, "1");
    const int t = addAccount(s, "Cash", AccountKind::InvestmentSavings, 1000, 0, "2");
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 10;
    s.distribution.mrd_start_age1 = 70;
    s.distribution.mrd_table[0].fill(20.0f);
    s.distribution.mrd_target_account_id = static_cast<int16_t>(t);
    addEvent(s, EventKind::Mrd, 70, 120, 0, "MRD").option = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_TRUE(hasLine(run.results(), " 70.0   MRD accounts were depleted."));
    EXPECT_FALSE(hasLine(run.results(), "Red flags at age(s):"));
}

// A new scenario's tables are all zeros. Assigning accounts to one used to end in "selected MRD
// accounts were depleted" beside $714,729 still in them; the run now takes nothing, keeps every balance
// and names the table in its red flags.
TEST(Engine, ATableWithNoDivisorsTakesNothingAndNamesTheTable) {
    Scenario s = makeScenario(72, 75, 0);
    const int a = addAccount(s, "IRA", AccountKind::RetirementSavings, 714729, 0, "1");
    const int t = addAccount(s, "Cash", AccountKind::InvestmentSavings, 1000, 0, "2");
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, a)))] = 10;
    s.distribution.mrd_start_age1 = 72;
    s.distribution.mrd_name[0].set("My table");
    s.distribution.mrd_target_account_id = static_cast<int16_t>(t);
    addEvent(s, EventKind::Mrd, 72, 120, 0, "MRD").option = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_NEAR(balanceOf(s, a), 714729.0f, 0.01f);
    EXPECT_NEAR(balanceOf(s, t), 1000.0f, 0.01f);
    EXPECT_FALSE(run.results().red_flags.mrd_depleted);
    EXPECT_FALSE(hasLine(run.results(), " 72.0   MRD accounts were depleted."));
    EXPECT_TRUE(hasLine(run.results(), "Red flags at age(s):"));
    EXPECT_TRUE(hasLine(run.results(), " 72.0   MRD table 1 (My table) has no life-expectancy divisor for this age; "
                                       "no minimum distribution was taken."));
}

TEST(Engine, MortgageFirstYear) {
    // 200000 with 40000 down at 6 % over 30 years: 160000 at 0.5 % a month, payment 959.28. Principal of
    // the first year: 159.28 x (1.005^12 - 1) / 0.005 = 159.28 x 12.3356 = 1964.83; interest
    // 12 x 959.28 - 1964.83 = 9546.53.
    Scenario s = makeScenario(40, 42, 0);
    addAccount(s, "Cash", AccountKind::InvestmentSavings, 100000, 0, "1");
    ScenarioEvent& e = addEvent(s, EventKind::Mortgage, 40, 70, 200000, "House");
    e.amount2 = 40000;
    e.account_id = 0; // the down payment is withdrawn
    e.rate = 6;
    e.years = 30;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ScenarioEvent& m = s.events[0];
    EXPECT_NEAR(m.monthly_payment, 959.28f, 0.005f);
    const ProjectionResults& r = run.results();
    EXPECT_NEAR(r.year_results[0][col_interest_paid], 9546.53f, 1.0f);
    EXPECT_NEAR(r.debt_by_age[41], 160000.0f - 1964.83f, 1.0f);
    // Cash paid the down payment and the year's payments: 100000 - 40000 - 12 x 959.28.
    EXPECT_NEAR(r.year_results[1][col_investment], 100000.0f - 40000.0f - 11511.36f, 1.0f);
    EXPECT_TRUE(hasLine(r, "  House - Withdraw $40,000.00 for down payment"));
}

TEST(Engine, PropertyTaxesGrowWithInflation) {
    // 2400 a year with inflation 3 %, five whole years after the mortgage start: 2400 x 1.03^5 = 2782.26.
    Scenario s = makeScenario(40, 50, 0, 3);
    addAccount(s, "Cash", AccountKind::InvestmentSavings, 1000000, 0, "1");
    ScenarioEvent& e = addEvent(s, EventKind::Mortgage, 40, 70, 200000, "House");
    e.amount2 = 40000;
    e.account_id = 1; // the down payment is already equity
    e.rate = 6;
    e.years = 30;
    e.extra = 2400;
    e.inflate = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_NEAR(run.results().year_results[5][col_taxes], 2782.26f, 0.01f);
}

TEST(Engine, CreditCardInterest) {
    // 5000 at 18 %, payment 200: the first month's interest is 5000 x 18 x 30/365 x 0.01 = 73.97; a
    // first year with fraction 0.5 pays 6 months: 6 x 200 = 1200.
    struct Case {
        float yf;
        float interest, paid;
    } cases[] = {{1.0f / 12.0f, 73.97f, 200.0f}, {0.5f, -1.0f, 1200.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yf);
        Scenario s = makeScenario(40, 50, 0);
        addAccount(s, "Cash", AccountKind::InvestmentSavings, 10000, 0, "1");
        ScenarioEvent& e = addEvent(s, EventKind::Loan, 40, 45, 5000, "Card");
        e.inflate = kCreditCardMarker;
        e.rate = 18;
        e.monthly_payment = 200;
        e.work_amount = 5000;
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, 40, c.yf);
        run.processEvent(0);
        if (c.interest >= 0) {
            EXPECT_NEAR(run.state().year_interest_paid, c.interest, 0.005f);
        }
        EXPECT_FLOAT_EQ(run.state().year_withdrawals, c.paid);
    }
}

TEST(Engine, CreditCardPurchasesAreOwed) {
    // 3000 at 18 %, payment 150, purchases 50 a month. Month 1: 3050 x 18 x 30/365 x 0.01 = 45.12 of
    // interest, 104.88 of principal; over the year the card takes 600 of purchases and 485.16 of
    // interest against 1800 paid: 3000 + 600 + 485.16 - 1800 = 2285.16 owed at 51. The next year
    // (347.40 of interest) leaves 2285.16 + 600 + 347.40 - 1800 = 1432.57. The debt is what the card owes.
    Scenario s = makeScenario(50, 53, 0);
    addAccount(s, "Cash", AccountKind::InvestmentSavings, 100000, 0, "1");
    ScenarioEvent& e = addEvent(s, EventKind::Loan, 50, 60, 3000, "Card");
    e.inflate = kCreditCardMarker;
    e.rate = 18;
    e.monthly_payment = 150;
    e.extra = 50;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_NEAR(r.debt_by_age[51], 2285.16f, 0.01f);
    EXPECT_NEAR(r.debt_by_age[52], 1432.57f, 0.01f);
    EXPECT_NEAR(s.events[0].work_amount, r.debt_by_age[53], 0.01f);
    EXPECT_NEAR(r.year_results[0][col_interest_paid], 485.16f, 0.01f);
    EXPECT_FLOAT_EQ(r.year_results[0][col_withdrawals], 1800.0f);
}

TEST(Engine, InterestTaxOfTwoAccounts) {
    // Interest of 100 and 200 at a 15 % tax rate: 45 of tax, settled once.
    Scenario s = makeScenario(30, 31);
    addAccount(s, "A", AccountKind::InvestmentSavings, 1000, 10, "1");
    addAccount(s, "B", AccountKind::InvestmentSavings, 2000, 10, "2");
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_FLOAT_EQ(r.year_results[0][col_taxes], 45.0f);
    EXPECT_TRUE(hasLine(r, "  Pay $45.00 Tax On Savings Interest"));
    EXPECT_FLOAT_EQ(r.year_results[1][col_investment], 3000.0f + 300.0f - 45.0f);
}

TEST(Engine, RedFlagLinesInOrder) {
    // 5000 from 1000 (Cash) and 2000 (a penalised IRA, emptied): 2000 left over drives Cash to -2000 at
    // 50 (liquid accounts, penalty 200); the one-time transfer of 100 at 51 from the empty IRA is not
    // completed; the net worth is negative at 51.
    Scenario s = makeScenario(50, 53, 15);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 1000, 0, "1");
    const int ira = addAccount(s, "IRA", AccountKind::RetirementSavings, 2000, 0, "2");
    const int slot = s.slotOf(indexOf(s, ira));
    s.accountById(ira)->penalty = 1;
    s.distribution.penalty_age[static_cast<std::size_t>(slot)] = 59;
    s.distribution.penalty_rate[static_cast<std::size_t>(slot)] = 10;
    addEvent(s, EventKind::Withdrawal, 50, 50, 5000, "Big").one_time = 1;
    ScenarioEvent& t = addEvent(s, EventKind::Transfer, 51, 51, 100, "Move");
    t.one_time = 1;
    t.option = static_cast<int16_t>(ira);
    t.account_id = static_cast<int16_t>(cash);
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    const std::vector<std::string> expected = {
        "Red flags at age(s):",
        " 50.0   A penalty was paid starting at this age.",
        " 50.0   Liquid accounts were depleted.",
        " 51.0   There were 1 transfer(s) not completed due to insufficient funds starting at this age.",
        " 51.0   Your net worth went negative.",
    };
    const int first = lineIndex(r, expected[0]);
    ASSERT_GE(first, 0);
    ASSERT_EQ(r.log.size(), static_cast<std::size_t>(first) + expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(r.log[static_cast<std::size_t>(first) + k].text, expected[k]);
    EXPECT_TRUE(hasLine(r, "  Move - IRA depleted $100.00 not transferred!"));
}

TEST(Engine, TransferFromRetirementIsTaxedOnlyWhenLeavingRetirement) {
    for (const AccountKind toKind : {AccountKind::RetirementSavings, AccountKind::InvestmentSavings}) {
        Scenario s = makeScenario(60, 61);
        const int from = addAccount(s, "IRA", AccountKind::RetirementSavings, 10000, 0, "1");
        const int to = addAccount(s, "To", toKind, 0, 0, "2");
        ScenarioEvent& t = addEvent(s, EventKind::Transfer, 60, 60, 1000, "Move");
        t.one_time = 1;
        t.option = static_cast<int16_t>(from);
        t.account_id = static_cast<int16_t>(to);
        ProjectionRun run;
        RecordingPrompt prompt;
        atAge(run, s, prompt, 60);
        run.processEvent(0);
        EXPECT_FLOAT_EQ(run.state().year_withdrawal_taxes, toKind == AccountKind::RetirementSavings ? 0.0f : 150.0f);
        EXPECT_FLOAT_EQ(balanceOf(s, to), 1000.0f);
    }
}

TEST(Engine, RateChangeWritesItsHeadingEvenWithoutChanges) {
    Scenario s = makeScenario(30, 32, 15, 4);
    ScenarioEvent& e = addEvent(s, EventKind::Fundamentals, 31, 31, 15, "Same");
    e.amount2 = 4;
    ScenarioEvent& f = addEvent(s, EventKind::Fundamentals, 31, 31, 20, "Higher");
    f.amount2 = 4;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_TRUE(hasLine(run.results(), "  Same - Rate Changes: "));
    EXPECT_TRUE(hasLine(run.results(), "     Tax Rate = 20.00%"));
}

TEST(Engine, ARunStopsBeforeItsYearlyFlowsPassWhatAFloatCanHold) {
    // Property taxes of 10,000 that a 1000 % inflation multiplies by 11 at every age reach 1e15 on the
    // way to infinity while no balance moves (no account pays them): the taxes and the outgoing column
    // must stop the run as balances do, before a row holds "inf".
    Scenario s = makeScenario(20, 119, 0, 0);
    ScenarioEvent& rates = addEvent(s, EventKind::Fundamentals, 20, 20, 0, "Rates");
    rates.amount2 = 1000;
    ScenarioEvent& e = addEvent(s, EventKind::Mortgage, 20, 50, 200000, "House");
    e.amount2 = 40000;
    e.rate = 6;
    e.years = 30;
    e.extra = 10000;
    e.inflate = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    EXPECT_EQ(runQuiet(run, s, prompt), 0);
    ASSERT_FALSE(prompt.calls.empty());
    EXPECT_EQ(prompt.calls.back().caption, "AMOUNT ERROR");
    for (const YearResult& row : run.results().year_results)
        for (float v : row.v)
            ASSERT_TRUE(std::isfinite(v));
}

TEST(Engine, AccountsSortTextWise) {
    Scenario s = makeScenario(30, 31);
    addAccount(s, "Two", AccountKind::InvestmentSavings, 0, 0, "2");
    addAccount(s, "One", AccountKind::InvestmentSavings, 0, 0, "1");
    addAccount(s, "Ten", AccountKind::InvestmentSavings, 0, 0, "10");
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_EQ(run.results().account_names[0], "One");
    EXPECT_EQ(run.results().account_names[1], "Ten");
    EXPECT_EQ(run.results().account_names[2], "Two");
}

TEST(Engine, SmallPoolsAndDebtAreCleared) {
    // A pool of 0.4 at the top of an age reads 0 in the row and the per-age arrays.
    Scenario s = makeScenario(30, 31);
    addAccount(s, "Cash", AccountKind::InvestmentSavings, 0.4f, 0, "1");
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    EXPECT_EQ(run.results().investment_by_age[30], 0.0f);
    EXPECT_EQ(run.results().year_results[0][col_investment], 0.0f);
}

TEST(Engine, ARunStopsBeforeItsAmountsPassWhatAFloatCanHold) {
    // 100 million at 200 % triples at every age from 20: 1e8 x 3^14 = 4.8e14 after age 33, and
    // 1e8 x 3^15 = 1.4e15 after age 34.
    // Each figure is allowed on its own, but the run would soon print "$" and "inf" for its amounts.
    Scenario s = makeScenario(20, 119, 0, 0);
    addAccount(s, "Fund", AccountKind::InvestmentSavings, 1.0e8f, 200, "1");
    ProjectionRun run;
    RecordingPrompt prompt;
    EXPECT_EQ(runQuiet(run, s, prompt), 0);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].caption, "AMOUNT ERROR");
    EXPECT_EQ(prompt.calls[0].text, "At age 34 the projected amounts pass $1,000,000,000,000,000.00, more than "
                                    "the program can hold. Check the rates and amounts of the scenario.");
    for (const LogLine& line : run.results().log) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(line.text.find("inf"), std::string::npos);
        EXPECT_EQ(line.text.find("$\t"), std::string::npos);
    }
}
