#pragma once
// The numbers of a chart that need no drawing: the value axis, the plot's place in its frame, the
// mapping of values and rows to pixels, and the texts of axis labels and amounts.

#include "core/graphs/graph_types.h"

#include <string>
#include <string_view>

namespace ovalune::graphs {

// The value axis for a range that includes 0 (min <= 0 <= max), in 32-bit arithmetic: a top rounded
// up from the largest value, a bottom widened from the smallest, ten steps between them and a grid line
// on zero. The range is never 0.
AxisScale computeAxisScale(float min, float max);

// The integer part, plus 1 when the fraction is at least 0.5 (a negative value keeps its integer part).
long roundHalfUp(double value);

// "$" and the number with a "," between groups of three digits of its integer part; a leading "-"
// stays after the "$" ("-1234" -> "$-1,234"). The text is stripped as StripNumber does first.
std::string formatAmount(std::string_view text, bool withLeadingBlank = false);

// The label of a value-axis grid line: whole currency units, the sign before the "$" ("-$1,234").
std::string valueAxisLabel(float value);

// The age under a column: 1, 2 or 3 characters, and how far left of the column's x it starts (in
// character widths times 2, so that half a character can be expressed).
struct AgeLabel {
    std::string text;
    int halfCharsLeft = 0;
};
AgeLabel ageAxisLabel(float age);

// "Age %d" under a pie, at most 5, 6 or 7 characters for ages below 10, below 100 and above.
std::string pieAgeCaption(float age);

// Where a single graph (or a summary quadrant / print quarter when `compact`) puts its plot in `frame`.
// With no rows the column width stays 0.
PlotFrame layoutPlot(const Rect& frame, const TextMetrics& m, float rowCount, bool compact, bool printing);

// y of a value and x of a row, truncated to whole device units.
int valueToY(const PlotFrame& f, const AxisScale& s, float value);
int rowToX(const PlotFrame& f, int firstRow, int row);

// Every how many grid lines a value label is written, and every how many rows an age label.
int valueLabelStride(const PlotFrame& f);
int ageLabelStride(const PlotFrame& f, float rowCount);

} // namespace ovalune::graphs
