#include "core/calculators/loan_math.h"

namespace ovalune {

float monthlyPayment(float principal, float monthlyRate, int months) {
    if (monthlyRate == 0.0f)
        return months == 0 ? 0.0f : principal / static_cast<float>(months);
    float power = 1.0f + monthlyRate;
    for (int i = 1; i < months; ++i)
        power *= 1.0f + monthlyRate;
    return principal * monthlyRate / (1.0f - 1.0f / power);
}

AmortisedWindow amortiseYear(float principal, float monthlyRate, int months, int firstMonth, int lastMonth,
                             float extraPrincipal, int extraFromMonth) {
    AmortisedWindow w;
    const float payment = monthlyPayment(principal, monthlyRate, months);
    float balance = principal;
    for (int m = 0; m <= lastMonth && balance > 0.0f; ++m) {
        const float interest = balance * monthlyRate;
        float paid = payment - interest;
        if (m >= extraFromMonth)
            paid += extraPrincipal;
        const bool inWindow = m >= firstMonth;
        if (inWindow) {
            w.interest += interest;
            w.payments += 1;
        }
        if (balance < paid) {
            // Final payment: only what is still owed.
            if (inWindow)
                w.principal += balance;
            balance = 0.0f;
            break;
        }
        if (inWindow)
            w.principal += paid;
        balance -= paid;
    }
    if (w.principal < 0.0f)
        w.principal = 0.0f;
    return w;
}

float principalInMonth(float principal, float monthlyRate, int months, int k) {
    return amortiseYear(principal, monthlyRate, months, k, k, 0.0f, 0).principal;
}

} // namespace ovalune
