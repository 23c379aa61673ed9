#pragma once
// The two charts of the analysis and compare windows: named curves over age, drawn by the program's one
// chart drawing (so they look like every other graph), and the bar chart of the ages at which money ran
// out.

#include "core/graphs/graph_types.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QFontMetrics;

namespace ovalune::app {

// The flags a chart's title is drawn with, and where it goes over a plot from `left` to `right` in a
// widget `width` wide: centred over the plot when it fits, else wrapped across the whole width, never cut
// (the dollars its amounts are in are part of it).
inline constexpr int kTitleFlags = Qt::AlignHCenter | Qt::TextWordWrap;
QRect titleRect(const QFontMetrics& fm, const QString& title, int left, int right, int width);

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

// A chart of the analysis drawn with plain shapes: shaded bands between two series, lines (solid or
// dashed) and bars over a numeric x axis, the value axis in money, percent or runs, and a legend. Its
// colours read on white and apart for colour-blind viewers (blues for the bands, vermillion for the
// plan, after the Okabe-Ito set).
class PlotView : public QWidget {
    Q_OBJECT
public:
    enum class Scale { Money, Percent, Count, Age, Year };
    struct Band {
        QString name;
        std::vector<double> low, high;
        QColor color;
    };
    struct Line {
        QString name;
        std::vector<double> y;
        QColor color;
        double width = 2;
        bool dashed = false;
    };
    struct Plot {
        QString title;
        QString x_title;
        Scale x_scale = Scale::Age;
        Scale y_scale = Scale::Money;
        std::vector<double> x;
        std::vector<Band> bands;
        std::vector<Line> lines;
        // Bars at each x, as wide as the space between two x values.
        std::vector<double> bars;
        QColor bar_color;
        // Shown in place of the chart when there is nothing to draw.
        QString empty_text;
    };

    explicit PlotView(QWidget* parent = nullptr);
    void setPlot(Plot plot);
    void clear() { setPlot({}); }
    const Plot& plot() const { return plot_; }
    QSize minimumSizeHint() const override { return {360, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Plot plot_;
};

namespace chart_colors {
inline const QColor kOuterBand{198, 219, 239}; // 5th to 95th percentile
inline const QColor kInnerBand{107, 174, 214}; // 25th to 75th
inline const QColor kMedian{8, 48, 107};
inline const QColor kPlan{213, 94, 0};
inline const QColor kBars{0, 114, 178};
} // namespace chart_colors

} // namespace ovalune::app
