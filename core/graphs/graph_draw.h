#pragma once
// One chart of a projection as a list of drawing operations: the series of each graph kind, bars in
// their drawing order, the pie's slices, the summary view and the printed layouts. Painters replay the
// Scene; the pane keeps the returned ChartGeometry to map the pointer back to rows, values and slices.

#include "core/graphs/graph_scale.h"
#include "core/graphs/graph_types.h"

#include <array>
#include <string>
#include <vector>

namespace ovalune::graphs {

// Entry 0 outlines, axes and text; 1..10 the series; 11 grid lines, shadows and bevels.
Rgb colourEntry(int entry);
inline constexpr Rgb kTextBackground{200, 200, 200};
inline constexpr Rgb kPieShadow{119, 119, 119};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kButtonFace{236, 236, 236};

struct ChartSeries {
    std::string label;
    int colour = 1;            // colour entry
    std::vector<float> values; // one per data row
};

// The series of one kind, in drawing order, and which of them bound the value axis.
struct ChartModel {
    GraphKind kind = GraphKind::NetWorth;
    std::string title;
    std::vector<ChartSeries> series;
    std::vector<int> maxOver;     // series whose values set the top
    std::vector<int> minOver;     // series whose values set the bottom
    bool leaveOutLastRow = false; // flow kinds: the closing row repeats the last age's flows
    int firstSlice = 0;           // the pie leaves out a leading total
};

// The chart of `kind` (a pie takes the model of the kind it was opened from). Accounts takes
// `accountCount` accounts from `firstAccount` (at most ten); a GraphData with curves_title set gives
// its curves instead, whatever the kind.
ChartModel chartModel(const GraphData& data, GraphKind kind, int firstAccount, int accountCount);
std::string graphTitle(GraphKind kind);

struct ValueRange {
    float min = 0, max = 0;
};
// Scanned over the shown rows, both bounds starting at 0.
ValueRange valueRange(const ChartModel& m, int firstRow, float rowCount);

// Series indices of one column's bars, largest magnitude first; equal magnitudes keep series order.
std::vector<int> barOrder(const std::vector<float>& values);

// A box of the three-dimensional bar style: its front face, right side and top, already displaced for
// the bar's rank (0 = the largest, drawn deepest) among n.
struct Bar3D {
    std::array<Point, 4> front;
    std::array<Point, 4> side;
    std::array<Point, 5> top;
};
Bar3D bar3dBox(int x, int y, int zeroY, int columnWidth, int rank, int n, bool positive);

// One pen step of a line series: a move, or a line drawn from the previous step. A NaN value has no
// step, and the next value after it starts with a move.
struct PenStep {
    Point at;
    bool draw = false;
};
std::vector<PenStep> lineSeriesSteps(const std::vector<float>& values, const PlotFrame& f, const AxisScale& s,
                                     int firstRow, int lastRow);

struct PieSlices {
    std::vector<double> cumulative; // c[0] = 0 .. c[n] = total
    std::vector<std::string> names;
    std::vector<int> colours;
    double total() const { return cumulative.empty() ? 0.0 : cumulative.back(); }
    int nonEmpty() const;
};
PieSlices pieSlices(const ChartModel& m, int row);

// A single graph (quadrant 0) or one chart of the summary (quadrants 1..3) into `frame`. Sets the
// state's shown rows when not zoomed and forces lines when fewer than three rows are shown.
ChartGeometry drawGraph(const GraphData& data, GraphViewState& state, Rect frame, const TextMetrics& m,
                        Scene& out);

// The four-part view in `pane`: NET WORTH, INCOMING and OUTGOING charts (or their pies) and the value
// panel of the row `pieRow`. Returns the geometry of the three charts.
std::array<ChartGeometry, 3> drawSummary(const GraphData& data, GraphViewState& state, Rect pane,
                                         const TextMetrics& m, Scene& out);

// The value panel's lines for the row `pieRow`: label, value (already rounded and formatted) and colours.
struct PanelLine {
    std::string label;
    std::string value;
    int labelColour = 0; // colour entry
    bool centred = false;
    bool negative = false;
    int textRow = 1; // 1..12
};
std::vector<PanelLine> summaryPanelLines(const GraphData& data, int row, int pointerChart);

// The quadrants of the summary view (1..3 the charts, 4 the panel).
Rect summaryQuadrant(const Rect& pane, int quadrant);

// Printing: the frame of a single graph on a page (kept landscape on a portrait page) and the
// quarters of the four-graph page, whose kinds are NET WORTH, INCOMING / OUTGOING, OUTGOING, INCOMING.
Rect printSingleFrame(const Rect& pageFrame);
Rect printQuarter(const Rect& pageFrame, const TextMetrics& m, int layout);
GraphKind printQuarterKind(int layout);
// One printed page: a single graph (printLayout 0) or the quarter printLayout of the four-graph page
// with its outline and, for quarter 4, the page's "Summary" and header lines.
ChartGeometry drawPrintedGraph(const GraphData& data, GraphViewState& state, Rect pageFrame,
                               const TextMetrics& m, Scene& out);

// The bevelled frame around legends, labels, panels and the whole graph.
void drawFramedBox(Scene& out, int x, int y, int w, int h, bool withShadow);
// A value label in the label font on a button-face strip, starting at x (or ending there).
void drawValueLabel(Scene& out, const TextMetrics& m, int x, int y, const std::string& text,
                    bool rightAligned);

} // namespace ovalune::graphs
