// The event table's rules: order, copy, delete, which editor a row opens, and the slot protocol an
// event editor relies on. The editors are scripted: an OK writes into the current slot and counts the
// event in, exactly what a real event editor does.

#include "core/model/event_table.h"
#include "core/model/scenario.h"
#include "core/output/narrative.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace ovalune;

namespace {

ScenarioEvent& addEvent(Scenario& s, int16_t kind, float start, const char* description) {
    ScenarioEvent& e = s.events[s.event_count++];
    e = ScenarioEvent{};
    e.kind = kind;
    e.start_age = start;
    e.end_age = start + 10;
    e.account_id = -1;
    e.description.set(description);
    return e;
}

std::vector<std::string> descriptions(const Scenario& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.event_count; ++i)
        out.push_back(s.events[i].description.str());
    return out;
}

// The rows the event list shows; the events' list_row values are set as a side effect.
int listRows(Scenario& s) {
    NarrativeRows rows;
    WriteScenarioNarrative(s, rows);
    return static_cast<int>(rows.rows.size());
}

// An editor that answers as told and, on OK, does what every event editor does: stores into the
// target's slot and counts the event in.
class ScriptedLauncher : public EventEditorLauncher {
public:
    explicit ScriptedLauncher(Scenario& s) : s_(s) {}

    bool openEditor(EditorKind kind, const EditTarget& target) override {
        opened.push_back(kind);
        budgets.push_back(target.budget);
        slots.push_back(target.slot);
        editingSeen.push_back(!target.isNew);
        if (answer && writesEventSlot(kind)) {
            ScenarioEvent& e = s_.events[static_cast<std::size_t>(target.slot)];
            if (target.isNew) {
                s_.reset_event(target.slot);
                e.kind = EventKind::Withdrawal;
            }
            e.description.set(newDescription);
            ++s_.event_count;
        }
        if (onOpen)
            onOpen();
        return answer;
    }
    bool canOpen(EditorKind kind) const override {
        return std::find(missing.begin(), missing.end(), kind) == missing.end();
    }

    bool answer = true;
    std::string newDescription = "Edited";
    std::vector<EditorKind> missing;
    std::function<void()> onOpen;
    std::vector<EditorKind> opened;
    std::vector<int> budgets;
    std::vector<int> slots;
    std::vector<bool> editingSeen;

private:
    Scenario& s_;
};

// Apple deposit 60, Car withdrawal 70, an MRD at 70, the asset-allocation option at 65 (method 1),
// a budget withdrawal of budget 2 at 62.
Scenario mixedScenario() {
    Scenario s;
    addEvent(s, EventKind::Deposit, 60, "Apple").amount = 100;
    addEvent(s, EventKind::Withdrawal, 70, "Car").amount = 200;
    ScenarioEvent& mrd =
        addEvent(s, EventKind::Mrd, 70, "IRA -- MRD withdrawal option in effect using Table 1.");
    mrd.option = 1;
    mrd.end_age = 120;
    addEvent(s, EventKind::AssetAllocation, 65, "Asset allocation withdrawal option in effect.").end_age =
        120;
    s.accounts.aa_method = 1;
    ScenarioEvent& b = addEvent(s, EventKind::Withdrawal, 62, "Budget 2");
    b.subtype = 1;
    b.budget_no = 2;
    s.budgets[1].active = 1;
    sort_events(s);
    return s;
}

int indexOf(const Scenario& s, const std::string& description) {
    for (int i = 0; i < s.event_count; ++i)
        if (s.events[i].description.str() == description)
            return i;
    return -1;
}

int rowOf(const Scenario& s, const std::string& description) {
    return s.events[indexOf(s, description)].list_row;
}

} // namespace

// ---- order --------------------------------------------------------------------------------------

struct SortCase {
    const char* name;
    std::vector<std::tuple<int16_t, float, const char*>> events; // kind, start age, description
    std::vector<std::string> expected;
};

class EventOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(EventOrder, ByStartAgeKindThenDescription) {
    Scenario s;
    for (const auto& [kind, age, text] : GetParam().events)
        addEvent(s, kind, age, text);
    sort_events(s);
    EXPECT_EQ(descriptions(s), GetParam().expected);
}

const SortCase kSortCases[] = {
    {"same age and kind by description, an earlier age first",
     {{EventKind::Withdrawal, 65, "Car"},
      {EventKind::Withdrawal, 65, "Boat"},
      {EventKind::Withdrawal, 64, "Zebra"}},
     {"Zebra", "Boat", "Car"}},
    {"a deposit before a withdrawal of the same age whatever the descriptions",
     {{EventKind::Withdrawal, 65, "Apple"}, {EventKind::Deposit, 65, "Zebra"}},
     {"Zebra", "Apple"}},
    {"a distribution before every other kind of its age",
     {{EventKind::Fundamentals, 70, "A rate"},
      {EventKind::Withdrawal, 70, "Car"},
      {EventKind::Mrd, 70, "IRA -- MRD"},
      {EventKind::Deposit, 69, "Early"}},
     {"Early", "IRA -- MRD", "A rate", "Car"}},
    {"budget lines come before distributions",
     {{EventKind::Mrd, 70, "A"}, {EventKind::BudgetLine, 70, "B"}},
     {"B", "A"}},
    {"descriptions compare by byte, capitals first",
     {{EventKind::Deposit, 50, "apple"}, {EventKind::Deposit, 50, "Zoo"}, {EventKind::Deposit, 50, "Apple"}},
     {"Apple", "Zoo", "apple"}},
};

std::string caseName(const ::testing::TestParamInfo<SortCase>& p) {
    std::string n = p.param.name;
    std::replace_if(
        n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, EventOrder, ::testing::ValuesIn(kSortCases), caseName);

TEST(EventOrder, LeavesSlotsPastTheCountAlone) {
    Scenario s;
    addEvent(s, EventKind::Deposit, 60, "B");
    addEvent(s, EventKind::Deposit, 50, "A");
    s.events[2].description.set("Z");
    s.events[2].start_age = 1; // a stale slot, not counted
    sort_events(s);
    EXPECT_EQ(descriptions(s), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(s.events[2].description.str(), "Z");
}

// ---- which editor a row opens ----------------------------------------------------------------------

TEST(EditorForEvent, ByKind) {
    struct {
        int16_t kind;
        int16_t inflate, subtype, budget_no, one_time;
        EditorKind editor;
        int budgetNo;
        bool projectAfter;
    } cases[] = {
        {EventKind::BudgetLine, 0, 0, 0, 3, EditorKind::Budget, 3, false},
        {EventKind::BudgetLine, 0, 0, 0, 6, EditorKind::None, 0, false}, // no budget 6
        {EventKind::Mrd, 0, 0, 0, 0, EditorKind::MrdOptions, 0, false},
        {EventKind::Fundamentals, 0, 0, 0, 0, EditorKind::Fundamentals, 0, false},
        {EventKind::Deposit, 0, 0, 0, 0, EditorKind::Deposit, 0, false},
        {EventKind::Loan, kCreditCardMarker, 0, 0, 0, EditorKind::CreditCard, 0, false},
        {EventKind::Loan, 1, 0, 0, 0, EditorKind::Loan, 0, false},
        {EventKind::Mortgage, 0, 0, 0, 0, EditorKind::Mortgage, 0, false},
        {EventKind::Transfer, 0, 0, 0, 0, EditorKind::Transfer, 0, false},
        {EventKind::Withdrawal, 0, 1, 4, 0, EditorKind::Budget, 4, true},
        {EventKind::Withdrawal, 0, 1, 0, 0, EditorKind::None, 0, false}, // a budget withdrawal of no budget
        {EventKind::Withdrawal, 0, 0, 4, 0, EditorKind::Withdrawal, 0, false},
        {EventKind::AssetAllocation, 0, 0, 0, 0, EditorKind::AssetAllocation, 0, false},
        {EventKind::Empty, 0, 0, 0, 0, EditorKind::None, 0, false},
        {0, 0, 0, 0, 0, EditorKind::None, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " subtype " << c.subtype);
        ScenarioEvent e;
        e.kind = c.kind;
        e.inflate = c.inflate;
        e.subtype = c.subtype;
        e.budget_no = c.budget_no;
        e.one_time = c.one_time;
        const EditorTarget t = editorForEvent(e);
        EXPECT_EQ(t.kind, c.editor);
        EXPECT_EQ(t.budget_no, c.budgetNo);
        EXPECT_EQ(t.project_after, c.projectAfter);
    }
}

TEST(EditorForRow, DetailRowsBelongToTheHeadlineAbove) {
    // Rows: 0 initial rates; 1 Pay (deposit, two detail rows: 2, 3); 4 Car (withdrawal, one detail: 5).
    Scenario s;
    ScenarioEvent& d = addEvent(s, EventKind::Deposit, 50, "Pay");
    d.adjust_rate = 2;
    d.inflate = 1;
    ScenarioEvent& w = addEvent(s, EventKind::Withdrawal, 60, "Car");
    w.inflate = 1;
    const int rows = listRows(s);
    ASSERT_EQ(rows, 6);
    struct {
        int row;
        EditorKind editor;
        int event;
    } cases[] = {
        {0, EditorKind::InitialValues, -1}, {1, EditorKind::Deposit, 0},    {2, EditorKind::Deposit, 0},
        {3, EditorKind::Deposit, 0},        {4, EditorKind::Withdrawal, 1}, {5, EditorKind::Withdrawal, 1},
        {6, EditorKind::None, -1},          {-1, EditorKind::None, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const EditorTarget t = editorForRow(s, c.row, rows);
        EXPECT_EQ(t.kind, c.editor);
        EXPECT_EQ(t.event, c.event);
    }
}

TEST(EditorForRow, AnEmptyListOpensNothing) {
    Scenario s;
    EXPECT_EQ(editorForRow(s, 0, 0).kind, EditorKind::None);
}

// ---- duplicate and delete ---------------------------------------------------------------------------

TEST(DuplicateEvent, CopiesTheWholeRecordAfterTheLastEvent) {
    Scenario s = mixedScenario();
    const int apple = indexOf(s, "Apple");
    const int n = s.event_count;
    EXPECT_EQ(duplicateEvent(s, apple), n);
    EXPECT_EQ(s.event_count, n + 1);
    EXPECT_EQ(s.events[n], s.events[apple]);
}

TEST(DuplicateEvent, SystemAndBudgetEventsAreNeverCopied) {
    Scenario s = mixedScenario();
    for (const char* d : {"IRA -- MRD withdrawal option in effect using Table 1.",
                          "Asset allocation withdrawal option in effect.", "Budget 2"}) {
        SCOPED_TRACE(d);
        const Scenario before = s;
        EXPECT_FALSE(canDuplicateEvent(s, indexOf(s, d)));
        EXPECT_EQ(duplicateEvent(s, indexOf(s, d)), -1);
        EXPECT_EQ(s.event_count, before.event_count);
        EXPECT_EQ(s.events, before.events);
    }
}

TEST(DuplicateEvent, AFullTableIsLeftAlone) {
    Scenario s;
    for (int i = 0; i < kMaxEvents; ++i)
        addEvent(s, EventKind::Deposit, 40, "Full");
    const Scenario before = s;
    EXPECT_TRUE(canDuplicateEvent(s, 0));
    EXPECT_EQ(duplicateEvent(s, 0), -1);
    EXPECT_EQ(s.event_count, kMaxEvents);
    EXPECT_EQ(s.events, before.events);
}

TEST(DeleteEvent, LaterEventsMoveDownAndTheFreedSlotIsEmptied) {
    Scenario s;
    addEvent(s, EventKind::Deposit, 40, "A");
    addEvent(s, EventKind::Deposit, 50, "B");
    addEvent(s, EventKind::Deposit, 60, "C");
    const DeleteResult r = delete_event(s, 0);
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.budget_deactivated, 0);
    EXPECT_FALSE(r.asset_allocation_freed);
    EXPECT_EQ(descriptions(s), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(s.events[2].kind, EventKind::Empty);
    EXPECT_TRUE(s.events[2].description.empty());
}

TEST(DeleteEvent, ABudgetWithdrawalDeactivatesItsBudget) {
    Scenario s = mixedScenario();
    s.budgets[0].active = 1;
    const DeleteResult r = delete_event(s, indexOf(s, "Budget 2"));
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.budget_deactivated, 2);
    EXPECT_EQ(s.budgets[1].active, 0);
    EXPECT_EQ(s.budgets[0].active, 1);
    EXPECT_EQ(indexOf(s, "Budget 2"), -1);
}

TEST(DeleteEvent, ABudgetWithdrawalOfNoBudgetIsStillDeleted) {
    Scenario s;
    ScenarioEvent& e = addEvent(s, EventKind::Withdrawal, 40, "Stray");
    e.subtype = 1;
    e.budget_no = 9;
    const auto budgets = s.budgets;
    const DeleteResult r = delete_event(s, 0);
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(r.budget_deactivated, 0);
    EXPECT_EQ(s.budgets, budgets);
    EXPECT_EQ(s.event_count, 0);
}

TEST(DeleteEvent, TheOnlyAssetAllocationEventTurnsTheMethodOff) {
    Scenario s = mixedScenario();
    const DeleteResult r = delete_event(s, indexOf(s, "Asset allocation withdrawal option in effect."));
    EXPECT_TRUE(r.deleted);
    EXPECT_TRUE(r.asset_allocation_freed);
    EXPECT_EQ(s.accounts.aa_method, 0);
}

TEST(DeleteEvent, ADistributionOrAMissingEventStays) {
    Scenario s = mixedScenario();
    const Scenario before = s;
    for (int index :
         {indexOf(s, "IRA -- MRD withdrawal option in effect using Table 1."), -1, s.event_count}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(delete_event(s, index).deleted);
        EXPECT_EQ(s.event_count, before.event_count);
        EXPECT_EQ(s.events, before.events);
    }
}

TEST(DeleteEventRow, RowZeroADistributionLineAndRowsPastTheListDoNothing) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    const int mrdRow = rowOf(s, "IRA -- MRD withdrawal option in effect using Table 1.");
    const Scenario before = s;
    for (int row : {0, -1, mrdRow, mrdRow + 1, rows, rows + 5}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(deleteEventRow(s, row, rows).deleted);
        EXPECT_EQ(s.events, before.events);
        EXPECT_EQ(s.event_count, before.event_count);
    }
}

TEST(DeleteEventRow, ADetailRowDeletesItsEvent) {
    Scenario s;
    addEvent(s, EventKind::Deposit, 40, "Pay").inflate = 1; // rows 1 and 2
    addEvent(s, EventKind::Deposit, 50, "Gift");
    const int rows = listRows(s);
    EXPECT_TRUE(deleteEventRow(s, 2, rows).deleted);
    EXPECT_EQ(descriptions(s), std::vector<std::string>{"Gift"});
}

// ---- opening rows: the slot protocol ----------------------------------------------------------------

TEST(OpenEvent, EditGivesTheEditorItsSlotAndTheEditingFlagThenRestoresTheCount) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    const int car = indexOf(s, "Car");
    const int n = s.event_count;
    ScriptedLauncher editor(s);
    const OpenResult r = open_event(s, s.events[car].list_row, rows, kOpenEdit, editor);
    EXPECT_EQ(r.row, s.events[car].list_row);
    EXPECT_TRUE(r.accepted);
    ASSERT_EQ(editor.opened, std::vector<EditorKind>{EditorKind::Withdrawal});
    EXPECT_EQ(editor.slots[0], car);
    EXPECT_TRUE(editor.editingSeen[0]);
    EXPECT_EQ(s.event_count, n);
    EXPECT_EQ(s.events[car].description.str(), "Edited");
}

TEST(OpenEvent, RowZeroOpensTheInitialValues) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    ScriptedLauncher editor(s);
    const OpenResult r = open_event(s, 0, rows, kOpenEdit, editor);
    EXPECT_EQ(r.row, 0);
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(editor.opened, std::vector<EditorKind>{EditorKind::InitialValues});
}

TEST(OpenEvent, ABudgetWithdrawalOpensItsBudgetAndAsksForAProjection) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    ScriptedLauncher editor(s);
    // The budget editor takes the withdrawal away when the budget is turned off: that must stand.
    editor.onOpen = [&] { delete_event(s, indexOf(s, "Budget 2")); };
    const int n = s.event_count;
    const OpenResult r = open_event(s, rowOf(s, "Budget 2"), rows, kOpenEdit, editor);
    EXPECT_TRUE(r.project_after);
    EXPECT_EQ(editor.opened, std::vector<EditorKind>{EditorKind::Budget});
    EXPECT_EQ(editor.budgets[0], 2);
    EXPECT_EQ(s.event_count, n - 1);
}

TEST(OpenEvent, NoSelectionAnswersMinusOneAndAMissingEditorZero) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    ScriptedLauncher editor(s);
    EXPECT_EQ(open_event(s, -1, rows, kOpenEdit, editor).row, -1);
    EXPECT_EQ(open_event(s, rows, rows, kOpenEdit, editor).row, 0);
    EXPECT_FALSE(open_event(s, rows, rows, kOpenEdit, editor).opened);
    editor.missing = {EditorKind::Deposit};
    EXPECT_EQ(open_event(s, rowOf(s, "Apple"), rows, kOpenEdit, editor).row, 0);
    EXPECT_TRUE(editor.opened.empty());
}

TEST(OpenEvent, CopyThenCancelLeavesTheSameSetOfEvents) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    const Scenario before = s;
    ScriptedLauncher editor(s);
    editor.answer = false;
    const OpenResult r = open_event(s, rowOf(s, "Car"), rows, kOpenCopy, editor);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(editor.opened, std::vector<EditorKind>{EditorKind::Withdrawal});
    EXPECT_EQ(s.event_count, before.event_count);
    sort_events(s);
    EXPECT_EQ(descriptions(s), descriptions(before));
    EXPECT_EQ(s.events[indexOf(s, "Car")].amount, 200);
}

TEST(OpenEvent, CopyThenOkKeepsBoth) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    const int car = indexOf(s, "Car");
    const int n = s.event_count;
    ScriptedLauncher editor(s);
    editor.newDescription = "Truck";
    open_event(s, s.events[car].list_row, rows, kOpenCopy, editor);
    EXPECT_EQ(editor.slots, std::vector<int>{car}); // the row still names the original
    EXPECT_EQ(s.event_count, n + 1);
    EXPECT_EQ(s.events[car].description.str(), "Truck");
    EXPECT_EQ(s.events[n].description.str(), "Car");
    EXPECT_EQ(s.events[n].amount, 200);
}

TEST(OpenEvent, CopyDoesNothingOnRowsThatMayNotBeCopied) {
    Scenario s = mixedScenario();
    const int rows = listRows(s);
    const Scenario before = s;
    ScriptedLauncher editor(s);
    for (int row : {0, rowOf(s, "IRA -- MRD withdrawal option in effect using Table 1."),
                    rowOf(s, "Asset allocation withdrawal option in effect."), rowOf(s, "Budget 2")}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(open_event(s, row, rows, kOpenCopy, editor).row, 0);
    }
    EXPECT_TRUE(editor.opened.empty());
    EXPECT_EQ(s.events, before.events);
    EXPECT_EQ(s.event_count, before.event_count);
}

TEST(OpenEvent, CopyAtCapacityDoesNothing) {
    Scenario s;
    for (int i = 0; i < kMaxEvents; ++i)
        addEvent(s, EventKind::Deposit, 40, "Full");
    const int rows = listRows(s);
    const Scenario before = s;
    ScriptedLauncher editor(s);
    EXPECT_EQ(open_event(s, 1, rows, kOpenCopy, editor).row, 0);
    EXPECT_TRUE(editor.opened.empty());
    EXPECT_EQ(s.event_count, kMaxEvents);
    EXPECT_EQ(s.events, before.events);
}

TEST(EditEvent, AScheduleLineOpensItsEventWithTheSameProtocol) {
    Scenario s = mixedScenario();
    const int car = indexOf(s, "Car");
    const int n = s.event_count;
    ScriptedLauncher editor(s);
    const OpenResult r = editEvent(s, car, editor);
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(editor.slots, std::vector<int>{car});
    EXPECT_EQ(editor.editingSeen, std::vector<bool>{true});
    EXPECT_EQ(s.event_count, n);
    EXPECT_EQ(s.events[car].description.str(), "Edited");

    for (int index : {-1, n, kMaxEvents}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(editEvent(s, index, editor).opened);
    }
    EXPECT_EQ(editor.opened.size(), 1u);
}

// The mortgage editor's refinance appends the refinanced mortgage and then closes as cancelled; the count
// restored after an edit must not take that event away again.
TEST(EditEvent, AnEventAddedByACancelledEditorStays) {
    Scenario s = mixedScenario();
    const int car = indexOf(s, "Car");
    const int n = s.event_count;
    ScriptedLauncher editor(s);
    editor.answer = false;
    editor.onOpen = [&s] { s.events[static_cast<std::size_t>(s.appendEvent())].kind = EventKind::Mortgage; };
    const OpenResult r = editEvent(s, car, editor);
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(s.event_count, n + 1);
    EXPECT_EQ(s.events[static_cast<std::size_t>(n)].kind, EventKind::Mortgage);
}

TEST(AddEvent, TheEditorFillsTheSlotAfterTheLastEvent) {
    Scenario s = mixedScenario();
    const int n = s.event_count;
    ScriptedLauncher editor(s);
    editor.newDescription = "New";
    EXPECT_EQ(addEvent(s, EditorKind::Deposit, editor), AddResult::Accepted);
    EXPECT_EQ(editor.slots, std::vector<int>{n});
    EXPECT_FALSE(editor.editingSeen[0]);
    EXPECT_EQ(s.event_count, n + 1);
    EXPECT_EQ(s.events[n].description.str(), "New");

    editor.answer = false;
    EXPECT_EQ(addEvent(s, EditorKind::Loan, editor), AddResult::Cancelled);
    EXPECT_EQ(s.event_count, n + 1);
}

TEST(AddEvent, AFullTableOrANonEventEditorOpensNothing) {
    Scenario s;
    ScriptedLauncher editor(s);
    EXPECT_EQ(addEvent(s, EditorKind::Budget, editor), AddResult::NotAnEventEditor);
    for (int i = 0; i < kMaxEvents; ++i)
        addEvent(s, EventKind::Deposit, 40, "Full");
    EXPECT_EQ(addEvent(s, EditorKind::Deposit, editor), AddResult::TableFull);
    EXPECT_TRUE(editor.opened.empty());
    EXPECT_EQ(s.event_count, kMaxEvents);
}
