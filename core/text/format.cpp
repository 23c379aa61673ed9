#include "core/text/format.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace ovalune {

std::string strFormat(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0)
        return std::string();
    if (static_cast<std::size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<std::size_t>(n));
    // Long texts (descriptions, file names) take a second, exactly sized pass.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    va_end(ap);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

void appendFixed(std::string& out, double value, int precision, int width) {
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    std::string_view text;
    std::string fallback;
    if (res.ec == std::errc()) {
        text = std::string_view(buf, static_cast<std::size_t>(res.ptr - buf));
    } else {
        fallback = strFormat("%.*f", precision, value);
        text = fallback;
    }
    if (static_cast<int>(text.size()) < width)
        out.append(static_cast<std::size_t>(width) - text.size(), ' ');
    out.append(text);
}

std::string StripNumber(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            continue;
        const bool numeric = (c >= '0' && c <= '9') || c == '$' || c == '.' || c == '-';
        if (!numeric)
            break;
        out.push_back(c);
    }
    return out;
}

std::string groupedDollars(const std::string& s, std::size_t end) {
    std::string out = "$";
    out.reserve(s.size() + s.size() / 3 + 2);
    // The separators are counted from `end` over the digits only; a sign (or a "$" that was already
    // there) stays in front of the first group.
    std::size_t firstDigit = 0;
    while (firstDigit < end && (s[firstDigit] < '0' || s[firstDigit] > '9'))
        ++firstDigit;
    out.append(s, 0, firstDigit);
    const std::size_t digits = end - firstDigit;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            out.push_back(',');
        out.push_back(s[firstDigit + i]);
    }
    out.append(s, end, std::string::npos);
    return out;
}

std::string formatMoney(std::string_view numberText) {
    const std::string s = StripNumber(numberText);
    const std::size_t dot = s.find('.');
    if (dot == std::string::npos)
        return "$" + s;
    return groupedDollars(s, dot);
}

// "%-13.2f" and "%-11.2f" differ only in trailing blanks, which formatMoney removes; both are the
// exactly rounded two-decimal text, which to_chars gives without the cost of printf.
static std::string moneyOf(float value) {
    std::string printed;
    appendFixed(printed, static_cast<double>(value), 2);
    return formatMoney(printed);
}

std::string money13(float value) { return moneyOf(value); }
std::string money11(float value) { return moneyOf(value); }

std::string formatRate(std::string_view prefix, float rate) {
    // "%-7.2f" with its blanks removed is the plain two-decimal text.
    std::string out(prefix);
    appendFixed(out, static_cast<double>(rate), 2);
    out.push_back('%');
    return out;
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string q = "\"";
    for (char c : text) {
        if (c == '"')
            q.push_back('"');
        q.push_back(c);
    }
    q.push_back('"');
    return q;
}

std::string tabField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace ovalune
