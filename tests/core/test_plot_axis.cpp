// The analysis charts' value axis: round steps that cover the values, and short money labels.

#include "core/graphs/plot_axis.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ovalune::graphs;

TEST(PlotAxis, RoundStepsCoverTheValuesWithATickOnZero) {
    struct Case {
        double low, high;
        int steps;
        double axisLow, axisHigh, step;
    } cases[] = {
        {0, 100, 5, 0, 100, 20},                 // percent: 0, 20, ... 100
        {-281931, 8849664, 6, -2e6, 10e6, 2e6},  // a fan's 5th to 95th percentile
        {455000, 455000, 4, 400000, 550000, 50000}, // one value: widened by a tenth each way
        {0.5, 7.3, 10, 0, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        const PlotAxis a = plotAxis(c.low, c.high, c.steps);
        EXPECT_DOUBLE_EQ(a.low, c.axisLow);
        EXPECT_DOUBLE_EQ(a.high, c.axisHigh);
        EXPECT_DOUBLE_EQ(a.step, c.step);
        const std::vector<double> t = a.ticks();
        EXPECT_DOUBLE_EQ(t.front(), a.low);
        EXPECT_DOUBLE_EQ(t.back(), a.high);
        if (a.low < 0) {
            EXPECT_NE(std::find(t.begin(), t.end(), 0.0), t.end());
        }
    }
}

TEST(PlotAxis, ShortMoneyLabels) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "$0"}, {950, "$950"}, {12000, "$12k"}, {250000, "$250k"}, {1500000, "$1.5M"},
                 {2000000, "$2M"}, {-2300000, "$-2.3M"}, {1.2e9, "$1.2B"}};
    for (const Case& c : cases)
        EXPECT_EQ(shortMoney(c.v), c.text) << c.v;
}
