/*
 * Converts mortgage, loan and credit-card events to editor text and back. Each reader formats an
 * event's slots as trimmed text, and each new form opens from the plan's clamped ages. Each store
 * function checks fields in dialog order, writes each accepted value into the event at once, and
 * returns the first refusal tagged with its DebtField. Calculate stops once the derived figures
 * are computed; Ok also sets the kind and resolves accounts through storePaymentAccount. Slots are
 * reused per kind (adjust_rate holds a sell age or a month count, rate2 an appreciation rate,
 * deposit rate or years), so each reader and storer must agree.
 */
#include "core/calculators/debt_events.h"

#include "core/calculators/credit_card.h"
#include "core/calculators/loan_math.h"
#include "core/model/account_list.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>

namespace ovalune {

namespace {

// Formats left-justified to the given width, then strips the trailing padding, so a form field
// gets just the digits.
std::string shown(double v, int precision, int width) {
    std::string t = formatFixed(v, precision, width, true);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

std::string money(float v) { return shown(v, 2, 12); }
std::string rateOrAge(float v) { return shown(v, 2, 6); }

float truncated(float v) { return std::trunc(v); }

// One checked field: the value, or the refusal naming the field.
struct Checked {
    MaybeRefusal refusal;
    float value = 0;
    int whole = 0;
};

// Runs the shared field check and, on failure, tags its refusal with `field` so the dialog can
// place the cursor; value and whole are copied even when refused.
Checked check(std::string_view text, const FieldLimits& limits, DebtField field) {
    FieldCheck c = check_field(text, limits);
    Checked out;
    out.value = c.value;
    out.whole = c.whole;
    if (!c.ok) {
        c.refusal.field = static_cast<int>(field);
        out.refusal = std::move(c.refusal);
    }
    return out;
}

Refusal refusalAt(DebtField field, std::string message, std::string caption, Icon icon = Icon::Error) {
    Refusal r = makeRefusal(std::move(message), std::move(caption), icon);
    r.field = static_cast<int>(field);
    return r;
}

// An id with no account counts as outside the allocation; otherwise the account's slot indexes the
// distribution's flags.
bool inAssetAllocation(const Scenario& s, int account_id) {
    const int index = s.find_account(account_id);
    return index >= 0 && s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] == 1;
}

// The payment account of a mortgage or a loan: "No Selection" pays from wherever the projection draws.
MaybeRefusal storePaymentAccount(const Scenario& s, int account_id, int16_t& id, int16_t& mode) {
    // An id below zero, or one naming no account, is stored as no selection rather than refused.
    if (account_id < 0 || s.find_account(account_id) < 0) {
        id = -1;
        mode = 0;
        return std::nullopt;
    }
    if (inAssetAllocation(s, account_id))
        return refusalAt(DebtField::PaymentAccount, kAssetAllocationAccountText, kAssetAllocationAccountCaption,
                         Icon::Warning);
    id = static_cast<int16_t>(account_id);
    // The marker in `mode` is what the form readers test to show the account as chosen. The credit
    // card passes its account_id and years slots here instead of payment_account_id and pay_mode.
    mode = kChosenAccountMarker;
    return std::nullopt;
}

MaybeRefusal payoffNotBeforeStart(const ScenarioEvent& e) {
    // Compares the stored, already truncated ages, so a payoff equal to the start is accepted.
    if (e.end_age < e.start_age)
        return refusalAt(DebtField::PayoffAge, kPayoffBeforeStartText, kEndAgeCaption);
    return std::nullopt;
}

// The plan's own ages as a new debt opens with them: whole years, start no later than end.
std::string planStart(const Scenario& s) { return rateOrAge(truncated(std::clamp(s.header.start_age, 1.0f, 120.0f))); }
// The end is clamped to at least the clamped start, so a plan ending before it starts (start 65.5,
// end 40) opens with both at 65.
std::string planEnd(const Scenario& s) {
    return rateOrAge(truncated(std::clamp(s.header.end_age, std::clamp(s.header.start_age, 1.0f, 120.0f), 120.0f)));
}

} // namespace

// ---- Mortgage ----------------------------------------------------------------------------------

MortgageForm mortgageFormOf(const ScenarioEvent& e) {
    MortgageForm f;
    f.description = e.description.str();
    f.start_age = rateOrAge(e.start_age);
    f.payoff_age = rateOrAge(e.end_age);
    f.amount = money(e.amount);
    f.down_payment = money(e.amount2);
    f.rate = rateOrAge(e.rate);
    f.years = shown(e.years, 0, 2);
    f.appreciation_rate = rateOrAge(e.rate2);
    f.sell_age = rateOrAge(e.adjust_rate);
    f.closing_costs = money(e.closing_costs);
    f.selling_pct = rateOrAge(e.selling_pct);
    f.taxes = money(e.extra);
    f.accel_payment = money(e.accel_payment);
    // A mortgage keeps its flags in reused slots: account_id 1 means keep the down payment, and a
    // subtype other than 1 or 2 reads as no accelerated payment.
    f.keep_down_payment = e.account_id == 1;
    f.inflate_taxes = e.inflate != 0;
    f.accel_from = e.subtype == 1 || e.subtype == 2 ? e.subtype : 0;
    f.payment_account_id = e.pay_mode == kChosenAccountMarker ? e.payment_account_id : -1;
    return f;
}

MortgageForm newMortgageForm(const Scenario& s) {
    MortgageForm f;
    f.start_age = planStart(s);
    f.payoff_age = planEnd(s);
    // Optional fields open at zero; description, amount, rate and years stay blank for the user to
    // type.
    f.appreciation_rate = f.sell_age = f.closing_costs = f.selling_pct = f.taxes = f.accel_payment =
        f.down_payment = rateOrAge(0);
    return f;
}

MaybeRefusal storeMortgageForm(const Scenario& s, ScenarioEvent& e, const MortgageForm& f, DebtStep step) {
    e.description.set(f.description, kEventDescriptionChars);
    // Each check stores its value before the next runs, so a refusal leaves the earlier fields
    // already written into `e`.
    Checked c = check(f.start_age, kDebtStartAgeLimits, DebtField::StartAge);
    if (c.refusal)
        return c.refusal;
    e.start_age = truncated(c.value);
    if (c = check(f.payoff_age, kDebtPayoffAgeLimits, DebtField::PayoffAge); c.refusal)
        return c.refusal;
    e.end_age = truncated(c.value);
    if (auto r = payoffNotBeforeStart(e))
        return r;
    if (c = check(f.rate, kDebtRateLimits, DebtField::Rate); c.refusal)
        return c.refusal;
    e.rate = c.value;
    if (c = check(f.amount, kDebtAmountLimits, DebtField::Amount); c.refusal)
        return c.refusal;
    e.amount = c.value;
    if (c = check(f.taxes, kDebtCostLimits, DebtField::Taxes); c.refusal)
        return c.refusal;
    e.extra = c.value;
    if (c = check(f.closing_costs, kDebtCostLimits, DebtField::ClosingCosts); c.refusal)
        return c.refusal;
    e.closing_costs = c.value;
    if (c = check(f.down_payment, kMortgageDownPaymentLimits, DebtField::DownPayment); c.refusal)
        return c.refusal;
    e.amount2 = c.value;
    if (c = check(f.years, kDebtYearsLimits, DebtField::Years); c.refusal)
        return c.refusal;
    e.years = static_cast<int16_t>(c.whole);
    if (c = check(f.appreciation_rate, kAppreciationRateLimits, DebtField::AppreciationRate); c.refusal)
        return c.refusal;
    e.rate2 = c.value;
    if (c = check(f.sell_age, kMortgageSellAgeLimits, DebtField::SellAge); c.refusal)
        return c.refusal;
    e.adjust_rate = c.value;
    if (c = check(f.selling_pct, kAppreciationRateLimits, DebtField::SellingPct); c.refusal)
        return c.refusal;
    e.selling_pct = c.value;
    // Truncated only after the selling-percentage check, so a refusal there returns with the sell
    // age as typed.
    e.adjust_rate = truncated(e.adjust_rate);
    e.inflate = f.inflate_taxes ? 1 : 0;
    e.subtype = static_cast<int16_t>(f.accel_from == 1 || f.accel_from == 2 ? f.accel_from : 0);
    e.account_id = f.keep_down_payment ? 1 : 0;
    // Read without check_field: anything from 0 up to just below kAccelPaymentLimit passes, and
    // NaN fails the negated test.
    const double accel = readReal(f.accel_payment);
    if (!(accel >= 0.0 && accel < kAccelPaymentLimit))
        return refusalAt(DebtField::AccelPayment, kAccelPaymentText, kAccelPaymentCaption);
    e.accel_payment = static_cast<float>(accel);
    // Finances the amount less the down payment over years*12 months: 200,000 with 40,000 down
    // over 30 years is 160,000 over 360 months.
    e.monthly_payment = monthlyPayment(e.amount - e.amount2, monthlyRateOf(e.rate), e.years * 12);
    // Calculate returns before the kind and the payment account change, leaving those as they were
    // in `e`.
    if (step == DebtStep::Calculate)
        return std::nullopt;
    e.kind = EventKind::Mortgage;
    return storePaymentAccount(s, f.payment_account_id, e.payment_account_id, e.pay_mode);
}

AcceleratedOpening acceleratedOpeningFor(const ScenarioEvent& e, float scenarioStartAge) {
    AcceleratedOpening o;
    o.loan_amount = money(e.amount - e.amount2);
    o.years = shown(e.years, 0, 0);
    o.rate = rateOrAge(e.rate);
    const int startWhole = static_cast<int>(std::trunc(std::clamp(e.start_age, 0.0f, 120.0f)));
    const int scenarioWhole = static_cast<int>(std::trunc(std::clamp(scenarioStartAge, 0.0f, 120.0f)));
    // Whole years already run before the scenario starts are taken off the term: a 30-year
    // mortgage from age 50, in a plan starting at 62, has 18 left.
    const int left = startWhole < scenarioWhole ? e.years - (scenarioWhole - startWhole) : e.years;
    o.years_left = shown(left, 0, 0);
    o.additional_payment = money(e.accel_payment);
    return o;
}

// ---- Loan --------------------------------------------------------------------------------------

LoanForm loanFormOf(const ScenarioEvent& e) {
    LoanForm f;
    f.description = e.description.str();
    f.start_age = rateOrAge(e.start_age);
    f.payoff_age = rateOrAge(e.end_age);
    f.sell_age = rateOrAge(e.adjust_rate);
    f.amount = money(e.amount);
    f.down_payment = money(e.amount2);
    f.rate = rateOrAge(e.rate);
    f.years = shown(e.years, 0, 2);
    // account_id is read as the deposit account only for an event of kind Loan; any other kind
    // opens with none picked.
    f.deposit_account_id = e.kind == EventKind::Loan ? e.account_id : -1;
    f.payment_account_id = e.pay_mode == kChosenAccountMarker ? e.payment_account_id : -1;
    return f;
}

LoanForm newLoanForm(const Scenario& s) {
    LoanForm f;
    f.start_age = planStart(s);
    f.payoff_age = planEnd(s);
    f.sell_age = f.down_payment = rateOrAge(0);
    return f;
}

MaybeRefusal storeLoanForm(const Scenario& s, ScenarioEvent& e, const LoanForm& f, DebtStep step) {
    e.description.set(f.description, kEventDescriptionChars);
    Checked c = check(f.start_age, kDebtStartAgeLimits, DebtField::StartAge);
    if (c.refusal)
        return c.refusal;
    e.start_age = truncated(c.value);
    if (c = check(f.payoff_age, kDebtPayoffAgeLimits, DebtField::PayoffAge); c.refusal)
        return c.refusal;
    e.end_age = truncated(c.value);
    if (auto r = payoffNotBeforeStart(e))
        return r;
    if (c = check(f.rate, kDebtRateLimits, DebtField::Rate); c.refusal)
        return c.refusal;
    e.rate = c.value;
    if (c = check(f.amount, kDebtAmountLimits, DebtField::Amount); c.refusal)
        return c.refusal;
    e.amount = c.value;
    if (c = check(f.down_payment, kDebtCostLimits, DebtField::DownPayment); c.refusal)
        return c.refusal;
    e.amount2 = c.value;
    if (c = check(f.sell_age, kLoanSellAgeLimits, DebtField::SellAge); c.refusal)
        return c.refusal;
    // The loan's sell age is truncated as it is stored, unlike the mortgage's, which waits for the
    // selling-percentage check.
    e.adjust_rate = truncated(c.value);
    if (c = check(f.years, kDebtYearsLimits, DebtField::Years); c.refusal)
        return c.refusal;
    e.years = static_cast<int16_t>(c.whole);
    e.monthly_payment = monthlyPayment(e.amount - e.amount2, monthlyRateOf(e.rate), e.years * 12);
    if (step == DebtStep::Calculate)
        return std::nullopt;
    const Account* deposit = s.accountById(f.deposit_account_id);
    // OK needs a deposit account that exists; Calculate never reaches this check.
    if (f.deposit_account_id < 0 || !deposit)
        return refusalAt(DebtField::DepositAccount, kLoanAccountText, kLoanAccountCaption);
    e.account_id = static_cast<int16_t>(f.deposit_account_id);
    // Takes the deposit account's initial rate as it stands when the loan is stored.
    e.rate2 = deposit->initial_rate;
    e.kind = EventKind::Loan;
    return storePaymentAccount(s, f.payment_account_id, e.payment_account_id, e.pay_mode);
}

// ---- Credit card debt --------------------------------------------------------------------------

CreditCardForm creditCardFormOf(const ScenarioEvent& e) {
    CreditCardForm f;
    f.company = e.description.str();
    f.balance = money(e.amount);
    f.rate = rateOrAge(e.rate);
    f.start_age = rateOrAge(e.start_age);
    f.payoff_age = rateOrAge(e.end_age);
    f.monthly_payments = shown(e.monthly_payment, 2, 11);
    f.monthly_purchases = shown(e.extra, 2, 11);
    // A card keeps its payment account in account_id, with the chosen marker in years.
    f.payment_account_id = e.years == kChosenAccountMarker ? e.account_id : -1;
    return f;
}

CreditCardForm newCreditCardForm(const Scenario& s) {
    CreditCardForm f;
    f.start_age = planStart(s);
    f.payoff_age = planEnd(s);
    f.monthly_purchases = rateOrAge(0);
    return f;
}

MaybeRefusal storeCreditCardForm(const Scenario& s, ScenarioEvent& e, const CreditCardForm& f, DebtStep step) {
    e.description.set(f.company, kEventDescriptionChars);
    Checked c = check(f.start_age, kDebtStartAgeLimits, DebtField::StartAge);
    if (c.refusal)
        return c.refusal;
    e.start_age = truncated(c.value);
    // Whole years are compared: with the plan starting at 62.7, a card starting at 62 passes and
    // one at 61 is refused.
    if (e.start_age < truncated(s.header.start_age))
        return refusalAt(DebtField::StartAge, kCardStartAgeText, "START AGE ERROR");
    if (c = check(f.payoff_age, kDebtPayoffAgeLimits, DebtField::PayoffAge); c.refusal)
        return c.refusal;
    e.end_age = truncated(c.value);
    if (auto r = payoffNotBeforeStart(e))
        return r;
    if (c = check(f.rate, kDebtRateLimits, DebtField::Rate); c.refusal)
        return c.refusal;
    e.rate = c.value;
    if (c = check(f.balance, kDebtAmountLimits, DebtField::Amount); c.refusal)
        return c.refusal;
    e.amount = c.value;
    if (c = check(f.monthly_payments, kDebtCostLimits, DebtField::MonthlyPayments); c.refusal)
        return c.refusal;
    e.monthly_payment = c.value;
    if (c = check(f.monthly_purchases, kDebtCostLimits, DebtField::MonthlyPurchases); c.refusal)
        return c.refusal;
    e.extra = c.value;
    // The payoff is stored in reused slots (years in rate2, months in adjust_rate, interest in
    // amount2) that creditCardResultLines reads back. Unlike the Tools calculator, a balance never
    // cleared is not refused here.
    const CreditCardPayoff p = simulateCreditCardPayoff(e.amount, e.rate, e.monthly_payment, e.extra);
    e.rate2 = p.years;
    e.adjust_rate = static_cast<float>(p.months);
    e.amount2 = p.total_interest;
    if (step == DebtStep::Calculate)
        return std::nullopt;
    e.kind = EventKind::Loan;
    // A card is stored as a loan, told apart from one by kCreditCardMarker in inflate.
    e.inflate = kCreditCardMarker;
    return storePaymentAccount(s, f.payment_account_id, e.account_id, e.years);
}

std::vector<ResultLine> creditCardResultLines(const ScenarioEvent& e) {
    CreditCardPayoff p;
    // Months come back truncated from the float slot where storeCreditCardForm kept them.
    p.months = static_cast<int>(e.adjust_rate);
    p.years = e.rate2;
    p.total_interest = e.amount2;
    return creditCardPayoffLines(p);
}

} // namespace ovalune
