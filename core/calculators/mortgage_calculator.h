#pragma once
// The mortgage calculator (level monthly payment) and the accelerated payment analysis (what an extra
// monthly payment saves, compared with investing it instead). Inputs are the texts of the dialogs'
// fields, so the command line and the dialogs check them the same way.

#include "core/calculators/calc_common.h"
#include "core/model/records.h"

#include <string>
#include <vector>

namespace ovalune {

struct MortgageCalcInputs {
    std::string amount;
    std::string down_payment = "0"; // blank is no number; no down payment is the usual start
    std::string rate;  // yearly percent
    std::string years; // whole years
};

struct MortgageCalcResult {
    float monthly_payment = 0;
    std::string monthly_payment_text; // "%-9.2f"
    std::vector<ResultLine> lines() const;
};

// Checks rate, amount, down payment and years in that order, then the level payment of
// amount - down payment over years x 12 months.
CalcOutcome<MortgageCalcResult> calculateMortgage(const MortgageCalcInputs& in);

struct AcceleratedInputs {
    std::string loan_amount = "0";
    std::string years = "30";
    std::string years_left = "30";
    std::string rate = "0";
    std::string additional_payment = "0";
    std::string investment_rate = "5.00";
    std::string tax_rate;
    std::string inflation_rate;
};

// What the dialog shows when it opens: the remembered inputs with the investment rate reset to 5.00 and
// the tax and inflation rates taken from the scenario.
AcceleratedInputs acceleratedOpening(AcceleratedInputs remembered, const ScenarioHeader& header);

struct AcceleratedResult {
    // Existing mortgage.
    float monthly_payment = 0;
    float total_payments = 0;
    float total_interest = 0;
    // With the additional payment.
    int months_paid = 0; // the month count the payment years come from
    float payment_years = 0;
    float accelerated_payment = 0;
    float accelerated_total_payments = 0;
    float accelerated_total_interest = 0;
    float savings = 0;
    // Investing the additional payment instead.
    float additional_payment = 0;
    float investment_worth = 0;
    int investment_years = 0;

    std::vector<ResultLine> lines() const;
};

CalcOutcome<AcceleratedResult> analyseAcceleratedPayment(const AcceleratedInputs& in);

} // namespace ovalune
