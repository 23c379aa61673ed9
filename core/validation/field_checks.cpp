#include "core/validation/field_checks.h"

#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovalune {

namespace {

long long truncatedBound(double b) {
    // Bounds come from code, but keep the conversion defined for any double.
    if (std::isnan(b))
        return 0;
    const double t = std::trunc(std::clamp(b, -9.0e18, 9.0e18));
    return static_cast<long long>(t);
}

bool inRange(double v, double low, double high) { return low <= v && v <= high; }

// A double beyond float converts to nothing defined; it keeps its sign as an infinity.
float toFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// The one reading behind both checks: the number and whether it lies in the range. Text that is no
// number is out of every range, so it is refused with the field's own message. Whole-number fields
// either cut a fraction (ages) or, with `whole_only`, refuse it (counts of years).
FieldCheck readInRange(std::string_view text, bool is_real, bool whole_only, double low, double high) {
    FieldCheck c;
    if (is_real) {
        const double v = readReal(text);
        c.value = toFloat(v);
        c.ok = inRange(v, low, high) && holdsFloat(text);
    } else {
        const std::optional<int> w = whole_only ? readWhole(text) : readTruncated(text);
        c.whole = w.value_or(0);
        c.ok = w && truncatedBound(low) <= *w && *w <= truncatedBound(high) && holdsFloat(text);
    }
    return c;
}

} // namespace

std::string_view validationText(int message_no) {
    switch (message_no) {
    case 2:
        return "This amount must be greater than 0.00 and less than 99999999.00.";
    case 3:
        return "This age must be between 1 and 120.0.";
    case 4:
        return "This rate must be between 0.0% and 1000.0%.";
    case 5:
        return "The number of years must be between 1 and 100.";
    case 6:
        return "Loan/Mortgage rates must be greater than 0.0 and less than 1000.0.";
    case 7:
        return "This age must be between 1.0 and 120.0.";
    case 8:
        return "The Applied Rate must be between -20.0% and 20.0%";
    case 9:
        return "The birth month value must between 1 and 12";
    case 10:
        return "The birth day value must be between 1 and 31";
    default:
        return {};
    }
}

FieldCheck check_field(std::string_view text, bool is_real, int max_chars, double low, double high, int message_no,
                       std::string_view caption, bool whole_only) {
    const std::size_t readable = max_chars > 1 ? static_cast<std::size_t>(max_chars - 1) : 0;
    const std::string_view typed = text.substr(0, std::min(readable, text.size()));
    FieldCheck c = readInRange(typed, is_real, whole_only, low, high);
    if (c.ok)
        return c;
    c.refusal.caption = std::string(caption);
    c.refusal.icon = Icon::Error;
    if (message_no == kBoundsMessage) {
        // The bounds print with two decimals in real mode and as whole numbers otherwise.
        c.refusal.message = is_real ? "This rate must be greater than " + formatFixed(low, 2) + " and less than " +
                                       formatFixed(high, 2)
                                 : "This rate must be greater than " + std::to_string(truncatedBound(low)) +
                                       " and less than " + std::to_string(truncatedBound(high));
    } else {
        c.refusal.message = std::string(validationText(message_no));
    }
    return c;
}

FieldCheck check_text(std::string_view text, bool is_real, double low, double high, std::string_view caption) {
    FieldCheck c = readInRange(text, is_real, false, low, high);
    if (c.ok)
        return c;
    c.refusal.caption = std::string(caption);
    c.refusal.icon = Icon::Error;
    if (is_real)
        c.refusal.message = "This amount must be greater than " + stripBlanks(formatFixed(low, 2, 13)) +
                         " and less than " + stripBlanks(formatFixed(high, 2, 13)) + ".";
    else
        c.refusal.message = "This rate must be greater than " + stripBlanks(formatFixed(low, 3, 9)) +
                         " and less than " + stripBlanks(formatFixed(high, 3, 9)) + ".";
    return c;
}

FieldCheck check_field(std::string_view text, const FieldLimits& l) {
    return check_field(text, l.is_real, l.max_chars, l.low, l.high, l.message_no, l.caption, l.whole_only);
}

FieldCheck check_text(std::string_view text, const TextLimits& l) {
    return check_text(text, l.is_real, l.low, l.high, l.caption);
}

Refusal warning(std::string_view text, std::string_view caption) {
    return makeRefusal(std::string(text), std::string(caption), Icon::Warning);
}

} // namespace ovalune
