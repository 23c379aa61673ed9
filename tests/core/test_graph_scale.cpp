// The value axis, the label texts and the pixel mapping of the charts, against the worked figures of
// the chart rules.

#include "core/graphs/graph_scale.h"

#include <gtest/gtest.h>

using namespace ovalune::graphs;

namespace {

struct ScaleCase {
    float min, max;
    float axisMin, axisRange, axisStep;
};

// (0, 12345): top 11 000 raised by steps of 1 100 to 14 300. (-150, 1000): top 1 210, bottom widened to
// -130, zero aligned to -134. Max 1.0: top trunc(11.0) x 1.1. All zeros: a range of 1.
const ScaleCase kScales[] = {
    {0.0f, 12345.0f, 0.0f, 14300.0f, 1430.0f},
    {-150.0f, 1000.0f, -134.0f, 1340.0f, 134.0f},
    {0.0f, 1.0f, 0.0f, 12.1f, 1.21f},
    {0.0f, 0.0f, 0.0f, 1.0f, 0.1f},
};

TEST(AxisScale, WorkedCases) {
    for (const ScaleCase& c : kScales) {
        SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max);
        const AxisScale s = computeAxisScale(c.min, c.max);
        EXPECT_NEAR(s.axisMin, c.axisMin, 1e-3f);
        EXPECT_NEAR(s.axisRange, c.axisRange, 1e-3f);
        EXPECT_NEAR(s.axisStep, c.axisStep, 1e-4f);
        // The top grid line lies at or above the largest value.
        EXPECT_GE(s.axisMin + 10 * s.axisStep, c.max);
    }
}

TEST(AxisScale, RangeIsNeverZero) {
    for (float max : {0.0f, 1e-7f, 0.5f, 1e9f})
        EXPECT_GT(computeAxisScale(0.0f, max).axisRange, 0.0f) << max;
}

TEST(AmountTexts, FormatAmountAndAxisLabels) {
    EXPECT_EQ(formatAmount("-1234"), "$-1,234");
    EXPECT_EQ(formatAmount("1234567.50"), "$1,234,567.50");
    EXPECT_EQ(formatAmount("999"), "$999");
    EXPECT_EQ(formatAmount(" 12 345.5", true), " $12,345.5");
    EXPECT_EQ(valueAxisLabel(1234.56f), "$1,234");
    EXPECT_EQ(valueAxisLabel(-1234.56f), "-$1,234");
    EXPECT_EQ(valueAxisLabel(0.0f), "0");
}

TEST(AmountTexts, RoundHalfUp) {
    EXPECT_EQ(roundHalfUp(2.5), 3);
    EXPECT_EQ(roundHalfUp(2.49), 2);
    EXPECT_EQ(roundHalfUp(-2.7), -2);
}

TEST(AgeTexts, LabelWidthsAndPieCaption) {
    const struct {
        float age;
        const char* text;
        int halfChars;
        const char* caption;
    } cases[] = {{5.0f, "5", 1, "Age 5"}, {42.9f, "42", 2, "Age 42"}, {101.0f, "101", 3, "Age 101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        const AgeLabel l = ageAxisLabel(c.age);
        EXPECT_EQ(l.text, c.text);
        EXPECT_EQ(l.halfCharsLeft, c.halfChars);
        EXPECT_EQ(pieAgeCaption(c.age), c.caption);
    }
}

TEST(PlotLayout, FrameAndPixelMapping) {
    const TextMetrics m{16, 8, 14};
    // 800 x 600 frame, 40 rows: plot height 600 - 128 = 472 -> 470, left 15 chars in.
    const PlotFrame f = layoutPlot({0, 0, 800, 600}, m, 40.0f, false, false);
    EXPECT_EQ(f.plotHeight, 470);
    EXPECT_EQ(f.gridStep, 47);
    EXPECT_EQ(f.plotBottom, 600 - 96);
    EXPECT_EQ(f.plotLeft, 120);
    EXPECT_EQ(f.columnWidth, (800 - 120 - 16) / 40);
    EXPECT_EQ(f.plotWidth, f.columnWidth * 40);

    const AxisScale s = computeAxisScale(-150.0f, 1000.0f); // -134 .. 1206
    EXPECT_EQ(valueToY(f, s, s.axisMin), f.plotBottom);
    EXPECT_EQ(valueToY(f, s, 0.0f), f.plotBottom - static_cast<int>(134.0f / 1340.0f * 470.0f));
    EXPECT_EQ(valueToY(f, s, s.axisMin + s.axisRange), f.plotBottom - f.plotHeight);
    EXPECT_EQ(rowToX(f, 5, 5), f.plotLeft);
    EXPECT_EQ(rowToX(f, 5, 8), f.plotLeft + 3 * f.columnWidth);
}

TEST(PlotLayout, NoRowsLeavesColumnWidthZero) {
    const PlotFrame f = layoutPlot({0, 0, 800, 600}, TextMetrics{}, 0.0f, false, false);
    EXPECT_EQ(f.columnWidth, 0);
    EXPECT_EQ(f.plotWidth, 800 - 120 - 16);
}

TEST(PlotLayout, LabelStrides) {
    const TextMetrics m{16, 8, 14};
    // A short plot writes every second grid label; many narrow columns every fifth age.
    EXPECT_EQ(valueLabelStride(layoutPlot({0, 0, 800, 600}, m, 10, false, false)), 1);
    EXPECT_EQ(valueLabelStride(layoutPlot({0, 0, 800, 260}, m, 10, false, false)), 2);
    const PlotFrame wide = layoutPlot({0, 0, 1000, 600}, m, 99.0f, false, false);
    EXPECT_EQ(ageLabelStride(wide, 99.0f), 5);
}

} // namespace
