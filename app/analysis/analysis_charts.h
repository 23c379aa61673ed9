#pragma once
// The two charts of the analysis and compare windows: named curves over age, drawn by the program's one
// chart drawing (so they look like every other graph), and the bar chart of the ages at which money ran
// out.

#include "core/graphs/graph_types.h"

#include <QWidget>

#include <utility>
#include <vector>

namespace ovalune::app {

class CurvesView : public QWidget {
    Q_OBJECT
public:
    explicit CurvesView(QWidget* parent = nullptr);

    // Curves are `data.account_names` with their values in `data.balances`, over the ages in column 0 of
    // `data.rows`; a NaN value leaves a gap.
    void setData(graphs::GraphData data);
    void clear();
    const graphs::GraphData& data() const { return data_; }
    QSize minimumSizeHint() const override { return {360, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    graphs::GraphData data_;
};

class HistogramView : public QWidget {
    Q_OBJECT
public:
    explicit HistogramView(QWidget* parent = nullptr);

    // (whole age, runs) by age, and how many runs there were in all.
    void setCounts(std::vector<std::pair<int, int>> counts, int runs);
    void clear() { setCounts({}, 0); }
    const std::vector<std::pair<int, int>>& counts() const { return counts_; }
    QSize minimumSizeHint() const override { return {360, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::pair<int, int>> counts_;
    int runs_ = 0;
};

} // namespace ovalune::app
