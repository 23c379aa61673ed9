// "Account Information", "Groups" and the import's account hook, driven without a display.
#include "app/calculators/effective_rate_dialog.h"
#include "app/editors/account_dialog.h"
#include "app/editors/account_import_hook.h"
#include "app/editors/groups_dialog.h"
#include "app/frame/help_topics.h"
#include "app/frame/help_window.h"
#include "core/model/account_rules.h"
#include "core/model/accounts_file.h"
#include "test_shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <functional>
#include <map>
#include <optional>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Fills the next free record with a name and kind and gives it an id. The account count rises by
// one per call, and the full-table test relies on this. The returned index equals the count before
// the call.
int addAccount(Scenario& s, const char* name, AccountKind kind) {
    const int index = s.accountCount();
    Account& a = s.accounts.records[index];
    a.name.set(name);
    a.kind = static_cast<int16_t>(kind);
    s.addAccountId();
    return index;
}

// A refused OK leaves the result unaccepted, so this separates refusal from acceptance without
// running exec().
bool accepted(QDialog& d) {
    return d.result() == QDialog::Accepted;
}

} // namespace

// Each test builds its own TestShell and scenario, so no state passes between tests.
class TestAccountDialog : public QObject {
    Q_OBJECT
private slots:
    void newAccountStartsEmptyAndIsCountedOnce();
    void aNewAccountIsRefusedWhenTheTableIsFull();
    void editShowsTheRecord();
    void penaltyBoxClearedWhenTheTypeBecomesAsset();
    void assetAllocationRefusedForAWithdrawalsAccount();
    void okChecksInOrder_data();
    void okChecksInOrder();
    void mrdBoxesExcludeEachOther();
    void groupListHoldsGroupsInUseByName();
    void cancelledEditAfterARefusalCountsAsEdited();
    void importHookShowsEachAccountAndTheImporterCountsIt();
    void groupsDialogStopsAtTheFirstRefusal();
    void groupsDialogStoresAndMarksEdited();
    void helpOpensTheAccountInformationTopic();
};

void TestAccountDialog::helpOpensTheAccountInformationTopic() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "First", AccountKind::InvestmentSavings);
    for (const auto mode : {AccountDialog::Mode::New, AccountDialog::Mode::Edit}) {
        // A New dialog gets index 1, the next free record, and an Edit dialog gets the existing
        // record 0.
        AccountDialog d(shell, s, mode == AccountDialog::Mode::New ? 1 : 0, mode);
        QPushButton* help = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == "&Help")
                help = b;
        QVERIFY(help);
        // Help must be neither default nor auto-default, so Enter in a field never opens help.
        QVERIFY(!help->isDefault() && !help->autoDefault());
        showHelpContents(&d);
        help->click();
        QVERIFY(helpWindow());
        QCOMPARE(helpWindow()->currentContext(), help_context::AccountInformation);
    }
    // No message box appears in either mode.
    QVERIFY(shell.prompt_.calls.empty());
}

void TestAccountDialog::newAccountStartsEmptyAndIsCountedOnce() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "First", AccountKind::InvestmentSavings);
    // Stale values are left in the new record's slot to show that New clears the name but shows
    // the slot's penalty rate and age as they stand.
    const int slot = s.slotOf(1);
    s.distribution.penalty_rate[slot] = 12.5f;
    s.distribution.penalty_age[slot] = 55;
    s.accounts.records[1].name.set("left over");

    AccountDialog d(shell, s, 1, AccountDialog::Mode::New);
    // countsAccount is true for New and false for Edit, as editShowsTheRecord checks.
    QVERIFY(d.countsAccount());
    QCOMPARE(d.windowTitle(), QString("Account Information"));
    QCOMPARE(d.widgets().nameEdit->text(), QString());
    QCOMPARE(d.widgets().nameEdit->maxLength(), 29);
    QCOMPARE(d.widgets().accessOrderEdit->maxLength(), 3);
    QCOMPARE(d.widgets().penaltyRateEdit->text(), QString("12.500"));
    QCOMPARE(d.widgets().penaltyAgeEdit->text(), QString("55.00"));
    QCOMPARE(d.widgets().kindBox->currentIndex(), 0);
    QCOMPARE(d.widgets().kindBox->count(), 5);
    QCOMPARE(d.widgets().kindBox->itemText(3), QString("Retirement Savings"));
    QVERIFY(!d.widgets().penaltyBox->isChecked());
    QVERIFY(!d.widgets().penaltyBox->isEnabled());
    QVERIFY(!d.widgets().assetAllocationBox->isChecked());
    // "Use This Effective Yearly Rate" hands the calculator's result to the account's rate.
    OnModal calculator([](QWidget* w) {
        auto* calc = qobject_cast<EffectiveRateDialog*>(w);
        QVERIFY(calc);
        calc->widgets().nominalEdit->setText("12");
        calc->compoundingButton(1)->setChecked(true);
        calc->widgets().useButton->click();
        calc->accept();
    });
    d.widgets().effectiveRateButton->click();
    QVERIFY(calculator.acted());
    // 12 nominal with compounding option 1 gives an effective rate starting 12.682; startsWith
    // ignores the trailing float digits.
    QVERIFY2(d.widgets().rateEdit->text().startsWith("12.682"), qPrintable(d.widgets().rateEdit->text()));

    d.widgets().nameEdit->setText("Emergency Fund");
    d.widgets().amountEdit->setText("1500");
    d.widgets().rateEdit->setText("2.5");
    d.accept();
    QVERIFY(accepted(d));
    QCOMPARE(s.accountCount(), 2);
    QCOMPARE(s.accounts.records[1].name.str(), std::string("Emergency Fund"));
    // The first account took id 0, so the new one gets id 1 and the next id moves to 2.
    QCOMPARE(s.accounts.records[1].account_id, int16_t(1));
    QCOMPARE(s.accounts.next_account_id, 2);
    // The 1500 of a type-index-0 account adds to asset_total and nothing to investment_total.
    QCOMPARE(s.header.investment_total, 0.0f);
    QCOMPARE(s.header.asset_total, 1500.0f);
    // edited rises exactly once for an accepted dialog.
    QCOMPARE(shell.edited, 1);
    QVERIFY(shell.prompt_.calls.empty());
}

void TestAccountDialog::aNewAccountIsRefusedWhenTheTableIsFull() {
    TestShell shell;
    Scenario& s = shell.scenario();
    for (int i = 0; i < kMaxAccounts; ++i)
        addAccount(s, "Kept", AccountKind::Asset);
    AccountDialog d(shell, s, 0, AccountDialog::Mode::New);
    d.widgets().nameEdit->setText("Fifty-first");
    d.accept();
    QVERIFY(!accepted(d));
    // The full-table refusal is the only message, and no record is overwritten, as the loop below
    // checks.
    QCOMPARE(shell.shownTexts(), std::vector<std::string>{"Maximum number of accounts reached!"});
    QCOMPARE(s.accountCount(), 50);
    for (int i = 0; i < kMaxAccounts; ++i)
        QCOMPARE(s.accounts.records[i].name.str(), std::string("Kept"));
}

void TestAccountDialog::editShowsTheRecord() {
    TestShell shell;
    Scenario& s = shell.scenario();
    const int i = addAccount(s, "Roth IRA", AccountKind::TaxFreeSavings);
    Account& a = s.accounts.records[i];
    a.initial_amount = 12000.5f;
    a.initial_rate = 6.25f;
    a.random_min_rate = -4;
    a.random_max_rate = 14;
    a.access_order.set("2");
    a.penalty = 1;
    s.distribution.in_asset_allocation[s.slotOf(i)] = 1;
    // A stored code of 31 checks box 3 only; OK writes it back as 30.
    s.distribution.mrd_code[s.slotOf(i)] = 31;

    AccountDialog d(shell, s, i, AccountDialog::Mode::Edit);
    QVERIFY(!d.countsAccount());
    QCOMPARE(d.widgets().nameEdit->text(), QString("Roth IRA"));
    // Amounts show two decimals and rates three, including the negative random minimum.
    QCOMPARE(d.widgets().amountEdit->text(), QString("12000.50"));
    QCOMPARE(d.widgets().rateEdit->text(), QString("6.250"));
    QCOMPARE(d.widgets().randomMinEdit->text(), QString("-4.000"));
    QCOMPARE(d.widgets().randomMaxEdit->text(), QString("14.000"));
    QCOMPARE(d.widgets().accessOrderEdit->text(), QString("2"));
    QCOMPARE(d.widgets().kindBox->currentText(), QString("Tax Free Savings"));
    QVERIFY(d.widgets().penaltyBox->isEnabled());
    QVERIFY(d.widgets().penaltyBox->isChecked());
    QVERIFY(d.widgets().penaltyAgeEdit->isEnabled());
    QVERIFY(d.widgets().assetAllocationBox->isChecked());
    QVERIFY(d.mrdBox(3)->isChecked());
    QVERIFY(!d.mrdBox(1)->isChecked());

    d.accept();
    QVERIFY(accepted(d));
    QCOMPARE(s.accountCount(), 1); // an edit never counts
    QCOMPARE(s.accounts.records[i].initial_amount, 12000.5f);
    QCOMPARE(s.distribution.mrd_code[s.slotOf(i)], int16_t(30));
}

void TestAccountDialog::penaltyBoxClearedWhenTheTypeBecomesAsset() {
    TestShell shell;
    Scenario& s = shell.scenario();
    const int i = addAccount(s, "401k", AccountKind::RetirementSavings);
    AccountDialog d(shell, s, i, AccountDialog::Mode::Edit);
    QVERIFY(d.widgets().penaltyBox->isEnabled());
    // The penalty age edit is enabled only while the penalty box is checked.
    QVERIFY(!d.widgets().penaltyAgeEdit->isEnabled()); // fields follow the box
    d.widgets().penaltyBox->setChecked(true);
    QVERIFY(d.widgets().penaltyAgeEdit->isEnabled());

    // The kind box index equals the AccountKind value.
    d.widgets().kindBox->setCurrentIndex(static_cast<int>(AccountKind::Asset));
    QVERIFY(!d.widgets().penaltyBox->isChecked());
    QVERIFY(!d.widgets().penaltyBox->isEnabled());
    QVERIFY(!d.widgets().penaltyAgeEdit->isEnabled());

    d.accept();
    QVERIFY(accepted(d));
    // Changing to Asset unchecks the penalty box, so the stored penalty becomes 0.
    QCOMPARE(s.accounts.records[i].penalty, int16_t(0));
    QCOMPARE(s.accounts.records[i].kind, int16_t(AccountKind::Asset));
}

void TestAccountDialog::assetAllocationRefusedForAWithdrawalsAccount() {
    TestShell shell;
    Scenario& s = shell.scenario();
    addAccount(s, "Other", AccountKind::InvestmentSavings);
    const int i = addAccount(s, "Checking", AccountKind::InvestmentSavings);
    ScenarioEvent& w = s.events[s.appendEvent()];
    w.kind = EventKind::Withdrawal;
    w.account_id = s.accounts.records[i].account_id;
    // A withdrawal event chosen by this account's id makes it a withdrawal event account, which
    // may not join asset allocation.
    w.years = kChosenAccountMarker;

    AccountDialog d(shell, s, i, AccountDialog::Mode::Edit);
    d.widgets().assetAllocationBox->setChecked(true);
    d.accept();
    QVERIFY(!accepted(d));
    QCOMPARE(shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(shell.prompt_.calls[0].text,
             std::string(
                 "You cannot assign this account for Asset Allocation Withdrawal\nwhile it is selected as a "
                 "Withdrawal Event Account"));
    QCOMPARE(shell.prompt_.calls[0].caption, std::string("Asset Allocation Problem"));
    // The refusal also clears the box and stores 0, without marking the scenario edited.
    QVERIFY(!d.widgets().assetAllocationBox->isChecked());
    QCOMPARE(s.distribution.in_asset_allocation[s.slotOf(i)], int16_t(0));
    QCOMPARE(shell.edited, 0);

    // With the box cleared, OK goes through.
    d.accept();
    QVERIFY(accepted(d));
    QCOMPARE(shell.edited, 1);
}

// Fields are checked in the row order. Each row names the field made invalid, its expected
// caption, and whether the amount and rate were already stored when the refusal came.
void TestAccountDialog::okChecksInOrder_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("amountStored");
    QTest::addColumn<bool>("rateStored");

    QTest::newRow("amount") << "amount"
                            << "AMOUNT ERROR" << false << false;
    QTest::newRow("rate") << "rate"
                          << "RATE ERROR" << true << false;
    QTest::newRow("random minimum") << "min"
                                    << "RATE ERROR" << true << true;
    QTest::newRow("random maximum") << "max"
                                    << "RATE ERROR" << true << true;
    QTest::newRow("penalty rate") << "prate"
                                  << "RATE ERROR" << true << true;
    QTest::newRow("penalty age") << "page"
                                 << "PENALTY AGE ERROR" << true << true;
}

void TestAccountDialog::okChecksInOrder() {
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(bool, amountStored);
    QFETCH(bool, rateStored);

    TestShell shell;
    Scenario& s = shell.scenario();
    const int i = addAccount(s, "IRA", AccountKind::RetirementSavings);
    s.accounts.records[i].initial_amount = 100;
    s.accounts.records[i].initial_rate = 1;
    AccountDialog d(shell, s, i, AccountDialog::Mode::Edit);
    d.widgets().nameEdit->setText("Renamed");
    d.widgets().amountEdit->setText("700");
    d.widgets().rateEdit->setText("5");
    d.widgets().penaltyBox->setChecked(true);
    d.mrdBox(2)->setChecked(true);
    std::map<QString, QLineEdit*> edits = {
        {"amount", d.widgets().amountEdit},     {"rate", d.widgets().rateEdit},
        {"min", d.widgets().randomMinEdit},     {"max", d.widgets().randomMaxEdit},
        {"prate", d.widgets().penaltyRateEdit}, {"page", d.widgets().penaltyAgeEdit}};
    // 999999999 is out of range for every field in the table.
    edits[field]->setText("999999999");
    // A later field is wrong too: only the first refusal is shown.
    if (field != "page")
        d.widgets().penaltyAgeEdit->setText("-1");

    d.accept();
    QVERIFY(!accepted(d));
    QCOMPARE(shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shell.prompt_.calls[0].caption), caption);
    // The name is stored before any check, so it survives every refusal.
    QCOMPARE(s.accounts.records[i].name.str(), std::string("Renamed"));
    QCOMPARE(s.accounts.records[i].initial_amount, amountStored ? 700.0f : 100.0f);
    QCOMPARE(s.accounts.records[i].initial_rate, rateStored ? 5.0f : 1.0f);
    // Box 2 was checked, but the MRD code is written only after all checks pass, so it stays 0.
    QCOMPARE(s.distribution.mrd_code[s.slotOf(i)], int16_t(0)); // after every check
    QCOMPARE(shell.edited, 0);
}

void TestAccountDialog::mrdBoxesExcludeEachOther() {
    TestShell shell;
    Scenario& s = shell.scenario();
    const int i = addAccount(s, "IRA", AccountKind::RetirementSavings);
    AccountDialog d(shell, s, i, AccountDialog::Mode::Edit);
    // Checking box 3 unchecks box 1.
    d.mrdBox(1)->setChecked(true);
    d.mrdBox(3)->setChecked(true);
    QVERIFY(!d.mrdBox(1)->isChecked());
    QVERIFY(d.mrdBox(3)->isChecked());
    d.mrdBox(3)->setChecked(false); // none at all is allowed
    d.accept();
    QVERIFY(accepted(d));
    // With no box checked the code is stored as 0.
    QCOMPARE(s.distribution.mrd_code[s.slotOf(i)], int16_t(0));
}

void TestAccountDialog::groupListHoldsGroupsInUseByName() {
    TestShell shell;
    Scenario& s = shell.scenario();
    s.groups.names[0].set("Stocks");
    s.groups.names[1].set("X"); // one character: not in use
    s.groups.names[4].set("Bonds");
    s.groups.names[7].set("bank");
    const int i = addAccount(s, "IRA", AccountKind::RetirementSavings);
    s.accounts.records[i].group = 4;

    AccountDialog d(shell, s, i, AccountDialog::Mode::Edit);
    QComboBox* g = d.widgets().groupCombo;
    // Only groups 0, 4 and 7 are listed, because the one-character name is skipped.
    QCOMPARE(g->count(), 3);
    // Byte order puts "B" before "S" and both before the lower-case "b".
    QCOMPARE(g->itemText(0), QString("Bonds")); // byte order: capitals first
    QCOMPARE(g->itemText(1), QString("Stocks"));
    QCOMPARE(g->itemText(2), QString("bank"));
    QCOMPARE(g->currentText(), QString("Bonds"));
    g->setCurrentIndex(2);
    d.accept();
    QVERIFY(accepted(d));
    // List position 2 maps back to group index 7, not to 2.
    QCOMPARE(s.accounts.records[i].group, int16_t(7));
}

void TestAccountDialog::cancelledEditAfterARefusalCountsAsEdited() {
    TestShell shell;
    Scenario& s = shell.scenario();
    const int i = addAccount(s, "IRA", AccountKind::RetirementSavings);
    AccountDialog d(shell, s, i, AccountDialog::Mode::Edit);
    d.widgets().nameEdit->setText("Renamed");
    d.widgets().rateEdit->setText("500");
    d.accept();
    // A refused OK does not mark the scenario edited, but the later reject does, because the name
    // was already stored.
    QCOMPARE(shell.edited, 0);
    d.reject();
    // The name is already stored, so the scenario must be saved to keep it.
    QCOMPARE(s.accounts.records[i].name.str(), std::string("Renamed"));
    QCOMPARE(shell.edited, 1);
}

void TestAccountDialog::importHookShowsEachAccountAndTheImporterCountsIt() {
    QTemporaryDir dir;
    const std::filesystem::path work(dir.path().toStdString());
    {
        std::ofstream f(work / "bank.csv");
        // The quoted amount holds a thousands comma, which the importer reads as 2500.75.
        f << "Checking Account,\"2,500.75\"\n"
          << "Savings Account,1000.00\n";
    }
    TestShell shell;
    Scenario& s = shell.scenario();
    QtAccountImportHook hook(shell, nullptr);

    QStringList shownNames;
    std::vector<AccountDialog::Mode> modes;
    // First account: OK with a new type; second: Cancel.
    std::optional<OnModal> second;
    OnModal first([&](QWidget* w) {
        auto* d = qobject_cast<AccountDialog*>(w);
        QVERIFY(d);
        modes.push_back(d->mode());
        shownNames << d->widgets().nameEdit->text();
        QCOMPARE(d->widgets().amountEdit->text(), QString("2500.75"));
        QCOMPARE(d->widgets().accessOrderEdit->text(), QString("0"));
        d->widgets().kindBox->setCurrentIndex(static_cast<int>(AccountKind::Equity));
        second.emplace([&](QWidget* w2) {
            auto* d2 = qobject_cast<AccountDialog*>(w2);
            QVERIFY(d2);
            shownNames << d2->widgets().nameEdit->text();
            d2->reject();
        });
        d->accept();
    });
    int created = 0;
    // Import succeeds with one dialog cancelled, and created counts only the accepted account.
    QVERIFY(create_accounts_from(s, work / "bank.csv", true, work, shell.prompt(), hook, &created));
    QCOMPARE(shownNames, QStringList({"Checking Account", "Savings Account"}));
    QCOMPARE(modes.front(), AccountDialog::Mode::Import);
    QCOMPARE(created, 1);
    // An Import-mode dialog does not count its account, so the single count and id come from the
    // importer.
    QCOMPARE(s.accountCount(), 1); // counted by the importer, once
    QCOMPARE(s.accounts.next_account_id, 1);
    QCOMPARE(s.accounts.records[0].kind, int16_t(AccountKind::Equity));
    QCOMPARE(s.accounts.records[0].initial_amount, 2500.75f);
}

void TestAccountDialog::groupsDialogStopsAtTheFirstRefusal() {
    TestShell shell;
    Scenario& s = shell.scenario();
    s.groups.names[0].set("Stocks");
    s.groups.group_min_rate[0] = -10;
    s.groups.group_max_rate[0] = 25;
    GroupsDialog d(shell);
    // A named group shows its rates with three decimals, and an empty slot shows empty fields.
    QCOMPARE(d.nameEdit(0)->text(), QString("Stocks"));
    QCOMPARE(d.minEdit(0)->text(), QString("-10.000"));
    QCOMPARE(d.maxEdit(0)->text(), QString("25.000"));
    QCOMPARE(d.nameEdit(1)->text(), QString());
    QCOMPARE(d.minEdit(1)->text(), QString());
    QCOMPARE(d.nameEdit(0)->maxLength(), 19);

    d.nameEdit(1)->setText("Bonds");
    d.minEdit(1)->setText("6");
    // Minimum 6 above maximum 3 refuses row 1 after its name is stored, and row 2 is never
    // reached.
    d.maxEdit(1)->setText("3");
    d.nameEdit(2)->setText("Cash");
    d.minEdit(2)->setText("300");
    d.accept();
    QVERIFY(!accepted(d));
    QCOMPARE(shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(shell.prompt_.calls[0].text,
             std::string("The minimum rate must be less than the maximum rate."));
    QCOMPARE(shell.prompt_.calls[0].caption, std::string("Rate Error"));
    QCOMPARE(s.groups.names[1].str(), std::string("Bonds"));
    QVERIFY(s.groups.names[2].empty()); // the walk stopped before it

    // With row 1 valid, the walk reaches row 2, and its minimum of 300 is refused by the ±200
    // range.
    d.maxEdit(1)->setText("8");
    d.accept();
    QVERIFY(!accepted(d));
    QCOMPARE(shell.prompt_.calls.back().text, std::string("The rate must be between -200.00% and 200.00%."));
}

void TestAccountDialog::groupsDialogStoresAndMarksEdited() {
    TestShell shell;
    Scenario& s = shell.scenario();
    GroupsDialog d(shell);
    // A one-character name with a minimum but no maximum.
    d.nameEdit(0)->setText("X");
    d.minEdit(0)->setText("5");
    d.nameEdit(3)->setText("Growth");
    // Within the dialog's range, but a scenario file keeps group rates only up to 100.
    d.minEdit(3)->setText("150");
    d.maxEdit(3)->setText("160");
    d.accept();
    QVERIFY(!accepted(d));
    QCOMPARE(shell.prompt_.calls.back().text,
             std::string("Group 3 \"Growth\": group_min_rate is 150; it must be a number from -50 to 100."));
    QCOMPARE(shell.edited, 0);
    d.minEdit(3)->setText("15");
    d.maxEdit(3)->setText("60");
    d.accept();
    QVERIFY(accepted(d));
    QCOMPARE(s.groups.names[0].str(), std::string("X"));
    // The one-character name is kept, but its rate is stored as 0.
    QCOMPARE(s.groups.group_min_rate[0], 0.0f);
    QCOMPARE(s.groups.group_min_rate[3], 15.0f);
    QCOMPARE(s.groups.group_max_rate[3], 60.0f);
    QCOMPARE(shell.edited, 1);
}

// QTEST_MAIN supplies main and the application object the dialogs need.
QTEST_MAIN(TestAccountDialog)
#include "test_account_dialog.moc"
