#include "core/model/budget_rules.h"

#include "core/model/cash_flow_forms.h"
#include "core/model/file_util.h"
#include "core/model/scenario_check.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ovalune {

namespace {

Refusal fieldRefusal(Refusal r, BudgetField field) {
    r.field = static_cast<int>(field);
    return r;
}

int lowerChar(char c) {
    return std::tolower(static_cast<unsigned char>(c));
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerChar(x) < lowerChar(y); });
}

void swapItems(Budget& b, std::size_t i, std::size_t j) {
    std::swap(b.item_name[i], b.item_name[j]);
    std::swap(b.item_yearly[i], b.item_yearly[j]);
    std::swap(b.item_amount[i], b.item_amount[j]);
    std::swap(b.item_current[i], b.item_current[j]);
    std::swap(b.item_inflation[i], b.item_inflation[j]);
    std::swap(b.item_monthly[i], b.item_monthly[j]);
    std::swap(b.item_tracked[i], b.item_tracked[j]);
}

void clearItem(Budget& b, std::size_t i) {
    b.item_name[i] = {};
    b.item_yearly[i] = 0;
    b.item_amount[i] = 0;
    b.item_current[i] = 0;
    b.item_inflation[i] = 0;
    b.item_monthly[i] = 0;
    b.item_tracked[i] = 0;
}

int itemCount(const Budget& b) {
    return std::clamp<int>(b.item_count, 0, kBudgetItems);
}

bool inAssetAllocation(const Scenario& s, int account_id) {
    const int index = account_id >= 0 ? s.find_account(account_id) : -1;
    return index >= 0 && s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] == 1;
}

bool isBudgetEvent(const ScenarioEvent& e, int budget_no) {
    return e.kind == EventKind::Withdrawal && e.budget_no == budget_no;
}

// ---- the copy file

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.remove_suffix(1);
    return t;
}

// The whole field must be the number: a line of text where a figure belongs means the file is not a
// budget copy, and reading it as 0 would quietly empty the user's amounts.
std::optional<double> wholeReal(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !holdsFloat(text))
        return std::nullopt;
    return v;
}

std::optional<int> wholeInt(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos)
            return out;
        from = tab + 1;
    }
}

// Parses a whole copy file into `b`; false for anything that is not one.
bool parseBudgetFile(std::istream& in, Budget& b) {
    std::string line;
    auto next = [&in, &line] {
        if (!std::getline(in, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    if (!next())
        return false;
    const std::optional<int> count = wholeInt(line);
    if (!count || *count < 1 || *count > kBudgetItems)
        return false;
    if (!next())
        return false;
    // Written padded to 30 columns; the blanks are the format's, not the name's.
    std::string_view name = line;
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    b.name.set(name, kMaxBudgetNameChars);
    std::optional<int> ages[2];
    for (auto& age : ages) {
        if (!next() || !(age = wholeInt(line)) || *age < 0 || *age > 999)
            return false;
    }
    b.start_age = static_cast<int16_t>(*ages[0]);
    b.end_age = static_cast<int16_t>(*ages[1]);
    int read = 0;
    for (; read < *count; ++read) {
        if (!next())
            return false; // the file ends before the items it announced
        if (line.find("Dooone") != std::string::npos)
            break;
        const std::vector<std::string_view> f = splitTabs(line);
        if (f.size() < 5)
            return false;
        const std::optional<double> amount = wholeReal(f[1]);
        const std::optional<int> monthly = wholeInt(f[2]);
        const std::optional<int> tracked = wholeInt(f[3]);
        const std::optional<double> inflation = wholeReal(f[4]);
        if (!amount || !monthly || !tracked || !inflation)
            return false;
        const auto i = static_cast<std::size_t>(read);
        clearItem(b, i);
        b.item_name[i].set(f[0], 20);
        b.item_amount[i] = static_cast<float>(*amount);
        b.item_monthly[i] = *monthly != 0 ? 1 : 0;
        b.item_tracked[i] = *tracked != 0 ? 1 : 0;
        b.item_inflation[i] = static_cast<float>(*inflation);
    }
    // An early "Dooone" ends the list: only the items that were there are counted, so no item left
    // over from before the paste joins the budget.
    for (int i = read; i < kBudgetItems; ++i)
        clearItem(b, static_cast<std::size_t>(i));
    b.item_count = static_cast<int16_t>(read);
    return true;
}

std::string ageText(int age) {
    std::string t = std::to_string(age);
    return t.size() < 3 ? std::string(3 - t.size(), ' ') + t : t;
}

} // namespace

void sortBudgetItems(Budget& b) {
    const int n = itemCount(b);
    for (int pass = 0; pass + 1 < n; ++pass)
        for (int i = 0; i + 1 < n - pass; ++i) {
            const auto a = static_cast<std::size_t>(i);
            if (lessIgnoringCase(b.item_name[a + 1].str(), b.item_name[a].str()))
                swapItems(b, a, a + 1);
        }
}

void refreshBudgetTotals(Budget& b) {
    float total = 0;
    for (int i = 0; i < itemCount(b); ++i) {
        const auto k = static_cast<std::size_t>(i);
        b.item_yearly[k] = b.item_monthly[k] != 0 ? 12.0f * b.item_amount[k] : b.item_amount[k];
        b.item_current[k] = b.item_yearly[k];
        total += b.item_yearly[k];
    }
    b.yearly_total = total;
}

int findBudgetItem(const Budget& b, const std::string& name) {
    const std::string key = name.substr(0, kMaxBudgetItemNameChars);
    for (int i = 0; i < itemCount(b); ++i)
        if (b.item_name[static_cast<std::size_t>(i)].str().substr(0, kMaxBudgetItemNameChars) == key)
            return i;
    return -1;
}

namespace {

// The field of the item form a stored-value refusal of an edited item is about.
BudgetField itemFieldOf(const Refusal& r) {
    return r.path.ends_with("item_inflation") ? BudgetField::ItemInflation : BudgetField::ItemAmount;
}

// The field of the budget form a stored-value refusal of the budget is about.
BudgetField budgetFieldOf(const Refusal& r) {
    if (r.path.ends_with(".start_age"))
        return BudgetField::StartAge;
    if (r.path.ends_with(".end_age"))
        return BudgetField::EndAge;
    return r.path.ends_with("item_inflation") ? BudgetField::ItemInflation : BudgetField::ItemAmount;
}

} // namespace

ItemResult enterBudgetItem(Budget& b, const BudgetItemForm& f) {
    ItemResult r;
    if (itemCount(b) >= kBudgetItems) {
        r.refusal = fieldRefusal(makeRefusal(kBudgetFullText, kBudgetWarningCaption, Icon::Warning),
                                 BudgetField::ItemName);
        return r;
    }
    const std::string name = f.name.substr(0, kMaxBudgetItemNameChars);
    if (name.empty())
        return r;
    const Budget before = b;
    // Text that is no number is refused before anything changes: stored as 0 it would quietly take an
    // item out of the budget's total.
    const std::pair<const std::string*, BudgetField> numbers[] = {{&f.amount, BudgetField::ItemAmount},
                                                                  {&f.inflation, BudgetField::ItemInflation}};
    for (const auto& [text, field] : numbers)
        if (!holdsFloat(*text)) {
            r.refusal = fieldRefusal(
                makeRefusal(kNotANumberText, field == BudgetField::ItemAmount ? "AMOUNT ERROR" : "INFLATION RATE ERROR"),
                field);
            return r;
        }
    const float amount = static_cast<float>(readReal(f.amount));
    const float inflation = static_cast<float>(readReal(f.inflation));
    int i = findBudgetItem(b, name);
    if (i < 0) {
        i = itemCount(b);
        b.item_count = static_cast<int16_t>(i + 1);
        clearItem(b, static_cast<std::size_t>(i));
    }
    const auto k = static_cast<std::size_t>(i);
    b.item_name[k].set(name);
    b.item_amount[k] = amount;
    b.item_inflation[k] = inflation;
    b.item_monthly[k] = f.monthly ? 1 : 0;
    b.item_tracked[k] = f.tracked ? 1 : 0;
    refreshBudgetTotals(b);
    // Checked here rather than on saving: the amount is still in its field, where it can be corrected.
    if (MaybeRefusal refusal = checkBudgetValues(b, -1)) {
        b = before;
        const BudgetField field = itemFieldOf(*refusal);
        r.refusal = fieldRefusal(std::move(*refusal), field);
        return r;
    }
    r.changed = true;
    return r;
}

bool deleteBudgetItem(Budget& b, const std::string& name) {
    const int i = findBudgetItem(b, name);
    if (i < 0)
        return false;
    const int n = itemCount(b);
    for (int k = i; k + 1 < n; ++k)
        swapItems(b, static_cast<std::size_t>(k), static_cast<std::size_t>(k + 1));
    clearItem(b, static_cast<std::size_t>(n - 1));
    b.item_count = static_cast<int16_t>(n - 1);
    refreshBudgetTotals(b);
    return true;
}

void clearBudgetItems(Budget& b) {
    for (int i = 0; i < kBudgetItems; ++i)
        clearItem(b, static_cast<std::size_t>(i));
    b.item_count = 0;
    refreshBudgetTotals(b);
}

std::string defaultBudgetName(int budget) {
    return "Budget " + std::to_string(budget + 1);
}

MaybeRefusal storeBudget(Scenario& s, int budget, const Budget& edited, const BudgetForm& f) {
    if (budget < 0 || budget >= kMaxBudgets)
        return std::nullopt;
    Budget b = edited;
    b.name.set(f.name, kMaxBudgetNameChars);
    if (b.name.empty())
        b.name.set(defaultBudgetName(budget));

    // An inactive budget may keep the empty ages of a new one while its items are gathered; the ages
    // must make sense once it is spent.
    int ages[2] = {0, 0};
    const std::pair<const std::string*, const FieldLimits*> fields[] = {
        {&f.start_age, &kBudgetStartAgeLimits}, {&f.end_age, &kBudgetEndAgeLimits}};
    for (int i = 0; i < 2; ++i) {
        const auto& [text, limits] = fields[i];
        const BudgetField field = i == 0 ? BudgetField::StartAge : BudgetField::EndAge;
        if (f.active) {
            FieldCheck c = check_field(*text, *limits);
            if (!c.ok)
                return fieldRefusal(std::move(c.refusal), field);
            ages[i] = c.whole;
        } else {
            // An inactive budget's ages are not checked, but text that is no number is still refused.
            const std::optional<int> age = readTruncated(std::string_view(*text).substr(0, kBudgetAgeFieldChars - 1));
            if (!age)
                return fieldRefusal(check_field(*text, *limits).refusal, field);
            ages[i] = std::clamp(*age, 0, 999);
        }
    }
    if (ages[1] < ages[0])
        return fieldRefusal(makeRefusal(kBudgetEndBeforeStartText, kBudgetEndAgeLimits.caption),
                            BudgetField::EndAge);
    b.start_age = static_cast<int16_t>(ages[0]);
    b.end_age = static_cast<int16_t>(ages[1]);
    b.active = f.active ? 1 : 0;

    if (f.account_id >= 0 && inAssetAllocation(s, f.account_id))
        return fieldRefusal(makeRefusal(kAssetAllocationAccountText, kAccountWarningCaption, Icon::Warning),
                            BudgetField::Account);
    b.account_id = f.account_id >= 0 && s.find_account(f.account_id) >= 0 ? f.account_id : -1;
    refreshBudgetTotals(b);
    // The budget's event takes its ages and total, so a budget within bounds keeps its event within them.
    if (MaybeRefusal refusal = checkBudgetValues(b, budget)) {
        const BudgetField field = budgetFieldOf(*refusal);
        return fieldRefusal(std::move(*refusal), field);
    }

    const int budget_no = budget + 1;
    const int n = s.eventCount();
    if (b.active) {
        // Slot 0 counts too: in a scenario without other events that is where the budget's event lands,
        // and skipping it would add a second withdrawal for the same budget on the next OK.
        int slot = -1;
        for (int i = n - 1; i >= 0 && slot < 0; --i)
            if (isBudgetEvent(s.events[static_cast<std::size_t>(i)], budget_no))
                slot = i;
        // Refused before anything is stored: a budget that cannot have its withdrawal stays inactive.
        if (slot < 0 && n >= kMaxEvents)
            return fieldRefusal(makeRefusal(kEventTableFullText, kEventTableFullCaption, Icon::Warning),
                                BudgetField::Active);
        if (slot < 0)
            slot = s.appendEvent();
        ScenarioEvent& e = s.events[static_cast<std::size_t>(slot)];
        e.description.set(b.name.str(), kMaxEventDescriptionChars);
        e.start_age = b.start_age;
        e.end_age = b.end_age;
        e.account_id = static_cast<int16_t>(b.account_id);
        e.years = static_cast<int16_t>(b.account_id >= 0 ? kChosenAccountMarker : 0);
        e.budget_no = static_cast<int16_t>(budget_no);
        e.kind = EventKind::Withdrawal;
        e.subtype = 1;
        e.amount = b.yearly_total;
        e.work_amount = b.yearly_total;
    } else {
        for (int i = 0; i < n; ++i)
            if (isBudgetEvent(s.events[static_cast<std::size_t>(i)], budget_no)) {
                for (int k = i; k + 1 < n; ++k)
                    s.events[static_cast<std::size_t>(k)] = s.events[static_cast<std::size_t>(k + 1)];
                s.event_count = n - 1;
                s.reset_event(n - 1);
                break;
            }
    }
    s.budgets[static_cast<std::size_t>(budget)] = b;
    return std::nullopt;
}

bool writeBudgetFile(const Budget& b, const std::filesystem::path& path, Prompt& prompt) {
    removeDeadSaves(path);
    WorkFile out;
    if (!out.open(path)) {
        prompt.message(kBudgetOutputOpenText, kFileOpenErrorCaption, Icon::Error);
        return false;
    }
    std::string name = b.name.str();
    if (name.size() < 30)
        name.append(30 - name.size(), ' ');
    std::ostringstream text;
    text << itemCount(b) << '\n' << name << '\n' << ageText(b.start_age) << '\n' << ageText(b.end_age) << '\n';
    for (int i = 0; i < itemCount(b); ++i) {
        const auto k = static_cast<std::size_t>(i);
        text << b.item_name[k].str() << '\t' << formatFixed(b.item_amount[k], 6) << '\t' << b.item_monthly[k]
             << '\t' << b.item_tracked[k] << '\t' << formatFixed(b.item_inflation[k], 6) << '\n';
    }
    text << "Dooone\n";
    out.write(text.str());
    return finishWorkFile(out, prompt);
}

bool readBudgetFile(Budget& b, const std::filesystem::path& path, Prompt& prompt) {
    std::string bytes;
    const ReadStatus read = readFileCapped(path, bytes, kBudgetFileCap);
    if (read != ReadStatus::Ok) {
        prompt.message(readRefusalText(read, path, kBudgetInputOpenText), kFileOpenErrorCaption, Icon::Error);
        return false;
    }
    std::istringstream in(bytes);
    Budget read_budget = b;
    if (!parseBudgetFile(in, read_budget)) {
        prompt.message(kBudgetFileInvalidText, kBudgetFileErrorCaption, Icon::Error);
        return false;
    }
    refreshBudgetTotals(read_budget);
    // A copy file is edited by hand as often as it is written here; what no scenario file could hold is
    // refused like any other damage, with the field named.
    if (const MaybeRefusal refusal = checkBudgetValues(read_budget, -1)) {
        prompt.message(kBudgetFileInvalidText, kBudgetFileErrorCaption, Icon::Error);
        showRefusal(*refusal, prompt);
        return false;
    }
    b = read_budget;
    return true;
}

} // namespace ovalune
