// Where money paid out of savings comes from: the access order, a chosen account, the asset
// allocation; withdrawal taxes, early-withdrawal penalties and depletion.

#include "core/engine/projection.h"

#include "core/text/format.h"

#include <algorithm>
#include <cmath>

namespace ovalune {

ProjectionRun::Take ProjectionRun::takeFrom(int index, float amount, int eventIndex, Purpose purpose,
                                            bool fromSavings) {
    Scenario& s = *s_;
    Account& a = s.accounts.records[static_cast<std::size_t>(index)];
    Take t;
    if (!isSavingsKind(a.kind) || a.balance <= 0.0f)
        return t;
    const int slot = s.slotOf(index);
    t.full = a.balance - amount > 0.0f;
    t.taken = t.full ? amount : a.balance;
    if (t.full) {
        a.balance -= t.taken;
    } else {
        a.balance = 0.0f;
    }
    poolOf(a.kind) -= t.taken;
    tookFrom(eventIndex, index, t.taken);

    if (a.kind == static_cast<int16_t>(AccountKind::RetirementSavings)) {
        if (purpose == Purpose::Ordinary) {
            const float tax = st_.tax_rate * 0.01f * t.taken;
            st_.year_taxes += tax;
            st_.year_withdrawal_taxes += tax;
        }
        int16_t& first = s.distribution.first_penalty_age[static_cast<std::size_t>(slot)];
        if (t.full && a.penalty == 1 && first == 0)
            first = static_cast<int16_t>(wholeAge());
    }
    if (a.kind != static_cast<int16_t>(AccountKind::InvestmentSavings) && purpose != Purpose::Penalty &&
        a.penalty == 1 && st_.age < s.distribution.penalty_age[static_cast<std::size_t>(slot)])
        st_.year_penalties += t.taken * s.distribution.penalty_rate[static_cast<std::size_t>(slot)] * 0.01f;

    if (opt_.show_details && logging()) {
        const std::string name = a.name.str();
        const bool deep = fromSavings && t.full && a.kind == static_cast<int16_t>(AccountKind::InvestmentSavings);
        OVALUNE_LOG(strFormat(deep ? "         %s from %s" : "      %s from %s", money11(t.taken).c_str(),
                               name.c_str()),
                     eventIndex);
    }
    if (recording() && opt_.work_files)
        itemOut(a.name.str(), t.taken);
    return t;
}

void ProjectionRun::withdrawFromSavings(float amount, int eventIndex, Purpose purpose) {
    if (!recording())
        return;
    Scenario& s = *s_;
    const AccountTable& t = s.accounts;
    float a = amount;
    bool emptySoFar = true;
    for (int k = savings_scan_from_; k < savings_count_; ++k) {
        const int i = savings_positions_[static_cast<std::size_t>(k)];
        const Account& acc = t.records[static_cast<std::size_t>(i)];
        if (acc.balance <= 0.0f) {
            if (emptySoFar)
                savings_scan_from_ = k + 1;
            continue;
        }
        emptySoFar = false;
        if (reserved_[static_cast<std::size_t>(i)])
            continue;
        if ((t.aa_method == 1 || t.aa_method == 2) && st_.age >= t.aa_start_age && a >= t.aa_min_withdrawal &&
            s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(i))] == 1) {
            a = withdrawByAllocation(a, eventIndex, purpose);
            if (a <= 0.0f)
                return;
        }
        const Take take = takeFrom(i, a, eventIndex, purpose, true);
        if (take.full)
            return;
        a -= take.taken;
        if (a <= 0.0f)
            return;
    }
    if (a <= 0.0f || first_investment_ < 0)
        return;
    // Savings depleted: the first investment account goes below zero by what is still owed.
    const int i = first_investment_;
    Account& acc = s.accounts.records[static_cast<std::size_t>(i)];
    addToBalance(i, -a);
    tookFrom(eventIndex, i, a);
    RedFlags& f = results_.red_flags;
    if (!f.liquid_depleted) {
        f.liquid_depleted = true;
        f.liquid_depleted_age = std::trunc(st_.age);
    }
    const std::string name = texts() ? acc.name.str() : std::string();
    if (opt_.show_details)
        OVALUNE_LOG(strFormat("      Savings depleted -- %s withdrawn from %s.", money11(a).c_str(), name.c_str()),
                     eventIndex);
    itemOut(name, a);
}

float ProjectionRun::withdrawFromChosenAccount(float amount, int eventIndex, int accountId) {
    Scenario& s = *s_;
    const int idx = positionOf(accountId);
    if (idx < 0) {
        missingAccount(eventIndex, "payment");
        return amount;
    }
    const Take t = takeFrom(idx, amount, eventIndex, Purpose::Ordinary, false);
    const float rest = t.full ? 0.0f : amount - t.taken;
    if (rest > 0.0f) {
        RedFlags& f = results_.red_flags;
        if (std::trunc(st_.age) > std::trunc(s.header.start_age) && !f.withdrawal_account_depleted) {
            f.withdrawal_account_depleted = true;
            f.withdrawal_account_depleted_age = std::trunc(st_.age);
        }
        OVALUNE_LOG(strFormat("      Withdrawal account %s depleted %s withdrawn from other accounts!",
                               s.accounts.records[static_cast<std::size_t>(idx)].name.str().c_str(),
                               money11(rest).c_str()),
                     eventIndex);
        return rest;
    }
    return 0.0f;
}

float ProjectionRun::withdrawByAllocation(float amount, int eventIndex, Purpose purpose) {
    Scenario& s = *s_;
    const int nAcc = s.accountCount();
    auto inAllocation = [&](int i) {
        return s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(i))] == 1;
    };
    float total = 0;
    int n = 0;
    for (int i = 0; i < nAcc; ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        if (inAllocation(i) && a.balance > 0.0f) {
            total += a.balance;
            n += 1;
        }
    }
    for (int i = 0; i < nAcc; ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        float share = 0;
        if (inAllocation(i) && a.balance > 0.0f && total > 0.0f) {
            if (s.accounts.aa_method == 1)
                share = a.balance / total;
            else if (s.accounts.aa_method == 2 && n > 0)
                share = 1.0f / static_cast<float>(n);
        }
        st_.allocation_share[static_cast<std::size_t>(i)] = share;
    }
    float taken = 0, carry = 0;
    for (int i = 0; i < nAcc; ++i) {
        const float share = st_.allocation_share[static_cast<std::size_t>(i)];
        if (!inAllocation(i) || share <= 0.0f)
            continue;
        const float portion = amount * share + carry;
        carry = 0;
        const Take t = takeFrom(i, portion, eventIndex, purpose, false);
        if (!t.full)
            carry = portion - t.taken;
        taken += t.taken;
        if (taken >= amount)
            return 0.0f;
    }
    return amount - taken > 1.0f ? amount - taken : 0.0f;
}

} // namespace ovalune
