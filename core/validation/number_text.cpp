#include "core/validation/number_text.h"

#include "core/text/format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace ovalune {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<double> parseReal(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    const std::string_view t = text.substr(first, last - first);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    // The digits without their grouping commas, for the conversion.
    std::string number;
    bool grouped = false;
    std::size_t run = 0; // digits since the last comma
    for (; i < t.size() && (isDigit(t[i]) || t[i] == ','); ++i) {
        if (t[i] != ',') {
            number += t[i];
            ++run;
            continue;
        }
        // "1,000" and "12,345,678" are groupings; "1,00", "1,0000" and ",5" are mistakes, and reading
        // any of them as some other number would be worse than refusing.
        if (run == 0 || (grouped ? run != 3 : run > 3))
            return std::nullopt;
        grouped = true;
        run = 0;
    }
    if (grouped && run != 3)
        return std::nullopt;
    std::size_t significant = 0; // digits before the point, leading zeros left out
    for (char c : number)
        if (c != '0' || significant > 0)
            ++significant;
    std::size_t mantissaDigits = number.size();
    if (i < t.size() && t[i] == '.') {
        number += t[i++];
        for (; i < t.size() && isDigit(t[i]); ++i, ++mantissaDigits)
            number += t[i];
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        number += t[i++];
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            expNegative = t[i] == '-';
            number += t[i++];
        }
        if (i == t.size() || !isDigit(t[i]))
            return std::nullopt;
        for (; i < t.size() && isDigit(t[i]); ++i) {
            number += t[i];
            if (exponent < 100000)
                exponent = exponent * 10 + (t[i] - '0');
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (i != t.size())
        return std::nullopt;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        value = static_cast<long>(significant) + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc() || ptr != number.data() + number.size())
        return std::nullopt;
    return negative ? -value : value;
}

double readReal(std::string_view text) {
    return parseReal(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

bool holdsFloat(std::string_view text) {
    const double v = readReal(text);
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

std::optional<int> readWhole(std::string_view text) {
    const std::optional<double> v = parseReal(text);
    if (!v || *v != std::trunc(*v) || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<int> readTruncated(std::string_view text) {
    const std::optional<double> v = parseReal(text);
    if (!v)
        return std::nullopt;
    const double t = std::trunc(std::clamp(*v, static_cast<double>(std::numeric_limits<int>::min()),
                                           static_cast<double>(std::numeric_limits<int>::max())));
    return static_cast<int>(t);
}

std::string formatFixed(double value, int precision, int width, bool leftAlign) {
    std::string digits;
    if (std::isnan(value)) {
        digits = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        digits = value < 0 ? "-inf" : "inf";
    } else {
        appendFixed(digits, value, std::clamp(precision, 0, 60));
    }
    if (width > 0 && digits.size() < static_cast<std::size_t>(width)) {
        const std::string pad(static_cast<std::size_t>(width) - digits.size(), ' ');
        digits = leftAlign ? digits + pad : pad + digits;
    }
    return digits;
}

std::string stripBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

} // namespace ovalune
