#pragma once
// The table of yearly returns and inflation that historical sequences replay, and where the program
// finds it.

#include "core/interaction/prompt.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovalune {

inline constexpr const char* kReturnsFileName = "us-annual-returns-1928-2024.csv";

// What an account earns in a historical sequence: a column of the table, a mix of stocks and bonds, or
// its own rate as the scenario gives it.
enum class AssetClass { Fixed, Stocks, Bonds, Bills, Mix };

struct ClassChoice {
    AssetClass cls = AssetClass::Fixed;
    float stocks_percent = 0; // Mix only: the rest is bonds
    bool operator==(const ClassChoice&) const = default;
};

// "stocks", "bonds", "bills", "fixed" or "mix:P" with P a whole or decimal percent from 0 to 100.
std::optional<ClassChoice> parseClassChoice(std::string_view text);
std::string classChoiceText(const ClassChoice& c);

// One calendar year, all in percent.
struct ReturnYear {
    int year = 0;
    float stocks = 0;
    float bills = 0;
    float bonds = 0;
    float inflation = 0;
};

// Consecutive years, oldest first.
struct ReturnsTable {
    std::vector<ReturnYear> years;
    std::string source; // the text of the first "# Source:" comment; empty when the file names none

    int firstYear() const { return years.empty() ? 0 : years.front().year; }
    int lastYear() const { return years.empty() ? 0 : years.back().year; }
    // The return of `c` in the table's year at `index`; NaN for Fixed (the account keeps its own rate).
    float rateOf(const ClassChoice& c, std::size_t index) const;
};

// Reads the text of a returns file: '#' lines are comments (the first starting "# Source:" names where
// the figures come from), then the heading
// "year,stocks,bills,bonds,inflation" (columns in any order), then one row per year. Every year must
// follow the one before it and every figure must be a finite percent from -100 to 1000. Returns nothing
// and the reason, with its line number, in `error` otherwise.
std::optional<ReturnsTable> parseReturnsTable(std::string_view text, std::string& error);

// Reads and parses a returns file; a file that cannot be read or holds no valid table is reported
// through `prompt` ("FILE ERROR").
std::optional<ReturnsTable> readReturnsTable(const std::filesystem::path& file, Prompt& prompt);

} // namespace ovalune
