#pragma once
// The charts of one finished run outside the main window (a run of a plan analysis opened on its own),
// with a chooser of the chart kinds the graph tabs offer: the summary, net worth, the flows, the groups
// and the accounts ten at a time.

// The graph pane's header declares what both build a chart from: the plan, the run, the chart widget.
#include "app/graphs/graph_pane.h"

class QComboBox;

namespace ovalune::app {

class RunCharts : public QWidget {
    Q_OBJECT
public:
    // `s` is the plan the run `r` was made of (its accounts and groups name the series).
    RunCharts(Shell& shell, const Scenario& s, const ProjectionResults& r, QWidget* parent = nullptr);

    QComboBox* kindBox() const { return kinds_; }
    ChartWidget* chart() const { return chart_; }

private:
    void showTab(int tab);

    // Kept here, not in the main window: this run's style and legend are its own.
    graphs::GraphViewState view_;
    QComboBox* kinds_;
    ChartWidget* chart_;
    int accountCount_ = 0;
};

} // namespace ovalune::app
