// Any bytes given as a graph file (plot file, saved .KVP, ref.tmp, trade.tmp). A file that is accepted
// must give a chart that can be drawn: finite figures, counts within the tables, vectors of one size;
// and the pane's zoom over its ages must stay within its rows.
#include "core/graphs/graph_interaction.h"
#include "core/graphs/plot_file.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovalune::graphs;
    const GraphFileRead read = readGraphBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.ok()) {
        check(read.refusal->caption == "FILE ERROR" && !read.refusal->message.empty());
        check(read.data.rows.empty());
        return 0;
    }
    const GraphData& g = read.data;
    const bool curves = !g.curves_title.empty();
    check(g.rows.size() <= static_cast<std::size_t>(curves ? kMaxCurvePoints : kMaxPlotRows));
    check(g.account_names.size() <= static_cast<std::size_t>(curves ? kMaxCurves : kMaxPlotAccounts));
    check(!curves || !g.account_names.empty());
    check(g.balances.size() == g.rows.size());
    check(g.account_groups.size() == g.account_names.size());
    for (const GraphRow& r : g.rows)
        for (float v : r)
            check(std::isfinite(v));
    for (const auto& b : g.balances) {
        check(b.size() == g.account_names.size());
        for (float v : b)
            check(std::isfinite(v));
    }
    for (int group : g.account_groups)
        check(group >= 0 && group < kGraphGroups);
    check(std::isfinite(g.end_age));

    // Zoom from the first to the last row and back, on a chart of ten pixels a row.
    GraphViewState view;
    GraphPane pane(view, g);
    ChartGeometry chart;
    chart.drawn = true;
    chart.plot.plotLeft = 100;
    chart.plot.plotBottom = 500;
    chart.plot.plotHeight = 400;
    chart.plot.columnWidth = 10;
    chart.scale.axisRange = 1000;
    pane.setGeometry(0, chart);
    const int rows = static_cast<int>(g.rows.size());
    for (int x : {105, 100 + rows * 10 - 5}) {
        pane.buttonDown(PaneButton::Left, x, 300, true);
        pane.buttonUp(true);
    }
    pane.buttonDown(PaneButton::Right, 0, 0, true);
    check(view.firstRow >= 0 && view.firstRow <= std::max(0, rows - 1));
    check(view.firstRow + pane.shownRows() <= rows);
    for (int x = 90; x < 100 + rows * 10 + 20; x += 7) {
        const int row = pane.rowAt(0, x);
        check(rows == 0 || (row >= 0 && row < rows));
        pane.buttonDown(PaneButton::Left, x, 300, false);
        pane.buttonUp(false);
    }
    pane.rightDoubleClick();
    pane.tabSwitched();
    check(!view.zoomed && view.firstRow == 0);
    return 0;
}
