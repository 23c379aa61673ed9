// "Mortgage", "Loan" and "Credit Card Debt", and the refinance made from the mortgage editor, driven
// without a display.
#include "app/calculators/mortgage_calculators.h"
#include "app/calculators/rate_calculator_dialogs.h"
#include "app/editors/debt_editors.h"
#include "app/frame/commands.h"
#include "core/calculators/loan_math.h"
#include "core/model/event_table.h"
#include "core/model/scenario_file.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Appends an account at the next free record, fills in its name, kind and rate, then assigns its
// id and sets its asset-allocation flag through slotOf. It returns the new id, not the record
// index, because the editors' account lists carry ids as item data.
int addAccount(Scenario& s, const char* name, float rate, bool assetAllocation = false) {
    const int index = s.accountCount();
    Account& a = s.accounts.records[static_cast<std::size_t>(index)];
    a.name.set(name);
    a.kind = static_cast<int16_t>(AccountKind::InvestmentSavings);
    a.initial_rate = rate;
    const int16_t id = s.addAccountId();
    s.distribution.in_asset_allocation[static_cast<std::size_t>(s.slotOf(index))] = assetAllocation ? 1 : 0;
    return id;
}

// Two accounts (Checking, and Index Fund in an asset allocation) and a start age of 30.
struct Fixture {
    // Stands in for the application: it holds the scenario and the event editors, counts edits in
    // edited and records every prompt in prompt_.calls.
    TestShell shell;
    // Shared with the registered debt editors and passed to each dialog, so figures one dialog
    // leaves behind are seen by the next.
    std::shared_ptr<CalculatorMemory> memory = std::make_shared<CalculatorMemory>();
    // Account ids returned by addAccount, kept for selectAccount.
    int checking = 0;
    int indexFund = 0;
    // Index Fund is added first and flagged as in an asset allocation; Checking is added second at
    // 1.5 %. The editors are registered only after both accounts exist.
    Fixture() {
        Scenario& s = shell.scenario();
        s.header.start_age = 30;
        indexFund = addAccount(s, "Index Fund", 7, true);
        checking = addAccount(s, "Checking", 1.5f);
        registerDebtEditors(shell.eventEditors(), memory);
        offerMortgageAnalyses(*memory); // as the calculators do when they register
    }
    // Shortcut to the shell's scenario, the one every editor writes into.
    Scenario& s() { return shell.scenario(); }
    // What the next editor is opened on: a new event after the last, or an existing one.
    EditTarget target;
    // The index is read from the current event count, so newSlot must be called again before each
    // new editor; reusing an old target would point at an event that is already stored.
    void newSlot() { target = EditTarget::newEvent(s().eventCount()); }
    void editSlot(int i) { target = EditTarget::existing(i); }
};

// Types each value into the line edit that the callback returns for its field. QHash iteration
// order is unspecified, so the fields are filled in no fixed order.
void setFields(const QHash<DebtField, QString>& values, const std::function<QLineEdit*(DebtField)>& edit) {
    for (auto it = values.begin(); it != values.end(); ++it)
        edit(it.key())->setText(it.value());
}

// A valid mortgage: 100000 with 20000 down at 6 % for 30 years from 40 to 70.
void fillMortgage(MortgageDialog& d) {
    setFields({{DebtField::Description, "House"}, {DebtField::StartAge, "40"}, {DebtField::PayoffAge, "70"},
               {DebtField::Amount, "100000"}, {DebtField::DownPayment, "20000"}, {DebtField::Rate, "6"},
               {DebtField::Years, "30"}, {DebtField::AppreciationRate, "3"}, {DebtField::SellAge, "80"},
               {DebtField::ClosingCosts, "2000"}, {DebtField::SellingPct, "6"}, {DebtField::Taxes, "1500"},
               {DebtField::AccelPayment, "0"}},
              [&d](DebtField f) { return d.edit(f); });
}

// A car loan of 20000 with 2000 down at 5 % for 5 years, from 35, paid off at 40 and sold at 45.
// No deposit account is chosen, so the caller must pick one before OK can store it.
void fillLoan(LoanDialog& d) {
    setFields({{DebtField::Description, "Car"}, {DebtField::StartAge, "35"}, {DebtField::PayoffAge, "40"},
               {DebtField::SellAge, "45"}, {DebtField::Amount, "20000"}, {DebtField::DownPayment, "2000"},
               {DebtField::Rate, "5"}, {DebtField::Years, "5"}},
              [&d](DebtField f) { return d.edit(f); });
}

// A card balance of 5000 at 18 % with 200 paid and 50 bought each month, from 31 to 40. No account
// is chosen here.
void fillCard(CreditCardDialog& d) {
    setFields({{DebtField::Description, "Visa"}, {DebtField::Amount, "5000"}, {DebtField::Rate, "18"},
               {DebtField::StartAge, "31"}, {DebtField::PayoffAge, "40"}, {DebtField::MonthlyPayments, "200"},
               {DebtField::MonthlyPurchases, "50"}},
              [&d](DebtField f) { return d.edit(f); });
}

// The scenario as its encoded file bytes, so tests can check that nothing at all changed.
std::vector<uint8_t> saved(const Scenario& s) { return encodeScenarioFile(s); }

// The account lists carry account ids as item data. findData gives -1 for an id that is not
// listed, which leaves the box with no selection.
void selectAccount(QComboBox* box, int id) { box->setCurrentIndex(box->findData(id)); }

} // namespace

// Each slot builds its own Fixture, so prompts, edit counts and events never carry over from one
// test to the next.
class TestDebtEditors : public QObject {
    Q_OBJECT
private slots:
    void newMortgageIsStoredOnlyOnOk();
    void mortgageBoundaries_data();
    void mortgageBoundaries();
    void acceleratedOptionsExcludeEachOther();
    void mortgagePaymentAccountRefusesAnAssetAllocationAccount();
    void loanNeedsItsDepositAccountAndTakesItsRate();
    void loanRefusesZeroYearsAndAPayoffBeforeItsStart();
    void creditCardStoresItsPayoffFigures();
    void creditCardStartsNoEarlierThanTheScenario();
    void payoffCalculatorStoresNothing();
    void payoffCalculatorOpensFromTheToolsMenu();
    void cancelLeavesTheScenarioByteIdentical();
    void refinanceFromTheEditorAddsTheRefinancedMortgage();
    void mortgageCalculatorFiguresStartANewMortgage();
    void aFullTableTakesNoMortgageFromTheCalculator();
    void acceleratedAnalysisGetsTheYearsStillToRun();
    void openingOnAFullScenarioListsEveryAccount();
    void screenshots();
};

void TestDebtEditors::newMortgageIsStoredOnlyOnOk() {
    Fixture f;
    f.newSlot();
    // The new slot is dirtied first, so the checks below prove the editor opens blank and does not
    // show what the slot last held.
    f.s().events[0].description.set("left over");
    MortgageDialog d(f.shell, f.target, *f.memory);
    QCOMPARE(d.windowTitle(), QString("Mortgage"));
    QCOMPARE(d.edit(DebtField::Description)->text(), QString());
    // A mortgage that is not stored yet offers neither the refinance nor the accelerated analysis.
    QVERIFY(!d.refinanceButton()->isEnabled());
    QVERIFY(!d.acceleratedButton()->isEnabled());
    // Index 0 is the "No Selection" entry. Checking comes next, although it was added after Index
    // Fund.
    QCOMPARE(d.accountBox()->currentText(), QString("No Selection"));
    QCOMPARE(d.accountBox()->itemText(1), QString("Checking")); // by name

    fillMortgage(d);
    QVERIFY(d.calculate());
    // The expected payment is on the 80000 still owed (100000 less 20000 down), at 0.5 % a month
    // over 360 months.
    const float payment = monthlyPayment(80000, 0.06f / 12, 360);
    QCOMPARE(d.paymentEdit()->text(), QString::number(double(payment), 'f', 2));
    QCOMPARE(f.s().eventCount(), 0); // Calculate stores nothing in the scenario
    QCOMPARE(f.shell.edited, 0);

    // Only OK writes the event and bumps the edit count, exactly once.
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(f.s().eventCount(), 1);
    const ScenarioEvent& e = f.s().events[0];
    QCOMPARE(e.kind, EventKind::Mortgage);
    QCOMPARE(e.description.str(), std::string("House"));
    QCOMPARE(e.amount, 100000.0f);
    QCOMPARE(e.amount2, 20000.0f);
    QCOMPARE(e.years, int16_t(30));
    QCOMPARE(e.monthly_payment, payment);
    // extra holds the 1500 yearly taxes; adjust_rate holds the sell age, 80.
    QCOMPARE(e.extra, 1500.0f);
    QCOMPARE(e.adjust_rate, 80.0f);
    // With no account chosen, the payment account is -1 and pay_mode is 0.
    QCOMPARE(e.payment_account_id, int16_t(-1));
    QCOMPARE(e.pay_mode, int16_t(0));
    QCOMPARE(f.shell.edited, 1);
    QVERIFY(f.shell.prompt_.calls.empty());
}

void TestDebtEditors::mortgageBoundaries_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("caption");
    const QString years = "The number of years must be between 1 and 100.";
    // The double space after "to" is part of the expected text and is matched exactly.
    const QString accel = "This amount must be greater than or equal to  0.00 and less than 99999.99";
    const QString amount = "This amount must be greater than 0.00 and less than 99999999.00.";
    // Each row changes one field of the otherwise valid mortgage from fillMortgage. An empty
    // message means OK must succeed; otherwise it names the prompt text and caption expected.
    QTest::newRow("0 years") << int(DebtField::Years) << "0" << years << "NO OF YEARS ERROR";
    // 100 years is the upper bound and is accepted.
    QTest::newRow("100 years") << int(DebtField::Years) << "100" << "" << "";
    QTest::newRow("accel 99999.99") << int(DebtField::AccelPayment) << "99999.99" << "" << "";
    QTest::newRow("accel 100000") << int(DebtField::AccelPayment) << "100000" << accel
                                  << "Additional Monthly Amount Error";
    QTest::newRow("accel -1") << int(DebtField::AccelPayment) << "-1" << accel << "Additional Monthly Amount Error";
    QTest::newRow("amount 0") << int(DebtField::Amount) << "0" << amount << "AMOUNT ERROR";
    // A negative down payment is refused with the same text as a bad amount, but with its own
    // caption.
    QTest::newRow("down payment -1") << int(DebtField::DownPayment) << "-1" << amount << "DOWN PAYMENT ERROR";
    QTest::newRow("rate 0.5") << int(DebtField::Rate) << "0.5"
                              << "Loan/Mortgage rates must be greater than 0.0 and less than 1000.0."
                              << "RATE ERROR";
    // fillMortgage starts at 40, so 39 is one year too early, while a payoff at the start age
    // itself is accepted.
    QTest::newRow("payoff before start") << int(DebtField::PayoffAge) << "39"
                                         << "The Payoff Age must not be below the Start Age." << "END AGE ERROR";
    QTest::newRow("payoff at start") << int(DebtField::PayoffAge) << "40" << "" << "";
    QTest::newRow("sell age 121") << int(DebtField::SellAge) << "121" << "This age must be between 1 and 120.0."
                                  << "AGE ERROR";
}

void TestDebtEditors::mortgageBoundaries() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    Fixture f;
    f.newSlot();
    MortgageDialog d(f.shell, f.target, *f.memory);
    fillMortgage(d);
    // Overwrites just the one field under test after the valid fill.
    d.edit(static_cast<DebtField>(field))->setText(value);
    d.accept();
    if (message.isEmpty()) {
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.s().eventCount(), 1);
        return;
    }
    QCOMPARE(d.result(), int(QDialog::Rejected)); // still open
    // Exactly one prompt: the first refused field stops OK.
    QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(f.shell.prompt_.calls[0].text), message);
    QCOMPARE(QString::fromStdString(f.shell.prompt_.calls[0].caption), caption);
    QCOMPARE(f.s().eventCount(), 0);
    // The slot itself is still Empty, so a refused OK wrote nothing into the event, not even
    // partly.
    QCOMPARE(f.s().events[0].kind, EventKind::Empty);
}

void TestDebtEditors::acceleratedOptionsExcludeEachOther() {
    Fixture f;
    f.newSlot();
    MortgageDialog d(f.shell, f.target, *f.memory);
    fillMortgage(d);
    d.accelFromStartBox()->setChecked(true);
    // Ticking the second option clears the first, so at most one stays set. The stored subtype for
    // the scenario-start option is 2.
    d.accelFromScenarioBox()->setChecked(true);
    QVERIFY(!d.accelFromStartBox()->isChecked());
    d.accept();
    QCOMPARE(f.s().events[0].subtype, int16_t(2));
}

void TestDebtEditors::mortgagePaymentAccountRefusesAnAssetAllocationAccount() {
    Fixture f;
    f.newSlot();
    MortgageDialog d(f.shell, f.target, *f.memory);
    fillMortgage(d);
    // Index Fund is flagged as in an asset allocation, so the first OK is refused and the dialog
    // stays open for a second try.
    selectAccount(d.accountBox(), f.indexFund);
    d.accept();
    QCOMPARE(f.shell.shownTexts(),
             std::vector<std::string>{"You cannot select an account that is part of an Asset Allocation!"});
    QCOMPARE(f.shell.prompt_.calls[0].caption, std::string("Account Warning"));
    QCOMPARE(f.s().eventCount(), 0);

    // After the refusal the same dialog is reused: picking Checking lets OK store the event, with
    // the account id and the chosen-account marker.
    selectAccount(d.accountBox(), f.checking);
    d.accept();
    QCOMPARE(f.s().eventCount(), 1);
    QCOMPARE(f.s().events[0].payment_account_id, int16_t(f.checking));
    QCOMPARE(f.s().events[0].pay_mode, kChosenAccountMarker);
}

void TestDebtEditors::loanNeedsItsDepositAccountAndTakesItsRate() {
    Fixture f;
    f.newSlot();
    // The loan editor is built without the calculators' memory.
    LoanDialog d(f.shell, f.target);
    // Nothing picked, and no "No Selection" entry.
    QCOMPARE(d.binder().combo(DebtField::DepositAccount)->currentIndex(), -1);
    // Both accounts are listed, and there is no placeholder entry.
    QCOMPARE(d.binder().combo(DebtField::DepositAccount)->count(), 2);
    fillLoan(d);
    // OK with no deposit account is refused before anything is stored.
    d.accept();
    QCOMPARE(f.shell.shownTexts(), std::vector<std::string>{
                                       "Please choose the account the loan is paid into in the \"Deposit to:\" list."});
    QCOMPARE(f.s().eventCount(), 0);

    selectAccount(d.binder().combo(DebtField::DepositAccount), f.checking);
    d.accept();
    QCOMPARE(f.s().eventCount(), 1);
    const ScenarioEvent& e = f.s().events[0];
    QCOMPARE(e.kind, EventKind::Loan);
    QCOMPARE(e.account_id, int16_t(f.checking));
    // rate2 is copied from Checking's initial rate, 1.5, when the loan is saved.
    QCOMPARE(e.rate2, 1.5f);
    QCOMPARE(e.adjust_rate, 45.0f);
    // The payment is on 18000 (20000 less 2000 down) at 5 % / 12 over 60 months. adjust_rate above
    // holds the sell age, 45.
    QCOMPARE(e.monthly_payment, monthlyPayment(18000, 0.05f / 12, 60));

    // The rate follows the account as it is when the loan is saved again.
    f.s().accountById(f.checking)->initial_rate = 2.25f;
    // Reopening the stored loan must reselect Checking by its id, and a plain OK then rereads the
    // account's current rate.
    f.editSlot(0);
    LoanDialog again(f.shell, f.target);
    QCOMPARE(again.binder().combo(DebtField::DepositAccount)->currentText(), QString("Checking"));
    again.accept();
    QCOMPARE(f.s().events[0].rate2, 2.25f);
}

void TestDebtEditors::loanRefusesZeroYearsAndAPayoffBeforeItsStart() {
    const struct {
        DebtField field;
        const char* value;
        const char* caption;
    } cases[] = {{DebtField::Years, "0", "NO OF YEARS ERROR"},
                 {DebtField::PayoffAge, "34", "END AGE ERROR"},
                 {DebtField::SellAge, "121", "SELL AGE ERROR"}};
    // A fresh Fixture for each case, so each refusal is the only prompt counted. Payoff 34 is
    // below the start of 35. The loan's sell-age caption differs from the mortgage's "AGE ERROR".
    for (const auto& c : cases) {
        Fixture f;
        f.newSlot();
        LoanDialog d(f.shell, f.target);
        fillLoan(d);
        selectAccount(d.binder().combo(DebtField::DepositAccount), f.checking);
        d.edit(c.field)->setText(c.value);
        d.accept();
        QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(1));
        QCOMPARE(f.shell.prompt_.calls[0].caption, std::string(c.caption));
        QCOMPARE(f.s().eventCount(), 0);
    }
}

void TestDebtEditors::creditCardStoresItsPayoffFigures() {
    Fixture f;
    f.newSlot();
    // false opens it as an event editor. The true form, used below, is the standalone payoff
    // calculator, which stores nothing.
    CreditCardDialog d(f.shell, f.target, *f.memory, false);
    fillCard(d);
    QVERIFY(d.calculate());
    // The same figures run through the library simulation give the values the dialog must show and
    // store.
    const CreditCardPayoff p = simulateCreditCardPayoff(5000, 18, 200, 50);
    QCOMPARE(d.binder().edit(MonthsKey)->text(), QString::number(p.months));
    QCOMPARE(f.s().eventCount(), 0);
    selectAccount(d.accountBox(), f.checking);
    d.accept();
    QCOMPARE(f.s().eventCount(), 1);
    const ScenarioEvent& e = f.s().events[0];
    QVERIFY(e.isCreditCard());
    // Stored as: months in adjust_rate, years in rate2, total interest in amount2, and the
    // chosen-account marker in years.
    QCOMPARE(e.adjust_rate, float(p.months));
    QCOMPARE(e.rate2, p.years);
    QCOMPARE(e.amount2, p.total_interest);
    QCOMPARE(e.account_id, int16_t(f.checking));
    QCOMPARE(e.years, kChosenAccountMarker);
}

void TestDebtEditors::creditCardStartsNoEarlierThanTheScenario() {
    for (const auto& [age, accepted] : {std::pair{"45", true}, std::pair{"44", false}}) {
        Fixture f;
        // A fractional scenario start of 45.7. The test expects 45 to pass, although it is below
        // 45.7, and 44 to be refused.
        f.s().header.start_age = 45.7f;
        f.newSlot();
        CreditCardDialog d(f.shell, f.target, *f.memory, false);
        fillCard(d);
        d.edit(DebtField::StartAge)->setText(age);
        // Payoff is moved to 60 so that fillCard's payoff of 40 does not trip the
        // payoff-before-start check instead.
        d.edit(DebtField::PayoffAge)->setText("60");
        d.accept();
        QCOMPARE(f.s().eventCount(), accepted ? 1 : 0);
        if (!accepted)
            QCOMPARE(f.shell.shownTexts(), std::vector<std::string>{
                                               "The Start Age must be equal or greater than the Initial Values Start Age!"});
    }
}

void TestDebtEditors::payoffCalculatorStoresNothing() {
    Fixture f;
    // A full copy, so that the bytes can be compared after the dialog is gone.
    const Scenario before = f.s();
    {
        // Calculator mode: the description and account fields are disabled, since nothing here
        // becomes an event.
        CreditCardDialog d(f.shell, f.target, *f.memory, true);
        QVERIFY(!d.edit(DebtField::Description)->isEnabled());
        QVERIFY(!d.accountBox()->isEnabled());
        d.edit(DebtField::Amount)->setText("5000");
        d.edit(DebtField::Rate)->setText("18");
        d.edit(DebtField::MonthlyPayments)->setText("10"); // never beats the interest
        d.edit(DebtField::MonthlyPurchases)->setText("0");
        // 1,200 months and an interest total past its field would be no answer: the refusal says why.
        QVERIFY(!d.calculate());
        QCOMPARE(f.shell.shownTexts().back(), std::string(kCreditCardNeverPaidText));
        // A refused calculation leaves the months field empty rather than showing a stale figure.
        QCOMPARE(d.binder().edit(MonthsKey)->text(), QString());
        d.edit(DebtField::MonthlyPayments)->setText("200");
        QVERIFY(d.calculate());
        // 5000 at 18 % with 200 paid and nothing bought each month pays off in 31 months.
        QCOMPARE(d.binder().edit(MonthsKey)->text(), QString("31"));
        // Even OK in calculator mode adds no event and no edit. The typed payment of 10 is kept
        // for the next opening.
        d.edit(DebtField::MonthlyPayments)->setText("10");
        d.accept();
    }
    QVERIFY(saved(f.s()) == saved(before));
    QCOMPARE(f.shell.edited, 0);
    // Reopened, it shows what it was closed with.
    CreditCardDialog again(f.shell, f.target, *f.memory, true);
    QCOMPARE(again.edit(DebtField::MonthlyPayments)->text(), QString("10"));
}

// The Tools menu's command belongs to the calculators, the dialog to the debt editors: the command opens
// the editor's tool, seeded from the calculators' memory.
void TestDebtEditors::payoffCalculatorOpensFromTheToolsMenu() {
    Fixture f;
    // Registers the Tools menu commands on the shell, sharing the fixture's memory.
    registerCalculatorCommands(f.shell.commands(), f.shell, nullptr, f.memory);
    // Seeded before the command runs; the dialog must open showing this balance.
    f.memory->credit_card.balance = "5000";
    // The handler runs once the modal dialog is up. Escape closes it, so run returns.
    OnModal close([](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("Credit Card Debt Payoff"));
        auto* d = qobject_cast<CreditCardDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->edit(DebtField::Amount)->text(), QString("5000"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    f.shell.commands().run(cmd::CreditCardPayoff);
    // Fails if no modal dialog ever appeared for the handler.
    QVERIFY(close.acted());
}

void TestDebtEditors::cancelLeavesTheScenarioByteIdentical() {
    Fixture f;
    {
        f.newSlot();
        MortgageDialog m(f.shell, f.target, *f.memory);
        fillMortgage(m);
        m.accept();
        f.newSlot();
        LoanDialog l(f.shell, f.target);
        fillLoan(l);
        selectAccount(l.binder().combo(DebtField::DepositAccount), f.checking);
        l.accept();
        f.newSlot();
        // The card is accepted with no account chosen, so all three events exist before the cancel
        // checks.
        CreditCardDialog c(f.shell, f.target, *f.memory, false);
        fillCard(c);
        c.accept();
    }
    QCOMPARE(f.s().eventCount(), 3);
    const std::vector<uint8_t> before = saved(f.s());

    // Every editor: boxes ticked, fields changed, an OK stopped half-way by a refusal, then Cancel.
    f.editSlot(0);
    MortgageDialog m(f.shell, f.target, *f.memory);
    m.binder().check(KeepDownKey)->setChecked(true);
    m.binder().check(InflateTaxesKey)->setChecked(true);
    m.accelFromStartBox()->setChecked(true);
    m.edit(DebtField::Amount)->setText("250000");
    // Zero years is refused on OK and again on Calculate, which is two prompts.
    m.edit(DebtField::Years)->setText("0");
    m.accept();
    QVERIFY(m.calculate() == false);
    m.reject();
    f.editSlot(1);
    LoanDialog l(f.shell, f.target);
    l.edit(DebtField::Rate)->setText("9");
    // A sell age of 500 is one refusal on OK.
    l.edit(DebtField::SellAge)->setText("500");
    l.accept();
    l.reject();
    f.editSlot(2);
    CreditCardDialog c(f.shell, f.target, *f.memory, false);
    c.edit(DebtField::Amount)->setText("9000");
    // Negative purchases are refused on OK and again on Calculate, bringing the count to the 5
    // prompts checked below.
    c.edit(DebtField::MonthlyPurchases)->setText("-5");
    c.accept();
    QVERIFY(c.calculate() == false);
    c.reject();

    QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(5));
    // After all of that, Cancel must leave every byte of the scenario as it was before the editors
    // opened.
    QVERIFY(saved(f.s()) == before);
}

void TestDebtEditors::refinanceFromTheEditorAddsTheRefinancedMortgage() {
    Fixture f;
    f.newSlot();
    {
        MortgageDialog m(f.shell, f.target, *f.memory);
        fillMortgage(m);
        m.accept();
    }
    // A copy, since the event list changes while the editor runs.
    const ScenarioEvent original = f.s().events[0];

    // What the analysis computes for the same figures, for comparison with the event it makes.
    RefinanceInputs in = refinanceInputsFor(original, {});
    in.refinancing_age = "50";
    in.new_rate = "4";
    in.new_years = "15";
    in.cash_out = "0";
    in.closing_costs = "3000";
    in.points = "1";
    const auto expected = analyseRefinance(in);
    QVERIFY(expected.ok());

    // Opened as the event list opens it, so the count is saved and restored around the editor.
    bool refinanceShown = false;
    // The outer handler drives the mortgage editor. The inner one is set up before the refinance
    // click, because that click opens the analysis modally and only returns once it closes.
    OnModal mortgage([&](QWidget* w) {
        auto* editor = qobject_cast<MortgageDialog*>(w);
        QVERIFY(editor);
        QVERIFY(editor->refinanceButton()->isEnabled());
        OnModal refinance([&](QWidget* r) {
            auto* analysis = qobject_cast<RefinanceDialog*>(r);
            QVERIFY(analysis);
            refinanceShown = true;
            QVERIFY(analysis->createButton()->isEnabled());
            // The amount comes from the mortgage and cannot be typed.
            QVERIFY(!analysis->field(RefinanceDialog::Amount)->isEnabled());
            analysis->field(RefinanceDialog::RefinancingAge)->setText("50");
            analysis->field(RefinanceDialog::NewRate)->setText("4");
            analysis->field(RefinanceDialog::NewYears)->setText("15");
            analysis->field(RefinanceDialog::CashOut)->setText("0");
            analysis->field(RefinanceDialog::ClosingCosts)->setText("3000");
            analysis->field(RefinanceDialog::Points)->setText("1");
            analysis->createButton()->click();
        });
        editor->refinanceButton()->click();
        QVERIFY(editor->refinanceCreated());
    });
    // Opens event 0 the way the event list does, which drives both handlers above.
    const OpenResult r = editEvent(f.s(), 0, f.shell.eventEditors());
    QVERIFY(refinanceShown);
    QVERIFY(r.opened);
    QVERIFY(!r.accepted); // the editor closed as cancelled
    QCOMPARE(f.s().eventCount(), 2);
    // The original mortgage is untouched; the refinance is added as a new event after it.
    QVERIFY(f.s().events[0] == original);

    const ScenarioEvent& rf = f.s().events[1];
    QCOMPARE(rf.kind, EventKind::Mortgage);
    // The new event's description is the original's with an "RF-" prefix. Its figures must match
    // the analysis computed above.
    QCOMPARE(rf.description.str(), std::string("RF-House"));
    QCOMPARE(rf.start_age, 50.0f);
    QCOMPARE(rf.rate, 4.0f);
    QCOMPARE(rf.years, int16_t(15));
    QCOMPARE(rf.amount, expected.result.mortgage_amount);
    QCOMPARE(rf.monthly_payment, expected.result.refinanced_payment);
    // The refinanced mortgage carries no down payment.
    QCOMPARE(rf.amount2, 0.0f);
    QVERIFY(f.shell.edited >= 2);

    // The refinanced mortgage opens with its refinanced figures.
    f.editSlot(1);
    MortgageDialog shown(f.shell, f.target, *f.memory);
    QCOMPARE(shown.edit(DebtField::Years)->text(), QString("15"));
    // Figures are shown with two decimals, and years as a whole number.
    QCOMPARE(shown.edit(DebtField::Rate)->text(), QString("4.00"));
    QCOMPARE(shown.edit(DebtField::DownPayment)->text(), QString("0.00"));
    QCOMPARE(shown.edit(DebtField::Amount)->text(), QString::number(double(rf.amount), 'f', 2));
    QCOMPARE(shown.paymentEdit()->text(), QString::number(double(rf.monthly_payment), 'f', 2));
}

void TestDebtEditors::mortgageCalculatorFiguresStartANewMortgage() {
    Fixture f;
    bool editorShown = false;
    // Both handlers are registered before the calculator opens. Use in Plan on the calculator
    // opens this editor already filled with the calculator's figures.
    OnModalOf<MortgageDialog> editor([&](MortgageDialog* m) {
        editorShown = true;
        QCOMPARE(m->edit(DebtField::Amount)->text(), QString("100000"));
        QCOMPARE(m->edit(DebtField::Years)->text(), QString("30"));
        m->edit(DebtField::Description)->setText("Condo");
        m->edit(DebtField::StartAge)->setText("35");
        m->edit(DebtField::PayoffAge)->setText("65");
        m->accept();
    });
    OnModalOf<MortgageCalculatorDialog> calculator([&](MortgageCalculatorDialog* calc) {
        calc->amountEdit()->setText("100000");
        calc->downPaymentEdit()->setText("0");
        calc->rateEdit()->setText("6");
        calc->yearsEdit()->setText("30");
        // Hands the figures to a new mortgage editor, whose handler adds a description and ages
        // and accepts.
        calc->useInPlan();
    });
    openMortgageCalculator(f.shell, *f.memory, nullptr);
    QVERIFY(editorShown);
    QCOMPARE(f.s().eventCount(), 1);
    QCOMPARE(f.s().events[0].description.str(), std::string("Condo"));
    // The payment is on the full 100000, since the down payment is 0, at 0.5 % a month over 360
    // months.
    QCOMPARE(f.s().events[0].monthly_payment, monthlyPayment(100000, 0.06f / 12, 360));
    // The figures handed to the plan are cleared once used.
    QVERIFY(!f.memory->mortgage_for_plan);
}

void TestDebtEditors::aFullTableTakesNoMortgageFromTheCalculator() {
    Fixture f;
    // Fills every event slot with a Deposit event, so no mortgage can be added.
    for (int i = 0; i < kMaxEvents; ++i)
        f.s().events[static_cast<std::size_t>(f.s().appendEvent())].kind = EventKind::Deposit;
    const std::vector<uint8_t> before = saved(f.s());
    OnModal calculator([&](QWidget* w) {
        auto* calc = qobject_cast<MortgageCalculatorDialog*>(w);
        QVERIFY(calc);
        calc->amountEdit()->setText("100000");
        calc->downPaymentEdit()->setText("0");
        calc->rateEdit()->setText("6");
        calc->yearsEdit()->setText("30");
        calc->useInPlan();
    });
    openMortgageCalculator(f.shell, *f.memory, nullptr);
    // The calculator did open. Use in Plan is then refused with the table-full text, no editor
    // opens, and the bytes are unchanged.
    QVERIFY(calculator.acted());
    QCOMPARE(f.shell.shownTexts(), std::vector<std::string>{kEventTableFullText});
    QVERIFY(saved(f.s()) == before);
}

void TestDebtEditors::acceleratedAnalysisGetsTheYearsStillToRun() {
    Fixture f;
    f.newSlot();
    {
        MortgageDialog m(f.shell, f.target, *f.memory);
        fillMortgage(m);
        m.edit(DebtField::StartAge)->setText("25"); // five years before the scenario starts at 30
        m.edit(DebtField::AccelPayment)->setText("150");
        m.accept();
    }
    f.editSlot(0);
    MortgageDialog m(f.shell, f.target, *f.memory);
    QStringList seen;
    OnModalOf<AcceleratedDialog> analysis([&](AcceleratedDialog* a) {
        // Reads the first five inputs before closing the analysis unused.
        for (int i = 0; i < 5; ++i)
            seen << a->input(i)->text();
        a->reject();
    });
    m.acceleratedButton()->click();
    // The five inputs the test expects, in order: the 80000.00 owed, 30 years, 25 as typed for the
    // start age, the 6.00 rate and the 150.00 extra payment.
    QCOMPARE(seen, (QStringList{"80000.00", "30", "25", "6.00", "150.00"}));
    QCOMPARE(f.s().eventCount(), 1); // the analysis changes nothing
}

// Opening an editor on a full table (150 events, 50 accounts in its lists) is meant to take well under
// 50 ms; the time is reported for a person to read, since a loaded machine would fail any bound.
void TestDebtEditors::openingOnAFullScenarioListsEveryAccount() {
    Fixture f;
    // Fills the account table to its limit with extra accounts at 2 %.
    while (f.s().accountCount() < kMaxAccounts)
        addAccount(f.s(), "Account", 2);
    // Fills the event table with accepted mortgages; newSlot is recomputed on every pass as the
    // count grows.
    while (f.s().eventCount() < kMaxEvents) {
        f.newSlot();
        MortgageDialog m(f.shell, f.target, *f.memory);
        fillMortgage(m);
        m.accept();
    }
    f.editSlot(kMaxEvents - 1);
    QElapsedTimer t;
    qint64 worst = 0;
    int mortgageAccounts = 0, loanAccounts = 0;
    // Three rounds, keeping the slowest, so that a single slow first opening does not decide the
    // figure.
    for (int round = 0; round < 3; ++round) {
        t.start();
        {
            MortgageDialog m(f.shell, f.target, *f.memory);
            m.show();
            // The count may include the "No Selection" entry, hence the at-least comparison below.
            mortgageAccounts = m.accountBox()->count();
        }
        {
            LoanDialog l(f.shell, f.target);
            l.show();
            loanAccounts = l.accountBox()->count();
        }
        {
            CreditCardDialog c(f.shell, f.target, *f.memory, false);
            c.show();
        }
        {
            // The refinance dialog is built on the last event's index.
            RefinanceDialog r(f.shell, *f.memory, kMaxEvents - 1);
            r.show();
        }
        worst = std::max(worst, t.elapsed());
    }
    qInfo("four editors opened and shown in %lld ms", static_cast<long long>(worst));
    // The time is told, not bounded; what must hold is that each editor lists every account.
    QVERIFY(mortgageAccounts >= kMaxAccounts);
    QVERIFY(loanAccounts >= kMaxAccounts);
    // Opening and showing the four dialogs raised no prompt at all.
    QVERIFY(f.shell.prompt_.calls.empty());
}

// Pictures for the documentation, taken only when OVALUNE_SCREENSHOTS names a directory.
void TestDebtEditors::screenshots() {
    const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("OVALUNE_SCREENSHOTS is not set");
    // Every picture is saved into this directory; grab().save returns false if a file cannot be
    // written.
    const QDir dir(QString::fromLocal8Bit(out));
    Fixture f;
    f.newSlot();
    MortgageDialog m(f.shell, f.target, *f.memory);
    fillMortgage(m);
    selectAccount(m.accountBox(), f.checking);
    m.accept();
    f.editSlot(0);
    MortgageDialog shownMortgage(f.shell, f.target, *f.memory);
    shownMortgage.show();
    QVERIFY(shownMortgage.grab().save(dir.filePath("dialog-mortgage.png")));
    // Event 0 is stored, so this slot is 1. The loan is only calculated for its picture, never
    // accepted.
    f.newSlot();
    LoanDialog l(f.shell, f.target);
    fillLoan(l);
    selectAccount(l.binder().combo(DebtField::DepositAccount), f.checking);
    QVERIFY(l.calculate());
    l.show();
    QVERIFY(l.grab().save(dir.filePath("dialog-loan.png")));
    CreditCardDialog c(f.shell, f.target, *f.memory, false);
    fillCard(c);
    QVERIFY(c.calculate());
    c.show();
    QVERIFY(c.grab().save(dir.filePath("dialog-credit-card.png")));
    // The refinance analysis is built on the stored mortgage, event 0.
    RefinanceDialog r(f.shell, *f.memory, 0);
    r.field(RefinanceDialog::RefinancingAge)->setText("50");
    r.field(RefinanceDialog::NewRate)->setText("4");
    r.field(RefinanceDialog::NewYears)->setText("15");
    r.field(RefinanceDialog::CashOut)->setText("0");
    r.field(RefinanceDialog::ClosingCosts)->setText("3000");
    r.field(RefinanceDialog::Points)->setText("1");
    const auto result = r.analyse();
    QVERIFY(result);
    r.show();
    QVERIFY(r.grab().save(dir.filePath("dialog-refinance.png")));
    // The schedule window is built from the analysis result that was just checked.
    RefinanceScheduleWindow w(f.shell, *result);
    w.show();
    QVERIFY(w.grab().save(dir.filePath("dialog-refinance-schedule.png")));
    AcceleratedDialog a(f.shell, *f.memory, acceleratedOpeningFor(f.s().events[0], 30));
    // The fifth input, the same position that showed 150.00 in the accelerated test above.
    a.input(4)->setText("200");
    QVERIFY(a.calculate());
    a.show();
    QVERIFY(a.grab().save(dir.filePath("dialog-accelerated.png")));
    MortgageCalculatorDialog mc(f.shell, *f.memory);
    mc.amountEdit()->setText("100000");
    mc.downPaymentEdit()->setText("0");
    mc.rateEdit()->setText("6");
    mc.yearsEdit()->setText("30");
    QVERIFY(mc.calculate());
    mc.show();
    QVERIFY(mc.grab().save(dir.filePath("dialog-mortgage-calculator.png")));
}

// Creates the application object and runs every private slot of the class in turn.
QTEST_MAIN(TestDebtEditors)
#include "test_debt_editors.moc"
