#include "core/model/account_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace ovalune {

int compareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void sortAccounts(Scenario& s, AccountSort sort) {
    const int n = s.accountCount();
    auto groupName = [&](const Account& a) {
        return a.group >= 0 && a.group < kMaxGroups ? s.groups.names[a.group].str() : std::string();
    };
    auto settings = [&](const Account& a) { return a.slot >= 0 && a.slot < kMaxAccounts ? a.slot : 0; };
    // Negative when a sorts before b in ascending order.
    auto compare = [&](const Account& a, const Account& b) -> int {
        auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        // A NaN read from a damaged file sorts first instead of breaking the ordering.
        auto num = [](float v) { return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v; };
        switch (sort.column) {
        case AccountSortColumn::Name: return compareNoCase(a.name.str(), b.name.str());
        case AccountSortColumn::Group: return compareNoCase(groupName(a), groupName(b));
        case AccountSortColumn::Penalty: return cmp(a.penalty, b.penalty);
        case AccountSortColumn::Mrd:
            return cmp(s.distribution.mrd_code[settings(a)], s.distribution.mrd_code[settings(b)]);
        case AccountSortColumn::AssetAllocation:
            return cmp(s.distribution.in_asset_allocation[settings(a)],
                       s.distribution.in_asset_allocation[settings(b)]);
        case AccountSortColumn::Kind: return cmp(a.kind, b.kind);
        case AccountSortColumn::Rate: return cmp(num(a.initial_rate), num(b.initial_rate));
        case AccountSortColumn::Amount: return cmp(num(a.initial_amount), num(b.initial_amount));
        case AccountSortColumn::Order: return compareNoCase(a.access_order.str(), b.access_order.str());
        }
        return 0;
    };
    std::stable_sort(s.accounts.records.begin(), s.accounts.records.begin() + n,
                     [&](const Account& a, const Account& b) {
                         const int c = compare(a, b);
                         return sort.descending ? c > 0 : c < 0;
                     });
}

} // namespace ovalune
