// "Withdrawal", "Deposit", "Transfer", "Fundamentals", "Account Rate" and the effective-rate calculator,
// driven through the event editors as the event list and the menus open them.
#include "app/calculators/effective_rate_dialog.h"
#include "app/editors/cash_flow_editors.h"
#include "app/editors/event_commands.h"
#include "app/frame/commands.h"
#include "core/model/scenario_file.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// The record at the current account count is named and given rate 4 first, then addAccountId
// assigns its ID; the asset-allocation flag is stored by the slot slotOf gives for that record.
int addAccount(Scenario& s, const char* name, bool assetAllocation = false) {
    const int index = s.accountCount();
    s.accounts.records[index].name.set(name);
    s.accounts.records[index].cur_rate = 4;
    const int id = s.addAccountId();
    s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] = assetAllocation ? 1 : 0;
    return id;
}

// A shell with three accounts and the cash-flow editors registered.
struct Fixture {
    // Registers the cash-flow editors, then adds three accounts: the lower-case "brokerage" tests
    // name ordering that ignores case, and "Allocated" is the one in an asset allocation.
    Fixture() {
        registerCashFlowEditors(shell.eventEditors());
        savings = addAccount(s, "Savings");
        brokerage = addAccount(s, "brokerage");
        allocated = addAccount(s, "Allocated", true);
    }
    TestShell shell;
    // Members are initialized in declaration order, so shell exists before this reference binds to
    // its scenario; moving this line above shell would bind to an unbuilt object.
    Scenario& s = shell.scenario();
    int savings = 0;
    int brokerage = 0;
    int allocated = 0;

    // Adds an event of `kind` through its editor; `act` fills the dialog and ends it.
    AddResult add(EditorKind kind, const std::function<void(QWidget*)>& act) {
        // The guard must outlive addEvent, because act runs only when the editor opens modally
        // inside that call.
        OnModal modal(act);
        return addEvent(s, kind, shell.eventEditors());
    }
    // Opens event `index` in its editor as a double-click on its row would.
    OpenResult edit(int index, const std::function<void(QWidget*)>& act) {
        OnModal modal(act);
        return editEvent(s, index, shell.eventEditors());
    }
};

// qobject_cast returns null for a different window type; qFatal then stops the run and names the
// window that opened.
template <class D> D* as(QWidget* w) {
    auto* d = qobject_cast<D*>(w);
    if (!d)
        qFatal("an unexpected window is open: %s", qPrintable(w->windowTitle()));
    return d;
}

// Selects the entry whose text matches exactly; a missing entry stops the run instead of leaving
// the list unchanged.
void pick(QListWidget* list, const QString& name) {
    const auto items = list->findItems(name, Qt::MatchExactly);
    if (items.isEmpty())
        qFatal("no entry %s", qPrintable(name));
    list->setCurrentItem(items.first());
}

void fillDeposit(DepositDialog* d) {
    d->binder().edit(EventField::Description)->setText("Salary");
    // The fractional ages 30.6 and 64.9 are stored as whole years 30 and 64, as the first test
    // checks.
    d->binder().edit(EventField::StartAge)->setText("30.6");
    d->endAgeEdit()->setText("64.9");
    d->amountEdit()->setText("5000");
    d->applyRateEdit()->setText("3");
    pick(d->accountList(), "brokerage");
}

// One scenario holding one event of each kind this editor set handles, stored through the dialogs'
// own rules so it is what a user would have.
void addOneOfEach(Fixture& x) {
    Scenario& s = x.s;
    // event_count is set directly and each slot filled by hand: slot 0 withdrawal, 1 deposit, 2
    // transfer, 3 fundamentals, the order the data rows below rely on.
    s.event_count = 4;
    ScenarioEvent& w = s.events[0];
    w.kind = EventKind::Withdrawal;
    w.description.set("Boat");
    w.start_age = 65;
    w.end_age = 70;
    w.amount = 900;
    w.account_id = static_cast<int16_t>(x.savings);
    w.years = 438;
    ScenarioEvent& d = s.events[1];
    d.kind = EventKind::Deposit;
    d.description.set("Pay");
    d.start_age = 30;
    d.end_age = 60;
    d.amount = 1000;
    d.account_id = static_cast<int16_t>(x.savings);
    ScenarioEvent& t = s.events[2];
    t.kind = EventKind::Transfer;
    t.description.set("Move");
    t.start_age = 50;
    t.end_age = 55;
    t.amount = 10;
    // A transfer uses two account fields, option and account_id, here savings and brokerage.
    t.option = static_cast<int16_t>(x.savings);
    t.account_id = static_cast<int16_t>(x.brokerage);
    ScenarioEvent& f = s.events[3];
    f.kind = EventKind::Fundamentals;
    f.description.set("Rates");
    f.start_age = f.end_age = 62;
    // amount 20 and amount2 3 are what a new Fundamentals editor shows as its tax and inflation
    // rates.
    f.amount = 20;
    f.amount2 = 3;
    // No account: the Fundamentals editor opens with "No Selection" picked.
    f.account_id = -1;
}

} // namespace

class TestCashFlowEditors : public QObject {
    Q_OBJECT
private slots:
    void aNewDepositJoinsTheScenarioOnlyOnOk();
    void cancelLeavesTheScenarioByteIdentical_data();
    void cancelLeavesTheScenarioByteIdentical();
    void refusalsKeepTheDialogOpenWithTheCursorInTheField_data();
    void refusalsKeepTheDialogOpenWithTheCursorInTheField();
    void aNewDepositOrTransferWithoutAnAccountIsRefused();
    void withdrawalShowsItsEventAndCancelClosesWithAnAllocatedAccountPicked();
    void aBudgetWithdrawalOnlyChoosesItsAccount();
    void transferAllFundsGreysWhatItDoesNotNeed();
    void fundamentalsAccountRateReachesTheAccountOnlyWithOk();
    void newFundamentalsContinueTheRatesBefore();
    void useThisEffectiveYearlyRateLandsInTheFieldThatAsked();
    void effectiveRateFromTheMenuCannotHandBack();
    void theAddCommandsRefuseThe151stEvent();
    void screenshots();
};

void TestCashFlowEditors::aNewDepositJoinsTheScenarioOnlyOnOk() {
    Fixture x;
    QCOMPARE(x.add(EditorKind::Deposit,
                   [](QWidget* w) {
                       auto* d = as<DepositDialog>(w);
                       QCOMPARE(d->windowTitle(), QString("Deposit"));
                       QCOMPARE(d->accountList()->count(), 3);
                       // Allocated comes before brokerage because the list is sorted by name,
                       // ignoring case.
                       QCOMPARE(d->accountList()->item(0)->text(), QString("Allocated")); // by name, any case
                       QCOMPARE(d->accountList()->item(1)->text(), QString("brokerage"));
                       QVERIFY(d->accountList()->selectedItems().isEmpty());
                       // Shown blank, the rate would be refused as no number on OK.
                       QCOMPARE(d->applyRateEdit()->text(), QString("0.00"));
                       fillDeposit(d);
                       d->reject();
                   }),
             AddResult::Cancelled);
    // The cancelled add leaves no event, the first slot still Empty, and no edit counted.
    QCOMPARE(x.s.event_count, 0);
    QCOMPARE(x.s.events[0].kind, EventKind::Empty);
    QCOMPARE(x.shell.edited, 0);

    QCOMPARE(x.add(EditorKind::Deposit,
                   [](QWidget* w) {
                       auto* d = as<DepositDialog>(w);
                       QVERIFY(d->binder().edit(EventField::Description)->text().isEmpty()); // nothing of the
                                                                                             // cancelled one
                       fillDeposit(d);
                       d->inflateBox()->setChecked(true);
                       d->accept();
                   }),
             AddResult::Accepted);
    QCOMPARE(x.s.event_count, 1);
    const ScenarioEvent& e = x.s.events[0];
    QCOMPARE(e.kind, EventKind::Deposit);
    QCOMPARE(e.description.str(), std::string("Salary"));
    QCOMPARE(e.start_age, 30.0f);
    QCOMPARE(e.end_age, 64.0f);
    QCOMPARE(e.amount, 5000.0f);
    // The apply rate typed as 3 is stored in adjust_rate; the inflate box is stored as 1.
    QCOMPARE(e.adjust_rate, 3.0f);
    QCOMPARE(e.inflate, int16_t(1));
    QCOMPARE(int(e.account_id), x.brokerage);
    QCOMPARE(x.shell.edited, 1);
    // An accepted add counts one edit and marks the results stale, with no prompt shown.
    QVERIFY(x.s.resultsStale);
    QVERIFY(x.shell.prompt_.calls.empty());
}

void TestCashFlowEditors::cancelLeavesTheScenarioByteIdentical_data() {
    QTest::addColumn<int>("event");
    // Each row opens the event in that slot of addOneOfEach's scenario.
    QTest::newRow("withdrawal") << 0;
    QTest::newRow("deposit") << 1;
    QTest::newRow("transfer") << 2;
    QTest::newRow("fundamentals") << 3;
}

void TestCashFlowEditors::cancelLeavesTheScenarioByteIdentical() {
    QFETCH(int, event);
    Fixture x;
    addOneOfEach(x);
    // Cleared first so the check at the end proves Cancel did not mark the scenario modified.
    x.s.scenarioModified = false;
    // The whole scenario is encoded as file bytes, so any field changed anywhere would show up in
    // the comparison.
    const std::vector<uint8_t> before = encodeScenarioFile(x.s);
    // Remembers which account record is first, to prove a picked account and its rate did not
    // reorder the records.
    const int accountsOrderFirst = x.s.accounts.records[0].account_id;

    // Every box flipped, every field changed, another account (and its rate) picked, an OK refused after
    // it stored something, and then Cancel.
    const OpenResult r = x.edit(event, [&x](QWidget* w) {
        for (QCheckBox* b : w->findChildren<QCheckBox*>())
            b->setChecked(!b->isChecked());
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            e->setText("0");
        auto* d = qobject_cast<CashFlowDialog*>(w);
        d->findChild<QLineEdit*>()->setText("Changed");
        // Fundamentals gets a start age past its end age of 62, a negative tax rate, and an
        // account rate of 9.5 accepted in the nested dialog; the others get a start age of 200.
        // Either way OK is refused after values were typed.
        if (auto* f = qobject_cast<FundamentalsDialog*>(w)) {
            f->binder().edit(EventField::StartAge)->setText("70");
            f->binder().edit(EventField::TaxRate)->setText("-5");
            pick(f->accountList(), "brokerage");
            f->runAccountRate = [](AccountRateDialog& a) {
                a.rateEdit()->setText("9.5");
                a.accept();
                return a.result();
            };
            f->openAccountRate();
        } else {
            for (QListWidget* l : w->findChildren<QListWidget*>())
                pick(l, "brokerage");
            w->findChildren<QLineEdit*>()[1]->setText("200"); // start age
        }
        // The refused OK leaves the dialog visible with exactly one prompt, and only then is
        // Cancel pressed.
        d->accept();
        QVERIFY(d->isVisible());
        QCOMPARE(x.shell.prompt_.calls.size(), std::size_t(1));
        d->reject();
    });
    QVERIFY(r.opened);
    QVERIFY(!r.accepted);
    QCOMPARE(x.s.accounts.records[0].account_id, int16_t(accountsOrderFirst));
    // Identical bytes prove that nothing typed, not even the account rate accepted in the nested
    // dialog, reached the scenario.
    QVERIFY(encodeScenarioFile(x.s) == before);
    QCOMPARE(x.s.event_count, 4);
    QCOMPARE(x.shell.edited, 0);
    QVERIFY(!x.s.scenarioModified);
}

void TestCashFlowEditors::refusalsKeepTheDialogOpenWithTheCursorInTheField_data() {
    QTest::addColumn<int>("kind");
    // The labels carry their & mnemonic markers, so they match the label texts exactly.
    QTest::addColumn<QString>("field"); // the label of the refused field
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    const int withdrawal = int(EditorKind::Withdrawal);
    const int deposit = int(EditorKind::Deposit);
    const int fundamentals = int(EditorKind::Fundamentals);
    QTest::newRow("end age below start") << withdrawal << "&End Age"
                                         << "64.5"
                                         << "The end age must not be below the start age."
                                         << "END AGE ERROR";
    QTest::newRow("amount 0") << deposit << "&Amount"
                              << "0"
                              << "This amount must be greater than 0.00 and less than 99999999.00."
                              << "AMOUNT ERROR";
    QTest::newRow("apply rate 20.01") << withdrawal << "Apply &Rate (%)"
                                      << "20.01"
                                      << "The Applied Rate must be between -20.0% and 20.0%"
                                      << "APPLY RATE ERROR";
    QTest::newRow("inflation -1") << fundamentals << "&Inflation Rate (%)"
                                  << "-1"
                                  << "This rate must be between 0.0% and 1000.0%."
                                  << "INFLATION RATE ERROR";
}

void TestCashFlowEditors::refusalsKeepTheDialogOpenWithTheCursorInTheField() {
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    Fixture x;
    QWidget* focused = nullptr;
    QLineEdit* refused = nullptr;
    const AddResult r = x.add(EditorKind(kind), [&](QWidget* w) {
        // Valid values everywhere, then the one under test.
        auto* form = w->findChild<QFormLayout*>();
        // Every labelled line edit gets a valid value: 65 in age fields, so end age equals start
        // age, and 10 elsewhere; the field under test is remembered by its label.
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)
                                                    ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                    : nullptr);
            auto* item = form->itemAt(row, QFormLayout::FieldRole);
            auto* edit = item ? qobject_cast<QLineEdit*>(item->widget()) : nullptr;
            if (!label || !edit)
                continue;
            edit->setText(label->text().contains("Age") ? "65" : "10");
            if (label->text() == field)
                refused = edit;
        }
        for (QListWidget* l : w->findChildren<QListWidget*>())
            pick(l, "Savings");
        QVERIFY(refused);
        refused->setText(value);
        // The dialog is shown so focus can move; the focused widget is read after the refused OK
        // and before Cancel closes it.
        w->show();
        as<CashFlowDialog>(w)->accept();
        QVERIFY(w->isVisible());
        focused = w->focusWidget();
        as<CashFlowDialog>(w)->reject();
    });
    QCOMPARE(r, AddResult::Cancelled);
    QCOMPARE(x.shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(x.shell.prompt_.calls[0].text), message);
    QCOMPARE(QString::fromStdString(x.shell.prompt_.calls[0].caption), caption);
    // The cursor must land in the refused field itself, not merely somewhere in the dialog.
    QCOMPARE(focused, static_cast<QWidget*>(refused));
    QCOMPARE(x.s.event_count, 0);
}

void TestCashFlowEditors::aNewDepositOrTransferWithoutAnAccountIsRefused() {
    Fixture x;
    // The slot a new event takes may hold an old ID; without a pick it must not be used.
    x.s.events[0].account_id = static_cast<int16_t>(x.savings);
    x.s.events[0].option = static_cast<int16_t>(x.savings);
    x.add(EditorKind::Deposit, [](QWidget* w) {
        auto* d = as<DepositDialog>(w);
        fillDeposit(d);
        // The deposit account is unselected after fillDeposit, so only the missing pick can cause
        // the refusal.
        d->accountList()->clearSelection();
        d->accept();
        QVERIFY(d->isVisible());
        d->reject();
    });
    x.add(EditorKind::Transfer, [](QWidget* w) {
        auto* d = as<TransferDialog>(w);
        d->binder().edit(EventField::Description)->setText("Move");
        d->binder().edit(EventField::StartAge)->setText("50");
        d->allFundsBox()->setChecked(true);
        // Only the source account is picked, so the transfer is refused for its destination.
        pick(d->binder().list(EventField::FromAccount), "Savings");
        d->accept();
        QVERIFY(d->isVisible());
        d->reject();
    });
    // One message per refused add, in order, both with the ACCOUNT ERROR caption.
    QCOMPARE(x.shell.shownTexts(),
             (std::vector<std::string>{"Please pick an account in the \"Deposit to:\" list.",
                                       "Please pick an account in the \"To Account:\" list."}));
    QCOMPARE(x.shell.prompt_.calls[0].caption, std::string("ACCOUNT ERROR"));
    QCOMPARE(x.s.event_count, 0);
}

void TestCashFlowEditors::withdrawalShowsItsEventAndCancelClosesWithAnAllocatedAccountPicked() {
    Fixture x;
    addOneOfEach(x);
    x.s.events[0].adjust_rate = 1.5f;
    // extra fills the minimum field (250.00) and option 1 checks the SmartKey box in the
    // withdrawal editor.
    x.s.events[0].extra = 250;
    x.s.events[0].option = 1;
    const OpenResult r = x.edit(0, [](QWidget* w) {
        auto* d = as<WithdrawalDialog>(w);
        QCOMPARE(d->binder().edit(EventField::Description)->text(), QString("Boat"));
        QCOMPARE(d->binder().edit(EventField::StartAge)->text(), QString("65.00"));
        QCOMPARE(d->amountEdit()->text(), QString("900.00"));
        QCOMPARE(d->applyRateEdit()->text(), QString("1.50"));
        QCOMPARE(d->binder().edit(EventField::MinimumSmart)->text(), QString("250.00"));
        QVERIFY(d->binder().check(SmartKey)->isChecked());
        QCOMPARE(d->accountList()->item(0)->text(), QString("No Selection"));
        QCOMPARE(d->accountList()->selectedItems().value(0)->text(), QString("Savings"));
        // Picking an account in an asset allocation is refused with a warning on OK, yet Cancel
        // still closes and the event keeps Savings.
        pick(d->accountList(), "Allocated");
        d->accept();
        QVERIFY(d->isVisible());
        d->reject(); // closes: the scenario was never touched
        QVERIFY(!d->isVisible());
    });
    QVERIFY(!r.accepted);
    QCOMPARE(x.shell.shownTexts(),
             std::vector<std::string>{"You cannot select an account that is part of an Asset Allocation!"});
    QCOMPARE(x.shell.prompt_.calls[0].caption, std::string("Account Warning"));
    QCOMPARE(int(x.s.events[0].account_id), x.savings);
}

void TestCashFlowEditors::aBudgetWithdrawalOnlyChoosesItsAccount() {
    Fixture x;
    addOneOfEach(x);
    ScenarioEvent& w = x.s.events[0];
    // budget_no 2 refers to budgets[1]; that budget's account, brokerage, is what the editor shows
    // selected rather than the event's Savings.
    w.subtype = 1;
    w.budget_no = 2;
    x.s.budgets[1].account_id = x.brokerage;
    // A budget withdrawal opens in its budget's editor from the list; this editor is the one that
    // chooses its account.
    OnModal modal([&x](QWidget* win) {
        auto* d = as<WithdrawalDialog>(win);
        QCOMPARE(d->accountList()->selectedItems().value(0)->text(), QString("brokerage"));
        // Every field but the account list is disabled for a budget withdrawal.
        for (QWidget* f : std::initializer_list<QWidget*>{
                 d->binder().edit(EventField::Description), d->binder().edit(EventField::StartAge),
                 d->endAgeEdit(), d->amountEdit(), d->applyRateEdit(), d->oneTimeBox(), d->inflateBox(),
                 d->binder().check(SmartKey), d->binder().edit(EventField::MinimumSmart)})
            QVERIFY(!f->isEnabled());
        QVERIFY(d->accountList()->isEnabled());
        pick(d->accountList(), "Savings");
        d->accept();
    });
    QVERIFY(x.shell.eventEditors().openEditor(EditorKind::Withdrawal, EditTarget::existing(0)));
    // OK writes the picked account to both the budget and the event, and leaves the amount at 900.
    QCOMPARE(x.s.budgets[1].account_id, x.savings);
    QCOMPARE(int(x.s.events[0].account_id), x.savings);
    QCOMPARE(x.s.events[0].amount, 900.0f);
}

void TestCashFlowEditors::transferAllFundsGreysWhatItDoesNotNeed() {
    Fixture x;
    x.add(EditorKind::Transfer, [&x](QWidget* w) {
        auto* d = as<TransferDialog>(w);
        QVERIFY(d->amountEdit()->isEnabled());
        // Checking All Funds disables amount, end age, apply rate, one-time and inflate, leaving
        // description, start age and the two account lists.
        d->allFundsBox()->setChecked(true);
        for (QWidget* f : std::initializer_list<QWidget*>{
                 d->amountEdit(), d->endAgeEdit(), d->applyRateEdit(), d->oneTimeBox(), d->inflateBox()})
            QVERIFY(!f->isEnabled());
        d->binder().edit(EventField::Description)->setText("Everything");
        d->binder().edit(EventField::StartAge)->setText("60");
        pick(d->binder().list(EventField::FromAccount), "Savings");
        pick(d->binder().list(EventField::ToAccount), "Savings"); // the same account on both sides is allowed
        d->accept();
        QVERIFY2(x.shell.prompt_.calls.empty(),
                 x.shell.prompt_.calls.empty() ? "" : x.shell.prompt_.calls[0].text.c_str());
    });
    QCOMPARE(x.s.event_count, 1);
    // The stored event records all_funds as 1 and Savings in both account fields.
    QCOMPARE(x.s.events[0].all_funds, int16_t(1));
    QCOMPARE(int(x.s.events[0].option), x.savings);
    QCOMPARE(int(x.s.events[0].account_id), x.savings);
}

void TestCashFlowEditors::fundamentalsAccountRateReachesTheAccountOnlyWithOk() {
    Fixture x;
    addOneOfEach(x);
    const OpenResult r = x.edit(3, [&x](QWidget* w) {
        auto* d = as<FundamentalsDialog>(w);
        // The event's account_id of -1 shows as "No Selection".
        QCOMPARE(d->accountList()->selectedItems().value(0)->text(), QString("No Selection"));
        pick(d->accountList(), "brokerage");
        // runAccountRate replaces running the Account Rate dialog, so the test drives it directly:
        // it must open with the account's rate of 4 shown as 4.000, refuse 250, then accept -7.25.
        d->runAccountRate = [](AccountRateDialog& a) {
            if (a.rateEdit()->text() != QString("4.000"))
                qFatal("Account Rate shows %s", qPrintable(a.rateEdit()->text()));
            a.rateEdit()->setText("250");
            a.accept(); // refused: -200..200
            a.rateEdit()->setText("-7.25");
            a.accept();
            return a.result();
        };
        d->openAccountRate();
        // The accepted rate is held by the Fundamentals editor and not yet written to the account.
        QCOMPARE(x.s.accountById(x.brokerage)->cur_rate, 4.0f); // not yet
        d->accept();
    });
    QVERIFY(r.accepted);
    QCOMPARE(x.shell.shownTexts(),
             std::vector<std::string>{"This amount must be greater than -200.00 and less than 200.00."});
    QCOMPARE(x.s.accountById(x.brokerage)->cur_rate, -7.25f);
    QCOMPARE(int(x.s.events[3].account_id), x.brokerage);
    // After OK both the account's current rate and the event's rate are -7.25, and the event's
    // account is brokerage.
    QCOMPARE(x.s.events[3].rate, -7.25f);
    QCOMPARE(x.s.event_count, 4);
}

void TestCashFlowEditors::newFundamentalsContinueTheRatesBefore() {
    Fixture x;
    addOneOfEach(x);
    x.add(EditorKind::Fundamentals, [](QWidget* w) {
        auto* d = as<FundamentalsDialog>(w);
        // A new Fundamentals event opens with tax 20.00 and inflation 3.00, the amount and amount2
        // of the Fundamentals event already in the scenario.
        QCOMPARE(d->binder().edit(EventField::TaxRate)->text(), QString("20.00"));
        QCOMPARE(d->binder().edit(EventField::InflationRate)->text(), QString("3.00"));
        d->reject();
    });
}

void TestCashFlowEditors::useThisEffectiveYearlyRateLandsInTheFieldThatAsked() {
    TestShell shell;
    // Opened for an account with rate 4, so the calculator it launches has a field to hand its
    // result back to.
    AccountRateDialog rate(shell, "Savings", 4.0f);
    OnModal modal([](QWidget* w) {
        auto* calc = as<EffectiveRateDialog>(w);
        QVERIFY(calc->widgets().useButton->isEnabled());
        calc->widgets().nominalEdit->setText("12");
        // 12 % nominal compounded monthly: (1 + 0.12 / 12)^12 - 1 = 0.126825, so 12.6825 % lands
        // in the rate field.
        calc->compoundingButton(1)->setChecked(true); // monthly
        calc->widgets().useButton->click();
        calc->accept();
    });
    rate.effectiveRateButton()->click();
    QVERIFY(modal.acted());
    QVERIFY2(rate.rateEdit()->text().startsWith("12.682"), qPrintable(rate.rateEdit()->text()));
    rate.accept();
    QCOMPARE(rate.result(), int(QDialog::Accepted));
    QVERIFY(std::abs(rate.rate() - 12.6825f) < 0.001f);
}

void TestCashFlowEditors::effectiveRateFromTheMenuCannotHandBack() {
    TestShell shell;
    registerEffectiveRateCommand(shell.commands(), shell, nullptr);
    OnModal modal([&shell](QWidget* w) {
        auto* calc = as<EffectiveRateDialog>(w);
        // From the menu there is no field to return to, so the Use button stays disabled; the
        // other-count field is enabled only when compounding button 4 is chosen.
        QVERIFY(!calc->widgets().useButton->isEnabled());
        QVERIFY(!calc->widgets().otherCountEdit->isEnabled());
        calc->compoundingButton(4)->setChecked(true);
        QVERIFY(calc->widgets().otherCountEdit->isEnabled());
        calc->widgets().nominalEdit->setText("6");
        calc->widgets().otherCountEdit->setText("400");
        // A count of 400 is refused with one prompt and the cursor in that field; 2 then gives (1
        // + 0.06 / 2)^2 - 1 = 6.09 %.
        QVERIFY(!calc->calculate());
        QCOMPARE(shell.prompt_.calls.size(), std::size_t(1));
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(calc->widgets().otherCountEdit));
        calc->widgets().otherCountEdit->setText("2");
        QVERIFY(calc->calculate());
        QCOMPARE(calc->widgets().effectiveEdit->text(), QString("6.0900"));
        calc->accept();
    });
    shell.commands().run(cmd::EffectiveRateCalculator);
    QVERIFY(modal.acted());
}

void TestCashFlowEditors::theAddCommandsRefuseThe151stEvent() {
    Fixture x;
    registerEventCommands(x.shell.commands(), x.shell, nullptr);
    // Only the kinds with an editor here have a command.
    QVERIFY(x.shell.commands().handles(cmd::AddDeposit));
    QVERIFY(x.shell.commands().handles(cmd::AddFundamentals));
    QVERIFY(!x.shell.commands().handles(cmd::AddMortgage));

    OnModal modal([](QWidget* w) {
        fillDeposit(as<DepositDialog>(w));
        as<DepositDialog>(w)->accept();
    });
    // One slot short of full: this add fills the last slot, and the command switches to the
    // scenario tab.
    x.s.event_count = kMaxEvents - 1;
    x.shell.commands().run(cmd::AddDeposit);
    QVERIFY(modal.acted());
    QCOMPARE(x.s.event_count, kMaxEvents);
    QCOMPARE(x.s.events[kMaxEvents - 1].kind, EventKind::Deposit);
    QCOMPARE(x.shell.tabs, std::vector<int>{TabScenario});

    // With the table full, AddWithdrawal shows kEventTableFullText without opening any window, so
    // this guard must never act.
    OnModal never([](QWidget* w) { as<QDialog>(w)->reject(); });
    x.shell.commands().run(cmd::AddWithdrawal);
    QVERIFY(!never.acted());
    QCOMPARE(x.shell.shownTexts(), std::vector<std::string>{kEventTableFullText});
    QCOMPARE(x.s.event_count, kMaxEvents);
}

void TestCashFlowEditors::screenshots() {
    const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set OVALUNE_SCREENSHOTS=DIR to write screenshots");
    const QString dir = QString::fromUtf8(out);
    Fixture x;
    addOneOfEach(x);
    x.s.events[0].extra = 500;
    x.s.events[0].adjust_rate = 2;
    x.s.events[0].inflate = 1;
    auto shoot = [&](int event, const char* name) {
        // Each event opens in its editor; processEvents lets it lay out before grab, and reject
        // closes it unchanged.
        x.edit(event, [&](QWidget* w) {
            QApplication::processEvents();
            w->grab().save(dir + "/" + name);
            as<QDialog>(w)->reject();
        });
    };
    shoot(0, "dialog-withdrawal.png");
    shoot(1, "dialog-deposit.png");
    shoot(2, "dialog-transfer.png");
    shoot(3, "dialog-fundamentals.png");
    AccountRateDialog rate(x.shell, "brokerage", 4.0f);
    rate.show();
    QApplication::processEvents();
    rate.grab().save(dir + "/dialog-account-rate.png");
    // The calculator gets the account rate field, so it opens as it does from that dialog, with a
    // 12 % monthly result computed.
    EffectiveRateDialog calc(x.shell, rate.rateEdit());
    calc.widgets().nominalEdit->setText("12");
    calc.compoundingButton(1)->setChecked(true);
    calc.calculate();
    calc.show();
    QApplication::processEvents();
    calc.grab().save(dir + "/dialog-effective-rate.png");
}

QTEST_MAIN(TestCashFlowEditors)
#include "test_cash_flow_editors.moc"
