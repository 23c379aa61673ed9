// The event step: activation, the timing rule and the cash-flow kinds (rate changes, deposits,
// transfers, withdrawals). Debts are in debts.cpp, distributions in distributions.cpp.

#include "core/engine/projection.h"

#include "core/text/format.h"

#include <algorithm>
#include <cmath>

namespace ovalune {

namespace {

// The yearly change rule, applied after the amount for this age was taken.
void adjustAmount(ScenarioEvent& e, float inflationRate) {
    // Adjustment rate 2 with inflation 3 turns a work amount of 1000 into 1050 for the next year.
    // The change compounds each year the event runs.
    float r = e.adjust_rate * 0.01f;
    if (e.inflate != 0)
        r += inflationRate * 0.01f;
    if (r != 0.0f)
        e.work_amount = e.work_amount * (1.0f + r);
}

float amountInForce(const ScenarioEvent& e) {
    // An event with no adjustment and no inflation always pays its stored amount. Otherwise the
    // work amount, grown by adjustAmount, is used.
    return (e.adjust_rate == 0.0f && e.inflate == 0) ? e.amount : e.work_amount;
}

Budget* budgetOf(Scenario& s, const ScenarioEvent& e) {
    // budget_no counts from 1. A value of 0 or one past kMaxBudgets gives no budget.
    const int b = e.budget_no - 1;
    return b >= 0 && b < kMaxBudgets ? &s.budgets[static_cast<std::size_t>(b)] : nullptr;
}

// Keeps a stored count outside the item arrays' range from indexing past them.
int itemCount(const Budget& b) { return std::clamp<int>(b.item_count, 0, kBudgetItems); }

} // namespace

bool ProjectionRun::timingAllows(ScenarioEvent& e, bool isDeposit) {
    const float age = st_.age;
    const bool allFunds = e.kind == EventKind::Transfer && e.all_funds == 1;
    // A recurring event runs through the year of its end age and is marked finished (work_flag 2)
    // from that age on.
    if (e.one_time == 0 && !allFunds) {
        if (age >= e.end_age)
            e.work_flag = 2;
        return !(age > e.end_age);
    }
    const bool ends =
        (isDeposit && e.one_time != 0) ? std::trunc(e.start_age) >= std::trunc(age) : e.start_age >= age;
    if (ends)
        e.work_flag = 2;
    if (age > e.end_age)
        return std::trunc(age) == std::trunc(e.start_age);
    return true;
}

void ProjectionRun::processEvent(int eventIndex) {
    if (eventIndex < 0 || eventIndex >= kMaxEvents)
        return;
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(eventIndex)];
    // These kinds hold data for other steps and have no cash flow here.
    if (e.kind == EventKind::BudgetLine || e.kind == EventKind::AssetAllocation || e.kind == EventKind::Empty)
        return;

    // Activation.
    if (e.work_flag == 0 && e.start_age <= st_.age) {
        if (e.kind == EventKind::Withdrawal && e.subtype == 1) {
            // A budget withdrawal restarts every item from its yearly amount each time it
            // activates.
            if (Budget* b = budgetOf(s, e))
                for (int k = 0; k < itemCount(*b); ++k)
                    b->item_current[static_cast<std::size_t>(k)] = b->item_yearly[static_cast<std::size_t>(k)];
        }
        e.work_amount = e.amount;
        e.work_flag = 1;
        e.sold_flag = 0;
        if (e.kind == EventKind::Fundamentals) {
            const std::string desc = texts() ? e.description.str() : std::string();
            OVALUNE_LOG(strFormat("  %s - Rate Changes: ", desc.c_str()), eventIndex);
            // A negative account id changes only the tax and inflation rates.
            if (e.account_id >= 0) {
                if (Account* a = accountWithId(e.account_id)) {
                    if (a->cur_rate != e.rate) {
                        a->cur_rate = e.rate;
                        OVALUNE_LOG(formatRate("     " + a->name.str() + " = ", a->cur_rate), eventIndex);
                    }
                } else {
                    missingAccount(eventIndex, "rate change");
                }
            }
            // Only changed values are logged. For this kind, amount holds the tax rate and amount2
            // holds inflation.
            if (st_.tax_rate != e.amount) {
                st_.tax_rate = e.amount;
                OVALUNE_LOG(formatRate("     Tax Rate = ", st_.tax_rate), eventIndex);
            }
            // Inflation given for the run stays in force.
            if (!inflation_overridden_ && st_.inflation_rate != e.amount2) {
                st_.inflation_rate = e.amount2;
                OVALUNE_LOG(formatRate("     Inflation Rate = ", st_.inflation_rate), eventIndex);
            }
            // A rate change applies once, at activation, and never reaches the switch below.
            e.work_flag = 2;
            return;
        }
        if (e.kind == EventKind::Loan || e.kind == EventKind::Mortgage)
            openDebt(eventIndex);
    }
    // Only active events go on; a finished event (2) or one not yet started (0) stops here.
    if (e.work_flag != 1)
        return;
    // From its refinancing on, a mortgage's balance and property belong to the refinance.
    if (taken_over_at_[static_cast<std::size_t>(eventIndex)] <= st_.age)
        return;

    switch (e.kind) {
    case EventKind::Mrd:
        // The event's option holds the table number. A distribution starting before the plan's
        // start year never runs.
        if (st_.age <= e.end_age && std::trunc(e.start_age) >= std::trunc(s.header.start_age))
            distributeMinimum(wholeAge(), eventIndex, e.option);
        break;
    case EventKind::Deposit:
        if (timingAllows(e, true))
            processDeposit(eventIndex);
        break;
    case EventKind::Transfer:
        if (timingAllows(e, false))
            processTransfer(eventIndex);
        break;
    case EventKind::Withdrawal:
        if (timingAllows(e, false))
            processWithdrawal(eventIndex);
        break;
    case EventKind::Loan:
    // Debts are processed every active year, without the timing rule.
    case EventKind::Mortgage: processDebt(eventIndex); break;
    default: break;
    }
}

void ProjectionRun::processDeposit(int i) {
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
    const std::string desc = texts() ? e.description.str() : std::string();
    // Records this year's work amount before adjustAmount grows it for the next year.
    itemBig(desc, e.kind, e.work_amount);
    float a = amountInForce(e);
    adjustAmount(e, st_.inflation_rate);
    // A recurring amount is scaled by the part of the year being run; a one-time amount is taken
    // whole.
    if (e.one_time == 0)
        a *= st_.year_fraction;
    const int idx = positionOf(e.account_id);
    // By this point the work amount has already grown, even though no deposit is made.
    if (idx < 0) {
        missingAccount(i, "deposit");
        return;
    }
    float tax = 0;
    if (e.option != 0) {
        // With tax at 25%, a 1000 deposit books 250 of tax and adds 750.
        tax = st_.tax_rate * 0.01f * a;
        st_.year_deposit_taxes += tax;
        a = a * (1.0f - st_.tax_rate * 0.01f);
    }
    // The year's totals count the deposit even when balances are not recorded.
    st_.year_incoming += a;
    st_.year_deposits += a;
    if (recording())
        addToBalance(idx, a);
    const std::string name = texts() ? s.accounts.records[static_cast<std::size_t>(idx)].name.str() : std::string();
    if (logging()) {
        if (e.option != 0)
            OVALUNE_LOG(strFormat("  %s - Deposit %s to %s. %s tax deducted from deposit.", desc.c_str(),
                                   money11(a).c_str(), name.c_str(), money11(tax).c_str()),
                         i);
        else
            OVALUNE_LOG(strFormat("  %s - Deposit %s to %s", desc.c_str(), money11(a).c_str(), name.c_str()), i);
    }
    itemIn(name, a);
}

void ProjectionRun::processTransfer(int i) {
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
    if (e.all_funds == 1) {
        const Account* from = accountWithId(e.option);
        // When the source is missing, 0 is passed and transferFunds reports the missing account.
        transferFunds(i, from ? from->balance : 0.0f);
        return;
    }
    float a = amountInForce(e);
    // The amount is taken before adjustAmount, so this year uses the unadjusted value.
    if (e.one_time == 0)
        a *= st_.year_fraction;
    adjustAmount(e, st_.inflation_rate);
    transferFunds(i, a);
}

void ProjectionRun::transferFunds(int eventIndex, float amount) {
    // Nothing moves and no flag is raised unless balances are recorded.
    if (!recording())
        return;
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(eventIndex)];
    const int fromIdx = positionOf(e.option);
    const int toIdx = positionOf(e.account_id);
    if (fromIdx < 0 || toIdx < 0) {
        // When both accounts are missing, only "from" is reported.
        missingAccount(eventIndex, fromIdx < 0 ? "from" : "to");
        return;
    }
    Account& from = s.accounts.records[static_cast<std::size_t>(fromIdx)];
    const Account& to = s.accounts.records[static_cast<std::size_t>(toIdx)];
    float a = amount;
    float shortfall = 0;
    if (e.all_funds == 1) {
        a = from.balance;
    } else if (from.balance - a < 0.0f) {
        // An overdrawn account has nothing to give: the TO account must not pay its overdraft.
        const float available = std::max(from.balance, 0.0f);
        // A balance of 300 asked for 500 moves 300 and records a shortfall of 200.
        shortfall = a - available;
        a = available;
    }
    // Money leaving retirement savings for another kind is taxed at the current rate. The tax is
    // booked but not deducted from the amount moved.
    if (from.kind == static_cast<int16_t>(AccountKind::RetirementSavings) &&
        to.kind != static_cast<int16_t>(AccountKind::RetirementSavings)) {
        const float tax = st_.tax_rate * 0.01f * a;
        st_.year_taxes += tax;
        st_.year_withdrawal_taxes += tax;
    }
    addToBalance(fromIdx, -a);
    addToBalance(toIdx, a);
    tookFrom(eventIndex, fromIdx, a);
    const std::string desc = texts() ? e.description.str() : std::string();
    const std::string fromName = texts() ? from.name.str() : std::string();
    if (logging())
        OVALUNE_LOG(strFormat("  %s %s %s from %s to %s ", desc.c_str(), " Transfer", money11(a).c_str(),
                           fromName.c_str(), to.name.str().c_str()),
                 eventIndex);
    if (shortfall > 0.0f) {
        OVALUNE_LOG(strFormat("  %s - %s depleted %s not transferred!", desc.c_str(), fromName.c_str(),
                               money11(shortfall).c_str()),
                     eventIndex);
        RedFlags& f = results_.red_flags;
        // The count grows with each short transfer; the age is kept from the first one only.
        if (f.transfers_not_completed == 0)
            f.transfers_not_completed_age = std::trunc(st_.age);
        f.transfers_not_completed += 1;
    }
}

void ProjectionRun::processWithdrawal(int i) {
    Scenario& s = *s_;
    ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
    const std::string desc = texts() ? e.description.str() : std::string();
    const bool budget = e.subtype == 1;
    itemBig(desc, e.kind, e.work_amount);
    // A budget withdrawal always pays the budget total carried in work_amount, whatever its
    // adjustment settings.
    float a = budget ? e.work_amount : amountInForce(e);
    if (e.one_time == 0)
        a *= st_.year_fraction;
    const float requested = a;

    // Smart withdrawal: after a year of rates below plan, take less while the net worth is thin.
    if (e.option != 0 && st_.low_rate_year == 1) {
        const float netWorth = st_.poolsTotal() - st_.debt_total;
        // With 10000 due and a rate shortfall of 2, the first low year cuts by 2.66 × 2% to 9468.
        // From the second on, the cut is 2.66 × 15%, giving 6010.
        if (netWorth < a * 13.0f) {
            if (st_.low_rate_years < 2)
                a = a - a * 2.66f * st_.rate_shortfall * 0.01f;
            else
                a = a - a * 2.66f * 15.0f * 0.01f;
        }
        // extra sets a floor. The cap that follows keeps the floor from raising the amount above
        // what was requested.
        a = std::max(a, e.extra);
        a = std::min(a, requested);
    }
    // Counted at the cut amount, before any account is chosen to pay it.
    st_.year_withdrawals += a;
    if (logging()) {
        if (budget)
            OVALUNE_LOG(strFormat("  Budget - %s - Withdraw %s", desc.c_str(), money11(a).c_str()), i);
        else
            OVALUNE_LOG(strFormat("  %s - Withdraw %s", desc.c_str(), money11(a).c_str()), i);
    }

    if (budget) {
        if (Budget* b = budgetOf(s, e)) {
            const int n = itemCount(*b);
            bool tracked = false;
            for (int k = 0; k < n; ++k)
                tracked = tracked || b->item_tracked[static_cast<std::size_t>(k)] != 0;
            if (tracked) {
                OVALUNE_LOG("           Tracking budget item(s):", i);
                for (int k = 0; k < n; ++k) {
                    const auto kk = static_cast<std::size_t>(k);
                    if (b->item_tracked[kk] == 0)
                        continue;
                    // The tracked values logged are this year's, before the growth below.
                    float item = b->item_current[kk];
                    if (e.one_time == 0)
                        item *= st_.year_fraction;
                    OVALUNE_LOG(strFormat("                %s - %s", b->item_name[kk].str().c_str(),
                                           money11(item).c_str()),
                                 i);
                }
            }
            float total = 0;
            for (int k = 0; k < n; ++k) {
                const auto kk = static_cast<std::size_t>(k);
                // Each item grows by its own rate and their sum becomes next year's withdrawal:
                // 600 at 2% and 400 at 5% give 612 + 420 = 1032.
                b->item_current[kk] = b->item_current[kk] * (1.0f + b->item_inflation[kk] * 0.01f);
                total += b->item_current[kk];
            }
            e.work_amount = total;
        }
    } else {
        adjustAmount(e, st_.inflation_rate);
    }

    if (e.account_id >= 0 && e.years == kChosenAccountMarker)
        a = withdrawFromChosenAccount(a, i, e.account_id);
    if (a > 0.0f)
        withdrawFromSavings(a, i);
}

} // namespace ovalune
