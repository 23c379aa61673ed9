#pragma once
// Paying down a credit-card balance month by month: how long it takes and what it costs in interest.
// The credit-card editor stores these figures in the event; the Tools menu's payoff calculator shows them.

#include "core/calculators/calc_common.h"

#include <string>
#include <vector>

namespace ovalune {

// At most 100 years of months are simulated: a payment that never beats the interest and purchases
// stops there.
inline constexpr int kCreditCardMaxMonths = 1200;

struct CreditCardPayoff {
    int months = 0;
    float years = 0;          // months / 12
    float total_interest = 0;
    bool paid_off = false;    // false when the simulated years ended with a balance still owed
};

// Each month the purchases are added and 30 days of interest at yearly `rate` percent (365-day year) are
// charged. A month whose balance is at most two payments is the last one and clears the balance.
CreditCardPayoff simulateCreditCardPayoff(float balance, float rate, float payment, float purchases);

// The figures as the dialog shows them: "Months" "%-3d", "Years" "%-5.2f", "Total Interest" "%13.2f".
std::vector<ResultLine> creditCardPayoffLines(const CreditCardPayoff& p);

// The payoff calculator of the Tools menu reads its four fields without range checks; a field that
// holds no number ("abc", "nan", "inf", 1e45) is refused with the credit-card editor's text for that
// field, and a balance the payments never clear with kCreditCardNeverPaidText: 1,200 months and a
// total of interest past any field would be no answer.
struct CreditCardFields {
    std::string balance;
    std::string rate;
    std::string monthly_payments;
    std::string monthly_purchases = "0"; // blank is no number; most cards see no new purchases here
};
inline constexpr const char* kCreditCardNeverPaidText =
    "The monthly payment does not cover the interest and purchases; the balance is never paid off.";
inline constexpr const char* kCreditCardNeverPaidCaption = "PAYOFF ERROR";
CalcOutcome<CreditCardPayoff> creditCardPayoffTool(const CreditCardFields& in);

} // namespace ovalune
