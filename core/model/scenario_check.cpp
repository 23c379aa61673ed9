#include "core/model/scenario_check.h"

#include <cmath>
#include <cstdio>

namespace ovalune {
namespace {

std::string numberText(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buf[64];
    // Whole bounds read best without an exponent; other values keep enough digits to be recognised.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// One record being walked: how the user knows it and where the JSON form keeps it.
struct Owner {
    std::string name; // "Account \"Brokerage\"", "Event 3 \"Savings plan\"", "Initial Values"
    std::string path; // "accounts.records[0]", "events[2]", "header"
};

class Walk {
public:
    MaybeRefusal refusal;

    bool done() const { return refusal.has_value(); }

    // A 32-bit real that must be a number within lo..hi.
    void real(const Owner& o, const char* field, float v, double lo, double hi, const char* caption) {
        if (done() || (v >= lo && v <= hi)) // a NaN fails both comparisons
            return;
        refuse(o, field, caption,
               o.name + ": " + field + " is " + numberText(v) + "; it must be a number from " + numberText(lo) +
                   " to " + numberText(hi) + ".");
    }

    // A stored whole number that must lie within lo..hi.
    void whole(const Owner& o, const char* field, long long v, long long lo, long long hi, const char* caption) {
        if (done() || (v >= lo && v <= hi))
            return;
        refuse(o, field, caption,
               o.name + ": " + field + " is " + std::to_string(v) + "; it must be a whole number from " +
                   std::to_string(lo) + " to " + std::to_string(hi) + ".");
    }

    void refuse(const Owner& o, const std::string& field, const char* caption, std::string message) {
        if (done())
            return;
        refusal = makeRefusal(std::move(message), caption);
        refusal->path = o.path.empty() ? field : o.path + "." + field;
    }
};

constexpr const char* kAmountError = "AMOUNT ERROR";
constexpr const char* kRateError = "RATE ERROR";
constexpr const char* kAgeError = "AGE ERROR";

Owner accountOwner(const Scenario& s, int i) {
    return {"Account " + quoted(s.accounts.records[static_cast<std::size_t>(i)].name.str()),
            "accounts.records[" + std::to_string(i) + "]"};
}

void walkAccounts(const Scenario& s, Walk& w) {
    const AccountTable& t = s.accounts;
    const Owner table{"The account table", "accounts"};
    // A count outside the table would silently drop every account from every total.
    w.whole(table, "account_count", t.account_count, 0, kMaxAccounts, "ACCOUNT ERROR");
    w.whole(table, "mrd_method", t.mrd_method, 0, 3, "ACCOUNT ERROR");
    w.whole(table, "aa_method", t.aa_method, 0, 2, "ACCOUNT ERROR");
    w.real(table, "aa_start_age", t.aa_start_age, 0, kMaxAge, kAgeError);
    w.real(table, "aa_min_withdrawal", t.aa_min_withdrawal, -kMaxMoney, kMaxMoney, kAmountError);
    const int n = s.accountCount();
    for (int i = 0; i < n && !w.done(); ++i) {
        const Account& a = t.records[static_cast<std::size_t>(i)];
        const Owner o = accountOwner(s, i);
        // A kind outside the five would keep the account listed but out of every pool.
        w.whole(o, "kind", a.kind, 0, 4, "ACCOUNT ERROR");
        w.real(o, "initial_amount", a.initial_amount, -kMaxAccountAmount, kMaxAccountAmount, kAmountError);
        w.real(o, "initial_rate", a.initial_rate, -kMaxAccountRate, kMaxAccountRate, kRateError);
        w.real(o, "random_min_rate", a.random_min_rate, -kMaxAccountRate, kMaxAccountRate, kRateError);
        w.real(o, "random_max_rate", a.random_max_rate, -kMaxAccountRate, kMaxAccountRate, kRateError);
        w.whole(o, "group", a.group, 0, kMaxGroups - 1, "ACCOUNT ERROR");
        const int slot = s.slotOf(i);
        const DistributionSettings& d = s.distribution;
        w.real(o, "penalty_age", d.penalty_age[static_cast<std::size_t>(slot)], 0, kMaxAge, kAgeError);
        w.real(o, "penalty_rate", d.penalty_rate[static_cast<std::size_t>(slot)], -kMaxRate, kMaxRate, kRateError);
        w.whole(o, "mrd_code", d.mrd_code[static_cast<std::size_t>(slot)], 0, 39, "ACCOUNT ERROR");
    }
}

bool validEventKind(int16_t k) {
    return k == EventKind::BudgetLine || k == EventKind::Mrd || (k >= EventKind::Fundamentals && k <= EventKind::AssetAllocation) ||
           k == EventKind::Empty;
}

void walkEvent(const ScenarioEvent& e, int i, Walk& w, std::array<bool, 3>& mrdTables) {
    const Owner o = i >= 0 ? Owner{"Event " + std::to_string(i + 1) + " " + quoted(e.description.str()),
                                   "events[" + std::to_string(i) + "]"}
                           : Owner{"Event " + quoted(e.description.str()), "event"};
    if (!validEventKind(e.kind)) {
        w.refuse(o, "kind", "EVENT ERROR",
                 o.name + ": kind is " + std::to_string(e.kind) +
                     "; it must be one of " + std::to_string(EventKind::BudgetLine) + ", " +
                     std::to_string(EventKind::Mrd) + ", " + std::to_string(EventKind::Fundamentals) + " to " +
                     std::to_string(EventKind::AssetAllocation) + " or " + std::to_string(EventKind::Empty) +
                     " (an empty slot).");
        return;
    }
    w.real(o, "start_age", e.start_age, 0, kMaxAge, "START AGE ERROR");
    // A one-time event's end age is stored as typed; it is only ever compared.
    w.real(o, "end_age", e.end_age, -kMaxAgeSpan, kMaxAgeSpan, "END AGE ERROR");
    w.real(o, "amount", e.amount, -kMaxMoney, kMaxMoney, kAmountError);
    w.real(o, "amount2", e.amount2, -kMaxMoney, kMaxMoney, kAmountError);
    w.real(o, "monthly_payment", e.monthly_payment, -kMaxMoney, kMaxMoney, kAmountError);
    w.real(o, "extra", e.extra, -kMaxMoney, kMaxMoney, kAmountError);
    w.real(o, "closing_costs", e.closing_costs, -kMaxMoney, kMaxMoney, kAmountError);
    w.real(o, "rate", e.rate, -kMaxRate, kMaxRate, kRateError);
    w.real(o, "rate2", e.rate2, -kMaxRate, kMaxRate, kRateError);
    w.real(o, "selling_pct", e.selling_pct, -kMaxRate, kMaxRate, kRateError);
    const bool debt = e.kind == EventKind::Loan || e.kind == EventKind::Mortgage;
    switch (e.kind) {
    case EventKind::Deposit:
    case EventKind::Transfer:
    case EventKind::Withdrawal:
        w.real(o, "adjust_rate", e.adjust_rate, -20, 20, "APPLY RATE ERROR");
        if (e.kind == EventKind::Withdrawal && e.subtype == 1)
            w.whole(o, "budget_no", e.budget_no, 1, kMaxBudgets, "BUDGET ERROR");
        break;
    case EventKind::Fundamentals:
        // The new tax and inflation rates: what the editor takes, and the inflation the initial values take.
        w.real(o, "amount", e.amount, 0, 1000, "TAX RATE ERROR");
        w.real(o, "amount2", e.amount2, -20, 1000, "INFLATION RATE ERROR");
        break;
    case EventKind::Mrd:
        w.whole(o, "option", e.option, 1, 3, "EVENT ERROR");
        if (e.option >= 1 && e.option <= 3)
            mrdTables[static_cast<std::size_t>(e.option - 1)] = true;
        break;
    case EventKind::BudgetLine:
        w.whole(o, "one_time", e.one_time, 1, kMaxBudgets, "BUDGET ERROR");
        break;
    default:
        break;
    }
    if (debt && e.isCreditCard()) {
        // The months the payoff takes, as the editor computed them.
        w.real(o, "adjust_rate", e.adjust_rate, 0, 1200, kAmountError);
    } else if (debt) {
        w.real(o, "adjust_rate", e.adjust_rate, 0, kMaxAge, kAgeError);
        w.whole(o, "years", e.years, 1, 100, "NO OF YEARS ERROR");
    } else {
        w.real(o, "adjust_rate", e.adjust_rate, -kMaxMoney, kMaxMoney, kRateError);
    }
    if (e.kind == EventKind::Mortgage && !w.done() && !(e.accel_payment >= 0 && e.accel_payment < 100000))
        w.refuse(o, "accel_payment", "Additional Monthly Amount Error",
                 o.name + ": accel_payment is " + numberText(e.accel_payment) +
                     "; it must be greater than or equal to 0 and less than 100000.");
    w.real(o, "accel_payment", e.accel_payment, -kMaxMoney, kMaxMoney, kAmountError);
}

void walkMrdTable(const DistributionSettings& d, int t, Walk& w) {
    const Owner o{"MRD table " + std::to_string(t), "distribution"};
    const std::string age = "mrd_start_age" + std::to_string(t);
    w.whole(o, age.c_str(), d.mrdStartAge(t), 0, static_cast<long long>(kMaxAge), kAgeError);
    const std::string table = "mrd_table" + std::to_string(t);
    for (int k = 0; k < kMrdTableAges && !w.done(); ++k) {
        const std::string field = table + "[" + std::to_string(k) + "]";
        w.real(o, field.c_str(), d.mrd_table[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k)],
               -kMaxRate, kMaxRate, "LIFE EXPECTANCY ERROR");
    }
}

void walkMrdTables(const Scenario& s, const std::array<bool, 3>& used, Walk& w) {
    const DistributionSettings& d = s.distribution;
    const Owner dist{"The distribution settings", "distribution"};
    w.real(dist, "mrd_penalty_rate", d.mrd_penalty_rate, 0, 100, kRateError);
    for (int t = 1; t <= 3 && !w.done(); ++t)
        if (used[static_cast<std::size_t>(t - 1)])
            walkMrdTable(d, t, w);
}

void walkBudget(const Budget& bu, int b, Walk& w) {
    const Owner o = b >= 0 ? Owner{"Budget " + std::to_string(b + 1) + " " + quoted(bu.name.str()),
                                   "budgets[" + std::to_string(b) + "]"}
                           : Owner{"Budget " + quoted(bu.name.str()), "budget"};
    w.whole(o, "item_count", bu.item_count, 0, kBudgetItems, "BUDGET ERROR");
    w.whole(o, "start_age", bu.start_age, 0, static_cast<long long>(kMaxAge), kAgeError);
    w.whole(o, "end_age", bu.end_age, 0, static_cast<long long>(kMaxAge), kAgeError);
    const int items = bu.item_count >= 0 && bu.item_count <= kBudgetItems ? bu.item_count : 0;
    for (int i = 0; i < items && !w.done(); ++i) {
        const Owner item{o.name + " item " + std::to_string(i + 1) + " " +
                             quoted(bu.item_name[static_cast<std::size_t>(i)].str()),
                         o.path + ".items[" + std::to_string(i) + "]"};
        w.real(item, "item_amount", bu.item_amount[static_cast<std::size_t>(i)], -kMaxMoney, kMaxMoney,
               kAmountError);
        w.real(item, "item_yearly", bu.item_yearly[static_cast<std::size_t>(i)], -kMaxMoney, kMaxMoney,
               kAmountError);
        w.real(item, "item_inflation", bu.item_inflation[static_cast<std::size_t>(i)], -kMaxRate, kMaxRate,
               kRateError);
    }
    // After the items: a total out of range because one item is reads best with that item named.
    w.real(o, "yearly_total", bu.yearly_total, -kMaxMoney, kMaxMoney, kAmountError);
}

void walkBudgets(const Scenario& s, Walk& w) {
    for (int b = 0; b < kMaxBudgets && !w.done(); ++b)
        walkBudget(s.budgets[static_cast<std::size_t>(b)], b, w);
}

void walkHeader(const ScenarioHeader& h, Walk& w) {
    const Owner o{"Initial Values", "header"};
    w.real(o, "start_age", h.start_age, 1, kMaxAge, "START AGE ERROR");
    w.real(o, "end_age", h.end_age, 1, kMaxAge, "END AGE ERROR");
    w.real(o, "inflation_rate", h.inflation_rate, -20, 20, "INFLATION RATE ERROR");
    w.real(o, "tax_rate", h.tax_rate, 0, 1000, "TAX RATE ERROR");
    w.whole(o, "birth_month", h.birth_month, 0, 12, "BIRTH MONTH ERROR");
    w.whole(o, "birth_day", h.birth_day, 0, 31, "BIRTH DAY ERROR");
    w.real(o, "default_penalty_age", h.default_penalty_age, 0, kMaxAge, kAgeError);
    w.real(o, "default_penalty_rate", h.default_penalty_rate, -kMaxRate, kMaxRate, kRateError);
    // The pools start from the totals, so they are read as amounts even though the summary derives them.
    const std::pair<const char*, float> totals[] = {
        {"reserved_total", h.reserved_total},     {"investment_total", h.investment_total},
        {"tax_free_total", h.tax_free_total},     {"retirement_total", h.retirement_total},
        {"equity_total", h.equity_total},         {"asset_total", h.asset_total},
    };
    for (const auto& [name, v] : totals)
        w.real(o, name, v, -kMaxMoney, kMaxMoney, kAmountError);
    const std::pair<const char*, float> rates[] = {
        {"equity_rate", h.equity_rate},         {"asset_rate", h.asset_rate},
        {"reserved_rate", h.reserved_rate},     {"investment_rate", h.investment_rate},
        {"tax_free_rate", h.tax_free_rate},     {"retirement_rate", h.retirement_rate},
    };
    for (const auto& [name, v] : rates)
        w.real(o, name, v, -kMaxRate, kMaxRate, kRateError);
}

void walkGroups(const GroupTable& g, Walk& w) {
    // The scenario reader sets group rates outside this range to 0; anything else holding one is refused.
    for (int i = 0; i < kMaxGroups && !w.done(); ++i) {
        const Owner o{"Group " + std::to_string(i) + " " + quoted(g.names[static_cast<std::size_t>(i)].str()),
                      "groups[" + std::to_string(i) + "]"};
        w.real(o, "group_min_rate", g.group_min_rate[static_cast<std::size_t>(i)], -50, 100, kRateError);
        w.real(o, "group_max_rate", g.group_max_rate[static_cast<std::size_t>(i)], -50, 100, kRateError);
        // The scenario reader sets both to 0 when the lowest is above the highest; refused here, such a
        // pair can come from no other file and never reaches a save that would read back as 0.
        const float lo = g.group_min_rate[static_cast<std::size_t>(i)];
        const float hi = g.group_max_rate[static_cast<std::size_t>(i)];
        if (lo > hi)
            w.refuse(o, "group_min_rate", kRateError,
                     o.name + ": group_min_rate is " + numberText(lo) + "; it must not be greater than group_max_rate (" +
                         numberText(hi) + ").");
    }
}

} // namespace

MaybeRefusal checkAccountValues(const Scenario& s) {
    Walk w;
    walkAccounts(s, w);
    return w.refusal;
}

MaybeRefusal checkEventValues(const ScenarioEvent& e, int slot) {
    Walk w;
    std::array<bool, 3> mrdTables{};
    walkEvent(e, slot, w, mrdTables);
    return w.refusal;
}

MaybeRefusal checkLifeTableValues(const DistributionSettings& d, int t) {
    Walk w;
    if (t >= 1 && t <= 3)
        walkMrdTable(d, t, w);
    return w.refusal;
}

MaybeRefusal checkGroupValues(const GroupTable& g) {
    Walk w;
    walkGroups(g, w);
    return w.refusal;
}

MaybeRefusal checkBudgetValues(const Budget& b, int budget) {
    Walk w;
    walkBudget(b, budget, w);
    return w.refusal;
}

MaybeRefusal checkScenarioValues(const Scenario& s) {
    Walk w;
    walkHeader(s.header, w);
    walkAccounts(s, w);
    std::array<bool, 3> mrdTables{};
    const int n = s.event_count;
    if (n < 0 || n > kMaxEvents)
        w.whole(Owner{"The event table", ""}, "event_count", n, 0, kMaxEvents, "EVENT ERROR");
    for (int i = 0; i < n && i < kMaxEvents && !w.done(); ++i)
        walkEvent(s.events[static_cast<std::size_t>(i)], i, w, mrdTables);
    // A table an account names is read too: the next sync of the system events gives it its event.
    for (int i = 0; i < s.accountCount(); ++i) {
        const int t = s.mrd_table_of(i);
        if (t >= 1 && t <= 3)
            mrdTables[static_cast<std::size_t>(t - 1)] = true;
    }
    if (!w.done())
        walkMrdTables(s, mrdTables, w);
    walkGroups(s.groups, w);
    walkBudgets(s, w);
    return w.refusal;
}

} // namespace ovalune
