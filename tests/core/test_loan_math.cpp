#include "core/calculators/loan_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace ovalune {
namespace {

void expectSameBits(const AmortisedWindow& a, const AmortisedWindow& b) {
    EXPECT_EQ(std::bit_cast<uint32_t>(a.principal), std::bit_cast<uint32_t>(b.principal));
    EXPECT_EQ(std::bit_cast<uint32_t>(a.interest), std::bit_cast<uint32_t>(b.interest));
    EXPECT_EQ(a.payments, b.payments);
}

// A year-by-year walk with the cursor must give, bit for bit, what replaying each window from month 0
// gives: the projection relies on the cursor for speed and on the replay for its figures.
TEST(LoanMath, ACursorContinuesExactlyLikeAReplayFromMonthZero) {
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<float> amount(1000.0f, 900000.0f), rate(0.0f, 18.0f), extra(0.0f, 2000.0f);
    std::uniform_int_distribution<int> years(1, 40), coin(0, 3);
    for (int schedule = 0; schedule < 300; ++schedule) {
        SCOPED_TRACE(schedule);
        const float principal = amount(rng);
        const float monthly = monthlyRateOf(rate(rng));
        const int months = years(rng) * 12;
        float accel = coin(rng) == 0 ? extra(rng) : 0.0f;
        int accelFrom = coin(rng) == 0 ? 12 * coin(rng) : 0;
        AmortisationCursor cursor;
        for (int first = 0; first < months + 24; first += 12) {
            // Now and then the accelerated payment starts, which must restart the replay.
            if (coin(rng) == 0 && accel == 0.0f) {
                accel = extra(rng);
                accelFrom = first;
            }
            const AmortisedWindow fresh = amortiseYear(principal, monthly, months, first, first + 11, accel, accelFrom);
            const AmortisedWindow carried =
                amortiseYear(cursor, principal, monthly, months, first, first + 11, accel, accelFrom);
            expectSameBits(carried, fresh);
        }
    }
}

TEST(LoanMath, ACursorStartsOverForAnEarlierWindowOrAnotherLoan) {
    AmortisationCursor cursor;
    const float r = monthlyRateOf(6.0f);
    amortiseYear(cursor, 160000.0f, r, 360, 0, 11, 0.0f, 0);
    amortiseYear(cursor, 160000.0f, r, 360, 12, 23, 0.0f, 0);
    expectSameBits(amortiseYear(cursor, 160000.0f, r, 360, 0, 11, 0.0f, 0),
                   amortiseYear(160000.0f, r, 360, 0, 11, 0.0f, 0));
    expectSameBits(amortiseYear(cursor, 90000.0f, r, 180, 12, 23, 0.0f, 0),
                   amortiseYear(90000.0f, r, 180, 12, 23, 0.0f, 0));
}

} // namespace
} // namespace ovalune
