#pragma once
// What the calculators remember while the program runs: a reopened calculator shows the inputs it was
// last closed with. Only the trade-off analysis also keeps its inputs in a file ("tradeinf.dat").

#include "core/calculators/credit_card.h"
#include "core/calculators/mortgage_calculator.h"
#include "core/calculators/rate_calculators.h"
#include "core/calculators/refinance.h"
#include "core/calculators/trade_off.h"

#include <optional>

namespace ovalune::app {

struct CalculatorMemory {
    MortgageCalcInputs mortgage;
    std::string mortgage_payment;
    AcceleratedInputs accelerated;
    RefinanceInputs refinance;
    InflationInputs inflation;
    std::string inflated_amount = "0.00"; // what the inputs' zeros give, as the result field shows it
    TaxInflationInputs tax_inflation;
    TradeOffOptions trade_off = defaultTradeOffOptions();
    CreditCardFields credit_card;
    // "Use this mortgage in plan": the figures the next new mortgage starts from, used once.
    std::optional<MortgageCalcInputs> mortgage_for_plan;
};

} // namespace ovalune::app
