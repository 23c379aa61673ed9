/*
 * Derives a chart's value axis, plot placement and label texts from its values, frame and font
 * metrics. computeAxisScale fixes the axis, layoutPlot places the plot, valueToY and rowToX map
 * values and rows through both, and the stride functions thin out labels that would not fit.
 */
#include "core/graphs/graph_scale.h"

#include "core/text/format.h"

#include <cmath>
#include <cstdio>

namespace ovalune::graphs {

namespace {

// 10^(n-1), and 1 when n <= 1, as the scale's steps use it.
float powerBelow(int n) {
    float p = 1.0f;
    for (int i = 1; i < n; ++i)
        p *= 10.0f;
    return p;
}

} // namespace

AxisScale computeAxisScale(float min, float max) {
    AxisScale s;
    float m = max;
    int k = 0;
    while (m > 1.0f) {
        m = m * 0.1f;
        ++k;
    }
    // k counts the divisions by 10 that bring max to 1 or below, and top keeps one figure of what
    // is left, widened by 10 %: 1234 gives m = 0.1234 and k = 4, trunc(1.3574) = 1, so top = 1 ×
    // 1000 × 1.1 = 1100.
    float top = std::trunc(m * 11.0f) * powerBelow(k) * 1.1f;

    if (min > 0.0f) {
        s.axisMin = 0.0f;
    } else {
        float a = std::fabs(min);
        int j = 0;
        while (a > 1.0f) {
            a = a * 0.1f;
            ++j;
        }
        // b is the first figure of |min| at its power (-250 gives b = 200); the loop then tries
        // -220, -240 and -260, stopping at the first one below min or after three tries.
        const float b = std::trunc(a * 10.0f) * powerBelow(j);
        float lo = -b;
        float f = 0.1f;
        for (int n = 0; lo > min && n < 3; ++n) {
            lo = -b * (1.0f + f);
            f = f + 0.1f;
        }
        // -0 would print as "-0" and compare as below zero nowhere, but keep the axis plainly at 0.
        s.axisMin = lo == 0.0f ? 0.0f : lo;
    }

    s.axisRange = std::fabs(s.axisMin) + top;
    if (s.axisRange == 0.0f) {
        // Nothing but zeros: an axis of 0 .. 1, so that every value maps to the zero line.
        top = 1.0f;
        s.axisRange = 1.0f;
    }
    s.axisStep = 0.1f * s.axisRange;
    const float step = s.axisStep;
    // Grows top by whole steps until max is at least a step under it: 1100 with a step of 110
    // becomes 1430 for a max of 1234, and range and step are then taken again.
    while (max + step > top)
        top = top + step;
    s.axisRange = std::fabs(s.axisMin) + top;
    if (s.axisRange == 0.0f)
        s.axisRange = 1.0f;
    s.axisStep = 0.1f * s.axisRange;

    // From a negative bottom, at most nine steps are walked up; if one passes 0 instead of landing
    // on it, the bottom drops by the overshoot so that a grid line falls on 0: for -250 .. 1234
    // the bottom -260 with step 163.2 overshoots by 66.4 and becomes -326.4.
    if (s.axisMin < 0.0f) {
        float v = s.axisMin;
        for (int n = 1; n <= 9; ++n) {
            v = v + s.axisStep;
            if (v == 0.0f)
                break;
            if (v > 0.0f) {
                s.axisMin = s.axisMin - v;
                if (s.axisStep * 10.0f >= max)
                    s.axisRange = s.axisStep * 10.0f;
                break;
            }
        }
    }
    s.axisMax = s.axisMin + s.axisRange;
    return s;
}

long roundHalfUp(double value) {
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    if (std::fabs(whole) > 9.0e18)
        return value < 0 ? static_cast<long>(-9.0e18) : static_cast<long>(9.0e18);
    long r = static_cast<long>(whole);
    if (value - whole >= 0.5)
        ++r;
    return r;
}

std::string formatAmount(std::string_view text, bool withLeadingBlank) {
    // Unlike formatMoney, a text without a point is grouped too: the axis labels drop their decimals.
    const std::string s = StripNumber(text);
    const std::size_t point = s.find('.');
    const std::string out = groupedDollars(s, point == std::string::npos ? s.size() : point);
    return withLeadingBlank ? " " + out : out;
}

std::string valueAxisLabel(float value) {
    std::string text;
    // A zero gets no "$": "0.00" loses its last three characters below and reads "0".
    if (value > 0.0f)
        text = formatAmount(strFormat("%.2f", static_cast<double>(value)));
    else if (value == 0.0f)
        text = strFormat("%.2f", 0.0);
    else
        text = "-" + formatAmount(strFormat("%.2f", static_cast<double>(std::fabs(value))));
    // The point and the two decimals are not shown.
    if (text.size() >= 3)
        text.resize(text.size() - 3);
    return text;
}

AgeLabel ageAxisLabel(float age) {
    const int a = static_cast<int>(std::trunc(age));
    // halfCharsLeft equals the digit count, which centres the label on x: "65" starts one
    // character width to its left.
    if (a < 10)
        return {strFormat("%1d", a), 1};
    if (a < 100)
        return {strFormat("%2d", a), 2};
    return {strFormat("%3d", a), 3};
}

std::string pieAgeCaption(float age) {
    const int a = static_cast<int>(std::trunc(age));
    std::string t = strFormat("Age %d", a);
    const std::size_t keep = a < 10 ? 5 : a < 100 ? 6 : 7;
    if (t.size() > keep)
        t.resize(keep);
    return t;
}

PlotFrame layoutPlot(const Rect& frame, const TextMetrics& m, float rowCount, bool compact, bool printing) {
    PlotFrame f;
    f.frame = frame;
    f.lineHeight = m.lineHeight;
    f.charWidth = m.charWidth;
    f.tick = printing ? 16 : 4;
    const int lines = compact ? 4 : 8;
    int h = frame.height() - lines * m.lineHeight;
    if (h < 0)
        h = 0;
    // The plot height is cut to a multiple of 10 so the ten grid steps are whole pixels: a
    // 500-pixel frame less 8 lines of 16 leaves 372, cut to 370, a step of 37.
    f.plotHeight = h - h % 10;
    f.gridStep = f.plotHeight / 10;
    f.plotBottom = frame.bottom - (compact ? 3 : 6) * m.lineHeight;
    f.plotLeft = frame.left + 15 * m.charWidth;
    f.plotWidth = frame.right - (f.plotLeft + 2 * m.charWidth);
    if (f.plotWidth < 0)
        f.plotWidth = 0;
    if (rowCount >= 1.0f) {
        // The plot is narrowed to a whole number of columns: 600 pixels over 7 rows gives columns
        // of 85 and a width of 595.
        f.columnWidth = static_cast<int>(std::trunc(static_cast<float>(f.plotWidth) / rowCount));
        f.plotWidth = static_cast<int>(static_cast<float>(f.columnWidth) * rowCount);
    } else {
        f.columnWidth = 0;
    }
    f.zeroY = f.plotBottom;
    return f;
}

int valueToY(const PlotFrame& f, const AxisScale& s, float value) {
    const float y = static_cast<float>(f.plotBottom) -
                    (value - s.axisMin) / s.axisRange * static_cast<float>(f.plotHeight);
    // Far-off values (a zoomed axis) stay within what a device coordinate can hold.
    if (!(y > -1.0e6f))
        return -1000000;
    if (y > 1.0e6f)
        return 1000000;
    return static_cast<int>(y);
}

int rowToX(const PlotFrame& f, int firstRow, int row) {
    return f.plotLeft + (row - firstRow) * f.columnWidth;
}

int valueLabelStride(const PlotFrame& f) {
    int s = 1;
    int n = 10;
    // Labels every s-th grid line, halving the labelled count until each label has a line height:
    // a 100-pixel plot with 16-pixel lines needs 160, then 80, so the stride is 2.
    while (n * f.lineHeight > f.plotHeight && n > 0) {
        ++s;
        n /= 2;
    }
    return s;
}

int ageLabelStride(const PlotFrame& f, float rowCount) {
    int s = 1;
    int n = static_cast<int>(std::trunc(rowCount));
    while (n * f.charWidth * 3 > f.plotWidth && n > 0) {
        s += 2;
        n /= 2;
    }
    return s;
}

} // namespace ovalune::graphs
