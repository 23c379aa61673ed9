#pragma once
// The event table's own rules: its order, duplicating and deleting an event, which editor a row of
// the event list opens, and what an event editor is opened on. The
// event list pane only calls these; the editors implement EventEditorLauncher.

#include "core/model/event_order.h"
#include "core/model/records.h"

namespace ovalune {

struct Scenario;

// The editors a row of the event list (or the "Add Event" chooser) can open.
enum class EditorKind {
    None,
    InitialValues,
    Budget,
    MrdOptions,
    Fundamentals,
    Deposit,
    Loan,
    CreditCard,
    Mortgage,
    Transfer,
    Withdrawal,
    AssetAllocation,
};

// True for the editors that store into the current event slot and count the event in on OK.
bool writesEventSlot(EditorKind kind);

// The list row of an event that has no row of its own in the event list (an asset-allocation option
// that writes nothing).
inline constexpr int16_t kNoListRow = 1000;

// The event behind a row of the event list: the event whose headline is on that row, or, for a
// detail row, the event of the nearest headline above it. Returns -1 for row 0 (the initial rates),
// for rows at or past `row_count` and when no event has a row.
int eventOfListRow(const Scenario& s, int row, int row_count);

// What opening a row means.
struct EditorTarget {
    EditorKind kind = EditorKind::None;
    int budget_no = 0;          // the budget editor's budget, 1..5
    int event = -1;            // the event's index; -1 for the initial values and for no event
    bool project_after = false; // a budget withdrawal's budget is projected as soon as its editor closes
};

// The editor of one event, by its kind. A budget number outside 1..5 opens nothing, so no editor is
// ever handed a budget the scenario does not have.
EditorTarget editorForEvent(const ScenarioEvent& e);
// The editor of list row `row` of a list of `rowCount` rows: row 0 is the initial values; a detail row
// opens the event of the headline above it; a row that maps to no event opens nothing.
EditorTarget editorForRow(const Scenario& s, int row, int rowCount);

// What an editor is opened on, handed to it rather than left in the scenario for it to find.
struct EditTarget {
    // The event slot a slot editor stores into: an existing event's, or the one after the last event.
    int slot = 0;
    // A new event: the editor resets the slot and fills in its own defaults. An existing one: the
    // editor shows the slot's values.
    bool isNew = true;
    // The budget editor's budget, 1..5; 0 for every other editor.
    int budget = 0;

    static EditTarget newEvent(int slot) { return {slot, true, 0}; }
    static EditTarget existing(int slot) { return {slot, false, 0}; }
    static EditTarget ofBudget(int budget) { return {0, false, budget}; }
};

// Opens event editors. The desktop program's editors implement it; tests script the answer.
class EventEditorLauncher {
public:
    virtual ~EventEditorLauncher() = default;
    // Opens the editor of `kind` modally on `target` and returns true when it closed with OK. A slot
    // editor's OK stores into the target's slot and increments the event count.
    virtual bool openEditor(EditorKind kind, const EditTarget& target) = 0;
    // Whether the editor of `kind` exists in this program; rows whose editor does not are not offered.
    virtual bool canOpen(EditorKind) const { return true; }
};

// Distributions and the asset-allocation option follow their settings, and a budget withdrawal
// follows its budget: none of them may be copied.
bool canDuplicateEvent(const Scenario& s, int index);
// Copies event `index` into the slot after the last event and counts it in. Returns the new slot, or
// -1 when the event may not be copied or the table is full.
int duplicateEvent(Scenario& s, int index);

struct DeleteResult {
    bool deleted = false;
    int budget_deactivated = 0;         // 1..5: this budget became inactive (its menu needs refreshing)
    bool asset_allocation_freed = false; // the asset-allocation options may be chosen again
};
// Removes event `index`: later events move down one slot and the freed last slot is emptied.
// Distributions are never removed here. Removing a budget withdrawal makes its budget inactive;
// removing the asset-allocation option turns the method off.
DeleteResult delete_event(Scenario& s, int index);

// open_event's modes.
inline constexpr int kOpenEdit = 0;
inline constexpr int kOpenCopy = 2;

struct OpenResult {
    int row = 0;               // the row; 0 when nothing was done; -1 when no row was selected
    bool opened = false;       // an editor was opened (row 0 opens one too)
    bool accepted = false;     // the editor closed with OK
    bool project_after = false; // see EditorTarget
};

// Opens list row `row` (-1: none selected) in its editor, or with kOpenCopy first duplicates its
// event and opens the original: OK keeps both, Cancel deletes the original again, which leaves the
// copy in its place. A slot editor is opened on the event as an existing one; its increment of the
// event count is undone afterwards.
OpenResult open_event(Scenario& s, int row, int rowCount, int mode, EventEditorLauncher& launcher);
// Event `index` in its editor, as a double-click on a schedule line names it: the same protocol as
// Edit on its row. `row` stays 0: a schedule line has no list row.
OpenResult editEvent(Scenario& s, int index, EventEditorLauncher& launcher);
// "Delete" on list row `row`; row 0 and rows that map to no event do nothing.
DeleteResult deleteEventRow(Scenario& s, int row, int rowCount);

enum class AddResult { Accepted, Cancelled, TableFull, NotAnEventEditor };
// A new event: the editor of `kind` is opened on the slot after the last event, as a new one.
// A full table opens nothing.
AddResult addEvent(Scenario& s, EditorKind kind, EventEditorLauncher& launcher);

} // namespace ovalune
