#pragma once
// The rules of the cash-flow event editors: "Withdrawal", "Deposit", "Transfer" and "Fundamentals" with
// its "Account Rate". A dialog copies its fields as typed into a form and stores the form into a copy of
// the event; the first refusal comes back with its field and the copy is dropped, so the scenario only
// changes when a whole OK succeeds (commitEvent). Nothing here talks to the user.

#include "core/model/scenario.h"
#include "core/validation/field_checks.h"

#include <string>
#include <vector>

namespace ovalune {

// Characters an event's number field holds, its terminator included.
inline constexpr int kEventFieldChars = 32;
inline constexpr int kMaxEventDescriptionChars = 49;

inline constexpr FieldLimits kEventStartAgeLimits{true, kEventFieldChars, 1.0, 120.0, 7, "START AGE ERROR"};
inline constexpr FieldLimits kEventEndAgeLimits{true, kEventFieldChars, 1.0, 120.0, 7, "END AGE ERROR"};
inline constexpr FieldLimits kEventAmountLimits{true, kEventFieldChars, 1.0, 100000000.0, 2, "AMOUNT ERROR"};
inline constexpr FieldLimits kEventApplyRateLimits{true, kEventFieldChars,  -20.0, 20.0,
                                                   8,    "APPLY RATE ERROR"};
inline constexpr FieldLimits kEventTaxRateLimits{true, kEventFieldChars, 0.0, 1000.0, 4, "TAX RATE ERROR"};
inline constexpr FieldLimits kEventInflationRateLimits{true, kEventFieldChars,      0.0, 1000.0,
                                                       4,    "INFLATION RATE ERROR"};

inline constexpr const char* kEndAgeBelowStartText = "The end age must not be below the start age.";
inline constexpr const char* kAssetAllocationAccountText =
    "You cannot select an account that is part of an Asset Allocation!";
inline constexpr const char* kAccountWarningCaption = "Account Warning";
inline constexpr const char* kNoAccountCaption = "ACCOUNT ERROR";
// A deposit or transfer with no account would silently keep whatever ID its slot held.
std::string noAccountText(const std::string& listLabel);

// The fields of the cash-flow editors, as their refusals name them.
enum class EventField {
    None = Refusal::kNoField,
    Description = 0,
    StartAge,
    EndAge,
    Amount,
    ApplyRate,
    MinimumSmart,
    Account,
    FromAccount,
    ToAccount,
    TaxRate,
    InflationRate,
    AccountRate,
};

// The accounts in use as the editors list them: by name, case-insensitive, equal names in table order.
// The table itself keeps its order, so opening an editor changes nothing in the scenario.
std::vector<int> accountsByName(const Scenario& s);

struct WithdrawalForm {
    std::string description;
    std::string start_age;
    std::string end_age;
    std::string amount;
    std::string apply_rate;
    std::string minimum_smart;
    bool one_time = false;
    bool inflate = false;
    bool smart = false;
    int account_id = -1; // -1: "No Selection"
};
// A budget's withdrawal only takes its account here: its figures follow the budget.
MaybeRefusal storeWithdrawal(const Scenario& s, ScenarioEvent& e, const WithdrawalForm& f);

struct DepositForm {
    std::string description;
    std::string start_age;
    std::string end_age;
    std::string amount;
    std::string apply_rate;
    bool one_time = false;
    bool inflate = false;
    bool taxed = false;
    int account_id = -1; // -1: nothing picked in "Deposit to:"
};
MaybeRefusal storeDeposit(const Scenario& s, ScenarioEvent& e, const DepositForm& f);

struct TransferForm {
    std::string description;
    std::string start_age;
    std::string end_age;
    std::string amount;
    std::string apply_rate;
    bool all_funds = false;
    bool one_time = false;
    bool inflate = false;
    int from_id = -1; // -1: nothing picked
    int to_id = -1;
};
MaybeRefusal storeTransfer(const Scenario& s, ScenarioEvent& e, const TransferForm& f);

struct FundamentalsForm {
    std::string description;
    std::string start_age;
    std::string tax_rate;
    std::string inflation_rate;
    // The list: "No Selection" clears the account; an account for which "Account Rate" was opened
    // becomes the event's, with `account_rate`; an account only picked leaves the event's as it was.
    enum class Pick { Unchanged, NoSelection, RateOpened } pick = Pick::Unchanged;
    int account_id = -1;
    float account_rate = 0;
};
MaybeRefusal storeFundamentals(ScenarioEvent& e, const FundamentalsForm& f);

// The fields as the editors show an event: ages and rates as "%-6.2f", amounts as "%-11.2f", without
// the padding blanks.
WithdrawalForm withdrawalFormOf(const ScenarioEvent& e);
DepositForm depositFormOf(const ScenarioEvent& e);
TransferForm transferFormOf(const ScenarioEvent& e);
// The event's own account as `account_id`, its pick left Unchanged.
FundamentalsForm fundamentalsFormOf(const ScenarioEvent& e);

// A new fundamentals event continues the rates of the nearest earlier one before `slot` in the table,
// or starts from the initial tax and inflation rates.
ScenarioEvent newFundamentalsEvent(const Scenario& s, int slot);

// "Account Rate": the working rate typed for an account, -200..200.
inline constexpr TextLimits kAccountWorkingRateLimits{true, -200, 200, "RATE ERROR"};
FieldCheck checkAccountRate(const std::string& text);

// A completed OK: the event goes into `slot`, and is counted when it is new (a slot at or past the
// count). A budget's withdrawal hands its account to the budget. An event holding a value no scenario
// file holds (a credit card whose purchases outrun its payments runs up interest past any amount) is
// refused with that field's message and the scenario stays as it was.
MaybeRefusal commitEvent(Scenario& s, int slot, const ScenarioEvent& e);

} // namespace ovalune
