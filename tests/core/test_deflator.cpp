// Today's dollars: the deflator, and the analysis, key figures and chart data it turns into the start
// age's dollars.

#include "core/analysis/key_figures.h"
#include "core/analysis/plan_analysis.h"
#include "core/engine/deflator.h"
#include "core/graphs/graph_data.h"
#include "core/graphs/graph_draw.h"
#include "core/output/print_layout.h"
#include "core/output/report.h"
#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>

using namespace ovalune;
using namespace ovalune::test;
namespace fs = std::filesystem;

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

// ---- The main window's switch: the chart data of the pane and the graph windows, the summary panel
// and the Net Worth report, over the fixed-rate plan above.

namespace {

struct FixedPlanRun {
    Scenario scenario = fixedRatePlan();
    ProjectionRun run;
    graphs::GraphData nominal;
    Deflator plan;
    FixedPlanRun() {
        Scenario s = scenario;
        RecordingPrompt prompt;
        EXPECT_EQ(runQuiet(run, s, prompt, false), 1);
        nominal = graphs::graphDataFromResults(run.results(), scenario, {"File: plan", "Date: 1", "Time: 1"});
        plan = Deflator::ofPlan(scenario);
    }
};

double todayOf(double nominal, float age) { return nominal / std::pow(1.03, static_cast<double>(age) - 55.0); }

// A float divided and rounded to a float again is within half its last place of the exact quotient.
void expectToday(double shown, double nominal, float age) {
    const double want = todayOf(nominal, age);
    EXPECT_NEAR(shown, want, std::fabs(want) * 1e-7 + 1e-6);
}

const std::string kTodaysLabel = "in today's dollars (age 55)";

} // namespace

TEST(TodaysDollars, AViewDividesOnlyWhenSwitchedOnAndSaysWhatItShows) {
    const FixedPlanRun p;
    graphs::GraphData curves = p.nominal;
    curves.curves_title = "Refinance";
    struct Case {
        const char* what;
        bool todays;
        const Deflator* deflator;
        const graphs::GraphData* data;
        bool divided;
        std::string label;
    };
    const Case cases[] = {
        {"switched off", false, &p.plan, &p.nominal, false, ""},
        {"switched on", true, &p.plan, &p.nominal, true, kTodaysLabel},
        {"a saved file of another plan", true, nullptr, &p.nominal, false, "in each year's own dollars"},
        {"a calculator's curves over periods", true, &p.plan, &curves, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const graphs::GraphData shown = graphs::inDollars(*c.data, c.todays, c.deflator);
        EXPECT_EQ(shown.amounts_label, c.label);
        ASSERT_EQ(shown.rows.size(), c.data->rows.size());
        for (std::size_t r = 0; r < shown.rows.size(); ++r) {
            const float age = c.data->rows[r][0];
            EXPECT_EQ(shown.rows[r][0], age);
            for (std::size_t col = 1; col < shown.rows[r].size(); ++col) {
                if (c.divided)
                    expectToday(shown.rows[r][col], c.data->rows[r][col], age);
                else
                    EXPECT_EQ(shown.rows[r][col], c.data->rows[r][col]);
            }
            for (std::size_t a = 0; a < shown.balances[r].size(); ++a) {
                if (c.divided)
                    expectToday(shown.balances[r][a], c.data->balances[r][a], age);
                else
                    EXPECT_EQ(shown.balances[r][a], c.data->balances[r][a]);
            }
        }
        // The summary panel's positions, by whole age.
        for (std::size_t age = 55; age <= 85; ++age) {
            if (c.divided)
                expectToday(shown.by_age.investment[age], c.data->by_age.investment[age], static_cast<float>(age));
            else
                EXPECT_EQ(shown.by_age.investment[age], c.data->by_age.investment[age]);
        }
    }
}

// Every chart a pane or graph window draws, the pie included, and the summary's panel say "today's
// dollars" exactly when their figures are, and only then.
TEST(TodaysDollars, EveryChartAndTheSummaryPanelCarryTheLabelExactlyWhenOn) {
    const FixedPlanRun p;
    const auto labelsIn = [](const graphs::Scene& scene) {
        int n = 0;
        for (const graphs::DrawOp& op : scene.ops)
            n += op.type == graphs::DrawOp::Type::Text && op.text == "$ " + kTodaysLabel;
        return n;
    };
    using graphs::GraphKind;
    for (bool todays : {false, true}) {
        SCOPED_TRACE(todays ? "on" : "off");
        const graphs::GraphData data = graphs::inDollars(p.nominal, todays, &p.plan);
        for (GraphKind kind : {GraphKind::NetWorth, GraphKind::IncomingOutgoing, GraphKind::Incoming,
                               GraphKind::Outgoing, GraphKind::Pie}) {
            SCOPED_TRACE(static_cast<int>(kind));
            graphs::GraphViewState st;
            st.graphKind = kind;
            st.pieRow = 10;
            graphs::Scene scene;
            graphs::drawGraph(data, st, {0, 0, 1000, 640}, graphs::TextMetrics{}, scene);
            EXPECT_EQ(labelsIn(scene), todays ? 1 : 0);
        }
        for (bool pies : {false, true}) {
            graphs::GraphViewState st;
            st.graphKind = pies ? GraphKind::Pie : GraphKind::NetWorth;
            graphs::Scene scene;
            graphs::drawSummary(data, st, {0, 0, 1000, 700}, graphs::TextMetrics{}, scene);
            EXPECT_EQ(labelsIn(scene), todays ? 3 : 0) << "one on each of the three charts";
        }
        for (int pointer : {1, 2, 3}) {
            int headings = 0;
            for (const graphs::PanelLine& line : graphs::summaryPanelLines(data, 10, pointer))
                headings += line.label == "In today's dollars (age 55)";
            EXPECT_EQ(headings, todays ? 1 : 0);
        }
    }
}

// On a small screen a chart's caption is shortened rather than run past its chart and lose the age.
TEST(TodaysDollars, EachCaptionFitsItsChart) {
    const FixedPlanRun p;
    const graphs::GraphData data = graphs::inDollars(p.nominal, true, &p.plan);
    const graphs::TextMetrics m;
    // 600: the pane of the main window on a 640-pixel screen.
    for (const int width : {1000, 600}) {
        for (const bool pies : {false, true}) {
            SCOPED_TRACE(width);
            graphs::GraphViewState st;
            st.graphKind = pies ? graphs::GraphKind::Pie : graphs::GraphKind::NetWorth;
            graphs::Scene scene;
            const graphs::Rect pane{0, 0, width, width * 7 / 10};
            graphs::drawSummary(data, st, pane, m, scene);
            int captions = 0;
            for (const graphs::DrawOp& op : scene.ops) {
                if (op.type != graphs::DrawOp::Type::Text || !op.text.starts_with("$ "))
                    continue;
                if (op.text.find("today's") == std::string::npos)
                    continue;
                ++captions;
                EXPECT_TRUE(op.text.ends_with("(age 55)")) << op.text;
                const int left = op.points[0].x,
                          right = left + static_cast<int>(op.text.size()) * m.charWidth;
                bool inside = false;
                for (int q = 1; q <= 3; ++q) {
                    const graphs::Rect chart = graphs::summaryQuadrant(pane, q);
                    inside = inside || (left >= chart.left && right <= chart.right);
                }
                EXPECT_TRUE(inside) << op.text << " at " << left << ".." << right;
            }
            EXPECT_EQ(captions, 3);
        }
    }
}

// The panel's figures are whole dollars: each today's figure is within a dollar of the nominal one's
// exact quotient (half a dollar of rounding on either side).
TEST(TodaysDollars, TheSummaryPanelsFiguresAreTheNominalOnesDivided) {
    const FixedPlanRun p;
    const graphs::GraphData today = graphs::inDollars(p.nominal, true, &p.plan);
    const auto number = [](const std::string& text) {
        std::string digits;
        for (char ch : text)
            if ((ch >= '0' && ch <= '9') || ch == '-')
                digits += ch;
        return std::stod(digits);
    };
    for (int pointer : {1, 2, 3}) {
        for (int row : {0, 5, 12, 29}) {
            SCOPED_TRACE(std::to_string(pointer) + " row " + std::to_string(row));
            const auto nominal = graphs::summaryPanelLines(p.nominal, row, pointer);
            const auto shown = graphs::summaryPanelLines(today, row, pointer);
            const float age = p.nominal.rows[static_cast<std::size_t>(row)][0];
            ASSERT_EQ(shown.size(), nominal.size() + 1);
            for (std::size_t i = 0; i < nominal.size(); ++i) {
                EXPECT_EQ(shown[i].label, nominal[i].label);
                if (nominal[i].value.empty() || nominal[i].label == "Age")
                    continue;
                // The last line is the end age's net worth, divided by the end age's rise in prices.
                const float of = i + 1 == nominal.size() ? p.nominal.end_age : age;
                EXPECT_NEAR(number(shown[i].value), todayOf(number(nominal[i].value), of), 1.0);
            }
        }
    }
}

TEST(TodaysDollars, TheNetWorthReportDividesItsFiguresAndSaysSo) {
    const FixedPlanRun p;
    RecordingPrompt prompt;
    const fs::path dir = fs::temp_directory_path() / ("ovalune_todays_report_" + std::to_string(::getpid()));
    const auto build = [&](bool todays) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ReportSources src{p.scenario, p.run.results(), dir, prompt};
        src.todays_dollars = todays;
        EXPECT_EQ(buildReport(src, kNetWorthReport, true), 1);
        ScreenPage page;
        EXPECT_TRUE(readScreenPage(dir, prompt, page));
        return page;
    };
    const ScreenPage nominal = build(false);
    const ScreenPage today = build(true);
    fs::remove_all(dir);
    EXPECT_EQ(today.titles, nominal.titles);
    ASSERT_EQ(today.rows.size(), nominal.rows.size());
    ASSERT_GT(nominal.rows.size(), 20u);
    for (std::size_t r = 0; r < nominal.rows.size(); ++r) {
        const float age = std::stof(nominal.rows[r][0]);
        SCOPED_TRACE(age);
        ASSERT_EQ(today.rows[r].size(), nominal.rows[r].size());
        EXPECT_EQ(today.rows[r][0], nominal.rows[r][0]);
        for (std::size_t c = 1; c < nominal.rows[r].size(); ++c) {
            if (nominal.rows[r][c].find_first_of("0123456789") == std::string::npos)
                continue;
            // Both printed to the cent: a cent of rounding, and half a float's last place at a million.
            const double want = todayOf(std::stod(nominal.rows[r][c]), age);
            EXPECT_NEAR(std::stod(today.rows[r][c]), want, 0.011 + std::fabs(want) * 1.2e-7);
        }
    }

    struct Line {
        int report;
        bool todays;
        std::string line;
    };
    for (const Line& l : std::initializer_list<Line>{{kNetWorthReport, true, "In today's dollars (age 55)"},
                                                     {kIncomingReport, true, "In each year's own dollars"},
                                                     {kNetWorthReport, false, ""},
                                                     {kIncomingReport, false, ""}}) {
        SCOPED_TRACE(l.report);
        EXPECT_EQ(reportDollarsLine(l.report, l.todays, p.scenario.header.start_age), l.line);
    }
}

// The line goes on the title page and on each page's heading band; without it the printout is as before.
TEST(TodaysDollars, APrintedReportCarriesItsDollarsLineOnEveryPage) {
    PrintJob job;
    job.print_type = reportInfo(kNetWorthReport)->print_type;
    job.file_line = "File: plan";
    job.date_line = "Date: 1";
    job.pages = {std::vector<std::string>{" Age\tNet Worth\n", "---------------------------\n", "\n",
                                          " 55.0\t  100000.00\n", "Dooooone"}};
    const PageDevice device{1000, 1300, 100, 100};
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        PageScene plain, labelled;
        ASSERT_TRUE(layoutPrintPage(job, device, page, plain));
        PrintJob withLine = job;
        withLine.amounts_line = "In today's dollars (age 55)";
        ASSERT_TRUE(layoutPrintPage(withLine, device, page, labelled));
        std::vector<std::string> texts;
        for (const PageOp& op : labelled.ops)
            if (op.text != withLine.amounts_line)
                texts.push_back(op.text);
        ASSERT_EQ(labelled.ops.size(), plain.ops.size() + 1);
        std::vector<std::string> plainTexts;
        for (const PageOp& op : plain.ops)
            plainTexts.push_back(op.text);
        EXPECT_EQ(texts, plainTexts);
    }
}
