// The drawing operations of the charts: bar order, line pen steps, forced line style, the pie's slices,
// the summary panel and what a chart without rows draws.

#include "core/engine/projection.h"
#include "core/graphs/graph_data.h"
#include "core/graphs/graph_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ovalune;
using namespace ovalune::graphs;

namespace {

// One fixed set of text metrics for every layout, so the pixel positions expected below stay the
// same on any machine.
const TextMetrics kMetrics{16, 8, 14};

// Rows of ages 60.. with net worth and the five positions given per row.
GraphData netWorthData(const std::vector<std::array<float, 6>>& positions) {
    // Net worth goes to column 6 and the five positions to columns 1 to 5; ages count up from 60,
    // one row per entry.
    GraphData d;
    float age = 60;
    for (const auto& p : positions) {
        GraphRow r{};
        r[0] = age++;
        r[6] = p[0];
        for (int c = 1; c <= 5; ++c)
            r[static_cast<std::size_t>(c)] = p[static_cast<std::size_t>(c)];
        d.rows.push_back(r);
        // One empty balance list per row keeps balances the same length as rows.
        d.balances.push_back({});
    }
    // After the loop age is one past the last row's age; with no entries end_age would be 59.
    d.end_age = age - 1;
    return d;
}

int countOps(const Scene& s, DrawOp::Type t) {
    return static_cast<int>(
        std::count_if(s.ops.begin(), s.ops.end(), [t](const DrawOp& o) { return o.type == t; }));
}

// With fillColour true only filled ops of that fill colour match; with false any op whose pen has
// that colour matches, filled or not.
std::vector<const DrawOp*> opsOfColour(const Scene& s, DrawOp::Type t, Rgb c, bool fillColour) {
    std::vector<const DrawOp*> out;
    for (const DrawOp& o : s.ops)
        if (o.type == t && (fillColour ? o.fill && o.fillColour == c : o.penColour == c))
            out.push_back(&o);
    return out;
}

TEST(Bars, LargestFirstAndEqualMagnitudesKeepSeriesOrder) {
    // Magnitudes 1, 5, 7, 5 sort to index 2 (7), then 1 and 3 (both 5, in index order), then 0.
    EXPECT_EQ(barOrder({1, 5, -7, 5}), (std::vector<int>{2, 1, 3, 0}));
    // Equal magnitudes keep their order whatever their sign.
    EXPECT_EQ(barOrder({3, 3, -3}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(barOrder({}), std::vector<int>{});
}

TEST(Bars, ThreeDimensionalBoxOfRank) {
    // Rank 0 of 2 stands deepest: displaced by 1 x 1.3 / 2 x 20 = 13, depth 13.
    const Bar3D deep = bar3dBox(100, 50, 200, 20, 0, 2, true);
    // From x 100 and top 50, rank 0 is displaced by 13: the front's corner is at (113, 37).
    EXPECT_EQ(deep.front[0], (Point{113, 37}));
    // The opposite corner is 20 to the right at 133 and 13 above the 200 line at 187.
    EXPECT_EQ(deep.front[2], (Point{133, 187}));
    // The side face reaches a further 13 right and up from (133, 37), giving (146, 24).
    EXPECT_EQ(deep.side[1], (Point{146, 24}));
    const Bar3D front = bar3dBox(100, 250, 200, 20, 1, 2, false);
    // The last rank is not displaced; this negative bar's front starts at y 250, below the 200
    // line.
    EXPECT_EQ(front.front[0], (Point{100, 250}));
    // A negative bar's top face lies on the zero line.
    EXPECT_EQ(front.top[0], (Point{100, 200}));
    // The top face's fifth point repeats the first, closing the outline.
    EXPECT_EQ(front.top[4], front.top[0]);
}

TEST(Lines, RunsOfZerosAndTheZeroLineOnlyMove) {
    const PlotFrame f = layoutPlot({0, 0, 800, 600}, kMetrics, 6, false, false);
    const AxisScale s = computeAxisScale(-10.0f, 100.0f);
    PlotFrame z = f;
    // With an axis from -10 to 100 the zero line lies inside the plot rather than on its bottom
    // edge.
    z.zeroY = valueToY(f, s, 0.0f);
    // After three zeros the rise to 50 and the fall back to 0 draw, while the zeros before it and
    // the 1e-9 after the fall only move.
    const std::vector<PenStep> steps = lineSeriesSteps({0, 0, 0, 50, 0, 1e-9f}, z, s, 0, 5);
    ASSERT_EQ(steps.size(), 6u);
    const bool expected[] = {false, false, false, true, true, false};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].draw, expected[i]);
        // Every step, drawn or not, sits at its own row's x.
        EXPECT_EQ(steps[i].at.x, rowToX(z, 0, static_cast<int>(i)));
    }
    EXPECT_EQ(steps[3].at.y, valueToY(f, s, 50.0f));
}

TEST(Lines, AllZeroChartDrawsNoSeriesLine) {
    GraphData d =
        netWorthData({{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    GraphViewState st;
    Scene scene;
    const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    // An all-zero chart still gets an axis range of 1, with the zero line at the plot's bottom.
    EXPECT_FLOAT_EQ(g.scale.axisRange, 1.0f);
    EXPECT_EQ(g.plot.zeroY, g.plot.plotBottom);
    // Series lines are recognised here by pen width 2; ops in the series colours with other widths
    // are not counted.
    for (int s = 1; s <= 6; ++s)
        for (const DrawOp* op : opsOfColour(scene, DrawOp::Type::Polyline, colourEntry(s), false))
            EXPECT_NE(op->penWidth, 2) << "series " << s << " drew a line";
}

TEST(Style, FewerThanThreeRowsForceLines) {
    for (int rows : {2, 3}) {
        GraphData d = netWorthData(
            std::vector<std::array<float, 6>>(static_cast<std::size_t>(rows), {100, 60, 40, 0, 0, 0}));
        GraphViewState st;
        st.style = ChartStyle::FlatBars;
        st.legendHidden = true; // its colour boxes are filled rectangles too
        Scene scene;
        drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
        SCOPED_TRACE(rows);
        // drawGraph writes the forced style back into the view state: two rows switch to Lines,
        // three keep FlatBars.
        EXPECT_EQ(st.style, rows < 3 ? ChartStyle::Lines : ChartStyle::FlatBars);
        // Net worth's bars are filled rectangles in entry 1.
        EXPECT_EQ(opsOfColour(scene, DrawOp::Type::Rect, colourEntry(1), true).empty(), rows < 3);
    }
}

TEST(Style, FlatBarsDrawLargerFirstFromZeroLine) {
    GraphData d = netWorthData({{100, 60, 40, 0, 0, 0}, {100, 100, 0, 0, 0, 0}, {50, 80, 0, 0, 0, 0}});
    GraphViewState st;
    st.style = ChartStyle::FlatBars;
    Scene scene;
    const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    std::vector<const DrawOp*> bars;
    for (const DrawOp& o : scene.ops)
        if (o.type == DrawOp::Type::Rect && o.fill && o.pen && o.points[1].y == g.plot.zeroY &&
            o.points[1].x - o.points[0].x == g.plot.columnWidth)
            bars.push_back(&o);
    // Three rows of six series each, zero-height bars included, in drawing order row by row.
    ASSERT_EQ(bars.size(), 18u);
    // Row 1: net worth and investment are equal (series order kept), then the four zeros.
    EXPECT_EQ(bars[6]->fillColour, colourEntry(1));
    EXPECT_EQ(bars[7]->fillColour, colourEntry(2));
    // Row 2: investment (80) stands behind net worth (50).
    EXPECT_EQ(bars[12]->fillColour, colourEntry(2));
    EXPECT_EQ(bars[13]->fillColour, colourEntry(1));
    // The bar drawn second in the last row reaches up to net worth's 50.
    EXPECT_EQ(bars[13]->points[0].y, valueToY(g.plot, g.scale, 50.0f));
}

TEST(Pie, SingleSliceIsAFullDiscAndNegativesAreEmpty) {
    GraphData d = netWorthData({{500, 0, 500, -20, 0, 0}, {500, 0, 500, 0, 0, 0}});
    GraphViewState st;
    st.graphKind = GraphKind::Pie;
    // The slices come from the net worth chart's positions, as the colours expected below show.
    st.previousKind = GraphKind::NetWorth;
    // Row 0 holds positions 0, 500, -20, 0, 0 against a net worth of 500.
    st.pieRow = 0;
    Scene scene;
    const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    ASSERT_TRUE(g.pie);
    // Running totals before and after each slice: 0, then 0 after the empty slice, 500 after the
    // 500 slice, and 500 after the negative slice and the last two zeros, since a negative adds
    // nothing.
    EXPECT_EQ(g.cumulative, (std::vector<double>{0, 0, 500, 500, 500, 500}));
    // Tax-free, the second slice of net worth, keeps its chart colour (entry 3).
    const auto halves = opsOfColour(scene, DrawOp::Type::Pie, colourEntry(3), true);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_NEAR(halves[0]->spanAngle + halves[1]->spanAngle, 2 * M_PI, 1e-9);
    // Only the single full slice is drawn, as two halves; the zero and negative slices draw
    // nothing.
    EXPECT_EQ(countOps(scene, DrawOp::Type::Pie), 2);
}

TEST(Pie, SlicesSpanTheirShareClockwise) {
    GraphData d = netWorthData({{1000, 250, 750, 0, 0, 0}});
    GraphViewState st;
    st.graphKind = GraphKind::Pie;
    st.previousKind = GraphKind::NetWorth;
    Scene scene;
    drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    const auto first = opsOfColour(scene, DrawOp::Type::Pie, colourEntry(2), true);
    const auto second = opsOfColour(scene, DrawOp::Type::Pie, colourEntry(3), true);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(first[0]->startAngle, 0.0, 1e-9);
    // 250 of a 1000 total is a quarter turn, starting at angle 0.
    EXPECT_NEAR(first[0]->spanAngle, 6.28318 * 0.25, 1e-6);
    // The next slice starts where the first one ends.
    EXPECT_NEAR(second[0]->startAngle, 6.28318 * 0.25, 1e-6);
}

TEST(Pie, SmallTotalDrawsShadowButNoSlices) {
    GraphData d = netWorthData({{8, 8, 0, 0, 0, 0}});
    GraphViewState st;
    st.graphKind = GraphKind::Pie;
    st.previousKind = GraphKind::NetWorth;
    Scene scene;
    drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    // A total of only 8 gives the pie's shadow ellipse and no slice.
    EXPECT_EQ(countOps(scene, DrawOp::Type::Pie), 0);
    EXPECT_EQ(opsOfColour(scene, DrawOp::Type::Ellipse, kPieShadow, true).size(), 1u);
}

TEST(Chart, NoRowsDrawsOnlyTheFrame) {
    GraphData d;
    for (GraphKind k : {GraphKind::NetWorth, GraphKind::Pie, GraphKind::Accounts}) {
        GraphViewState st;
        st.graphKind = k;
        Scene scene;
        const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
        // With no rows, no kind reports itself drawn and none writes any text.
        EXPECT_FALSE(g.drawn);
        EXPECT_EQ(countOps(scene, DrawOp::Type::Text), 0);
        EXPECT_EQ(countOps(scene, DrawOp::Type::Pie), 0);
    }
    Scene summary;
    GraphViewState st;
    drawSummary(d, st, {0, 0, 800, 600}, kMetrics, summary);
    // The summary panel of an empty plan writes no text either.
    EXPECT_EQ(countOps(summary, DrawOp::Type::Text), 0);
}

TEST(Chart, TheGroupsChartOfAPlanWithoutGroupsSaysSoInsteadOfDrawingAnAxis) {
    GraphData d = netWorthData({{100, 100, 0, 0, 0, 0}, {120, 120, 0, 0, 0, 0}, {90, 90, 0, 0, 0, 0}});
    d.account_names = {"Savings"};
    // The only account sits in group 0, which the expectations treat as a plan without groups.
    d.account_groups = {0};
    for (auto& b : d.balances)
        b = {100};
    GraphViewState st;
    st.graphKind = GraphKind::Groups;
    Scene scene;
    const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    EXPECT_FALSE(g.drawn);
    std::vector<std::string> texts;
    for (const DrawOp& o : scene.ops)
        if (o.type == DrawOp::Type::Text)
            texts.push_back(o.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "This plan has no account groups."), texts.end());
    // An all-zero axis would label its ticks "$0" and "$1"; neither appears, so no axis was drawn.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "$0"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "$1"), texts.end());
}

TEST(Chart, CurvesDrawAsLinesUnderTheirTitle) {
    GraphData d;
    d.curves_title = "TRADE-OFF";
    d.account_names = {"Pay Down", "Invest"};
    for (int i = 0; i < 5; ++i) {
        GraphRow r{};
        r[0] = static_cast<float>(i + 1);
        d.rows.push_back(r);
        d.balances.push_back({100.0f * static_cast<float>(i), 50.0f});
    }
    // With curves_title set, the title and the series labels come from the curves rather than from
    // the chart kind.
    const ChartModel m = chartModel(d, GraphKind::NetWorth, 0, 0);
    EXPECT_EQ(m.title, "TRADE-OFF");
    ASSERT_EQ(m.series.size(), 2u);
    EXPECT_EQ(m.series[1].label, "Invest");
    GraphViewState st;
    Scene scene;
    const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    // 400 tops at 440, raised by one step of 44 to keep a step above the largest value.
    EXPECT_NEAR(g.scale.axisMin + 10 * g.scale.axisStep, 484.0f, 1e-3f);
    // The first curve is drawn as a line in colour entry 1.
    EXPECT_FALSE(opsOfColour(scene, DrawOp::Type::Polyline, colourEntry(1), false).empty());
}

TEST(Chart, ACurveWithoutAValueAtARowLeavesAGapThere) {
    // Plans set side by side start and end at different ages: a curve has no value outside its own.
    const float none = std::numeric_limits<float>::quiet_NaN();
    GraphData d;
    d.curves_title = "NET WORTH";
    d.account_names = {"A.RET", "B.RET"};
    // The missing values split the first curve into 10 to 20 and 30 to 40.
    const std::vector<float> a{none, 10, 20, none, 30, 40};
    for (std::size_t i = 0; i < a.size(); ++i) {
        GraphRow r{};
        r[0] = static_cast<float>(60 + i);
        d.rows.push_back(r);
        d.balances.push_back({a[i], 5.0f});
    }
    GraphViewState st;
    Scene scene;
    const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    // The missing values do not pull the axis; it starts at 0.
    EXPECT_NEAR(g.scale.axisMin, 0.0f, 1e-6f);
    const auto lines = opsOfColour(scene, DrawOp::Type::Polyline, colourEntry(1), false);
    ASSERT_EQ(lines.size(), 2u);
    for (const DrawOp* op : lines) {
        ASSERT_EQ(op->points.size(), 2u);
        for (const Point& p : op->points)
            EXPECT_TRUE(p.y > 0 && p.y < 600) << p.y;
    }
    // The second curve has a value at every row and is one unbroken line.
    EXPECT_EQ(opsOfColour(scene, DrawOp::Type::Polyline, colourEntry(2), false).size(), 1u);
}

TEST(Chart, FlowKindsLeaveOutTheClosingRow) {
    GraphData d;
    for (int i = 0; i < 4; ++i) {
        GraphRow r{};
        r[0] = static_cast<float>(60 + i);
        r[7] = 100;
        d.rows.push_back(r);
    }
    GraphViewState st;
    st.graphKind = GraphKind::IncomingOutgoing;
    Scene scene;
    const ChartGeometry g = drawGraph(d, st, {0, 0, 800, 600}, kMetrics, scene);
    const auto lines = opsOfColour(scene, DrawOp::Type::Polyline, colourEntry(1), false);
    ASSERT_FALSE(lines.empty());
    const DrawOp* incoming = nullptr;
    for (const DrawOp* o : lines)
        if (o->penWidth == 2)
            incoming = o;
    ASSERT_NE(incoming, nullptr);
    // Of four rows only three are drawn: the line ends at row 2's x.
    EXPECT_EQ(incoming->points.size(), 3u);
    EXPECT_EQ(incoming->points.back().x, rowToX(g.plot, 0, 2));
}

TEST(SummaryPanel, ValuesRoundedAndBlocksByChart) {
    GraphData d;
    GraphRow r{};
    r[0] = 65;
    r[8] = 1000.5f;
    r[9] = 2000.0f;
    r[12] = 300;
    r[13] = -40.4f;
    d.rows.push_back(r);
    d.end_age = 65;
    // These series are indexed by age, so 121 entries cover ages 0 to 120 and index 65 is the end
    // age.
    d.by_age.investment.assign(121, 0);
    d.by_age.tax_free.assign(121, 0);
    d.by_age.retirement.assign(121, 0);
    d.by_age.assets.assign(121, 0);
    d.by_age.equity.assign(121, 0);
    d.by_age.debt.assign(121, 0);
    d.by_age.investment[65] = 1234.5f;
    d.by_age.assets[65] = 100;
    d.by_age.debt[65] = 300;

    // Labels as they stand on their rows below the block's heading.
    auto find = [](const std::vector<PanelLine>& lines, const std::string& label) {
        for (const PanelLine& l : lines)
            if (l.label == label && !l.centred)
                return l;
        return PanelLine{"missing", "", 0, false, false, 0};
    };
    const auto nw = summaryPanelLines(d, 0, 0);
    EXPECT_EQ(find(nw, "Age").value, "65");
    // The end-age figure 1234.5 is rounded half up.
    EXPECT_EQ(find(nw, "Investment Savings").value, "$1,235");
    // Assets are shown less the debt: 100 - 300 = -200, flagged negative.
    EXPECT_EQ(find(nw, "Assets").value, "$-200");
    EXPECT_TRUE(find(nw, "Assets").negative);
    EXPECT_EQ(find(nw, "Net Worth").labelColour, 1);
    // Net worth's label takes colour entry 1 and stands on text row 11 of the net worth block.
    EXPECT_EQ(find(nw, "Net Worth").textRow, 11);
    // 1234.5 + 100 - 300 = 1034.5 rounds up.
    EXPECT_EQ(find(nw, "Age 65 Net Worth").value, "$1,035");

    const auto in = summaryPanelLines(d, 0, 2);
    // Columns 8 and 9 add up to 1000.5 + 2000.
    EXPECT_EQ(find(in, "Total Incoming").value, "$3,001"); // 3000.5
    // In the incoming block the same label keeps the default colour.
    EXPECT_EQ(find(in, "Net Worth").labelColour, 0);
    const auto out = summaryPanelLines(d, 0, 3);
    EXPECT_EQ(find(out, "Taxes").value, "$-40");
    // Total outgoing is 300 plus taxes of -40.4.
    EXPECT_EQ(find(out, "Total Outgoing").value, "$260"); // 259.6
}

// The end figure is the schedule's: EXAMPLE2's schedule closes at age 92 with tax-free savings of
// $6,518,533.50, retirement savings of $25,512,410.00, equity of $228,799.91 and a net worth of
// $32,259,744.00, the pools summed in floats; summed in doubles they give $32,259,743.41.
TEST(SummaryPanel, EndNetWorthIsTheSchedulesFigure) {
    GraphData d;
    GraphRow r{};
    r[0] = 92;
    d.rows.push_back(r);
    d.end_age = 92;
    for (auto* v : {&d.by_age.investment, &d.by_age.tax_free, &d.by_age.retirement, &d.by_age.assets,
                    &d.by_age.equity, &d.by_age.debt})
        v->assign(121, 0);
    d.by_age.tax_free[92] = 6518533.5f;
    d.by_age.retirement[92] = 25512410.0f;
    d.by_age.equity[92] = 228799.91f;
    int seen = 0;
    for (const PanelLine& l : summaryPanelLines(d, 0, 0)) {
        if (!l.centred && (l.label == "Age 92 Net Worth" || l.label == "Net Worth")) {
            // The two labels carry the same end-of-schedule figure.
            EXPECT_EQ(l.value, "$32,259,744") << l.label;
            ++seen;
        }
    }
    // Each of the two labels is found once.
    EXPECT_EQ(seen, 2);
}

TEST(Summary, QuadrantsOfThePane) {
    const Rect pane{0, 0, 1001, 601};
    // The first quadrant ends 6 short of the pane's middle at 501, and 18 short of 301 at the
    // bottom.
    EXPECT_EQ(summaryQuadrant(pane, 1).right, 501 - 6);
    EXPECT_EQ(summaryQuadrant(pane, 1).bottom, 301 - 18);
    EXPECT_EQ(summaryQuadrant(pane, 2).left, 500);
    // The third quadrant starts 6 above the middle at 300 and ends 6 above the pane's bottom.
    EXPECT_EQ(summaryQuadrant(pane, 3).top, 300 - 6);
    EXPECT_EQ(summaryQuadrant(pane, 3).bottom, 601 - 6);
}

TEST(Print, LandscapeFrameOnPortraitPageAndQuarters) {
    // On a portrait page 600 wide the frame is cut to 400 high; a landscape page keeps its full
    // height.
    EXPECT_EQ(printSingleFrame({0, 0, 600, 900}).bottom, 400);
    EXPECT_EQ(printSingleFrame({0, 0, 900, 600}).bottom, 600);
    const Rect q3 = printQuarter({0, 0, 1000, 1080}, kMetrics, 3);
    // The third quarter starts at 506 across and 506 down and ends 6 above 1000.
    EXPECT_EQ(q3.left, 506);
    EXPECT_EQ(q3.top, 500 + 6);
    EXPECT_EQ(q3.bottom, 1000 - 6);
    EXPECT_EQ(printQuarterKind(2), GraphKind::IncomingOutgoing);
}

TEST(Print, TheSummaryPagesCaptionsStandBelowTheQuarters) {
    GraphData d = netWorthData({{100, 50, 50, 0, 0, 0}, {200, 100, 100, 0, 0, 0}, {300, 150, 150, 0, 0, 0}});
    d.header = {"File: PLAN.RET", "Date: today", "Time: now"};
    const Rect page{0, 0, 1000, 1300};
    Scene scene;
    GraphViewState st;
    // All four layouts draw into the same scene, so the count below covers every layout at once.
    for (int layout = 1; layout <= 4; ++layout) {
        st.printLayout = layout;
        drawPrintedGraph(d, st, page, kMetrics, scene);
    }
    const int quartersEnd = printQuarter(page, kMetrics, 4).bottom;
    int captions = 0;
    for (const DrawOp& op : scene.ops)
        if (op.type == DrawOp::Type::Text && (op.text == "Summary" || op.text.rfind("File: ", 0) == 0 ||
                                              op.text.rfind("Date: ", 0) == 0 || op.text.rfind("Time: ", 0) == 0)) {
            ++captions;
            // Each caption starts at or below the bottom of the fourth quarter and fits on the
            // page.
            EXPECT_GE(op.points[0].y, quartersEnd) << op.text;
            EXPECT_LE(op.points[0].y + kMetrics.lineHeight, page.bottom) << op.text;
        }
    // Exactly four captions appear across the four layouts.
    EXPECT_EQ(captions, 4);
}

TEST(Results, GraphDataFromARun) {
    Scenario s;
    s.header.start_age = 60;
    s.header.end_age = 64;
    Account& a = s.accounts.records[0];
    a.name.set("Savings");
    a.kind = static_cast<int16_t>(AccountKind::InvestmentSavings);
    a.initial_amount = 1000;
    a.initial_rate = 10;
    a.access_order.set("1");
    a.group = 2;
    s.addAccountId();
    s.groups.names[2].set("Liquid");
    RunOptions o;
    o.work_files = false;
    o.keep_log = false;
    RecordingPrompt prompt;
    o.prompt = &prompt;
    ProjectionRun run;
    // The run returns 1 for this one-account plan over ages 60 to 64.
    ASSERT_EQ(run.runProjection(s, o), 1);
    const GraphData d = graphDataFromResults(run.results(), s, {"File: x", "Date: y", "Time: z"});
    // One graph row per results row, up to and including the last.
    ASSERT_EQ(static_cast<int>(d.rows.size()), run.results().last_row + 1);
    EXPECT_EQ(d.rows[0][0], 60.0f);
    ASSERT_EQ(d.account_names, std::vector<std::string>{"Savings"});
    // Balances are kept per row and then per account, so row 1's first entry matches the run's
    // figure.
    EXPECT_EQ(d.balances[1][0], run.results().account_balances[1][0]);
    EXPECT_EQ(d.account_groups[0], 2);
    const ChartModel groups = chartModel(d, GraphKind::Groups, 0, 0);
    ASSERT_EQ(groups.series.size(), 1u);
    EXPECT_EQ(groups.series[0].label, "Liquid");
    // The groups chart labels its one series with the group's name, and its values are the group's
    // account balances row by row.
    EXPECT_EQ(groups.series[0].values[2], d.balances[2][0]);
}

} // namespace
