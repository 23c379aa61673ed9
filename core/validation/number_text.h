#pragma once
// Numbers read from and written to the texts of dialog fields. Reading and writing never depend on
// the process locale: a desktop toolkit may switch LC_NUMERIC, and "1.5" must stay 1.5.

#include <optional>
#include <string>
#include <string_view>

namespace ovalune {

// What a number field takes, read in full: blanks around it, an optional sign, digits with an optional
// decimal point and exponent. Digits before the point may be grouped by commas in threes ("1,000",
// "12,345.67"), since people type amounts so; a comma anywhere else, a "$" or "%" sign, letters,
// "nan", "inf", hexadecimal and a blank field are no number. A magnitude beyond double reads as
// +-infinity, which every range refuses. Nothing is read as 0 unless it says 0.
std::optional<double> parseReal(std::string_view text);

// parseReal for checks written as ranges: text that is no number reads as not-a-number, which no range
// (low <= v && v <= high) accepts, so a typing mistake is refused like a number out of range.
double readReal(std::string_view text);

// True when the text is a number a 32-bit float holds: finite and within its range ("abc", "nan",
// "inf" and 1e45 are not).
bool holdsFloat(std::string_view text);

// A count that must be whole (years, periods): a number by parseReal without a fraction ("30", "30.0")
// within int; "2.5", "abc" and a blank field give nothing.
std::optional<int> readWhole(std::string_view text);

// An age or another number read as its whole part ("65.9" is 65), clamped to int's range so a huge
// value stays out of every range; text that is no number gives nothing.
std::optional<int> readTruncated(std::string_view text);

// printf's "%W.Pf" / "%-W.Pf": fixed notation with `precision` decimals, padded with blanks to
// `width`, on the left unless `leftAlign`.
std::string formatFixed(double value, int precision, int width = 0, bool leftAlign = false);

// The text without any blanks.
std::string stripBlanks(std::string_view text);

} // namespace ovalune
