/*
 * Simulates paying a card balance down month by month, and backs the Tools calculator, which
 * checks its four text fields in order, runs the simulation on them and formats the result lines.
 */
#include "core/calculators/credit_card.h"

#include "core/validation/number_text.h"

namespace ovalune {

CreditCardPayoff simulateCreditCardPayoff(float balance, float rate, float payment, float purchases) {
    CreditCardPayoff p;
    float owed = balance;
    for (int k = 0; k < kCreditCardMaxMonths; ++k) {
        owed += purchases;
        // Thirty days at rate/365 percent: at 18 % on 1,000 owed that is 1000*18/365*30*0.01,
        // about 14.79, so a 100 payment takes off about 85.21.
        const float interest = owed * rate * (1.0f / 365.0f) * 30.0f * 0.01f;
        // Written as a negation, so a NaN comparison also ends here. Owed at most twice the
        // payment makes this the final month, which is counted and clears the rest.
        if (!(owed - payment > payment)) {
            // The last payment takes whatever is left.
            p.total_interest += interest;
            ++p.months;
            p.paid_off = true;
            break;
        }
        const float principal = payment - interest;
        owed -= principal;
        p.total_interest += interest;
        if (owed <= 0.0f) {
            p.paid_off = true;
            break;
        }
        ++p.months;
    }
    p.years = static_cast<float>(p.months) * (1.0f / 12.0f);
    return p;
}

std::vector<ResultLine> creditCardPayoffLines(const CreditCardPayoff& p) {
    return {
        {"Months", formatFixed(p.months, 0, 3, true)},
        {"Years", formatFixed(p.years, 2, 5, true)},
        {"Total Interest", formatFixed(p.total_interest, 2, 13)},
    };
}

CalcOutcome<CreditCardPayoff> creditCardPayoffTool(const CreditCardFields& in) {
    // One refusal serves the balance, payment and purchase fields, which share the amount message.
    const Refusal amountError = makeRefusal(std::string(validationText(2)), "AMOUNT ERROR");
    const std::pair<const std::string*, Refusal> fields[] = {
        {&in.balance, amountError},
        {&in.rate, makeRefusal(std::string(validationText(6)), "RATE ERROR")},
        {&in.monthly_payments, amountError},
        {&in.monthly_purchases, amountError},
    };
    for (const auto& [text, refusal] : fields)
        if (!holdsFloat(*text))
            return {refusal, {}};
    const CreditCardPayoff p = simulateCreditCardPayoff(
        static_cast<float>(readReal(in.balance)), static_cast<float>(readReal(in.rate)),
        static_cast<float>(readReal(in.monthly_payments)), static_cast<float>(readReal(in.monthly_purchases)));
    // A run that reaches kCreditCardMaxMonths still owing, or whose interest total exceeds the
    // shown field, gives no answer.
    if (!p.paid_off || !fitsResultField(p.total_interest))
        return {makeRefusal(kCreditCardNeverPaidText, kCreditCardNeverPaidCaption, Icon::Warning), {}};
    return {std::nullopt, p};
}

} // namespace ovalune
