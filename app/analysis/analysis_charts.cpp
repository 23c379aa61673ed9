/*
 * Paints three chart widgets. Each setter stores its data and calls update(), and all drawing
 * happens later in paintEvent, which starts every time from a white fill. CurvesView hands its
 * GraphData to the program's shared graph drawing, building a Scene and painting it. HistogramView
 * and PlotView draw with plain QPainter shapes. Each works out its margins from its own labels,
 * places its title with titleRect and gives up when the plot area left is too small. It then draws
 * the data before the axes and labels.
 */
#include "app/analysis/analysis_charts.h"

#include "core/graphs/graph_draw.h"
#include "core/graphs/plot_axis.h"
#include "render/graphs/paint_scene.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ovalune::app {

namespace {

// Text size in pixels for the curves chart: one fortieth of the widget's height, held between 11
// and 16. A 400 px widget gives 10, raised to 11; 560 gives 14; 800 gives 20, cut to 16.
int fontPixelsFor(int height) { return std::clamp(height / 40, 11, 16); }

} // namespace

// Returns a one-line rectangle from left to right at y 2 when the title fits that span. Otherwise
// it returns the wrapped title's height measured across the whole width, less 4 px on each side.
// Callers start the plot below the rectangle's bottom, so a long title pushes the plot down rather
// than being cut.
QRect titleRect(const QFontMetrics& fm, const QString& title, int left, int right, int width) {
    if (fm.horizontalAdvance(title) <= right - left)
        return QRect(left, 2, right - left, fm.height());
    // Twenty lines of room only bounds the measurement; boundingRect with the drawing flags gives
    // the height the wrapped text really takes.
    const QRect room(4, 2, width - 8, 20 * fm.height());
    return QRect(room.topLeft(), QSize(room.width(), fm.boundingRect(room, kTitleFlags, title).height()));
}

CurvesView::CurvesView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills every pixel with white first, so Qt need not clear the background
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CurvesView::setData(graphs::GraphData data) {
    data_ = std::move(data);
    update();
}

void CurvesView::clear() { setData({}); }

void CurvesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (data_.rows.empty())
        return;
    // The same pixel size serves the metrics that lay the graph out and the painting, so measured
    // and drawn text agree.
    const int pixels = fontPixelsFor(height());
    const graphs::TextMetrics m = render::metricsFor(*this, pixels);
    // A fresh default view state on each paint: nothing about the view carries from one paint to
    // the next.
    graphs::GraphViewState state;
    graphs::Scene scene;
    scene.width = width();
    scene.height = height();
    // The graph fills the widget less a 4 px margin on each side.
    graphs::drawGraph(data_, state, {4, 4, width() - 4, height() - 4}, m, scene);
    render::paintScene(painter, scene, pixels);
}

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// paintEvent takes the first and last entries as the youngest and oldest age, so counts are
// expected in rising age order.
void HistogramView::setCounts(std::vector<std::pair<int, int>> counts, int runs) {
    counts_ = std::move(counts);
    runs_ = runs;
    update();
}

void HistogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = painter.fontMetrics();
    // With no runs (the cleared state) the widget stays plain white, with no message.
    if (runs_ <= 0)
        return;
    // Runs but no failure ages means every run kept its money, and this is said in place of the
    // chart.
    if (counts_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, "No run ran out of money.");
        return;
    }
    const int firstAge = counts_.front().first;
    const int lastAge = counts_.back().first;
    // Every age from first to last gets a slot, including ages with no entry: 70 to 95 gives 26
    // slots.
    const int ages = lastAge - firstAge + 1;
    int most = 0;
    for (const auto& c : counts_)
        most = std::max(most, c.second);
    // The value axis tops out at the tallest bar's share of all runs, not at 100 %: 250 of 10,000
    // runs gives 0.025, labelled 2.5%.
    const double topShare = static_cast<double>(most) / runs_;

    const QString topLabel = QString("%1%").arg(topShare * 100.0, 0, 'f', 1);
    const int left = fm.horizontalAdvance(topLabel) + 12;
    const int right = width() - 12;
    const QString title = "Share of all runs whose money ran out at each age";
    const QRect titleAt = titleRect(fm, title, left, right, width());
    const int top = titleAt.bottom() + 7;
    // Leaves room below for two text lines, the age labels and the Age title, plus 10 px.
    const int bottom = height() - 2 * fm.height() - 10;
    // When the area is too small to draw into, even the title is left out.
    if (right - left < 20 || bottom - top < 20)
        return;
    painter.drawText(titleAt, kTitleFlags, title);

    // Width per age and the bar within it: 600 px over 26 ages is about 23.08 px a slot, and 80 %
    // of that gives bars 18 px wide, never less than 1.
    const double slot = static_cast<double>(right - left) / ages;
    const int barWidth = std::max(1, static_cast<int>(slot * 0.8));
    painter.setPen(QColor(40, 70, 120));
    painter.setBrush(QColor(70, 110, 170));
    for (const auto& [age, n] : counts_) {
        // Heights scale so the largest count reaches the top: with most at 250, a count of 100
        // over a 300 px plot is 120 px.
        const int h = static_cast<int>(std::lround((bottom - top) * (static_cast<double>(n) / most)));
        // Centres the bar in its slot: with 23.08 px slots and 18 px bars the offset is about 2.5
        // px.
        const int x = left + static_cast<int>((age - firstAge) * slot + (slot - barWidth) / 2);
        painter.drawRect(x, bottom - h, barWidth, h);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(left, bottom, right, bottom);
    painter.drawLine(left, top, left, bottom);
    painter.drawText(QRect(0, top - fm.height() / 2, left - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                     topLabel);
    painter.drawText(QRect(0, bottom - fm.height() / 2, left - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                     "0%");
    // Age labels far enough apart to be read.
    const int labelWidth = fm.horizontalAdvance("000") + 8;
    // Labels every nth age so that labels stay at least their own width apart: a 30 px label over
    // 23.08 px slots needs ceil(1.3) = 2, so every other age.
    const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / slot)));
    for (int age = firstAge; age <= lastAge; age += every) {
        const int cx = left + static_cast<int>((age - firstAge) * slot + slot / 2);
        painter.drawLine(cx, bottom, cx, bottom + 3);
        painter.drawText(QRect(cx - labelWidth / 2, bottom + 4, labelWidth, fm.height()), Qt::AlignHCenter,
                         QString::number(age));
    }
    painter.drawText(QRect(left, bottom + fm.height() + 6, right - left, fm.height()), Qt::AlignHCenter, "Age");
}

namespace {

// Tick text by scale: money goes through shortMoney, percent is a whole number with a spaced %,
// and counts, ages and years are plain whole numbers (2023.0 becomes 2023).
QString scaleText(PlotView::Scale scale, double v) {
    switch (scale) {
    case PlotView::Scale::Money:
        return QString::fromStdString(graphs::shortMoney(v));
    case PlotView::Scale::Percent:
        return QString("%1 %").arg(v, 0, 'f', 0);
    case PlotView::Scale::Count:
    case PlotView::Scale::Age:
    case PlotView::Scale::Year:
        break;
    }
    return QString::number(v, 'f', 0);
}

} // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PlotView::setPlot(Plot plot) {
    plot_ = std::move(plot);
    update();
}

void PlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QColor ink(33, 33, 33);
    painter.setPen(ink);
    const QFontMetrics fm = painter.fontMetrics();
    // With no x values or no series at all, only the empty text is shown (if there is one),
    // wrapped inside a 12 px margin.
    const bool nothing = plot_.x.empty() || (plot_.bands.empty() && plot_.lines.empty() && plot_.bars.empty());
    if (nothing) {
        if (!plot_.empty_text.isEmpty())
            painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, plot_.empty_text);
        return;
    }
    // The ranges of everything drawn.
    double lo = plot_.bars.empty() ? INFINITY : 0.0, hi = plot_.bars.empty() ? -INFINITY : 0.0;
    // Non-finite values are skipped, so NaN gaps do not stretch the range. With bars, lo and hi
    // start at 0 so the axis keeps the bars' zero baseline; otherwise they start at the
    // infinities, so the first finite value sets them.
    const auto take = [&](const std::vector<double>& v) {
        for (double y : v)
            if (std::isfinite(y)) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
    };
    for (const Band& b : plot_.bands) {
        take(b.low);
        take(b.high);
    }
    for (const Line& l : plot_.lines)
        take(l.y);
    take(plot_.bars);
    // A percent axis runs from 0 to 100 whatever the data.
    if (plot_.y_scale == Scale::Percent) {
        lo = 0;
        hi = 100;
    }
    // With no finite value anywhere, nothing more is drawn, not even the title.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    // A money axis that would start above zero is pulled down to zero; a negative low stays as it
    // is.
    if (lo > 0 && plot_.y_scale == Scale::Money)
        lo = 0;
    // py maps ya.low and ya.high, not lo and hi, onto the plot's bottom and top.
    const graphs::PlotAxis ya = graphs::plotAxis(lo, hi, 6);
    double x0 = plot_.x.front(), x1 = plot_.x.back();
    double half = 0;
    // Bars widen the x range by half the spacing of the first two x values so the end bars fit: x
    // at 10, 20, 30 gives a range of 5 to 35. A single bar uses a half of 0.5.
    if (!plot_.bars.empty() && plot_.x.size() > 1)
        half = (plot_.x[1] - plot_.x[0]) / 2;
    else if (!plot_.bars.empty())
        half = 0.5;
    x0 -= half;
    x1 += half;
    // A single x without bars would make x0 equal to x1 and px divide by zero, so the range is
    // widened by 1.
    if (x1 <= x0)
        x1 = x0 + 1;

    int yLabelWidth = 0;
    for (double t : ya.ticks())
        yLabelWidth = std::max(yLabelWidth, fm.horizontalAdvance(scaleText(plot_.y_scale, t)));
    const int left = yLabelWidth + 14;
    const int right = width() - 14;
    // The legend's rows, laid out as it will be drawn, so the plot starts below them.
    int legendRows = 1;
    {
        // This pass must match the key lambda below entry for entry: a 22 px swatch and gap, the
        // name, then 14 px of spacing, wrapping when past right unless already at the left edge.
        // If the two differ, the legend and the plot overlap.
        int x = left;
        const auto place = [&](const QString& name) {
            const int w = 22 + fm.horizontalAdvance(name) + 14;
            if (x + w > right && x > left) {
                x = left;
                ++legendRows;
            }
            x += w;
        };
        for (const Band& b : plot_.bands)
            place(b.name);
        for (const Line& l : plot_.lines)
            place(l.name);
        if (plot_.bands.empty() && plot_.lines.empty())
            legendRows = 0;
    }
    QFont bold = painter.font();
    bold.setBold(true);
    const QRect titleAt = titleRect(QFontMetrics(bold), plot_.title, left, right, width());
    const int legendTop = titleAt.bottom() + 5;
    // The plot starts below the title, with each legend row taking one text line plus 2 px, and 6
    // px more below.
    const int top = legendTop + legendRows * (fm.height() + 2) + 6;
    const int bottom = height() - 2 * fm.height() - 12;
    // Below 40 px in either direction nothing more is drawn.
    if (right - left < 40 || bottom - top < 40)
        return;
    // px maps x0..x1 onto left..right. py maps the axis onto bottom..top, upside down: an axis of
    // 0 to 100 with bottom 400 and top 100 puts 50 at 250.
    const auto px = [&](double x) { return left + (x - x0) / (x1 - x0) * (right - left); };
    const auto py = [&](double y) { return bottom - (y - ya.low) / (ya.high - ya.low) * (bottom - top); };

    painter.setFont(bold);
    painter.drawText(titleAt, kTitleFlags, plot_.title);
    painter.setFont(font());

    // Grid and value labels.
    for (double t : ya.ticks()) {
        const int y = static_cast<int>(std::lround(py(t)));
        // The zero line is drawn darker than the other grid lines.
        painter.setPen(QPen(t == 0.0 ? QColor(120, 120, 120) : QColor(225, 225, 225), 1));
        painter.drawLine(left, y, right, y);
        painter.setPen(ink);
        painter.drawText(QRect(0, y - fm.height() / 2, left - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                         scaleText(plot_.y_scale, t));
    }
    // x labels far enough apart to be read.
    {
        // The tick count comes from how many money-sized labels fit, at least 2: 600 px with a 40
        // px "$000k" gives 600 / 64, so 9.
        const graphs::PlotAxis xa = graphs::plotAxis(plot_.x.front(), plot_.x.back(),
                                                     std::max(2, (right - left) / (fm.horizontalAdvance("$000k") + 24)));
        for (double t : xa.ticks()) {
            // Ticks outside the widened range are skipped, with a little slack for rounding.
            if (t < x0 - 1e-9 || t > x1 + 1e-9)
                continue;
            const int x = static_cast<int>(std::lround(px(t)));
            painter.drawLine(x, bottom, x, bottom + 4);
            const QString label = scaleText(plot_.x_scale, t);
            const int w = fm.horizontalAdvance(label) + 4;
            painter.drawText(QRect(x - w / 2, bottom + 5, w, fm.height()), Qt::AlignHCenter, label);
        }
        painter.drawText(QRect(left, bottom + fm.height() + 8, right - left, fm.height()), Qt::AlignHCenter,
                         plot_.x_title);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    // Data is clipped to the plot area, with 2 px spare above and below.
    painter.setClipRect(QRect(left, top - 2, right - left + 1, bottom - top + 4));
    // Each band is one closed shape: forward along its high series, back along its low series,
    // then closed and filled.
    for (const Band& b : plot_.bands) {
        QPainterPath path;
        bool started = false;
        for (std::size_t i = 0; i < plot_.x.size() && i < b.high.size(); ++i) {
            const QPointF p(px(plot_.x[i]), py(b.high[i]));
            started ? path.lineTo(p) : path.moveTo(p);
            started = true;
        }
        // Counts down from the last index that both series share, to 0.
        for (std::size_t i = std::min(plot_.x.size(), b.low.size()); i-- > 0;)
            path.lineTo(QPointF(px(plot_.x[i]), py(b.low[i])));
        path.closeSubpath();
        painter.fillPath(path, b.color);
    }
    if (!plot_.bars.empty()) {
        // Bars take 85 % of the x spacing in pixels, never less than 1 px.
        const double w = std::max(1.0, (px(x0 + 2 * half) - px(x0)) * 0.85);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plot_.bar_color);
        // Only positive bars are drawn, from the zero line up.
        for (std::size_t i = 0; i < plot_.x.size() && i < plot_.bars.size(); ++i)
            if (plot_.bars[i] > 0)
                painter.drawRect(QRectF(px(plot_.x[i]) - w / 2, py(plot_.bars[i]), w, py(0) - py(plot_.bars[i])));
    }
    for (const Line& l : plot_.lines) {
        QPainterPath path;
        bool started = false;
        for (std::size_t i = 0; i < plot_.x.size() && i < l.y.size(); ++i) {
            // A non-finite value breaks the line: the next finite point starts a new subpath,
            // which leaves a gap.
            if (!std::isfinite(l.y[i])) {
                started = false;
                continue;
            }
            const QPointF p(px(plot_.x[i]), py(l.y[i]));
            started ? path.lineTo(p) : path.moveTo(p);
            started = true;
        }
        QPen pen(l.color, l.width);
        if (l.dashed)
            pen.setDashPattern({5, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ink);
    painter.drawLine(left, bottom, right, bottom);
    painter.drawLine(left, top, left, bottom);

    // The legend, in one row under the title, wrapping to the left edge when long.
    int x = left, y = legendTop;
    // Lays each entry out as the earlier pass did and draws its 18 by 10 swatch, centred on the
    // text row, through the callback.
    const auto key = [&](const QString& name, const std::function<void(QRect)>& swatch) {
        const int w = 22 + fm.horizontalAdvance(name) + 14;
        if (x + w > right && x > left) {
            x = left;
            y += fm.height() + 2;
        }
        swatch(QRect(x, y + fm.height() / 2 - 5, 18, 10));
        painter.setPen(ink);
        painter.drawText(QRect(x + 22, y, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += w;
    };
    for (const Band& b : plot_.bands)
        key(b.name, [&](QRect r) { painter.fillRect(r, b.color); });
    for (const Line& l : plot_.lines)
        key(l.name, [&](QRect r) {
            QPen pen(l.color, l.width);
            if (l.dashed)
                pen.setDashPattern({5, 3});
            painter.setPen(pen);
            painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
        });
}

} // namespace ovalune::app
