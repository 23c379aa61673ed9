// Plans set side by side: the analyses that compare them draw alike for accounts of one name.

#include "core/analysis/compare_table.h"
#include "core/analysis/key_figures.h"
#include "core/model/scenario_file.h"
#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace ovalune;
using namespace ovalune::test;

namespace {

// The rates each run drew, by (run, age, account name).
std::map<std::tuple<std::string, std::string, std::string>, std::string> drawnRates(const Scenario& s,
                                                                                    const AnalysisOptions& o) {
    std::string text;
    RecordingPrompt prompt;
    EXPECT_TRUE(writeDrawnRates(s, o, [&](std::string_view piece) { text += piece; }, prompt));
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    std::istringstream head(line);
    for (std::string field; std::getline(head, field, ',');)
        names.push_back(field);
    std::map<std::tuple<std::string, std::string, std::string>, std::string> out;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(row, field, ',');)
            f.push_back(field);
        for (std::size_t k = 2; k < f.size() && k < names.size(); ++k)
            out[{f[0], f[1], names[k]}] = f[k];
    }
    return out;
}

Scenario planWith(const std::vector<std::string>& accounts) {
    Scenario s = makeScenario(60, 70, 0, 3);
    for (const std::string& name : accounts) {
        const int id = addAccount(s, name, AccountKind::InvestmentSavings, 100000, 5, "1");
        s.accountById(id)->random_min_rate = -10;
        s.accountById(id)->random_max_rate = 20;
    }
    return s;
}

} // namespace

TEST(ComparedAnalysis, AnAccountOfTheSameNameDrawsTheSameRatesInEveryPlan) {
    CompareSettings c;
    c.runs = 20;
    c.seed = 5;
    const AnalysisOptions o = comparedAnalysisOptions(c);
    EXPECT_TRUE(o.draws_by_name);
    // "Stocks" sits first in one plan and third in the other, after accounts the first plan lacks.
    const auto a = drawnRates(planWith({"Stocks", "Bonds"}), o);
    const auto b = drawnRates(planWith({"Cash", "Gold", "Stocks"}), o);
    int same = 0, differ = 0;
    for (const auto& [key, rate] : a) {
        if (std::get<2>(key) != "Stocks")
            continue;
        EXPECT_EQ(b.at(key), rate) << std::get<0>(key) << " " << std::get<1>(key);
        ++same;
        differ += a.at({std::get<0>(key), std::get<1>(key), "Bonds"}) != rate;
    }
    EXPECT_EQ(same, 20 * 10);
    // Other names draw other numbers.
    EXPECT_GT(differ, 150);
}

// A plan set beside itself draws the same rates in both columns, so every figure of the table agrees: a
// difference between two columns comes from the plans, never from the comparison.
TEST(ComparedAnalysis, APlanBesideItselfGivesTheSameColumn) {
    CompareSettings c;
    c.runs = 150;
    c.seed = 11;
    c.threads = 2;
    c.todays_dollars = true;
    c.solve_target = 85;
    RecordingPrompt prompt;
    Scenario s;
    ASSERT_TRUE(read_scenario(s, std::string(OVALUNE_EXAMPLES_DIR) + "/EXAMPLE4.RET", prompt));
    s.recompute_summary();
    std::vector<ComparedPlan> plans;
    for (int k = 0; k < 2; ++k) {
        std::optional<ComparedPlan> p = comparePlan(s, "EXAMPLE4.RET", c, Date{2026, 1, 1}, prompt);
        ASSERT_TRUE(p);
        plans.push_back(std::move(*p));
    }
    // The runs vary, so the rate and the multiplier are figures, not the plan as entered restated.
    ASSERT_TRUE(plans[0].analysis->runs_vary);
    ASSERT_TRUE(plans[0].spending);
    for (const CompareLine& line : compareLines(plans, c)) {
        ASSERT_EQ(line.cells.size(), 2u);
        EXPECT_EQ(line.cells[0], line.cells[1]) << line.label;
    }
    EXPECT_TRUE(prompt.calls.empty());
}
