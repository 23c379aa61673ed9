/*
 * The pane turns pointer and key events into changes of the shared view state (view_) and into
 * PaneAction requests for repaints, cursors, labels, zoom lines and pointer moves. It reads the
 * ChartGeometry stored by setGeometry after each draw; hitTest, rowAt, valueAt and pieSliceAt map
 * a screen position back to a chart, row, value or slice through that geometry. Zooming takes up
 * to two shift-left clicks that record ages (zoomMark), and a shift-right click that applies or
 * undoes the zoom (applyZoom). buttonUp finishes what the press began: it draws the pending zoom
 * outline or restores what the readout label covered. Its flags readoutShown_, ignoreNextRelease_
 * and zoomOutlinePending_ carry state between the press and the release.
 */
#include "core/graphs/graph_interaction.h"
#include "core/graphs/graph_scale.h"

#include "core/text/format.h"

#include <algorithm>
#include <cmath>

namespace ovalune::graphs {

namespace {

// Used both to mirror angles above the centre and to turn an angle into a share of the cumulative
// total, so the two conversions agree.
constexpr double kFullTurn = 6.28318; // the angle unit the pie is drawn with

// A whole age for the zoom marks; a file's figure far outside any age must not overflow the cast.
int wholeAge(float age) {
    // Truncation goes toward zero, so 37.9 gives 37 and -2.5 gives -2.
    return static_cast<int>(std::trunc(std::clamp(age, -1.0e6f, 1.0e6f)));
}

// All four edges count as inside.
bool inside(const Rect& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

} // namespace

// A negative value gets its sign here and only its magnitude is formatted; -12.5 becomes "-"
// followed by formatAmount of "12.50".
std::string readoutText(float value) {
    if (value < 0.0f)
        return "-" + formatAmount(strFormat("%.2f", static_cast<double>(-value)));
    // + 0.0 turns -0 into 0, so a value on the zero line never reads "$-0.00".
    return formatAmount(strFormat("%.2f", static_cast<double>(value) + 0.0));
}

// No slice when the geometry is not a pie, has no slice bounds, or the point lies beyond the
// radius.
std::optional<PieSlice> pieSliceAt(const ChartGeometry& pie, int x, int y) {
    if (!pie.pie || pie.cumulative.size() < 2)
        return std::nullopt;
    const double dx = x - pie.pieCentreX;
    const double dy = y - pie.pieCentreY;
    double distance = std::sqrt(dx * dx + dy * dy);
    if (distance > pie.pieRadius)
        return std::nullopt;
    // The floor keeps dx / distance defined at the exact centre, where it would be 0 / 0. There dx
    // is 0, so acos gives a quarter turn.
    distance = std::max(distance, 0.5);
    // Angles run clockwise on screen from 3 o'clock, as the slices are drawn; above the centre the
    // arc cosine gives the mirror angle.
    double angle = std::acos(std::clamp(dx / distance, -1.0, 1.0));
    if (y < pie.pieCentreY)
        angle = kFullTurn - angle;
    const std::vector<double>& c = pie.cumulative;
    // Maps the angle into the units of the cumulative sums; with a total of 200, a quarter turn
    // gives a target of 50.
    const double target = angle / kFullTurn * c.back();
    const std::size_t n = c.size() - 1;
    std::size_t j = 0;
    // Slice j spans c[j]..c[j+1]. With c = {0, 50, 150, 200} and a target of 120, c[1] = 50 is
    // below 120 but c[2] = 150 is not, so slice 1 is chosen.
    while (j < n && c[j + 1] < target)
        ++j;
    // A target past the last bound wraps to the first slice.
    if (j == n)
        j = 0;
    PieSlice slice;
    slice.index = static_cast<int>(j);
    slice.name = j < pie.sliceNames.size() ? pie.sliceNames[j] : std::string();
    // The amount is the slice's own width, not its running sum.
    slice.amount = formatAmount(strFormat("%.2f", c[j + 1] - c[j]));
    return slice;
}

// ---- GraphPane ------------------------------------------------------------------------------------

void GraphPane::setGeometry(int chart, const ChartGeometry& geometry) {
    // Indices outside the stored charts are ignored.
    if (chart >= 0 && chart < static_cast<int>(charts_.size()))
        charts_[static_cast<std::size_t>(chart)] = geometry;
}

// With 40 rows, firstRow 35 and rowCount 10, only 5 rows are counted, so first plus count never
// passes the row total.
int GraphPane::shownRows() const {
    const int all = static_cast<int>(data_.rows.size());
    if (!view_.zoomed)
        return all;
    const int first = std::clamp(view_.firstRow, 0, all);
    return std::clamp(static_cast<int>(view_.rowCount), 0, all - first);
}

bool GraphPane::plotChart(int chart) const {
    const ChartGeometry& g = geometry(chart);
    return g.drawn && !g.pie;
}

PointerHit GraphPane::hitTest(int x, int y) const {
    // The single view tests only chart 0; the summary tests charts 1..3.
    const int first = view_.summary ? 1 : 0;
    const int last = view_.summary ? 3 : 0;
    // A pie or plot hit returns at once. Otherwise the last chart whose frame holds the point is
    // reported, with its place left at the default.
    PointerHit framed;
    for (int c = first; c <= last; ++c) {
        const ChartGeometry& g = geometry(c);
        if (!g.drawn)
            continue;
        if (g.pie) {
            const double dx = x - g.pieCentreX, dy = y - g.pieCentreY;
            if (std::sqrt(dx * dx + dy * dy) <= g.pieRadius)
                return {PointerPlace::Pie, c};
        } else {
            const PlotFrame& p = g.plot;
            // The right edge is derived from the shown columns, not from the stored frame.
            const int right = p.plotLeft + p.columnWidth * shownRows();
            if (x >= p.plotLeft && x <= right && y >= p.plotBottom - p.plotHeight && y <= p.plotBottom)
                return {PointerPlace::Plot, c};
        }
        if (inside(g.plot.frame, x, y))
            framed.chart = c;
    }
    return framed;
}

int GraphPane::rowAt(int chart, int x) const {
    const PlotFrame& p = geometry(chart).plot;
    // first is a valid row index even when the view's firstRow is out of range, and last is never
    // below it.
    const int first = std::clamp(view_.firstRow, 0, std::max(0, static_cast<int>(data_.rows.size()) - 1));
    const int last = std::max(first, first + shownRows() - 1);
    if (p.columnWidth <= 0)
        return first;
    // The right edge of the last column belongs to that column, not to one past it.
    const int row = (x + p.columnWidth - p.plotLeft) / p.columnWidth + view_.firstRow - 1;
    return std::clamp(row, first, last);
}

float GraphPane::valueAt(int chart, int y) const {
    const ChartGeometry& g = geometry(chart);
    if (g.plot.plotHeight <= 0)
        return g.scale.axisMin;
    // Inverse of the plot mapping. With plotBottom 300, plotHeight 200, axisMin 0 and axisRange
    // 1000, y = 200 reads 500.
    return static_cast<float>(g.plot.plotBottom - y) / static_cast<float>(g.plot.plotHeight) *
               g.scale.axisRange +
           g.scale.axisMin;
}

float GraphPane::rowAge(int row) const {
    if (row < 0 || row >= static_cast<int>(data_.rows.size()))
        return 0;
    // Column 0 of a row holds its age. An out-of-range row gives 0, which the zoom code reads as
    // no mark.
    return data_.rows[static_cast<std::size_t>(row)][0];
}

void GraphPane::clearMarks() {
    // An age of 0 stands for no mark in zoomMark and applyZoom.
    view_.zoomStartAge = 0;
    view_.zoomEndAge = 0;
    zoomOutlinePending_ = false;
}

void GraphPane::unzoom() {
    view_.zoomed = false;
    clearMarks();
    view_.firstRow = 0;
    view_.rowCount = static_cast<float>(data_.rows.size());
}

void GraphPane::tabSwitched() {
    unzoom();
    readoutShown_ = false;
    ignoreNextRelease_ = false;
}

PaneAction GraphPane::pointerMoved(int x, int y) {
    const PointerHit hit = hitTest(x, y);
    // On the summary, chart 0 means no chart was hit, so pointerChart keeps the last chart
    // touched.
    if (view_.summary && hit.chart != 0)
        view_.pointerChart = hit.chart;
    PaneAction a;
    a.cursor = hit.place == PointerPlace::Elsewhere ? Cursor::Arrow : Cursor::Cross;
    return a;
}

PaneAction GraphPane::leftDoubleClick(int x, int y) {
    PaneAction a;
    const PointerHit hit = hitTest(x, y);
    // previousKind is saved so that a second double-click anywhere closes the pie again.
    if (!pieShown() && hit.place == PointerPlace::Plot) {
        // On the summary tab all three charts become pies of the row clicked.
        view_.previousKind = view_.graphKind;
        view_.graphKind = GraphKind::Pie;
        view_.pieRow = rowAt(hit.chart, x);
        a.cursor = Cursor::Arrow;
        a.repaint = true;
    } else if (pieShown()) {
        view_.graphKind = view_.previousKind;
        a.repaint = true;
    }
    return a;
}

PaneAction GraphPane::buttonDown(PaneButton button, int x, int y, bool shift) {
    // Shift with the right button applies or undoes the zoom before the printing and bar-style
    // checks.
    if (button == PaneButton::Right && shift)
        return applyZoom();
    PaneAction a;
    if (view_.printing)
        return a;
    // Three-dimensional bars stand in front of the plot grid, so positions there mean nothing.
    if (view_.style == ChartStyle::Bars3D && !pieShown())
        return a;
    const PointerHit hit = hitTest(x, y);
    if (hit.place == PointerPlace::Pie) {
        if (const auto slice = pieSliceAt(geometry(hit.chart), x, y)) {
            a.label = {slice->name, slice->amount};
            a.labelAt = {x, y};
            readoutShown_ = true;
        }
        return a;
    }
    if (hit.place != PointerPlace::Plot)
        return a;
    const GraphKind kind = geometry(hit.chart).kind;
    // Zoom marks are taken only in the line style or on the IncomingOutgoing kind; any other
    // shift-click gives a plain readout.
    if (shift && button == PaneButton::Left &&
        (view_.style == ChartStyle::Lines || kind == GraphKind::IncomingOutgoing))
        return zoomMark(hit.chart, x, y);
    // The clicked column also becomes the panel's row on the summary.
    view_.pieRow = rowAt(hit.chart, x);
    a.label = {readoutText(valueAt(hit.chart, y))};
    a.labelAt = {x + 1, y};
    a.redrawPanel = view_.summary;
    readoutShown_ = true;
    return a;
}

PaneAction GraphPane::zoomMark(int chart, int x, int y) {
    PaneAction a;
    const PlotFrame& p = geometry(chart).plot;
    // A click after both marks are set clears them instead of adding a third.
    if (view_.zoomStartAge != 0 && view_.zoomEndAge != 0) {
        clearMarks();
        a.repaint = true;
        return a;
    }
    const int age = wholeAge(rowAge(rowAt(chart, x)));
    // zoomTop follows each mark; a refused zoom keeps the axis topped at this value.
    view_.zoomTop = valueAt(chart, y);
    if (view_.zoomStartAge == 0) {
        view_.zoomStartAge = age;
        firstMark_ = {x, y};
        markChart_ = chart;
        // Guide lines from the plot bottom up to the click, then across to the plot's left edge.
        a.zoomLines = {{x, p.plotBottom}, {x, y}, {p.plotLeft, y}};
        return a;
    }
    // The outline joining the two marks is drawn on the release, in buttonUp.
    view_.zoomEndAge = age;
    zoomOutlinePending_ = true;
    pendingOutlineEnd_ = {x, y};
    return a;
}

PaneAction GraphPane::applyZoom() {
    PaneAction a;
    a.repaint = true;
    if (view_.zoomed) {
        unzoom();
        return a;
    }
    // Marks given right to left are swapped.
    if (view_.zoomStartAge != 0 && view_.zoomEndAge != 0 && view_.zoomStartAge > view_.zoomEndAge)
        std::swap(view_.zoomStartAge, view_.zoomEndAge);
    if (view_.zoomStartAge == 0) {
        unzoom();
        return a;
    }
    // Every row is shown until the zoom takes effect.
    view_.zoomed = true;
    view_.firstRow = 0;
    view_.rowCount = static_cast<float>(data_.rows.size());
    int start = view_.zoomStartAge;
    int end = view_.zoomEndAge;
    // With a single mark, the zoom runs from the first row's age up to the mark.
    if (end == 0) {
        end = start;
        start = wholeAge(rowAge(0));
    }
    // A refused zoom keeps the flag, so the value axis is topped at zoomTop over the rows shown.
    if (end - start < 2 || end > wholeAge(data_.end_age)) {
        clearMarks();
        return a;
    }
    const int rows = static_cast<int>(data_.rows.size());
    // If the rows start at age 30, a zoom from 45 to 60 gives firstRow 15 and 16 rows, capped by
    // the rows that remain.
    const int first = std::clamp(start - wholeAge(rowAge(0)), 0, std::max(0, rows - 1));
    view_.firstRow = first;
    view_.rowCount = static_cast<float>(std::min(end - start + 1, rows - first));
    clearMarks();
    return a;
}

PaneAction GraphPane::buttonUp(bool shift) {
    PaneAction a;
    // Swallows the release that follows a right double-click, which sets this flag.
    if (ignoreNextRelease_) {
        ignoreNextRelease_ = false;
        return a;
    }
    if (repaintOnRelease_) {
        repaintOnRelease_ = false;
        a.repaint = true;
    }
    if (shift && zoomOutlinePending_) {
        const int bottom = geometry(markChart_).plot.plotBottom;
        // The outline goes up from the bottom at the first mark, across at the second mark's
        // height, and down to the bottom. It uses the plot bottom of the chart the first mark was
        // made on.
        a.zoomLines = {{firstMark_.x, bottom},
                       {firstMark_.x, pendingOutlineEnd_.y},
                       {pendingOutlineEnd_.x, pendingOutlineEnd_.y},
                       {pendingOutlineEnd_.x, bottom}};
        zoomOutlinePending_ = false;
    } else if (readoutShown_) {
        a.restoreUnderLabel = true;
        a.cursor = Cursor::Arrow;
        readoutShown_ = false;
    }
    return a;
}

PaneAction GraphPane::rightDoubleClick() {
    PaneAction a;
    if (pieShown())
        view_.graphKind = view_.previousKind;
    // Cycles through the three styles, and closes a shown pie first.
    view_.style = static_cast<ChartStyle>((static_cast<int>(view_.style) + 1) % 3);
    // Bars need at least three columns to be told apart from lines.
    if (shownRows() < 3)
        view_.style = ChartStyle::Lines;
    a.repaint = true;
    ignoreNextRelease_ = true;
    return a;
}

PaneAction GraphPane::key(PaneKey k, int pointerX, int pointerY) {
    PaneAction a;
    if (view_.summary) {
        if (pieShown())
            return a;
        const PointerHit hit = hitTest(pointerX, pointerY);
        if (hit.place != PointerPlace::Plot)
            return a;
        const PlotFrame& p = geometry(hit.chart).plot;
        const int row = rowAt(hit.chart, pointerX);
        if (k == PaneKey::Left || k == PaneKey::Right) {
            const int step = k == PaneKey::Right ? 1 : -1;
            // Steps one column, kept within the shown rows. The pointer moves one column width
            // only when the row actually changed.
            int to = row + step;
            const int first = view_.zoomed ? view_.firstRow : 0;
            int last = first + shownRows() - 1;
            // Nor past the row of the scenario's end age.
            while (last > first && rowAge(last) > std::trunc(data_.end_age))
                --last;
            to = std::clamp(to, first, std::max(first, last));
            view_.pieRow = to;
            a.redrawPanel = true;
            if (to != row)
                a.movePointer = Point{pointerX + step * p.columnWidth, pointerY};
            return a;
        }
        if (k == PaneKey::Up || k == PaneKey::Down) {
            // The chart above or below by the stored frames; of several, the one most in line.
            const Rect& from = p.frame;
            int best = 0, bestOverlap = -1;
            for (int c = 1; c <= 3; ++c) {
                if (c == hit.chart || !plotChart(c))
                    continue;
                const Rect& f = geometry(c).plot.frame;
                // A one-pixel tolerance lets a frame that shares an edge count as above or below.
                const bool placed = k == PaneKey::Down ? f.top >= from.bottom - 1 : f.bottom <= from.top + 1;
                if (!placed)
                    continue;
                // The horizontal overlap width; the widest overlap wins.
                const int overlap = std::min(f.right, from.right) - std::max(f.left, from.left);
                if (overlap > bestOverlap) {
                    best = c;
                    bestOverlap = overlap;
                }
            }
            if (best == 0)
                return a;
            // The same row and the same height in the plot of the other chart.
            const PlotFrame& q = geometry(best).plot;
            const int column = row - view_.firstRow;
            // The pointer keeps the same fraction of plot height: a quarter of the way up a plot
            // 160 high lands 40 pixels above its bottom, at the centre of the same column.
            const double height = p.plotHeight > 0 ? double(p.plotBottom - pointerY) / p.plotHeight : 0.0;
            a.movePointer = Point{q.plotLeft + column * q.columnWidth + q.columnWidth / 2,
                                  q.plotBottom - static_cast<int>(height * q.plotHeight)};
            view_.pointerChart = best;
            a.redrawPanel = true;
            return a;
        }
        return a;
    }
    if (pieShown())
        return a;
    // L shows the legend and moves it between front and back, repainting without erasing; N hides
    // it only while it is shown.
    if (k == PaneKey::L) {
        view_.legendHidden = false;
        view_.legendInFront = !view_.legendInFront;
        a.repaint = true;
        a.eraseBackground = false;
    } else if (k == PaneKey::N && !view_.legendHidden) {
        view_.legendHidden = true;
        a.repaint = true;
    }
    return a;
}

} // namespace ovalune::graphs
