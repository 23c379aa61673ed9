/*
 * Turns a GraphData into a Scene of self-contained drawing operations. chartModel picks which row
 * columns, account balances or group sums become series; valueRange and computeAxisScale size the
 * value axis; drawChart then lays out axes, labels and legend and draws lines, flat bars or 3D
 * bars, or hands pies to drawPie. drawGraph, drawSummary and drawPrintedGraph are the entry
 * points. They write the quadrant, printing, summary, kind and title fields of a shared
 * GraphViewState, which drawChart reads after settleRows has clamped its rows. Each returns a
 * ChartGeometry recording where the plot, scale or pie landed, and summaryPanelLines supplies the
 * figures for the summary panel.
 */
#include "core/graphs/graph_draw.h"

#include "core/engine/deflator.h"
#include "core/text/format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovalune::graphs {

namespace {

// Pie angles are a slice's cumulative share of the total times this constant; they are passed to
// the Pie op as a start and a span.
constexpr double kFullTurn = 6.28318;

// Indexed by series colour numbers through colourEntry, which clamps any index into 0..11, so
// colour numbers above 11 all reuse the last entry.
constexpr std::array<Rgb, 12> kColours{{{0, 0, 0},
                                        {0, 0, 255},
                                        {255, 0, 0},
                                        {255, 255, 0},
                                        {170, 0, 255},
                                        {0, 255, 0},
                                        {136, 0, 72},
                                        {10, 85, 85},
                                        {255, 170, 0},
                                        {255, 68, 255},
                                        {52, 255, 255},
                                        {100, 100, 100}}};

// Assumes a fixed-width font: characters times charWidth, so "Summary" at a charWidth of 8 is 56
// pixels wide.
int textWidth(const TextMetrics& m, const std::string& t) {
    return static_cast<int>(t.size()) * m.charWidth;
}

// "$ in today's dollars (age 58)" over a chart, or "$ today's (age 58)" where the long form would run
// past the chart's edge and lose its age.
std::string dollarsCaption(const TextMetrics& m, const std::string& label, int room) {
    // `room` is in pixels. With a 27-character label and a charWidth of 7, the long form is 29
    // characters, or 203 pixels; if `room` is 200, the brief form is used.
    const std::string full = "$ " + label;
    return textWidth(m, full) <= room ? full : "$ " + briefDollarsLabel(label);
}

// Appends drawing operations; every helper leaves a self-contained op, so nothing carries over between
// operations the way a selected pen or brush would.
class Ops {
public:
    // Holds only a reference, so the Scene must outlive the Ops. Several Ops may wrap one Scene at
    // once (drawSummary, drawFramedBox), and their operations interleave in call order.
    explicit Ops(Scene& s) : s_(s) {}

    void line(Point a, Point b, Rgb c, int width) { polyline({a, b}, c, width); }
    // `line` reaches here as a two-point polyline; the points are moved into the op, and no fill
    // is set.
    void polyline(std::vector<Point> pts, Rgb c, int width) {
        DrawOp op;
        op.type = DrawOp::Type::Polyline;
        op.penColour = c;
        op.penWidth = width;
        op.points = std::move(pts);
        s_.ops.push_back(std::move(op));
    }
    // Always filled; the outline uses the pen colour at DrawOp's default width.
    void polygon(std::vector<Point> pts, Rgb outline, Rgb fill) {
        DrawOp op;
        op.type = DrawOp::Type::Polygon;
        op.penColour = outline;
        op.fill = true;
        op.fillColour = fill;
        op.points = std::move(pts);
        s_.ops.push_back(std::move(op));
    }
    // Stores the two corners, top-left then bottom-right. The pen and fill switches are
    // independent, which lets fillRect draw a fill with no outline.
    void rect(Rect r, bool pen, Rgb outline, bool fill, Rgb fillColour, int width = 1) {
        DrawOp op;
        op.type = DrawOp::Type::Rect;
        op.pen = pen;
        op.penColour = outline;
        op.penWidth = width;
        op.fill = fill;
        op.fillColour = fillColour;
        op.points = {{r.left, r.top}, {r.right, r.bottom}};
        s_.ops.push_back(std::move(op));
    }
    void fillRect(Rect r, Rgb c) { rect(r, false, c, true, c); }
    // The circle is given by its bounding square, radius pixels from the centre on each side; it
    // is always filled.
    void ellipse(Point centre, int radius, bool pen, Rgb outline, Rgb fill) {
        DrawOp op;
        op.type = DrawOp::Type::Ellipse;
        op.pen = pen;
        op.penColour = outline;
        op.fill = true;
        op.fillColour = fill;
        op.points = {{centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius}};
        s_.ops.push_back(std::move(op));
    }
    // Same bounding square as ellipse. The outline is always entry 0, and `start` and `span` are
    // in the same angle units drawPie computes.
    void pie(Point centre, int radius, double start, double span, Rgb fill) {
        DrawOp op;
        op.type = DrawOp::Type::Pie;
        op.penColour = colourEntry(0);
        op.fill = true;
        op.fillColour = fill;
        op.points = {{centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius}};
        op.startAngle = start;
        op.spanAngle = span;
        s_.ops.push_back(std::move(op));
    }
    // `opaque` sets both opaque and fill, so the background `bg` is painted only when the text is
    // opaque.
    void text(int x, int y, std::string t, Rgb c, bool opaque = false, Rgb bg = kTextBackground,
              FontRole font = FontRole::Graph) {
        DrawOp op;
        op.type = DrawOp::Type::Text;
        op.penColour = c;
        op.points = {{x, y}};
        op.text = std::move(t);
        op.font = font;
        op.opaque = opaque;
        op.fill = opaque;
        op.fillColour = bg;
        s_.ops.push_back(std::move(op));
    }
    // Affects the ops that follow until an Unclip; drawChart pairs the two around the data so the
    // axes and legend are not clipped.
    void clip(Rect r) {
        DrawOp op;
        op.type = DrawOp::Type::Clip;
        op.pen = false;
        op.points = {{r.left, r.top}, {r.right, r.bottom}};
        s_.ops.push_back(std::move(op));
    }
    void unclip() {
        DrawOp op;
        op.type = DrawOp::Type::Unclip;
        op.pen = false;
        s_.ops.push_back(std::move(op));
    }

    Scene& scene() { return s_; }

private:
    Scene& s_;
};

// The three kinds charting yearly flows; chartModel sets leaveOutLastRow for them, so drawLines
// stops one row short of the closing row.
bool isFlowKind(GraphKind k) {
    return k == GraphKind::IncomingOutgoing || k == GraphKind::Incoming || k == GraphKind::Outgoing;
}

// A series label and the GraphRow column it reads.
struct ColumnSeries {
    const char* label;
    int column;
};

// Colours are numbered from 1 in list order. For IncomingOutgoing, "Incoming" gets colour 1 from
// column 7 and "Outgoing" gets colour 2 from column 11. Each series holds one value per data row.
void addColumns(ChartModel& m, const GraphData& data, std::initializer_list<ColumnSeries> list) {
    int s = 0;
    for (const ColumnSeries& c : list) {
        ChartSeries cs;
        cs.label = c.label;
        cs.colour = s + 1;
        cs.values.reserve(data.rows.size());
        for (const GraphRow& r : data.rows)
            cs.values.push_back(r[static_cast<std::size_t>(c.column)]);
        m.series.push_back(std::move(cs));
        ++s;
    }
}

// Half-open: range(0, 3) is {0, 1, 2}; it is empty when from >= to.
std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

// `first` is raised to 0, and `count` is cut to the accounts left and to kMaxAccountsPerChart,
// never below 0. With 10 accounts, first 8 and count 5, two series are made, with colours 1 and 2.
// Balance rows too short for an account read 0, and every series counts toward both the axis
// maximum and minimum.
void addAccounts(ChartModel& m, const GraphData& data, int first, int count) {
    const int accounts = static_cast<int>(data.account_names.size());
    first = std::max(first, 0);
    count = std::clamp(std::min(count, accounts - first), 0, kMaxAccountsPerChart);
    for (int a = first; a < first + count; ++a) {
        ChartSeries cs;
        cs.label = data.account_names[static_cast<std::size_t>(a)];
        cs.colour = a - first + 1;
        for (const auto& row : data.balances)
            cs.values.push_back(static_cast<std::size_t>(a) < row.size() ? row[static_cast<std::size_t>(a)]
                                                                         : 0.0f);
        m.series.push_back(std::move(cs));
    }
    m.maxOver = m.minOver = range(0, static_cast<int>(m.series.size()));
}

// Column x of a row is the age under it; rows beyond the data read as 0.
float rowValue(const std::vector<float>& v, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < v.size() ? v[static_cast<std::size_t>(row)] : 0.0f;
}

// Truncates toward zero: 12.9 gives 12 and -2.7 gives -2. Row counts and pixel sizes taken from
// floats go through here.
int truncInt(double v) {
    return static_cast<int>(std::trunc(v));
}

// The shown rows: all of them unless zoomed.
void settleRows(const GraphData& data, GraphViewState& st) {
    if (!st.zoomed) {
        st.firstRow = 0;
        st.rowCount = static_cast<float>(data.rows.size());
    }
    const int rows = static_cast<int>(data.rows.size());
    st.firstRow = std::clamp(st.firstRow, 0, std::max(rows - 1, 0));
    if (st.rowCount > static_cast<float>(rows - st.firstRow))
        st.rowCount = static_cast<float>(rows - st.firstRow);
    if (st.rowCount < 0)
        st.rowCount = 0;
    if (st.rowCount < 3.0f)
        st.style = ChartStyle::Lines;
}

// Quadrants 2 and 3 chart Incoming and Outgoing, and any other quadrant charts NetWorth;
// quadrantCaption follows the same mapping.
GraphKind quadrantKind(int quadrant) {
    return quadrant == 2 ? GraphKind::Incoming : quadrant == 3 ? GraphKind::Outgoing : GraphKind::NetWorth;
}

const char* quadrantCaption(int quadrant) {
    return quadrant == 2 ? "Incoming" : quadrant == 3 ? "Outgoing" : "Net Worth";
}

// Holds references only; `st` is not const because settleRows and drawAxisLabels' callers write
// into the view state.
struct DrawContext {
    const GraphData& data;
    GraphViewState& st;
    const TextMetrics& m;
    Ops& ops;
    bool compact; // a summary quadrant or a print quarter
};

// Draws eleven horizontal grid lines gridStep apart and one vertical line at each row boundary,
// then the two axes at width 2 over them. In 3D the back plane sits d = 1.3 column widths right
// and up, so with a columnWidth of 20, d is 26, and each grid line runs diagonally from the front
// edge to the back plane and across it.
void drawAxes(const DrawContext& c, const PlotFrame& f, float rowCount, bool threeD) {
    const Rgb black = colourEntry(0), grid = colourEntry(11);
    const int right = f.plotLeft + f.plotWidth;
    const int top = f.plotBottom - f.plotHeight;
    const int d = threeD ? truncInt(1.3 * f.columnWidth) : 0;
    const int rows = truncInt(rowCount);
    for (int i = 0; i <= 10; ++i) {
        const int y = f.plotBottom - i * f.gridStep;
        if (threeD) {
            c.ops.line({f.plotLeft, y}, {f.plotLeft + d, y - d}, grid, 1);
            c.ops.line({f.plotLeft + d, y - d}, {right + d, y - d}, grid, 1);
        } else {
            c.ops.line({f.plotLeft, y}, {right, y}, grid, 1);
        }
    }
    for (int i = 1; i <= rows; ++i) {
        const int x = f.plotLeft + i * f.columnWidth;
        if (threeD) {
            c.ops.line({x + d, f.plotBottom - d}, {x + d, top - d}, grid, 1);
            c.ops.line({x, f.zeroY}, {x + d, f.zeroY - d}, grid, 1);
        } else {
            c.ops.line({x, f.plotBottom}, {x, top}, grid, 1);
        }
    }
    if (threeD) {
        c.ops.line({f.plotLeft + d, f.plotBottom - d}, {f.plotLeft + d, top - d}, grid, 1);
        c.ops.line({f.plotLeft + d, f.zeroY - d}, {right + d, f.zeroY - d}, grid, 1);
    }
    c.ops.line({f.plotLeft, f.zeroY}, {right, f.zeroY}, black, 2);
    c.ops.line({f.plotLeft, f.plotBottom}, {f.plotLeft, top}, black, 2);
    for (int i = 0; i <= 10; ++i) {
        const int y = f.plotBottom - i * f.gridStep;
        c.ops.line({f.plotLeft - f.tick, y}, {f.plotLeft + f.tick, y}, black, 1);
    }
    for (int i = 1; i <= rows; ++i) {
        const int x = f.plotLeft + i * f.columnWidth;
        c.ops.line({x, f.zeroY + f.tick / 2}, {x, f.zeroY - f.tick}, black, 1);
    }
}

// Labels every stride-th of the eleven grid steps, each value being axisMin + i * axisStep,
// right-aligned left of the tick. s.axisMax ends at the last value labelled: with stride 3 the
// labels fall at i = 0, 3, 6 and 9, so axisMax becomes axisMin + 9 * axisStep. Labels are opaque
// on screen only. Age labels run every ageStride rows inside the range settleRows kept, nudged
// left by halfCharsLeft half characters.
void drawAxisLabels(const DrawContext& c, const PlotFrame& f, AxisScale& s) {
    const Rgb black = colourEntry(0);
    const bool opaque = !c.st.printing;
    const int stride = valueLabelStride(f);
    for (int i = 0; i <= 10; i += stride) {
        const float v = s.axisMin + static_cast<float>(i) * s.axisStep;
        const std::string t = valueAxisLabel(v);
        const int x = f.plotLeft - static_cast<int>(t.size()) * f.charWidth - f.tick - f.columnWidth / 4 - 1;
        const int y = f.plotBottom - c.m.textHeight / 2 - i * f.gridStep;
        c.ops.text(x, y, t, black, opaque);
        s.axisMax = v;
    }
    if (!c.data.amounts_label.empty()) {
        const int top = f.plotBottom - f.plotHeight;
        const int x = f.plotLeft + f.tick + 2;
        c.ops.text(x, top - c.m.textHeight - 2,
                   dollarsCaption(c.m, c.data.amounts_label, f.frame.right - 2 - x), black, opaque);
    }
    const int ageStride = ageLabelStride(f, c.st.rowCount);
    const int last = c.st.firstRow + truncInt(c.st.rowCount);
    for (int r = c.st.firstRow; r < last; r += ageStride) {
        const AgeLabel a = ageAxisLabel(c.data.rows[static_cast<std::size_t>(r)][0]);
        const int x = rowToX(f, c.st.firstRow, r) - a.halfCharsLeft * f.charWidth / 2;
        c.ops.text(x, f.plotBottom + f.tick / 2 + 1, a.text, black, opaque);
    }
}

// Width is the widest label plus one character plus the 1.5-character swatch; with 12 characters
// at a charWidth of 8, that is 96 + 8 + 12 = 116. The box is right-aligned one character plus 15
// pixels inside the frame and starts one line below its top.
Rect legendBox(const ChartModel& model, const PlotFrame& f) {
    std::size_t widest = 0;
    for (const ChartSeries& s : model.series)
        widest = std::max(widest, s.label.size());
    const int width = static_cast<int>(widest) * f.charWidth + f.charWidth + (3 * f.charWidth) / 2;
    Rect r;
    r.left = f.frame.right - width - f.charWidth - 15;
    r.right = r.left + width;
    r.top = f.frame.top + f.lineHeight;
    r.bottom = f.frame.top + (static_cast<int>(model.series.size()) + 1) * f.lineHeight;
    return r;
}

// Fills the background for n lines, then for each series its line band, a swatch in the series
// colour textHeight tall and centred in the line, and the label two characters in. The framed box
// height comes from n * lh, not from box.bottom.
void drawLegend(const DrawContext& c, const ChartModel& model, const Rect& box) {
    const int lh = c.m.lineHeight, cw = c.m.charWidth;
    const int n = static_cast<int>(model.series.size());
    c.ops.fillRect({box.left - 3, box.top - 2, box.right, box.top + n * lh + 3}, kButtonFace);
    for (int i = 0; i < n; ++i) {
        const ChartSeries& s = model.series[static_cast<std::size_t>(i)];
        const int y = c.m.lineHeight * (i + 1) + box.top - lh;
        c.ops.fillRect({box.left - 3, y, box.right, y + lh}, kButtonFace);
        c.ops.rect({box.left, y + (lh - c.m.textHeight) / 2, box.left + (3 * cw) / 2,
                    y + (lh - c.m.textHeight) / 2 + c.m.textHeight},
                   true, colourEntry(0), true, colourEntry(s.colour));
        c.ops.text(box.left + 2 * cw, y, s.label, colourEntry(0));
    }
    drawFramedBox(c.ops.scene(), box.left - 4, box.top - 3, box.width() + 4, n * lh + 6, true);
}

// Pens are 8 wide in print and 2 on screen. `last` is inclusive, one lower again for flow charts.
// A step with draw off ends the current run and starts a new one, and runs of a single point are
// not drawn.
void drawLines(const DrawContext& c, const ChartModel& model, const PlotFrame& f, const AxisScale& s) {
    const int width = c.st.printing ? 8 : 2;
    int last = c.st.firstRow + truncInt(c.st.rowCount) - 1;
    if (model.leaveOutLastRow)
        --last;
    for (const ChartSeries& series : model.series) {
        const std::vector<PenStep> steps = lineSeriesSteps(series.values, f, s, c.st.firstRow, last);
        std::vector<Point> run;
        for (const PenStep& p : steps) {
            if (!p.draw) {
                if (run.size() > 1)
                    c.ops.polyline(run, colourEntry(series.colour), width);
                run.clear();
            }
            run.push_back(p.at);
        }
        if (run.size() > 1)
            c.ops.polyline(run, colourEntry(series.colour), width);
    }
}

// For each row the values are ranked by size with barOrder, largest first. Flat bars are drawn in
// that order, so smaller bars land over larger ones and stay visible. In 3D, rank 0 gets the
// deepest offset in bar3dBox and is drawn first, at the back. For zoomed 3D account charts, tops
// above the plot are cut at it so the lid stays inside.
void drawBars(const DrawContext& c, const ChartModel& model, const PlotFrame& f, const AxisScale& s,
              bool threeD) {
    const int n = static_cast<int>(model.series.size());
    const int last = c.st.firstRow + truncInt(c.st.rowCount);
    const bool cutTop = threeD && c.st.zoomed && model.kind == GraphKind::Accounts;
    const int topY = f.plotBottom - f.plotHeight;
    std::vector<float> values(static_cast<std::size_t>(n));
    for (int r = c.st.firstRow; r < last; ++r) {
        for (int i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] =
                rowValue(model.series[static_cast<std::size_t>(i)].values, r);
        const std::vector<int> order = barOrder(values);
        const int x = rowToX(f, c.st.firstRow, r);
        for (int rank = 0; rank < n; ++rank) {
            const int si = order[static_cast<std::size_t>(rank)];
            const float v = values[static_cast<std::size_t>(si)];
            const Rgb colour = colourEntry(model.series[static_cast<std::size_t>(si)].colour);
            int y = valueToY(f, s, v);
            if (!threeD) {
                c.ops.rect({x, y, x + f.columnWidth, f.zeroY}, true, colourEntry(0), true, colour);
                continue;
            }
            if (cutTop && y < topY)
                y = topY;
            const Bar3D b = bar3dBox(x, y, f.zeroY, f.columnWidth, rank, n, v >= 0.0f);
            c.ops.polygon({b.front.begin(), b.front.end()}, colourEntry(0), colour);
            c.ops.polygon({b.side.begin(), b.side.end()}, colourEntry(0), colour);
            c.ops.polygon({b.top.begin(), b.top.end()}, colourEntry(0), colour);
        }
    }
}

// header[0] goes on the highest of the three lines and header[2] on the lowest. Under a pie the
// lines start 8 pixels in; otherwise they are centred on the frame less the 9 pixels drawGraph
// takes off a full-size box.
void drawHeaderLines(const DrawContext& c, const Rect& frame, bool underPie) {
    for (int k = 3; k >= 1; --k) {
        const std::string& t = c.data.header[static_cast<std::size_t>(3 - k)];
        const int y = frame.bottom - k * c.m.lineHeight - (underPie ? 10 : 9);
        const int x = underPie ? frame.left + 8 : (frame.left + frame.right - 9) / 2 - textWidth(c.m, t) / 2;
        c.ops.text(x, y, t, colourEntry(0));
    }
}

// The frame of the whole graph and its captions, after the chart.
void drawCaptions(const DrawContext& c, const Rect& frame, bool pie) {
    // A single printed graph takes its title at the top of the frame; a printed quarter takes it
    // on the frame's last line. Printed graphs get no header lines here.
    if (c.st.printing) {
        if (c.st.printLayout == 0) {
            const std::string& t = c.st.graphTitle;
            c.ops.text((frame.left + frame.right) / 2 - textWidth(c.m, t) / 2, frame.top, t, colourEntry(0));
        } else {
            const std::string& t = c.st.graphTitle;
            c.ops.text((frame.left + frame.right) / 2 - textWidth(c.m, t) / 2, frame.bottom - c.m.lineHeight,
                       t, colourEntry(0));
        }
        return;
    }
    // Screen summary quadrants show their caption, and a full graph shows the three header lines.
    if (c.compact) {
        const std::string t = quadrantCaption(c.st.quadrant);
        c.ops.text((frame.left + frame.right) / 2 - textWidth(c.m, t) / 2, frame.bottom - c.m.lineHeight - 8,
                   t, colourEntry(0));
    } else {
        drawHeaderLines(c, frame, pie);
    }
}

// Shows one row as slices of the model's series from firstSlice on, with negative values as empty
// slices. A legend with percentages (none for IncomingOutgoing) is drawn only outside compact
// views, and the pie is centred to its right. Slice angles are cumulative sums over the total:
// with cumulative 0, 300 and 1000, the first slice spans 0.3 of a turn and reads 30.00%. The
// cumulative sums, names, centre and radius go back in the geometry.
ChartGeometry drawPie(const DrawContext& c, const ChartModel& model, const Rect& frame) {
    ChartGeometry g;
    g.drawn = true;
    g.pie = true;
    g.kind = model.kind;
    const int lh = c.m.lineHeight, cw = c.m.charWidth;
    // The pie row is clamped, so a stale pieRow from a longer data set still names a real row.
    const int row = std::clamp(c.st.pieRow, 0, std::max(static_cast<int>(c.data.rows.size()) - 1, 0));
    const PieSlices slices = pieSlices(model, row);
    const int n = static_cast<int>(slices.names.size());
    const double total = slices.total();
    g.cumulative = slices.cumulative;
    g.sliceNames = slices.names;

    const bool percentages = model.kind != GraphKind::IncomingOutgoing;
    int legendWidth = 0;
    if (!c.compact) {
        std::size_t widest = 0;
        for (const std::string& s : slices.names)
            widest = std::max(widest, s.size() + 1);
        // Each name gets one leading space plus two characters for the swatch and margin;
        // percentages add the width of the widest percentage text, and the legend is at least the
        // width of the "Total = " line.
        legendWidth = static_cast<int>(widest) * cw + 2 * cw;
        const std::string totalLine = "Total = " + formatAmount(strFormat("%.2f", total));
        if (percentages) {
            legendWidth += textWidth(c.m, "%100.00%");
            legendWidth = std::max(legendWidth, textWidth(c.m, totalLine) + 2 * cw);
        }
        const int rows = n + (percentages ? 1 : 0);
        const int left = frame.left + cw;
        const int top = frame.top + lh;
        g.pieLegend = {left, top, left + legendWidth, top + rows * lh};
        c.ops.fillRect({left - 3, top - 2, left + legendWidth, top + rows * lh + 3}, kButtonFace);
        for (int j = 0; j < n; ++j) {
            const int y = top + j * lh;
            const auto ju = static_cast<std::size_t>(j);
            c.ops.rect({left, y + (lh - c.m.textHeight) / 2, left + (3 * cw) / 2,
                        y + (lh - c.m.textHeight) / 2 + c.m.textHeight},
                       true, colourEntry(0), true, colourEntry(slices.colours[ju]));
            c.ops.text(left + (3 * cw) / 2, y, " " + slices.names[ju], colourEntry(0));
            if (percentages) {
                const double pct =
                    total > 0 ? (slices.cumulative[ju + 1] - slices.cumulative[ju]) / total * 100.0 : 0.0;
                const std::string t = strFormat("% 6.2f%%", pct);
                c.ops.text(left + legendWidth - textWidth(c.m, t) - cw / 2, y, t, colourEntry(0));
            }
        }
        if (percentages)
            c.ops.text(left + cw / 2, top + n * lh, totalLine, colourEntry(0));
        drawFramedBox(c.ops.scene(), left - 4, top - 3, legendWidth + 4, rows * lh + 6, true);
    }

    // Shifted right by half the legend width so that the pie and legend share the frame.
    const int cx = (frame.left + frame.right) / 2 + legendWidth / 2;
    const int cy = (frame.top + frame.bottom) / 2 - (c.compact ? lh : 0);
    // Compact quadrants size from the frame alone; a full graph gives up three quarters of the
    // legend width. Three lines are then taken off for the captions, with a radius of at least 1
    // pixel.
    const int r0 = c.compact ? std::min(frame.height(), frame.width()) / 2 + lh
                             : std::min(frame.height(), frame.width() - (3 * legendWidth) / 4) / 2;
    const int radius = std::max(r0 - 3 * lh, 1);
    const int shadow = c.compact ? 2 : 4;
    g.pieCentreX = cx;
    g.pieCentreY = cy;
    g.pieRadius = radius;
    // The shadow appears once anything is positive, but slices are drawn only when the total
    // exceeds 10.
    if (total > 0)
        c.ops.ellipse({cx + shadow, cy + shadow}, radius, false, kPieShadow, kPieShadow);
    if (total > 10) {
        if (slices.nonEmpty() == 1) {
            for (int j = 0; j < n; ++j) {
                const auto ju = static_cast<std::size_t>(j);
                if (slices.cumulative[ju] != slices.cumulative[ju + 1]) {
                    // Two half pies: one sector of a full turn has no edge to start from.
                    c.ops.pie({cx, cy}, radius, 0.0, std::numbers::pi, colourEntry(slices.colours[ju]));
                    c.ops.pie({cx, cy}, radius, std::numbers::pi, std::numbers::pi,
                              colourEntry(slices.colours[ju]));
                }
            }
        } else {
            for (int j = 0; j < n; ++j) {
                const auto ju = static_cast<std::size_t>(j);
                if (slices.cumulative[ju] == slices.cumulative[ju + 1])
                    continue;
                // Angles come from the cumulative share: a slice from 250 to 500 out of 1000 runs
                // from a quarter to half of kFullTurn.
                const double a0 = kFullTurn * slices.cumulative[ju] / total;
                const double a1 = kFullTurn * slices.cumulative[ju + 1] / total;
                const Point p0{static_cast<int>(std::lround(cx + radius * std::cos(a0))),
                               static_cast<int>(std::lround(cy + radius * std::sin(a0)))};
                const Point p1{static_cast<int>(std::lround(cx + radius * std::cos(a1))),
                               static_cast<int>(std::lround(cy + radius * std::sin(a1)))};
                // A slice so thin that both rounded edge points land on the same pixel is skipped.
                if (p0 == p1)
                    continue;
                c.ops.pie({cx, cy}, radius, a0, a1 - a0, colourEntry(slices.colours[ju]));
            }
        }
    }
    c.ops.text(cx - 3 * cw, cy + radius + shadow,
               pieAgeCaption(c.data.rows.empty() ? 0.0f : c.data.rows[static_cast<std::size_t>(row)][0]),
               colourEntry(0));
    if (!c.data.amounts_label.empty()) {
        // Above the pie, clear of the legend on the left: the slices' amounts are read from the legend's
        // total and the read-out, so the pie says what they are as the axis of every other chart does.
        const std::string t = dollarsCaption(c.m, c.data.amounts_label, frame.width() - 4);
        const int x = c.compact ? cx - textWidth(c.m, t) / 2 : frame.right - 9 - cw - textWidth(c.m, t);
        c.ops.text(x, c.compact ? frame.top + 3 : frame.top + lh / 2, t, colourEntry(0));
    }
    return g;
}

// Shown as two lines centred in the frame, the first one line above its middle.
const std::array<std::string, 2> kNoGroupsText{"This plan has no account groups.",
                                                "Put accounts in groups (Account Groups) to chart them here."};

// One chart (or its pie) into `frame`; the frame box and captions are drawn by the caller's step.
ChartGeometry drawChart(const DrawContext& c, GraphKind kind, const Rect& frame) {
    GraphViewState& st = c.st;
    ChartGeometry g;
    g.kind = kind;
    settleRows(c.data, st);
    const bool pie = kind == GraphKind::Pie;
    // A pie charts the kind shown before it: in an on-screen summary quadrant it is the quadrant's
    // kind, and otherwise it is previousKind. A Pie model falls back to NetWorth.
    const GraphKind modelKind =
        pie ? (c.compact && !st.printing ? quadrantKind(st.quadrant) : st.previousKind) : kind;
    const ChartModel model = chartModel(c.data, modelKind == GraphKind::Pie ? GraphKind::NetWorth : modelKind,
                                        st.firstAccount, st.accountCount);
    // With nothing to show, the geometry keeps drawn off and only a plot layout sized for zero
    // rows.
    if (c.data.rows.empty() || st.rowCount < 1.0f) {
        g.plot = layoutPlot(frame, c.m, 0, c.compact, st.printing);
        return g;
    }
    if (pie)
        return drawPie(c, model, frame);
    if (modelKind == GraphKind::Groups && model.series.empty()) {
        // With no group to draw, an axis would read "$1, $0, $0": the chart says why it is empty instead.
        g.plot = layoutPlot(frame, c.m, 0, c.compact, st.printing);
        for (int line = 0; line < 2; ++line) {
            const std::string& text = kNoGroupsText[static_cast<std::size_t>(line)];
            c.ops.text(frame.left + (frame.width() - textWidth(c.m, text)) / 2,
                       frame.top + frame.height() / 2 + (line - 1) * c.m.lineHeight, text, colourEntry(0));
        }
        return g;
    }

    PlotFrame f = layoutPlot(frame, c.m, st.rowCount, c.compact, st.printing);
    const bool threeD = st.style == ChartStyle::Bars3D;
    if (threeD) {
        // The back plane stands 1.3 columns to the right of the front: the columns make room for it so
        // the deepest bars stay inside the frame.
        const float room = static_cast<float>(frame.right - (f.plotLeft + 2 * c.m.charWidth));
        // With 700 pixels of room and 40 rows, each column is 700 / 41.3, or 16 pixels, and the
        // plot is 640 pixels wide, leaving the back plane's depth inside the frame.
        f.columnWidth = std::max(truncInt(room / (st.rowCount + 1.3f)), 0);
        f.plotWidth = truncInt(static_cast<float>(f.columnWidth) * st.rowCount);
    }
    ValueRange vr = valueRange(model, st.firstRow, st.rowCount);
    // A zoom sets only the top of the scale; the minimum still comes from the data.
    if (st.zoomed)
        vr.max = st.zoomTop;
    AxisScale s = computeAxisScale(vr.min, vr.max);
    // zeroY must be set before the axes, since the horizontal axis and the bars' bases sit on it.
    f.zeroY = valueToY(f, s, 0.0f);
    drawAxes(c, f, st.rowCount, threeD);
    drawAxisLabels(c, f, s);

    // The legend box is placed whenever a legend shows. legendInFront draws it after the data so
    // it covers the bars; otherwise the data is drawn over it.
    const bool legend = !c.compact && !st.legendHidden && !model.series.empty();
    if (legend)
        f.legend = legendBox(model, f);
    if (legend && !st.legendInFront)
        drawLegend(c, model, f.legend);
    // Only zoomed screen views clip the data to the plot; print relies on cutTop and the scale.
    const bool clip = st.zoomed && !st.printing;
    if (clip)
        c.ops.clip({f.plotLeft, f.plotBottom - f.plotHeight + 1, f.plotLeft + f.plotWidth, f.plotBottom});
    if (st.style == ChartStyle::Lines)
        drawLines(c, model, f, s);
    else
        drawBars(c, model, f, s, threeD);
    if (clip)
        c.ops.unclip();
    if (legend && st.legendInFront)
        drawLegend(c, model, f.legend);

    g.drawn = true;
    g.plot = f;
    g.scale = s;
    return g;
}

// The box is at most 34 characters wide and 12.5 lines tall, centred in the area, and at least 4
// pixels below its top. Each PanelLine's textRow is 1-based. With bandingDarker, coloured labels
// are written twice, one pixel apart, to thicken them. Negative values use entry 2.
void drawPanel(const GraphData& data, const GraphViewState& st, const Rect& area, const TextMetrics& m,
               Ops& ops) {
    const int lh = m.lineHeight, cw = m.charWidth;
    const int width = std::min(area.width() - 16, 34 * cw);
    const int height = 12 * lh + lh / 2;
    const int left = area.left + (area.width() - width) / 2;
    const int top = area.top + std::max((area.height() - height) / 2, 4);
    drawFramedBox(ops.scene(), left, top, width, height, true);
    ops.fillRect({left + 2, top + 2, left + width - 2, top + height - 2}, kButtonFace);
    if (data.rows.empty())
        return;
    // Rows are known to be non-empty here, so the upper clamp bound is at least 0.
    const int row = std::clamp(st.pieRow, 0, static_cast<int>(data.rows.size()) - 1);
    for (const PanelLine& p : summaryPanelLines(data, row, st.pointerChart)) {
        const int y = top + lh / 4 + (p.textRow - 1) * lh;
        const Rgb lc = colourEntry(p.labelColour);
        if (p.centred) {
            ops.text(left + width / 2 - textWidth(m, p.label) / 2, y, p.label, lc);
            continue;
        }
        ops.text(left + cw, y, p.label, lc);
        if (st.bandingDarker && p.labelColour != 0)
            ops.text(left + cw, y + 1, p.label, lc);
        if (!p.value.empty())
            ops.text(left + width - cw - textWidth(m, p.value), y, p.value,
                     p.negative ? colourEntry(2) : colourEntry(0));
    }
}

} // namespace

// Out-of-range entries clamp to 0 or 11, never reading past the table.
Rgb colourEntry(int entry) {
    return kColours[static_cast<std::size_t>(std::clamp(entry, 0, 11))];
}

// Pie has no title of its own; drawPrintedGraph titles a pie's quarter by the kind it stands for.
std::string graphTitle(GraphKind kind) {
    switch (kind) {
    case GraphKind::NetWorth:
        return "NET WORTH";
    case GraphKind::IncomingOutgoing:
        return "INCOMING / OUTGOING";
    case GraphKind::Incoming:
        return "INCOMING";
    case GraphKind::Outgoing:
        return "OUTGOING";
    case GraphKind::Accounts:
        return "ACCOUNTS";
    case GraphKind::Groups:
        return "GROUPS";
    case GraphKind::Pie:
        return "";
    }
    return "";
}

// A non-empty curves_title overrides `kind`: the chart becomes Accounts with that title, starting
// at the first account whatever firstAccount says. For the column kinds the total is the only
// series that sets the maximum, while its parts, which can dip below it, set the minimum.
// firstSlice 1 keeps the total out of the pie. Group charts skip names of one character or fewer
// and sum the balances of accounts assigned to each group, up to kMaxAccountsPerChart series.
ChartModel chartModel(const GraphData& data, GraphKind kind, int firstAccount, int accountCount) {
    ChartModel m;
    m.kind = kind;
    m.title = graphTitle(kind);
    if (!data.curves_title.empty()) {
        m.kind = GraphKind::Accounts;
        m.title = data.curves_title;
        addAccounts(m, data, 0, kMaxAccountsPerChart);
        return m;
    }
    switch (kind) {
    case GraphKind::NetWorth:
    case GraphKind::Pie:
        addColumns(m, data,
                   {{"Net Worth", 6},
                    {"Investment Accounts", 1},
                    {"Tax-free Accounts", 2},
                    {"Retirement Accounts", 3},
                    {"Asset Accounts", 4},
                    {"Equity", 5}});
        m.maxOver = {0};
        m.minOver = range(0, 6);
        m.firstSlice = 1;
        break;
    case GraphKind::IncomingOutgoing:
        addColumns(m, data, {{"Incoming", 7}, {"Outgoing", 11}});
        m.maxOver = m.minOver = {0, 1};
        break;
    case GraphKind::Incoming:
        addColumns(m, data,
                   {{"Total Incoming", 7},
                    {"Deposits", 8},
                    {"Taxable Income", 9},
                    {"Non Taxable Income", 10},
                    {"Loans", 16},
                    {"Assets", 18},
                    {"Equity", 17}});
        m.maxOver = {0};
        // Only the first five series (total through Loans) set the minimum; Assets and Equity do
        // not.
        m.minOver = range(0, 5);
        m.firstSlice = 1;
        break;
    case GraphKind::Outgoing:
        addColumns(m, data,
                   {{"Total Outgoing", 11},
                    {"Withdrawals", 12},
                    {"Interest Paid", 14},
                    {"Other/Loan/Mortgage", 19},
                    {"Taxes Paid", 13},
                    {"Penalties Paid", 15}});
        m.maxOver = {0};
        m.minOver = range(0, 6);
        m.firstSlice = 1;
        break;
    case GraphKind::Accounts:
        addAccounts(m, data, firstAccount, accountCount);
        break;
    case GraphKind::Groups: {
        int s = 0;
        for (int g = 0; g < kGraphGroups && s < kMaxAccountsPerChart; ++g) {
            const std::string& name = data.group_names[static_cast<std::size_t>(g)];
            if (name.size() <= 1)
                continue;
            ChartSeries cs;
            cs.label = name;
            cs.colour = ++s;
            for (const auto& row : data.balances) {
                float sum = 0;
                for (std::size_t a = 0; a < row.size() && a < data.account_groups.size(); ++a)
                    if (data.account_groups[a] == g)
                        sum += row[a];
                cs.values.push_back(sum);
            }
            m.series.push_back(std::move(cs));
        }
        m.maxOver = m.minOver = range(0, static_cast<int>(m.series.size()));
        break;
    }
    }
    // Computed before the Pie fallback below; Pie is not a flow kind, so the result is the same.
    m.leaveOutLastRow = isFlowKind(m.kind);
    if (m.kind == GraphKind::Pie)
        m.kind = GraphKind::NetWorth;
    return m;
}

// Starts from ValueRange's defaults. Only the series listed in maxOver can raise the maximum and
// only those in minOver can lower the minimum. Rows past a series' data read 0 and take part as
// zeros.
ValueRange valueRange(const ChartModel& m, int firstRow, float rowCount) {
    ValueRange r;
    const int last = firstRow + truncInt(rowCount);
    for (int row = firstRow; row < last; ++row) {
        for (int i : m.maxOver)
            r.max = std::max(r.max, rowValue(m.series[static_cast<std::size_t>(i)].values, row));
        for (int i : m.minOver)
            r.min = std::min(r.min, rowValue(m.series[static_cast<std::size_t>(i)].values, row));
    }
    return r;
}

// Bubble sort on absolute value, largest first, keeping index order on ties: values {3, -5, 1}
// give {1, 0, 2}.
std::vector<int> barOrder(const std::vector<float>& values) {
    std::vector<int> order = range(0, static_cast<int>(values.size()));
    auto mag = [&](int i) { return std::fabs(values[static_cast<std::size_t>(i)]); };
    for (std::size_t pass = 0; pass + 1 < order.size(); ++pass)
        for (std::size_t j = 0; j + 1 < order.size() - pass; ++j)
            if (mag(order[j + 1]) > mag(order[j]))
                std::swap(order[j], order[j + 1]);
    return order;
}

// Each bar is 1.3 / n of a column deep, and rank r is pushed back by n - r - 1 depths, up and to
// the right. With n = 2 and a columnWidth of 20, the depth is 13 and rank 0 is offset 13 while
// rank 1 sits at the front. A positive bar's lid is at its top and a negative one's at its bottom;
// the lid polygon repeats its first point to close.
Bar3D bar3dBox(int x, int y, int zeroY, int columnWidth, int rank, int n, bool positive) {
    const int o = truncInt(static_cast<double>(n - rank - 1) * 1.3 / n * columnWidth);
    const int d = truncInt(1.3 / n * columnWidth);
    const int l = x + o, r = x + columnWidth + o;
    const int top = y - o, bottom = zeroY - o;
    const int lid = positive ? top : bottom;
    Bar3D b;
    b.front = {{{l, top}, {r, top}, {r, bottom}, {l, bottom}}};
    b.side = {{{r, top}, {r + d, top - d}, {r + d, bottom - d}, {r, bottom}}};
    b.top = {{{l, lid}, {r, lid}, {r + d, lid - d}, {l + d, lid - d}, {l, lid}}};
    return b;
}

// One step per row with a value. A step draws only when the previous row had a value and the two
// are not both zero or both on the zero line. The first row, the row after a gap and flat
// stretches along zero all become pen moves, so nothing is drawn over the axis.
std::vector<PenStep> lineSeriesSteps(const std::vector<float>& values, const PlotFrame& f, const AxisScale& s,
                                     int firstRow, int lastRow) {
    std::vector<PenStep> steps;
    for (int r = firstRow; r <= lastRow; ++r) {
        const float v = rowValue(values, r);
        // A curve with no value at a row (a plan set beside one of other ages) leaves a gap there.
        if (std::isnan(v))
            continue;
        const Point p{rowToX(f, firstRow, r), valueToY(f, s, v)};
        bool draw = false;
        if (r > firstRow && !std::isnan(rowValue(values, r - 1))) {
            const float prev = rowValue(values, r - 1);
            const bool zeros = prev == 0.0f && v == 0.0f;
            const bool onZeroLine = steps.back().at.y == f.zeroY && p.y == f.zeroY;
            draw = !zeros && !onZeroLine;
        }
        steps.push_back({p, draw});
    }
    return steps;
}

// Counts the slices whose cumulative sum changes, which are the ones with a positive value.
int PieSlices::nonEmpty() const {
    int n = 0;
    for (std::size_t j = 0; j + 1 < cumulative.size(); ++j)
        if (cumulative[j] != cumulative[j + 1])
            ++n;
    return n;
}

// `cumulative` holds one more entry than there are names and starts at 0. Values 200, -50 and 300
// give 0, 200, 200 and 500, so the middle slice is empty.
PieSlices pieSlices(const ChartModel& m, int row) {
    PieSlices p;
    p.cumulative.push_back(0.0);
    for (std::size_t i = static_cast<std::size_t>(m.firstSlice); i < m.series.size(); ++i) {
        const float v = rowValue(m.series[i].values, row);
        p.cumulative.push_back(p.cumulative.back() + (v > 0.0f ? static_cast<double>(v) : 0.0));
        p.names.push_back(m.series[i].label);
        p.colours.push_back(m.series[i].colour);
    }
    return p;
}

// Compact whenever state.quadrant is 1 or more, or for a printed quarter. drawSummary leaves
// quadrant at 4, so a full graph needs it back below 1. On screen, a full graph's box is drawn 9
// pixels narrower and shorter than the frame. Captions are drawn only when there are rows.
ChartGeometry drawGraph(const GraphData& data, GraphViewState& state, Rect frame, const TextMetrics& m,
                        Scene& out) {
    Ops ops(out);
    const bool compact = state.quadrant >= 1 || (state.printing && state.printLayout != 0);
    DrawContext c{data, state, m, ops, compact};
    const GraphKind kind = compact && !state.printing && state.graphKind != GraphKind::Pie
                               ? quadrantKind(state.quadrant)
                               : state.graphKind;
    if (!state.printing) {
        if (compact)
            drawFramedBox(out, frame.left, frame.top, frame.width(), frame.height(), true);
        else
            drawFramedBox(out, frame.left, frame.top, frame.width() - 9, frame.height() - 9, true);
    }
    ChartGeometry g = drawChart(c, kind, frame);
    if (!data.rows.empty())
        drawCaptions(c, frame, g.pie);
    return g;
}

// w2 is the larger half for odd sizes: for a pane 801 wide, quadrant 1 ends at left + 395 and
// quadrant 2 starts at left + 400. Top quadrants end 18 pixels above the middle, and the lower
// ones start 6 above it.
Rect summaryQuadrant(const Rect& pane, int quadrant) {
    const int w = pane.width(), h = pane.height();
    const int w2 = w - w / 2, h2 = h - h / 2;
    const int l = pane.left, t = pane.top;
    switch (quadrant) {
    case 1:
        return {l, t, l + w2 - 6, t + h2 - 18};
    case 2:
        return {l + w / 2, t, l + w - 6, t + h2 - 18};
    case 3:
        return {l + w / 2, t + h / 2 - 6, l + w - 6, t + h - 6};
    default:
        return {l, t + h / 2 - 6, l + w2 - 6, t + h - 6};
    }
}

// Quadrants 1 to 3 are charted through drawGraph with state.quadrant set to each in turn; the
// figures panel takes quadrant 4. state.summary and state.quadrant stay set on return.
std::array<ChartGeometry, 3> drawSummary(const GraphData& data, GraphViewState& state, Rect pane,
                                         const TextMetrics& m, Scene& out) {
    std::array<ChartGeometry, 3> g;
    state.summary = true;
    for (int q = 1; q <= 3; ++q) {
        state.quadrant = q;
        g[static_cast<std::size_t>(q - 1)] = drawGraph(data, state, summaryQuadrant(pane, q), m, out);
    }
    state.quadrant = 4;
    Ops ops(out);
    drawPanel(data, state, summaryQuadrant(pane, 4), m, ops);
    return g;
}

// The Age is on text row 1, the block heading on row 2, the items from row 3, the dollars heading
// on row 10, the net worth on row 11 and the end age's net worth on row 12. pointerChart 2 and 3
// list the incoming and outgoing columns with a total summed here in doubles, and any other value
// lists the positions. A value is flagged negative if it is negative or rounds below zero.
std::vector<PanelLine> summaryPanelLines(const GraphData& data, int row, int pointerChart) {
    std::vector<PanelLine> lines;
    if (data.rows.empty())
        return lines;
    row = std::clamp(row, 0, static_cast<int>(data.rows.size()) - 1);
    const GraphRow& r = data.rows[static_cast<std::size_t>(row)];
    const int age = truncInt(r[0]);
    // Whole dollars: the value is rounded half up, then formatted with grouping.
    auto amount = [](double v) { return formatAmount(strFormat("%ld", roundHalfUp(v))); };
    auto add = [&](std::string label, double v, int colour, int textRow) {
        lines.push_back({std::move(label), amount(v), colour, false, roundHalfUp(v) < 0 || v < 0, textRow});
    };
    lines.push_back({"Age", strFormat("%d", age), 0, false, false, 1});

    // The positions of an age: the per-age values of a run, or the row's opening columns from a file.
    // The net worth is summed as the run sums it, in floats and in the run's order, so that it is the
    // schedule's figure to the dollar: a sum in doubles differs from it in the last digit at millions.
    struct Position {
        float investment, taxFree, retirement, assets, equity, debt;
        float netWorth() const { return investment + taxFree + retirement + equity + assets - debt; }
    };
    // Uses the per-age values when the whole age indexes both the investment and debt arrays;
    // otherwise it takes columns 1 to 5 of the given row, with no debt.
    auto positionAt = [&](int wholeAge, const GraphRow& fallback) {
        const auto& b = data.by_age;
        if (wholeAge >= 0 && static_cast<std::size_t>(wholeAge) < b.investment.size() &&
            static_cast<std::size_t>(wholeAge) < b.debt.size()) {
            const auto a = static_cast<std::size_t>(wholeAge);
            return Position{b.investment[a], b.tax_free[a], b.retirement[a], b.assets[a], b.equity[a], b.debt[a]};
        }
        return Position{fallback[1], fallback[2], fallback[3], fallback[4], fallback[5], 0.0f};
    };
    const Position p = positionAt(age, r);

    if (pointerChart == 2) {
        lines.push_back({"Incoming", "", 0, true, false, 2});
        const double total = static_cast<double>(r[8]) + r[9] + r[10] + r[16] + r[18] + r[17];
        add("Deposits", r[8], 2, 3);
        add("Taxable Income", r[9], 3, 4);
        add("Non-Taxable Income", r[10], 4, 5);
        add("Loans", r[16], 5, 6);
        add("Income From Assets", r[18], 6, 7);
        add("Income From Equity", r[17], 7, 8);
        add("Total Incoming", total, 1, 9);
    } else if (pointerChart == 3) {
        lines.push_back({"Outgoing", "", 0, true, false, 2});
        const double total = static_cast<double>(r[12]) + r[14] + r[19] + r[13] + r[15];
        add("Withdrawals", r[12], 2, 3);
        add("Interest Paid", r[14], 3, 4);
        add("Other", r[19], 4, 5);
        add("Taxes", r[13], 5, 6);
        add("Penalties", r[15], 6, 7);
        add("Total Outgoing", total, 1, 8);
    } else {
        lines.push_back({"Net Worth", "", 0, true, false, 2});
        add("Investment Savings", p.investment, 2, 3);
        add("Tax Free Savings", p.taxFree, 3, 4);
        add("Retirement Savings", p.retirement, 4, 5);
        // The assets line shows assets net of debt, which is how debt reaches the panel.
        add("Assets", static_cast<double>(p.assets) - p.debt, 5, 6);
        add("Equity", p.equity, 6, 7);
    }
    const bool netWorthBlock = pointerChart != 2 && pointerChart != 3;
    add("Net Worth", p.netWorth(), netWorthBlock ? 1 : 0, 11);

    const int endAge = truncInt(data.end_age);
    const Position e = positionAt(endAge, data.rows.back());
    // The format width follows the age's digits: 9 uses "%1d" and 65 uses "%2d".
    const char* fmt = endAge < 10    ? "Age %1d Net Worth"
                      : endAge < 100 ? "Age %2d Net Worth"
                                     : "Age %3d Net Worth";
    add(strFormat(fmt, endAge), e.netWorth(), 0, 12);
    // Row 10 is free in every block: the figures say what dollars they are, just above the net worths.
    if (!data.amounts_label.empty())
        lines.push_back({dollarsHeading(data.amounts_label), "", 0, true, false, 10});
    return lines;
}

// For a portrait page the height is cut to w * w / h, so a 600 by 800 frame becomes 600 by 450.
// The product is taken in long long so large page sizes cannot overflow int.
Rect printSingleFrame(const Rect& pageFrame) {
    Rect f = pageFrame;
    const int w = f.width(), h = f.height();
    if (w <= h && h > 0)
        f.bottom = f.top + static_cast<int>(static_cast<long long>(w) * w / h);
    return f;
}

// Five lines are kept clear at the page bottom. Layout 1 is top-left, 2 top-right and 3
// bottom-right, and any other value is bottom-left, with 6-pixel gutters and the top quarters
// ending 18 pixels above the middle.
Rect printQuarter(const Rect& pageFrame, const TextMetrics& m, int layout) {
    Rect p = pageFrame;
    p.bottom -= 5 * m.lineHeight;
    const int w = p.width(), h = p.height();
    switch (layout) {
    case 1:
        return {p.left, p.top, p.left + w / 2 - 6, p.top + h / 2 - 18};
    case 2:
        return {p.left + w / 2 + 6, p.top, p.right - 6, p.top + h / 2 - 18};
    case 3:
        return {p.left + w / 2 + 6, p.top + h / 2 + 6, p.right - 6, p.bottom - 6};
    default:
        return {p.left, p.top + h / 2 + 6, p.left + w / 2 - 6, p.bottom - 6};
    }
}

// Matches printQuarter's placements: each layout number names both the quarter and its chart kind.
GraphKind printQuarterKind(int layout) {
    switch (layout) {
    case 1:
        return GraphKind::NetWorth;
    case 2:
        return GraphKind::IncomingOutgoing;
    case 3:
        return GraphKind::Outgoing;
    default:
        return GraphKind::Incoming;
    }
}

// Leaves state.printing set on return. Layout 0 prints one graph on a landscape-shaped frame.
// Other layouts are clamped to 1..4 and print one double-bordered quarter, with layout 4 also
// writing the summary heading and header lines. The kind (or, for a pie, previousKind) and the
// title are swapped in for the draw and restored afterwards.
ChartGeometry drawPrintedGraph(const GraphData& data, GraphViewState& state, Rect pageFrame,
                               const TextMetrics& m, Scene& out) {
    state.printing = true;
    if (state.printLayout == 0)
        return drawGraph(data, state, printSingleFrame(pageFrame), m, out);

    Ops ops(out);
    const int layout = std::clamp(state.printLayout, 1, 4);
    const Rect q = printQuarter(pageFrame, m, layout);
    if (layout == 4) {
        // The quarters end five lines above the page frame's bottom; these four lines fill that strip
        // (measured from the raised bottom they would be written over the lower quarters).
        const int bottom = pageFrame.bottom;
        const int centre = (pageFrame.left + pageFrame.right) / 2;
        ops.text(centre - textWidth(m, "Summary") / 2, bottom - 4 * m.lineHeight - 9, "Summary", colourEntry(0));
        for (int k = 3; k >= 1; --k) {
            const std::string& t = data.header[static_cast<std::size_t>(3 - k)];
            ops.text(centre - textWidth(m, t) / 2, bottom - k * m.lineHeight - 9, t, colourEntry(0));
        }
    }
    ops.rect(q, true, colourEntry(0), false, kWhite);
    ops.rect({q.left + 1, q.top + 1, q.right - 1, q.bottom - 1}, true, colourEntry(0), false, kWhite);
    // A pie stays a pie; each quarter shows its own kind.
    const GraphKind saved = state.graphKind, savedPrevious = state.previousKind;
    const std::string savedTitle = state.graphTitle;
    const GraphKind kind = printQuarterKind(layout);
    if (state.graphKind == GraphKind::Pie)
        state.previousKind = kind;
    else
        state.graphKind = kind;
    state.graphTitle = graphTitle(kind);
    ChartGeometry g = drawGraph(data, state, q, m, out);
    state.graphKind = saved;
    state.previousKind = savedPrevious;
    state.graphTitle = savedTitle;
    return g;
}

// The shadow is two grey strips 4 pixels wide along the right and bottom. The white and grey lines
// outside and inside the black rectangle give the box its bevel.
void drawFramedBox(Scene& out, int x, int y, int w, int h, bool withShadow) {
    Ops ops(out);
    const Rgb grey = colourEntry(11), black = colourEntry(0);
    if (withShadow) {
        ops.fillRect({x + w, y + 4, x + w + 4, y + h + 4}, grey);
        ops.fillRect({x + 4, y + h, x + w + 4, y + h + 4}, grey);
    }
    ops.polyline({{x - 1, y + h}, {x - 1, y - 1}, {x + w, y - 1}}, kWhite, 1);
    ops.polyline({{x + 1, y + h - 1}, {x + 1, y + 1}, {x + w - 1, y + 1}}, grey, 1);
    ops.rect({x, y, x + w, y + h}, true, black, false, kWhite);
    ops.polyline({{x + w - 1, y + 1}, {x + w - 1, y + h - 1}, {x + 1, y + h - 1}}, kWhite, 1);
    ops.polyline({{x + w - 2, y + 2}, {x + w - 2, y + h - 2}, {x + 2, y + h - 2}}, grey, 1);
}

// The box is the text plus one character of margin each side; right-aligned, it ends at x. It uses
// the Label font on the button-face colour.
void drawValueLabel(Scene& out, const TextMetrics& m, int x, int y, const std::string& text,
                    bool rightAligned) {
    Ops ops(out);
    const int w = static_cast<int>(text.size() + 2) * m.charWidth;
    const int left = rightAligned ? x - w : x;
    ops.fillRect({left, y, left + w, y + m.lineHeight}, kButtonFace);
    ops.text(left + m.charWidth, y, text, colourEntry(0), false, kButtonFace, FontRole::Label);
    drawFramedBox(out, left, y, w, m.lineHeight, true);
}

} // namespace ovalune::graphs
