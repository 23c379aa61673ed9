#include "core/model/event_table.h"

#include "core/model/scenario.h"

#include <algorithm>
#include <utility>

namespace ovalune {

namespace {

bool isBudgetNo(int n) {
    return n >= 1 && n <= kMaxBudgets;
}

bool isBudgetWithdrawal(const ScenarioEvent& e) {
    return e.kind == EventKind::Withdrawal && e.subtype == 1;
}

} // namespace

bool writesEventSlot(EditorKind kind) {
    switch (kind) {
    case EditorKind::Fundamentals:
    case EditorKind::Deposit:
    case EditorKind::Loan:
    case EditorKind::CreditCard:
    case EditorKind::Mortgage:
    case EditorKind::Transfer:
    case EditorKind::Withdrawal:
        return true;
    default:
        return false;
    }
}

EditorTarget editorForEvent(const ScenarioEvent& e) {
    EditorTarget t;
    switch (e.kind) {
    case EventKind::BudgetLine:
        if (isBudgetNo(e.one_time)) {
            t.kind = EditorKind::Budget;
            t.budget_no = e.one_time;
        }
        break;
    case EventKind::Mrd:
        t.kind = EditorKind::MrdOptions;
        break;
    case EventKind::Fundamentals:
        t.kind = EditorKind::Fundamentals;
        break;
    case EventKind::Deposit:
        t.kind = EditorKind::Deposit;
        break;
    case EventKind::Loan:
        t.kind = e.isCreditCard() ? EditorKind::CreditCard : EditorKind::Loan;
        break;
    case EventKind::Mortgage:
        t.kind = EditorKind::Mortgage;
        break;
    case EventKind::Transfer:
        t.kind = EditorKind::Transfer;
        break;
    case EventKind::Withdrawal:
        if (!isBudgetWithdrawal(e)) {
            t.kind = EditorKind::Withdrawal;
        } else if (isBudgetNo(e.budget_no)) {
            t.kind = EditorKind::Budget;
            t.budget_no = e.budget_no;
            t.project_after = true;
        }
        break;
    case EventKind::AssetAllocation:
        t.kind = EditorKind::AssetAllocation;
        break;
    default:
        break;
    }
    return t;
}

EditorTarget editorForRow(const Scenario& s, int row, int rowCount) {
    if (row == 0 && rowCount > 0) {
        EditorTarget t;
        t.kind = EditorKind::InitialValues;
        return t;
    }
    const int i = eventOfListRow(s, row, rowCount);
    if (i < 0)
        return {};
    EditorTarget t = editorForEvent(s.events[i]);
    if (t.kind != EditorKind::None)
        t.event = i;
    return t;
}

bool canDuplicateEvent(const Scenario& s, int index) {
    if (index < 0 || index >= s.eventCount())
        return false;
    const ScenarioEvent& e = s.events[index];
    return e.kind != EventKind::Mrd && e.kind != EventKind::AssetAllocation && !isBudgetWithdrawal(e);
}

int duplicateEvent(Scenario& s, int index) {
    if (!canDuplicateEvent(s, index) || s.event_count >= kMaxEvents)
        return -1;
    const int slot = s.event_count;
    s.events[slot] = s.events[index];
    ++s.event_count;
    return slot;
}

DeleteResult delete_event(Scenario& s, int index) {
    DeleteResult r;
    const int n = s.eventCount();
    if (index < 0 || index >= n)
        return r;
    const ScenarioEvent& e = s.events[index];
    if (e.kind == EventKind::Mrd)
        return r;
    if (isBudgetWithdrawal(e) && isBudgetNo(e.budget_no)) {
        s.budgets[e.budget_no - 1].active = 0;
        r.budget_deactivated = e.budget_no;
    }
    if (e.kind == EventKind::AssetAllocation) {
        s.accounts.aa_method = 0;
        r.asset_allocation_freed = true;
    }
    for (int i = index; i + 1 < n; ++i)
        s.events[i] = s.events[i + 1];
    s.event_count = n - 1;
    s.reset_event(n - 1);
    r.deleted = true;
    return r;
}

namespace {

// An existing event (or a setting) in its editor. A slot editor counts in only a new event; the count
// is put back afterwards all the same, so an editor that counted an edited event again cannot leave an
// empty slot counted.
bool openEditorOn(Scenario& s, const EditorTarget& target, EventEditorLauncher& launcher) {
    const int savedCount = s.event_count;
    const bool accepted =
        launcher.openEditor(target.kind, EditTarget{std::max(target.event, 0), false, target.budget_no});
    // Other editors (a budget that adds or removes its withdrawal) change the count for real. A slot
    // editor counts in only on OK; a cancelled one may still have added an event of its own (the
    // mortgage editor's refinance), which must stay.
    if (writesEventSlot(target.kind) && accepted)
        s.event_count = savedCount;
    return accepted;
}

} // namespace

OpenResult open_event(Scenario& s, int row, int rowCount, int mode, EventEditorLauncher& launcher) {
    OpenResult r;
    if (row < 0) {
        r.row = -1;
        return r;
    }
    const EditorTarget target = editorForRow(s, row, rowCount);
    if (target.kind == EditorKind::None || !launcher.canOpen(target.kind))
        return r;

    int copy = -1;
    if (mode == kOpenCopy) {
        if (target.event < 0)
            return r;
        copy = duplicateEvent(s, target.event);
        if (copy < 0)
            return r;
    }

    r.opened = true;
    r.accepted = openEditorOn(s, target, launcher);
    if (copy >= 0 && !r.accepted)
        delete_event(s, target.event);
    r.row = row;
    r.project_after = target.project_after;
    return r;
}

OpenResult editEvent(Scenario& s, int index, EventEditorLauncher& launcher) {
    OpenResult r;
    if (index < 0 || index >= s.eventCount())
        return r;
    EditorTarget target = editorForEvent(s.events[index]);
    if (target.kind == EditorKind::None || !launcher.canOpen(target.kind))
        return r;
    target.event = index;
    r.opened = true;
    r.accepted = openEditorOn(s, target, launcher);
    r.project_after = target.project_after;
    return r;
}

DeleteResult deleteEventRow(Scenario& s, int row, int rowCount) {
    if (row <= 0)
        return {};
    return delete_event(s, eventOfListRow(s, row, rowCount));
}

AddResult addEvent(Scenario& s, EditorKind kind, EventEditorLauncher& launcher) {
    if (!writesEventSlot(kind))
        return AddResult::NotAnEventEditor;
    if (s.eventCount() >= kMaxEvents)
        return AddResult::TableFull;
    s.event_count = s.eventCount();
    return launcher.openEditor(kind, EditTarget::newEvent(s.event_count)) ? AddResult::Accepted
                                                                          : AddResult::Cancelled;
}

int eventOfListRow(const Scenario& s, int row, int row_count) {
    if (row <= 0 || row >= row_count)
        return -1;
    const int n = s.eventCount();
    // The nearest headline at or above the row. An event without a row of its own (an asset-allocation
    // option that writes nothing) keeps 1000 and is never chosen, so it cannot swallow the rows of the
    // events after it.
    int best = -1;
    int bestRow = -1;
    for (int i = 0; i < n; ++i) {
        const int r = s.events[i].list_row;
        if (r < 1 || r == kNoListRow || r > row)
            continue;
        if (r > bestRow) {
            best = i;
            bestRow = r;
        }
    }
    return best;
}

} // namespace ovalune
