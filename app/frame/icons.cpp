/*
 * Supplies the program's icons and the welcome picture, each made on the call. toolbarIcon looks
 * an index up in a fixed table and tries three sources in turn: the desktop theme's named icon,
 * the current style's standard pixmap, and then a 16-pixel rounded square with a glyph drawn on
 * it. appIcon gathers PNG renderings from the resources at eight sizes. welcomePicture paints a
 * round scene with the program's name at any size from 32 pixels up. No state is kept between
 * calls.
 */
#include "app/frame/icons.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace ovalune::app {
namespace {

// One toolbar image's sources, in the order toolbarIcon tries them. A spec with a null theme and
// SP_CustomBase as its style pixmap always comes out drawn from glyph and colour.
struct IconSpec {
    const char* theme;          // freedesktop name, or nullptr
    QStyle::StandardPixmap std; // fallback from the style, or SP_CustomBase for none
    const char* glyph;          // drawn fallback
    QColor colour;
};

// Indexed by toolbar image number, so the size 24 must match the bound checked in toolbarIcon.
// Some glyphs repeat (two entries draw "P", two draw "R") with different colours.
const IconSpec kSpecs[24] = {
    {"document-new", QStyle::SP_FileIcon, "N", QColor(70, 120, 180)},
    {"document-open", QStyle::SP_DialogOpenButton, "O", QColor(70, 120, 180)},
    {"document-save", QStyle::SP_DialogSaveButton, "S", QColor(70, 120, 180)},
    {"document-save-as", QStyle::SP_DialogSaveButton, "S", QColor(90, 90, 160)},
    {"document-import", QStyle::SP_CustomBase, "\u2193", QColor(40, 140, 90)},
    {"document-export", QStyle::SP_CustomBase, "\u2191", QColor(40, 140, 90)},
    {nullptr, QStyle::SP_CustomBase, "W", QColor(150, 110, 40)},
    {nullptr, QStyle::SP_CustomBase, "R", QColor(150, 110, 40)},
    {"document-print", QStyle::SP_CustomBase, "P", QColor(80, 80, 80)},
    {nullptr, QStyle::SP_CustomBase, "G", QColor(130, 60, 150)},
    {nullptr, QStyle::SP_CustomBase, "P", QColor(130, 60, 150)},
    {nullptr, QStyle::SP_CustomBase, "\u2197", QColor(130, 60, 150)},
    {nullptr, QStyle::SP_CustomBase, "?", QColor(60, 110, 200)},
    {nullptr, QStyle::SP_CustomBase, "M", QColor(180, 80, 40)},
    {nullptr, QStyle::SP_CustomBase, "R", QColor(180, 80, 40)},
    {nullptr, QStyle::SP_CustomBase, "A", QColor(180, 80, 40)},
    {nullptr, QStyle::SP_CustomBase, "%", QColor(170, 40, 60)},
    {nullptr, QStyle::SP_CustomBase, "T", QColor(40, 120, 140)},
    {nullptr, QStyle::SP_CustomBase, "\u2696", QColor(40, 120, 140)},
    {nullptr, QStyle::SP_CustomBase, "\u2261", QColor(100, 100, 40)},
    {"accessories-calculator", QStyle::SP_CustomBase, "=", QColor(90, 90, 90)},
    {"help-about", QStyle::SP_MessageBoxInformation, "i", QColor(60, 110, 200)},
    {nullptr, QStyle::SP_CustomBase, "e", QColor(170, 40, 60)},
    {nullptr, QStyle::SP_CustomBase, "$", QColor(40, 140, 60)},
};

// Paints a 16-pixel square: a rounded box filled with the colour and outlined in
// colour.darker(130), with the UTF-8 glyph centred on it in bold white 11-pixel text in the
// application font.
QIcon drawnIcon(const char* glyph, QColor colour) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(130));
    p.setBrush(colour);
    // The half-pixel offset puts the one-pixel outline on pixel centres, so antialiasing does not
    // smear it across two pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = QApplication::font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(glyph));
    return QIcon(pm);
}

} // namespace

// An index below 0 or from 24 up gives a null QIcon instead of reading past the table.
// hasThemeIcon is checked first so that a missing theme name falls through to the other sources.
// The style source also needs a running application (qApp), so without one the icon is drawn.
QIcon toolbarIcon(int index) {
    if (index < 0 || index >= 24)
        return {};
    const IconSpec& s = kSpecs[index];
    if (s.theme && QIcon::hasThemeIcon(s.theme))
        return QIcon::fromTheme(s.theme);
    if (s.std != QStyle::SP_CustomBase && qApp)
        return qApp->style()->standardIcon(s.std);
    return drawnIcon(s.glyph, s.colour);
}

QIcon appIcon() {
    // The rendered sizes rather than the SVG itself: an SVG icon needs an icon-engine plugin that a
    // minimal installation may lack.
    QIcon icon;
    // Each PNG is registered for its own size, so QIcon can pick a rendering near the size asked
    // for instead of scaling a single image.
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/ovalune-%1.png").arg(n), QSize(n, n));
    return icon;
}

// Sizes under 32 are raised to 32, so welcomePicture(10) gives a 32×32 pixmap. Every coordinate is
// a fraction of side, so the whole scene scales with it. For side 200 the disc spans 10..190, and
// the sun is centred at (100, 104) with radius 32.
QPixmap welcomePicture(int side) {
    side = std::max(side, 32);
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(side * 0.05, side * 0.05, side * 0.9, side * 0.9);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(250, 214, 140));
    sky.setColorAt(0.55, QColor(236, 140, 96));
    sky.setColorAt(1, QColor(72, 84, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawEllipse(r);
    // A setting sun over rising hills: a long horizon, planned for.
    p.setBrush(QColor(255, 240, 200));
    p.drawEllipse(QPointF(side * 0.5, side * 0.52), side * 0.16, side * 0.16);
    QPainterPath hills;
    hills.moveTo(r.left(), side * 0.62);
    hills.cubicTo(side * 0.3, side * 0.5, side * 0.55, side * 0.72, r.right(), side * 0.58);
    hills.lineTo(r.right(), r.bottom());
    hills.lineTo(r.left(), r.bottom());
    hills.closeSubpath();
    QPainterPath clip;
    clip.addEllipse(r);
    // The hills and the growth line are clipped to the disc, so the hills' square bottom corners
    // stay inside the round frame.
    p.setClipPath(clip);
    p.setBrush(QColor(46, 70, 110));
    p.drawPath(hills);
    // A rising line of growth across the hills.
    QPen pen(QColor(255, 255, 255, 220), side * 0.02, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath growth;
    growth.moveTo(side * 0.18, side * 0.82);
    growth.lineTo(side * 0.36, side * 0.74);
    growth.lineTo(side * 0.5, side * 0.77);
    growth.lineTo(side * 0.66, side * 0.66);
    growth.lineTo(side * 0.84, side * 0.6);
    p.drawPath(growth);
    // Clipping ends before the title, so the text is not cut to the disc.
    p.setClipping(false);
    QFont f = QApplication::font();
    // A ninth of the side but at least 10 pixels: side 100 gives 11 (100/9 rounded down), and side
    // 32 gives 10.
    f.setPixelSize(std::max(10, side / 9));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(r.left(), side * 0.2, r.width(), side * 0.2), Qt::AlignCenter, "Ovalune");
    return pm;
}

} // namespace ovalune::app
