// What can the plan spend: the spending multiplier, the events it scales, and today's dollars.

#include "core/analysis/spending_solver.h"
#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace ovalune;
using namespace ovalune::test;
namespace fs = std::filesystem;

namespace {

// Savings with random ranges and a withdrawal that fails in some runs; the groups draw too.
Scenario riskyPlan() {
    Scenario s = makeScenario(60, 90, 20, 3);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 50000, 2, "1");
    const int fund = addAccount(s, "Fund", AccountKind::RetirementSavings, 600000, 6, "2");
    for (int id : {cash, fund}) {
        Account& a = *s.accountById(id);
        a.random_min_rate = id == cash ? 0.0f : -15.0f;
        a.random_max_rate = id == cash ? 4.0f : 25.0f;
    }
    ScenarioEvent& w = addEvent(s, EventKind::Withdrawal, 60, 90, 38000, "Living costs");
    w.inflate = 1;
    ScenarioEvent& smart = addEvent(s, EventKind::Withdrawal, 70, 80, 5000, "Travel");
    smart.option = 1;
    smart.extra = 2000;
    return s;
}

bool lasts(const Scenario& plan) {
    Scenario s = plan;
    RecordingPrompt prompt;
    ProjectionRun run;
    EXPECT_EQ(runQuiet(run, s, prompt, false), 1);
    return judgeRun(run.results()).success;
}

ReturnsTable shippedReturns() {
    RecordingPrompt prompt;
    const fs::path file = fs::path(OVALUNE_TEST_DATA).parent_path().parent_path().parent_path() / "data" / kReturnsFileName;
    std::optional<ReturnsTable> t = readReturnsTable(file, prompt);
    EXPECT_TRUE(t.has_value());
    return t ? *t : ReturnsTable{};
}

} // namespace

TEST(ScaleSpending, ScalesWithdrawalsAndTheirBudgetsOnly) {
    Scenario s = riskyPlan();
    addEvent(s, EventKind::Deposit, 60, 65, 1000, "Pay");
    addEvent(s, EventKind::Transfer, 60, 65, 700, "Move");
    addEvent(s, EventKind::Mrd, 72, 90, 0, "Minimum distribution").amount = 300;
    Budget& b = s.budgets[1];
    b.item_count = 2;
    b.item_amount = {100, 50};
    b.item_monthly = {1, 0};
    b.item_yearly = {1200, 50};
    b.yearly_total = 1250;
    ScenarioEvent& be = addEvent(s, EventKind::Withdrawal, 60, 90, 1250, "Household");
    be.subtype = 1;
    be.budget_no = 2;
    const Scenario before = s;
    scaleSpending(s, 1.0);
    EXPECT_TRUE(s.events == before.events && s.budgets == before.budgets) << "a multiplier of 1 changes no bit";
    scaleSpending(s, 1.5);
    struct Row {
        int event;
        float amount, extra;
    } rows[] = {{0, 57000, 0}, {1, 7500, 3000}, {2, 1000, 0}, {3, 700, 0}, {4, 300, 0}, {5, 1875, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        EXPECT_EQ(s.events[static_cast<std::size_t>(r.event)].amount, r.amount);
        EXPECT_EQ(s.events[static_cast<std::size_t>(r.event)].extra, r.extra);
    }
    EXPECT_EQ(s.budgets[1].item_amount[0], 150.0f);
    EXPECT_EQ(s.budgets[1].item_yearly[0], 1800.0f);
    EXPECT_EQ(s.budgets[1].item_yearly[1], 75.0f);
    EXPECT_EQ(s.budgets[1].yearly_total, 1875.0f);
}

// With every range of zero width each run is the plan as it stands: the answer is where the plan itself
// stops lasting.
TEST(SolveSpending, OnADeterministicPlanTheAnswerLastsAndTwoTenthsOfAPercentMoreDoesNot) {
    Scenario s = riskyPlan();
    for (int i = 0; i < s.accountCount(); ++i) {
        Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        a.random_min_rate = a.random_max_rate = a.initial_rate;
    }
    AnalysisOptions o;
    o.runs = 50;
    o.threads = 2;
    RecordingPrompt prompt;
    const std::optional<SpendingSolution> r = solveSpending(s, o, 0.9, prompt);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->outcome, SpendingOutcome::Found);
    EXPECT_TRUE(prompt.calls.empty());
    Scenario at = s, above = s;
    scaleSpending(at, r->multiplier);
    scaleSpending(above, r->multiplier * 1.002);
    EXPECT_TRUE(lasts(at)) << r->multiplier;
    EXPECT_FALSE(lasts(above)) << r->multiplier;
    EXPECT_EQ(r->success_rate, 1.0);
    EXPECT_EQ(r->failing_success_rate, 0.0);
    EXPECT_LE(r->failing_multiplier, r->multiplier * (1 + kSpendingTolerance));
    // The table: every run alike, so each share of the spending lasts in all runs or in none.
    ASSERT_EQ(r->table.size(), kSpendingTablePoints.size());
    for (const auto& [m, rate] : r->table) {
        Scenario t = s;
        scaleSpending(t, m);
        EXPECT_EQ(rate, lasts(t) ? 1.0 : 0.0) << m;
    }
}

TEST(SolveSpending, TheSameSeedGivesTheSameAnswerOnOneAndTwoThreads) {
    const Scenario s = riskyPlan();
    AnalysisOptions o;
    o.runs = 400;
    o.seed = 7;
    std::vector<SpendingSolution> answers;
    for (int threads : {1, 2}) {
        o.threads = threads;
        RecordingPrompt prompt;
        const std::optional<SpendingSolution> r = solveSpending(s, o, 0.8, prompt);
        ASSERT_TRUE(r);
        answers.push_back(*r);
    }
    EXPECT_EQ(answers[0].multiplier, answers[1].multiplier);
    EXPECT_EQ(answers[0].curve, answers[1].curve);
    EXPECT_EQ(answers[0].table, answers[1].table);
    // The answer and its table give the rate an analysis of the plan scaled by that multiplier gives.
    const SpendingSolution& a = answers[0];
    ASSERT_EQ(a.outcome, SpendingOutcome::Found);
    EXPECT_GE(a.success_rate, 0.8);
    EXPECT_LT(a.failing_success_rate, 0.8);
    std::vector<std::pair<double, double>> figures = a.table;
    figures.emplace_back(a.multiplier, a.success_rate);
    for (const auto& [m, rate] : figures) {
        Scenario scaled = s;
        scaleSpending(scaled, m);
        RecordingPrompt prompt;
        o.threads = 2;
        const std::optional<AnalysisResult> check = runAnalysis(scaled, o, prompt);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->successRate(), rate) << m;
    }
    // Steps are made with the same draws, so less spending never lasts in fewer runs.
    for (std::size_t k = 1; k < a.curve.size(); ++k)
        EXPECT_LE(a.curve[k].second, a.curve[k - 1].second) << a.curve[k].first;
}

// The sequence of one start year worked by hand, in double: each year the withdrawal is taken at the
// start, the rest grows by 60 % of the stocks' return and 40 % of the bonds', and the withdrawal rises by
// that year's inflation. Whether $1,000,000 lasts 30 years.
bool lastsByHand(const ReturnsTable& t, int startYear, double withdrawal) {
    double balance = 1.0e6;
    for (int k = 0; k < 30; ++k) {
        const ReturnYear& y = t.years[static_cast<std::size_t>(startYear - t.firstYear() + k)];
        balance -= withdrawal;
        if (balance < 0)
            return false;
        balance *= 1 + (0.6 * y.stocks + 0.4 * y.bonds) / 100;
        withdrawal *= 1 + y.inflation / 100.0;
    }
    return true;
}

// The safe withdrawal of $1,000,000 held 60 % in stocks and 40 % in bonds for 30 years, the withdrawal
// raised each year by that year's inflation, over every 30-year sequence of the shipped returns (start
// years 1928 to 1995): $37,312 a year (3.73 %), bound by 1966, whose first sixteen years had inflation
// near 7 % and bonds that lost. Checked by another route: the start years worked by hand in double, and
// the analysis of the plan at the answer and 0.2 % above it.
TEST(SolveSpending, SafeWithdrawalOfAMillionInSixtyFortyOverThirtyYears) {
    const ReturnsTable t = shippedReturns();
    Scenario s = makeScenario(65, 95, 0, 3);
    addAccount(s, "Balanced Fund", AccountKind::InvestmentSavings, 1000000, 6, "1");
    addEvent(s, EventKind::Withdrawal, 65, 95, 40000, "Living costs").inflate = 1;
    AnalysisOptions o;
    o.mode = AnalysisMode::Historical;
    o.returns = &t;
    o.historical_inflation = true;
    o.account_class[s.accounts.records[0].account_id] = {AssetClass::Mix, 60};
    o.threads = 2;
    RecordingPrompt prompt;
    const std::optional<SpendingSolution> r = solveSpending(s, o, 1.0, prompt);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->outcome, SpendingOutcome::Found);
    EXPECT_EQ(r->success_rate, 1.0);
    EXPECT_EQ(r->first_spending_age, 65.0f);
    EXPECT_EQ(r->starting_savings, 1000000.0f);
    // The first year's withdrawal is $40,000 times the multiplier, at the start age: today's dollars.
    EXPECT_FLOAT_EQ(r->first_year_spending, static_cast<float>(40000 * r->multiplier));
    EXPECT_EQ(r->first_year_spending_today, r->first_year_spending);
    ASSERT_EQ(r->binding_start_years, std::vector<int>{1966});
    const double withdrawal = 40000 * r->multiplier;
    EXPECT_NEAR(withdrawal, 37312, 40);

    // By hand: every start year lasts at the answer, and 1966 alone fails 0.2 % above it.
    for (int year = 1928; year <= 1995; ++year) {
        SCOPED_TRACE(year);
        EXPECT_TRUE(lastsByHand(t, year, withdrawal));
        EXPECT_EQ(lastsByHand(t, year, withdrawal * 1.002), year != 1966);
    }
    // By the analysis of the plan scaled by the answer, and by 0.2 % more.
    Scenario at = s, above = s;
    scaleSpending(at, r->multiplier);
    scaleSpending(above, r->multiplier * 1.002);
    const AnalysisResult allAt = *runAnalysis(at, o, prompt);
    EXPECT_EQ(allAt.successes, allAt.runs);
    const AnalysisResult allAbove = *runAnalysis(above, o, prompt);
    ASSERT_EQ(allAbove.successes, allAbove.runs - 1);
    EXPECT_FALSE(allAbove.start_years[static_cast<std::size_t>(1966 - allAbove.first_start_year)].verdict.success);
}

TEST(SolveSpending, APlanWithoutWithdrawalsIsRefused) {
    Scenario s = makeScenario(60, 90, 20, 3);
    addAccount(s, "Cash", AccountKind::InvestmentSavings, 50000, 2, "1");
    RecordingPrompt prompt;
    EXPECT_FALSE(solveSpending(s, AnalysisOptions{}, 0.9, prompt));
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "The plan has no withdrawals whose spending could be scaled.");
}

TEST(SolveSpending, ACancelledSearchReturnsNothingAndSaysNothing) {
    std::atomic<bool> cancel{true};
    AnalysisOptions o;
    o.cancel = &cancel;
    RecordingPrompt prompt;
    EXPECT_FALSE(solveSpending(riskyPlan(), o, 0.9, prompt));
    EXPECT_TRUE(prompt.calls.empty());
}
