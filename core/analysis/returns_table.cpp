/*
 * Parses a comma-separated table of yearly percent returns into a ReturnsTable, converts
 * asset-class choices to and from text, and gives the rate a choice earns in a given table year.
 * readReturnsTable reads the file with a size cap, then hands the text to parseReturnsTable. The
 * parser skips '#' lines, keeping only the first "Source:" one, and takes the column order from
 * the heading. It then checks each row before appending it. The first failure stops parsing, and
 * its line-numbered reason is shown through the prompt.
 */
#include "core/analysis/returns_table.h"

#include "core/model/file_util.h"
#include "core/text/format.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ovalune {

namespace {

// A file larger than this is not a yearly table.
constexpr std::size_t kMaxReturnsBytes = 1 << 20;
constexpr std::size_t kMaxReturnsRows = 2000;

// Strips a trailing '\r' as well as spaces and tabs, so a file with CRLF line ends parses like one
// with LF ends.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Always yields at least one field, and empty fields are kept: "a,,b," gives "a", "", "b", "". The
// fields are views into `line` and must not outlive the text.
std::vector<std::string_view> splitCommas(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = line.find(',', from);
        out.push_back(trim(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
        if (comma == std::string_view::npos)
            return out;
        from = comma + 1;
    }
}

// The whole field must be the number: "12.5x", "", "nan" and "1e999" are refused.
bool readNumber(std::string_view field, double& out) {
    if (field.empty() || field.size() > 32)
        return false;
    // Letters are refused before strtod sees them, so "nan", "inf", hex and exponent forms such as
    // "1e5" never get through.
    for (char c : field)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'))
            return false;
    const std::string text(field);
    char* end = nullptr;
    // errno is cleared first so that a value left by an earlier call is not taken for a range
    // error.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The parse must consume the whole copy: for "1.2.3", strtod stops at the second '.' and the
    // field is refused.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

std::optional<ClassChoice> parseClassChoice(std::string_view text) {
    if (text == "stocks")
        return ClassChoice{AssetClass::Stocks, 0};
    if (text == "bonds")
        return ClassChoice{AssetClass::Bonds, 0};
    if (text == "bills")
        return ClassChoice{AssetClass::Bills, 0};
    if (text == "fixed")
        return ClassChoice{AssetClass::Fixed, 0};
    // "mix:60" gives 60 percent stocks and 40 percent bonds; "mix:" alone fails because readNumber
    // refuses an empty field.
    if (text.starts_with("mix:")) {
        double p = 0;
        if (!readNumber(text.substr(4), p) || p < 0.0 || p > 100.0)
            return std::nullopt;
        return ClassChoice{AssetClass::Mix, static_cast<float>(p)};
    }
    return std::nullopt;
}

std::string classChoiceText(const ClassChoice& c) {
    switch (c.cls) {
    case AssetClass::Stocks: return "stocks";
    case AssetClass::Bonds: return "bonds";
    case AssetClass::Bills: return "bills";
    // %g writes 60 as "mix:60" and 62.5 as "mix:62.5", forms that parseClassChoice reads back.
    case AssetClass::Mix: return strFormat("mix:%g", static_cast<double>(c.stocks_percent));
    case AssetClass::Fixed: break;
    }
    return "fixed";
}

float ReturnsTable::rateOf(const ClassChoice& c, std::size_t index) const {
    if (index >= years.size())
        return std::nanf("");
    const ReturnYear& y = years[index];
    switch (c.cls) {
    case AssetClass::Stocks: return y.stocks;
    case AssetClass::Bonds: return y.bonds;
    case AssetClass::Bills: return y.bills;
    case AssetClass::Mix: {
        // With stocks_percent 60, stocks 10 and bonds 5, the result is 0.6*10 + 0.4*5 = 8.
        const double p = static_cast<double>(c.stocks_percent) * 0.01;
        return static_cast<float>(p * static_cast<double>(y.stocks) + (1.0 - p) * static_cast<double>(y.bonds));
    }
    case AssetClass::Fixed: break;
    }
    return std::nanf("");
}

std::optional<ReturnsTable> parseReturnsTable(std::string_view text, std::string& error) {
    if (text.size() > kMaxReturnsBytes) {
        error = "The returns file is larger than a yearly table can be.";
        return std::nullopt;
    }
    // The order of kNames fixes the meaning of v[0..4], which the push_back below maps onto
    // ReturnYear's fields in that same order.
    static constexpr std::array<const char*, 5> kNames{"year", "stocks", "bills", "bonds", "inflation"};
    std::array<int, 5> column{-1, -1, -1, -1, -1};
    bool headed = false;
    ReturnsTable table;
    int lineNo = 0;
    std::size_t from = 0;
    // The last line counts even without a newline, because nl becomes text.size() and from then
    // lands past the end.
    while (from < text.size()) {
        std::size_t nl = text.find('\n', from);
        if (nl == std::string_view::npos)
            nl = text.size();
        const std::string_view line = trim(text.substr(from, nl - from));
        from = nl + 1;
        ++lineNo;
        if (line.empty())
            continue;
        if (line.front() == '#') {
            // The comment naming where the figures come from is shown wherever they are used.
            const std::string_view comment = trim(line.substr(1));
            // substr(7) skips "Source:". A later Source comment is ignored once one has been kept.
            if (comment.starts_with("Source:") && table.source.empty())
                table.source = std::string(trim(comment.substr(7)));
            continue;
        }
        const std::vector<std::string_view> fields = splitCommas(line);
        // The lambda returns std::nullopt_t, which each `return fail(...)` converts to an empty
        // optional.
        auto fail = [&](const std::string& why) {
            error = strFormat("Line %d of the returns file: ", lineNo) + why;
            return std::nullopt;
        };
        // The first non-comment line is the heading. For "year,stocks,bonds,bills,inflation",
        // column becomes {0,1,3,2,4}, and a misspelt name leaves -1, which the check below
        // rejects.
        if (!headed) {
            if (fields.size() != kNames.size())
                return fail("the heading must name year, stocks, bills, bonds and inflation.");
            for (std::size_t f = 0; f < fields.size(); ++f)
                for (std::size_t k = 0; k < kNames.size(); ++k)
                    if (fields[f] == kNames[k]) {
                        if (column[k] >= 0)
                            return fail("a column is named twice.");
                        column[k] = static_cast<int>(f);
                    }
            for (int c : column)
                if (c < 0)
                    return fail("the heading must name year, stocks, bills, bonds and inflation.");
            headed = true;
            continue;
        }
        if (fields.size() != kNames.size())
            return fail(strFormat("%d fields where 5 belong.", static_cast<int>(fields.size())));
        // This is checked before the row is read, so with the 2000-row cap the 2001st data row
        // fails.
        if (table.years.size() >= kMaxReturnsRows)
            return fail("more years than a yearly table holds.");
        std::array<double, 5> v{};
        for (std::size_t k = 0; k < kNames.size(); ++k)
            if (!readNumber(fields[static_cast<std::size_t>(column[k])], v[k]))
                return fail(std::string("the ") + kNames[k] + " figure is not a number.");
        // A value such as 1999.5 fails the trunc test, and v[0] is only cast to int after the
        // range check.
        if (v[0] != std::trunc(v[0]) || v[0] < 1800.0 || v[0] > 2200.0)
            return fail("the year must be a whole year from 1800 to 2200.");
        for (std::size_t k = 1; k < kNames.size(); ++k)
            if (v[k] < -100.0 || v[k] > 1000.0)
                return fail(std::string("the ") + kNames[k] + " figure must lie from -100 to 1000 percent.");
        const int year = static_cast<int>(v[0]);
        // The first row may hold any year in range, but after 1928 the next row must be 1929, so
        // 1930 fails.
        if (!table.years.empty() && year != table.years.back().year + 1)
            return fail(strFormat("%d does not follow %d.", year, table.years.back().year));
        table.years.push_back({year, static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]),
                               static_cast<float>(v[4])});
    }
    // A file that holds only a heading and comments ends here.
    if (table.years.empty()) {
        error = "The returns file holds no years.";
        return std::nullopt;
    }
    return table;
}

std::optional<ReturnsTable> readReturnsTable(const std::filesystem::path& file, Prompt& prompt) {
    // One byte past the limit is read, so the parser sees a file that is too long for what it is.
    std::vector<uint8_t> bytes;
    // Reading up to kMaxReturnsBytes + 1 lets an oversized file reach the parser one byte too
    // long, so it is reported there.
    const ReadStatus read = readFileBytesStatus(file, bytes, kMaxReturnsBytes + 1);
    if (read != ReadStatus::Ok) {
        prompt.message(readRefusalText(read, file, "Cannot open " + file.string()), "FILE ERROR", Icon::Error);
        return std::nullopt;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string error;
    std::optional<ReturnsTable> t = parseReturnsTable(text, error);
    if (!t)
        prompt.message(file.string() + ": " + error, "FILE ERROR", Icon::Error);
    return t;
}

} // namespace ovalune
