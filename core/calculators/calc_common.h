#pragma once
// Pieces every calculator shares: the outcome of a calculation, the calculators' monthly rate and
// their power.

#include "core/validation/field_checks.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovalune {

// Either the results or the first refusal, which the dialog shows while keeping its previous results.
template <class Result> struct CalcOutcome {
    MaybeRefusal refusal;
    Result result{};
    bool ok() const { return !refusal.has_value(); }
};

// Characters a calculator's number field holds, its terminator included.
inline constexpr int kCalcFieldChars = 32;

// The calculators' checked fields, each with its string-table message (2 amount, 5 years, 6 rate, 7 age).
inline constexpr FieldLimits kCalcAgeLimits{true, kCalcFieldChars, 1.0, 120.0, 7, "AGE ERROR"};
inline constexpr FieldLimits kCalcWholeAgeLimits{false, kCalcFieldChars, 1.0, 120.0, 7, "AGE ERROR"};
inline constexpr FieldLimits kCalcAmountLimits{true, kCalcFieldChars, 1.0, 100000000.0, 2, "AMOUNT ERROR"};
inline constexpr FieldLimits kCalcCashOutLimits{true, kCalcFieldChars, 0.0, 100000000.0, 2, "AMOUNT ERROR"};
inline constexpr FieldLimits kCalcDownPaymentLimits{true, kCalcFieldChars, 0.0, 100000000.0, 2, "DOWN PAYMENT ERROR"};
inline constexpr FieldLimits kCalcRateLimits{true, kCalcFieldChars, 1.0, 1000.0, 6, "RATE ERROR"};
inline constexpr FieldLimits kCalcYearsLimits{false, kCalcFieldChars, 1.0, 100.0, 5, "NO OF YEARS ERROR", true};

// One result as the dialog shows it: the field's label and its text.
struct ResultLine {
    std::string label;
    std::string text;
};

// Writes a calculator's graph file (trade.tmp, ref.tmp) in the working directory as a work file: a link
// planted at its name is replaced, and a file not written whole is refused with "Cannot open NAME for
// writing!" when it cannot be created, or the reason of the failed write ("FILE ERROR" both).
MaybeRefusal writeGraphWorkFile(const std::filesystem::path& file, std::string_view text);

// The calculators' monthly rate of a yearly percentage. It multiplies by 0.0833333 rather than dividing
// by 12, so figures differ from the projection's (which divides) in the last float bits.
inline float calculatorMonthlyRate(float yearlyPercent) { return yearlyPercent * 0.01f * 0.0833333f; }

// base^n by n - 1 multiplications in float, the way every calculator raises to a power (n <= 1 gives base).
float repeatedPower(float base, int n);

// The largest result a calculator shows: its money fields print "%13.2f", ten digits before the point.
inline constexpr double kLargestShownResult = 9999999999.99;

// Whether a result is a number its field shows whole: finite and within kLargestShownResult either way.
bool fitsResultField(double value);

// The refusal of inputs whose result is no answer: infinite, not a number, or too large to show.
inline constexpr const char* kResultTooLargeText =
    "These inputs give a result too large to show (more than 9,999,999,999.99); nothing was calculated.";
inline constexpr const char* kResultErrorCaption = "Result Error!";
Refusal resultTooLarge();

// "%13.2f" made into money text.
std::string moneyText(float value);

} // namespace ovalune
