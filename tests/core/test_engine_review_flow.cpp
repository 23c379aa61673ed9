// Worked examples of the event step's timing rule, budget withdrawals and the growth of a falling
// asset. Each expected figure is worked out by hand in its comment.

#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ovalune;
using namespace ovalune::test;

namespace {

int countLines(const ProjectionResults& r, const std::string& text) {
    return static_cast<int>(
        std::count_if(r.log.begin(), r.log.end(), [&](const LogLine& l) { return l.text == text; }));
}

} // namespace

TEST(EngineFlow, RecurringEventsActAtTheirEndAgeAndOneTimeEventsOnce) {
    // Ages 60..64, no interest, no tax. A recurring deposit of 1000 from 60 to 62 acts at 60, 61 and
    // 62 (the end age itself) and not at 63: 3000. A one-time deposit of 500 at 61 (end age 0) acts
    // only at 61, the age whose whole part is its start's. The balance at the top of 64 (row 4) is
    // 3000 + 500 = 3500.
    Scenario s = makeScenario(60, 65, 0, 0);
    const int id = addAccount(s, "Savings", AccountKind::InvestmentSavings, 0, 0, "1");
    ScenarioEvent& rec = addEvent(s, EventKind::Deposit, 60, 62, 1000, "Pay");
    rec.account_id = static_cast<int16_t>(id);
    ScenarioEvent& once = addEvent(s, EventKind::Deposit, 61, 0, 500, "Gift");
    once.account_id = static_cast<int16_t>(id);
    once.one_time = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_EQ(countLines(r, "  Pay - Deposit $1,000.00 to Savings"), 3);
    EXPECT_EQ(countLines(r, "  Gift - Deposit $500.00 to Savings"), 1);
    EXPECT_FLOAT_EQ(r.year_results[2][col_deposits], 1000.0f); // age 62, the end age
    EXPECT_FLOAT_EQ(r.year_results[3][col_deposits], 0.0f);    // age 63
    EXPECT_FLOAT_EQ(r.account_balances[4][0], 3500.0f);
}

TEST(EngineFlow, BudgetWithdrawalTracksItemsAndAdvancesByEachItemsInflation) {
    // Budget 1: Food 1000 at 10 % (tracked), Rent 2000 at 0 %. Age 60 withdraws the copied yearly
    // total 3000 and tracks Food at 1000; then Food becomes 1000 x 1.10 = 1100 and the amount in
    // force 1100 + 2000 = 3100, which age 61 withdraws, tracking Food at 1100.
    Scenario s = makeScenario(60, 62, 0, 0);
    addAccount(s, "Savings", AccountKind::InvestmentSavings, 100000, 0, "1");
    Budget& b = s.budgets[0];
    b.item_count = 2;
    b.item_name[0].set("Food");
    b.item_yearly[0] = 1000;
    b.item_inflation[0] = 10;
    b.item_tracked[0] = 1;
    b.item_name[1].set("Rent");
    b.item_yearly[1] = 2000;
    b.item_inflation[1] = 0;
    ScenarioEvent& e = addEvent(s, EventKind::Withdrawal, 60, 70, 3000, "Living");
    e.subtype = 1;
    e.budget_no = 1;
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_TRUE(hasLine(r, "  Budget - Living - Withdraw $3,000.00"));
    EXPECT_TRUE(hasLine(r, "  Budget - Living - Withdraw $3,100.00"));
    EXPECT_EQ(countLines(r, "           Tracking budget item(s):"), 2);
    EXPECT_TRUE(hasLine(r, "                Food - $1,000.00"));
    EXPECT_TRUE(hasLine(r, "                Food - $1,100.00"));
    EXPECT_FALSE(hasLine(r, "                Rent - $2,000.00"));
    EXPECT_FLOAT_EQ(r.year_results[1][col_withdrawals], 3100.0f);
    // 100000 - 3000 - 3100 = 93900 in the closing row.
    EXPECT_FLOAT_EQ(r.account_balances[2][0], 93900.0f);
}

TEST(EngineFlow, AFallingAssetIsDepreciationNotIncome) {
    // An Asset account of 10000 at -10 %: change = 10000 x -10 x 0.01 = -1000. A negative rate puts it
    // in depreciation (shown as 1000), not in incoming or appreciation; the balance becomes
    // 10000 x (1 - 0.10) = 9000.
    Scenario s = makeScenario(60, 61, 0, 0);
    addAccount(s, "House", AccountKind::Asset, 10000, -10, "1");
    ProjectionRun run;
    RecordingPrompt prompt;
    ASSERT_EQ(runQuiet(run, s, prompt), 1);
    const ProjectionResults& r = run.results();
    EXPECT_FLOAT_EQ(r.year_results[0][col_incoming], 0.0f);
    EXPECT_FLOAT_EQ(r.year_results[0][col_appreciation], 0.0f);
    EXPECT_FLOAT_EQ(r.year_results[0][col_depreciation_and_closing], 1000.0f);
    EXPECT_FLOAT_EQ(r.year_results[0][col_outgoing], 1000.0f);
    EXPECT_FLOAT_EQ(r.account_balances[1][0], 9000.0f);
}
