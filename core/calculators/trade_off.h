#pragma once
// The trade-off analysis: three options, each with a fixed cost and amount and a cost and income per
// period, compared after a number of periods. Its inputs outlive the program in "tradeinf.dat"; Graph
// leaves the running amounts in "trade.tmp" for the external chart program.

#include "core/calculators/calc_common.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ovalune {

inline constexpr int kTradeOffOptions = 3;
inline constexpr std::size_t kTradeOffNameChars = 20;  // what the name field takes
inline constexpr std::size_t kTradeOffNameRead = 29;   // what a name line of the file gives

struct TradeOffOptions {
    std::array<std::string, kTradeOffOptions> names;
    std::array<float, kTradeOffOptions> fixed_cost{};
    std::array<float, kTradeOffOptions> cost_per_period{};
    std::array<float, kTradeOffOptions> fixed_amount{};
    std::array<float, kTradeOffOptions> income_per_period{};
    float periods = 0;
    float use_tax_rate = 0; // 1.0 when "Use Initial Values Tax Rate" is ticked
    float spare = 0;        // kept in the file, used by nothing

    bool usesTaxRate() const { return use_tax_rate != 0.0f; }
    // A name as the field takes it: at most 20 characters, on one line.
    void setName(int option, std::string_view text);
};

// Names "Option 1".."Option 3", every number 0: what the program starts with without a file.
TradeOffOptions defaultTradeOffOptions();

struct TradeOffResult {
    float k = 1;                                     // the share left after tax
    std::array<float, kTradeOffOptions> end_amount{};
    float difference_12 = 0;
    float difference_23 = 0;
    float difference_13 = 0;
    std::vector<ResultLine> lines(const TradeOffOptions& options) const;
};

// The end amounts after trunc(periods) periods; taxRate is the scenario's tax rate in percent. Refused
// when an end amount or difference is no number or too large to show (resultTooLarge).
CalcOutcome<TradeOffResult> computeTradeOff(const TradeOffOptions& options, float taxRate);

// Graph: refuses more than 100 or fewer than 3 periods and amounts too large to show, else writes
// "trade.tmp" into `workdir`.
MaybeRefusal writeTradeOffGraph(const TradeOffOptions& options, float taxRate,
                                                const std::filesystem::path& workdir);

// "tradeinf.dat" in `workdir`. Reading without a file gives defaultTradeOffOptions().
TradeOffOptions readTradeOffOptions(const std::filesystem::path& workdir);
MaybeRefusal writeTradeOffOptions(const TradeOffOptions& options, const std::filesystem::path& workdir);

// The trade-off fields are read without ranges; one holding no number a float can hold ("abc", a blank
// field, "nan", "inf", 1e45) is refused, as it would make every figure of the analysis "nan" or 0.
MaybeRefusal checkTradeOffNumber(std::string_view text);

} // namespace ovalune
