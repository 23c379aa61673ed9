#include "core/calculators/debt_events.h"

#include <gtest/gtest.h>

using namespace ovalune;

// A debt editor opened for a new debt shows the plan's start and end ages and blanks only where the user
// must type a figure: with those typed, OK stores the debt at once. It used to open with a Payoff Age of
// 0.00 (and a Start Age of 0.00), which its own check refused with no word of which field was wrong.
TEST(DebtEvents, ANewDebtOpensWithNothingItsOwnCheckRefuses) {
    Scenario s;
    s.header.start_age = 58.4f;
    s.header.end_age = 95;
    s.accounts.account_count = 1;
    s.accounts.records[0].account_id = 7;
    s.accounts.records[0].kind = static_cast<int16_t>(AccountKind::Asset);

    MortgageForm m = newMortgageForm(s);
    EXPECT_EQ(m.start_age, "58.00");
    EXPECT_EQ(m.payoff_age, "95.00");
    ScenarioEvent e;
    MaybeRefusal r = storeMortgageForm(s, e, m, DebtStep::Ok);
    ASSERT_TRUE(r); // the price is the user's to type, and the refusal says so in its own field
    EXPECT_EQ(r->field, static_cast<int>(DebtField::Rate));
    m.amount = "250,000";
    m.rate = "6";
    m.years = "30";
    e = ScenarioEvent{};
    r = storeMortgageForm(s, e, m, DebtStep::Ok);
    EXPECT_FALSE(r) << r->message;
    EXPECT_EQ(e.end_age, 95);

    LoanForm l = newLoanForm(s);
    l.amount = "20000";
    l.rate = "7";
    l.years = "5";
    l.deposit_account_id = 7;
    e = ScenarioEvent{};
    r = storeLoanForm(s, e, l, DebtStep::Ok);
    EXPECT_FALSE(r) << r->message;

    CreditCardForm c = newCreditCardForm(s);
    c.balance = "3000";
    c.rate = "20";
    c.monthly_payments = "150";
    e = ScenarioEvent{};
    r = storeCreditCardForm(s, e, c, DebtStep::Ok);
    EXPECT_FALSE(r) << r->message;
}
