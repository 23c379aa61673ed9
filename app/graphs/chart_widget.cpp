#include "app/graphs/chart_widget.h"

#include "app/frame/shell.h"
#include "app/qt/file_chooser.h"
#include "app/qt/text.h"
#include "core/graphs/graph_draw.h"
#include "core/interaction/overwrite.h"
#include "render/graphs/graph_file.h"
#include "render/graphs/paint_scene.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ovalune::app {

namespace {

graphs::Rgb rgbOf(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

// The pie's read-out: a name and an amount on two lines in one framed strip whose right end is at x.
void drawTwoLineLabel(graphs::Scene& out, const graphs::TextMetrics& m, int x, int y,
                      const std::vector<std::string>& lines) {
    std::size_t longest = 0;
    for (const std::string& l : lines)
        longest = std::max(longest, l.size());
    const int w = static_cast<int>(longest + 2) * m.charWidth;
    const int h = static_cast<int>(lines.size()) * m.lineHeight;
    const int left = x - w;
    graphs::DrawOp strip;
    strip.type = graphs::DrawOp::Type::Rect;
    strip.pen = false;
    strip.fill = true;
    strip.fillColour = graphs::kButtonFace;
    strip.points = {{left, y}, {left + w, y + h}};
    out.ops.push_back(strip);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        graphs::DrawOp text;
        text.type = graphs::DrawOp::Type::Text;
        text.text = lines[i];
        text.font = graphs::FontRole::Label;
        text.penColour = graphs::colourEntry(0);
        text.points = {{left + m.charWidth, y + static_cast<int>(i) * m.lineHeight}};
        out.ops.push_back(text);
    }
    graphs::drawFramedBox(out, left, y, w, h, true);
}

// Single graphs keep a little room around their frame, as the image exports do.
constexpr int kMargin = 4;

// Some platforms (a remote display among them) deliver the modifier keys only as key events; the
// application's own record of them then says what the mouse event leaves out.
Qt::KeyboardModifiers modifiersOf(const QInputEvent* e) {
    return e->modifiers() | QGuiApplication::keyboardModifiers();
}

} // namespace

int screenGraphFontPixels() {
    // A pixel under the program's text: the axis labels are many and the monospaced face is wide.
    return std::clamp(QFontInfo(QApplication::font()).pixelSize() - 1, 11, 16);
}

ChartWidget::ChartWidget(Shell& shell, graphs::GraphViewState& view, QWidget* parent)
    : QWidget(parent), shell_(shell), view_(view), pane_(view_, data_), fontPixels_(screenGraphFontPixels()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    metrics_ = render::metricsFor(probe, fontPixels_);
    pane_.tabSwitched();
}

void ChartWidget::setData(graphs::GraphData data) {
    const bool sameRows = data.rows.size() == data_.rows.size();
    data_ = std::move(data);
    // A zoom or a pie of rows that no longer exist would show nothing.
    if (!sameRows)
        pane_.tabSwitched();
    const int rows = static_cast<int>(data_.rows.size());
    view_.pieRow = std::clamp(view_.pieRow, 0, std::max(0, rows - 1));
    label_.clear();
    zoomLines_.clear();
    dirty_ = true;
    update();
}

void ChartWidget::viewChanged() {
    pane_.tabSwitched();
    label_.clear();
    zoomLines_.clear();
    dirty_ = true;
    update();
}

QSize ChartWidget::minimumSizeHint() const {
    const int cw = metrics_.charWidth, lh = metrics_.lineHeight;
    // The summary's value panel (twelve and a half rows, 34 characters wide, with its frame and
    // shadow) must fit the bottom-left quarter whole.
    if (view_.summary)
        return {2 * (34 * cw + 22), 25 * lh + 30};
    return {60 * cw, 18 * lh};
}

bool ChartWidget::blocked() const {
    return QApplication::activeModalWidget() != nullptr || (blocked_ && blocked_());
}

void ChartWidget::drawChart() {
    const qreal dpr = devicePixelRatioF();
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    buffer_ = QImage(QSize(w, h) * dpr, QImage::Format_ARGB32_Premultiplied);
    buffer_.setDevicePixelRatio(dpr);
    buffer_.fill(Qt::white);
    scene_ = graphs::Scene{};
    scene_.width = w;
    scene_.height = h;
    for (int c = 0; c <= 3; ++c)
        pane_.setGeometry(c, graphs::ChartGeometry{});
    QPainter p(&buffer_);
    if (data_.rows.empty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, "There is no projection to draw.");
    } else if (view_.summary) {
        const auto charts = graphs::drawSummary(data_, view_, {0, 0, w, h}, metrics_, scene_);
        for (int c = 0; c < 3; ++c)
            pane_.setGeometry(c + 1, charts[static_cast<std::size_t>(c)]);
    } else {
        view_.quadrant = 0;
        pane_.setGeometry(0, graphs::drawGraph(data_, view_, {kMargin, kMargin, w - kMargin, h - kMargin},
                                               metrics_, scene_));
    }
    render::paintScene(p, scene_, fontPixels_);
    dirty_ = false;
}

QImage ChartWidget::image() {
    return grab().toImage();
}

void ChartWidget::paintEvent(QPaintEvent*) {
    if (dirty_ || buffer_.size() != size() * devicePixelRatioF())
        drawChart();
    QPainter p(this);
    p.drawImage(0, 0, buffer_);
    graphs::Scene overlay;
    for (const auto& line : zoomLines_) {
        graphs::DrawOp op;
        op.type = graphs::DrawOp::Type::Polyline;
        op.penWidth = 2;
        op.penColour = rgbOf(palette().color(QPalette::Active, QPalette::Highlight));
        op.points = line;
        overlay.ops.push_back(op);
    }
    if (label_.size() == 1)
        graphs::drawValueLabel(overlay, metrics_, labelAt_.x, labelAt_.y, label_[0], true);
    else if (label_.size() > 1)
        drawTwoLineLabel(overlay, metrics_, labelAt_.x, labelAt_.y, label_);
    render::paintScene(p, overlay, fontPixels_);
}

void ChartWidget::resizeEvent(QResizeEvent*) {
    // The marks and a read-out belong to the old layout's pixels.
    label_.clear();
    zoomLines_.clear();
    dirty_ = true;
}

void ChartWidget::apply(const graphs::PaneAction& a) {
    if (a.repaint) {
        dirty_ = true;
        label_.clear();
        zoomLines_.clear();
    }
    if (a.redrawPanel)
        dirty_ = true;
    if (a.restoreUnderLabel)
        label_.clear();
    if (!a.label.empty()) {
        label_ = a.label;
        labelAt_ = a.labelAt;
    }
    if (!a.zoomLines.empty())
        zoomLines_.push_back(a.zoomLines);
    if (a.cursor)
        setCursor(*a.cursor == graphs::Cursor::Cross ? Qt::CrossCursor : Qt::ArrowCursor);
    if (a.movePointer) {
        pointer_ = QPoint(a.movePointer->x, a.movePointer->y);
        QCursor::setPos(mapToGlobal(pointer_));
    }
    update();
}

void ChartWidget::mouseMoveEvent(QMouseEvent* e) {
    pointer_ = e->position().toPoint();
    // Only a modal window stops the cursor's change: asking the shell's guard would raise the tool
    // windows at every move.
    if (QApplication::activeModalWidget())
        return;
    apply(pane_.pointerMoved(pointer_.x(), pointer_.y()));
}

void ChartWidget::mousePressEvent(QMouseEvent* e) {
    pointer_ = e->position().toPoint();
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)
        return;
    // Control and the right button open the context menu instead.
    if (e->button() == Qt::RightButton && (modifiersOf(e) & Qt::ControlModifier))
        return;
    if (blocked())
        return;
    setFocus(Qt::MouseFocusReason);
    const bool shift = modifiersOf(e) & Qt::ShiftModifier;
    apply(pane_.buttonDown(e->button() == Qt::LeftButton ? graphs::PaneButton::Left : graphs::PaneButton::Right,
                           pointer_.x(), pointer_.y(), shift));
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)
        return;
    apply(pane_.buttonUp(modifiersOf(e) & Qt::ShiftModifier));
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    pointer_ = e->position().toPoint();
    if (blocked() || (modifiersOf(e) & Qt::ControlModifier))
        return;
    if (e->button() == Qt::LeftButton)
        apply(pane_.leftDoubleClick(pointer_.x(), pointer_.y()));
    else if (e->button() == Qt::RightButton)
        apply(pane_.rightDoubleClick());
}

void ChartWidget::keyPressEvent(QKeyEvent* e) {
    graphs::PaneKey k = graphs::PaneKey::Other;
    switch (e->key()) {
    case Qt::Key_Left: k = graphs::PaneKey::Left; break;
    case Qt::Key_Right: k = graphs::PaneKey::Right; break;
    case Qt::Key_Up: k = graphs::PaneKey::Up; break;
    case Qt::Key_Down: k = graphs::PaneKey::Down; break;
    case Qt::Key_L: k = graphs::PaneKey::L; break;
    case Qt::Key_N: k = graphs::PaneKey::N; break;
    default: QWidget::keyPressEvent(e); return;
    }
    if (blocked())
        return;
    apply(pane_.key(k, pointer_.x(), pointer_.y()));
}

void ChartWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Coming back from another window; a click into the chart itself must not wipe its own marks.
    if (e->reason() == Qt::ActiveWindowFocusReason)
        pane_.focusRegained();
}

void ChartWidget::contextMenuEvent(QContextMenuEvent* e) {
    // A plain right button reads values and, doubled, changes the style; the menu takes Control with it,
    // or the menu key.
    if (e->reason() == QContextMenuEvent::Mouse && !(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    QMenu menu(this);
    menu.addAction("Export as PNG…", this, [this] { exportImage(false); });
    menu.addAction("Export as SVG…", this, [this] { exportImage(true); });
    menu.addAction("Export as PDF…", this, [this] { exportPdf(); });
    menu.exec(e->globalPos());
}

void ChartWidget::exportImage(bool svg) {
    QString path = shell_.fileChooser().saveFile(
        this, svg ? "Export Graph as SVG" : "Export Graph as PNG",
        {svg ? "SVG Images (*.svg *.SVG)" : "PNG Images (*.png *.PNG)", "All Files (*)"}, shell_.dialogDirectory());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += svg ? ".svg" : ".png";
    if (!mayOverwrite(pathBytes(path), shell_.prompt()))
        return;
    render::GraphImage img;
    img.width = std::max(width(), 200);
    img.height = std::max(height(), 150);
    img.format = svg ? render::ImageFormat::Svg : render::ImageFormat::Png;
    img.summary = view_.summary;
    img.fontPixelHeight = fontPixels_;
    // The file shows what the screen shows; drawing it must not change the pane's own state.
    graphs::GraphViewState state = view_;
    std::string error;
    if (!render::writeGraphImage(data_, state, img, pathBytes(path), error))
        shell_.prompt().message(error, "FILE ERROR", Icon::Error);
}

void ChartWidget::exportPdf() {
    QString path = shell_.fileChooser().saveFile(this, "Save Graph as PDF", {"PDF Files (*.pdf *.PDF)", "All Files (*)"},
                                                 shell_.dialogDirectory());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".pdf";
    if (!mayOverwrite(pathBytes(path), shell_.prompt()))
        return;
    render::GraphImage img;
    img.format = render::ImageFormat::Pdf;
    img.summary = view_.summary;
    graphs::GraphViewState state = view_;
    std::string error;
    if (!render::writeGraphImage(data_, state, img, pathBytes(path), error))
        shell_.prompt().message(error, "FILE ERROR", Icon::Error);
}

} // namespace ovalune::app
