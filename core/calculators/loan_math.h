#pragma once
// Level-payment loan arithmetic shared by the projection, the debt editors and the calculators.

namespace ovalune {

// The level monthly payment. (1 + monthlyRate)^months is formed by months-1 multiplications in
// float, so results match the stored figures to the cent; months <= 1 uses 1 + monthlyRate.
// A monthly rate of 0 gives principal / months (0 when months is 0) instead of 0/0.
float monthlyPayment(float principal, float monthlyRate, int months);

struct AmortisedWindow {
    float principal = 0; // principal repaid in the window (never negative)
    float interest = 0;  // interest paid in the window
    int payments = 0;    // payments made in the window
};

// Replays the schedule from month 0 and sums what is repaid in months firstMonth..lastMonth.
// extraPrincipal is added to every payment from month extraFromMonth on.
AmortisedWindow amortiseYear(float principal, float monthlyRate, int months, int firstMonth, int lastMonth,
                             float extraPrincipal, int extraFromMonth);

// The principal part of payment k (from 0): the remaining balance when that is smaller, 0 once paid off.
float principalInMonth(float principal, float monthlyRate, int months, int k);

// A yearly percentage as a monthly rate: p x 0.01 x (1/12).
inline float monthlyRateOf(float yearlyPercent) { return yearlyPercent * 0.01f * (1.0f / 12.0f); }

} // namespace ovalune
