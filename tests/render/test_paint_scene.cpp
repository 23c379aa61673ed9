// The painter on an offscreen image: pixels where the chart arithmetic put a series, the zero line, a
// bar's top and a pie slice must carry the colours the scene asked for.

#include "core/graphs/graph_draw.h"
#include "render/graphs/graph_file.h"
#include "render/graphs/paint_scene.h"
#include "render/gui_session.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace ovalune;
using namespace ovalune::graphs;

namespace {

constexpr int kWidth = 800, kHeight = 600, kFontPixels = 13;

class PaintScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new render::GuiSession; }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    // Lays the chart out with the real font's metrics, paints it and keeps the geometry.
    QImage paint(const GraphData& d, GraphViewState& st) {
        QImage img(kWidth, kHeight, QImage::Format_RGB32);
        img.fill(Qt::white);
        metrics = render::metricsFor(img, kFontPixels);
        Scene scene;
        geometry = drawGraph(d, st, {0, 0, kWidth, kHeight}, metrics, scene);
        QPainter p(&img);
        render::paintScene(p, scene, kFontPixels);
        return img;
    }

    static bool near(QRgb px, Rgb c, int tolerance = 40) {
        return std::abs(qRed(px) - c.r) <= tolerance && std::abs(qGreen(px) - c.g) <= tolerance &&
               std::abs(qBlue(px) - c.b) <= tolerance;
    }

    TextMetrics metrics;
    ChartGeometry geometry;
    static render::GuiSession* session_;
};

render::GuiSession* PaintScene::session_ = nullptr;

// Net worth falling from 1000 to -500 with investment rising, six ages.
GraphData sampleData() {
    GraphData d;
    const float nw[] = {1000, 700, 400, 100, -200, -500};
    const float inv[] = {100, 200, 300, 400, 500, 600};
    for (int i = 0; i < 6; ++i) {
        GraphRow r{};
        r[0] = static_cast<float>(60 + i);
        r[6] = nw[i];
        r[1] = inv[i];
        d.rows.push_back(r);
        d.balances.push_back({});
    }
    d.end_age = 65;
    return d;
}

TEST_F(PaintScene, MetricsComeFromAMonospacedFont) {
    QImage img(10, 10, QImage::Format_RGB32);
    const TextMetrics m = render::metricsFor(img, kFontPixels);
    EXPECT_GE(m.textHeight, kFontPixels - 2);
    EXPECT_GE(m.lineHeight, m.textHeight);
    const QFontMetrics fm(render::graphFont(kFontPixels), &img);
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("iiii")), fm.horizontalAdvance(QStringLiteral("WWWW")));
}

TEST_F(PaintScene, SeriesPointsAndZeroLine) {
    const GraphData d = sampleData();
    GraphViewState st;
    st.legendHidden = true;
    const QImage img = paint(d, st);
    const PlotFrame& f = geometry.plot;
    // Midway between two points of a series lies on its line (pen 2, anti-aliased).
    for (int r = 0; r + 1 < 6; ++r) {
        SCOPED_TRACE(r);
        const int x0 = rowToX(f, 0, r), x1 = rowToX(f, 0, r + 1);
        const int y0 = valueToY(f, geometry.scale, d.rows[static_cast<std::size_t>(r)][1]);
        const int y1 = valueToY(f, geometry.scale, d.rows[static_cast<std::size_t>(r + 1)][1]);
        EXPECT_TRUE(near(img.pixel((x0 + x1) / 2, (y0 + y1) / 2), colourEntry(2)))
            << std::hex << img.pixel((x0 + x1) / 2, (y0 + y1) / 2);
    }
    // The zero line is black between two columns' ticks, the grid line above it is grey.
    ASSERT_LT(f.zeroY, f.plotBottom);
    const int x = f.plotLeft + f.columnWidth / 2;
    EXPECT_TRUE(near(img.pixel(x, f.zeroY), colourEntry(0)));
    EXPECT_TRUE(near(img.pixel(x, f.plotBottom - f.plotHeight), colourEntry(11)));
    EXPECT_TRUE(near(img.pixel(x, f.zeroY - f.gridStep / 2), Rgb{255, 255, 255}, 5));
}

TEST_F(PaintScene, BarTopEdgeAndFill) {
    const GraphData d = sampleData();
    GraphViewState st;
    st.legendHidden = true;
    st.style = ChartStyle::FlatBars;
    const QImage img = paint(d, st);
    const PlotFrame& f = geometry.plot;
    // Row 0: net worth 1000 stands behind investment 100; its top edge is the black outline.
    const int x = rowToX(f, 0, 0) + f.columnWidth / 2;
    const int top = valueToY(f, geometry.scale, 1000.0f);
    EXPECT_TRUE(near(img.pixel(x, top), colourEntry(0)));
    EXPECT_TRUE(near(img.pixel(x, top - 2), Rgb{255, 255, 255}, 5));
    EXPECT_TRUE(near(img.pixel(x, top + 3), colourEntry(1), 5));
    const int invTop = valueToY(f, geometry.scale, 100.0f);
    EXPECT_TRUE(near(img.pixel(x, invTop + 3), colourEntry(2), 5));
}

TEST_F(PaintScene, PieSectorColourAtItsMidAngle) {
    GraphData d;
    GraphRow r{};
    r[0] = 70;
    r[1] = 100; // investment: the first quarter clockwise from 3 o'clock
    r[2] = 300; // tax-free: the other three quarters
    d.rows.push_back(r);
    d.balances.push_back({});
    GraphViewState st;
    st.graphKind = GraphKind::Pie;
    st.previousKind = GraphKind::NetWorth;
    const QImage img = paint(d, st);
    ASSERT_TRUE(geometry.pie);
    const auto at = [&](double angle) {
        const double rr = geometry.pieRadius * 0.6;
        return img.pixel(static_cast<int>(geometry.pieCentreX + rr * std::cos(angle)),
                         static_cast<int>(geometry.pieCentreY + rr * std::sin(angle)));
    };
    // Clockwise on screen: the first slice's middle (45 degrees) lies below the centre, to the right.
    EXPECT_TRUE(near(at(M_PI / 4), colourEntry(2), 5));
    EXPECT_TRUE(near(at(M_PI / 4 + M_PI), colourEntry(3), 5));
    EXPECT_TRUE(near(at(-M_PI / 4), colourEntry(3), 5));
}

TEST_F(PaintScene, ImageBytesOfBothFormats) {
    const GraphData d = sampleData();
    for (render::ImageFormat format : {render::ImageFormat::Png, render::ImageFormat::Svg}) {
        GraphViewState st;
        render::GraphImage image;
        image.width = 400;
        image.height = 300;
        image.format = format;
        std::string bytes;
        ASSERT_TRUE(render::renderGraphImage(d, st, image, bytes));
        if (format == render::ImageFormat::Png) {
            QImage img;
            ASSERT_TRUE(img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                         static_cast<int>(bytes.size())));
            EXPECT_EQ(img.size(), QSize(400, 300));
        } else {
            EXPECT_NE(bytes.find("<svg"), std::string::npos);
        }
    }
}

} // namespace
