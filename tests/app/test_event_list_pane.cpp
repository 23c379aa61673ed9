// The scenario tab's event list driven as a user would: rows, Delete, Copy and Edit through a
// scripted editor, the "Add Event" chooser.
#include "app/editors/add_event_chooser.h"
#include "app/editors/event_list_pane.h"
#include "core/model/event_table.h"
#include "core/model/json_form.h"
#include "core/output/narrative.h"
#include "test_shell.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// An editor that answers as told; its OK stores into the target's slot and counts the event in, as
// every event editor does.
class ScriptedLauncher : public EventEditorLauncher {
public:
    // Holds a reference to the scenario, which must outlive this launcher.
    explicit ScriptedLauncher(Scenario& s) : s_(s) {}
    // Records the kind, budget, slot and whether the target was an existing event on every call,
    // even when it answers Cancel or the kind writes no event slot. The tests read these records
    // in call order.
    bool openEditor(EditorKind kind, const EditTarget& target) override {
        opened.push_back(kind);
        budgets.push_back(target.budget);
        slotsSeen.push_back(target.slot);
        editingSeen.push_back(!target.isNew);
        // Only an OK for a kind that writes an event slot changes the scenario. Cancel leaves it
        // exactly as the pane left it.
        if (answer && writesEventSlot(kind)) {
            // The slot is used as an index, so it must be non-negative and below the table size.
            ScenarioEvent& e = s_.events[static_cast<std::size_t>(target.slot)];
            // A new slot is cleared first, then given a deposit at age 40, so the pane has a
            // complete event to list.
            if (target.isNew) {
                s_.reset_event(target.slot);
                e.kind = EventKind::Deposit;
                e.start_age = 40;
            }
            e.description.set(description);
            // The tests check the count against this increment: after an edit it must equal the
            // count before, and after a copy or a new event it must be one higher.
            ++s_.event_count;
        }
        return answer;
    }
    // False plays the part of Cancel.
    bool answer = true;
    // The text written on OK. The tests look rows up by it, so each test sets a distinct one.
    std::string description = "Edited";
    std::vector<EditorKind> opened;
    std::vector<int> budgets;
    std::vector<int> slotsSeen;
    std::vector<bool> editingSeen;

private:
    Scenario& s_;
};

// EXAMPLE3: distributions of tables 1 and 2, a budget withdrawal, a budget line, a one-time
// withdrawal "New roof" at 75.
void loadExample(TestShell& shell, const char* name = "EXAMPLE3") {
    // QFINDTESTDATA resolves the path from the test's source location and gives an empty string if
    // the file is not there.
    const QString file = QFINDTESTDATA(QString("../../examples/%1.json").arg(name));
    QVERIFY(!file.isEmpty());
    std::string error;
    // Reads the JSON into the shell's scenario. On failure the reader's error text is shown in the
    // test output.
    QVERIFY2(readScenarioJsonFile(file.toStdString(), shell.scenario(), error), error.c_str());
}

// Sorted, so two scenarios compare equal when they hold the same descriptions, whatever slots the
// events occupy.
std::vector<std::string> descriptions(const Scenario& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.event_count; ++i)
        out.push_back(s.events[i].description.str());
    std::sort(out.begin(), out.end());
    return out;
}

// The first row whose line contains `text`, or -1.
int rowWith(const EventListPane& pane, const QString& text) {
    // Matches on the whole line from LineRole, not on a single column.
    for (int r = 0; r < pane.model()->rowCount(); ++r)
        if (pane.model()->index(r, 0).data(EventListModel::LineRole).toString().contains(text))
            return r;
    return -1;
}

// The display text of one cell; column 0 is the age and column 1 the description.
QString cell(const EventListPane& pane, int row, int column) {
    return pane.model()->index(row, column).data().toString();
}

} // namespace

class TestEventListPane : public QObject {
    Q_OBJECT
private slots:
    // The expected lines come from a sorted copy, so the shell's own scenario is not reordered.
    // The pane must show those same lines, in that order, as rows.
    void rowsAreTheNarrativeWithTheAgeApart() {
        TestShell shell;
        loadExample(shell);
        Scenario copy = shell.scenario();
        sort_events(copy);
        NarrativeRows expected;
        WriteScenarioNarrative(copy, expected);

        EventListPane pane(shell);
        QCOMPARE(pane.model()->rowCount(), static_cast<int>(expected.rows.size()));
        // More than 10 rows, so the comparison covers events whose narrative runs to several
        // lines.
        QVERIFY(pane.model()->rowCount() > 10);
        QCOMPARE(pane.model()->lines(), expected.rows);
        QCOMPARE(pane.model()->headerData(0, Qt::Horizontal).toString(), QString("Age"));
        QCOMPARE(pane.model()->headerData(1, Qt::Horizontal).toString(),
                 QString("     Financial Event Description"));
        // Row 0 is the initial values line, at age 68.0.
        QCOMPARE(cell(pane, 0, 0), QString("68.0"));
        QCOMPARE(cell(pane, 0, 1), QString("Initial Rates  Tax=18.00% Inflation=2.50%"));
        const int mrd = rowWith(pane, "Single Life -- MRD");
        QCOMPARE(mrd, 1);
        // A continuation row leaves the age column blank and carries on the text in column 1.
        QCOMPARE(cell(pane, mrd + 1, 0), QString());
        QVERIFY(
            cell(pane, mrd + 1, 1).startsWith("  The funds will be transferred from the selected accounts"));
        // Nothing changed by listing it.
        QCOMPARE(shell.edited, 0);
        QVERIFY(!shell.scenario().scenarioModified);
    }

    // In a narrow window a long line scrolls sideways: no amount is shown cut.
    void noLineIsCutInANarrowWindow() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        pane.resize(360, 300);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTreeView* view = pane.widgets().view;
        // With no eliding, a long line is drawn in full and never ends in "...".
        QCOMPARE(view->textElideMode(), Qt::ElideNone);
        const QFontMetrics fm = view->fontMetrics();
        int longest = 0;
        for (int r = 0; r < pane.model()->rowCount(); ++r)
            longest = std::max(longest, fm.horizontalAdvance(cell(pane, r, 1)));
        QVERIFY(longest > view->viewport()->width()); // the example has lines wider than this window
        // A column at least as wide as the longest line, together with a scroll bar that has
        // range, means the text scrolls rather than being clipped.
        QVERIFY(view->header()->sectionSize(1) >= longest);
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        // Editing a long line from a double-click keeps the ages in view, then and after the list is
        // filled again.
        ScriptedLauncher editor(shell.scenario());
        pane.setLauncher(&editor);
        const int row = rowWith(pane, "New roof");
        // 200 px in, on the vertical centre of the "New roof" row.
        const QPoint at(200, view->visualRect(pane.model()->index(row, 1)).center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(editor.opened.size(), std::size_t{1});
        // Zero means the view is scrolled fully left, with the ages still showing.
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
    }

    // Three withdrawals added out of order. Row 0 is the initial values line, so rows 1 to 3 must
    // be Zebra at 64, then Boat and Car at 65 in order of description.
    void openingSortsByAgeKindAndDescription() {
        TestShell shell;
        Scenario& s = shell.scenario();
        for (auto [age, text] :
             {std::pair{65.0f, "Car"}, std::pair{65.0f, "Boat"}, std::pair{64.0f, "Zebra"}}) {
            ScenarioEvent& e = s.events[s.event_count++];
            e.kind = EventKind::Withdrawal;
            e.start_age = age;
            e.end_age = 80;
            e.account_id = -1;
            e.description.set(text);
        }
        EventListPane pane(shell);
        QVERIFY(cell(pane, 1, 1).startsWith("Zebra"));
        QVERIFY(cell(pane, 2, 1).startsWith("Boat"));
        QVERIFY(cell(pane, 3, 1).startsWith("Car"));
    }

    void rowsAreBandedWhenBandingIsOn() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        // Row 1 takes the shell's band colour and row 2 takes none.
        QCOMPARE(pane.model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), shell.band);
        QVERIFY(!pane.model()->index(2, 0).data(Qt::BackgroundRole).isValid());
        shell.bandingOn = false;
        // Banding is read each time data is asked for, so turning it off needs no refill.
        QVERIFY(!pane.model()->index(1, 1).data(Qt::BackgroundRole).isValid());
        // Selected text in an unfocused view stays white.
        QCOMPARE(pane.widgets().view->palette().color(QPalette::Inactive, QPalette::HighlightedText),
                 QColor(Qt::white));
    }

    void deleteRemovesTheEventAndMarksTheScenarioModifiedAndStale() {
        TestShell shell;
        loadExample(shell);
        // Cleared first so the test can see the delete set it again.
        shell.scenario().resultsStale = false;
        EventListPane pane(shell);
        const int n = shell.scenario().event_count;
        const int roof = rowWith(pane, "New roof");
        QVERIFY(roof > 0);
        // Selecting the event's detail row still enables Delete and deletes that event.
        pane.selectRow(roof + 1); // its detail row
        QVERIFY(pane.widgets().deleteButton->isEnabled());
        QTest::mouseClick(pane.widgets().deleteButton, Qt::LeftButton);
        QCOMPARE(shell.scenario().event_count, n - 1);
        QCOMPARE(rowWith(pane, "New roof"), -1);
        QVERIFY(shell.scenario().scenarioModified);
        QVERIFY(shell.scenario().resultsStale);
        QCOMPARE(shell.edited, 1);
        QCOMPARE(shell.tabs, std::vector<int>{TabScenario});
        // The delete happens without a confirmation prompt.
        QVERIFY(shell.prompt_.calls.empty()); // no question asked
    }

    void deleteDoesNothingOnRowZeroOrADistribution() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        const Scenario before = shell.scenario();
        // Row 0, the first distribution row, the row two below it, and -1 for no selection. For
        // each one, Delete is disabled and calling deleteEvent directly changes nothing.
        for (int row :
             {0, rowWith(pane, "Single Life -- MRD"), rowWith(pane, "Single Life -- MRD") + 2, -1}) {
            pane.selectRow(row);
            QVERIFY(!pane.widgets().deleteButton->isEnabled());
            pane.deleteEvent(row);
        }
        QCOMPARE(shell.scenario().event_count, before.event_count);
        QVERIFY(shell.scenario().events == before.events);
        QCOMPARE(shell.edited, 0);
        QVERIFY(shell.tabs.empty());
    }

    void deletingABudgetWithdrawalTurnsTheBudgetOff() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        QSignalSpy budgets(&pane, &EventListPane::budgetsChanged);
        const int row = rowWith(pane, "Budget - Retirement Budget - Withdraw");
        // Maps a list row to its event index, given the total number of rows.
        const int event = eventOfListRow(shell.scenario(), row, pane.model()->rowCount());
        const int b = shell.scenario().events[event].budget_no;
        // Budget numbers run from 1 to 5 and index the budgets array from 0.
        QVERIFY(b >= 1 && b <= 5);
        QCOMPARE(shell.scenario().budgets[b - 1].active, 1);
        pane.deleteEvent(row);
        QCOMPARE(shell.scenario().budgets[b - 1].active, 0);
        // budgetsChanged is emitted once, so other views showing budgets can update.
        QCOMPARE(budgets.count(), 1);
    }

    void deletingTheAssetAllocationOptionFreesItsMenuItem() {
        TestShell shell;
        // EXAMPLE6 is used because it has an asset allocation method set.
        loadExample(shell, "EXAMPLE6");
        QVERIFY(shell.scenario().accounts.aa_method != 0);
        EventListPane pane(shell);
        QSignalSpy freed(&pane, &EventListPane::assetAllocationFreed);
        pane.deleteEvent(rowWith(pane, "Asset allocation withdrawal option in effect."));
        QCOMPARE(freed.count(), 1);
        QCOMPARE(shell.scenario().accounts.aa_method, int16_t(0));
        // After the delete, no row mentions asset allocation.
        QCOMPARE(rowWith(pane, "Asset allocation"), -1);
    }

    // With no launcher set, Edit, Copy and double-click do nothing and Delete still works.
    // openEvent gives 0 for a valid row and -1 for no row, and leaves the events unchanged.
    void withoutEditorsEditCopyAndDoubleClickAreOff() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        const Scenario before = shell.scenario();
        const int roof = rowWith(pane, "New roof");
        pane.selectRow(roof);
        QVERIFY(!pane.widgets().editButton->isEnabled());
        QVERIFY(!pane.widgets().copyButton->isEnabled());
        QVERIFY(pane.widgets().deleteButton->isEnabled());
        QCOMPARE(pane.openEvent(roof, kOpenCopy), 0);
        QCOMPARE(pane.openEvent(-1, kOpenEdit), -1);
        QVERIFY(shell.scenario().events == before.events);
        QVERIFY(shell.tabs.empty());

        AddEventChooser* chooser = pane.showAddEvent();
        QCOMPARE(chooser->windowTitle(), QString("Add Event"));
        QStringList texts;
        // Every editor button is disabled, but OK still closes the chooser.
        for (QPushButton* b : chooser->editorButtons()) {
            texts << b->text();
            QVERIFY(!b->isEnabled());
        }
        QCOMPARE(texts, (QStringList{"Withdrawal", "Deposit", "Loan", "Credit Card Debt", "Mortgage",
                                     "Transfer", "Fundamentals"}));
        QVERIFY(chooser->okButton()->isEnabled());
        // A second call returns the chooser that is already open instead of making another.
        QCOMPARE(pane.showAddEvent(), chooser); // only one
        QTest::mouseClick(chooser->okButton(), Qt::LeftButton);
        QVERIFY(!chooser->isVisible());
    }

    void editGivesTheEditorTheEventAndRestoresTheCount() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        ScriptedLauncher editor(shell.scenario());
        pane.setLauncher(&editor);
        const int n = shell.scenario().event_count;
        const int roof = rowWith(pane, "New roof");
        // Taken before the edit, because a refill can reorder the rows.
        const int event = eventOfListRow(shell.scenario(), roof, pane.model()->rowCount());
        pane.selectRow(roof);
        QVERIFY(pane.widgets().editButton->isEnabled());
        pane.resize(800, 500);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // Scrolled into view so that the clicks land on the row.
        pane.widgets().view->scrollTo(pane.model()->index(roof, 1));
        const QRect rect = pane.widgets().view->visualRect(pane.model()->index(roof, 1));
        // A double-click is a press on the row followed by the double-click itself.
        QTest::mouseClick(pane.widgets().view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(pane.widgets().view->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(editor.opened, std::vector<EditorKind>{EditorKind::Withdrawal});
        // The editor gets the event's own slot and is told it is an existing event.
        QCOMPARE(editor.slotsSeen, std::vector<int>{event});
        QCOMPARE(editor.editingSeen, std::vector<bool>{true});
        QCOMPARE(shell.scenario().event_count, n);
        // The row is rebuilt with the editor's new text and the original amount.
        QVERIFY(rowWith(pane, "Edited - Withdraw $18,000.00.") > 0);
        QCOMPARE(shell.tabs, std::vector<int>{TabScenario});
    }

    void rowZeroOpensTheInitialValues() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        ScriptedLauncher editor(shell.scenario());
        pane.setLauncher(&editor);
        // Row 0 opens the Initial Values editor and returns 0.
        QCOMPARE(pane.openEvent(0, kOpenEdit), 0);
        QCOMPARE(editor.opened, std::vector<EditorKind>{EditorKind::InitialValues});
    }

    void aBudgetWithdrawalOpensItsBudgetAndProjects() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        ScriptedLauncher editor(shell.scenario());
        pane.setLauncher(&editor);
        pane.openEvent(rowWith(pane, "Budget - Retirement Budget - Withdraw"), kOpenEdit);
        QCOMPARE(editor.opened, std::vector<EditorKind>{EditorKind::Budget});
        // After the budget editor, a projection runs once.
        QCOMPARE(shell.projections, 1);
    }

    void copyThenCancelLeavesTheSameSetOfEvents() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        ScriptedLauncher editor(shell.scenario());
        // The editor answers Cancel.
        editor.answer = false;
        pane.setLauncher(&editor);
        const auto before = descriptions(shell.scenario());
        pane.selectRow(rowWith(pane, "New roof"));
        QVERIFY(pane.widgets().copyButton->isEnabled());
        QTest::mouseClick(pane.widgets().copyButton, Qt::LeftButton);
        QCOMPARE(editor.opened.size(), std::size_t(1));
        QCOMPARE(descriptions(shell.scenario()), before);
        // Cancelling a copy still counts as one edit and brings the scenario tab forward.
        QCOMPARE(shell.edited, 1);
        QCOMPARE(shell.tabs, std::vector<int>{TabScenario});
    }

    void copyThenOkKeepsBoth() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        ScriptedLauncher editor(shell.scenario());
        editor.description = "Second roof";
        pane.setLauncher(&editor);
        const int n = shell.scenario().event_count;
        pane.openEvent(rowWith(pane, "New roof"), kOpenCopy);
        // The copy adds one event. It keeps the original's amount, and only its description
        // changes.
        QCOMPARE(shell.scenario().event_count, n + 1);
        QVERIFY(rowWith(pane, "New roof - Withdraw $18,000.00.") > 0);
        QVERIFY(rowWith(pane, "Second roof - Withdraw $18,000.00.") > 0);
    }

    void copyIsOffForDistributionsTheAllocationOptionAndBudgets() {
        // Each example has only some of these rows, so a text that matches no row is skipped.
        for (const char* example : {"EXAMPLE3", "EXAMPLE6"}) {
            TestShell shell;
            loadExample(shell, example);
            EventListPane pane(shell);
            ScriptedLauncher editor(shell.scenario());
            pane.setLauncher(&editor);
            const Scenario before = shell.scenario();
            for (const char* text : {"MRD withdrawal option", "Budget - Retirement Budget - Withdraw",
                                     "Asset allocation withdrawal option"}) {
                const int row = rowWith(pane, text);
                if (row < 0)
                    continue;
                pane.selectRow(row);
                QVERIFY2(!pane.widgets().copyButton->isEnabled(), text);
                QVERIFY2(pane.widgets().editButton->isEnabled(), text);
                // Copy is refused without opening an editor, though Edit stays available for these
                // rows.
                QCOMPARE(pane.openEvent(row, kOpenCopy), 0);
            }
            QVERIFY(editor.opened.empty());
            QVERIFY(shell.scenario().events == before.events);
        }
    }

    void theChooserAddsANewEventThroughTheEditor() {
        TestShell shell;
        loadExample(shell);
        EventListPane pane(shell);
        ScriptedLauncher editor(shell.scenario());
        editor.description = "Gift";
        pane.setLauncher(&editor);
        AddEventChooser* chooser = pane.showAddEvent();
        const int n = shell.scenario().event_count;
        // Index 1 is Deposit, following the button order checked above.
        QPushButton* deposit = chooser->editorButtons()[1];
        QVERIFY(deposit->isEnabled());
        QTest::mouseClick(deposit, Qt::LeftButton);
        QCOMPARE(editor.opened, std::vector<EditorKind>{EditorKind::Deposit});
        // A new event goes into the first free slot, which equals the current count, and is marked
        // new.
        QCOMPARE(editor.slotsSeen, std::vector<int>{n});
        QCOMPARE(editor.editingSeen, std::vector<bool>{false});
        QCOMPARE(shell.scenario().event_count, n + 1);

        // A full table opens no editor and says why.
        Scenario& s = shell.scenario();
        // Fills every remaining slot with copies of event 0, so the table is full.
        while (s.event_count < kMaxEvents)
            s.events[s.event_count++] = s.events[0];
        QCOMPARE(chooser->addEvent(EditorKind::Loan), AddResult::TableFull);
        QCOMPARE(editor.opened.size(), std::size_t(1));
        // The only message shown is the table-full text.
        QCOMPARE(shell.shownTexts(), std::vector<std::string>{kEventTableFullText});
        chooser->close();
    }

    // Runs only when OVALUNE_SCREENSHOTS names a folder. It saves the pane, with one row selected,
    // and the Add Event chooser there as PNG files.
    void screenshot() {
        const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("OVALUNE_SCREENSHOTS is not set");
        TestShell shell;
        loadExample(shell, "EXAMPLE2");
        ScriptedLauncher editor(shell.scenario());
        // Passing the launcher to the constructor enables the editor buttons, so the screenshots
        // show them as a user would see them.
        EventListPane pane(shell, &editor);
        pane.resize(900, 480);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.selectRow(rowWith(pane, "RF-Maple Street house"));
        QVERIFY(pane.grab().save(QDir(QString::fromLocal8Bit(out)).filePath("scenario-pane.png")));

        AddEventChooser* chooser = pane.showAddEvent();
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(chooser->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("scenario-add-event.png")));
        chooser->close();
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestEventListPane)
#include "test_event_list_pane.moc"
