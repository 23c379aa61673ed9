// The accounts tab driven without a display: the table, its sorting, adding, editing, deleting and
// re-indexing accounts.
#include "app/editors/account_dialog.h"
#include "app/editors/accounts_pane.h"
#include "app/editors/groups_dialog.h"
#include "core/model/account_rules.h"
#include "core/model/json_form.h"
#include "test_shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Fills the record at the current account count and then calls addAccountId, so the new account
// takes the next free slot and the next id. The tests rely on successive calls returning 0, 1, 2,
// and on ids following that order: the second account shows id 1 in the ID column. The caller must
// stay below the records' capacity. The default withdrawal order is a single blank.
int addAccount(Scenario& s, const char* name, AccountKind kind = AccountKind::InvestmentSavings,
               float amount = 0, const char* order = " ") {
    // The count is read before addAccountId, so it is the index of the record about to be filled,
    // not the count after adding.
    const int index = s.accountCount();
    Account& a = s.accounts.records[index];
    a.name.set(name);
    a.kind = static_cast<int16_t>(kind);
    a.initial_amount = amount;
    a.access_order.set(order);
    // Runs after the fields are set, so the record already holds its name, kind, amount and order
    // when its id is assigned.
    s.addAccountId();
    return index;
}

// Appends an event and returns a reference to it, so callers can set further fields such as
// option. The account id is narrowed to int16_t to fit the event's field.
ScenarioEvent& addEvent(Scenario& s, int16_t kind, const char* description, int account_id) {
    ScenarioEvent& e = s.events[s.appendEvent()];
    e.kind = kind;
    e.description.set(description);
    e.account_id = static_cast<int16_t>(account_id);
    return e;
}

// Reads column 0 of every row in display order, so a comparison checks the order the pane shows,
// not the order of the records.
QStringList names(const AccountsPane& pane) {
    QStringList out;
    for (int r = 0; r < pane.model()->rowCount(); ++r)
        out << pane.model()->index(r, 0).data().toString();
    return out;
}

// Clicks the middle of a header section in viewport coordinates, as a user would, so the pane's
// own click handling runs. The pane must be shown with a real size first; otherwise the section
// positions are not laid out.
void clickHeader(AccountsPane& pane, int column) {
    QHeaderView* h = pane.widgets().table->horizontalHeader();
    // For example, a section at viewport position 200 and 120 wide is clicked at x = 260, halfway
    // down the header.
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot builds its own TestShell, so no
// state carries from one case to the next.
class TestAccountsPane : public QObject {
    Q_OBJECT
private slots:
    void columnsCellsAndFigures();
    void idColumnOnlyWithTheSwitch();
    void bandedRowsUseTheShellsColour();
    void columnWidthsShareTheVisibleWidth();
    void sortingByAHeaderTwiceReverses();
    void withdrawalOrderBoxSortsByOrderOrName();
    void theFiftyFirstAccountIsRefused();
    void addOpensANewAccount();
    void doubleClickEditsTheRow();
    void deletingAnAccountUsedByTwoDepositsShowsTheMessageTwice();
    void deletingAFreeAccount();
    void deleteAndEditWithoutASelectionDoNothing();
    void helpAndImportAskTheMainWindow();
    void reindexAsksFirst();
    void screenshots();
};

// Two accounts give a total of 1234.50 + 100000 = 101234.50, shown as "$101,234.50". After the
// second amount becomes 5 and the pane refills, the total is 1234.50 + 5 = 1239.50.
void TestAccountsPane::columnsCellsAndFigures() {
    TestShell shell;
    Scenario& s = shell.scenario();
    s.groups.names[1].set("Retirement");
    const int i = addAccount(s, "401k", AccountKind::RetirementSavings, 1234.5f, "2");
    s.accounts.records[i].group = 1;
    s.accounts.records[i].penalty = 1;
    s.accounts.records[i].initial_rate = 7;
    addAccount(s, "Checking", AccountKind::InvestmentSavings, 100000);

    AccountsPane pane(shell);
    const QStringList titles = {"Account",
                                "Group",
                                "P",
                                "M",
                                "A",
                                "Account Type",
                                "Rate",
                                "Amount",
                                "Order",
                                "Penalty Age",
                                "Penalty Rate",
                                "Min Random Rate",
                                "Max Random Rate"};
    QCOMPARE(pane.model()->columnCount(), 13);
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(pane.model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    QCOMPARE(pane.model()->rowCount(), 2);
    auto cell = [&](int r, int c) { return pane.model()->index(r, c).data().toString(); };
    QCOMPARE(cell(0, 0), QString("401k"));
    QCOMPARE(cell(0, 1), QString("Retirement"));
    // The "P" column shows "x" for the account whose penalty field is set.
    QCOMPARE(cell(0, 2), QString("x"));
    QCOMPARE(cell(0, 5), QString("Retirement Savings"));
    // Rates appear in a fixed width of 8 with three decimals, so 7 becomes "   7.000". Amounts use
    // a width of 13 with two decimals, so 1234.5 becomes "      1234.50".
    QCOMPARE(cell(0, 6), QString("   7.000"));
    QCOMPARE(cell(0, 7), QString("      1234.50"));
    QCOMPARE(cell(0, 8), QString("2"));
    // Only the account with a penalty shows a penalty age. The account without one has an empty
    // cell, not a zero.
    QCOMPARE(cell(0, 9), QString(" 59.00"));
    QCOMPARE(cell(1, 9), QString());
    // The count is right-aligned in a width of 2, so two accounts show as " 2".
    QCOMPARE(pane.widgets().countField->text(), QString(" 2"));
    QCOMPARE(pane.widgets().totalField->text(), QString("$101,234.50"));
    QVERIFY(pane.widgets().countField->isReadOnly());
    QVERIFY(pane.widgets().totalField->isReadOnly());

    // A change to the table shows after refill().
    s.accounts.records[1].initial_amount = 5;
    // The pane does not watch the scenario. A direct write to the records shows only after
    // refill() recomputes the rows and the total.
    pane.refill();
    QCOMPARE(pane.widgets().totalField->text(), QString("$1,239.50"));
}

// The ID column is added as column 13 only when the shell's idColumn switch is on, giving 14
// columns. The second account's id, 1, is right-aligned in a width of 5.
void TestAccountsPane::idColumnOnlyWithTheSwitch() {
    TestShell shell;
    shell.idColumn = true;
    addAccount(shell.scenario(), "A");
    addAccount(shell.scenario(), "B");
    AccountsPane pane(shell);
    QCOMPARE(pane.model()->columnCount(), 14);
    QCOMPARE(pane.model()->headerData(13, Qt::Horizontal).toString(), QString("ID"));
    QCOMPARE(pane.model()->index(1, 13).data().toString(), QString("    1"));
}

// Banding takes its alternate colour from the shell. After bandingOn is cleared, refill() applies
// the switch again and turns the alternating colours off.
void TestAccountsPane::bandedRowsUseTheShellsColour() {
    TestShell shell;
    shell.band = QColor(10, 20, 30);
    AccountsPane pane(shell);
    QVERIFY(pane.widgets().table->alternatingRowColors());
    QCOMPARE(pane.widgets().table->palette().color(QPalette::AlternateBase), QColor(10, 20, 30));
    shell.bandingOn = false;
    pane.refill();
    QVERIFY(!pane.widgets().table->alternatingRowColors());
}

// The first nine columns split the viewport width by parts out of 540, using integer division. For
// example, a viewport 1000 wide gives column 0 a width of 1000 * 106 / 540 = 196. The later
// columns are only checked against their titles' width.
void TestAccountsPane::columnWidthsShareTheVisibleWidth() {
    TestShell shell;
    addAccount(shell.scenario(), "A");
    AccountsPane pane(shell);
    // The pane is shown and exposed so the viewport has its real width before the section sizes
    // are read.
    pane.resize(1080, 500);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    const int width = pane.widgets().table->viewport()->width();
    QHeaderView* h = pane.widgets().table->horizontalHeader();
    const int parts[] = {106, 106, 20, 21, 20, 105, 40, 70, 42};
    for (int c = 0; c < 9; ++c)
        QCOMPARE(h->sectionSize(c), width * parts[c] / 540);
    // The penalty and random-rate columns fit their titles.
    for (int c = 9; c < 13; ++c)
        QVERIFY(h->sectionSize(c) >=
                h->fontMetrics().horizontalAdvance(pane.model()->headerData(c, Qt::Horizontal).toString()));
}

// "beta" sorts between "Alpha" and "gamma", so the name comparison ignores case. The click
// reorders the scenario's records themselves, not just a view over them.
void TestAccountsPane::sortingByAHeaderTwiceReverses() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "beta", AccountKind::InvestmentSavings, 20);
    addAccount(s, "Alpha", AccountKind::InvestmentSavings, 30);
    addAccount(s, "gamma", AccountKind::InvestmentSavings, 10);
    AccountsPane pane(shell);
    pane.resize(900, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));

    clickHeader(pane, 0);
    QCOMPARE(names(pane), QStringList({"Alpha", "beta", "gamma"}));
    QCOMPARE(int(pane.currentSort().column), 0);
    QVERIFY(!pane.currentSort().descending);
    // The scenario's own table is what was sorted.
    QCOMPARE(s.accounts.records[0].name.str(), std::string("Alpha"));

    clickHeader(pane, 0);
    QCOMPARE(names(pane), QStringList({"gamma", "beta", "Alpha"}));
    QVERIFY(pane.currentSort().descending);

    // Each column keeps its own direction.
    clickHeader(pane, 7);
    // Column 0 was last left descending, so the next click on it toggles back to ascending, even
    // though column 7 was sorted in between.
    QCOMPARE(names(pane), QStringList({"gamma", "beta", "Alpha"})); // amounts 10, 20, 30
    QVERIFY(!pane.currentSort().descending);
    clickHeader(pane, 0);
    QCOMPARE(names(pane), QStringList({"Alpha", "beta", "gamma"}));

    // A column past the ninth does not sort.
    clickHeader(pane, 10);
    QCOMPARE(int(pane.currentSort().column), 0);
    QCOMPARE(pane.widgets().table->horizontalHeader()->sortIndicatorSection(), 0);
}

// Checking the box sorts by the Order column ("1", "2", "3" gives C, B, A). Clearing it returns to
// sorting by name.
void TestAccountsPane::withdrawalOrderBoxSortsByOrderOrName() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "A", AccountKind::InvestmentSavings, 0, "3");
    addAccount(s, "C", AccountKind::InvestmentSavings, 0, "1");
    addAccount(s, "B", AccountKind::InvestmentSavings, 0, "2");
    AccountsPane pane(shell);
    pane.widgets().withdrawalOrderBox->setChecked(true);
    QCOMPARE(names(pane), QStringList({"C", "B", "A"}));
    QCOMPARE(int(pane.currentSort().column), int(AccountSortColumn::Order));
    pane.widgets().withdrawalOrderBox->setChecked(false);
    QCOMPARE(names(pane), QStringList({"A", "B", "C"}));
    QCOMPARE(int(pane.currentSort().column), int(AccountSortColumn::Name));
}

// The scenario is filled to kMaxAccounts. Add then refuses through the prompt with a warning and
// opens no dialog, and the count stays at 50.
void TestAccountsPane::theFiftyFirstAccountIsRefused() {
    TestShell shell;
    for (int i = 0; i < kMaxAccounts; ++i)
        addAccount(shell.scenario(), "Account");
    AccountsPane pane(shell);
    // OnModal closes any modal window that appears and records that it acted. acted() staying
    // false proves no dialog was opened.
    OnModal closer([](QWidget* w) { w->close(); });
    pane.widgets().addButton->click();
    QVERIFY(!closer.acted());
    QCOMPARE(shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(shell.prompt_.calls[0].text, std::string("Maximum number of accounts reached!"));
    QCOMPARE(shell.prompt_.calls[0].caption, std::string("Account Warning"));
    QCOMPARE(shell.scenario().accountCount(), 50);
}

// The dialog opens in New mode. Accepting it appends the account after the existing one, selects
// the new row (index 1), updates the count, and records a switch to the accounts tab.
void TestAccountsPane::addOpensANewAccount() {
    TestShell shell;
    addAccount(shell.scenario(), "Existing");
    AccountsPane pane(shell);
    OnModal fill([&](QWidget* w) {
        auto* d = qobject_cast<AccountDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->mode(), AccountDialog::Mode::New);
        d->widgets().nameEdit->setText("Brand New");
        d->accept();
    });
    pane.widgets().addButton->click();
    QCOMPARE(names(pane), QStringList({"Existing", "Brand New"}));
    QCOMPARE(pane.selectedIndex(), 1);
    QCOMPARE(pane.widgets().countField->text(), QString(" 2"));
    QCOMPARE(shell.tabs, std::vector<int>{TabAccounts});
}

// The dialog opens in Edit mode on the clicked row and shows that row's current name. Accepting it
// renames the row and marks the scenario edited exactly once.
void TestAccountsPane::doubleClickEditsTheRow() {
    TestShell shell;
    addAccount(shell.scenario(), "First");
    addAccount(shell.scenario(), "Second");
    AccountsPane pane(shell);
    pane.resize(900, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QString shown;
    OnModal edit([&](QWidget* w) {
        auto* d = qobject_cast<AccountDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->mode(), AccountDialog::Mode::Edit);
        shown = d->widgets().nameEdit->text();
        d->widgets().nameEdit->setText("Second, renamed");
        d->accept();
    });
    QTableView* t = pane.widgets().table;
    const QPoint at = t->visualRect(pane.model()->index(1, 0)).center();
    // A double-click is a press, a release, then the double-click event, as a mouse sends them.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(shown, QString("Second"));
    QCOMPARE(names(pane), QStringList({"First", "Second, renamed"}));
    QCOMPARE(shell.edited, 1);
}

// Each event that uses the account gets its own message, in event order, followed by one closing
// message under a different caption. Nothing is deleted and nothing is marked edited.
void TestAccountsPane::deletingAnAccountUsedByTwoDepositsShowsTheMessageTwice() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "Other");
    const int i = addAccount(s, "Savings");
    const int id = s.accounts.records[i].account_id;
    addEvent(s, EventKind::Deposit, "Salary", id);
    addEvent(s, EventKind::Deposit, "Bonus", id);
    AccountsPane pane(shell);
    pane.selectIndex(i);
    pane.widgets().deleteButton->click();

    QCOMPARE(shell.shownTexts(),
             (std::vector<std::string>{"This account is required by the Salary event.",
                                       "This account is required by the Bonus event.",
                                       "Make the necessary changes to your Financial Scenario."}));
    QCOMPARE(shell.prompt_.calls[0].caption, std::string("Account Deletion Problem!"));
    QCOMPARE(shell.prompt_.calls[2].caption, std::string("Cannot delete this account!"));
    QCOMPARE(s.accountCount(), 2);
    QCOMPARE(shell.tabs, std::vector<int>{TabAccounts});
    QCOMPARE(shell.edited, 0);
}

void TestAccountsPane::deletingAFreeAccount() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "First", AccountKind::Equity, 100);
    const int i = addAccount(s, "Destination", AccountKind::Equity, 50);
    addAccount(s, "Last", AccountKind::Equity, 25);
    // A transfer with option 0 naming the account does not block its deletion: no prompt appears
    // below.
    ScenarioEvent& t = addEvent(s, EventKind::Transfer, "Into it", s.accounts.records[i].account_id);
    t.option = 0;
    AccountsPane pane(shell);
    pane.selectIndex(i);
    pane.widgets().deleteButton->click();

    // Deleting removes the middle record, so the count drops to 2 and the total becomes 100 + 25 =
    // 125. The same figure lands in the header's equity total, and the results are flagged stale.
    QVERIFY(shell.prompt_.calls.empty());
    QCOMPARE(names(pane), QStringList({"First", "Last"}));
    QCOMPARE(pane.widgets().countField->text(), QString(" 2"));
    QCOMPARE(pane.widgets().totalField->text(), QString("$125.00"));
    QCOMPARE(s.header.equity_total, 125.0f);
    QCOMPARE(shell.edited, 1);
    QVERIFY(s.resultsStale);
    QCOMPARE(shell.tabs, std::vector<int>{TabAccounts});
    // "Last" moves into the freed index, so the selection stays on index 1 rather than moving back
    // to 0.
    QCOMPARE(pane.selectedIndex(), 1); // the next account takes the place
}

// With no row selected, Delete and Edit show no prompt, open no dialog, and change nothing.
void TestAccountsPane::deleteAndEditWithoutASelectionDoNothing() {
    TestShell shell;
    addAccount(shell.scenario(), "Only");
    AccountsPane pane(shell);
    OnModal closer([](QWidget* w) { w->close(); });
    pane.widgets().deleteButton->click();
    pane.widgets().editButton->click();
    QCOMPARE(shell.scenario().accountCount(), 1);
    QVERIFY(shell.prompt_.calls.empty());
    QVERIFY(!closer.acted());
    QCOMPARE(shell.edited, 0);
}

// Help and Import only emit signals for the main window to handle, one emission per click.
void TestAccountsPane::helpAndImportAskTheMainWindow() {
    TestShell shell;
    AccountsPane pane(shell);
    QSignalSpy help(&pane, &AccountsPane::helpRequested);
    QSignalSpy import(&pane, &AccountsPane::importRequested);
    pane.widgets().helpButton->click();
    pane.widgets().importButton->click();
    pane.widgets().importButton->click();
    QCOMPARE(help.count(), 1);
    QCOMPARE(import.count(), 2);
}

// The ids start at 30 and 31 so a renumbering is visible. A No answer returns false and leaves
// them unchanged. A Yes answer reorders by name ("A" before "b"), renumbers from 0, sets
// next_account_id to the count, and marks the scenario edited once.
void TestAccountsPane::reindexAsksFirst() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "b");
    addAccount(s, "A");
    s.accounts.records[0].account_id = 30;
    s.accounts.records[1].account_id = 31;

    shell.prompt_.setNextAnswer(Answer::No);
    QVERIFY(!askAndReindexAccounts(shell));
    QCOMPARE(s.accounts.records[0].account_id, int16_t(30));
    QCOMPARE(
        shell.prompt_.calls[0].text,
        std::string("This may change the account assignments in your scenario!\nDo you wish to continue?"));
    QCOMPARE(shell.prompt_.calls[0].caption, std::string("Accounts"));
    // The question is asked with Yes/No buttons, and the answer queued in the recording prompt
    // decides which path runs.
    QCOMPARE(shell.prompt_.calls[0].buttons, Buttons::YesNo);

    shell.prompt_.setNextAnswer(Answer::Yes);
    QVERIFY(askAndReindexAccounts(shell));
    QCOMPARE(s.accounts.records[0].name.str(), std::string("A"));
    QCOMPARE(s.accounts.records[0].account_id, int16_t(0));
    QCOMPARE(s.accounts.records[1].account_id, int16_t(1));
    QCOMPARE(s.accounts.next_account_id, 2);
    QCOMPARE(shell.edited, 1);
}

// Pictures for the documentation, taken only when OVALUNE_SCREENSHOTS names a directory.
void TestAccountsPane::screenshots() {
    // An empty or unset variable skips the case, so ordinary test runs write no files.
    const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("OVALUNE_SCREENSHOTS is not set");
    const QString example = QFINDTESTDATA("../../examples/EXAMPLE4.json");
    QVERIFY(!example.isEmpty());
    TestShell shell;
    std::string error;
    QVERIFY2(readScenarioJsonFile(example.toStdString(), shell.scenario(), error), error.c_str());
    AccountsPane pane(shell);
    pane.resize(1000, 420);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.selectIndex(1);
    QVERIFY(pane.grab().save(QDir(QString::fromLocal8Bit(out)).filePath("accounts-pane.png")));

    // Picks the last account whose kind takes a penalty. If there is none, ira stays -1 and
    // std::max falls back to the first account.
    int ira = -1;
    for (int i = 0; i < shell.scenario().accountCount(); ++i)
        if (kindTakesPenalty(shell.scenario().accounts.records[i].kind))
            ira = i;
    AccountDialog d(shell, shell.scenario(), std::max(ira, 0), AccountDialog::Mode::Edit);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.grab().save(QDir(QString::fromLocal8Bit(out)).filePath("account-dialog.png")));

    GroupsDialog g(shell);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.grab().save(QDir(QString::fromLocal8Bit(out)).filePath("accounts-groups.png")));
}

QTEST_MAIN(TestAccountsPane)
#include "test_accounts_pane.moc"
