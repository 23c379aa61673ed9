#include "app/analysis/analysis_charts.h"

#include "core/graphs/graph_draw.h"
#include "render/graphs/paint_scene.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ovalune::app {

namespace {

int fontPixelsFor(int height) { return std::clamp(height / 40, 11, 16); }

} // namespace

CurvesView::CurvesView(QWidget* parent) : QWidget(parent) {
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
    const int pixels = fontPixelsFor(height());
    const graphs::TextMetrics m = render::metricsFor(*this, pixels);
    graphs::GraphViewState state;
    graphs::Scene scene;
    scene.width = width();
    scene.height = height();
    graphs::drawGraph(data_, state, {4, 4, width() - 4, height() - 4}, m, scene);
    render::paintScene(painter, scene, pixels);
}

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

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
    if (runs_ <= 0)
        return;
    if (counts_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, "No run ran out of money.");
        return;
    }
    const int firstAge = counts_.front().first;
    const int lastAge = counts_.back().first;
    const int ages = lastAge - firstAge + 1;
    int most = 0;
    for (const auto& c : counts_)
        most = std::max(most, c.second);
    const double topShare = static_cast<double>(most) / runs_;

    const QString topLabel = QString("%1%").arg(topShare * 100.0, 0, 'f', 1);
    const int left = fm.horizontalAdvance(topLabel) + 12;
    const int top = fm.height() + 8;
    const int right = width() - 12;
    const int bottom = height() - 2 * fm.height() - 10;
    if (right - left < 20 || bottom - top < 20)
        return;
    const QString title = "Share of all runs whose money ran out at each age";
    painter.drawText(QRect(left, 2, right - left, fm.height()), Qt::AlignHCenter, title);

    const double slot = static_cast<double>(right - left) / ages;
    const int barWidth = std::max(1, static_cast<int>(slot * 0.8));
    painter.setPen(QColor(40, 70, 120));
    painter.setBrush(QColor(70, 110, 170));
    for (const auto& [age, n] : counts_) {
        const int h = static_cast<int>(std::lround((bottom - top) * (static_cast<double>(n) / most)));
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
    const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / slot)));
    for (int age = firstAge; age <= lastAge; age += every) {
        const int cx = left + static_cast<int>((age - firstAge) * slot + slot / 2);
        painter.drawLine(cx, bottom, cx, bottom + 3);
        painter.drawText(QRect(cx - labelWidth / 2, bottom + 4, labelWidth, fm.height()), Qt::AlignHCenter,
                         QString::number(age));
    }
    painter.drawText(QRect(left, bottom + fm.height() + 6, right - left, fm.height()), Qt::AlignHCenter, "Age");
}

} // namespace ovalune::app
