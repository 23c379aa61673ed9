#pragma once
// Replays a chart's drawing operations on any Qt paint device: screen, image, SVG or printer.

#include "core/graphs/graph_types.h"

#include <QFont>

class QPainter;
class QPaintDevice;

namespace ovalune::render {

// The graph font: an installed monospaced family at `pixelHeight`.
QFont graphFont(int pixelHeight);
// The value labels' bold serif, four pixels smaller than the graph font's text.
QFont labelFont(int graphTextHeight);

// The graph font's metrics on `device`, so the layout measures what will be drawn.
graphs::TextMetrics metricsFor(QPaintDevice& device, int pixelHeight);

// Draws every operation of `scene` in order, anti-aliased, with the graph font of `pixelHeight`.
void paintScene(QPainter& painter, const graphs::Scene& scene, int pixelHeight);

} // namespace ovalune::render
