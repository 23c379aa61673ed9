// The graph pane's pointer and key logic on a drawn chart whose geometry is known: rows under the
// pointer, values, read-outs, pie slices, zoom, chart style, legend and the summary's arrow keys.

#include "core/graphs/graph_interaction.h"
#include "core/graphs/graph_scale.h"

#include <gtest/gtest.h>

using namespace ovalune::graphs;

namespace {

// Ages 40..69, one row each; the chart's plot starts at x 100 with 10 pixels per row and maps y 500..100
// to values 0..1000, so a row's column begins at 100 + 10 x row and y = 500 - 0.4 x value.
GraphData agesFortyToSixtyNine() {
    GraphData d;
    for (int age = 40; age <= 69; ++age) {
        GraphRow r{};
        r[0] = static_cast<float>(age);
        d.rows.push_back(r);
        d.balances.emplace_back();
    }
    d.end_age = 69;
    return d;
}

ChartGeometry lineChart(GraphKind kind = GraphKind::NetWorth, Rect frame = {0, 0, 450, 560}, int left = 100,
                        int bottom = 500) {
    ChartGeometry g;
    g.drawn = true;
    g.kind = kind;
    g.plot.frame = frame;
    g.plot.plotLeft = left;
    g.plot.plotBottom = bottom;
    g.plot.plotHeight = 400;
    g.plot.columnWidth = 10;
    g.scale.axisMin = 0;
    g.scale.axisRange = 1000;
    return g;
}

int xOfAge(int age) {
    return 100 + (age - 40) * 10 + 5;
}

struct Pane {
    GraphData data = agesFortyToSixtyNine();
    GraphViewState view;
    GraphPane pane{view, data};
    Pane() {
        view.rowCount = static_cast<float>(data.rows.size());
        pane.setGeometry(0, lineChart());
    }
    void shiftClick(int age, int y) {
        pane.buttonDown(PaneButton::Left, xOfAge(age), y, true);
        pane.buttonUp(true);
    }
    PaneAction applyZoom() { return pane.buttonDown(PaneButton::Right, 0, 0, true); }
};

} // namespace

TEST(GraphInteraction, AmountTexts) {
    const std::pair<std::string, std::string> amounts[] = {
        {"1234.56", "$1,234.56"},  {"-1234", "$-1,234"}, {"1234567", "$1,234,567"},
        {"12 34.5x9", "$1,234.5"}, {"0.00", "$0.00"},    {"999.99", "$999.99"},
    };
    for (const auto& [in, out] : amounts)
        EXPECT_EQ(formatAmount(in), out) << in;
    EXPECT_EQ(formatAmount("1000", true), " $1,000");
    EXPECT_EQ(readoutText(1234.56f), "$1,234.56");
    EXPECT_EQ(readoutText(-1234.56f), "-$1,234.56");
    EXPECT_EQ(readoutText(-0.0f), "$0.00");
}

TEST(GraphInteraction, PointerPlaceRowAndValue) {
    Pane p;
    struct Case {
        int x, y;
        PointerPlace place;
        int row;
        float value;
    };
    const Case cases[] = {
        {100, 500, PointerPlace::Plot, 0, 0},     {105, 300, PointerPlace::Plot, 0, 500},
        {110, 100, PointerPlace::Plot, 1, 1000},  {255, 400, PointerPlace::Plot, 15, 250},
        {400, 450, PointerPlace::Plot, 29, 125}, // the right edge belongs to the last row
        {99, 300, PointerPlace::Elsewhere, 0, 0}, {401, 300, PointerPlace::Elsewhere, 0, 0},
        {200, 99, PointerPlace::Elsewhere, 0, 0}, {200, 501, PointerPlace::Elsewhere, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(p.pane.hitTest(c.x, c.y).place, c.place);
        EXPECT_EQ(p.pane.pointerMoved(c.x, c.y).cursor,
                  c.place == PointerPlace::Plot ? Cursor::Cross : Cursor::Arrow);
        if (c.place == PointerPlace::Plot) {
            EXPECT_EQ(p.pane.rowAt(0, c.x), c.row);
            EXPECT_FLOAT_EQ(p.pane.valueAt(0, c.y), c.value);
        }
    }
}

TEST(GraphInteraction, ValueReadOutAndItsRelease) {
    Pane p;
    const PaneAction down = p.pane.buttonDown(PaneButton::Left, 255, 400, false);
    EXPECT_EQ(down.label, std::vector<std::string>{"$250.00"});
    EXPECT_EQ(down.labelAt, (Point{256, 400}));
    EXPECT_EQ(p.view.pieRow, 15);
    const PaneAction up = p.pane.buttonUp(false);
    EXPECT_TRUE(up.restoreUnderLabel);
    EXPECT_EQ(up.cursor, Cursor::Arrow);
    EXPECT_FALSE(p.pane.buttonUp(false).restoreUnderLabel);
    // A negative value, from a scale that goes below zero.
    ChartGeometry g = lineChart();
    g.scale.axisMin = -1000;
    g.scale.axisRange = 2000;
    p.pane.setGeometry(0, g);
    EXPECT_EQ(p.pane.buttonDown(PaneButton::Right, 150, 480, false).label,
              std::vector<std::string>{"-$900.00"});
    // Nothing while printing, nor over three-dimensional bars.
    p.view.printing = true;
    EXPECT_TRUE(p.pane.buttonDown(PaneButton::Left, 255, 400, false).label.empty());
    p.view.printing = false;
    p.view.style = ChartStyle::Bars3D;
    EXPECT_TRUE(p.pane.buttonDown(PaneButton::Left, 255, 400, false).label.empty());
}

TEST(GraphInteraction, ZoomOnTwoMarksThenBackToAllAges) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "marked 60 then 50" : "marked 50 then 60");
        Pane p;
        const PaneAction first = p.pane.buttonDown(PaneButton::Left, xOfAge(reversed ? 60 : 50), 300, true);
        const int x1 = xOfAge(reversed ? 60 : 50);
        EXPECT_EQ(first.zoomLines, (std::vector<Point>{{x1, 500}, {x1, 300}, {100, 300}}));
        p.pane.buttonUp(true);
        p.pane.buttonDown(PaneButton::Left, xOfAge(reversed ? 50 : 60), 200, true);
        const PaneAction outline = p.pane.buttonUp(true);
        const int x2 = xOfAge(reversed ? 50 : 60);
        EXPECT_EQ(outline.zoomLines, (std::vector<Point>{{x1, 500}, {x1, 200}, {x2, 200}, {x2, 500}}));
        EXPECT_TRUE(p.applyZoom().repaint);
        EXPECT_TRUE(p.view.zoomed);
        EXPECT_EQ(p.view.firstRow, 10); // age 50
        EXPECT_EQ(p.view.rowCount, 11.0f);
        EXPECT_FLOAT_EQ(p.view.zoomTop, 750); // the value under the second click
        EXPECT_EQ(p.view.zoomStartAge, 0);
        EXPECT_EQ(p.view.zoomEndAge, 0);
        // Within the zoom, rows count from the first shown one.
        EXPECT_EQ(p.pane.rowAt(0, 105), 10);
        EXPECT_EQ(p.pane.hitTest(100 + 11 * 10 + 1, 300).place, PointerPlace::Elsewhere);

        p.applyZoom();
        EXPECT_FALSE(p.view.zoomed);
        EXPECT_EQ(p.view.firstRow, 0);
        EXPECT_EQ(p.view.rowCount, 30.0f);
    }
}

TEST(GraphInteraction, ZoomsThatAreRefusedOrTakeTheFirstShownAge) {
    struct Case {
        const char* what;
        std::vector<int> marks;
        float endAge;
        bool zoomed;
        int firstRow;
        float rowCount;
    };
    const Case cases[] = {
        {"less than 2 years", {50, 51}, 69, true, 0, 30},
        {"past the end age", {50, 60}, 55, true, 0, 30},
        {"no mark", {}, 69, false, 0, 30},
        {"only a start mark: first shown age to it", {50}, 69, true, 0, 11},
        {"a third mark clears both", {50, 60, 62}, 69, false, 0, 30},
        {"exactly 2 years", {50, 52}, 69, true, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pane p;
        p.data.end_age = c.endAge;
        for (int age : c.marks)
            p.shiftClick(age, 300);
        p.applyZoom();
        EXPECT_EQ(p.view.zoomed, c.zoomed);
        EXPECT_EQ(p.view.firstRow, c.firstRow);
        EXPECT_EQ(p.view.rowCount, c.rowCount);
        EXPECT_EQ(p.view.zoomStartAge, 0);
        EXPECT_EQ(p.view.zoomEndAge, 0);
    }
    // Shift-click marks only in the line style.
    Pane bars;
    bars.view.style = ChartStyle::FlatBars;
    EXPECT_FALSE(bars.pane.buttonDown(PaneButton::Left, xOfAge(50), 300, true).label.empty());
    EXPECT_EQ(bars.view.zoomStartAge, 0);
}

TEST(GraphInteraction, SwitchingTabsEndsAZoom) {
    Pane p;
    p.shiftClick(50, 300);
    p.shiftClick(60, 300);
    p.applyZoom();
    ASSERT_TRUE(p.view.zoomed);
    p.shiftClick(45, 300);
    p.pane.tabSwitched();
    EXPECT_FALSE(p.view.zoomed);
    EXPECT_EQ(p.view.firstRow, 0);
    EXPECT_EQ(p.view.zoomStartAge, 0);
}

TEST(GraphInteraction, RightDoubleClickCyclesTheStyle) {
    Pane p;
    const ChartStyle expected[] = {ChartStyle::FlatBars, ChartStyle::Bars3D, ChartStyle::Lines};
    for (ChartStyle s : expected) {
        EXPECT_TRUE(p.pane.rightDoubleClick().repaint);
        EXPECT_EQ(p.view.style, s);
    }
    // The release after it is ignored.
    p.pane.buttonDown(PaneButton::Left, 255, 400, false);
    p.pane.rightDoubleClick();
    EXPECT_FALSE(p.pane.buttonUp(false).restoreUnderLabel);

    // With two ages shown it stays a line chart.
    Pane two;
    two.data.rows.resize(2);
    two.data.end_age = 41;
    for (int i = 0; i < 3; ++i) {
        two.pane.rightDoubleClick();
        EXPECT_EQ(two.view.style, ChartStyle::Lines);
    }
}

TEST(GraphInteraction, DoubleClickOpensThePieOfARowAndReturnsKeepingZoomAndStyle) {
    Pane p;
    p.shiftClick(50, 300);
    p.shiftClick(60, 300);
    p.applyZoom();
    p.view.style = ChartStyle::FlatBars;
    // The fourth column of the zoom: row 13, age 53.
    EXPECT_TRUE(p.pane.leftDoubleClick(100 + 3 * 10 + 2, 300).repaint);
    EXPECT_EQ(p.view.graphKind, GraphKind::Pie);
    EXPECT_EQ(p.view.previousKind, GraphKind::NetWorth);
    EXPECT_EQ(p.view.pieRow, 13);
    // The drawing now leaves a pie; a double click outside any plot goes back.
    ChartGeometry pie;
    pie.drawn = true;
    pie.pie = true;
    pie.pieCentreX = 300;
    pie.pieCentreY = 300;
    pie.pieRadius = 100;
    p.pane.setGeometry(0, pie);
    EXPECT_TRUE(p.pane.leftDoubleClick(5, 5).repaint);
    EXPECT_EQ(p.view.graphKind, GraphKind::NetWorth);
    EXPECT_TRUE(p.view.zoomed);
    EXPECT_EQ(p.view.firstRow, 10);
    EXPECT_EQ(p.view.style, ChartStyle::FlatBars);
    // A double click outside the plot of a chart does nothing.
    EXPECT_FALSE(p.pane.leftDoubleClick(5, 5).repaint);
}

TEST(GraphInteraction, PieSliceByAngle) {
    ChartGeometry pie;
    pie.drawn = true;
    pie.pie = true;
    pie.pieCentreX = 300;
    pie.pieCentreY = 300;
    pie.pieRadius = 100;
    pie.cumulative = {0, 10, 30, 30, 60}; // slice C is empty
    pie.sliceNames = {"A", "B", "C", "D"};
    struct Case {
        int x, y;
        int slice; // -1: none
        const char* amount;
    };
    const Case cases[] = {
        {350, 301, 0, "$10.00"}, // just below 3 o'clock: the start of A
        {300, 350, 1, "$20.00"}, // 6 o'clock: a quarter of 60 = 15, inside B (10..30)
        {250, 310, 1, "$20.00"}, // just before 9 o'clock: under 30
        {300, 250, 3, "$30.00"}, // 12 o'clock: three quarters = 45, inside D (30..60)
        {300, 300, 1, "$20.00"}, // the centre: straight down, as a quarter turn
        {300, 401, -1, ""},      // outside the radius
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const auto s = pieSliceAt(pie, c.x, c.y);
        ASSERT_EQ(s.has_value(), c.slice >= 0);
        if (s) {
            EXPECT_EQ(s->index, c.slice);
            EXPECT_EQ(s->name, std::string(1, static_cast<char>('A' + c.slice)));
            EXPECT_EQ(s->amount, c.amount);
        }
    }
    // Pressed on a pie shown in the pane: the two-line label at the pointer.
    Pane p;
    p.view.graphKind = GraphKind::Pie;
    p.view.style = ChartStyle::Bars3D; // a pie answers in any style
    p.pane.setGeometry(0, pie);
    const PaneAction a = p.pane.buttonDown(PaneButton::Left, 300, 250, false);
    EXPECT_EQ(a.label, (std::vector<std::string>{"D", "$30.00"}));
    EXPECT_EQ(a.labelAt, (Point{300, 250}));
}

TEST(GraphInteraction, LegendKeys) {
    Pane p;
    PaneAction a = p.pane.key(PaneKey::L, 0, 0);
    EXPECT_TRUE(a.repaint);
    EXPECT_FALSE(a.eraseBackground);
    EXPECT_TRUE(p.view.legendInFront);
    EXPECT_TRUE(p.pane.key(PaneKey::N, 0, 0).repaint);
    EXPECT_TRUE(p.view.legendHidden);
    EXPECT_FALSE(p.pane.key(PaneKey::N, 0, 0).repaint); // already hidden
    p.pane.key(PaneKey::L, 0, 0);
    EXPECT_FALSE(p.view.legendHidden);
    EXPECT_FALSE(p.view.legendInFront);
    EXPECT_FALSE(p.pane.key(PaneKey::Other, 0, 0).repaint);
    p.view.graphKind = GraphKind::Pie;
    EXPECT_FALSE(p.pane.key(PaneKey::L, 0, 0).repaint);
}

TEST(GraphInteraction, SummaryPointerChartAndArrowKeys) {
    Pane p;
    p.view.summary = true;
    // Chart 1 top-left, chart 2 top-right, chart 3 bottom-right.
    p.pane.setGeometry(1, lineChart(GraphKind::NetWorth, {0, 0, 450, 560}, 100, 500));
    p.pane.setGeometry(2, lineChart(GraphKind::Incoming, {460, 0, 910, 560}, 560, 500));
    p.pane.setGeometry(3, lineChart(GraphKind::Outgoing, {460, 570, 910, 1130}, 560, 1070));
    p.pane.pointerMoved(600, 300);
    EXPECT_EQ(p.view.pointerChart, 2);
    p.pane.pointerMoved(5, 5); // frame of chart 1, outside its plot
    EXPECT_EQ(p.view.pointerChart, 1);
    p.pane.pointerMoved(300, 1000); // the value panel's corner: no chart
    EXPECT_EQ(p.view.pointerChart, 1);

    // A click in chart 3 reads its own scale and redraws the panel.
    const PaneAction click = p.pane.buttonDown(PaneButton::Left, 565, 870, false);
    EXPECT_EQ(click.label, std::vector<std::string>{"$500.00"});
    EXPECT_TRUE(click.redrawPanel);
    EXPECT_EQ(p.view.pieRow, 0);

    struct Case {
        PaneKey key;
        int x, y;
        int pieRow;
        std::optional<Point> moved;
    };
    const Case cases[] = {
        {PaneKey::Right, 255, 300, 16, Point{265, 300}},
        {PaneKey::Left, 255, 300, 14, Point{245, 300}},
        {PaneKey::Left, 105, 300, 0, std::nullopt},   // not before the first row
        {PaneKey::Right, 395, 300, 29, std::nullopt}, // nor past the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x);
        const PaneAction a = p.pane.key(c.key, c.x, c.y);
        EXPECT_EQ(p.view.pieRow, c.pieRow);
        EXPECT_EQ(a.movePointer, c.moved);
        EXPECT_TRUE(a.redrawPanel);
    }
    // Down from chart 2 lands in chart 3 at the same row and height; Up goes back.
    const PaneAction down = p.pane.key(PaneKey::Down, 715, 300);
    ASSERT_TRUE(down.movePointer);
    EXPECT_EQ(*down.movePointer, (Point{715, 870}));
    EXPECT_EQ(p.view.pointerChart, 3);
    const PaneAction up = p.pane.key(PaneKey::Up, 715, 870);
    ASSERT_TRUE(up.movePointer);
    EXPECT_EQ(*up.movePointer, (Point{715, 300}));
    EXPECT_EQ(p.view.pointerChart, 2);
    EXPECT_FALSE(p.pane.key(PaneKey::Up, 715, 300).movePointer); // nothing above chart 2
    // No arrow keys over pies.
    p.view.graphKind = GraphKind::Pie;
    EXPECT_FALSE(p.pane.key(PaneKey::Right, 255, 300).redrawPanel);
}
