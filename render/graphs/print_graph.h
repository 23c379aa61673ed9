#pragma once
// The printed form of a graph: one page with a single graph, or the four-graph summary page, drawn with
// the printing pens and ticks on any paged device (printer or PDF).

#include "core/graphs/graph_types.h"

class QPainter;
class QPaintDevice;
class QRect;

namespace ovalune::render {

// Draws the graph of `state` (or, with `summary`, the four quarters of the summary page) inside
// `pageFrame`, the page less its margins, in device pixels. The state is copied: printing changes
// nothing the screen shows.
void paintPrintedGraph(QPainter& painter, QPaintDevice& device, const graphs::GraphData& data,
                       graphs::GraphViewState state, bool summary, const QRect& pageFrame);

} // namespace ovalune::render
