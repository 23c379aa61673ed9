// The rules of the withdrawal, deposit, transfer and fundamentals editors: the order of their checks,
// their texts, the account choices and what a completed OK stores.

#include "core/model/cash_flow_forms.h"

#include "core/calculators/debt_events.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ovalune;

namespace {

int addAccount(Scenario& s, const char* name, bool assetAllocation = false) {
    const int index = s.accountCount();
    s.accounts.records[index].name.set(name);
    const int id = s.addAccountId();
    s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] = assetAllocation ? 1 : 0;
    return id;
}

struct Fixture {
    Scenario s;
    int savings = addAccount(s, "savings");
    int brokerage = addAccount(s, "Brokerage");
    int allocated = addAccount(s, "Allocated", true);
};

WithdrawalForm goodWithdrawal(int account) {
    WithdrawalForm f;
    f.description = "Car";
    f.start_age = "65.7";
    f.end_age = "70.5";
    f.amount = "1000";
    f.apply_rate = "2";
    f.minimum_smart = "50";
    f.account_id = account;
    return f;
}

DepositForm goodDeposit(int account) {
    DepositForm f;
    f.description = "Salary";
    f.start_age = "30";
    f.end_age = "64.9";
    f.amount = "5000";
    f.apply_rate = "3";
    f.account_id = account;
    return f;
}

TransferForm goodTransfer(int from, int to) {
    TransferForm f;
    f.description = "Rollover";
    f.start_age = "60";
    f.end_age = "62";
    f.amount = "100";
    f.apply_rate = "0";
    f.from_id = from;
    f.to_id = to;
    return f;
}

FundamentalsForm goodFundamentals() {
    FundamentalsForm f;
    f.description = "Retired";
    f.start_age = "66";
    f.tax_rate = "12";
    f.inflation_rate = "3";
    return f;
}

// One refusal case: which editor, the change to a valid form, and the refusal expected.
struct RefusalCase {
    const char* name;
    std::function<MaybeRefusal(Fixture&, ScenarioEvent&)> store;
    EventField field;
    const char* message;
    const char* caption;
};

const std::string kAgeText = "This age must be between 1.0 and 120.0.";
const std::string kAmountText = "This amount must be greater than 0.00 and less than 99999999.00.";
const std::string kApplyRateText = "The Applied Rate must be between -20.0% and 20.0%";
const std::string kRateText = "This rate must be between 0.0% and 1000.0%.";

MaybeRefusal withdrawal(Fixture& x, ScenarioEvent& e, const std::function<void(WithdrawalForm&)>& change) {
    WithdrawalForm f = goodWithdrawal(x.savings);
    change(f);
    return storeWithdrawal(x.s, e, f);
}
MaybeRefusal deposit(Fixture& x, ScenarioEvent& e, const std::function<void(DepositForm&)>& change) {
    DepositForm f = goodDeposit(x.savings);
    change(f);
    return storeDeposit(x.s, e, f);
}
MaybeRefusal transfer(Fixture& x, ScenarioEvent& e, const std::function<void(TransferForm&)>& change) {
    TransferForm f = goodTransfer(x.savings, x.brokerage);
    change(f);
    return storeTransfer(x.s, e, f);
}
MaybeRefusal fundamentals(ScenarioEvent& e, const std::function<void(FundamentalsForm&)>& change) {
    FundamentalsForm f = goodFundamentals();
    change(f);
    return storeFundamentals(e, f);
}

const RefusalCase kRefusals[] = {
    {"withdrawal start age 0",
     [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.start_age = "0"; }); },
     EventField::StartAge, kAgeText.c_str(), "START AGE ERROR"},
    {"withdrawal end age 121",
     [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.end_age = "121"; }); },
     EventField::EndAge, kAgeText.c_str(), "END AGE ERROR"},
    // Start and end are checked before the amount: the first fault in the dialog's order is the one shown.
    {"withdrawal start before amount",
     [](Fixture& x, ScenarioEvent& e) {
         return withdrawal(x, e, [](auto& f) {
             f.start_age = "200";
             f.amount = "0";
         });
     },
     EventField::StartAge, kAgeText.c_str(), "START AGE ERROR"},
    {"withdrawal amount 0",
     [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.amount = "0"; }); },
     EventField::Amount, kAmountText.c_str(), "AMOUNT ERROR"},
    {"withdrawal apply rate 20.01",
     [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.apply_rate = "20.01"; }); },
     EventField::ApplyRate, kApplyRateText.c_str(), "APPLY RATE ERROR"},
    {"withdrawal minimum is no number",
     [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.minimum_smart = "inf"; }); },
     EventField::MinimumSmart, kNotANumberText, "AMOUNT ERROR"},
    {"withdrawal from an allocated account",
     [](Fixture& x, ScenarioEvent& e) {
         return withdrawal(x, e, [&x](auto& f) { f.account_id = x.allocated; });
     },
     EventField::Account, kAssetAllocationAccountText, "Account Warning"},
    {"withdrawal end below start",
     [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.end_age = "64"; }); },
     EventField::EndAge, kEndAgeBelowStartText, "END AGE ERROR"},
    {"deposit end below start",
     [](Fixture& x, ScenarioEvent& e) { return deposit(x, e, [](auto& f) { f.end_age = "29.5"; }); },
     EventField::EndAge, kEndAgeBelowStartText, "END AGE ERROR"},
    {"deposit with no account",
     [](Fixture& x, ScenarioEvent& e) { return deposit(x, e, [](auto& f) { f.account_id = -1; }); },
     EventField::Account, "Please pick an account in the \"Deposit to:\" list.", "ACCOUNT ERROR"},
    {"deposit with a deleted account",
     [](Fixture& x, ScenarioEvent& e) { return deposit(x, e, [](auto& f) { f.account_id = 17; }); },
     EventField::Account, "Please pick an account in the \"Deposit to:\" list.", "ACCOUNT ERROR"},
    {"deposit apply rate -20.5",
     [](Fixture& x, ScenarioEvent& e) { return deposit(x, e, [](auto& f) { f.apply_rate = "-20.5"; }); },
     EventField::ApplyRate, kApplyRateText.c_str(), "APPLY RATE ERROR"},
    {"transfer end below start",
     [](Fixture& x, ScenarioEvent& e) { return transfer(x, e, [](auto& f) { f.end_age = "59"; }); },
     EventField::EndAge, kEndAgeBelowStartText, "END AGE ERROR"},
    {"transfer with no from account",
     [](Fixture& x, ScenarioEvent& e) { return transfer(x, e, [](auto& f) { f.from_id = -1; }); },
     EventField::FromAccount, "Please pick an account in the \"From Account:\" list.", "ACCOUNT ERROR"},
    {"transfer with no to account",
     [](Fixture& x, ScenarioEvent& e) { return transfer(x, e, [](auto& f) { f.to_id = -1; }); },
     EventField::ToAccount, "Please pick an account in the \"To Account:\" list.", "ACCOUNT ERROR"},
    {"transfer amount 0",
     [](Fixture& x, ScenarioEvent& e) { return transfer(x, e, [](auto& f) { f.amount = "0"; }); },
     EventField::Amount, kAmountText.c_str(), "AMOUNT ERROR"},
    {"fundamentals inflation -1",
     [](Fixture&, ScenarioEvent& e) { return fundamentals(e, [](auto& f) { f.inflation_rate = "-1"; }); },
     EventField::InflationRate, kRateText.c_str(), "INFLATION RATE ERROR"},
    {"fundamentals tax 1000.5",
     [](Fixture&, ScenarioEvent& e) { return fundamentals(e, [](auto& f) { f.tax_rate = "1000.5"; }); },
     EventField::TaxRate, kRateText.c_str(), "TAX RATE ERROR"},
    {"fundamentals start age 121",
     [](Fixture&, ScenarioEvent& e) { return fundamentals(e, [](auto& f) { f.start_age = "121"; }); },
     EventField::StartAge, kAgeText.c_str(), "START AGE ERROR"},
};

} // namespace

TEST(CashFlowForms, RefusesTheFirstFaultWithItsFieldTextAndCaption) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        Fixture x;
        ScenarioEvent e;
        const MaybeRefusal r = c.store(x, e);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->field, static_cast<int>(c.field));
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(r->caption, c.caption);
    }
}

TEST(CashFlowForms, BoundaryValuesAreAccepted) {
    struct Case {
        const char* name;
        std::function<MaybeRefusal(Fixture&, ScenarioEvent&)> store;
    };
    const Case cases[] = {
        {"amount 1",
         [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.amount = "1"; }); }},
        {"amount 1e8",
         [](Fixture& x, ScenarioEvent& e) { return deposit(x, e, [](auto& f) { f.amount = "100000000"; }); }},
        {"apply rate 20",
         [](Fixture& x, ScenarioEvent& e) { return withdrawal(x, e, [](auto& f) { f.apply_rate = "20"; }); }},
        {"end age equal to start age",
         [](Fixture& x, ScenarioEvent& e) { return deposit(x, e, [](auto& f) { f.end_age = "30"; }); }},
        // A one-time event has no end age to speak of: empty, or below the start, it is not refused.
        {"one-time withdrawal, end age empty",
         [](Fixture& x, ScenarioEvent& e) {
             return withdrawal(x, e, [](auto& f) {
                 f.one_time = true;
                 f.end_age = "";
             });
         }},
        {"one-time deposit, end age below start",
         [](Fixture& x, ScenarioEvent& e) {
             return deposit(x, e, [](auto& f) {
                 f.one_time = true;
                 f.end_age = "3";
             });
         }},
        {"all funds transfer, no amount nor end age",
         [](Fixture& x, ScenarioEvent& e) {
             return transfer(x, e, [](auto& f) {
                 f.all_funds = true;
                 f.end_age = "";
                 f.amount = "";
                 f.apply_rate = "99";
             });
         }},
        {"transfer into the same account",
         [](Fixture& x, ScenarioEvent& e) {
             return transfer(x, e, [&x](auto& f) { f.to_id = f.from_id = x.allocated; });
         }},
        {"deposit into an allocated account",
         [](Fixture& x, ScenarioEvent& e) {
             return deposit(x, e, [&x](auto& f) { f.account_id = x.allocated; });
         }},
        {"fundamentals tax 0, inflation 1000",
         [](Fixture&, ScenarioEvent& e) {
             return fundamentals(e, [](auto& f) {
                 f.tax_rate = "0";
                 f.inflation_rate = "1000";
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture x;
        ScenarioEvent e;
        const MaybeRefusal r = c.store(x, e);
        EXPECT_FALSE(r.has_value()) << (r ? r->message : "");
    }
}

TEST(CashFlowForms, WithdrawalStoresWholeStartAgeAndTheEndAgeAsTyped) {
    Fixture x;
    ScenarioEvent e;
    WithdrawalForm f = goodWithdrawal(x.brokerage);
    f.inflate = f.smart = true;
    ASSERT_FALSE(storeWithdrawal(x.s, e, f).has_value());
    EXPECT_EQ(e.kind, EventKind::Withdrawal);
    EXPECT_EQ(e.description.str(), "Car");
    EXPECT_EQ(e.start_age, 65.0f);
    EXPECT_EQ(e.end_age, 70.5f);
    EXPECT_EQ(e.amount, 1000.0f);
    EXPECT_EQ(e.adjust_rate, 2.0f);
    EXPECT_EQ(e.extra, 50.0f);
    EXPECT_EQ(e.account_id, x.brokerage);
    EXPECT_EQ(e.years, 438);
    EXPECT_EQ(e.inflate, 1);
    EXPECT_EQ(e.option, 1);
    EXPECT_EQ(e.one_time, 0);

    f.account_id = -1; // "No Selection"
    ASSERT_FALSE(storeWithdrawal(x.s, e, f).has_value());
    EXPECT_EQ(e.account_id, -1);
    EXPECT_EQ(e.years, 0);
}

TEST(CashFlowForms, DepositTruncatesBothAgesAndTransferKeepsItsSides) {
    Fixture x;
    ScenarioEvent d;
    ASSERT_FALSE(storeDeposit(x.s, d, goodDeposit(x.brokerage)).has_value());
    EXPECT_EQ(d.kind, EventKind::Deposit);
    EXPECT_EQ(d.end_age, 64.0f);
    EXPECT_EQ(d.account_id, x.brokerage);

    ScenarioEvent t;
    ASSERT_FALSE(storeTransfer(x.s, t, goodTransfer(x.savings, x.brokerage)).has_value());
    EXPECT_EQ(t.kind, EventKind::Transfer);
    EXPECT_EQ(t.option, x.savings);
    EXPECT_EQ(t.account_id, x.brokerage);
}

// An editor opened on a stored event shows its figures as "%-6.2f" (ages, rates) and "%-11.2f" (amounts)
// without the padding, and an OK without changes stores the same event again.
TEST(CashFlowForms, AnEventShownInItsFormStoresBackUnchanged) {
    Fixture x;
    ScenarioEvent w, d, t, f;
    WithdrawalForm wf = goodWithdrawal(x.brokerage);
    wf.inflate = wf.smart = true;
    ASSERT_FALSE(storeWithdrawal(x.s, w, wf).has_value());
    DepositForm df = goodDeposit(x.savings);
    df.taxed = df.inflate = true;
    ASSERT_FALSE(storeDeposit(x.s, d, df).has_value());
    TransferForm tf = goodTransfer(x.savings, x.brokerage);
    tf.all_funds = true;
    ASSERT_FALSE(storeTransfer(x.s, t, tf).has_value());
    ASSERT_FALSE(storeFundamentals(f, goodFundamentals()).has_value());

    const WithdrawalForm shown = withdrawalFormOf(w);
    EXPECT_EQ(shown.start_age, "65.00"); // stored whole
    EXPECT_EQ(shown.end_age, "70.50");
    EXPECT_EQ(shown.amount, "1000.00");
    EXPECT_EQ(shown.minimum_smart, "50.00");
    EXPECT_EQ(fundamentalsFormOf(f).tax_rate, "12.00");

    ScenarioEvent again = w;
    ASSERT_FALSE(storeWithdrawal(x.s, again, shown).has_value());
    EXPECT_EQ(again, w);
    again = d;
    ASSERT_FALSE(storeDeposit(x.s, again, depositFormOf(d)).has_value());
    EXPECT_EQ(again, d);
    again = t;
    ASSERT_FALSE(storeTransfer(x.s, again, transferFormOf(t)).has_value());
    EXPECT_EQ(again, t);
    again = f;
    ASSERT_FALSE(storeFundamentals(again, fundamentalsFormOf(f)).has_value());
    EXPECT_EQ(again, f);
}

TEST(CashFlowForms, FundamentalsAccountFollowsWhatWasDoneInTheList) {
    ScenarioEvent e;
    e.account_id = 4;
    e.rate = 7;
    FundamentalsForm f = goodFundamentals();
    ASSERT_FALSE(storeFundamentals(e, f).has_value()); // only picked: as it was
    EXPECT_EQ(e.account_id, 4);
    EXPECT_EQ(e.rate, 7.0f);
    EXPECT_EQ(e.end_age, 66.0f);
    EXPECT_EQ(e.amount, 12.0f);
    EXPECT_EQ(e.amount2, 3.0f);

    f.pick = FundamentalsForm::Pick::RateOpened;
    f.account_id = 2;
    f.account_rate = -3.5f;
    ASSERT_FALSE(storeFundamentals(e, f).has_value());
    EXPECT_EQ(e.account_id, 2);
    EXPECT_EQ(e.rate, -3.5f);

    f.pick = FundamentalsForm::Pick::NoSelection;
    ASSERT_FALSE(storeFundamentals(e, f).has_value());
    EXPECT_EQ(e.account_id, -1);
}

TEST(CashFlowForms, NewFundamentalsContinueTheNearestEarlierOne) {
    Scenario s;
    s.header.tax_rate = 22;
    s.header.inflation_rate = 2.5f;
    EXPECT_EQ(newFundamentalsEvent(s, 0).amount, 22.0f);
    EXPECT_EQ(newFundamentalsEvent(s, 0).amount2, 2.5f);
    EXPECT_EQ(newFundamentalsEvent(s, 0).account_id, -1);

    for (int i = 0; i < 3; ++i)
        s.events[i].kind = EventKind::Fundamentals;
    s.events[0].amount = 10;
    s.events[1].amount = 11;
    s.events[1].amount2 = 5;
    s.events[1].rate = 6;
    s.events[2].kind = EventKind::Deposit;
    s.event_count = 3;
    const ScenarioEvent e = newFundamentalsEvent(s, 3);
    EXPECT_EQ(e.amount, 11.0f);
    EXPECT_EQ(e.amount2, 5.0f);
    EXPECT_EQ(e.rate, 6.0f);
}

TEST(CashFlowForms, AccountListIsByNameWithoutReorderingTheTable) {
    Fixture x;
    const Scenario before = x.s;
    EXPECT_EQ(accountsByName(x.s), (std::vector<int>{2, 1, 0})); // Allocated, Brokerage, savings
    EXPECT_EQ(x.s.accounts, before.accounts);
}

TEST(CashFlowForms, AccountRateAcceptsPlusMinus200) {
    EXPECT_TRUE(checkAccountRate("-200").ok);
    EXPECT_TRUE(checkAccountRate("200").ok);
    const FieldCheck c = checkAccountRate("200.5");
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.refusal.message, "This amount must be greater than -200.00 and less than 200.00.");
    EXPECT_EQ(c.refusal.caption, "RATE ERROR");
    EXPECT_EQ(c.refusal.field, static_cast<int>(EventField::AccountRate));
}

TEST(CashFlowForms, CommitCountsTheEventAndHandsABudgetItsAccount) {
    Fixture x;
    ScenarioEvent e;
    e.kind = EventKind::Withdrawal;
    e.subtype = 1;
    e.budget_no = 2;
    WithdrawalForm f = goodWithdrawal(x.brokerage);
    f.start_age = "nonsense"; // a budget's withdrawal takes nothing but its account from the form
    ASSERT_FALSE(storeWithdrawal(x.s, e, f).has_value());
    commitEvent(x.s, 0, e);
    EXPECT_EQ(x.s.event_count, 1);
    EXPECT_EQ(x.s.budgets[1].account_id, x.brokerage);
    EXPECT_EQ(x.s.events[0].account_id, x.brokerage);
}

TEST(CashFlowForms, CommitOverAnEventAlreadyCountedKeepsTheCount) {
    // The event list sorts the table while the editor is still open; an empty slot counted then would
    // be sorted in and the last real event dropped when the count is put back.
    Fixture x;
    ScenarioEvent e;
    e.kind = EventKind::Withdrawal;
    commitEvent(x.s, 0, e);
    commitEvent(x.s, 1, e);
    ASSERT_EQ(x.s.event_count, 2);
    e.amount = 7500;
    commitEvent(x.s, 0, e);
    EXPECT_EQ(x.s.event_count, 2);
    EXPECT_EQ(x.s.events[0].amount, 7500.0f);
}

// The last step of every event editor holds the event to what a scenario file holds: one beyond it is
// refused with its field's message and nothing of it joins the scenario.
TEST(CashFlowForms, CommitRefusesAnEventNoFileHolds) {
    struct Case {
        const char* what;
        std::function<void(const Scenario&, ScenarioEvent&)> make;
        const char* named;
    };
    const Case cases[] = {
        {"a card whose purchases outrun its payments",
         [](const Scenario& s, ScenarioEvent& e) {
             CreditCardForm f;
             f.company = "Card";
             f.balance = "5000";
             f.rate = "18";
             f.start_age = "40";
             f.payoff_age = "90";
             f.monthly_payments = "100";
             f.monthly_purchases = "5000";
             ASSERT_FALSE(storeCreditCardForm(s, e, f, DebtStep::Ok));
         },
         "Event 1 \"Card\": amount2 is "},
        {"an amount of 5e12", [](const Scenario&, ScenarioEvent& e) { e.kind = EventKind::Deposit; e.amount = 5e12f; },
         "amount is 4999999913984"},
        {"a kind outside the table", [](const Scenario&, ScenarioEvent& e) { e.kind = 8; }, "kind is 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture x;
        x.s.header.start_age = 40;
        ScenarioEvent e = emptiedEvent(x.s.events[0]);
        c.make(x.s, e);
        const Scenario before = x.s;
        const MaybeRefusal r = commitEvent(x.s, 0, e);
        ASSERT_TRUE(r);
        EXPECT_NE(r->message.find(c.named), std::string::npos) << r->message;
        EXPECT_EQ(x.s.event_count, before.event_count);
        EXPECT_EQ(x.s.events, before.events);
    }
}
