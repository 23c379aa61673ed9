// Minimum required distributions: the yearly minimum moved out of the accounts assigned to a
// life-expectancy table into the target account.

#include "core/engine/projection.h"

#include "core/text/format.h"
#include "core/engine/run_files.h"

#include <algorithm>

namespace ovalune {

// Sums the positive balances of the accounts assigned to the table and refreshes st_.mrd_share for
// every slot. With mrd_method 2 each account gets an equal share; otherwise it gets its part of
// the sum: balances 300 and 100 give 0.75 and 0.25.
float ProjectionRun::mrdBalances(int table) {
    Scenario& s = *s_;
    const int nAcc = s.accountCount();
    float sum = 0;
    int n = 0;
    for (int i = 0; i < nAcc; ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        if (s.mrd_table_of(i) == table && a.balance > 0.0f) {
            sum += a.balance;
            n += 1;
        }
    }
    // Slots past the account count, and accounts outside this table, are set to 0, so no share
    // from an earlier table or year survives into the split below.
    for (int i = 0; i < kMaxAccounts; ++i) {
        float share = 0;
        if (i < nAcc && sum > 0.0f) {
            const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
            if (s.mrd_table_of(i) == table && a.balance > 0.0f)
                share = s.accounts.mrd_method == 2 ? 1.0f / static_cast<float>(n) : a.balance / sum;
        }
        st_.mrd_share[static_cast<std::size_t>(i)] = share;
    }
    return sum > 0.0f ? sum : 0.0f;
}

void ProjectionRun::distributeMinimum(int wholeAge, int eventIndex, int table) {
    Scenario& s = *s_;
    DistributionSettings& ds = s.distribution;
    if (table < 1 || table > 3) {
        OVALUNE_LOG(strFormat("  Minimum Required Distributions - Table %d does not exist; nothing was distributed.",
                               table),
                     eventIndex);
        return;
    }
    const int startAge = ds.mrdStartAge(table);
    // The start age is a 32-bit number from the file: the difference is taken in 64 bits so that no
    // stored value can overflow it.
    const int64_t span = static_cast<int64_t>(wholeAge) - startAge;
    // Clamping to kMrdTableAges rather than the last index lets the check below see an age past
    // the table. Start age 72 at age 70 gives k = -1 and nothing is distributed; age 72 gives k =
    // 0.
    int k = static_cast<int>(std::clamp<int64_t>(span, -1, kMrdTableAges));
    if (k < 0) {
        OVALUNE_LOG(strFormat("  Minimum Required Distributions - Detected a possible problem with the start age of "
                               "the distributions %d %d %d.",
                               wholeAge, startAge, 0),
                     eventIndex);
        return;
    }
    if (k > kMrdTableAges - 1) {
        // Past the table's end, the last divisor keeps being used, and the year still distributes.
        k = kMrdTableAges - 1;
        OVALUNE_LOG(strFormat("  Minimum Required Distributions - Detected a possible problem with the end age of "
                               "the distributions %d %d %d.",
                               wholeAge, startAge, 29),
                     eventIndex);
    }
    const float divisor = ds.mrd_table[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(k)];
    float mrd = 0;
    if (divisor > 0.0f) {
        // A divisor below 1 (the table editor keeps out-of-range values after its warning) would name
        // more than the accounts hold, up to infinity for a tiny one; no more than they hold is ever moved.
        const float balances = mrdBalances(table);
        // Balances 100000 with divisor 25 give 4000. mrdBalances runs only here, so the shares
        // used by the split below exist only when a divisor was found.
        mrd = std::min(balances / divisor, balances);
    } else if (table == 2) {
        OVALUNE_LOG(strFormat("  Minimum Required Distributions - Detected a possible problem with the Life "
                               "Expectancy Values in Table 2.-%d,%f",
                               k, static_cast<double>(divisor)),
                     eventIndex);
    } else {
        OVALUNE_LOG(strFormat("  Minimum Required Distributions - Detected a possible problem with the Life "
                               "Expectancy Values in Table %d.",
                               table),
                     eventIndex);
    }
    const std::string tableName = texts() ? ds.mrd_name[static_cast<std::size_t>(table - 1)].str() : std::string();
    // Written as a negation so that a NaN divisor also counts as missing.
    if (!(divisor > 0.0f)) {
        // A table with no divisor here (a new scenario's tables are all zeros) says nothing about the
        // accounts: they may hold plenty. Nothing is distributed, and the flag names the table, not a
        // depletion that did not happen.
        OVALUNE_LOG(strFormat("  %s (using MRD Table %d) - the table has no life-expectancy divisor for age %d; "
                               "nothing was distributed.",
                               tableName.c_str(), table, wholeAge),
                     eventIndex);
        RedFlags& f = results_.red_flags;
        // Only the first such year is recorded: its age, table and name.
        if (!f.mrd_no_divisor) {
            f.mrd_no_divisor = true;
            f.mrd_no_divisor_age = static_cast<float>(wholeAge);
            f.mrd_no_divisor_table = table;
            f.mrd_no_divisor_name = ds.mrd_name[static_cast<std::size_t>(table - 1)].str();
        }
        return;
    }
    // Reached only with a positive divisor, so zero means no assigned account held a positive
    // balance.
    if (mrd <= 0.0f) {
        OVALUNE_LOG(strFormat("  %s (using MRD Table %d) - selected MRD accounts were depleted.", tableName.c_str(),
                               table),
                     eventIndex);
        RedFlags& f = results_.red_flags;
        // Only the age of the first depleted year is kept.
        if (!f.mrd_depleted) {
            f.mrd_depleted = true;
            f.mrd_depleted_age = static_cast<float>(wholeAge);
        }
        return;
    }
    const int target = positionOf(ds.mrd_target_account_id);
    if (target < 0) {
        missingAccount(eventIndex, "distribution target");
        return;
    }
    OVALUNE_LOG(strFormat("  %s (using MRD Table %d) -  %s Transferred to the %s account.", tableName.c_str(), table,
                           money13(mrd).c_str(), s.accounts.records[static_cast<std::size_t>(target)].name.str().c_str()),
                 eventIndex);

    // The tax is the tax rate applied to the amount moved. It is added to the year's taxes but not
    // taken out of the transfer, so the target receives the full x.
    auto move = [&](int src, float x) {
        Account& a = s.accounts.records[static_cast<std::size_t>(src)];
        // Each balance change follows its own kind's pool, whatever kind the source is.
        addToBalance(src, -x);
        addToBalance(target, x);
        tookFrom(eventIndex, src, x);
        const float tax = st_.tax_rate * 0.01f * x;
        st_.year_taxes += tax;
        st_.year_withdrawal_taxes += tax;
        if (opt_.show_details)
            OVALUNE_LOG(strFormat("      %s from %s", money13(x).c_str(), a.name.str().c_str()), eventIndex);
        if (recording())
            files_->outItem(static_cast<float>(wholeAge), a.name.str(), x);
    };
    const int nAcc = s.accountCount();
    auto assigned = [&](int i) { return s.mrd_table_of(i) == table; };
    auto balanceOf = [&](int i) { return s.accounts.records[static_cast<std::size_t>(i)].balance; };
    auto isRetirement = [&](int i) {
        return s.accounts.records[static_cast<std::size_t>(i)].kind ==
               static_cast<int16_t>(AccountKind::RetirementSavings);
    };

    // Any method other than 1 or 2 drains the assigned accounts in list order: with 4000 due,
    // accounts of 3000 and 5000 give 3000 and then 1000.
    if (s.accounts.mrd_method != 1 && s.accounts.mrd_method != 2) {
        float remaining = mrd;
        for (int i = 0; i < nAcc && remaining > 0.0f; ++i) {
            if (!assigned(i) || balanceOf(i) <= 0.0f)
                continue;
            const float x = std::min(balanceOf(i), remaining);
            move(i, x);
            remaining -= x;
        }
        return;
    }
    // What an account cannot cover passes to the next one. Under method 2, 4000 due from accounts
    // of 1000 and 9000 wants 2000 from each: the first gives 1000, and the second gives 2000 +
    // 1000 = 3000.
    float carry = 0;
    for (int i = 0; i < nAcc; ++i) {
        if (!assigned(i) || balanceOf(i) <= 0.0f)
            continue;
        // These shares were set by mrdBalances earlier in this same call, from balances taken
        // before any money moved.
        const float share = st_.mrd_share[static_cast<std::size_t>(i)];
        float want = mrd * share + carry;
        if (want <= balanceOf(i)) {
            carry = 0;
        } else {
            carry = want - balanceOf(i);
            want = balanceOf(i);
        }
        // In this pass only retirement-savings accounts with a share give money.
        if (want > 0.0f && share > 0.0f && isRetirement(i))
            move(i, want);
    }
    if (carry <= 0.0f)
        return;
    // Any remainder left after the last account is taken in list order from assigned
    // retirement-savings accounts that still hold money.
    for (int i = 0; i < nAcc && carry > 0.0f; ++i) {
        if (!assigned(i) || !isRetirement(i) || balanceOf(i) <= 0.0f)
            continue;
        const float x = std::min(balanceOf(i), carry);
        move(i, x);
        carry -= x;
    }
}

} // namespace ovalune
