#pragma once
// The rules of the debt editors: "Mortgage", "Loan" and "Credit Card Debt". Each dialog copies its
// fields into a form below and stores it into its own copy of the event; the first refusal names the
// field, and the dialog shows it and puts the cursor there. The scenario is only read here (accounts,
// the start age); the dialog writes the finished event back itself, so a cancelled dialog leaves the
// scenario as it was.

#include "core/calculators/calc_common.h"
#include "core/model/cash_flow_forms.h"
#include "core/model/scenario.h"

#include <string>
#include <vector>

namespace ovalune {

// The fields a debt refusal can name, so the dialog puts the cursor in the right one.
enum class DebtField {
    None,
    Description,
    StartAge,
    PayoffAge,
    Rate,
    Amount,
    Taxes,
    ClosingCosts,
    DownPayment,
    Years,
    AppreciationRate,
    SellAge,
    SellingPct,
    AccelPayment,
    DepositAccount,
    PaymentAccount,
    MonthlyPayments,
    MonthlyPurchases,
};

// Characters the debt editors' number fields hold, the terminator included.
inline constexpr int kDebtFieldChars = 32;
inline constexpr std::size_t kEventDescriptionChars = 49;

inline constexpr FieldLimits kDebtStartAgeLimits{true, kDebtFieldChars, 1, 120, 7, "START AGE ERROR"};
inline constexpr FieldLimits kDebtPayoffAgeLimits{true, kDebtFieldChars, 1, 120, 7, "PAYOFF AGE ERROR"};
inline constexpr FieldLimits kDebtRateLimits{true, kDebtFieldChars, 1, 1000, 6, "RATE ERROR"};
inline constexpr FieldLimits kDebtAmountLimits{true, kDebtFieldChars, 1, 1e8, 2, "AMOUNT ERROR"};
inline constexpr FieldLimits kDebtCostLimits{true, kDebtFieldChars, 0, 1e8, 2, "AMOUNT ERROR"};
inline constexpr FieldLimits kMortgageDownPaymentLimits{true, kDebtFieldChars, 0, 1e8, 2, "DOWN PAYMENT ERROR"};
inline constexpr FieldLimits kDebtYearsLimits{false, kDebtFieldChars, 1, 100, 5, "NO OF YEARS ERROR", true};
inline constexpr FieldLimits kAppreciationRateLimits{true, kDebtFieldChars, -1000, 1000, 6, "RATE ERROR"};
inline constexpr FieldLimits kMortgageSellAgeLimits{true, kDebtFieldChars, 0, 120, 3, "AGE ERROR"};
inline constexpr FieldLimits kLoanSellAgeLimits{true, kDebtFieldChars, 0, 120, 3, "SELL AGE ERROR"};

inline constexpr float kAccelPaymentLimit = 100000.0f; // accepted below this
inline constexpr const char* kAccelPaymentText =
    "This amount must be greater than or equal to  0.00 and less than 99999.99";
inline constexpr const char* kAccelPaymentCaption = "Additional Monthly Amount Error";

// The refusal text the cash-flow editors use as well (kAssetAllocationAccountText).
inline constexpr const char* kAssetAllocationAccountCaption = kAccountWarningCaption;

// A debt whose payments would end before they start makes no plan; the dialogs used to take it.
inline constexpr const char* kPayoffBeforeStartText = "The Payoff Age must not be below the Start Age.";
inline constexpr const char* kEndAgeCaption = "END AGE ERROR";

// A loan is paid out into an account; without one picked it would land in whatever account the slot
// happened to name.
inline constexpr const char* kLoanAccountText =
    "Please choose the account the loan is paid into in the \"Deposit to:\" list.";
inline constexpr const char* kLoanAccountCaption = "ACCOUNT ERROR";

inline constexpr const char* kCardStartAgeText =
    "The Start Age must be equal or greater than the Initial Values Start Age!";

// The account lists use accountsByName (cash_flow_forms.h), as the cash-flow editors do; a new event
// starts from emptiedEvent (scenario.h).

// What an OK or a button asks of a form: Calculate stops after the figures, OK also takes the accounts.
enum class DebtStep { Calculate, Ok };

// ---- Mortgage ----------------------------------------------------------------------------------

struct MortgageForm {
    std::string description;
    std::string start_age;
    std::string payoff_age;
    std::string amount;
    std::string down_payment;
    std::string rate;
    std::string years;
    std::string appreciation_rate;
    std::string sell_age;
    std::string closing_costs;
    std::string selling_pct;
    std::string taxes;
    std::string accel_payment;
    bool keep_down_payment = false; // "Do not withdraw down payment"
    bool inflate_taxes = false;
    int accel_from = 0; // 0 none, 1 from the mortgage's start age, 2 from the Initial Values start age
    int payment_account_id = -1; // -1: "No Selection"
};

// The fields as the dialog shows the event.
MortgageForm mortgageFormOf(const ScenarioEvent& e);
// The fields of a mortgage not yet in the plan: it starts at the plan's start age and may run to its end
// age (both accepted as they stand), the figures only the user knows are left blank to be typed, and
// the optional ones are 0. No field opens holding a value its own check refuses.
MortgageForm newMortgageForm(const Scenario& s);

// Every check in the dialog's order into `e`, stopping at the first refusal with the fields before it
// stored; the monthly payment is computed last. OK then makes it a mortgage and takes the payment account.
MaybeRefusal storeMortgageForm(const Scenario& s, ScenarioEvent& e, const MortgageForm& f, DebtStep step);

// What the accelerated payment analysis is opened with for the mortgage in `e` (its checked figures):
// principal, term, rate, the years still to run at the scenario's start age and the extra payment.
struct AcceleratedOpening {
    std::string loan_amount;
    std::string years;
    std::string years_left;
    std::string rate;
    std::string additional_payment;
};
AcceleratedOpening acceleratedOpeningFor(const ScenarioEvent& e, float scenarioStartAge);

// ---- Loan --------------------------------------------------------------------------------------

struct LoanForm {
    std::string description;
    std::string start_age;
    std::string payoff_age;
    std::string sell_age;
    std::string amount;
    std::string down_payment;
    std::string rate;
    std::string years;
    int deposit_account_id = -1;  // -1: none picked
    int payment_account_id = -1;  // -1: "No Selection"
};

LoanForm loanFormOf(const ScenarioEvent& e);
LoanForm newLoanForm(const Scenario& s); // as newMortgageForm
MaybeRefusal storeLoanForm(const Scenario& s, ScenarioEvent& e, const LoanForm& f, DebtStep step);

// ---- Credit card debt --------------------------------------------------------------------------

struct CreditCardForm {
    std::string company;
    std::string balance;
    std::string rate;
    std::string start_age;
    std::string payoff_age;
    std::string monthly_payments;
    std::string monthly_purchases;
    int payment_account_id = -1; // -1: "No Selection"
};

CreditCardForm creditCardFormOf(const ScenarioEvent& e);
CreditCardForm newCreditCardForm(const Scenario& s); // as newMortgageForm
MaybeRefusal storeCreditCardForm(const Scenario& s, ScenarioEvent& e, const CreditCardForm& f, DebtStep step);

// The figures the editor shows under the fields (months, years, total interest), from the event.
std::vector<ResultLine> creditCardResultLines(const ScenarioEvent& e);

} // namespace ovalune
