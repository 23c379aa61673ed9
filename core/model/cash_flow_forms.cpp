/*
 * Turns the text of the withdrawal, deposit, transfer and fundamentals event editors into
 * ScenarioEvent fields, and formats events back into those forms. Each store function checks
 * fields in a fixed order (description, ages, amount and rate, then accounts) and writes into the
 * event as it goes. It returns the first refusal, tagged with the EventField it names, so a
 * refused event may already be partly changed. Only commitEvent puts an event into the scenario,
 * after checkEventValues holds it to what Save writes. The formOf functions reverse the mapping,
 * sharing flowFormOf for the three cash-flow editors.
 */
#include "core/model/cash_flow_forms.h"

#include "core/model/account_list.h"
#include "core/model/scenario_check.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ovalune {

namespace {

// Stores the field as an int in the refusal, so the caller can tell which field of the form it is
// about.
Refusal fieldRefusal(Refusal r, EventField field) {
    r.field = static_cast<int>(field);
    return r;
}

Refusal refusalOf(FieldCheck c, EventField field) {
    return fieldRefusal(std::move(c.refusal), field);
}

Refusal refusalText(const std::string& text, const char* caption, EventField field, Icon icon = Icon::Error) {
    return fieldRefusal(makeRefusal(text, caption, icon), field);
}

// A field read without a range still has to hold a number a float can keep.
MaybeRefusal readUnchecked(const std::string& text, const char* caption, EventField field, float& out) {
    // Only the first kEventFieldChars - 1 characters are read; holdsFloat refuses letters that
    // readReal would otherwise turn into 0.
    const std::string_view typed = std::string_view(text).substr(0, kEventFieldChars - 1);
    if (!holdsFloat(typed))
        return refusalText(kNotANumberText, caption, field);
    out = static_cast<float>(readReal(typed));
    return std::nullopt;
}

MaybeRefusal checked(const std::string& text, const FieldLimits& limits, EventField field, float& out) {
    // check_field applies the range in `limits`; on success its value is what gets stored.
    FieldCheck c = check_field(text, limits);
    if (!c.ok)
        return refusalOf(std::move(c), field);
    out = c.value;
    return std::nullopt;
}

MaybeRefusal endNotBelowStart(const ScenarioEvent& e) {
    if (e.end_age < e.start_age)
        return refusalText(kEndAgeBelowStartText, kEventEndAgeLimits.caption, EventField::EndAge);
    return std::nullopt;
}

// The account's table index is mapped through slotOf to its distribution slot; a flag of 1 there
// means the account belongs to an asset allocation.
bool inAssetAllocation(const Scenario& s, int account_id) {
    const int index = s.find_account(account_id);
    return index >= 0 && s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] == 1;
}

bool accountInUse(const Scenario& s, int account_id) {
    return account_id >= 0 && s.find_account(account_id) >= 0;
}

// Both show two decimals and differ only in width (6 versus 11); stripBlanks then removes the
// padding.
std::string shownAgeOrRate(float v) { return stripBlanks(formatFixed(v, 2, 6, true)); }
std::string shownAmount(float v) { return stripBlanks(formatFixed(v, 2, 11, true)); }

void storeDescription(ScenarioEvent& e, const std::string& text) {
    e.description.set(text, kMaxEventDescriptionChars);
}

// Description, start age (whole years) and, for a recurring event, an end age in range. Returns the
// first refusal; `endTruncated` says whether a checked end age keeps its fraction.
MaybeRefusal storeAges(ScenarioEvent& e, const std::string& description, const std::string& start,
                       const std::string& end, bool recurring, bool truncateCheckedEnd) {
    storeDescription(e, description);
    float v = 0;
    if (auto r = checked(start, kEventStartAgeLimits, EventField::StartAge, v))
        return r;
    // Start ages are always stored as whole years, whatever fraction was typed.
    e.start_age = static_cast<float>(wholeYears(v));
    if (!recurring) {
        // A one-time event has no end age: a blank field is left as the event has always kept it (0),
        // but text that is no number is still a mistake to point out.
        v = 0;
        // A field of only blanks and tabs skips reading, so v stays 0 and the end age is stored as
        // 0.
        if (end.find_first_not_of(" \t") != std::string::npos)
            if (auto r = readUnchecked(end, kEventEndAgeLimits.caption, EventField::EndAge, v))
                return r;
        e.end_age = static_cast<float>(wholeYears(v));
        return std::nullopt;
    }
    if (auto r = checked(end, kEventEndAgeLimits, EventField::EndAge, v))
        return r;
    // Deposits pass true here and have their end age cut to whole years; withdrawals and transfers
    // pass false.
    e.end_age = truncateCheckedEnd ? static_cast<float>(wholeYears(v)) : v;
    return endNotBelowStart(e);
}

// The amount is checked before the rate, so with both wrong the amount's refusal comes back; the
// rate goes into adjust_rate.
MaybeRefusal storeAmountAndRate(ScenarioEvent& e, const std::string& amount, const std::string& rate) {
    if (auto r = checked(amount, kEventAmountLimits, EventField::Amount, e.amount))
        return r;
    return checked(rate, kEventApplyRateLimits, EventField::ApplyRate, e.adjust_rate);
}

} // namespace

// For example, "Deposit to:" gives: Please pick an account in the "Deposit to:" list.
std::string noAccountText(const std::string& listLabel) {
    return "Please pick an account in the \"" + listLabel + "\" list.";
}

// Returns table indices, not account ids, ordered by name ignoring case; stable_sort keeps
// accounts with equal names in table order.
std::vector<int> accountsByName(const Scenario& s) {
    std::vector<int> order(static_cast<std::size_t>(s.accountCount()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&s](int a, int b) {
        return compareNoCase(s.accounts.records[a].name.str(), s.accounts.records[b].name.str()) < 0;
    });
    return order;
}

MaybeRefusal storeWithdrawal(const Scenario& s, ScenarioEvent& e, const WithdrawalForm& f) {
    // Subtype 1 is the withdrawal storeBudget creates for an active budget; its ages and amount
    // come from the budget, so only the account is taken from this form.
    const bool budget = e.subtype == 1;
    if (!budget) {
        e.inflate = f.inflate ? 1 : 0;
        e.one_time = f.one_time ? 1 : 0;
        e.option = f.smart ? 1 : 0;
        // The end age of a recurring withdrawal keeps its fraction, as typed.
        if (auto r = storeAges(e, f.description, f.start_age, f.end_age, !f.one_time, false))
            return r;
        if (auto r = storeAmountAndRate(e, f.amount, f.apply_rate))
            return r;
        e.kind = EventKind::Withdrawal;
        if (auto r =
                readUnchecked(f.minimum_smart, kEventAmountLimits.caption, EventField::MinimumSmart, e.extra))
            return r;
    }
    // A missing or no longer existing account is not refused: the link is cleared and years set to
    // 0. A chosen account sets years to kChosenAccountMarker, so years tells the two cases apart.
    if (f.account_id < 0 || !accountInUse(s, f.account_id)) {
        e.account_id = -1;
        e.years = 0;
        return std::nullopt;
    }
    if (inAssetAllocation(s, f.account_id))
        return refusalText(kAssetAllocationAccountText, kAccountWarningCaption, EventField::Account,
                           Icon::Warning);
    e.account_id = static_cast<int16_t>(f.account_id);
    e.years = kChosenAccountMarker;
    return std::nullopt;
}

MaybeRefusal storeDeposit(const Scenario& s, ScenarioEvent& e, const DepositForm& f) {
    e.one_time = f.one_time ? 1 : 0;
    e.inflate = f.inflate ? 1 : 0;
    e.option = f.taxed ? 1 : 0;
    if (auto r = storeAges(e, f.description, f.start_age, f.end_age, !f.one_time, true))
        return r;
    if (auto r = storeAmountAndRate(e, f.amount, f.apply_rate))
        return r;
    e.kind = EventKind::Deposit;
    // Unlike a withdrawal, a deposit must name an existing account.
    if (!accountInUse(s, f.account_id))
        return refusalText(noAccountText("Deposit to:"), kNoAccountCaption, EventField::Account);
    e.account_id = static_cast<int16_t>(f.account_id);
    return std::nullopt;
}

MaybeRefusal storeTransfer(const Scenario& s, ScenarioEvent& e, const TransferForm& f) {
    e.all_funds = f.all_funds ? 1 : 0;
    e.one_time = f.one_time ? 1 : 0;
    e.inflate = f.inflate ? 1 : 0;
    // Moving everything at the start age is one transaction whatever the boxes say: no end age, no amount.
    const bool recurring = !f.one_time && !f.all_funds;
    if (auto r = storeAges(e, f.description, f.start_age, f.end_age, recurring, false))
        return r;
    // With all funds the amount and rate are neither checked nor changed; the event keeps whatever
    // it held.
    if (!f.all_funds)
        if (auto r = storeAmountAndRate(e, f.amount, f.apply_rate))
            return r;
    e.kind = EventKind::Transfer;
    if (!accountInUse(s, f.from_id))
        return refusalText(noAccountText("From Account:"), kNoAccountCaption, EventField::FromAccount);
    if (!accountInUse(s, f.to_id))
        return refusalText(noAccountText("To Account:"), kNoAccountCaption, EventField::ToAccount);
    // A transfer keeps its source account in option and its destination in account_id;
    // transferFormOf reads them back the same way.
    e.option = static_cast<int16_t>(f.from_id);
    e.account_id = static_cast<int16_t>(f.to_id);
    return std::nullopt;
}

MaybeRefusal storeFundamentals(ScenarioEvent& e, const FundamentalsForm& f) {
    // RateOpened takes the account and the rate typed for it; Unchanged leaves both as the event
    // had them; NoSelection clears only the account.
    switch (f.pick) {
    case FundamentalsForm::Pick::NoSelection:
        e.account_id = -1;
        break;
    case FundamentalsForm::Pick::RateOpened:
        e.account_id = static_cast<int16_t>(f.account_id);
        e.rate = f.account_rate;
        break;
    case FundamentalsForm::Pick::Unchanged:
        break;
    }
    storeDescription(e, f.description);
    float v = 0;
    if (auto r = checked(f.start_age, kEventStartAgeLimits, EventField::StartAge, v))
        return r;
    e.start_age = static_cast<float>(wholeYears(v));
    // Tax rate is kept in amount and inflation rate in amount2; fundamentalsFormOf and
    // newFundamentalsEvent use the same fields.
    if (auto r = checked(f.tax_rate, kEventTaxRateLimits, EventField::TaxRate, e.amount))
        return r;
    if (auto r = checked(f.inflation_rate, kEventInflationRateLimits, EventField::InflationRate, e.amount2))
        return r;
    e.kind = EventKind::Fundamentals;
    // A fundamentals event acts at one age, so its end age equals its start age.
    e.end_age = e.start_age;
    return std::nullopt;
}

namespace {

// What the withdrawal, deposit and transfer editors show alike.
template <class Form> Form flowFormOf(const ScenarioEvent& e) {
    Form f;
    f.description = e.description.str();
    f.start_age = shownAgeOrRate(e.start_age);
    f.end_age = shownAgeOrRate(e.end_age);
    f.amount = shownAmount(e.amount);
    f.apply_rate = shownAgeOrRate(e.adjust_rate);
    f.one_time = e.one_time == 1;
    f.inflate = e.inflate == 1;
    return f;
}

} // namespace

WithdrawalForm withdrawalFormOf(const ScenarioEvent& e) {
    WithdrawalForm f = flowFormOf<WithdrawalForm>(e);
    f.minimum_smart = shownAmount(e.extra);
    f.smart = e.option == 1;
    f.account_id = e.account_id;
    return f;
}

DepositForm depositFormOf(const ScenarioEvent& e) {
    DepositForm f = flowFormOf<DepositForm>(e);
    f.taxed = e.option == 1;
    f.account_id = e.account_id;
    return f;
}

TransferForm transferFormOf(const ScenarioEvent& e) {
    TransferForm f = flowFormOf<TransferForm>(e);
    f.all_funds = e.all_funds == 1;
    f.from_id = e.option;
    f.to_id = e.account_id;
    return f;
}

FundamentalsForm fundamentalsFormOf(const ScenarioEvent& e) {
    FundamentalsForm f;
    f.description = e.description.str();
    f.start_age = shownAgeOrRate(e.start_age);
    f.tax_rate = shownAgeOrRate(e.amount);
    f.inflation_rate = shownAgeOrRate(e.amount2);
    f.account_id = e.account_id;
    return f;
}

ScenarioEvent newFundamentalsEvent(const Scenario& s, int slot) {
    ScenarioEvent e;
    e.account_id = -1;
    e.amount = s.header.tax_rate;
    e.amount2 = s.header.inflation_rate;
    // Searches back from the slot before `slot` (capped at the event count) for the nearest
    // fundamentals event and copies its rates; without one, the header's rates stay. For example,
    // slot 5 with fundamentals events at 1 and 3 copies from 3.
    for (int i = std::min(slot, s.eventCount()) - 1; i >= 0; --i) {
        const ScenarioEvent& earlier = s.events[i];
        if (earlier.kind == EventKind::Fundamentals) {
            e.amount = earlier.amount;
            e.amount2 = earlier.amount2;
            e.rate = earlier.rate;
            break;
        }
    }
    return e;
}

FieldCheck checkAccountRate(const std::string& text) {
    // The account rate is checked as text with the account working-rate limits and tagged as the
    // AccountRate field.
    FieldCheck c = check_text(text, kAccountWorkingRateLimits);
    c.refusal.field = static_cast<int>(EventField::AccountRate);
    return c;
}

MaybeRefusal commitEvent(Scenario& s, int slot, const ScenarioEvent& e) {
    // A slot outside the table stores nothing and returns no refusal.
    if (slot < 0 || slot >= kMaxEvents)
        return std::nullopt;
    // The last step of every event editor, so the one place where an event is held to what Save writes.
    if (MaybeRefusal refusal = checkEventValues(e, slot))
        return refusal;
    s.events[static_cast<std::size_t>(slot)] = e;
    // A budget withdrawal's account is copied back to its budget (budget_no 1..kMaxBudgets maps to
    // index budget_no - 1), so budget and event name the same account.
    if (e.kind == EventKind::Withdrawal && e.subtype == 1 && e.budget_no >= 1 && e.budget_no <= kMaxBudgets)
        s.budgets[static_cast<std::size_t>(e.budget_no - 1)].account_id = e.account_id;
    // Only a new event counts in. An edited one is already counted, and whatever runs on the scenario
    // before its editor returns (the event list sorts it) must not see an empty slot counted as well.
    if (slot >= s.eventCount())
        s.event_count = std::min(slot + 1, kMaxEvents);
    return std::nullopt;
}

} // namespace ovalune
