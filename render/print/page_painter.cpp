#include "render/print/page_painter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ovalune::render {

namespace {

QFont sizedFont(const QString& family, bool fixedPitch, const PageFont& spec, const QPaintDevice* device) {
    QFont f(family);
    f.setWeight(spec.weight >= 800 ? QFont::ExtraBold : spec.weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setKerning(false);
    // Ligatures would join letters the text extraction of a PDF then cannot split back.
    f.setStyleStrategy(QFont::PreferNoShaping);
    const int cell = std::max(1, spec.cell_height);
    f.setPixelSize(cell);
    // A stored font is sized by its cell (ascent and descent), a Qt pixel size by its em square.
    const double h = QFontMetricsF(f, device).height();
    if (h > 0)
        f.setPixelSize(std::max(1, static_cast<int>(std::floor(cell * cell / h))));
    const QFontMetricsF fm(f, device);
    const double avg = fixedPitch ? fm.horizontalAdvance(QLatin1Char('0')) : fm.averageCharWidth();
    if (avg > 0 && spec.char_width > 0)
        f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * spec.char_width / avg)), 1, 4000));
    return f;
}

Qt::Alignment alignmentOf(TextAlign a) {
    switch (a) {
    case TextAlign::Right:
        return Qt::AlignRight;
    case TextAlign::Centre:
        return Qt::AlignHCenter;
    case TextAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

QRect qRect(const Rect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

QString printFamily(FontCharacter character, const std::string& face) {
    const QString stored = QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size()));
    if (!stored.isEmpty() && QFontDatabase::hasFamily(stored))
        return stored;
    switch (character) {
    case FontCharacter::FixedPitch:
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    case FontCharacter::Serif: {
        QFont probe;
        probe.setStyleHint(QFont::Serif);
        return probe.defaultFamily();
    }
    case FontCharacter::Sans:
        break;
    }
    QFont probe;
    probe.setStyleHint(QFont::SansSerif);
    return probe.defaultFamily();
}

PrintFonts::PrintFonts(const PageScene& scene, const QPaintDevice* device) {
    const QString family = printFamily(scene.character, scene.face);
    const bool fixed = scene.character == FontCharacter::FixedPitch;
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        fonts_[i] = sizedFont(family, fixed, scene.fonts[i], device);
}

void paintPageScene(QPainter& painter, const PageScene& scene, const PrintFonts& fonts) {
    const QColor band(kPrintBandColour.r, kPrintBandColour.g, kPrintBandColour.b);
    // A pixel of a printer is too fine to see; the pen keeps the width of a screen pixel.
    const int penWidth = std::max(1, painter.device()->logicalDpiX() / 96);
    painter.setPen(QPen(Qt::black, penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);
    std::optional<PageFontRole> current;
    for (const PageOp& op : scene.ops) {
        switch (op.kind) {
        case PageOp::Kind::Band:
            if (op.fill)
                painter.fillRect(qRect(op.box), band);
            if (op.frame)
                painter.drawRect(qRect(op.box));
            break;
        case PageOp::Kind::Line:
            painter.drawLine(op.box.left, op.box.top, op.box.right, op.box.bottom);
            break;
        case PageOp::Kind::Text: {
            if (current != op.font) {
                painter.setFont(fonts.font(op.font));
                current = op.font;
            }
            const QRect r = qRect(op.box);
            QString text = QString::fromLatin1(op.text.data(), static_cast<qsizetype>(op.text.size()));
            // A text wider than its cell is shortened visibly rather than run into its neighbour.
            const QFontMetrics fm(painter.font(), painter.device());
            if (fm.horizontalAdvance(text) > r.width())
                text = fm.elidedText(text, Qt::ElideRight, r.width());
            painter.drawText(r,
                             static_cast<int>(alignmentOf(op.align) | Qt::AlignVCenter) | Qt::TextSingleLine |
                                 Qt::TextDontClip,
                             text);
            break;
        }
        }
    }
}

PaintOutcome paintPrintJob(QPainter& painter, QPagedPaintDevice& device, const PrintJob& job,
                           const std::vector<int>& sequence, const std::function<bool(int)>& cancelled) {
    const PageDevice pageDevice{device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
    const PrintLayout layout(job, pageDevice);
    std::optional<PrintFonts> fonts;
    PageScene scene;
    int done = 0;
    for (const int page : sequence) {
        if (done > 0) {
            if (cancelled && cancelled(done))
                return PaintOutcome::Cancelled;
            if (!device.newPage())
                return PaintOutcome::PageFailed;
        }
        if (!layout.layoutPage(page, scene))
            return PaintOutcome::PageFailed;
        if (!fonts)
            fonts.emplace(scene, &device);
        paintPageScene(painter, scene, *fonts);
        ++done;
    }
    return PaintOutcome::Done;
}

} // namespace ovalune::render
