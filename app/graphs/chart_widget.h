#pragma once
// One chart (or the four-part summary) of a GraphData on screen. The drawing is the core's Scene,
// replayed into an off-screen image that is redrawn only when the chart changes; the read-out labels
// and zoom marks are drawn over that image, so taking them away is a plain repaint. Pointer and key
// events go to the core's GraphPane, which says what to show.

#include "core/graphs/graph_interaction.h"
#include "core/graphs/graph_types.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace ovalune::app {

class Shell;

// The graph font's pixel height on screen: the program's own text size, so axis labels read like the
// rest of the window however small the window is.
int screenGraphFontPixels();

class ChartWidget : public QWidget {
    Q_OBJECT
public:
    // `view` is kept by the owner (the main window keeps one for the program's life, so the style and
    // the legend stay as the user left them); `shell` gives the file dialog and the prompt for exports.
    ChartWidget(Shell& shell, graphs::GraphViewState& view, QWidget* parent = nullptr);

    // A new projection or file: the chart is drawn afresh from it.
    void setData(graphs::GraphData data);
    const graphs::GraphData& data() const { return data_; }
    graphs::GraphViewState& view() { return view_; }
    // The view's kind or accounts changed from outside (a kind selector): a zoom does not outlive it.
    void viewChanged();

    // Pointer input is ignored while this says so (a tool window or a modal editor is open).
    void setInputBlocked(std::function<bool()> blocked) { blocked_ = std::move(blocked); }

    // What tests and the owner read: the last drawing and what it left for hit-testing.
    const graphs::Scene& scene() const { return scene_; }
    const graphs::ChartGeometry& geometry(int chart) const { return pane_.geometry(chart); }
    graphs::GraphPane& pane() { return pane_; }
    // The label shown over the chart (empty when none) and whether zoom marks are drawn.
    const std::vector<std::string>& labelShown() const { return label_; }
    bool zoomMarksShown() const { return !zoomLines_.empty(); }
    // The chart as it is on screen, read-out and marks included.
    QImage image();

    // The context menu's exports.
    void exportImage(bool svg);
    // Its printed page as a PDF file.
    void exportPdf();

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    bool blocked() const;
    // Draws the chart into the off-screen image and hands its geometry to the pane logic.
    void drawChart();
    void apply(const graphs::PaneAction& a);

    Shell& shell_;
    graphs::GraphViewState& view_;
    graphs::GraphData data_;
    graphs::GraphPane pane_;
    std::function<bool()> blocked_;
    int fontPixels_;
    graphs::TextMetrics metrics_;
    graphs::Scene scene_;
    QImage buffer_;
    bool dirty_ = true;
    std::vector<std::string> label_;
    graphs::Point labelAt_;
    std::vector<std::vector<graphs::Point>> zoomLines_;
    QPoint pointer_;
};

} // namespace ovalune::app
