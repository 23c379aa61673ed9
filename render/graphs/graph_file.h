#pragma once
// A chart written to an image file, for the command line: no Qt types, so its callers stay Qt-free.
// Needs a Qt Gui application (render/gui_session.h).

#include "core/graphs/graph_types.h"

#include <filesystem>
#include <string>

namespace ovalune::render {

// Pdf: the printed form of the graph (printing pens, the page's margins) on one US Letter page.
enum class ImageFormat { Png, Svg, Pdf };

struct GraphImage {
    int width = 1024;
    int height = 640;
    ImageFormat format = ImageFormat::Png;
    bool summary = false;    // the four-part view instead of one graph
    int fontPixelHeight = 0; // 0: chosen from the image height
};

// The graph font's height for an image of `height` pixels.
int defaultFontPixelHeight(int height);

// Draws the chart of `state` (or the summary) and replaces `path` with it only once the drawing and
// its encoding succeeded. False with `error` set ("Cannot write PATH") otherwise; the previous file
// is then left as it was.
bool writeGraphImage(const graphs::GraphData& data, graphs::GraphViewState& state, const GraphImage& image,
                     const std::filesystem::path& path, std::string& error);

// The same drawing as encoded bytes (PNG or SVG), without touching any file.
bool renderGraphImage(const graphs::GraphData& data, graphs::GraphViewState& state, const GraphImage& image,
                      std::string& bytes);

} // namespace ovalune::render
