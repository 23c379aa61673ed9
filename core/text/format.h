#pragma once
// Text helpers shared by the schedule, the narrative, the reports and the graphs: money and rate texts
// in the one form the user sees everywhere.

#include <string>
#include <string_view>

namespace ovalune {

// printf into a std::string.
std::string strFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends `value` as printf's "%<width>.<precision>f" would print it (right-aligned, blank-padded),
// without printf's cost. The core's one fixed-point formatter: the item, plot and export files, the
// money and rate texts and the field checks' bound texts are made with it.
void appendFixed(std::string& out, double value, int precision, int width = 0);

// Removes every blank, then cuts the text at the first character that is not a digit, "$", "." or "-".
std::string StripNumber(std::string_view text);

// Money text of a printed number: stripped as StripNumber does, "$" in front and "," between groups of
// three digits of the integer part ("-1234567.50" -> "$-1,234,567.50"). A text without "." only gets
// the "$".
std::string formatMoney(std::string_view numberText);
// "$" and `stripped` (a StripNumber text) with "," between the groups of three digits of its integer
// part, which ends at `end`; a sign stays in front of the digits ("-1234" -> "$-1,234").
std::string groupedDollars(const std::string& stripped, std::size_t end);

// The two ways the schedule prints an amount: "%-13.2f" (driver, growth step, distributions) and
// "%-11.2f" (event lines), each through formatMoney.
std::string money13(float value);
std::string money11(float value);

// One field of a comma-delimited file: as it is, or, when it holds a comma, a quote or a line end, between
// quotes with its quotes doubled, so that a spreadsheet reads it as one field.
std::string csvField(std::string_view text);
// One field of a tab-delimited file, which has no quoting: a tab or line end would start another field
// or row, so each reads as a blank.
std::string tabField(std::string_view text);

// prefix + the rate printed with "%-7.2f" and its blanks removed + "%" (5 -> "5.00%").
std::string formatRate(std::string_view prefix, float rate);

} // namespace ovalune
