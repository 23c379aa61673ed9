#pragma once
// What the pointer and the keys do in the graph pane, without a window: the pane passes each event with
// its position, and this logic changes the GraphViewState and says what to show (a cursor, a read-out
// label, zoom marks, a repaint). It reads the ChartGeometry each drawing leaves behind, so a position
// maps to the row, the value or the pie slice the user sees under it.

#include "core/graphs/graph_types.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovalune::graphs {

// The read-out of a value under the pointer: "$1,234.56", or "-$1,234.56" below 0.
std::string readoutText(float value);

enum class PointerPlace { Elsewhere, Plot, Pie };
enum class Cursor { Arrow, Cross };

struct PointerHit {
    PointerPlace place = PointerPlace::Elsewhere;
    int chart = 0; // the chart under the pointer: 0 the single graph, 1..3 a summary chart
};

struct PieSlice {
    int index = 0;
    std::string name;
    std::string amount; // c[j+1] - c[j] through formatAmount
};

// The slice at (x, y) of a drawn pie: by the angle from 3 o'clock, clockwise on screen, against the
// cumulative sums. Nothing when the pointer is outside the radius or the pie has no slices.
std::optional<PieSlice> pieSliceAt(const ChartGeometry& pie, int x, int y);

enum class PaneKey { Left, Right, Up, Down, L, N, Other };
enum class PaneButton { Left, Right };

// What the pane should do after an event.
struct PaneAction {
    bool repaint = false;
    bool eraseBackground = true; // false: redraw over what is shown (the legend keys)
    bool redrawPanel = false;    // the summary's value panel, for a new pieRow
    std::optional<Cursor> cursor;
    // A label to draw: one line (a value) or two (a slice's name and amount), its right end at (x, y).
    std::vector<std::string> label;
    Point labelAt;
    bool restoreUnderLabel = false; // put back what the last label covered
    // Zoom marks, drawn as 2-pixel lines in the active-caption colour.
    std::vector<Point> zoomLines;
    std::optional<Point> movePointer;
};

class GraphPane {
public:
    GraphPane(GraphViewState& view, const GraphData& data) : view_(view), data_(data) {}

    // What the last paint drew: chart 0 is the single graph, 1..3 the summary charts.
    void setGeometry(int chart, const ChartGeometry& geometry);
    const ChartGeometry& geometry(int chart) const { return charts_[static_cast<std::size_t>(chart)]; }

    // The rows shown: all of them unless zoomed.
    int shownRows() const;
    PointerHit hitTest(int x, int y) const;
    // The row under x in a chart's plot, kept within the shown rows.
    int rowAt(int chart, int x) const;
    // The value at y on a chart's value axis.
    float valueAt(int chart, int y) const;

    // Events. The pane ignores pointer input itself while printing, while a tool window or a modal
    // editor is open.
    PaneAction pointerMoved(int x, int y);
    PaneAction leftDoubleClick(int x, int y);
    PaneAction buttonDown(PaneButton button, int x, int y, bool shift);
    PaneAction buttonUp(bool shift);
    PaneAction rightDoubleClick();
    PaneAction key(PaneKey k, int pointerX, int pointerY);
    void focusRegained() { repaintOnRelease_ = true; }
    // Another tab was chosen: a zoom does not outlive it.
    void tabSwitched();

private:
    bool pieShown() const { return view_.graphKind == GraphKind::Pie; }
    bool plotChart(int chart) const;
    float rowAge(int row) const;
    void clearMarks();
    void unzoom();
    PaneAction zoomMark(int chart, int x, int y);
    PaneAction applyZoom();

    GraphViewState& view_;
    const GraphData& data_;
    std::array<ChartGeometry, 4> charts_{};
    bool readoutShown_ = false;
    bool zoomOutlinePending_ = false;
    bool ignoreNextRelease_ = false;
    bool repaintOnRelease_ = false;
    Point firstMark_;
    Point pendingOutlineEnd_;
    int markChart_ = 0;
};

} // namespace ovalune::graphs
