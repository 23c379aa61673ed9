// The "Budget" dialog as the Edit menu's budget commands open it: items, totals, the budget's one
// withdrawal event, the copy file, Cancel, and the Budgets menu following a budget's name and activation.
#include "app/editors/account_dialog.h"
#include "app/editors/budget_editor.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "core/model/cash_flow_forms.h"
#include "core/model/scenario_file.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <fstream>
#include <functional>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Returns the new account's id, not its index. The index is read before addAccountId grows the
// table, so the name and the asset-allocation flag land on the record being added. The flag is
// stored by slotOf(index), not by index.
int addAccount(Scenario& s, const char* name, bool assetAllocation = false) {
    const int index = s.accountCount();
    s.accounts.records[index].name.set(name);
    const int id = s.addAccountId();
    s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] = assetAllocation ? 1 : 0;
    return id;
}

// Each test gets a shell rooted in its own temporary folder, with the budget editor and commands
// registered. It has two accounts, "Savings" and "Allocated" (in asset allocation), and one
// deposit event. A budget's withdrawal therefore becomes events[1], and event_count runs 1, 2, 1
// as a budget is activated and deactivated.
struct Fixture {
    Fixture() {
        // The copy and print files are written under workdir_, so they stay inside the temporary
        // folder and vanish with it.
        shell.workdir_ = std::filesystem::path(dir.path().toStdString());
        // Without these two registrations, neither the Budget commands nor editEvent would reach a
        // BudgetDialog.
        registerBudgetEditor(shell.eventEditors());
        registerBudgetCommands(shell.commands(), shell);
        savings = addAccount(s, "Savings");
        allocated = addAccount(s, "Allocated", true);
        // This deposit already sits at index 0. It shows that activating and deactivating a budget
        // adds or removes only the budget's own event.
        s.appendEvent(); // a deposit already in the plan
        s.events[0].kind = EventKind::Deposit;
        s.events[0].description.set("Pension");
    }
    // Declared before shell so it is destroyed after shell, which still holds its path as
    // workdir_.
    QTemporaryDir dir;
    TestShell shell;
    // Bound after shell is built, since members initialise in declaration order.
    Scenario& s = shell.scenario();
    int savings = 0;
    int allocated = 0;

    // Runs budget command `b` (0..4); `act` fills the dialog and ends it.
    bool run(int b, const std::function<void(BudgetDialog&)>& act) {
        // The handler must be armed before the command runs: the dialog's modal loop blocks, and
        // only the handler can fill it and end it.
        OnModal modal([&](QWidget* w) {
            auto* d = qobject_cast<BudgetDialog*>(w);
            // A failing QVERIFY returns only from this lambda. The test still fails, and acted()
            // tells the caller whether the handler ran.
            QVERIFY(d);
            act(*d);
        });
        // Budget commands are consecutive, so b = 1 opens budgets[1]. The tests find that budget's
        // withdrawal with budget_no 2, one more than the slot.
        shell.commands().run(cmd::Budget1 + b);
        return modal.acted();
    }
    // The temporary stream is flushed and closed at the end of the statement, before any Paste All
    // reads the file.
    void writeCopyFile(const char* text) { std::ofstream(shell.workdir_ / kBudgetCopyFile) << text; }
};

// Fills the item fields and clicks Enter, which adds the item or replaces the one of the same
// name. Inflation "3" is shown back as "3.00".
void enter(BudgetDialog& d, const char* name, const char* amount, bool monthly, const char* inflation = "3") {
    d.itemNameEdit()->setText(name);
    d.itemAmountEdit()->setText(amount);
    d.itemInflationEdit()->setText(inflation);
    d.binder().check(MonthlyKey)->setChecked(monthly);
    d.enterButton()->click();
}

// Only fills the budget fields; nothing is kept until OK is clicked.
void setBudget(BudgetDialog& d, const char* name, const char* start, const char* end, bool active) {
    d.nameEdit()->setText(name);
    d.startAgeEdit()->setText(start);
    d.endAgeEdit()->setText(end);
    d.activeBox()->setChecked(active);
}

// Returns the texts of six columns of row r, or an empty list when the row does not exist. The
// first test reads them as name, amount, "X" for monthly, inflation and yearly amount.
QStringList row(const BudgetDialog& d, int r) {
    QStringList out;
    const QTreeWidgetItem* item = d.itemList()->topLevelItem(r);
    for (int c = 0; item && c < 6; ++c)
        out << item->text(c);
    return out;
}

// Counts withdrawal events carrying budget_no; each bool match adds 0 or 1.
int budgetEvents(const Scenario& s, int budget_no) {
    int n = 0;
    for (int i = 0; i < s.eventCount(); ++i)
        n += s.events[i].kind == EventKind::Withdrawal && s.events[i].budget_no == budget_no;
    return n;
}

} // namespace

class TestBudgetEditor : public QObject {
    Q_OBJECT
private slots:
    void itemsReplaceByNameAndMonthlyCountsTwelveTimes();
    void anItemNoFileHoldsIsRefusedInItsField();
    void anItemAmountThatIsNoNumberIsRefusedInItsField();
    void largeAmountsAreShownWhole();
    void activatingTwiceKeepsOneEventAndDeactivatingRemovesIt();
    void theBudgetsEventOpensItsBudget();
    void refusedOkKeepsTheDialogOpenAndTheBudgetInactive();
    void invalidCopyFileLeavesTheBudgetUnchanged();
    void copyAllThenPasteAllCarriesABudgetToAnother();
    void cancelLeavesTheSavedScenarioByteIdentical();
    void printWritesItsCopy();
    void budgetsMenuFollowsNameAndActivation();
    void walkThroughSetUpProjectSaveReopen();
    void screenshots();
};

// Worked totals: Rent 100 monthly gives 1200.00 and Groceries 5000 yearly gives 5000, so the total
// is 6200.00.
void TestBudgetEditor::itemsReplaceByNameAndMonthlyCountsTwelveTimes() {
    Fixture f;
    BudgetDialog d(f.shell, 0, nullptr);
    enter(d, "Rent", "100", true);
    enter(d, "Groceries", "5000", false, "2.5");
    QCOMPARE(row(d, 0), (QStringList{"Rent", "100.00", "X", "3.00", "1200.00", " "}));
    QCOMPARE(d.totalEdit()->text(), QString("6200.00"));
    // The same name again replaces the item; the list keeps its two rows.
    enter(d, "Rent", "150", true);
    QCOMPARE(d.itemList()->topLevelItemCount(), 2);
    QCOMPARE(row(d, 0)[4], QString("1800.00"));
    QCOMPARE(d.totalEdit()->text(), QString("6800.00"));
    // Clicking a row brings it back into the fields; Delete removes the item they name.
    d.itemList()->setCurrentItem(d.itemList()->topLevelItem(1));
    QCOMPARE(d.itemNameEdit()->text(), QString("Groceries"));
    QCOMPARE(d.itemInflationEdit()->text(), QString("2.50"));
    QVERIFY(!d.binder().check(MonthlyKey)->isChecked());
    // Delete removes the item named in the fields, leaving only Rent at 1800.00. Clear then
    // empties the fields and keeps the list.
    d.deleteButton()->click();
    QCOMPARE(d.itemList()->topLevelItemCount(), 1);
    QCOMPARE(d.totalEdit()->text(), QString("1800.00"));
    d.clearButton()->click();
    QVERIFY(d.itemNameEdit()->text().isEmpty());
    // Enter in an item field enters the item and keeps the dialog open; elsewhere it is OK.
    d.show();
    d.itemNameEdit()->setText("Phone");
    d.itemAmountEdit()->setText("40");
    // Return in an item field enters Phone as the second row. result() stays 0 because the dialog
    // did not close.
    QTest::keyClick(d.itemAmountEdit(), Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(d.itemList()->topLevelItemCount(), 2);
    QCOMPARE(d.result(), 0);
    // Nothing reaches the scenario before OK.
    QCOMPARE(f.s.budgets[0].item_count, int16_t(0));
    // Return outside the item fields acts as OK, which stores both items.
    QTest::keyClick(d.startAgeEdit(), Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(f.s.budgets[0].item_count, int16_t(2));
    QVERIFY(f.shell.prompt_.calls.empty());
}

// 90,000,000,000 a month is more than a scenario file holds in a year: the message names the yearly
// amount, the cursor waits in the amount field, and the list and total stay as they were.
void TestBudgetEditor::anItemNoFileHoldsIsRefusedInItsField() {
    Fixture f;
    BudgetDialog d(f.shell, 0, nullptr);
    d.show();
    enter(d, "Rent", "100", true);
    // Worked case: 90,000,000,000 as a float is 89,999,998,976, and times twelve that is
    // 1,079,999,987,712. This is above the 1,000,000,000,000 limit, so the item is refused.
    enter(d, "Yacht", "90000000000", true);
    // Only Rent remains, so the total is still 1200.00.
    QCOMPARE(d.itemList()->topLevelItemCount(), 1);
    QCOMPARE(d.totalEdit()->text(), QString("1200.00"));
    QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(f.shell.prompt_.calls[0].caption, std::string("AMOUNT ERROR"));
    QVERIFY(f.shell.prompt_.calls[0].text.find("item 2 \"Yacht\": item_yearly is 1079999987712; it must be a "
                                               "number from -1000000000000 to 1000000000000.") != std::string::npos);
    // The cursor is left in the amount field so the value can be corrected.
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.itemAmountEdit()));
}

void TestBudgetEditor::anItemAmountThatIsNoNumberIsRefusedInItsField() {
    Fixture f;
    BudgetDialog d(f.shell, 0, nullptr);
    d.show();
    enter(d, "Rent", "100", true);
    // Stored as 0 it would quietly drop the item from the total: refused, the cursor in the field.
    for (const char* typed : {"abc", "", "1,00", "$50"}) {
        enter(d, "Gym", typed, false);
        QCOMPARE(f.shell.prompt_.calls.back().text, std::string(kNotANumberText));
        QCOMPARE(f.shell.prompt_.calls.back().caption, std::string("AMOUNT ERROR"));
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.itemAmountEdit()));
        QCOMPARE(d.itemList()->topLevelItemCount(), 1);
        QCOMPARE(d.totalEdit()->text(), QString("1200.00"));
    }
    // The inflation field is checked separately, with its own caption and with focus returned to
    // it.
    enter(d, "Gym", "40", true, "abc");
    QCOMPARE(f.shell.prompt_.calls.back().caption, std::string("INFLATION RATE ERROR"));
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.itemInflationEdit()));
    // Grouped thousands are the number they show.
    enter(d, "Travel", "1,500", false);
    QCOMPARE(d.totalEdit()->text(), QString("2700.00"));
}

// The largest amounts a scenario holds must read whole in the list and the total, not cut to "8999999897...".
void TestBudgetEditor::largeAmountsAreShownWhole() {
    Fixture f;
    BudgetDialog d(f.shell, 0, nullptr);
    d.show();
    // The test waits until the dialog is exposed, so that widths are laid out before text is
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // 90,000,000,000 is the float 89,999,998,976.
    enter(d, "Estate", "90000000000", false, "0");
    const QLineEdit* total = d.totalEdit();
    QCOMPARE(total->text(), QString("89999998976.00"));
    // The whole total, plus 8 pixels of margin, must fit in the total field.
    QVERIFY2(total->fontMetrics().horizontalAdvance(total->text()) + 8 <= total->width(), qPrintable(total->text()));
    // A negative amount of the same size is accepted too. No prompt is raised for any of the three
    // items.
    enter(d, "Upkeep", "-90000000000", false, "0");
    enter(d, "Staff", "99999999", true, "0");
    QVERIFY(f.shell.prompt_.calls.empty());
    const QTreeWidget* list = d.itemList();
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        for (int c : {1, 4}) {
            const QString text = list->topLevelItem(r)->text(c);
            QVERIFY2(list->fontMetrics().horizontalAdvance(text) < list->columnWidth(c), qPrintable(text));
        }
}

void TestBudgetEditor::activatingTwiceKeepsOneEventAndDeactivatingRemovesIt() {
    Fixture f;
    // Pass 0 enters the item; pass 1 only reopens the dialog and clicks OK again. A second OK on
    // an active budget must not add a second event.
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY(f.run(1, [&](BudgetDialog& d) {
            if (pass == 0)
                enter(d, "Rent", "100", true);
            setBudget(d, "Living", "65", "90", true);
            d.accountBox()->setCurrentIndex(d.accountBox()->findText("Savings"));
            d.okButton()->click();
        }));
    }
    // The deposit plus exactly one withdrawal for budget_no 2.
    QCOMPARE(f.s.event_count, 2);
    QCOMPARE(budgetEvents(f.s, 2), 1);
    const ScenarioEvent& e = f.s.events[1];
    QCOMPARE(e.subtype, int16_t(1));
    // The event's amount is the budget's yearly total, 100 × 12 = 1200, drawn from the account
    // chosen in the box.
    QCOMPARE(e.amount, 1200.0f);
    QCOMPARE(e.account_id, int16_t(f.savings));
    QCOMPARE(e.years, kChosenAccountMarker);
    QCOMPARE(f.s.budgets[1].account_id, f.savings);
    // Each accepted OK ran one projection, so two passes give 2.
    QCOMPARE(f.shell.projections, 2);

    // Reopening shows the budget as active. Unchecking it and clicking OK removes its event.
    QVERIFY(f.run(1, [&](BudgetDialog& d) {
        QVERIFY(d.activeBox()->isChecked());
        d.activeBox()->setChecked(false);
        d.okButton()->click();
    }));
    QCOMPARE(f.s.event_count, 1);
    QCOMPARE(budgetEvents(f.s, 2), 0);
    QCOMPARE(f.s.budgets[1].active, 0);
    // The items stay for later.
    QCOMPARE(f.s.budgets[1].item_count, int16_t(1)); // the items stay for later
    QVERIFY(f.shell.prompt_.calls.empty());
}

void TestBudgetEditor::theBudgetsEventOpensItsBudget() {
    Fixture f;
    // Command 3 opens budgets[3], whose event carries budget_no 4.
    QVERIFY(f.run(3, [&](BudgetDialog& d) {
        enter(d, "Rent", "100", true);
        setBudget(d, "Living", "65", "90", true);
        d.okButton()->click();
    }));
    QCOMPARE(f.s.event_count, 2);
    // As a double-click on its line opens it: the budget's own editor, and deactivating removes the line.
    OnModal modal([&](QWidget* w) {
        auto* d = qobject_cast<BudgetDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->nameEdit()->text(), QString("Living"));
        d->activeBox()->setChecked(false);
        d->okButton()->click();
    });
    // editEvent on index 1, the budget's withdrawal after the deposit, goes through the registered
    // editors to a BudgetDialog for that budget.
    const OpenResult r = editEvent(f.s, 1, f.shell.eventEditors());
    QVERIFY(modal.acted());
    QVERIFY(r.accepted);
    QCOMPARE(f.s.event_count, 1);
    QCOMPARE(budgetEvents(f.s, 4), 0);
}

void TestBudgetEditor::refusedOkKeepsTheDialogOpenAndTheBudgetInactive() {
    struct Case {
        const char* what;
        const char* start;
        const char* end;
        bool allocated;
        bool fullTable;
        const char* text;
    };
    // Each case must produce exactly one message: the end age before the start age, a start age
    // outside 1.0 to 120.0, an account in asset allocation, or a full event table.
    const Case cases[] = {
        {"end before start", "70", "65", false, false, kBudgetEndBeforeStartText},
        {"start age 0", "0", "65", false, false, "This age must be between 1.0 and 120.0."},
        {"allocated account", "60", "65", true, false, kAssetAllocationAccountText},
        {"150 events", "60", "65", false, true, kEventTableFullText},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps one case's messages and events out of the next.
        Fixture f;
        // appendEvent is called until it returns a negative value, which fills the table so
        // activation has no room for its event.
        while (c.fullTable && f.s.appendEvent() >= 0) {
        }
        // Encoded bytes are taken before the dialog opens, so any change to the scenario at all
        // would show.
        const std::vector<uint8_t> before = encodeScenarioFile(f.s);
        BudgetDialog d(f.shell, 0, nullptr);
        enter(d, "Rent", "100", true);
        setBudget(d, "Living", c.start, c.end, true);
        if (c.allocated)
            d.accountBox()->setCurrentIndex(d.accountBox()->findText("Allocated"));
        // Shown so that isVisible() proves the refused OK left the dialog open.
        d.show();
        d.okButton()->click();
        QVERIFY2(d.isVisible(), c.what);
        QCOMPARE(f.shell.shownTexts(), std::vector<std::string>{c.text});
        QVERIFY2(encodeScenarioFile(f.s) == before, c.what);
        QCOMPARE(f.s.budgets[0].active, 0);
        // No edit was recorded. reject() then closes the dialog for the next case.
        QCOMPARE(f.shell.edited, 0);
        d.reject();
    }
}

void TestBudgetEditor::invalidCopyFileLeavesTheBudgetUnchanged() {
    // Each text must be refused as a whole: a leading 0, a leading 31, a text ending without its
    // last line, and "lots" where a number stands.
    const char* const files[] = {
        "0\nX\n 60\n 70\nA\t1\t0\t0\t0\nDooone\n",
        "31\nX\n 60\n 70\nA\t1\t0\t0\t0\nDooone\n",
        "2\nX\n 60\n 70\nA\t1\t0\t0\t0\n",
        "1\nX\n 60\n 70\nA\tlots\t0\t0\t0\n",
    };
    for (const char* text : files) {
        Fixture f;
        f.writeCopyFile(text);
        BudgetDialog d(f.shell, 0, nullptr);
        setBudget(d, "Mine", "60", "80", false);
        enter(d, "Rent", "100", true);
        // The dialog's budget is snapshotted and compared with operator== after the refused paste.
        const Budget before = d.budget();
        d.pasteAllButton()->click();
        QCOMPARE(f.shell.shownTexts(), std::vector<std::string>{kBudgetFileInvalidText});
        QCOMPARE(f.shell.prompt_.calls[0].caption, std::string(kBudgetFileErrorCaption));
        QVERIFY(d.budget() == before);
        QCOMPARE(d.nameEdit()->text(), QString("Mine"));
        QCOMPARE(row(d, 0)[0], QString("Rent"));
    }
    // With no copy file written, Paste All reports that the input cannot be opened.
    Fixture f;
    BudgetDialog d(f.shell, 0, nullptr);
    d.pasteAllButton()->click();
    QCOMPARE(f.shell.shownTexts(), std::vector<std::string>{kBudgetInputOpenText});
}

void TestBudgetEditor::copyAllThenPasteAllCarriesABudgetToAnother() {
    Fixture f;
    // Copy All writes the file even though the dialog is then cancelled.
    QVERIFY(f.run(0, [&](BudgetDialog& d) {
        enter(d, "Rent", "100", true);
        enter(d, "Car", "3000", false, "1");
        setBudget(d, "Early years", "62", "75", false);
        d.copyAllButton()->click();
        d.reject();
    }));
    QVERIFY(std::filesystem::exists(f.shell.workdir_ / kBudgetCopyFile));
    // Pasted into budgets[4]: Rent 100 × 12 + Car 3000 = 4200.00. The name and ages carry over as
    // well.
    QVERIFY(f.run(4, [&](BudgetDialog& d) {
        d.pasteAllButton()->click();
        QCOMPARE(d.nameEdit()->text(), QString("Early years"));
        QCOMPARE(d.startAgeEdit()->text(), QString("62"));
        QCOMPARE(d.endAgeEdit()->text(), QString("75"));
        QCOMPARE(d.totalEdit()->text(), QString("4200.00"));
        d.activeBox()->setChecked(true);
        d.okButton()->click();
    }));
    const Budget& b = f.s.budgets[4];
    QCOMPARE(b.name.str(), std::string("Early years"));
    QCOMPARE(b.item_count, int16_t(2));
    QCOMPARE(b.yearly_total, 4200.0f);
    // Activated there, budgets[4]'s withdrawal carries budget_no 5.
    QCOMPARE(budgetEvents(f.s, 5), 1);
    QVERIFY(f.shell.prompt_.calls.empty());
}

void TestBudgetEditor::cancelLeavesTheSavedScenarioByteIdentical() {
    Fixture f;
    // An active budget in budgets[2] is the baseline whose saved bytes must survive Cancel.
    QVERIFY(f.run(2, [&](BudgetDialog& d) {
        enter(d, "Rent", "100", true);
        setBudget(d, "Living", "65", "90", true);
        d.okButton()->click();
    }));
    // A copy file that pastes without complaint, so Paste All really replaces the dialog's
    // contents.
    f.writeCopyFile("1\nOther\n 50\n 60\nBoat\t9\t0\t1\t0\nDooone\n");
    const std::vector<uint8_t> before = encodeScenarioFile(f.s);
    const int projections = f.shell.projections;
    // Every change the dialog offers, a refused OK among them, then Cancel.
    QVERIFY(f.run(2, [&](BudgetDialog& d) {
        enter(d, "Food", "400", true);
        // Row 1 is Food, after Rent in row 0.
        d.itemList()->setCurrentItem(d.itemList()->topLevelItem(1));
        d.deleteButton()->click();
        d.clearAllButton()->click();
        d.pasteAllButton()->click();
        // Ages 90 and 65 make the OK below refused, with the end-before-start message.
        setBudget(d, "Changed", "90", "65", false);
        d.accountBox()->setCurrentIndex(1);
        d.okButton()->click();
        d.reject();
    }));
    // That refused OK's message is the only one, so the paste itself succeeded silently.
    QCOMPARE(f.shell.shownTexts(), std::vector<std::string>{kBudgetEndBeforeStartText});
    QVERIFY(encodeScenarioFile(f.s) == before);
    // Nothing was projected either.
    QCOMPARE(f.shell.projections, projections);
}

void TestBudgetEditor::printWritesItsCopy() {
    Fixture f;
    BudgetDialog d(f.shell, 0, nullptr);
    // Print is enabled even before the budget has any items.
    QVERIFY(d.printButton()->isEnabled());
    enter(d, "Rent", "100", true);
    setBudget(d, "Printed", "60", "61", false);
    // writePrintFile returns true once the file is written under workdir_.
    QVERIFY(d.writePrintFile());
    std::ifstream in(f.shell.workdir_ / kBudgetPrintFile);
    std::string line;
    std::getline(in, line);
    QCOMPARE(line, std::string("1"));
    std::getline(in, line);
    // The second line is the name padded with spaces to a fixed width.
    QCOMPARE(line, std::string("Printed                       "));
}

void TestBudgetEditor::budgetsMenuFollowsNameAndActivation() {
    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    // A whole main window runs here, with a recording prompt and a scripted file chooser, so
    // nothing is shown to a user.
    MainWindow window(std::filesystem::path(dir.path().toStdString()), {}, &prompt, &files);
    window.startUp();
    // Budget slot 2's menu item starts with the one-based title "Budget 3".
    QAction* menuItem = window.action(cmd::Budget1 + 2);
    QVERIFY(menuItem->isEnabled());
    QCOMPARE(menuItem->text(), QString("Budget 3"));
    OnModal modal([&](QWidget* w) {
        auto* d = qobject_cast<BudgetDialog*>(w);
        QVERIFY(d);
        enter(*d, "Travel", "2000", false);
        setBudget(*d, "Travel", "60", "75", true);
        d->okButton()->click();
    });
    menuItem->trigger();
    QVERIFY(modal.acted());
    // After OK the menu item takes the budget's name and is checked because the budget is active.
    // The scenario is marked modified.
    QCOMPARE(menuItem->text(), QString("Travel"));
    QVERIFY(menuItem->isChecked());
    QVERIFY(window.scenario().scenarioModified);
    QVERIFY(prompt.calls.empty());
}

// A new scenario set up through the dialogs: three accounts, a budget activated on one of them; projected,
// saved and opened again, it gives the same results.
void TestBudgetEditor::walkThroughSetUpProjectSaveReopen() {
    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window(std::filesystem::path(dir.path().toStdString()), {}, &prompt, &files);
    window.startUp();
    const char* const accounts[][3] = {
        {"Checking", "20000", "1"}, {"Brokerage", "250000", "6"}, {"IRA", "400000", "5"}};
    // Counted first, so the check below does not depend on how many accounts startUp creates.
    const int before = window.scenario().accountCount();
    for (const auto& a : accounts) {
        OnModal modal([&](QWidget* w) {
            auto* d = qobject_cast<AccountDialog*>(w);
            QVERIFY(d);
            d->widgets().nameEdit->setText(a[0]);
            d->widgets().amountEdit->setText(a[1]);
            d->widgets().rateEdit->setText(a[2]);
            d->accept();
        });
        // Each AddAccount opens an AccountDialog, which the handler fills and accepts.
        window.dispatch(cmd::AddAccount);
        QVERIFY(modal.acted());
    }
    QCOMPARE(window.scenario().accountCount(), before + 3);
    {
        OnModal modal([&](QWidget* w) {
            auto* d = qobject_cast<BudgetDialog*>(w);
            QVERIFY(d);
            enter(*d, "Rent", "1500", true);
            enter(*d, "Travel", "6000", false, "4");
            // Track is checked before Health is entered, so that item carries it. The projection
            // below must list tracked items.
            d->binder().check(TrackKey)->setChecked(true);
            enter(*d, "Health", "4000", false, "6");
            setBudget(*d, "Living", "35", "80", true);
            d->accountBox()->setCurrentIndex(d->accountBox()->findText("Brokerage"));
            d->okButton()->click();
        });
        window.dispatch(cmd::Budget1);
        QVERIFY(modal.acted());
    }
    // On failure, the first prompt's text is shown as the message.
    QVERIFY2(prompt.calls.empty(), prompt.calls.empty() ? "" : prompt.calls[0].text.c_str());
    window.selectTab(TabResults);
    // The schedule lines are read after switching to the Results tab.
    const std::vector<std::string> projected = window.schedule().lines();
    bool budgetLine = false, tracked = false;
    for (const std::string& l : projected) {
        budgetLine = budgetLine || l.find("Budget - Living - Withdraw") != std::string::npos;
        tracked = tracked || l.find("Tracking budget item(s):") != std::string::npos;
    }
    QVERIFY(budgetLine);
    QVERIFY(tracked);

    // Saving clears the modified flag. The first recent-file entry then opens the scenario again.
    window.dispatch(cmd::Save);
    QVERIFY(!window.scenario().scenarioModified);
    window.dispatch(cmd::Recent1);
    QCOMPARE(window.scenario().budgets[0].name.str(), std::string("Living"));
    window.selectTab(TabResults);
    // The reopened scenario must project line for line the same, with its budget's menu item still
    // checked.
    QVERIFY(window.schedule().lines() == projected);
    QVERIFY(window.action(cmd::Budget1)->isChecked());
    QVERIFY(prompt.calls.empty());
}

void TestBudgetEditor::screenshots() {
    // Runs only when OVALUNE_SCREENSHOTS names a folder; otherwise the test is skipped.
    const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set OVALUNE_SCREENSHOTS=DIR to write screenshots");
    Fixture f;
    BudgetDialog d(f.shell, 0, nullptr);
    setBudget(d, "Retirement living", "65", "92", true);
    d.accountBox()->setCurrentIndex(d.accountBox()->findText("Savings"));
    enter(d, "Rent", "1450", true, "3");
    enter(d, "Groceries", "520", true, "2.5");
    enter(d, "Health insurance", "6200", false, "6");
    enter(d, "Travel", "4000", false, "3");
    d.binder().check(TrackKey)->setChecked(true);
    enter(d, "Car upkeep", "1800", false, "2");
    // The first row is selected so the picture shows an item in the fields.
    d.itemList()->setCurrentItem(d.itemList()->topLevelItem(0));
    d.show();
    // Pending events are processed so the dialog is laid out before grab() renders it.
    QApplication::processEvents();
    d.grab().save(QString::fromUtf8(out) + "/dialog-budget.png");
}

QTEST_MAIN(TestBudgetEditor)
#include "test_budget_editor.moc"
