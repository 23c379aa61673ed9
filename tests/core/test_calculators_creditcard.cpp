// The credit-card payoff simulation shared by the credit-card editor and the payoff calculator.

#include "core/calculators/credit_card.h"

#include <gtest/gtest.h>

using namespace ovalune;

TEST(CreditCardPayoff, ClosedFormMonthsAndInterest) {
    // 5000 at 18 %, 200 a month: the monthly rate is i = 0.18 x 30 / 365 = 0.0147945 (first month's interest
    // 5000 x i = 73.97). After k payments B_k = P/i - (P/i - B)(1 + i)^k with P/i = 13518.5:
    // B_29 = 476.96 > 400 and B_30 = 284.02 <= 400, so the 31st month is the last (a month owing at most two
    // payments clears the balance). Interest: 30 x 200 - (5000 - 284.02) = 1284.02 over the regular months,
    // plus 284.02 x i = 4.20 in the last: 1288.22.
    const CreditCardPayoff p = simulateCreditCardPayoff(5000, 18, 200, 0);
    EXPECT_EQ(p.months, 31);
    EXPECT_NEAR(p.years, 31.0f / 12.0f, 1e-6f);
    EXPECT_NEAR(p.total_interest, 1288.22f, 0.05f);
    const auto lines = creditCardPayoffLines(p);
    EXPECT_EQ(lines[0].label, "Months");
    EXPECT_EQ(lines[0].text, "31 ");
    EXPECT_EQ(lines[1].text, "2.58 ");
    EXPECT_EQ(lines[2].label, "Total Interest");
    EXPECT_EQ(lines[2].text, "      1288.22");
}

TEST(CreditCardPayoff, ABalanceOfAtMostTwoPaymentsIsTheLastMonth) {
    // 300 owed, 200 a month: 300 - 200 is not more than 200, so one month clears it with 30 days' interest,
    // 300 x 18 x 30/365 x 0.01 = 4.44.
    const CreditCardPayoff p = simulateCreditCardPayoff(300, 18, 200, 0);
    EXPECT_EQ(p.months, 1);
    EXPECT_NEAR(p.total_interest, 4.44f, 0.005f);
}

TEST(CreditCardPayoff, PaymentBelowInterestStopsAfterHundredYears) {
    // 50 a month never covers 73.97 of interest: the balance only grows.
    const CreditCardPayoff p = simulateCreditCardPayoff(5000, 18, 50, 0);
    EXPECT_EQ(p.months, kCreditCardMaxMonths);
    EXPECT_EQ(p.years, 100.0f);
    // Purchases above the payment likewise.
    EXPECT_EQ(simulateCreditCardPayoff(1000, 12, 100, 150).months, kCreditCardMaxMonths);
}

TEST(CreditCardPayoff, ToolReadsFieldsWithoutChecks) {
    const auto tool = creditCardPayoffTool({"5000", "18", "200", "0"});
    ASSERT_TRUE(tool.ok());
    const CreditCardPayoff& p = tool.result;
    EXPECT_EQ(p.months, 31);
    // Nothing typed is no balance of 0 but no number at all: refused with the balance field's text.
    const auto none = creditCardPayoffTool({"", "", "", ""});
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.refusal->message, "This amount must be greater than 0.00 and less than 99999999.00.");
    // A zero balance typed as such is the last month at once, at no interest.
    const CreditCardPayoff zero = creditCardPayoffTool({"0", "18", "200", "0"}).result;
    EXPECT_EQ(zero.months, 1);
    EXPECT_EQ(zero.total_interest, 0.0f);
}
