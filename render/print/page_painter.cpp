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

QString textOf(const PageOp& op) {
    return QString::fromLatin1(op.text.data(), static_cast<qsizetype>(op.text.size()));
}

// A text of a job and the width of its cell.
struct CellText {
    QString text;
    int width = 1;
};

// How much wider than its cell the widest of `texts` is in `font` (1 or less: they all fit).
double widestOverCell(const std::vector<CellText>& texts, const QFont& font, const QPaintDevice* device) {
    const QFontMetrics fm(font, device);
    double worst = 0;
    for (const CellText& f : texts)
        worst = std::max(worst, static_cast<double>(fm.horizontalAdvance(f.text)) / f.width);
    return worst;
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

PrintFonts PrintFonts::forJob(const PrintLayout& layout, int pageCount, const QPaintDevice* device) {
    PageScene scene;
    layout.layoutPage(0, scene);
    PrintFonts fonts(scene, device);
    constexpr PageFontRole kFitted[] = {PageFontRole::Figures, PageFontRole::ColumnTitles};
    std::array<std::vector<CellText>, std::size(kFitted)> texts;
    for (int p = 1; p <= pageCount; ++p) {
        if (!layout.layoutPage(p, scene))
            continue;
        for (const PageOp& op : scene.ops)
            for (std::size_t r = 0; r < std::size(kFitted); ++r)
                if (op.kind == PageOp::Kind::Text && op.font == kFitted[r])
                    texts[r].push_back({textOf(op), std::max(1, qRect(op.box).width())});
    }
    // The same face a size or more smaller for all of a role, rather than one text narrowed on its
    // own: a column whose figures differ in size reads as a column of different things.
    for (std::size_t r = 0; r < std::size(kFitted); ++r) {
        QFont& f = fonts.fonts_[static_cast<std::size_t>(kFitted[r])];
        for (double over = widestOverCell(texts[r], f, device); over > 1 && f.pixelSize() > 1;
             over = widestOverCell(texts[r], f, device)) {
            const int smaller = static_cast<int>(std::floor(f.pixelSize() / over));
            f.setPixelSize(std::max(1, std::min(f.pixelSize() - 1, smaller)));
        }
    }
    return fonts;
}

bool textFits(const PageOp& op, const QFont& font, const QPaintDevice* device) {
    return QFontMetrics(font, device).horizontalAdvance(textOf(op)) <= qRect(op.box).width();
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
            QString text = textOf(op);
            // A text wider than its cell is shortened visibly rather than run into its neighbour.
            if (!textFits(op, painter.font(), painter.device()))
                text = QFontMetrics(painter.font(), painter.device())
                           .elidedText(text, Qt::ElideRight, r.width());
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
    // Every page's figures are measured before the first is drawn, so all pages share one size.
    const PrintFonts fonts = PrintFonts::forJob(layout, job.pageCount(), &device);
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
        paintPageScene(painter, scene, fonts);
        ++done;
    }
    return PaintOutcome::Done;
}

} // namespace ovalune::render
