#include "core/calculators/refinance.h"

#include "core/calculators/loan_math.h"
#include "core/model/refinance_link.h"
#include "core/model/scenario_check.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace ovalune {

namespace {

struct RefiValues {
    int startAge = 0;
    float amount = 0;
    float rate = 0;
    int years = 0;
    float refiAge = 0;
    float cashOut = 0;
    float newRate = 0;
    int newYears = 0;
    float closing = 0;
    float points = 0;
    float tax = 0;
    float savings = 0;
    bool cashOutAsSavings = false;
    bool includeClosing = false;
    bool includePoints = false;
};

MaybeRefusal checkTerm(int years) {
    if (years < 1)
        return warning("The number of years be greater than 0.", "Number of Years Error!");
    if (years > 50)
        return warning("The number of years be less than 50.", "Number of Years Error!");
    return std::nullopt;
}

// "%-7.2f%" with the percent sign printed as such.
std::string percentBound(double v) { return formatFixed(v, 2, 7, true) + "%"; }

MaybeRefusal checkRefinancingAge(const RefinanceInputs& in, RefiValues& v) {
    const FieldCheck age = check_field(in.refinancing_age, kCalcAgeLimits);
    if (!age.ok)
        return age.refusal;
    v.refiAge = age.value;
    return std::nullopt;
}

MaybeRefusal checkCashOut(const RefinanceInputs& in, RefiValues& v) {
    const FieldCheck cash = check_field(in.cash_out, kCalcCashOutLimits);
    if (!cash.ok)
        return cash.refusal;
    v.cashOut = cash.value;
    return std::nullopt;
}

MaybeRefusal checkNewRate(const RefinanceInputs& in, RefiValues& v) {
    const FieldCheck rate = check_field(in.new_rate, kCalcRateLimits);
    if (!rate.ok)
        return rate.refusal;
    v.newRate = rate.value;
    return std::nullopt;
}

// Read without a range, but a field holding no number would only come out as "nan" in every figure.
MaybeRefusal readUncheckedCosts(const RefinanceInputs& in, RefiValues& v) {
    if (!holdsFloat(in.closing_costs))
        return makeRefusal(std::string(validationText(2)), "AMOUNT ERROR");
    if (!holdsFloat(in.points))
        return makeRefusal(kNotANumberText, "RATE ERROR");
    v.closing = static_cast<float>(readReal(in.closing_costs));
    v.points = static_cast<float>(readReal(in.points));
    v.cashOutAsSavings = in.cash_out_as_savings;
    v.includeClosing = in.include_closing_costs;
    v.includePoints = in.include_points;
    return std::nullopt;
}

MaybeRefusal validateAnalysis(const RefinanceInputs& in, RefiValues& v) {
    const FieldCheck start = check_field(in.start_age, kCalcWholeAgeLimits);
    if (!start.ok)
        return start.refusal;
    v.startAge = start.whole;
    const FieldCheck amount = check_field(in.amount, kCalcAmountLimits);
    if (!amount.ok)
        return amount.refusal;
    v.amount = amount.value;
    const FieldCheck rate = check_field(in.rate, kCalcRateLimits);
    if (!rate.ok)
        return rate.refusal;
    v.rate = rate.value;
    v.years = readWhole(in.years).value_or(0);
    if (auto m = checkTerm(v.years))
        return m;
    if (auto m = checkRefinancingAge(in, v))
        return m;
    if (v.refiAge < static_cast<float>(v.startAge))
        return warning("The age at refinancing must be greater the the age of the orginal mortgage.", "Age Error!");
    if (auto m = checkCashOut(in, v))
        return m;
    if (auto m = checkNewRate(in, v))
        return m;
    v.newYears = readWhole(in.new_years).value_or(0);
    if (auto m = checkTerm(v.newYears))
        return m;
    const double tax = readReal(in.tax_rate);
    if (!(tax >= 1.0 && tax <= 100.0))
        return makeRefusal("The Tax Rate must be between " + percentBound(1.0) + " and " + percentBound(100.0) + ".",
                            "RATE ERROR");
    v.tax = static_cast<float>(tax);
    const double savings = readReal(in.savings_rate);
    if (!(savings >= -200.0 && savings <= 200.0))
        return makeRefusal("The Savings Rate must be between " + percentBound(-200.0) + " and " +
                                percentBound(200.0) + ".",
                            "RATE ERROR");
    v.savings = static_cast<float>(savings);
    return readUncheckedCosts(in, v);
}

// The existing balance at the refinancing: the amount less the principal of every month from the start age
// up to the refinancing age, twelve months per whole year of age; plus the cash out.
float refinancedAmountOf(const RefiValues& v) {
    const float r = calculatorMonthlyRate(v.rate);
    const int n = v.years * 12;
    float repaid = 0.0f;
    int k = 0;
    for (int a = v.startAge; static_cast<float>(a) < v.refiAge; ++a)
        for (int m = 0; m < 12; ++m)
            repaid += principalInMonth(v.amount, r, n, k++);
    return v.amount - repaid + v.cashOut;
}

// The amount of the new mortgage with closing costs and points rolled in as chosen.
float mortgageAmountOf(const RefiValues& v, float refinanced) {
    float A = refinanced;
    if (v.includeClosing)
        A = A + v.closing;
    if (v.includePoints)
        A = A * (1.0f + v.points * 0.01f);
    return A;
}

// The first whole age, counted from the start age, that is not before the refinancing age: the year the
// refinanced mortgage's first payment falls in.
int firstRefinancedAge(const RefiValues& v) {
    int a = v.startAge;
    while (static_cast<float>(a) < v.refiAge)
        ++a;
    return a;
}

RefinanceRow makeRow(int age, bool refinanced, float netWorth, float savings, float equity, float diff,
                     float principal, float interest, float taxSavings, float savingsInterest, float taxOnInterest) {
    RefinanceRow row;
    row.age = age;
    row.refinanced = refinanced;
    row.values = {netWorth, savings, equity, diff, principal, interest, taxSavings, savingsInterest, taxOnInterest};
    return row;
}

RefinanceResult runAnalysis(const RefiValues& v) {
    RefinanceResult res;
    const float rO = calculatorMonthlyRate(v.rate);
    const int nO = v.years * 12;
    const float rR = calculatorMonthlyRate(v.newRate);
    const int nR = v.newYears * 12;

    res.refinanced_amount = refinancedAmountOf(v);
    const float Mo = monthlyPayment(v.amount, rO, nO);
    const float A = mortgageAmountOf(v, res.refinanced_amount);
    const float C = v.points * 0.01f * A + v.closing;
    const float Mr = monthlyPayment(A, rR, nR);
    const float Mmax = Mo > Mr ? Mo : Mr;
    res.existing_payment = Mo;
    res.mortgage_amount = A;
    res.costs = C;
    res.refinanced_payment = Mr;

    // The existing side keeps the money the refinancing would cost; the refinanced side starts with the
    // cash out when it is saved. Both then get the same monthly budget, Mmax.
    float So = C;
    float Sr = v.cashOutAsSavings ? v.cashOut : 0.0f;
    float Eo = 0.0f, Er = 0.0f;
    const float cashOutShown = v.cashOutAsSavings ? v.cashOut : 0.0f;
    const float s = v.savings * 0.01f * 0.0833333f;
    const float t = v.tax * 0.01f;

    const float endO = static_cast<float>(v.startAge + v.years);
    const float endR = v.refiAge + static_cast<float>(v.newYears);
    const float loopEnd = std::max(endO, endR);
    res.first_refinanced_age = firstRefinancedAge(v);
    res.months_plotted = endR <= endO ? 12.0f * (endO - v.refiAge) : 12.0f * static_cast<float>(v.newYears);

    int counterO = 0, counterR = 0, monthsSince = 0, breakEven = -1;
    for (int a = v.startAge; static_cast<float>(a) < loopEnd; ++a) {
        const bool refinancedYear = static_cast<float>(a) >= v.refiAge;
        if (!refinancedYear) {
            counterO += 12;
            continue;
        }
        if (res.rows.empty()) {
            // Balances before the first month; no year lies behind them, so the yearly columns hold 0.
            res.rows.push_back(makeRow(a, false, So + Eo, So, Eo, 0, 0, 0, 0, 0, 0));
            res.rows.push_back(makeRow(a, true, Sr + Er - cashOutShown, Sr, Er, 0, 0, 0, 0, 0, 0));
            res.points.push_back({0, So + Eo, Sr + Er - cashOutShown});
        }
        float principalO = 0, interestO = 0, savingsInterestO = 0;
        float principalR = 0, interestR = 0, savingsInterestR = 0;
        bool runsO = false, runsR = false;
        for (int m = 0; m < 12; ++m) {
            const float Po = principalInMonth(v.amount, rO, nO, counterO);
            const float Pr = principalInMonth(A, rR, nR, counterR);
            So += Mmax;
            Sr += Mmax;
            // A mortgage is paid only in the months of its term: a paid-off mortgage costs nothing more.
            if (counterO < nO) {
                runsO = true;
                Eo += Po;
                So -= Mo;
                principalO += Po;
                interestO += std::max(Mo - Po, 0.0f);
            }
            if (counterR < nR) {
                runsR = true;
                Er += Pr;
                Sr -= Mr;
                principalR += Pr;
                interestR += std::max(Mr - Pr, 0.0f);
            }
            const float gainO = So * s;
            So += gainO;
            savingsInterestO += gainO;
            const float gainR = Sr * s;
            Sr += gainR;
            savingsInterestR += gainR;
            ++counterO;
            ++counterR;
            ++monthsSince;
            const float worthO = So + Eo;
            const float worthR = Sr + Er - cashOutShown;
            if (breakEven < 0 && worthO <= worthR)
                breakEven = monthsSince - 1;
            if (monthsSince % 4 == 0)
                res.points.push_back({monthsSince, worthO, worthR});
        }
        const float taxSavingsO = interestO * t;
        const float taxOnInterestO = savingsInterestO * t;
        So -= taxOnInterestO;
        if (runsO)
            So += taxSavingsO;
        const float taxSavingsR = interestR * t;
        const float taxOnInterestR = savingsInterestR * t;
        Sr -= taxOnInterestR;
        if (runsR)
            Sr += taxSavingsR;

        float diffO = 12.0f * Mmax - 12.0f * Mo;
        if (diffO < 1.0f)
            diffO = 0.0f;
        float diffR = 12.0f * Mmax - 12.0f * Mr;
        if (diffR < 1.0f)
            diffR = 0.0f;
        res.rows.push_back(makeRow(a + 1, false, Eo + So, So, Eo, diffO, principalO, interestO, taxSavingsO,
                                   savingsInterestO, taxOnInterestO));
        res.rows.push_back(makeRow(a + 1, true, Er + Sr - cashOutShown, Sr, Er, diffR, principalR, interestR,
                                   taxSavingsR, savingsInterestR, taxOnInterestR));
    }
    res.months_to_break_even = breakEven >= 0 ? breakEven : monthsSince;
    return res;
}

} // namespace

std::string RefinanceRow::label() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3d %c", age, refinanced ? 'R' : 'O');
    return buf;
}

std::string RefinanceRow::cellText(int column) const {
    if (column < 1 || column > 9)
        return {};
    return formatFixed(values[static_cast<std::size_t>(column - 1)], 2, 16);
}

std::vector<ResultLine> RefinanceResult::lines() const {
    return {
        {"Existing Monthly Payment", moneyText(existing_payment)},
        {"Refinanced Monthly Payment", moneyText(refinanced_payment)},
        {"Refinanced Amount", formatFixed(mortgage_amount, 2, 12, true)},
        {"Total Mortgage Costs", moneyText(costs)},
        {"Months to Break Even", formatFixed(months_to_break_even, 0, 3, true)},
    };
}

RefinanceInputs refinanceInputsFor(const ScenarioEvent& mortgage, RefinanceInputs remembered) {
    remembered.start_age = std::to_string(static_cast<int>(std::trunc(std::clamp(mortgage.start_age, 0.0f, 120.0f))));
    remembered.amount = formatFixed(mortgage.amount - mortgage.amount2, 2);
    remembered.rate = formatFixed(mortgage.rate, 2);
    remembered.years = std::to_string(mortgage.years);
    return remembered;
}

CalcOutcome<float> refinancedAmountFor(const RefinanceInputs& in) {
    RefiValues v;
    if (auto m = checkRefinancingAge(in, v))
        return {m, 0.0f};
    if (auto m = checkCashOut(in, v))
        return {m, 0.0f};
    // The existing mortgage is read as typed, but kept to ages and terms a mortgage can have so that no
    // typed number can make the month-by-month sum run away.
    // A field that holds no number is refused as Do Analysis refuses it.
    const std::optional<int> start = readTruncated(in.start_age);
    if (!start)
        return {makeRefusal(std::string(validationText(kCalcWholeAgeLimits.message_no)), kCalcWholeAgeLimits.caption),
                0.0f};
    v.startAge = std::clamp(*start, 0, 120);
    if (!holdsFloat(in.amount))
        return {makeRefusal(std::string(validationText(2)), "AMOUNT ERROR"), 0.0f};
    if (!holdsFloat(in.rate))
        return {makeRefusal(std::string(validationText(6)), "RATE ERROR"), 0.0f};
    v.amount = static_cast<float>(readReal(in.amount));
    v.rate = static_cast<float>(readReal(in.rate));
    const std::optional<int> years = readWhole(in.years);
    if (!years)
        return {makeRefusal(std::string(validationText(kCalcYearsLimits.message_no)), kCalcYearsLimits.caption),
                0.0f};
    v.years = std::clamp(*years, 0, 100);
    const float amount = refinancedAmountOf(v);
    if (!fitsResultField(amount))
        return {resultTooLarge(), 0.0f};
    return {std::nullopt, amount};
}

CalcOutcome<RefinanceResult> analyseRefinance(const RefinanceInputs& in) {
    RefiValues v;
    if (auto m = validateAnalysis(in, v))
        return {m, {}};
    RefinanceResult r = runAnalysis(v);
    // A savings rate of 200% over decades, or points on a huge amount, run past what a cell shows.
    bool fits = fitsResultField(r.refinanced_amount) && fitsResultField(r.mortgage_amount) &&
                fitsResultField(r.costs) && fitsResultField(r.existing_payment) && fitsResultField(r.refinanced_payment);
    for (const RefinanceRow& row : r.rows)
        for (float cell : row.values)
            fits = fits && fitsResultField(cell);
    if (!fits)
        return {resultTooLarge(), {}};
    return {std::nullopt, std::move(r)};
}

MaybeRefusal writeRefinanceGraph(const RefinanceResult& result, const std::filesystem::path& workdir) {
    std::ostringstream f;
    f << "1\n" << "Dummy\n" << "Dummy\n" << "Dummy\n";
    f << formatFixed(result.months_plotted, 6) << '\n';
    f << "2\n" << "Existing Mortgage\n" << "Refinanced Mortgage\n";
    for (const RefinanceGraphPoint& p : result.points) {
        f << "0.0\n" << "0.0\n";
        f << formatFixed(p.month, 6) << ' ' << formatFixed(p.existing_net_worth, 6) << ' '
          << formatFixed(p.refinanced_net_worth, 6) << '\n';
    }
    f << "Done\n" << "Done\n";
    return writeGraphWorkFile(workdir / "ref.tmp", f.str());
}

CalcOutcome<int> createRefinanceEvent(Scenario& scenario, int editedSlot, const RefinanceInputs& in) {
    RefiValues v;
    if (auto m = checkRefinancingAge(in, v))
        return {m, -1};
    if (auto m = checkNewRate(in, v))
        return {m, -1};
    // The new event's amount and payment come from the analysis, so what they depend on is checked too.
    if (auto m = checkCashOut(in, v))
        return {m, -1};
    v.newYears = readWhole(in.new_years).value_or(0);
    if (auto m = checkTerm(v.newYears))
        return {m, -1};
    if (editedSlot < 0 || editedSlot >= scenario.eventCount() ||
        scenario.events[static_cast<std::size_t>(editedSlot)].kind != EventKind::Mortgage)
        return {makeRefusal("There is no mortgage to refinance.", "Refinance Error"), -1};

    const ScenarioEvent original = scenario.events[static_cast<std::size_t>(editedSlot)];
    v.startAge = static_cast<int>(std::trunc(std::clamp(original.start_age, 0.0f, 120.0f)));
    if (v.refiAge < static_cast<float>(v.startAge))
        return {warning("The age at refinancing must be greater the the age of the orginal mortgage.", "Age Error!"),
                -1};
    v.amount = original.amount - original.amount2;
    v.rate = original.rate;
    v.years = std::clamp<int>(original.years, 0, 100);
    if (auto m = readUncheckedCosts(in, v))
        return {m, -1};
    const float refinanced = refinancedAmountOf(v);
    const float A = mortgageAmountOf(v, refinanced);

    const int slot = scenario.appendEvent();
    if (slot < 0)
        return {makeRefusal(kEventTableFullText, kEventTableFullCaption, Icon::Warning), -1};
    ScenarioEvent& e = scenario.events[static_cast<std::size_t>(slot)];
    const int16_t keepRow = e.list_row;
    e = original;
    e.list_row = keepRow;
    e.description.set(refinanceName(original.description.str()));
    const int startAge = std::max(firstRefinancedAge(v), 1);
    e.start_age = static_cast<float>(startAge);
    e.end_age = static_cast<float>(std::min(startAge + v.newYears, 120));
    e.rate = v.newRate;
    e.years = static_cast<int16_t>(v.newYears);
    // The new loan is the refinanced amount with nothing down. Its closing costs are all the refinancing
    // costs, rolled in or not: the projection pays out whatever the loan holds beyond the balance it pays
    // off (the cash out and the rolled-in costs) and then takes these costs, so rolled-in costs are not
    // counted as cash (the purchase's own closing costs were paid long ago).
    e.amount = A;
    e.amount2 = 0.0f;
    e.monthly_payment = monthlyPayment(A, calculatorMonthlyRate(v.newRate), v.newYears * 12);
    e.closing_costs = v.points * 0.01f * A + v.closing;
    // A mortgage's property taxes grow from its own start age; the refinance starts from the taxes the
    // property pays at the refinancing, grown as the projection grows them at the scenario's inflation rate.
    if (original.inflate != 0) {
        const int years = startAge - static_cast<int>(std::trunc(original.start_age));
        for (int y = 0; y < years; ++y)
            e.extra = e.extra * (1.0f + scenario.header.inflation_rate * 0.01f);
    }
    // Nothing of the original's run carries over.
    e.work_amount = 0;
    e.work2 = 0;
    e.work3 = 0;
    e.work4 = 0;
    e.all_funds = 0;
    e.work_flag = 0;
    e.one_time = 0;
    e.sold_flag = 0;
    // Costs rolled into the loan can carry its amount, payment or costs past what a scenario file holds;
    // such an event is taken out again and refused with its field's message, before anything is saved.
    if (MaybeRefusal refusal = checkScenarioValues(scenario)) {
        scenario.event_count = slot;
        scenario.reset_event(slot);
        return {std::move(refusal), -1};
    }
    scenario.scenarioModified = true;
    scenario.resultsStale = true;
    return {std::nullopt, slot};
}

} // namespace ovalune
