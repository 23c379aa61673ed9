#pragma once
// The small rate calculators: what an amount becomes with inflation, the effective yearly rate of a
// compounded nominal rate, and what taxes and inflation leave of an investment's growth.

#include "core/calculators/calc_common.h"

#include <string>
#include <vector>

namespace ovalune {

// Every field starts at "0", not blank: a blank field is no number and is refused.
struct InflationInputs {
    std::string start_age = "0";
    std::string end_age = "0";
    std::string amount = "0"; // at the start age
    std::string rate = "0";   // yearly percent
};

struct InflationResult {
    float inflated_amount = 0;
    std::string inflated_amount_text; // "%-13.2f"
    std::vector<ResultLine> lines() const;
};

// Grows the amount once for every whole year from trunc(start age) to trunc(end age) - 1.
CalcOutcome<InflationResult> calculateInflation(const InflationInputs& in);

enum class Compounding { None, Daily, Monthly, Quarterly, Semiannually, Other };

struct EffectiveRateInputs {
    std::string nominal_rate;
    Compounding compounding = Compounding::None;
    std::string other_count; // compoundings per year, read only for Compounding::Other
};

struct EffectiveRateResult {
    int periods = 1;
    float effective_rate = 0;
    std::string effective_rate_text; // "%-8.4f", also the text handed back to the dialog that asked
    std::vector<ResultLine> lines() const;
};

CalcOutcome<EffectiveRateResult> calculateEffectiveRate(const EffectiveRateInputs& in);

struct TaxInflationInputs {
    std::string amount = "0";
    std::string years = "1";
    std::string rate_of_return = "0";
    std::string tax_rate = "0";
    std::string inflation_rate = "0";
};

struct TaxInflationResult {
    int years = 0;
    float tax_rate = 0;
    float worth = 0;           // after tax
    float inflation_rate = 0;
    float todays_worth = 0;    // after tax and inflation
    float real_rate = 0;       // the effective yearly rate of return that represents
    std::vector<ResultLine> lines() const;
};

CalcOutcome<TaxInflationResult> analyseTaxInflation(const TaxInflationInputs& in);

} // namespace ovalune
