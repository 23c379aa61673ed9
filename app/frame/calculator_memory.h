#pragma once
// What the calculators remember while the program runs: a reopened calculator shows the inputs it was
// last closed with. Only the trade-off analysis also keeps its inputs in a file ("tradeinf.dat").
// The debt editors share it: the figures of "Use this mortgage in plan", the payoff calculator's inputs,
// and the analyses the mortgage editor opens, which the calculators put here.

#include "core/calculators/credit_card.h"
#include "core/calculators/debt_events.h"
#include "core/calculators/mortgage_calculator.h"
#include "core/calculators/rate_calculators.h"
#include "core/calculators/refinance.h"
#include "core/calculators/trade_off.h"

#include <functional>
#include <optional>

class QWidget;

namespace ovalune::app {

class Shell;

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

    // The mortgage editor's "Do Accelerated Payment Analysis" on the mortgage as it stands, and "Do
    // Refinancing Analysis" on the mortgage in `slot`, true when that created a refinance event. Unset
    // (no calculators), the editor's buttons stay disabled.
    std::function<void(Shell&, CalculatorMemory&, const AcceleratedOpening&, QWidget* parent)> accelerated_analysis;
    std::function<bool(Shell&, CalculatorMemory&, int slot, QWidget* parent)> refinance_analysis;
};

} // namespace ovalune::app
