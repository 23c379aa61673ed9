#include "render/graphs/graph_file.h"

#include "core/graphs/graph_draw.h"
#include "core/model/file_util.h"
#include "render/graphs/paint_scene.h"
#include "render/graphs/print_graph.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>

namespace ovalune::render {

namespace {

void drawInto(QPaintDevice& device, QPainter& painter, const graphs::GraphData& data,
              graphs::GraphViewState& state, const GraphImage& image, int fontPixels) {
    const graphs::TextMetrics m = metricsFor(device, fontPixels);
    graphs::Scene scene;
    scene.width = image.width;
    scene.height = image.height;
    const graphs::Rect frame{0, 0, image.width, image.height};
    if (image.summary) {
        graphs::drawSummary(data, state, frame, m, scene);
    } else {
        state.quadrant = 0;
        // A little room around the frame, as the pane leaves around its graph.
        graphs::drawGraph(data, state, {4, 4, image.width - 4, image.height - 4}, m, scene);
    }
    painter.fillRect(QRect(0, 0, image.width, image.height), Qt::white);
    paintScene(painter, scene, fontPixels);
}

} // namespace

int defaultFontPixelHeight(int height) {
    return std::clamp(height / 48, 10, 40);
}

bool renderGraphImage(const graphs::GraphData& data, graphs::GraphViewState& state, const GraphImage& image,
                      std::string& bytes) {
    if (image.width <= 0 || image.height <= 0)
        return false;
    const int fontPixels =
        image.fontPixelHeight > 0 ? image.fontPixelHeight : defaultFontPixelHeight(image.height);
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    if (image.format == ImageFormat::Png) {
        QImage img(image.width, image.height, QImage::Format_RGB32);
        if (img.isNull())
            return false;
        {
            QPainter painter(&img);
            if (!painter.isActive())
                return false;
            drawInto(img, painter, data, state, image, fontPixels);
        }
        if (!img.save(&buffer, "PNG"))
            return false;
    } else if (image.format == ImageFormat::Pdf) {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Printing Graph"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        // Half an inch of margin all round, as a printer's page setup starts.
        const int margin = pdf.resolution() / 2;
        paintPrintedGraph(painter, pdf, data, state, image.summary,
                          QRect(margin, margin, pdf.width() - 2 * margin, pdf.height() - 2 * margin));
        if (!painter.end())
            return false;
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(image.width, image.height));
        svg.setViewBox(QRect(0, 0, image.width, image.height));
        svg.setTitle(QStringLiteral("Ovalune chart"));
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        drawInto(svg, painter, data, state, image, fontPixels);
        if (!painter.end())
            return false;
    }
    bytes.assign(out.constData(), static_cast<std::size_t>(out.size()));
    return !bytes.empty();
}

bool writeGraphImage(const graphs::GraphData& data, graphs::GraphViewState& state, const GraphImage& image,
                     const std::filesystem::path& path, std::string& error) {
    std::string bytes;
    if (!renderGraphImage(data, state, image, bytes)) {
        error = "Cannot draw the graph.";
        return false;
    }
    int failure = 0;
    if (!writeTextAtomically(path, bytes, &failure)) {
        error = writeFailureText(path, failure);
        return false;
    }
    return true;
}

} // namespace ovalune::render
