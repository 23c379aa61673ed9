#pragma once
// The graph tabs of the main window: one pane that shows the chart of the selected tab (or the
// four-part summary) over the last projection, and follows every new run.

#include "core/graphs/graph_types.h"

#include <QWidget>

class QScrollArea;

namespace ovalune {
struct ProjectionResults;
struct Scenario;
} // namespace ovalune

namespace ovalune::app {

class ChartWidget;
class Shell;

// What tab t draws: its kind, title and accounts, or the summary for tab 0. The style, the legend and a
// pie's row are left as they are.
void setGraphTab(graphs::GraphViewState& view, int tab, int accountCount);

// The tab that draws chart kind `kind`; -1 for the kinds no tab draws alone (accounts, pie).
int tabOfGraphKind(graphs::GraphKind kind);

// The chart data of the last run, with the header lines of now, in today's dollars when `todays`;
// nothing to draw without accounts.
graphs::GraphData graphDataOfSession(const Scenario& s, const ProjectionResults& r, bool todays);

class GraphTabPane : public QWidget {
    Q_OBJECT
public:
    // `view` outlives the pane (the main window keeps it), so the style and legend survive tab changes.
    GraphTabPane(Shell& shell, graphs::GraphViewState& view, QWidget* parent = nullptr);
    ChartWidget* chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void reload();
    void projectIfStale();

    Shell& shell_;
    ChartWidget* chart_ = nullptr;
    QScrollArea* area_ = nullptr;
    bool projectPending_ = false;
    bool gaveUp_ = false;
};

} // namespace ovalune::app
