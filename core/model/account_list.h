#pragma once
// Orderings of the account table used by the accounts list and the importer.

#include "core/model/scenario.h"

namespace ovalune {

// Columns of the accounts list that can be sorted, in list order.
enum class AccountSortColumn {
    Name = 0,
    Group = 1,
    Penalty = 2,
    Mrd = 3,
    AssetAllocation = 4,
    Kind = 5,
    Rate = 6,
    Amount = 7,
    Order = 8,
};

struct AccountSort {
    AccountSortColumn column = AccountSortColumn::Name;
    bool descending = false;
};

// Sorts the accounts in use in place; records with equal keys keep their order.
void sortAccounts(Scenario& s, AccountSort sort);

// Case-insensitive comparison of single-byte texts, as the lists order names.
int compareNoCase(const std::string& a, const std::string& b);

} // namespace ovalune
