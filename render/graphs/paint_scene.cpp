#include "render/graphs/paint_scene.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <numbers>

namespace ovalune::render {

namespace {

QColor toQt(graphs::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QPen penOf(const graphs::DrawOp& op) {
    if (!op.pen)
        return Qt::NoPen;
    QPen pen(toQt(op.penColour));
    pen.setWidth(std::max(op.penWidth, 1));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// A one-pixel pen on whole coordinates covers two half pixels once anti-aliased; centring it on the
// pixel keeps grid lines and outlines crisp. Even widths lie between pixels already.
QPointF at(const graphs::DrawOp& op, const graphs::Point& p) {
    const double shift = op.pen && op.penWidth % 2 == 1 ? 0.5 : 0.0;
    return QPointF(p.x + shift, p.y + shift);
}

QRectF boxOf(const graphs::DrawOp& op) {
    const graphs::Point a = op.points[0], b = op.points[1];
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
}

// Qt counts angles counter-clockwise in sixteenths of a degree; the scene clockwise in radians.
int qtAngle(double radians) {
    return static_cast<int>(std::lround(-radians * 180.0 / std::numbers::pi * 16.0));
}

} // namespace

QFont graphFont(int pixelHeight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setWeight(QFont::Normal);
    f.setPixelSize(std::max(pixelHeight, 4));
    return f;
}

QFont labelFont(int graphTextHeight) {
    QFont f(QStringLiteral("serif"));
    f.setStyleHint(QFont::Serif);
    f.setWeight(QFont::Bold);
    f.setPixelSize(std::max(graphTextHeight - 4, 4));
    return f;
}

graphs::TextMetrics metricsFor(QPaintDevice& device, int pixelHeight) {
    const QFontMetrics fm(graphFont(pixelHeight), &device);
    graphs::TextMetrics m;
    m.textHeight = fm.height();
    // Fonts that report no external leading would set lines flush against each other and against the
    // framed boxes' bevels; a few pixels keep them apart as the screen font's own leading does.
    m.lineHeight = fm.height() + std::max(fm.leading(), 3);
    m.charWidth = std::max(fm.horizontalAdvance(QLatin1Char('0')), 1);
    return m;
}

void paintScene(QPainter& painter, const graphs::Scene& scene, int pixelHeight) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont graph = graphFont(pixelHeight);
    const QFont label = labelFont(QFontMetrics(graph, painter.device()).height());
    for (const graphs::DrawOp& op : scene.ops) {
        using T = graphs::DrawOp::Type;
        switch (op.type) {
        case T::Polyline: {
            if (op.points.size() < 2)
                break;
            QPolygonF poly;
            for (const graphs::Point& p : op.points)
                poly << at(op, p);
            painter.setPen(penOf(op));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(poly);
            break;
        }
        case T::Polygon: {
            if (op.points.size() < 3)
                break;
            QPolygonF poly;
            for (const graphs::Point& p : op.points)
                poly << at(op, p);
            painter.setPen(penOf(op));
            painter.setBrush(op.fill ? QBrush(toQt(op.fillColour)) : QBrush(Qt::NoBrush));
            painter.drawPolygon(poly);
            break;
        }
        case T::Rect: {
            if (op.points.size() < 2)
                break;
            const QRectF r = boxOf(op);
            if (op.fill)
                painter.fillRect(r, toQt(op.fillColour));
            if (op.pen) {
                painter.setPen(penOf(op));
                painter.setBrush(Qt::NoBrush);
                // Inside the corners, as a filled rectangle of the same corners covers them.
                const double w = std::max(op.penWidth, 1);
                painter.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            }
            break;
        }
        case T::Ellipse:
        case T::Pie: {
            if (op.points.size() < 2)
                break;
            const QRectF r = boxOf(op);
            painter.setPen(penOf(op));
            painter.setBrush(op.fill ? QBrush(toQt(op.fillColour)) : QBrush(Qt::NoBrush));
            if (op.type == T::Ellipse)
                painter.drawEllipse(r);
            else
                painter.drawPie(r, qtAngle(op.startAngle), qtAngle(op.spanAngle));
            break;
        }
        case T::Text: {
            if (op.points.empty())
                break;
            const QFont& font = op.font == graphs::FontRole::Label ? label : graph;
            painter.setFont(font);
            const QFontMetrics fm(font, painter.device());
            const QString text = QString::fromLatin1(op.text.data(), static_cast<qsizetype>(op.text.size()));
            const QPointF topLeft(op.points[0].x, op.points[0].y);
            if (op.opaque)
                painter.fillRect(QRectF(topLeft, QSizeF(fm.horizontalAdvance(text), fm.height())),
                                 toQt(op.fillColour));
            painter.setPen(toQt(op.penColour));
            painter.drawText(topLeft + QPointF(0, fm.ascent()), text);
            break;
        }
        case T::Clip:
            if (op.points.size() >= 2)
                painter.setClipRect(boxOf(op));
            break;
        case T::Unclip:
            painter.setClipping(false);
            break;
        }
    }
    painter.restore();
}

} // namespace ovalune::render
