// Loans, credit cards and mortgages: opening, yearly amortisation, property taxes, payoff and sale.

#include "core/engine/projection.h"

#include "core/calculators/loan_math.h"
#include "core/model/refinance_link.h"
#include "core/text/format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovalune {

namespace {
// A null account counts as no match, so callers can pass the result of a failed lookup.
bool isKind(const Account* a, AccountKind k) { return a && a->kind == static_cast<int16_t>(k); }
} // namespace

// The chosen account pays first only when it is chosen and its id is not negative; whatever
// withdrawFromChosenAccount leaves of the amount is then taken from savings.
void ProjectionRun::payFromChosenThenSavings(int i, float amount, int accountId, bool chosen) {
    if (chosen && accountId >= 0)
        amount = withdrawFromChosenAccount(amount, i, accountId);
    if (amount > 0.0f)
        withdrawFromSavings(amount, i);
}

// The monthly payment is computed before the refinance branch, so a refinanced mortgage gets its
// payment from its own amount, rate and term too.
void ProjectionRun::openDebt(int i) {
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
    if (e.isCreditCard())
        return; // its balance becomes debt at its start age (driver)
    const std::string desc = texts() ? e.description.str() : std::string();
    const bool payChosen = e.pay_mode == kChosenAccountMarker;
    e.monthly_payment = monthlyPayment(e.amount - e.amount2, monthlyRateOf(e.rate), e.years * 12);
    if (refinanced_from_[static_cast<std::size_t>(i)] >= 0) {
        openRefinance(i);
        return;
    }

    // A loan puts its whole amount into the account and into the year's incoming, loans and debt;
    // a down payment then takes its share back out of all three and is paid out, so a 10000 loan
    // with 2000 down adds 8000 of debt.
    if (e.kind == EventKind::Loan) {
        const int idx = positionOf(e.account_id);
        // With no matching account the money reaches no balance, but the debt and the year's
        // totals still count it.
        if (idx < 0) {
            missingAccount(i, "loan");
        } else {
            addToBalance(idx, e.amount);
            const Account& a = s.accounts.records[static_cast<std::size_t>(idx)];
            const bool property =
                isKind(&a, AccountKind::Asset) || isKind(&a, AccountKind::Equity);
            OVALUNE_LOG(strFormat(property ? "  %s - Transfer %s to %s from loan" : "  %s - Deposit %s to %s from loan",
                                   desc.c_str(), money11(e.amount).c_str(), a.name.str().c_str()),
                         i);
        }
        st_.year_incoming += e.amount;
        st_.year_loans += e.amount;
        st_.debt_total += e.amount;
        if (e.amount2 > 0.0f) {
            OVALUNE_LOG(strFormat("  %s - Withdraw %s for down payment", desc.c_str(), money11(e.amount2).c_str()), i);
            st_.debt_total -= e.amount2;
            st_.year_incoming -= e.amount2;
            st_.year_loans -= e.amount2;
            payFromChosenThenSavings(i, e.amount2, e.payment_account_id, payChosen);
        }
        return;
    }

    // Mortgage.
    st_.debt_total += e.amount - e.amount2;
    st_.asset_pool += e.amount - e.amount2;
    // With account_id 0 the down payment is both added to equity and paid out of accounts; with
    // another account id it is only moved to equity, with no withdrawal.
    if (e.account_id == 0 && e.amount2 > 0.0f) {
        OVALUNE_LOG(strFormat("  %s - Withdraw %s for down payment", desc.c_str(), money11(e.amount2).c_str()), i);
        st_.equity_pool += e.amount2;
        payFromChosenThenSavings(i, e.amount2, e.payment_account_id, payChosen);
    } else if (e.account_id != 0 && e.amount2 > 0.0f) {
        OVALUNE_LOG(strFormat("  %s - %s to equity.", desc.c_str(), money11(e.amount2).c_str()), i);
        st_.equity_pool += e.amount2;
    }
    if (e.closing_costs > 0.0f) {
        OVALUNE_LOG(strFormat("  %s - Withdraw %s for closing costs", desc.c_str(), money11(e.closing_costs).c_str()),
                     i);
        st_.year_closing_costs += e.closing_costs;
        payFromChosenThenSavings(i, e.closing_costs, e.payment_account_id, payChosen);
    }
}

// Both tables are reset on each call; infinity marks a mortgage never taken over. When two
// refinances name the same original, the one with the higher slot sets its takeover age.
void ProjectionRun::linkRefinances() {
    const Scenario& s = *s_;
    refinanced_from_.fill(-1);
    taken_over_at_.fill(std::numeric_limits<float>::infinity());
    const int n = s.eventCount();
    for (int i = 0; i < n; ++i) {
        const int original = refinancedMortgageOf(s, i);
        if (original < 0)
            continue;
        refinanced_from_[static_cast<std::size_t>(i)] = static_cast<int16_t>(original);
        taken_over_at_[static_cast<std::size_t>(original)] = s.events[static_cast<std::size_t>(i)].start_age;
    }
}

// Example: C refinances B, which refinances A; the walk goes C to B to A and returns A's amount as
// the purchase price.
float ProjectionRun::purchasePrice(int i) const {
    // Each link points at a mortgage that starts earlier, so the walk ends; the bound only guards it.
    for (int steps = 0; steps < kMaxEvents && refinanced_from_[static_cast<std::size_t>(i)] >= 0; ++steps)
        i = refinanced_from_[static_cast<std::size_t>(i)];
    return s_->events[static_cast<std::size_t>(i)].amount;
}

// A refinance buys nothing: its loan pays off what is still owed on the mortgage it replaces, takes over
// that mortgage's property at its present value, and pays out what is left of the loan (the cash out and
// any costs rolled into it); the costs of the refinancing (`closing_costs`) are then paid as usual. Net
// worth moves by the costs alone.
void ProjectionRun::openRefinance(int i) {
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
    ScenarioEvent& m = s.events[static_cast<std::size_t>(refinanced_from_[static_cast<std::size_t>(i)])];
    const std::string desc = texts() ? e.description.str() : std::string();
    const std::string original = texts() ? m.description.str() : std::string();
    // A refinance of a mortgage that is no longer running or was sold is closed at once with no
    // property value, so later years neither pay nor sell it.
    if (m.work_flag != 1 || m.sold_flag != 0) {
        OVALUNE_LOG(strFormat("  %s - Not refinanced: %s was sold", desc.c_str(), original.c_str()), i);
        e.work_amount = 0;
        e.one_time = 1;
        e.work_flag = 2;
        return;
    }
    // Nothing is owed once the original is paid off; otherwise, with 200000 bought, 40000 down and
    // 30000 repaid, 130000 is owed.
    const float owed = m.one_time != 0 ? 0.0f : (m.amount - m.amount2) - m.work3;
    const float loan = e.amount - e.amount2;
    // The property value moves to the refinance and the original is closed, so the original is
    // neither paid nor sold again.
    e.work_amount = m.work_amount;
    m.work_amount = 0;
    m.work2 = 0;
    m.one_time = 1;
    m.work_flag = 2;
    // The property keeps its value: the part still owed sits in the asset pool, the rest is equity.
    const float change = loan - owed;
    st_.debt_total += change;
    st_.asset_pool += change;
    st_.equity_pool -= change;
    OVALUNE_LOG(strFormat("  %s - New loan of %s pays off %s owed on %s", desc.c_str(), money11(loan).c_str(),
                           money11(owed).c_str(), original.c_str()),
                 i);
    const bool payChosen = e.pay_mode == kChosenAccountMarker;
    if (change > 0.0f) {
        st_.year_incoming += change;
        st_.year_loans += change;
        // The cash goes to the chosen payment account only when it is chosen and found; otherwise
        // it is deposited as sale proceeds.
        const int chosen = payChosen ? positionOf(e.payment_account_id) : -1;
        if (chosen >= 0) {
            addToBalance(chosen, change);
            OVALUNE_LOG(strFormat("  %s - Deposit %s to %s from the new loan", desc.c_str(), money11(change).c_str(),
                                   s.accounts.records[static_cast<std::size_t>(chosen)].name.str().c_str()),
                         i);
        } else {
            depositSaleProceeds(i, change);
        }
    } else if (change < 0.0f) {
        OVALUNE_LOG(strFormat("  %s - Withdraw %s to pay off %s", desc.c_str(), money11(-change).c_str(),
                               original.c_str()),
                     i);
        payFromChosenThenSavings(i, -change, e.payment_account_id, payChosen);
    }
    if (e.closing_costs > 0.0f) {
        OVALUNE_LOG(strFormat("  %s - Withdraw %s for closing costs", desc.c_str(), money11(e.closing_costs).c_str()),
                     i);
        st_.year_closing_costs += e.closing_costs;
        payFromChosenThenSavings(i, e.closing_costs, e.payment_account_id, payChosen);
    }
}

// The first Investment Savings account, in table order, receives the whole amount; with none, the
// investment pool holds it.
void ProjectionRun::depositSaleProceeds(int i, float amount) {
    (void)i;
    Scenario& s = *s_;
    const int n = s.accountCount();
    for (int k = 0; k < n; ++k) {
        if (s.accounts.records[static_cast<std::size_t>(k)].kind ==
            static_cast<int16_t>(AccountKind::InvestmentSavings)) {
            addToBalance(k, amount);
            OVALUNE_LOG(strFormat("      Deposited %s to %s", money11(amount).c_str(),
                                   s.accounts.records[static_cast<std::size_t>(k)].name.str().c_str()),
                         i);
            return;
        }
    }
    st_.investment_pool += amount;
    OVALUNE_LOG(strFormat("      Deposited %s to Investment Savings", money11(amount).c_str()), i);
}

// Each year runs in this order: the year's payments, the property tax, the payoff at the end age,
// then the sale.
void ProjectionRun::processDebt(int i) {
    ScenarioEvent& e = s_->events[static_cast<std::size_t>(i)];
    // A card is not run before the start age: its balance becomes debt only from then (driver).
    if (e.isCreditCard() && !recording())
        return;
    const DebtTerms t = debtTermsOf(e);

    // The months paid before the start age are skipped; a loan past its term is paid off.
    const int extraFromMonth =
        std::max(0, (wholeYears(s_->header.start_age) - wholeYears(e.start_age)) * 12);
    // A loan started at 40 for 30 years is marked paid off from age 70, so no payment is run that
    // year.
    if (!t.card && static_cast<float>(e.years) + e.start_age <= t.age)
        e.one_time = 1;

    if (t.age != t.sellAge && t.age < e.end_age && e.one_time == 0) {
        if (t.card)
            payCardYear(i, t);
        else
            payLoanYear(i, t, extraFromMonth);
        // Property tax is charged only on an unsold mortgage whose yearly tax, scaled by the year
        // fraction, is at least 1.
        if (t.mortgage && e.sold_flag == 0 && e.extra * t.yf >= 1.0f)
            payPropertyTax(i, t);
    }

    // Only a plain loan has a loan account; its kind decides how a sale is booked.
    const Account* loanAccount = (!t.card && !t.mortgage) ? accountWithId(e.account_id) : nullptr;
    const bool assetLoan = isKind(loanAccount, AccountKind::Asset);
    const bool equityLoan = isKind(loanAccount, AccountKind::Equity);

    if (e.end_age <= t.age && e.one_time == 0)
        payOffAtEndAge(i, t, assetLoan);

    // Cards are never sold, and a sale needs a positive sell age that has been reached and lies
    // after the start age.
    if (t.card || !(t.sellAge > 0.0f && t.sellAge <= t.age && t.sellAge > e.start_age))
        return;
    sellProperty(i, t, assetLoan, equityLoan);
}

// Gathers one year's figures for the debt; cards keep other meanings in adjust_rate, years and
// account_id, so each is read by kind.
ProjectionRun::DebtTerms ProjectionRun::debtTermsOf(const ScenarioEvent& e) const {
    DebtTerms t;
    t.desc = texts() ? e.description.str() : std::string();
    t.age = st_.age;
    t.yf = st_.year_fraction;
    t.card = e.isCreditCard();
    t.mortgage = e.kind == EventKind::Mortgage;
    t.principalTotal = e.amount - e.amount2;
    t.monthlyRate = monthlyRateOf(e.rate);
    t.months = e.years * 12;
    // A card keeps its months-to-pay-off figure where loans keep their sell age.
    t.sellAge = t.card ? 0.0f : e.adjust_rate;
    t.payChosen = t.card ? e.years == kChosenAccountMarker : e.pay_mode == kChosenAccountMarker;
    t.payAccount = t.card ? e.account_id : e.payment_account_id;
    return t;
}

// Runs trunc(12 * year fraction) months, e.g. six for a half year. Monthly interest is the balance
// times the rate over 365 days times 30: 1000 at 18 gives about 14.79. The card clears once the
// balance less a payment falls below a payment; the total is then taken from the chosen account
// and savings.
void ProjectionRun::payCardYear(int i, const DebtTerms& t) {
    ScenarioEvent& e = s_->events[static_cast<std::size_t>(i)];
    if (!(e.work_amount > 0.0f))
        return;
    const float payment = e.monthly_payment;
    float paid = 0;
    const int n = static_cast<int>(std::trunc(12.0f * t.yf));
    for (int k = 1; k <= n; ++k) {
        // A purchase is owed like the rest of the balance; the clearing payment and the payoff take the
        // whole balance out of the debt again.
        e.work_amount += e.extra;
        st_.debt_total += e.extra;
        const float interest = e.work_amount * e.rate * (1.0f / 365.0f) * 30.0f * 0.01f;
        if (e.work_amount - payment < payment) {
            // The last payment clears the card.
            st_.year_interest_paid += interest;
            st_.debt_total -= e.work_amount;
            paid += e.work_amount + interest;
            st_.year_withdrawals += e.work_amount + interest;
            e.work_amount = 0;
            break;
        }
        const float principal = payment - interest;
        e.work_amount -= principal;
        st_.debt_total -= principal;
        st_.year_interest_paid += interest;
        paid += payment;
        st_.year_withdrawals += payment;
    }
    if (logging())
        OVALUNE_LOG(strFormat("  %s - Withdraw %s to pay off credit card.", t.desc.c_str(), money11(paid).c_str()), i);
    payFromChosenThenSavings(i, paid, t.payAccount, t.payChosen);
}

void ProjectionRun::payLoanYear(int i, const DebtTerms& t, int extraFromMonth) {
    ScenarioEvent& e = s_->events[static_cast<std::size_t>(i)];
    float extra = 0;
    int extraFrom = 0;
    // Subtype 1 adds the extra payment from the first month; subtype 2 adds it only once the age
    // reaches the scenario's start, and only from the month extraFromMonth.
    if (e.subtype == 1) {
        extra = e.accel_payment;
    } else if (e.subtype == 2 && std::trunc(t.age) >= std::trunc(s_->header.start_age)) {
        extra = e.accel_payment;
        extraFrom = extraFromMonth;
    }
    // The window is the twelve months from the counter in all_funds, which then advances by 12 for
    // the next year.
    const AmortisedWindow w = amortiseYear(amortisation_[static_cast<std::size_t>(i)], t.principalTotal,
                                           t.monthlyRate, t.months, e.all_funds, e.all_funds + 11, extra, extraFrom);
    e.all_funds = static_cast<int16_t>(e.all_funds + 12);
    e.work3 += w.principal;
    if (static_cast<float>(e.years) + e.start_age != t.age)
        e.work4 += w.interest;
    const float paid = w.principal + w.interest;
    st_.year_interest_paid += w.interest * t.yf;
    st_.debt_total -= w.principal;
    if (t.mortgage) {
        st_.equity_pool += w.principal;
        st_.asset_pool -= w.principal;
    }
    // Money is taken from accounts only while recording and while principal is still being repaid.
    if (recording() && w.principal > 0.0f) {
        if (logging())
            OVALUNE_LOG(strFormat("  %s - Withdraw %s for monthly payments - principal=%s interest=%s",
                                  t.desc.c_str(), money11(paid * t.yf).c_str(), money11(w.principal * t.yf).c_str(),
                                  money11(w.interest * t.yf).c_str()),
                        i);
        payFromChosenThenSavings(i, paid * t.yf, t.payAccount, t.payChosen);
    }
}

// The tax grows once per whole year since the start: 3000 over two years at 3% inflation becomes
// 3000 * 1.03 * 1.03 ≈ 3182.7.
void ProjectionRun::payPropertyTax(int i, const DebtTerms& t) {
    const ScenarioEvent& e = s_->events[static_cast<std::size_t>(i)];
    float tax = e.extra * t.yf;
    if (e.inflate != 0) {
        const int years = wholeYears(t.age) - wholeYears(e.start_age);
        for (int y = 0; y < years; ++y)
            tax = tax * (1.0f + st_.inflation_rate * 0.01f);
    }
    if (logging())
        OVALUNE_LOG(strFormat("  Withdraw %s for property taxes", money11(tax).c_str()), i);
    st_.year_property_taxes += tax;
    st_.year_taxes += tax;
    payFromChosenThenSavings(i, tax, t.payAccount, t.payChosen);
}

// The card branch pays the whole balance; a loan or mortgage pays its financed amount less the
// principal repaid. A mortgage also moves that sum from the asset pool to equity.
void ProjectionRun::payOffAtEndAge(int i, const DebtTerms& t, bool assetLoan) {
    ScenarioEvent& e = s_->events[static_cast<std::size_t>(i)];
    e.one_time = 1;
    if (t.card) {
        if (e.work_amount > 0.0f) {
            const float balance = e.work_amount;
            OVALUNE_LOG(strFormat("   %s - Paid off credit card with %s", t.desc.c_str(), money11(balance).c_str()), i);
            st_.debt_total -= balance;
            st_.year_withdrawals += balance;
            e.work_amount = 0;
            payFromChosenThenSavings(i, balance, t.payAccount, t.payChosen);
        }
        return;
    }
    const float owed = t.principalTotal - e.work3;
    if (t.mortgage) {
        OVALUNE_LOG(strFormat("   %s - Paid off mortgage with %s", t.desc.c_str(), money11(owed).c_str()), i);
        e.work2 = e.work_amount;
        st_.debt_total -= owed;
        st_.asset_pool -= owed;
        st_.equity_pool += owed;
    } else {
        OVALUNE_LOG(strFormat("   %s - Paid off loan with %s", t.desc.c_str(), money11(owed).c_str()), i);
        st_.debt_total -= owed;
        if (assetLoan)
            e.work2 = e.work_amount;
    }
    payFromChosenThenSavings(i, owed, t.payAccount, t.payChosen);
    OVALUNE_LOG(strFormat("    Total Principal=%s Total Interest=%s", money11(e.work3).c_str(), money11(e.work4).c_str()),
                i);
    if (assetLoan)
        e.work3 = t.principalTotal;
}

void ProjectionRun::sellProperty(int i, const DebtTerms& t, bool assetLoan, bool equityLoan) {
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
    e.work_flag = 2;
    e.work2 = 0;
    const bool paidOff = e.one_time != 0;
    // Once paid off nothing is owed: the payoff already took the rest out of the debt.
    const float owed = paidOff ? 0.0f : t.principalTotal - e.work3;
    const float value = e.work_amount;
    if (t.mortgage) {
        // Example: 6% selling costs on a 300000 value are 18000, and 282000 is deposited; what is
        // still owed is paid separately below.
        const float expenses = e.selling_pct * 0.01f * value;
        e.sold_flag = 1;
        st_.debt_total -= owed;
        // Paid off, the whole value sits in equity; otherwise the equity is the down payment, the
        // principal repaid and the appreciation, and the asset pool holds what is still owed.
        if (paidOff)
            st_.equity_pool -= value;
        else
            st_.equity_pool -= (e.work3 + e.amount2) + (value - e.amount);
        st_.asset_pool -= owed;
        OVALUNE_LOG(strFormat("  %s - Sold property for %s", t.desc.c_str(), money11(value).c_str()), i);
        OVALUNE_LOG(strFormat("     Selling expenses = %s", money11(expenses).c_str()), i);
        // The gain is measured against the first mortgage's amount in the refinance chain, and the
        // year's sales count it only when positive.
        if (value - purchasePrice(i) > 0.0f) {
            st_.year_incoming += value - owed - expenses;
            st_.year_property_sales += value - owed - expenses;
        }
        depositSaleProceeds(i, value - expenses);
        e.work_amount = 0;
    } else if (assetLoan || equityLoan) {
        const int idx = positionOf(e.account_id);
        OVALUNE_LOG(strFormat(assetLoan ? "  %s - Sold asset for %s" : "  %s - Sold equity for %s", t.desc.c_str(),
                              money11(value).c_str()),
                    i);
        (assetLoan ? st_.asset_pool : st_.equity_pool) -= value;
        st_.debt_total -= owed;
        depositSaleProceeds(i, value);
        s.accounts.records[static_cast<std::size_t>(idx)].balance -= value;
        e.work_amount = 0;
    } else {
        // Money lent into savings is not sold, but the loan is settled below and leaves the debt.
        st_.debt_total -= owed;
    }
    // A debt already paid off at its end age is not paid off a second time.
    if (paidOff)
        return;
    OVALUNE_LOG(strFormat(t.mortgage ? "   Paid off mortgage with %s" : "   Paid off loan with %s", money11(owed).c_str()),
                i);
    e.one_time = 1;
    payFromChosenThenSavings(i, owed, t.payAccount, t.payChosen);
    if (e.work3 < t.principalTotal)
        OVALUNE_LOG(strFormat("    Total Principal=%s Total Interest=%s", money11(e.work3).c_str(),
                              money11(e.work4).c_str()),
                    i);
    if (assetLoan)
        e.work3 = t.principalTotal;
}

} // namespace ovalune
