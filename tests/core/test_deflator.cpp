// Today's dollars: the deflator, and the analysis, key figures and chart data it turns into the start
// age's dollars.

#include "core/analysis/key_figures.h"
#include "core/analysis/plan_analysis.h"
#include "core/engine/deflator.h"
#include "core/graphs/graph_data.h"
#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ovalune;
using namespace ovalune::test;

TEST(Deflator, AFixedRateDividesByItsCompoundedYears) {
    Scenario s = makeScenario(55, 90, 0, 3);
    const Deflator d = Deflator::ofPlan(s);
    for (float age : {55.0f, 56.0f, 65.0f, 89.0f, 90.0f}) {
        SCOPED_TRACE(age);
        const double expected = 100000.0 / std::pow(1.03, age - 55.0f);
        EXPECT_NEAR(d.today(100000.0f, age), expected, expected * 1e-6);
    }
    EXPECT_EQ(d.factor(50.0f), 1.0) << "before the start age nothing is deflated";
}

TEST(Deflator, ARateChangeTakesOverFromItsAge) {
    Scenario s = makeScenario(60, 70, 0, 2);
    addEvent(s, EventKind::Fundamentals, 63, 63, 0, "Rates").amount2 = 5;
    const Deflator d = Deflator::ofPlan(s);
    // Years 60, 61 and 62 at 2 %, from 63 on at 5 %.
    EXPECT_NEAR(d.factor(63.0f), std::pow(1.02, 3), 1e-12);
    EXPECT_NEAR(d.factor(65.0f), std::pow(1.02, 3) * std::pow(1.05, 2), 1e-12);
    // Past the plan's end the last rate goes on.
    EXPECT_NEAR(d.factor(72.0f), std::pow(1.02, 3) * std::pow(1.05, 9), 1e-12);
}

namespace {
// Fixed rates and 3 % inflation: savings at 5 % paying an inflated withdrawal.
Scenario fixedRatePlan() {
    Scenario s = makeScenario(55, 85, 0, 3);
    addAccount(s, "Savings", AccountKind::InvestmentSavings, 800000, 5, "1");
    addEvent(s, EventKind::Withdrawal, 60, 85, 30000, "Living costs").inflate = 1;
    return s;
}
} // namespace

// On a fixed-rate plan with 3 % inflation, every figure in today's dollars is the nominal one divided by
// 1.03 for each year since the start age: the analysis' bands and plan line, the key figures and the charts.
TEST(TodaysDollars, EveryViewDividesByThreePercentAYearSinceTheStartAge) {
    const Scenario s = fixedRatePlan();
    const auto expected = [](float nominal, float age) {
        return static_cast<double>(nominal) / std::pow(1.03, static_cast<double>(age) - 55.0);
    };
    AnalysisOptions o;
    o.runs = 3;
    RecordingPrompt prompt;
    const AnalysisResult nominal = *runAnalysis(s, o, prompt);
    o.todays_dollars = true;
    const AnalysisResult real = *runAnalysis(s, o, prompt);
    EXPECT_FALSE(nominal.todays_dollars);
    EXPECT_TRUE(real.todays_dollars);
    EXPECT_EQ(real.dollars_age, 55.0f);
    ASSERT_EQ(real.ages.size(), nominal.ages.size());
    for (std::size_t row = 0; row < real.ages.size(); ++row) {
        const float age = real.ages[row];
        SCOPED_TRACE(age);
        const double want = expected(nominal.planned_net_worth[row], age);
        EXPECT_NEAR(real.planned_net_worth[row], want, std::fabs(want) * 1e-6);
        EXPECT_NEAR(real.net_worth_bands[row][2], expected(nominal.net_worth_bands[row][2], age), std::fabs(want) * 1e-6);
    }

    const KeyFigures kn = *projectKeyFigures(s, Date{}, prompt);
    const KeyFigures kr = *projectKeyFigures(s, Date{}, prompt, true);
    EXPECT_EQ(kr.start_net_worth, kn.start_net_worth);
    EXPECT_NEAR(kr.end_net_worth, expected(kn.end_net_worth, kn.end_age), std::fabs(kn.end_net_worth) * 1e-6);
    EXPECT_NEAR(kr.withdrawal_only_net_worth, expected(kn.withdrawal_only_net_worth, 60),
                kn.withdrawal_only_net_worth * 1e-6);

    Scenario run = s;
    ProjectionRun projection;
    ASSERT_EQ(runQuiet(projection, run, prompt, false), 1);
    const graphs::GraphData plain = graphs::graphDataFromResults(projection.results(), s, {});
    graphs::GraphData data = plain;
    graphs::toTodaysDollars(data, Deflator::ofPlan(s));
    EXPECT_EQ(data.amounts_label, "in today's dollars (age 55)");
    EXPECT_TRUE(plain.amounts_label.empty());
    for (std::size_t row = 0; row < data.rows.size(); ++row) {
        const float age = data.rows[row][0];
        SCOPED_TRACE(age);
        EXPECT_EQ(age, plain.rows[row][0]);
        for (int c : {6, 11, 12}) {
            const double want = expected(plain.rows[row][static_cast<std::size_t>(c)], age);
            EXPECT_NEAR(data.rows[row][static_cast<std::size_t>(c)], want, std::fabs(want) * 1e-6 + 1e-3);
        }
        // The withdrawal, $30,000 from age 60 raised with inflation, keeps one value: $30,000 / 1.03^5.
        if (age >= 60 && age < 85) {
            EXPECT_NEAR(data.rows[row][12], 30000 / std::pow(1.03, 5), 1.0);
        }
    }
}

// With historical inflation each start year is divided by the prices of its own years.
TEST(TodaysDollars, AHistoricalRunFollowsItsOwnInflation) {
    Scenario s = makeScenario(60, 63, 0, 3);
    addAccount(s, "Savings", AccountKind::InvestmentSavings, 100000, 0, "1");
    ReturnsTable t;
    t.years = {{2000, 0, 0, 0, 10}, {2001, 0, 0, 0, 20}, {2002, 0, 0, 0, -5}};
    AnalysisOptions o;
    o.mode = AnalysisMode::Historical;
    o.returns = &t;
    o.historical_inflation = true;
    o.todays_dollars = true;
    o.account_class[s.accounts.records[0].account_id] = {AssetClass::Fixed, 0};
    RecordingPrompt prompt;
    const AnalysisResult r = *runAnalysis(s, o, prompt);
    ASSERT_EQ(r.runs, 1);
    // $100,000 at 0 % all along; at 63 it buys what $100,000 / (1.1 x 1.2 x 0.95) did at 60.
    EXPECT_NEAR(r.run_outcomes[0].ending_net_worth, 100000 / (1.1 * 1.2 * 0.95), 0.05);
    // The plan as entered keeps its own 3 %.
    EXPECT_NEAR(r.planned_net_worth.back(), 100000 / std::pow(1.03, 3), 0.05);
}
