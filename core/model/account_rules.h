#pragma once
// The rules by which accounts and groups are added, changed, deleted and renumbered, and the texts
// of the accounts list. The account and group dialogs copy their fields into the forms below and
// show the first refusal these functions return; nothing here talks to the user.

#include "core/model/scenario.h"
#include "core/validation/field_checks.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ovalune {

// ---- The accounts list -------------------------------------------------------------------------

// Columns of the accounts list, in order. The first nine are the sortable ones (AccountSortColumn).
enum class AccountColumn {
    Name = 0,
    Group,
    Penalty,
    Mrd,
    AssetAllocation,
    Kind,
    Rate,
    Amount,
    Order,
    PenaltyAge,
    PenaltyRate,
    RandomMin,
    RandomMax,
    Id, // shown only when the program was started with IDON
};
inline constexpr int kAccountColumns = 14;
inline constexpr int kSortableAccountColumns = 9;

const char* accountColumnTitle(AccountColumn c);
// Parts in 540 of the list's width taken by each of the nine sortable columns; 0 for the others,
// which are as wide as their titles.
int accountColumnParts(AccountColumn c);

// True when the account may carry an early-withdrawal penalty.
bool kindTakesPenalty(int16_t kind);
// True when the list shows the account with a penalty (its kind may carry one and it has one).
bool showsPenalty(const Account& a);

// The text of one cell of the accounts list for the account at table index `index`.
std::string accountCellText(const Scenario& s, int index, AccountColumn c);
// Sum of the initial amounts of the accounts in use.
float accountsTotal(const Scenario& s);

// ---- Account Information -----------------------------------------------------------------------

inline constexpr int kMaxAccessOrderChars = 3;

// The fields of "Account Information" as typed.
struct AccountForm {
    std::string name;
    std::string amount;
    std::string rate;
    std::string random_min;
    std::string random_max;
    std::string access_order;
    std::string penalty_rate;
    std::string penalty_age;
    int16_t kind = 0;
    int group = -1; // -1: no group picked, the record keeps its group
    bool penalty = false;
    bool asset_allocation = false;
    int mrd_table = 0; // 0 none, 1..3
};

// The field a refusal is about, so the dialog can put the cursor there (or clear the box).
enum class AccountField {
    None,
    Amount,
    Rate,
    RandomMin,
    RandomMax,
    PenaltyRate,
    PenaltyAge,
    AssetAllocation,
    MrdTable
};

// The limits of the form's checked fields.
inline constexpr TextLimits kAccountAmountLimits{true, -1e8, 1e8, "AMOUNT ERROR"};
inline constexpr TextLimits kAccountRateLimits{true, -200, 200, "RATE ERROR"};
inline constexpr TextLimits kPenaltyAgeLimits{true, 0, 120, "PENALTY AGE ERROR"};

inline constexpr const char* kAssetAllocationRefusalText =
    "You cannot assign this account for Asset Allocation Withdrawal\nwhile it is selected as a Withdrawal "
    "Event Account";
inline constexpr const char* kAssetAllocationRefusalCaption = "Asset Allocation Problem";

// True when an event in use withdraws from exactly this account (a withdrawal or a credit card debt
// with its account chosen); such an account cannot take part in asset-allocation withdrawals.
bool accountChosenForWithdrawal(const Scenario& s, int account_id);

// Stores the form into the record at `index`, field by field and in the dialog's order, stopping at
// the first refusal (its field an AccountField) with the fields before it stored. `newRecord` starts from an empty record (the
// slot and its settings stay) so nothing of an earlier occupant of the index survives. The penalty
// fields are read only while the penalty box is ticked: greyed out they cannot be corrected, and a
// bad value kept from a file must not lock the dialog. Neither gives an ID nor counts the record.
MaybeRefusal storeAccountForm(Scenario& s, int index, const AccountForm& form, bool newRecord);

// What the account dialog says once an account is given to distribution table `t` (1..3) that holds no
// divisor at all (a new scenario's tables are all zeros): no distribution will ever be taken from it
// until the table is filled in. Empty when the table has a divisor, or `t` is no table.
std::string emptyMrdTableText(const DistributionSettings& d, int t);
inline constexpr const char* kEmptyMrdTableCaption = "MRD Table";

// ---- Adding, deleting, re-indexing -------------------------------------------------------------

inline constexpr const char* kAccountsFullText = "Maximum number of accounts reached!";
inline constexpr const char* kAccountsFullCaption = "Account Warning";

inline constexpr const char* kAccountRequiredCaption = "Account Deletion Problem!";
inline constexpr const char* kCannotDeleteText = "Make the necessary changes to your Financial Scenario.";
inline constexpr const char* kCannotDeleteCaption = "Cannot delete this account!";

inline constexpr const char* kReindexQuestion =
    "This may change the account assignments in your scenario!\nDo you wish to continue?";
inline constexpr const char* kReindexCaption = "Accounts";
inline constexpr const char* kReindexDoneText =
    "The Accounts have been re-indexed.\nPlease check the account assignments in your scenario.";

bool canAddAccount(const Scenario& s);

// Descriptions of the events in use that need the account at table index `index`, one per event,
// in table order: fundamentals, deposits, loans and credit card debts into it, and transfers out of
// it. A transfer into it and a withdrawal from it do not block its deletion.
std::vector<std::string> accountDeletionBlockers(const Scenario& s, int index);
// "This account is required by the <description> event."
std::string accountRequiredText(const std::string& description);

// Removes the account at `index`: its settings are cleared and the later records move down. The
// removed record (with its slot) goes to the first unused place, so every slot stays owned by
// exactly one record. Returns false for an index not in use.
bool deleteAccountAt(Scenario& s, int index);

// Sorts the accounts by name and numbers them 0, 1, 2, ... in table order; the next ID is the count.
// Events keep the IDs they hold.
void reindexAccounts(Scenario& s);

// ---- Groups -------------------------------------------------------------------------------------

inline constexpr int kMaxGroupNameChars = 19;

struct GroupRow {
    std::string name;
    std::string min_rate;
    std::string max_rate;
};

inline constexpr const char* kGroupRateText = "The rate must be between -200.00% and 200.00%.";
inline constexpr const char* kGroupOrderText = "The minimum rate must be less than the maximum rate.";
inline constexpr const char* kGroupRateCaption = "Rate Error";

inline constexpr TextLimits kGroupRateLimits{true, -200, 200, kGroupRateCaption};

// The groups dialog numbers its rate fields row by row: a row's minimum, then its maximum.
constexpr int groupRateField(int row, bool maxRate) { return row * 2 + (maxRate ? 1 : 0); }
constexpr int groupRowOfField(int field) { return field / 2; }
constexpr bool isGroupMaxRateField(int field) { return field % 2 == 1; }

// The rows as the groups dialog opens them: rows with an empty name show nothing.
std::array<GroupRow, kMaxGroups> groupRows(const GroupTable& g);

// Stores the rows in order, stopping at the first refusal (its field a groupRateField) with the rows
// before it stored. A row's
// name is stored first; its rates only when both are in range and ordered, so a refused row never
// leaves a range the random rates could not be drawn from. A name of at most one character puts the
// group out of use and sets both rates to 0. Rates within the dialog's range but outside what a
// scenario file keeps (-50..100) are refused once every row is read, with the table as it was.
MaybeRefusal storeGroupRows(GroupTable& g, const std::array<GroupRow, kMaxGroups>& rows);

} // namespace ovalune
