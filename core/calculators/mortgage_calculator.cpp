#include "core/calculators/mortgage_calculator.h"

#include "core/calculators/loan_math.h"
#include "core/validation/number_text.h"

namespace ovalune {

std::vector<ResultLine> MortgageCalcResult::lines() const { return {{"Monthly Payment", monthly_payment_text}}; }

CalcOutcome<MortgageCalcResult> calculateMortgage(const MortgageCalcInputs& in) {
    CalcOutcome<MortgageCalcResult> out;
    const FieldCheck rate = check_field(in.rate, kCalcRateLimits);
    if (!rate.ok)
        return {rate.refusal, {}};
    const FieldCheck amount = check_field(in.amount, kCalcAmountLimits);
    if (!amount.ok)
        return {amount.refusal, {}};
    const FieldCheck down = check_field(in.down_payment, kCalcDownPaymentLimits);
    if (!down.ok)
        return {down.refusal, {}};
    // A down payment above the amount would show a negative payment for a loan that does not exist.
    if (down.value > amount.value)
        return {makeRefusal("The down payment cannot be greater than the amount.", "DOWN PAYMENT ERROR"),
                {}};
    const FieldCheck years = check_field(in.years, kCalcYearsLimits);
    if (!years.ok)
        return {years.refusal, {}};
    out.result.monthly_payment =
        monthlyPayment(amount.value - down.value, calculatorMonthlyRate(rate.value), years.whole * 12);
    if (!fitsResultField(out.result.monthly_payment))
        return {resultTooLarge(), {}};
    out.result.monthly_payment_text = formatFixed(out.result.monthly_payment, 2, 9, true);
    return out;
}

AcceleratedInputs acceleratedOpening(AcceleratedInputs remembered, const ScenarioHeader& header) {
    remembered.tax_rate = formatFixed(header.tax_rate, 2);
    remembered.inflation_rate = formatFixed(header.inflation_rate, 2);
    remembered.investment_rate = "5.00";
    return remembered;
}

std::vector<ResultLine> AcceleratedResult::lines() const {
    return {
        {"Existing Monthly Payment", moneyText(monthly_payment)},
        {"Existing Total Payments", moneyText(total_payments)},
        {"Existing Total Interest", moneyText(total_interest)},
        {"Payment Years", formatFixed(payment_years, 2, 6, true)},
        {"Accelerated Monthly Payment", moneyText(accelerated_payment)},
        {"Accelerated Total Payments", moneyText(accelerated_total_payments)},
        {"Accelerated Total Interest", moneyText(accelerated_total_interest)},
        {"Savings", moneyText(savings)},
        {"Additional Monthly Payment", moneyText(additional_payment)},
        {"would be worth", moneyText(investment_worth)},
        {"at the end of", formatFixed(investment_years, 0, 3)},
    };
}

CalcOutcome<AcceleratedResult> analyseAcceleratedPayment(const AcceleratedInputs& in) {
    const double amount = readReal(in.loan_amount);
    if (!(amount > 0.0 && amount <= 10000000.0))
        return {warning("The mortgage amount must be greater than $0.00 and less than $10,000,000.00.", "Amount Error!"),
                {}};
    // A fraction of a year is refused, not cut off: the analysis runs whole years.
    const int years = readWhole(in.years).value_or(0);
    // The text says "less than 50" but a 50-year term has always been accepted.
    if (years < 1 || years > 50)
        return {warning("The number of years must be greater than 0 and less than 50.", "Number of Years Error!"), {}};
    const int yearsLeft = readWhole(in.years_left).value_or(0);
    if (yearsLeft < 1 || yearsLeft > years)
        return {warning("The number of years left must be greater than 0 and less than the life of the mortgage.",
                        "Number of Years Left Error!"),
                {}};
    const double rate = readReal(in.rate);
    if (!(rate > 0.0 && rate <= 50.0))
        return {warning("The mortgage rate must be greater than 0.0% and less than 50.0%", "Rate Error!"), {}};
    const double extra = readReal(in.additional_payment);
    if (!(extra >= 0.0 && extra <= 100000.0))
        return {warning("The addition monthly payment must be greater than $0.00 and less than $100,000.00",
                        "Additional Amount Error!"),
                {}};
    const double investRate = readReal(in.investment_rate);
    if (!(investRate >= 0.0 && investRate <= 50.0))
        return {warning("The investment rate must be greater than 0.0% and less than 50.0%", "Rate Error!"), {}};
    const double taxRate = readReal(in.tax_rate);
    if (!(taxRate >= 0.0 && taxRate <= 50.0))
        return {warning("The tax rate must be greater than 0.0% and less than 50.0%", "Rate Error!"), {}};
    const double inflationRate = readReal(in.inflation_rate);
    if (!(inflationRate >= 0.0 && inflationRate <= 50.0))
        return {warning("The inflation rate must be greater than 0.0% and less than 50.0%", "Rate Error!"), {}};

    const float A = static_cast<float>(amount);
    const float X = static_cast<float>(extra);
    const float r = calculatorMonthlyRate(static_cast<float>(rate));
    const int N = years * 12;
    const float M = monthlyPayment(A, r, N);
    const int K = (years - yearsLeft) * 12; // months already paid before the extra payments start

    // Side 1 keeps the level payment; side 2 adds X once K months have been paid and stops at payoff.
    float B1 = A, B2 = A, I1 = 0.0f, I2 = 0.0f, p2 = 0.0f;
    int last = 0;
    for (int i = 1; i <= N; ++i) {
        const float i1 = r * B1;
        const float i2 = r * B2;
        if (B1 != 0.0f) {
            const float p1 = M - i1;
            if (i > K) {
                p2 = M + X - i2;
                if (B2 - p2 < 0.0f) {
                    p2 = B2;
                    B2 = 0.0f;
                }
            } else {
                p2 = M - i2;
            }
            if (B1 > 0.0f)
                B1 -= p1;
        }
        if (B2 != 0.0f) {
            if (B2 >= 0.0f) {
                B2 -= p2;
                last = i + 1;
            }
            if (B1 < 0.0f)
                B1 = 0.0f;
            if (B2 < 0.0f) {
                p2 += B2;
                B2 = 0.0f;
            }
        }
        if (B2 == 0.0f)
            p2 = 0.0f;
        I1 += i1;
        I2 += i2;
    }

    CalcOutcome<AcceleratedResult> out;
    AcceleratedResult& res = out.result;
    res.monthly_payment = M;
    res.total_payments = I1 + A;
    res.total_interest = I1;
    res.months_paid = last;
    res.payment_years = static_cast<float>(last) * 0.0833333f;
    res.accelerated_payment = M + X;
    res.accelerated_total_payments = I2 + A;
    res.accelerated_total_interest = I2;
    res.savings = (I1 + A) - (I2 + A);
    res.additional_payment = X;

    // The extra payment invested instead, over the whole years the accelerated mortgage runs.
    const int Y = last / 12;
    const float invest = static_cast<float>(investRate) * 0.01f;
    const float tax = static_cast<float>(taxRate) * 0.01f;
    const float inflation = static_cast<float>(inflationRate) * 0.01f;
    float S = 12.0f * X;
    for (int y = 0; y < Y; ++y) {
        const float gain = invest * S;
        S = S - gain * tax;
        S = S - S * inflation;
        S = S + gain + 12.0f * X;
    }
    res.investment_worth = S;
    res.investment_years = Y;
    for (float v : {res.monthly_payment, res.total_payments, res.accelerated_total_payments, res.savings,
                    res.investment_worth})
        if (!fitsResultField(v))
            return {resultTooLarge(), {}};
    return out;
}

} // namespace ovalune
