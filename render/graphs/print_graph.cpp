/*
 * Prints a graph by deriving a font size from the device's vertical resolution and measuring that
 * font on the device. It then forces the view state into its printing form and has the core draw
 * one graph, or four summary layouts, into a single scene. That scene is then painted.
 */
#include "render/graphs/print_graph.h"

#include "core/graphs/graph_draw.h"
#include "render/graphs/paint_scene.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace ovalune::render {

void paintPrintedGraph(QPainter& painter, QPaintDevice& device, const graphs::GraphData& data,
                       graphs::GraphViewState state, bool summary, const QRect& pageFrame) {
    // The printer's own Courier at its default size: ten points at the device's resolution.
    const int fontPixels = std::max(8, device.logicalDpiY() * 10 / 72);
    const graphs::TextMetrics m = metricsFor(device, fontPixels);
    // The core's rectangle takes right and bottom edges, each one past the last pixel of the page
    // frame.
    const graphs::Rect frame{pageFrame.left(), pageFrame.top(), pageFrame.left() + pageFrame.width(),
                             pageFrame.top() + pageFrame.height()};
    graphs::Scene scene;
    scene.width = device.width();
    scene.height = device.height();
    state.printing = true;
    state.quadrant = 0;
    state.zoomStartAge = state.zoomEndAge = 0;
    if (summary) {
        // Layouts 1 to 4 each add their part to the same scene, while layout 0 is the single-graph
        // page.
        for (int layout = 1; layout <= 4; ++layout) {
            state.printLayout = layout;
            graphs::drawPrintedGraph(data, state, frame, m, scene);
        }
    } else {
        state.printLayout = 0;
        graphs::drawPrintedGraph(data, state, frame, m, scene);
    }
    paintScene(painter, scene, fontPixels);
}

} // namespace ovalune::render
