/*
 * Checks the scenario's account and group rules: deleting, adding and re-indexing accounts, the
 * account list's cell texts, storing the Account Information form, the group table, and the
 * distribution tables an account can take. Each test builds a Scenario by hand with addAccount and
 * addEvent, calls one rule function, then checks the records, the per-account distribution
 * settings and any refusal's field, message and caption. The distribution settings are arrays
 * indexed by an account's slot, not its record index, so the tests always reach them through
 * slotOf. Refusals come back as a MaybeRefusal that is empty when the store went through.
 */
#include "core/model/account_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovalune {
namespace {

// Writes the record at the index the count points to, then calls addAccountId, which the tests
// rely on to count the record and hand out its ID; the IDs come out 0, 1, 2 in order of adding.
// Returns the record's index.
int addAccount(Scenario& s, const char* name, AccountKind kind = AccountKind::InvestmentSavings,
               float amount = 0) {
    // The record is filled before addAccountId, so its index must be read from the count first;
    // reading it afterwards would point past the new account.
    const int index = s.accountCount();
    Account& a = s.accounts.records[index];
    a.name.set(name);
    a.kind = static_cast<int16_t>(kind);
    a.initial_amount = amount;
    s.addAccountId();
    return index;
}

// appendEvent gives the index of the new event; only kind and description are set, and the caller
// fills the account fields through the returned reference.
ScenarioEvent& addEvent(Scenario& s, int16_t kind, const char* description) {
    ScenarioEvent& e = s.events[s.appendEvent()];
    e.kind = kind;
    e.description.set(description);
    return e;
}

// ---- deletion ------------------------------------------------------------------------------------

TEST(AccountDeletion, EveryEventThatNeedsTheAccountBlocksOncePerEvent) {
    // The account is added second so that its ID is 1, not 0, which keeps it apart from the
    // "Elsewhere" event's account_id of 0.
    Scenario s;
    addAccount(s, "Other");
    const int index = addAccount(s, "Savings");
    const int id = s.accounts.records[index].account_id;
    // Event account fields are int16_t, so each ID is cast down.
    addEvent(s, EventKind::Deposit, "Salary").account_id = static_cast<int16_t>(id);
    addEvent(s, EventKind::Deposit, "Bonus").account_id = static_cast<int16_t>(id);
    addEvent(s, EventKind::Fundamentals, "Rate cut").account_id = static_cast<int16_t>(id);
    addEvent(s, EventKind::Loan, "Car loan").account_id = static_cast<int16_t>(id);
    // A loan carrying kCreditCardMarker in inflate is the credit-card form of a loan; it blocks
    // just as a plain loan does.
    ScenarioEvent& card = addEvent(s, EventKind::Loan, "Card");
    card.account_id = static_cast<int16_t>(id);
    card.inflate = kCreditCardMarker;
    // For a transfer the source account is held in option, not account_id, and it is the source
    // that blocks.
    addEvent(s, EventKind::Transfer, "Out of it").option = static_cast<int16_t>(id);
    // Events about another account do not count.
    addEvent(s, EventKind::Deposit, "Elsewhere").account_id = 0;

    // The blockers come back as event descriptions in event order, one per event, even where
    // several events are of the same kind.
    EXPECT_EQ(accountDeletionBlockers(s, index),
              (std::vector<std::string>{"Salary", "Bonus", "Rate cut", "Car loan", "Card", "Out of it"}));
    EXPECT_EQ(accountRequiredText("Salary"), "This account is required by the Salary event.");
}

// The account here is the transfer's destination (account_id, with option 0) or the chosen account
// of a withdrawal, and neither holds it against deletion.
TEST(AccountDeletion, TransferDestinationWithdrawalAndOtherKindsDoNotBlock) {
    Scenario s;
    addAccount(s, "Other");
    const int index = addAccount(s, "Savings");
    const auto id = s.accounts.records[index].account_id;
    ScenarioEvent& in = addEvent(s, EventKind::Transfer, "Into it");
    in.account_id = id;
    in.option = 0;
    ScenarioEvent& w = addEvent(s, EventKind::Withdrawal, "Spending");
    w.account_id = id;
    w.years = kChosenAccountMarker;
    // A mortgage's account_id is a flag, a budget line's and the MRD's are not deletion rules.
    addEvent(s, EventKind::Mortgage, "House").account_id = 1;
    addEvent(s, EventKind::BudgetLine, "Budget").account_id = id;
    addEvent(s, EventKind::Mrd, "MRD").account_id = id;
    // Guards that the mortgage's flag value 1 really equals the account's ID; otherwise the
    // mortgage case would pass without proving anything.
    ASSERT_EQ(id, 1);
    EXPECT_TRUE(accountDeletionBlockers(s, index).empty());
}

TEST(AccountDeletion, EventsPastTheCountAreIgnored) {
    Scenario s;
    const int index = addAccount(s, "Savings");
    // events[5] is written without appendEvent, so the event count stays 0 and the blocker scan
    // must stop at the count rather than read every event slot.
    s.events[5].kind = EventKind::Deposit;
    s.events[5].account_id = s.accounts.records[index].account_id;
    EXPECT_TRUE(accountDeletionBlockers(s, index).empty());
}

TEST(AccountDeletion, ClearsSettingsMovesLaterRecordsDownAndKeepsSlotsUnique) {
    Scenario s;
    addAccount(s, "A");
    const int b = addAccount(s, "B");
    addAccount(s, "C");
    addAccount(s, "D");
    // The slot is read before deleting, since afterwards slotOf(b) names the slot of C, which has
    // moved into index 1.
    const int slotB = s.slotOf(b);
    s.distribution.mrd_code[slotB] = 20;
    s.distribution.in_asset_allocation[slotB] = 1;

    ASSERT_TRUE(deleteAccountAt(s, b));
    EXPECT_EQ(s.accountCount(), 3);
    EXPECT_EQ(s.accounts.records[0].name.str(), "A");
    EXPECT_EQ(s.accounts.records[1].name.str(), "C");
    EXPECT_EQ(s.accounts.records[2].name.str(), "D");
    // Every per-slot setting of the deleted account is zeroed, including the two that were never
    // set.
    EXPECT_EQ(s.distribution.mrd_code[slotB], 0);
    EXPECT_EQ(s.distribution.in_asset_allocation[slotB], 0);
    EXPECT_EQ(s.distribution.penalty_age[slotB], 0.0f);
    EXPECT_EQ(s.distribution.penalty_rate[slotB], 0.0f);
    // The freed slot stays with the record now past the count, so no slot is shared.
    EXPECT_EQ(s.accounts.records[3].slot, slotB);
    // The whole fixed records array is walked, past the count too, to show that each slot index
    // appears exactly once.
    std::vector<bool> seen(kMaxAccounts, false);
    for (const Account& a : s.accounts.records) {
        EXPECT_FALSE(seen[a.slot]) << a.slot;
        seen[a.slot] = true;
    }
    // After the deletion the count is 3, so index 3 is out of range and refused, as is -1.
    EXPECT_FALSE(deleteAccountAt(s, 3));
    EXPECT_FALSE(deleteAccountAt(s, -1));
}

// Gives settings only to C, at index 1, then deletes A so that C moves down to index 0.
TEST(AccountDeletion, SettingsFollowTheMovedAccounts) {
    Scenario s;
    addAccount(s, "A");
    const int c = addAccount(s, "C");
    addAccount(s, "D");
    s.distribution.mrd_code[s.slotOf(c)] = 30;
    ASSERT_TRUE(deleteAccountAt(s, 0));
    EXPECT_EQ(s.accounts.records[0].name.str(), "C");
    // An mrd_code of 30 reads back as table 3: table and code differ by a factor of ten, as
    // storing table 2 later gives code 20.
    EXPECT_EQ(s.mrd_table_of(0), 3);
    // D, now at index 1, shows no table, so C's setting did not stay behind at index 1.
    EXPECT_EQ(s.mrd_table_of(1), 0);
}

// ---- adding --------------------------------------------------------------------------------------

TEST(AccountAdding, TheFiftyFirstAccountIsRefused) {
    Scenario s;
    // kMaxAccounts - 1 accounts leave room for exactly one more; the next one fills the table and
    // canAddAccount turns false.
    for (int i = 0; i < kMaxAccounts - 1; ++i)
        addAccount(s, "X");
    EXPECT_TRUE(canAddAccount(s));
    addAccount(s, "Fiftieth");
    EXPECT_FALSE(canAddAccount(s));
    EXPECT_STREQ(kAccountsFullText, "Maximum number of accounts reached!");
}

// ---- re-indexing ---------------------------------------------------------------------------------

TEST(AccountReindex, SortsByNameRenumbersAndResetsTheNextId) {
    // Re-indexing sorts records by name, renumbers IDs from 0 in the new order and sets the next
    // ID to the count.
    Scenario s;
    addAccount(s, "zeta");
    addAccount(s, "Alpha");
    addAccount(s, "beta");
    s.accounts.records[0].account_id = 40;
    s.accounts.records[1].account_id = 7;
    s.accounts.records[2].account_id = 12;
    // IDs start out far from 0..2 and out of name order, so the renumbering is visible.
    s.accounts.next_account_id = 41;
    // slotOf(0) is taken while zeta is still at index 0; after sorting zeta sits at index 2 and
    // mrd_table_of(2) gives table 1, so settings travel with their record.
    s.distribution.mrd_code[s.slotOf(0)] = 10; // zeta's settings
    addEvent(s, EventKind::Deposit, "Into zeta").account_id = 40;

    reindexAccounts(s);
    EXPECT_EQ(s.accounts.records[0].name.str(), "Alpha");
    EXPECT_EQ(s.accounts.records[1].name.str(), "beta");
    EXPECT_EQ(s.accounts.records[2].name.str(), "zeta");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.accounts.records[i].account_id, i);
    EXPECT_EQ(s.accounts.next_account_id, 3);
    EXPECT_EQ(s.mrd_table_of(2), 1);
    // Events keep the IDs they held.
    EXPECT_EQ(s.events[0].account_id, 40);
}

// ---- the list's texts ----------------------------------------------------------------------------

TEST(AccountList, CellTexts) {
    Scenario s;
    // a.group is set to 2 below and the Group cell shows names[2], so a group value indexes the
    // group names directly.
    s.groups.names[2].set("Retirement");
    const int i = addAccount(s, "IRA", AccountKind::RetirementSavings, 12345.5f);
    Account& a = s.accounts.records[i];
    a.initial_rate = 7.25f;
    a.group = 2;
    a.penalty = 1;
    a.access_order.set("3");
    a.random_min_rate = -5;
    a.random_max_rate = 15;
    a.account_id = 7;
    const int slot = s.slotOf(i);
    s.distribution.penalty_age[slot] = 59;
    s.distribution.penalty_rate[slot] = 10;
    // An mrd_code of 21 shows as "2" in the Mrd cell, the code divided by ten.
    s.distribution.mrd_code[slot] = 21;
    s.distribution.in_asset_allocation[slot] = 1;

    struct Case {
        AccountColumn column;
        const char* text;
    };
    // The numeric cells are right-aligned in fixed widths: rate 8 wide with 3 decimals, amount 13
    // wide with 2, penalty age 6 wide with 2, the other rates 8 wide with 3, and the ID 5 wide.
    const Case cases[] = {
        {AccountColumn::Name, "IRA"},
        {AccountColumn::Group, "Retirement"},
        {AccountColumn::Penalty, "x"},
        {AccountColumn::Mrd, "2"},
        {AccountColumn::AssetAllocation, "x"},
        {AccountColumn::Kind, "Retirement Savings"},
        {AccountColumn::Rate, "   7.250"},
        {AccountColumn::Amount, "     12345.50"},
        {AccountColumn::Order, "3"},
        {AccountColumn::PenaltyAge, " 59.00"},
        {AccountColumn::PenaltyRate, "  10.000"},
        {AccountColumn::RandomMin, "  -5.000"},
        {AccountColumn::RandomMax, "  15.000"},
        {AccountColumn::Id, "    7"},
    };
    for (const Case& c : cases) {
        // Names the column in any failure message, since one loop covers every case.
        SCOPED_TRACE(accountColumnTitle(c.column));
        EXPECT_EQ(accountCellText(s, i, c.column), c.text);
    }

    // Without a penalty (or a kind that cannot have one) the penalty cells are blank.
    a.kind = static_cast<int16_t>(AccountKind::Asset);
    EXPECT_EQ(accountCellText(s, i, AccountColumn::Penalty), "");
    EXPECT_EQ(accountCellText(s, i, AccountColumn::PenaltyAge), "");
    EXPECT_EQ(accountCellText(s, i, AccountColumn::PenaltyRate), "");
    // Kind texts are padded to 18 characters, the length of "Retirement Savings", which needs no
    // padding.
    EXPECT_EQ(accountCellText(s, i, AccountColumn::Kind), "Asset             ");
    a.kind = static_cast<int16_t>(AccountKind::TaxFreeSavings);
    EXPECT_EQ(accountCellText(s, i, AccountColumn::Kind), "Tax Free Savings  ");
    EXPECT_EQ(accountCellText(s, i, AccountColumn::Penalty), "x");
    s.distribution.mrd_code[slot] = 0;
    EXPECT_EQ(accountCellText(s, i, AccountColumn::Mrd), "");
    // Index 1 is past the count of one account, so its cells are blank.
    EXPECT_EQ(accountCellText(s, 1, AccountColumn::Name), "");
}

TEST(AccountList, TotalAndColumnParts) {
    Scenario s;
    addAccount(s, "A", AccountKind::Asset, 1000.25f);
    addAccount(s, "B", AccountKind::Equity, -250.25f);
    // The total adds the initial amounts, negatives included: 1000.25 - 250.25 = 750.
    EXPECT_FLOAT_EQ(accountsTotal(s), 750.0f);
    int parts = 0;
    for (int c = 0; c < kSortableAccountColumns; ++c)
        parts += accountColumnParts(static_cast<AccountColumn>(c));
    EXPECT_EQ(parts, 530); // the nine columns leave 10 of 540 parts
    // PenaltyAge has no width share of its own among the sorted columns.
    EXPECT_EQ(accountColumnParts(AccountColumn::PenaltyAge), 0);
}

// ---- Account Information -------------------------------------------------------------------------

AccountForm validForm() {
    // Every value lies inside its range, so a test can spoil a single field and know which check
    // refuses.
    AccountForm f;
    f.name = "Brokerage";
    f.amount = "2500.5";
    f.rate = "6";
    f.random_min = "-3";
    f.random_max = "12";
    f.access_order = "2";
    f.penalty_rate = "10";
    f.penalty_age = "59.7";
    f.kind = static_cast<int16_t>(AccountKind::RetirementSavings);
    f.group = 1;
    f.penalty = true;
    f.mrd_table = 2;
    return f;
}

TEST(AccountForm, StoresEveryField) {
    Scenario s;
    const int i = addAccount(s, "Old");
    ASSERT_FALSE(storeAccountForm(s, i, validForm(), false).has_value());
    const Account& a = s.accounts.records[i];
    EXPECT_EQ(a.name.str(), "Brokerage");
    EXPECT_EQ(a.initial_amount, 2500.5f);
    // Storing also sets the running balance and current rate to the typed amount and rate.
    EXPECT_EQ(a.balance, 2500.5f);
    EXPECT_EQ(a.initial_rate, 6.0f);
    EXPECT_EQ(a.cur_rate, 6.0f);
    EXPECT_EQ(a.random_min_rate, -3.0f);
    EXPECT_EQ(a.random_max_rate, 12.0f);
    EXPECT_EQ(a.access_order.str(), "2");
    EXPECT_EQ(a.kind, static_cast<int16_t>(AccountKind::RetirementSavings));
    EXPECT_EQ(a.group, 1);
    EXPECT_EQ(a.penalty, 1);
    EXPECT_EQ(s.distribution.penalty_rate[s.slotOf(i)], 10.0f);
    EXPECT_EQ(s.distribution.penalty_age[s.slotOf(i)], 59.0f); // whole years
    // Table 2 is stored as mrd_code 20.
    EXPECT_EQ(s.distribution.mrd_code[s.slotOf(i)], 20);
    EXPECT_EQ(s.accountCount(), 1); // the form never counts
}

TEST(AccountForm, NamesAndAccessOrdersAreCut) {
    Scenario s;
    const int i = addAccount(s, "Old");
    AccountForm f = validForm();
    f.name = std::string(40, 'n');
    f.access_order = "12345";
    ASSERT_FALSE(storeAccountForm(s, i, f, false).has_value());
    // Names are cut to 29 characters and access orders to 3.
    EXPECT_EQ(s.accounts.records[i].name.str(), std::string(29, 'n'));
    EXPECT_EQ(s.accounts.records[i].access_order.str(), "123");
}

TEST(AccountForm, ChecksInOrderAndStopsAtTheFirstRefusal) {
    struct Case {
        const char* what;
        void (*spoil)(AccountForm&);
        AccountField field;
        const char* text;
        const char* caption;
    };
    // The cases follow the order of the checks: amount, rate, random minimum, random maximum,
    // penalty rate, penalty age. Each one's value is only just past its bound, such as 100000001
    // against 100000000.
    const Case cases[] = {
        {"amount", [](AccountForm& f) { f.amount = "100000001"; }, AccountField::Amount,
         "This amount must be greater than -100000000.00 and less than 100000000.00.", "AMOUNT ERROR"},
        {"rate", [](AccountForm& f) { f.rate = "200.5"; }, AccountField::Rate,
         "This amount must be greater than -200.00 and less than 200.00.", "RATE ERROR"},
        {"random min", [](AccountForm& f) { f.random_min = "-201"; }, AccountField::RandomMin,
         "This amount must be greater than -200.00 and less than 200.00.", "RATE ERROR"},
        {"random max", [](AccountForm& f) { f.random_max = "300"; }, AccountField::RandomMax,
         "This amount must be greater than -200.00 and less than 200.00.", "RATE ERROR"},
        {"penalty rate", [](AccountForm& f) { f.penalty_rate = "250"; }, AccountField::PenaltyRate,
         "This amount must be greater than -200.00 and less than 200.00.", "RATE ERROR"},
        {"penalty age", [](AccountForm& f) { f.penalty_age = "121"; }, AccountField::PenaltyAge,
         "This amount must be greater than 0.00 and less than 120.00.", "PENALTY AGE ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        const int i = addAccount(s, "Old");
        AccountForm f = validForm();
        // 20 differs from validForm's 12 and from the record's 0, so random_max_rate shows whether
        // the store got that far.
        f.random_max = "20"; // marks whether the random maximum was reached
        c.spoil(f);
        const MaybeRefusal r = storeAccountForm(s, i, f, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(static_cast<AccountField>(r->field), c.field);
        EXPECT_EQ(r->message, c.text);
        EXPECT_EQ(r->caption, c.caption);
        const Account& a = s.accounts.records[i];
        // The name goes in before any check; the later fields wait for the refused one.
        EXPECT_EQ(a.name.str(), "Brokerage");
        // The amount stays 0 only when the amount itself is refused; any later refusal finds it
        // already stored.
        EXPECT_EQ(a.initial_amount, c.field == AccountField::Amount ? 0.0f : 2500.5f);
        // The comparison relies on AccountField's order matching the order of the checks: every
        // field up to RandomMax leaves the random maximum unstored.
        EXPECT_EQ(a.random_max_rate, c.field <= AccountField::RandomMax ? 0.0f : 20.0f);
        // The MRD table is stored only after all the checks, so no refusal leaves one behind.
        EXPECT_EQ(s.distribution.mrd_code[s.slotOf(i)], 0);
    }
}

TEST(AccountForm, PenaltyOnlyForRetirementAndTaxFreeKinds) {
    Scenario s;
    const int i = addAccount(s, "Old");
    const int slot = s.slotOf(i);
    AccountForm f = validForm();
    f.kind = static_cast<int16_t>(AccountKind::Asset);
    // A penalty age of 500 is far out of range, yet neither refuses nor is stored; the slot reads
    // 59 afterwards.
    f.penalty_age = "500"; // not read without a penalty
    ASSERT_FALSE(storeAccountForm(s, i, f, false).has_value());
    EXPECT_EQ(s.accounts.records[i].penalty, 0);
    EXPECT_EQ(s.distribution.penalty_age[slot], 59.0f);

    // The second store reuses the same record and slot, showing that a tax-free kind turns the
    // penalty on and takes the age.
    f.kind = static_cast<int16_t>(AccountKind::TaxFreeSavings);
    f.penalty_age = "62";
    ASSERT_FALSE(storeAccountForm(s, i, f, false).has_value());
    EXPECT_EQ(s.accounts.records[i].penalty, 1);
    EXPECT_EQ(s.distribution.penalty_age[slot], 62.0f);
}

TEST(AccountForm, AssetAllocationRefusedForAWithdrawalsAccount) {
    Scenario s;
    addAccount(s, "Other");
    const int i = addAccount(s, "Spending");
    // A withdrawal with kChosenAccountMarker in years and this account's ID is what makes the
    // account a withdrawal event account.
    ScenarioEvent& w = addEvent(s, EventKind::Withdrawal, "Living");
    w.account_id = s.accounts.records[i].account_id;
    w.years = kChosenAccountMarker;
    AccountForm f = validForm();
    f.penalty_age = "62";
    f.asset_allocation = true;
    const MaybeRefusal r = storeAccountForm(s, i, f, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(static_cast<AccountField>(r->field), AccountField::AssetAllocation);
    EXPECT_EQ(r->message, "You cannot assign this account for Asset Allocation Withdrawal\nwhile it is "
                              "selected as a Withdrawal Event Account");
    EXPECT_EQ(r->caption, "Asset Allocation Problem");
    EXPECT_EQ(s.distribution.in_asset_allocation[s.slotOf(i)], 0);
    EXPECT_EQ(s.distribution.penalty_age[s.slotOf(i)], 62.0f); // stored before the refusal

    // A withdrawal without a chosen account, or another account's, does not refuse it.
    w.years = 0;
    EXPECT_FALSE(storeAccountForm(s, i, f, false).has_value());
    EXPECT_EQ(s.distribution.in_asset_allocation[s.slotOf(i)], 1);
    f.asset_allocation = false;
    // Unchecking asset allocation clears the stored flag back to 0, not just leaving it set.
    EXPECT_FALSE(storeAccountForm(s, i, f, false).has_value());
    EXPECT_EQ(s.distribution.in_asset_allocation[s.slotOf(i)], 0);
}

// The record at the count holds leftovers: an ID of 0 that a withdrawal chose, a random count and
// a group. Passing true for a new record resets them, and the stale ID does not refuse asset
// allocation.
TEST(AccountForm, ANewRecordStartsEmptyAndIsNotRefusedForAStaleId) {
    Scenario s;
    addAccount(s, "Kept");
    const int i = s.accountCount();
    Account& stale = s.accounts.records[i];
    stale.account_id = 0; // the ID of "Kept", which a withdrawal chose
    stale.rnd_count = 9;
    stale.group = 4;
    ScenarioEvent& w = addEvent(s, EventKind::Withdrawal, "Living");
    w.account_id = 0;
    w.years = kChosenAccountMarker;
    AccountForm f = validForm();
    // A group of -1 in the form comes out as group 0 on the record.
    f.group = -1;
    f.asset_allocation = true;
    ASSERT_FALSE(storeAccountForm(s, i, f, true).has_value());
    EXPECT_EQ(s.accounts.records[i].rnd_count, 0);
    EXPECT_EQ(s.accounts.records[i].group, 0);
    // Storing does not count the record; only addAccountId does.
    EXPECT_EQ(s.accountCount(), 1);
}

// ---- groups --------------------------------------------------------------------------------------

std::array<GroupRow, kMaxGroups> rowsOf(std::initializer_list<GroupRow> first) {
    // Rows after the given ones stay value-initialised, with empty names, so they stand for unused
    // groups.
    std::array<GroupRow, kMaxGroups> rows{};
    std::copy(first.begin(), first.end(), rows.begin());
    return rows;
}

// The rates set beforehand are overwritten with zeros, not kept, when the name has one character.
TEST(Groups, AOneCharacterNameIsStoredWithRatesZero) {
    GroupTable g;
    g.group_min_rate[0] = 4;
    g.group_max_rate[0] = 8;
    ASSERT_FALSE(storeGroupRows(g, rowsOf({{"X", "5", "9"}})).has_value());
    EXPECT_EQ(g.names[0].str(), "X");
    EXPECT_EQ(g.group_min_rate[0], 0.0f);
    EXPECT_EQ(g.group_max_rate[0], 0.0f);
    EXPECT_FALSE(g.inUse(0));
}

// The dialog's range is -200..200, but a scenario file keeps a group rate only within -50..100 (the
// reader sets any other to 0, and a projection refuses one held in memory): such a rate is refused where
// it is typed, naming its row and bound, and the table stays as it was.
TEST(Groups, RatesAFileWouldNotKeepAreRefusedWhereTyped) {
    struct Case {
        const char* min;
        const char* max;
        bool maxField;
        const char* named;
    };
    // In the first case both rates are out of the file's range; the minimum is checked first and
    // named.
    const Case cases[] = {
        {"150", "160", false, "group_min_rate is 150; it must be a number from -50 to 100."},
        {"5", "101", true, "group_max_rate is 101; it must be a number from -50 to 100."},
        {"-51", "5", false, "group_min_rate is -51; it must be a number from -50 to 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + ".." + c.max);
        GroupTable g;
        g.names[0].set("Bonds");
        g.group_min_rate[0] = 2;
        g.group_max_rate[0] = 4;
        // Row 0 is given exactly as it already stands, so comparing the whole table with this copy
        // shows that nothing of row 1 was written either.
        const GroupTable before = g;
        const MaybeRefusal r = storeGroupRows(g, rowsOf({{"Bonds", "2", "4"}, {"Stocks", c.min, c.max}}));
        ASSERT_TRUE(r.has_value());
        // groupRateField maps a row and min-or-max choice to the field number a refusal carries.
        EXPECT_EQ(r->field, groupRateField(1, c.maxField));
        EXPECT_EQ(r->caption, "RATE ERROR");
        EXPECT_NE(r->message.find(c.named), std::string::npos) << r->message;
        EXPECT_EQ(g, before);
    }
    GroupTable g;
    // The bounds -50 and 100 themselves are accepted.
    ASSERT_FALSE(storeGroupRows(g, rowsOf({{"Stocks", "-50", "100"}})).has_value());
    EXPECT_EQ(g.group_min_rate[0], -50.0f);
    EXPECT_EQ(g.group_max_rate[0], 100.0f);
    // Equal rates are not "greater".
    ASSERT_FALSE(storeGroupRows(g, rowsOf({{"Stocks", "5", "5"}})).has_value());
}

TEST(Groups, RefusalsStopTheWalkWithTheRowsBeforeStored) {
    struct Case {
        const char* what;
        GroupRow bad;
        bool maxField;
        const char* text;
    };
    // 200.01 is only just past the dialog's bound of 200; a minimum above its maximum is reported
    // on the minimum field.
    const Case cases[] = {
        {"min out of range", {"Bonds", "-201", "5"}, false, "The rate must be between -200.00% and 200.00%."},
        {"max out of range",
         {"Bonds", "1", "200.01"},
         true,
         "The rate must be between -200.00% and 200.00%."},
        {"min above max", {"Bonds", "8", "4"}, false, "The minimum rate must be less than the maximum rate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupTable g;
        g.group_min_rate[1] = 1;
        g.group_max_rate[1] = 2;
        // The bad row sits between two good ones, so the test can show the walk stores row 0,
        // stops at row 1 and never reaches row 2.
        const MaybeRefusal r =
            storeGroupRows(g, rowsOf({{"Stocks", "2", "9"}, c.bad, {"Cash", "0", "1"}}));
        ASSERT_TRUE(r);
        EXPECT_EQ(groupRowOfField(r->field), 1);
        EXPECT_EQ(isGroupMaxRateField(r->field), c.maxField);
        EXPECT_EQ(r->message, c.text);
        // These refusals use the caption "Rate Error", not the file-range refusals' "RATE ERROR".
        EXPECT_EQ(r->caption, "Rate Error");
        EXPECT_EQ(g.names[0].str(), "Stocks");
        EXPECT_EQ(g.group_max_rate[0], 9.0f);
        // The refused row's name is stored even though its rates are not.
        EXPECT_EQ(g.names[1].str(), "Bonds");
        EXPECT_EQ(g.group_min_rate[1], 1.0f); // the refused row's rates are untouched
        EXPECT_EQ(g.group_max_rate[1], 2.0f);
        EXPECT_TRUE(g.names[2].empty());
    }
}

TEST(Groups, NamesAreCutAndRowsShowOnlyNamedGroups) {
    GroupTable g;
    ASSERT_FALSE(storeGroupRows(g, rowsOf({{std::string(25, 'g'), "1.5", "2"}})).has_value());
    // Group names are cut to 19 characters.
    EXPECT_EQ(g.names[0].str(), std::string(19, 'g'));
    const auto rows = groupRows(g);
    // Row rates are shown with 3 decimals, left-aligned in 9 characters.
    EXPECT_EQ(rows[0].min_rate, "1.500    ");
    EXPECT_EQ(rows[0].max_rate, "2.000    ");
    // Rows of unnamed groups give blank texts for every column.
    EXPECT_EQ(rows[1].name, "");
    EXPECT_EQ(rows[1].min_rate, "");
}

} // namespace
} // namespace ovalune

namespace ovalune {

// A table an account takes into use is read by every save from then on (its distribution event follows
// at the next sync), so one holding what no scenario file holds, as a file may leave an unused table, is
// refused with the table's message, and the account keeps the table it had.
TEST(AccountForm, ATableNoFileHoldsIsNotTakenIntoUse) {
    struct Case {
        const char* what;
        std::function<void(DistributionSettings&)> damage;
        const char* named;
    };
    // Table numbers start at 1 while the arrays start at 0, so both cases spoil table 2: through
    // setMrdStartAge(2, ...) and through mrd_table[1].
    const Case cases[] = {
        {"start age 701", [](DistributionSettings& d) { d.setMrdStartAge(2, 701); }, "mrd_start_age2 is 701"},
        {"divisor 1e22", [](DistributionSettings& d) { d.mrd_table[1][8] = 1e22f; }, "mrd_table2[8] is "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        AccountForm f;
        f.name = "IRA";
        f.kind = static_cast<int16_t>(AccountKind::RetirementSavings);
        f.amount = "1000";
        f.rate = "5";
        f.random_min = f.random_max = "0";
        f.access_order = "1";
        // Stores a new record at index 0 with no table, then addAccountId counts it, so the second
        // store edits an existing account.
        ASSERT_FALSE(storeAccountForm(s, 0, f, true));
        s.addAccountId();
        c.damage(s.distribution);
        f.mrd_table = 2;
        const MaybeRefusal r = storeAccountForm(s, 0, f, false);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->field, static_cast<int>(AccountField::MrdTable));
        // The caption depends on which part of the table is bad: an age gives "AGE ERROR", a
        // divisor "LIFE EXPECTANCY ERROR".
        EXPECT_EQ(r->caption, std::string(c.what).starts_with("start") ? "AGE ERROR" : "LIFE EXPECTANCY ERROR");
        EXPECT_NE(r->message.find(c.named), std::string::npos) << r->message;
        // The refused store leaves the account on table 0, the one it had.
        EXPECT_EQ(s.mrd_table_of(0), 0);
    }
}

// A new scenario's tables hold no divisor: giving an account to one is said at once, since no
// distribution would ever be taken from it.
TEST(AccountRules, AnEmptyDistributionTableIsNamedWhenAnAccountTakesIt) {
    Scenario s;
    // mrd_name[1] is table 2's name, which the message quotes in brackets.
    s.distribution.mrd_name[1].set("Joint");
    EXPECT_EQ(emptyMrdTableText(s.distribution, 2),
              "MRD table 2 (Joint) has no life-expectancy divisors yet, so no minimum distribution will be taken "
              "from this account.\nFill the table in under Distribution Options before relying on it.");
    // Table 0 stands for no table, so there is nothing to warn about.
    EXPECT_EQ(emptyMrdTableText(s.distribution, 0), "");
    // A single divisor anywhere in the table is enough to clear the warning.
    s.distribution.mrd_table[1][5] = 20.5f;
    EXPECT_EQ(emptyMrdTableText(s.distribution, 2), "");
}

} // namespace ovalune
