// The budget editor's rules: the item list, the one withdrawal event of an active budget, and the copy
// file that Paste All must only take whole.

#include "core/model/budget_rules.h"
#include "core/model/cash_flow_forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ovalune;

namespace {

BudgetItemForm item(const char* name, const char* amount, bool monthly = false, const char* inflation = "3") {
    BudgetItemForm f;
    f.name = name;
    f.amount = amount;
    f.inflation = inflation;
    f.monthly = monthly;
    return f;
}

BudgetForm activeForm(const char* name = "Living", const char* start = "65", const char* end = "90") {
    BudgetForm f;
    f.name = name;
    f.start_age = start;
    f.end_age = end;
    f.active = true;
    return f;
}

int budgetEvents(const Scenario& s, int budget_no) {
    int n = 0;
    for (int i = 0; i < s.eventCount(); ++i)
        n += s.events[static_cast<std::size_t>(i)].kind == EventKind::Withdrawal &&
             s.events[static_cast<std::size_t>(i)].budget_no == budget_no;
    return n;
}

std::filesystem::path tempFile(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

} // namespace

TEST(BudgetItems, MonthlyAmountCountsTwelveTimesInTheYearlyTotal) {
    Budget b;
    ASSERT_TRUE(enterBudgetItem(b, item("Rent", "100", true)).changed);
    ASSERT_TRUE(enterBudgetItem(b, item("Car", "500")).changed);
    EXPECT_FLOAT_EQ(b.item_yearly[0], 1200.0f);
    EXPECT_FLOAT_EQ(b.item_current[0], 1200.0f);
    EXPECT_FLOAT_EQ(b.item_yearly[1], 500.0f);
    EXPECT_FLOAT_EQ(b.yearly_total, 1700.0f);
}

TEST(BudgetItems, NameMatchingInItsFirst19CharactersReplacesTheItem) {
    Budget b;
    enterBudgetItem(b, item("Insurance for the ho", "100"));
    enterBudgetItem(b, item("Food", "50"));
    // Typed names are cut to 19 characters, so a longer variant names the same item.
    ASSERT_TRUE(enterBudgetItem(b, item("Insurance for the house", "300")).changed);
    EXPECT_EQ(b.item_count, 2);
    EXPECT_EQ(b.item_name[0].str(), "Insurance for the h");
    EXPECT_FLOAT_EQ(b.item_amount[0], 300.0f);
    // The match is case-sensitive: "food" is a new item.
    enterBudgetItem(b, item("food", "1"));
    EXPECT_EQ(b.item_count, 3);
}

TEST(BudgetItems, EmptyNameDoesNothingAndAFullBudgetIsRefused) {
    Budget b;
    EXPECT_FALSE(enterBudgetItem(b, item("", "100")).changed);
    EXPECT_EQ(b.item_count, 0);
    for (int i = 0; i < kBudgetItems; ++i)
        enterBudgetItem(b, item(("Item " + std::to_string(i)).c_str(), "1"));
    ASSERT_EQ(b.item_count, kBudgetItems);
    const Budget before = b;
    const ItemResult r = enterBudgetItem(b, item("Item 3", "99"));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->message, kBudgetFullText);
    EXPECT_EQ(r.refusal->caption, kBudgetWarningCaption);
    EXPECT_EQ(b, before);
}

TEST(BudgetItems, DeleteMovesLaterItemsUpAndSortIgnoresCase) {
    Budget b;
    enterBudgetItem(b, item("rent", "1"));
    enterBudgetItem(b, item("Car", "2"));
    enterBudgetItem(b, item("boat", "3", true));
    sortBudgetItems(b);
    EXPECT_EQ(b.item_name[0].str(), "boat");
    EXPECT_EQ(b.item_monthly[0], 1);
    EXPECT_EQ(b.item_name[1].str(), "Car");
    EXPECT_EQ(b.item_name[2].str(), "rent");
    EXPECT_FALSE(deleteBudgetItem(b, "nothing"));
    EXPECT_TRUE(deleteBudgetItem(b, "boat"));
    EXPECT_EQ(b.item_count, 2);
    EXPECT_EQ(b.item_name[0].str(), "Car");
    EXPECT_FLOAT_EQ(b.yearly_total, 3.0f);
    EXPECT_TRUE(b.item_name[2].empty());
    clearBudgetItems(b);
    EXPECT_EQ(b.item_count, 0);
    EXPECT_FLOAT_EQ(b.yearly_total, 0.0f);
}

TEST(BudgetEvent, ActivatingTwiceKeepsOneEventAndDeactivatingRemovesIt) {
    for (int others : {0, 1}) {
        SCOPED_TRACE(others);
        Scenario s;
        for (int i = 0; i < others; ++i)
            s.appendEvent();
        Budget b = s.budgets[1];
        enterBudgetItem(b, item("Rent", "100", true));
        ASSERT_FALSE(storeBudget(s, 1, b, activeForm()));
        ASSERT_FALSE(storeBudget(s, 1, s.budgets[1], activeForm("Living", "66", "91")));
        EXPECT_EQ(s.event_count, others + 1);
        ASSERT_EQ(budgetEvents(s, 2), 1);
        const ScenarioEvent& e = s.events[static_cast<std::size_t>(others)];
        EXPECT_EQ(e.subtype, 1);
        EXPECT_EQ(e.description.str(), "Living");
        EXPECT_FLOAT_EQ(e.start_age, 66.0f);
        EXPECT_FLOAT_EQ(e.end_age, 91.0f);
        EXPECT_FLOAT_EQ(e.amount, 1200.0f);
        EXPECT_FLOAT_EQ(e.work_amount, 1200.0f);
        EXPECT_EQ(e.account_id, -1);
        EXPECT_EQ(e.years, 0);
        EXPECT_EQ(s.budgets[1].active, 1);

        BudgetForm off = activeForm();
        off.active = false;
        ASSERT_FALSE(storeBudget(s, 1, s.budgets[1], off));
        EXPECT_EQ(s.event_count, others);
        EXPECT_EQ(budgetEvents(s, 2), 0);
        EXPECT_EQ(s.events[static_cast<std::size_t>(others)].kind, EventKind::Empty);
        EXPECT_EQ(s.budgets[1].active, 0);
    }
}

TEST(BudgetEvent, AChosenAccountGoesToTheEventAndAnAllocatedOneIsRefused) {
    Scenario s;
    const int index = s.accountCount();
    s.accounts.records[static_cast<std::size_t>(index)].name.set("Savings");
    const int id = s.addAccountId();
    BudgetForm f = activeForm();
    f.account_id = id;
    ASSERT_FALSE(storeBudget(s, 0, s.budgets[0], f));
    EXPECT_EQ(s.events[0].account_id, id);
    EXPECT_EQ(s.events[0].years, kChosenAccountMarker);
    EXPECT_EQ(s.budgets[0].account_id, id);

    s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] = 1;
    const Scenario before = s;
    const MaybeRefusal r = storeBudget(s, 0, s.budgets[0], activeForm("Other"));
    ASSERT_FALSE(r); // no account chosen: nothing to refuse
    s = before;
    const MaybeRefusal refused = storeBudget(s, 0, s.budgets[0], f);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, kAssetAllocationAccountText);
    EXPECT_EQ(refused->field, static_cast<int>(BudgetField::Account));
}

TEST(BudgetEvent, RefusalsLeaveTheScenarioUnchanged) {
    struct Case {
        const char* what;
        BudgetForm form;
        int fullTable; // events already in the table
        const char* text;
    };
    const Case cases[] = {
        {"end before start", activeForm("Late", "80", "70"), 0, kBudgetEndBeforeStartText},
        {"start age 0", activeForm("Zero", "0", "70"), 0, "This age must be between 1.0 and 120.0."},
        {"end age not a number", activeForm("X", "65", "abc"), 0, "This age must be between 1.0 and 120.0."},
        {"150 events, no event for the budget yet", activeForm(), kMaxEvents, kEventTableFullText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        for (int i = 0; i < c.fullTable; ++i)
            s.appendEvent();
        const Scenario before = s;
        const MaybeRefusal r = storeBudget(s, 0, s.budgets[0], c.form);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->message, c.text);
        EXPECT_EQ(s.event_count, before.event_count);
        EXPECT_EQ(s.budgets[0], before.budgets[0]);
        EXPECT_EQ(s.events, before.events);
    }
}

TEST(BudgetEvent, AFullTableStillUpdatesTheBudgetsOwnEvent) {
    Scenario s;
    ASSERT_FALSE(storeBudget(s, 2, s.budgets[2], activeForm()));
    while (s.appendEvent() >= 0) {
    }
    ASSERT_EQ(s.event_count, kMaxEvents);
    ASSERT_FALSE(storeBudget(s, 2, s.budgets[2], activeForm("Renamed")));
    EXPECT_EQ(s.events[0].description.str(), "Renamed");
    EXPECT_EQ(budgetEvents(s, 3), 1);
}

TEST(BudgetEvent, InactiveBudgetKeepsEmptyAgesAndAnEmptyNameFallsBackToTheDefault) {
    Scenario s;
    BudgetForm f;
    f.start_age = "  0";
    f.end_age = "  0";
    ASSERT_FALSE(storeBudget(s, 3, s.budgets[3], f));
    EXPECT_EQ(s.budgets[3].name.str(), "Budget 4");
    EXPECT_EQ(s.event_count, 0);
}

TEST(BudgetFile, CopyAndPasteCarryTheWholeBudget) {
    Budget b;
    b.name.set("Travel");
    b.start_age = 62;
    b.end_age = 80;
    enterBudgetItem(b, item("Flights", "250.5", true, "2.5"));
    BudgetItemForm tracked = item("Hotels", "3000");
    tracked.tracked = true;
    enterBudgetItem(b, tracked);
    RecordingPrompt prompt;
    const auto path = tempFile("test_budget_rules_budout.tmp");
    ASSERT_TRUE(writeBudgetFile(b, path, prompt));
    {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "2");
        std::getline(in, line);
        EXPECT_EQ(line, "Travel                        ");
        std::getline(in, line);
        EXPECT_EQ(line, " 62");
        std::getline(in, line);
        std::getline(in, line);
        EXPECT_EQ(line, "Flights\t250.500000\t1\t0\t2.500000");
    }
    Budget pasted;
    ASSERT_TRUE(readBudgetFile(pasted, path, prompt));
    EXPECT_TRUE(prompt.calls.empty());
    EXPECT_EQ(pasted, b);
    std::filesystem::remove(path);
}

// A copy file is a few hundred bytes; one of many megabytes is refused unread, not taken into memory.
TEST(BudgetFile, AFileFarPastAnyBudgetIsRefusedUnread) {
    const auto path = tempFile("test_budget_rules_huge.tmp");
    {
        std::ofstream out(path);
        out << "1\nX\n 60\n 70\nA\t1\t0\t0\t0\nDooone\n";
        out << std::string(kBudgetFileCap, ' ') << "\n";
    }
    Budget b;
    b.name.set("Kept");
    const Budget before = b;
    RecordingPrompt prompt;
    EXPECT_FALSE(readBudgetFile(b, path, prompt));
    EXPECT_EQ(b, before);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, path.string() + " is too large to be read.");
    std::filesystem::remove(path);
}

TEST(BudgetFile, AnInvalidFileLeavesTheBudgetUnchanged) {
    const char* const files[] = {
        "0\nX\n 60\n 70\nA\t1\t0\t0\t0\nDooone\n",
        "31\nX\n 60\n 70\nA\t1\t0\t0\t0\nDooone\n",
        "abc\nX\n 60\n 70\n",
        "2\nX\n 60\n 70\nA\t1\t0\t0\t0\n",   // truncated: the second item is missing
        "1\nX\n 60\n",                       // truncated in the heading
        "1\nX\n 60\n 70\nA\tten\t0\t0\t0\n", // an amount that is no number
        "1\nX\n 60\n 70\nA\t1\t0\t0\n",      // a field short
        "1\nX\nsixty\n 70\nA\t1\t0\t0\t0\n",
        "",
    };
    const auto path = tempFile("test_budget_rules_bad.tmp");
    for (const char* text : files) {
        SCOPED_TRACE(text);
        std::ofstream(path) << text;
        Budget b;
        b.name.set("Keep");
        enterBudgetItem(b, item("Rent", "900"));
        const Budget before = b;
        RecordingPrompt prompt;
        EXPECT_FALSE(readBudgetFile(b, path, prompt));
        EXPECT_EQ(b, before);
        ASSERT_EQ(prompt.calls.size(), 1u);
        EXPECT_EQ(prompt.calls[0].text, kBudgetFileInvalidText);
        EXPECT_EQ(prompt.calls[0].caption, kBudgetFileErrorCaption);
    }
    std::filesystem::remove(path);
    Budget b;
    RecordingPrompt prompt;
    EXPECT_FALSE(readBudgetFile(b, path, prompt));
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, kBudgetInputOpenText);
    EXPECT_EQ(prompt.calls[0].caption, kFileOpenErrorCaption);
}

TEST(BudgetFile, AnEarlyEndMarkCountsOnlyTheItemsRead) {
    const auto path = tempFile("test_budget_rules_early.tmp");
    std::ofstream(path) << "3\nShort\n 60\n 70\nA\t10\t1\t0\t0\nDooone\n";
    Budget b;
    for (const char* name : {"X", "Y", "Z"})
        enterBudgetItem(b, item(name, "5"));
    RecordingPrompt prompt;
    ASSERT_TRUE(readBudgetFile(b, path, prompt));
    EXPECT_EQ(b.item_count, 1);
    EXPECT_EQ(b.item_name[0].str(), "A");
    EXPECT_TRUE(b.item_name[1].empty());
    EXPECT_FLOAT_EQ(b.yearly_total, 120.0f);
    std::filesystem::remove(path);
}

// What an edit leaves in the budget is what Save writes: a value outside what a scenario file holds is
// refused while it is still in its field, and the budget stays as it was.
TEST(BudgetBounds, AnItemBeyondWhatAFileHoldsIsRefusedAtEnter) {
    struct Case {
        const char* what;
        const char* existing; // amount of an item "Rent" already there, or null
        BudgetItemForm form;
        BudgetField field;
        const char* caption;
        const char* named; // the field the message names
    };
    const Case cases[] = {
        {"amount 5e12", nullptr, item("Yacht", "5e12"), BudgetField::ItemAmount, "AMOUNT ERROR", "item_amount"},
        {"90,000,000,000 a month", nullptr, item("Yacht", "90000000000", true), BudgetField::ItemAmount,
         "AMOUNT ERROR", "item_yearly"},
        {"inflation 5000 %", nullptr, item("Yacht", "100", false, "5000"), BudgetField::ItemInflation, "RATE ERROR",
         "item_inflation"},
        {"two items past the yearly total", "600000000000", item("Yacht", "600000000000"), BudgetField::ItemAmount,
         "AMOUNT ERROR", "yearly_total"},
        {"an item replaced by one too large", "900", item("Rent", "-2e12"), BudgetField::ItemAmount, "AMOUNT ERROR",
         "item_amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Budget b;
        if (c.existing) {
            ASSERT_TRUE(enterBudgetItem(b, item("Rent", c.existing)).changed);
        }
        const Budget before = b;
        const ItemResult r = enterBudgetItem(b, c.form);
        EXPECT_FALSE(r.changed);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->field, static_cast<int>(c.field));
        EXPECT_EQ(r.refusal->caption, c.caption);
        EXPECT_NE(r.refusal->message.find(c.named), std::string::npos) << r.refusal->message;
        EXPECT_EQ(b, before);
    }
}

TEST(BudgetBounds, APastedFileBeyondWhatAFileHoldsIsRefusedWithTheField) {
    struct Case {
        const char* text;
        const char* caption;
        const char* named;
    };
    const Case cases[] = {
        {"1\nX\n 60\n 70\nYacht\t5000000000000.000000\t0\t0\t3.000000\nDooone\n", "AMOUNT ERROR", "item_amount"},
        {"1\nX\n 60\n 70\nYacht\t100000000000.000000\t1\t0\t3.000000\nDooone\n", "AMOUNT ERROR", "item_yearly"},
        {"1\nX\n 60\n 70\nYacht\t100.000000\t0\t0\t5000.000000\nDooone\n", "RATE ERROR", "item_inflation"},
        {"1\nX\n 60\n500\nYacht\t100.000000\t0\t0\t3.000000\nDooone\n", "AGE ERROR", "end_age"},
    };
    const auto path = tempFile("test_budget_rules_bounds.tmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path) << c.text;
        Budget b;
        b.name.set("Keep");
        enterBudgetItem(b, item("Rent", "900"));
        const Budget before = b;
        RecordingPrompt prompt;
        EXPECT_FALSE(readBudgetFile(b, path, prompt));
        EXPECT_EQ(b, before);
        ASSERT_EQ(prompt.calls.size(), 2u);
        EXPECT_EQ(prompt.calls[0].text, kBudgetFileInvalidText);
        EXPECT_EQ(prompt.calls[1].caption, c.caption);
        EXPECT_NE(prompt.calls[1].text.find(c.named), std::string::npos) << prompt.calls[1].text;
    }
    std::filesystem::remove(path);
}

TEST(BudgetBounds, AnInactiveBudgetsAgesStayWithinWhatAFileHolds) {
    Scenario s;
    BudgetForm f;
    f.start_age = "65";
    f.end_age = "500";
    const Scenario before = s;
    const MaybeRefusal r = storeBudget(s, 1, s.budgets[1], f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->field, static_cast<int>(BudgetField::EndAge));
    EXPECT_EQ(r->caption, "AGE ERROR");
    EXPECT_NE(r->message.find("end_age"), std::string::npos) << r->message;
    EXPECT_EQ(s.budgets, before.budgets);
}
