#include "core/calculators/rate_calculators.h"

#include "core/validation/number_text.h"

#include <cmath>

namespace ovalune {

std::vector<ResultLine> InflationResult::lines() const { return {{"Inflated Amount", inflated_amount_text}}; }

CalcOutcome<InflationResult> calculateInflation(const InflationInputs& in) {
    const double start = readReal(in.start_age);
    if (!(start >= 0.0 && start <= 120.0))
        return {warning("Start age must be a value from 1 - 120.", "Start Age Error!"), {}};
    const double end = readReal(in.end_age);
    if (!(end >= 0.0 && end <= 120.0))
        return {warning("End Age must be a value from 1 - 120.", "End Age Error!"), {}};
    if (end <= start)
        return {warning("End Age must be greater the Start Age.", "End Age Error!"), {}};
    const double rate = readReal(in.rate);
    if (!(rate >= -100.0 && rate <= 100.0))
        return {warning("Inflation Rate must be a value from -100 - 100.", "Rate Error!"), {}};
    const double amount = readReal(in.amount);
    if (!(amount >= 1.0 && amount <= 99999999.0))
        return {warning("This amount must be a value from 1.0 - 99999999.00", "Amount Error!"), {}};

    const float r = static_cast<float>(rate);
    float A = static_cast<float>(amount);
    const int firstYear = static_cast<int>(std::trunc(start));
    const int endYear = static_cast<int>(std::trunc(end));
    for (int y = firstYear; y < endYear; ++y)
        A = A * r * 0.01f + A;
    if (!fitsResultField(A))
        return {resultTooLarge(), {}};
    CalcOutcome<InflationResult> out;
    out.result.inflated_amount = A;
    out.result.inflated_amount_text = formatFixed(A, 2, 13, true);
    return out;
}

std::vector<ResultLine> EffectiveRateResult::lines() const {
    return {{"Effective Yearly Rate", effective_rate_text}};
}

CalcOutcome<EffectiveRateResult> calculateEffectiveRate(const EffectiveRateInputs& in) {
    const double nominal = readReal(in.nominal_rate);
    if (!(nominal >= -200.0 && nominal <= 200.0))
        return {warning("The Nominal Rate must be a value greater than -200 and less than 200.00", "Rate Error!"), {}};
    int n = 1;
    switch (in.compounding) {
    case Compounding::None:
        n = 1;
        break;
    case Compounding::Daily:
        n = 365;
        break;
    case Compounding::Monthly:
        n = 12;
        break;
    case Compounding::Quarterly:
        n = 4;
        break;
    case Compounding::Semiannually:
        n = 2;
        break;
    case Compounding::Other: {
        const double count = readReal(in.other_count);
        if (!(count >= 1.0 && std::trunc(count) < 366.0))
            return {warning("The number of compounding periods per year must be greater than or equal to 1 and less "
                            "than 365",
                            "Compounding Periods Error!"),
                    {}};
        n = static_cast<int>(std::trunc(count));
        break;
    }
    }
    const float perPeriod = static_cast<float>(nominal) * 0.01f / static_cast<float>(n);
    CalcOutcome<EffectiveRateResult> out;
    out.result.periods = n;
    out.result.effective_rate = (repeatedPower(1.0f + perPeriod, n) - 1.0f) * 100.0f;
    if (!fitsResultField(out.result.effective_rate))
        return {resultTooLarge(), {}};
    out.result.effective_rate_text = formatFixed(out.result.effective_rate, 4, 8, true);
    return out;
}

std::vector<ResultLine> TaxInflationResult::lines() const {
    return {
        {"At the end of", std::to_string(years)},
        {"years, taxed at a yearly rate of", formatFixed(tax_rate, 2, 4, true) + "%"},
        {"your investment will be worth", moneyText(worth)},
        {"At a yearly inflation rate of", formatFixed(inflation_rate, 2, 4, true) + "%"},
        {"this amounts to", moneyText(todays_worth)},
        {"in today's purchasing power.  It also represents a", formatFixed(real_rate, 2, 4, true) + "%"},
    };
}

CalcOutcome<TaxInflationResult> analyseTaxInflation(const TaxInflationInputs& in) {
    const double amountTyped = readReal(in.amount);
    if (!(amountTyped > 0.0) || !holdsFloat(in.amount))
        return {warning("The investment amount must be greater than $0.00.", "Amount Error!"), {}};
    // A fraction of a year is refused rather than cut off: the result says "At the end of N years".
    const int years = readWhole(in.years).value_or(0);
    if (years < 1)
        return {warning("The number of years be greater than 0.", "Number of Years Error!"), {}};
    for (const std::string* rate : {&in.rate_of_return, &in.tax_rate, &in.inflation_rate})
        if (!holdsFloat(*rate))
            return {warning(kNotANumberText, "Rate Error!"), {}};
    const float amount = static_cast<float>(amountTyped);
    const float r = static_cast<float>(readReal(in.rate_of_return));
    const float t = static_cast<float>(readReal(in.tax_rate));
    const float i = static_cast<float>(readReal(in.inflation_rate));

    const float a = r - t * 0.01f * r;                      // after-tax rate
    const float g = repeatedPower(1.0f + a * 0.01f, years) - 1.0f;
    const float q = (1.0f + a * 0.01f) / (1.0f + i * 0.01f) - 1.0f; // after tax and inflation
    const float h = repeatedPower(1.0f + q, years) - 1.0f;

    CalcOutcome<TaxInflationResult> out;
    TaxInflationResult& res = out.result;
    res.years = years;
    res.tax_rate = t;
    res.worth = amount * (1.0f + g);
    res.inflation_rate = i;
    res.todays_worth = amount * (1.0f + h);
    res.real_rate = ((amount * (1.0f + h)) - amount) / amount * 100.0f / static_cast<float>(years);
    for (float v : {res.worth, res.todays_worth, res.real_rate})
        if (!fitsResultField(v))
            return {resultTooLarge(), {}};
    return out;
}

} // namespace ovalune
