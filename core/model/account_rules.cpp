#include "core/model/account_rules.h"

#include "core/model/account_list.h"
#include "core/model/scenario_check.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ovalune {

namespace {

struct ColumnInfo {
    const char* title;
    int parts;
};

constexpr ColumnInfo kColumns[kAccountColumns] = {
    {"Account", 106},
    {"Group", 106},
    {"P", 20},
    {"M", 21},
    {"A", 20},
    {"Account Type", 105},
    {"Rate", 40},
    {"Amount", 70},
    {"Order", 42},
    {"Penalty Age", 0},
    {"Penalty Rate", 0},
    {"Min Random Rate", 0},
    {"Max Random Rate", 0},
    {"ID", 0},
};

bool validColumn(AccountColumn c) {
    return static_cast<int>(c) >= 0 && static_cast<int>(c) < kAccountColumns;
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

const char* accountColumnTitle(AccountColumn c) {
    return validColumn(c) ? kColumns[static_cast<int>(c)].title : "";
}

int accountColumnParts(AccountColumn c) {
    return validColumn(c) ? kColumns[static_cast<int>(c)].parts : 0;
}

bool kindTakesPenalty(int16_t kind) {
    return kind == static_cast<int16_t>(AccountKind::RetirementSavings) ||
           kind == static_cast<int16_t>(AccountKind::TaxFreeSavings);
}

bool showsPenalty(const Account& a) {
    return kindTakesPenalty(a.kind) && a.penalty == 1;
}

std::string accountCellText(const Scenario& s, int index, AccountColumn c) {
    if (index < 0 || index >= s.accountCount())
        return {};
    const Account& a = s.accounts.records[index];
    const int slot = s.slotOf(index);
    const DistributionSettings& d = s.distribution;
    switch (c) {
    case AccountColumn::Name:
        return a.name.str();
    case AccountColumn::Group:
        return a.group >= 0 && a.group < kMaxGroups ? s.groups.names[a.group].str() : "";
    case AccountColumn::Penalty:
        return showsPenalty(a) ? "x" : "";
    case AccountColumn::Mrd: {
        const int table = s.mrd_table_of(index);
        return table >= 1 && table <= 3 ? std::to_string(table) : "";
    }
    case AccountColumn::AssetAllocation:
        return d.in_asset_allocation[slot] == 1 ? "x" : "";
    case AccountColumn::Kind:
        return padRight(accountKindText(a.kind), 18);
    case AccountColumn::Rate:
        return formatFixed(a.initial_rate, 3, 8);
    case AccountColumn::Amount:
        return formatFixed(a.initial_amount, 2, 13);
    case AccountColumn::Order:
        return a.access_order.str();
    case AccountColumn::PenaltyAge:
        return showsPenalty(a) ? formatFixed(d.penalty_age[slot], 2, 6) : "";
    case AccountColumn::PenaltyRate:
        return showsPenalty(a) ? formatFixed(d.penalty_rate[slot], 3, 8) : "";
    case AccountColumn::RandomMin:
        return formatFixed(a.random_min_rate, 3, 8);
    case AccountColumn::RandomMax:
        return formatFixed(a.random_max_rate, 3, 8);
    case AccountColumn::Id: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%5d", a.account_id);
        return buf;
    }
    }
    return {};
}

float accountsTotal(const Scenario& s) {
    float total = 0;
    const int n = s.accountCount();
    for (int i = 0; i < n; ++i)
        total += s.accounts.records[i].initial_amount;
    return total;
}

bool accountChosenForWithdrawal(const Scenario& s, int account_id) {
    const int n = s.eventCount();
    for (int i = 0; i < n; ++i) {
        const ScenarioEvent& e = s.events[i];
        if (e.kind != EventKind::Empty && e.account_id == account_id && e.years == kChosenAccountMarker)
            return true;
    }
    return false;
}

MaybeRefusal storeAccountForm(Scenario& s, int index, const AccountForm& form, bool newRecord) {
    if (index < 0 || index >= kMaxAccounts)
        return std::nullopt;
    s.repair_slots();
    Account& a = s.accounts.records[index];
    if (newRecord) {
        const int16_t slot = a.slot;
        a = Account{};
        a.slot = slot;
    }
    const int slot = s.slotOf(index);

    a.name.set(form.name, kMaxNameChars);
    a.kind = form.kind >= 0 && form.kind <= 4 ? form.kind : 0;
    if (form.group >= 0 && form.group < kMaxGroups)
        a.group = static_cast<int16_t>(form.group);
    a.penalty = form.penalty && kindTakesPenalty(a.kind) ? 1 : 0;

    auto refuse = [](AccountField f, Refusal r) {
        r.field = static_cast<int>(f);
        return MaybeRefusal(std::move(r));
    };

    FieldCheck c = check_text(form.amount, kAccountAmountLimits);
    if (!c.ok)
        return refuse(AccountField::Amount, c.refusal);
    a.initial_amount = a.balance = c.value;

    c = check_text(form.rate, kAccountRateLimits);
    if (!c.ok)
        return refuse(AccountField::Rate, c.refusal);
    a.initial_rate = a.cur_rate = c.value;

    c = check_text(form.random_min, kAccountRateLimits);
    if (!c.ok)
        return refuse(AccountField::RandomMin, c.refusal);
    a.random_min_rate = c.value;

    c = check_text(form.random_max, kAccountRateLimits);
    if (!c.ok)
        return refuse(AccountField::RandomMax, c.refusal);
    a.random_max_rate = c.value;

    a.access_order.set(form.access_order, kMaxAccessOrderChars);

    if (a.penalty == 1) {
        c = check_text(form.penalty_rate, kAccountRateLimits);
        if (!c.ok)
            return refuse(AccountField::PenaltyRate, c.refusal);
        s.distribution.penalty_rate[slot] = c.value;

        c = check_text(form.penalty_age, kPenaltyAgeLimits);
        if (!c.ok)
            return refuse(AccountField::PenaltyAge, c.refusal);
        s.distribution.penalty_age[slot] = std::trunc(c.value);
    }

    // A record not yet counted has no ID of its own; whatever ID it still carries belongs to no
    // account, so events naming it must not refuse the new one.
    const bool counted = index < s.accountCount();
    if (form.asset_allocation && counted && accountChosenForWithdrawal(s, a.account_id))
        return refuse(AccountField::AssetAllocation,
                      makeRefusal(kAssetAllocationRefusalText, kAssetAllocationRefusalCaption, Icon::Warning));
    s.distribution.in_asset_allocation[slot] = form.asset_allocation ? 1 : 0;

    // A table taken into use gets its distribution event at the next sync, and from then on every save
    // reads it: one holding what no scenario file holds (as a file may leave an unused table) is refused.
    if (form.mrd_table >= 1 && form.mrd_table <= 3 && s.mrd_table_of(index) != form.mrd_table)
        if (MaybeRefusal table = checkLifeTableValues(s.distribution, form.mrd_table))
            return refuse(AccountField::MrdTable, std::move(*table));
    s.distribution.mrd_code[slot] =
        static_cast<int16_t>(form.mrd_table >= 1 && form.mrd_table <= 3 ? form.mrd_table * 10 : 0);
    return std::nullopt;
}

std::string emptyMrdTableText(const DistributionSettings& d, int t) {
    if (t < 1 || t > 3)
        return {};
    for (float divisor : d.mrd_table[static_cast<std::size_t>(t - 1)])
        if (divisor > 0.0f)
            return {};
    const std::string name = d.mrd_name[static_cast<std::size_t>(t - 1)].str();
    return "MRD table " + std::to_string(t) + (name.empty() ? std::string() : " (" + name + ")") +
           " has no life-expectancy divisors yet, so no minimum distribution will be taken from this account.\n"
           "Fill the table in under Distribution Options before relying on it.";
}

bool canAddAccount(const Scenario& s) {
    return s.accountCount() < kMaxAccounts;
}

std::vector<std::string> accountDeletionBlockers(const Scenario& s, int index) {
    std::vector<std::string> out;
    if (index < 0 || index >= s.accountCount())
        return out;
    const int id = s.accounts.records[index].account_id;
    const int n = s.eventCount();
    for (int i = 0; i < n; ++i) {
        const ScenarioEvent& e = s.events[i];
        bool needs = false;
        switch (e.kind) {
        case EventKind::Fundamentals:
        case EventKind::Deposit:
        case EventKind::Loan: // credit card debt too
            needs = e.account_id == id;
            break;
        case EventKind::Transfer:
            needs = e.option == id;
            break;
        default:
            break;
        }
        if (needs)
            out.push_back(e.description.str());
    }
    return out;
}

std::string accountRequiredText(const std::string& description) {
    return "This account is required by the " + description + " event.";
}

bool deleteAccountAt(Scenario& s, int index) {
    const int n = s.accountCount();
    if (index < 0 || index >= n)
        return false;
    s.clear_account_settings(index);
    auto& r = s.accounts.records;
    std::rotate(r.begin() + index, r.begin() + index + 1, r.begin() + n);
    s.accounts.account_count = static_cast<int16_t>(n - 1);
    return true;
}

void reindexAccounts(Scenario& s) {
    sortAccounts(s, AccountSort{AccountSortColumn::Name, false});
    const int n = s.accountCount();
    for (int i = 0; i < n; ++i)
        s.accounts.records[i].account_id = static_cast<int16_t>(i);
    s.accounts.next_account_id = n;
}

std::array<GroupRow, kMaxGroups> groupRows(const GroupTable& g) {
    std::array<GroupRow, kMaxGroups> rows;
    for (int i = 0; i < kMaxGroups; ++i) {
        if (g.names[i].empty())
            continue;
        rows[i].name = g.names[i].str();
        rows[i].min_rate = formatFixed(g.group_min_rate[i], 3, 9, true);
        rows[i].max_rate = formatFixed(g.group_max_rate[i], 3, 9, true);
    }
    return rows;
}

MaybeRefusal storeGroupRows(GroupTable& g, const std::array<GroupRow, kMaxGroups>& rows) {
    const GroupTable before = g;
    auto refuse = [](int row, bool maxRate, const char* text) {
        Refusal r = makeRefusal(text, kGroupRateCaption);
        r.field = groupRateField(row, maxRate);
        return MaybeRefusal(std::move(r));
    };
    for (int i = 0; i < kMaxGroups; ++i) {
        g.names[i].set(rows[i].name, kMaxGroupNameChars);
        if (g.names[i].length() <= 1) {
            g.group_min_rate[i] = 0;
            g.group_max_rate[i] = 0;
            continue;
        }
        const FieldCheck lo = check_text(rows[i].min_rate, kGroupRateLimits);
        if (!lo.ok)
            return refuse(i, false, kGroupRateText);
        const FieldCheck hi = check_text(rows[i].max_rate, kGroupRateLimits);
        if (!hi.ok)
            return refuse(i, true, kGroupRateText);
        if (lo.value > hi.value)
            return refuse(i, false, kGroupOrderText);
        g.group_min_rate[i] = lo.value;
        g.group_max_rate[i] = hi.value;
    }
    // The dialog takes -200..200, but a scenario file keeps a group rate only within -50..100 and reads
    // any other as 0; a rate that would come back as 0 is refused here, where it was typed.
    if (MaybeRefusal refusal = checkGroupValues(g)) {
        g = before;
        const std::size_t open = refusal->path.find('[');
        const int row = open == std::string::npos ? 0 : std::atoi(refusal->path.c_str() + open + 1);
        refusal->field = groupRateField(row, refusal->path.ends_with("group_max_rate"));
        return refusal;
    }
    return std::nullopt;
}

} // namespace ovalune
