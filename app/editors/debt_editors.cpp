#include "app/editors/debt_editors.h"

#include "core/calculators/loan_math.h"
#include "core/model/cash_flow_forms.h"
#include "core/validation/number_text.h"

#include "app/calculators/mortgage_calculators.h"
#include "app/editors/event_editors.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"
#include "app/shell/help_topics.h"
#include "app/shell/help_window.h"
#include "app/shell/mortgage_schedule_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovalune::app {

namespace {

QString text(const std::string& s) { return latin1(s); }

QLineEdit* descriptionEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(static_cast<int>(kEventDescriptionChars));
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('n'))));
    return e;
}

QString paymentText(float payment) { return shownNumber(formatFixed(payment, 2, 11, true)); }

} // namespace

// ---------------------------------------------------------------- shared

DebtDialog::DebtDialog(Shell& shell, bool editing, QWidget* parent)
    : QDialog(parent), shell_(shell),
      slot_(std::clamp(shell.scenario().current_event_slot, 0, kMaxEvents - 1)), editing_(editing) {
    const ScenarioEvent& live = shell.scenario().events[static_cast<std::size_t>(slot_)];
    event_ = editing ? live : emptiedEvent(live);
}

bool DebtDialog::shown(const MaybeRefusal& r) {
    if (!r)
        return true;
    showRefusalInForm(*r, shell_.prompt(), fields_);
    return false;
}

bool DebtDialog::writeBack() {
    if (!shown(commitEvent(shell_.scenario(), slot_, event_)))
        return false;
    shell_.scenarioEdited();
    return true;
}

QPushButton* DebtDialog::helpButton(int context) {
    QPushButton* help = plainButton("&Help", this);
    connect(help, &QPushButton::clicked, this, [this, context] { showHelpTopic(context, this); });
    return help;
}

// ---------------------------------------------------------------- Mortgage

MortgageDialog::MortgageDialog(Shell& shell, bool editing, CalculatorMemory& memory, QWidget* parent,
                               const std::optional<MortgageCalcInputs>& start)
    : DebtDialog(shell, editing, parent), memory_(memory) {
    setWindowTitle("Mortgage");
    auto add = [this](DebtField f, QLineEdit* e) {
        edits_.insert(static_cast<int>(f), e);
        fields_.insert(static_cast<int>(f), e);
        return e;
    };
    auto* left = new QFormLayout;
    left->addRow("&Description", add(DebtField::Description, descriptionEdit(this)));
    left->addRow("&Start Age", add(DebtField::StartAge, numberEdit(this)));
    left->addRow("Pa&yoff Age", add(DebtField::PayoffAge, numberEdit(this)));
    left->addRow("A&mount ", add(DebtField::Amount, numberEdit(this)));
    left->addRow("Down Payment / &Equity", add(DebtField::DownPayment, numberEdit(this)));
    left->addRow("&Rate", add(DebtField::Rate, numberEdit(this)));
    left->addRow("&No of Years", add(DebtField::Years, numberEdit(this)));
    payment_ = resultEdit(this);
    left->addRow("Monthly Payment", payment_);

    auto* right = new QFormLayout;
    right->addRow("A&ppreciation Rate", add(DebtField::AppreciationRate, numberEdit(this)));
    right->addRow("Se&ll Age", add(DebtField::SellAge, numberEdit(this)));
    right->addRow("&Closing Costs", add(DebtField::ClosingCosts, numberEdit(this)));
    right->addRow("Percent of Selling Price at Sa&le", add(DebtField::SellingPct, numberEdit(this)));
    right->addRow("&Taxes", add(DebtField::Taxes, numberEdit(this)));
    keepDown_ = new QCheckBox("Do not &withdraw down payment", this);
    inflateTaxes_ = new QCheckBox("Apply &inflation rate to taxes", this);
    right->addRow(keepDown_);
    right->addRow(inflateTaxes_);
    account_ = new QComboBox(this);
    account_->setMinimumContentsLength(24);
    fields_.insert(static_cast<int>(DebtField::PaymentAccount), account_);

    auto* accel = new QGroupBox("Accelerated payments", this);
    auto* accelForm = new QFormLayout(accel);
    accelForm->addRow("Accelerated Payment Monthly Am&ount", add(DebtField::AccelPayment, numberEdit(accel)));
    accelFrom_[0] = new QCheckBox("Apply accelerated monthly payment starting at Mortgage Start A&ge", accel);
    accelFrom_[1] =
        new QCheckBox("Apply accelerated monthly payment starting at Initial &Values Start Age", accel);
    accelForm->addRow(accelFrom_[0]);
    accelForm->addRow(accelFrom_[1]);
    // A pair of exclusive boxes that may both be clear.
    for (int i = 0; i < 2; ++i)
        connect(accelFrom_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (on)
                accelFrom_[1 - i]->setChecked(false);
        });

    refinance_ = plainButton("Do Re&financing Analysis", this);
    accelerated_ = plainButton("Do Accelerated &Payment Analysis", this);
    QPushButton* calc = plainButton("Calc&ulate", this);
    QPushButton* sched = plainButton("Sc&hedule", this);
    QPushButton* ok = okButton("OK", this);
    QPushButton* cancel = plainButton("Cancel", this);
    QPushButton* help = helpButton(help_context::Mortgage);
    connect(refinance_, &QPushButton::clicked, this, &MortgageDialog::refinancingAnalysis);
    connect(accelerated_, &QPushButton::clicked, this, &MortgageDialog::acceleratedAnalysis);
    connect(calc, &QPushButton::clicked, this, &MortgageDialog::calculate);
    connect(sched, &QPushButton::clicked, this, &MortgageDialog::schedule);
    connect(ok, &QPushButton::clicked, this, &MortgageDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &MortgageDialog::reject);
    // A mortgage not yet in the plan has nothing to analyse.
    refinance_->setEnabled(editing);
    accelerated_->setEnabled(editing);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(16);
    columns->addLayout(right);
    auto* analysis = new QHBoxLayout;
    analysis->addWidget(refinance_);
    analysis->addWidget(accelerated_);
    analysis->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calc);
    buttons->addWidget(sched);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    // The account under both columns: with its label beside the wide list in the right column the
    // dialog did not fit a 1024-pixel screen at a large font.
    auto* accountLabel = new QLabel("Withdraw payments from &account:", this);
    accountLabel->setBuddy(account_);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(accountLabel);
    accountRow->addWidget(account_);
    accountRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(accountRow);
    layout->addWidget(accel);
    layout->addLayout(analysis);
    layout->addLayout(buttons);

    MortgageForm f = mortgageFormOf(event_);
    if (!editing && start) {
        f.amount = start->amount;
        f.down_payment = start->down_payment;
        f.rate = start->rate;
        f.years = start->years;
    }
    fill(f);
    payment_->setText(paymentText(event_.monthly_payment));
}

void MortgageDialog::fill(const MortgageForm& f) {
    auto set = [this](DebtField field, const std::string& t) { edit(field)->setText(text(t)); };
    set(DebtField::Description, f.description);
    set(DebtField::StartAge, f.start_age);
    set(DebtField::PayoffAge, f.payoff_age);
    set(DebtField::Amount, f.amount);
    set(DebtField::DownPayment, f.down_payment);
    set(DebtField::Rate, f.rate);
    set(DebtField::Years, f.years);
    set(DebtField::AppreciationRate, f.appreciation_rate);
    set(DebtField::SellAge, f.sell_age);
    set(DebtField::ClosingCosts, f.closing_costs);
    set(DebtField::SellingPct, f.selling_pct);
    set(DebtField::Taxes, f.taxes);
    set(DebtField::AccelPayment, f.accel_payment);
    keepDown_->setChecked(f.keep_down_payment);
    inflateTaxes_->setChecked(f.inflate_taxes);
    accelFrom_[0]->setChecked(f.accel_from == 1);
    accelFrom_[1]->setChecked(f.accel_from == 2);
    fillAccountCombo(account_, shell_.scenario(), true, f.payment_account_id);
}

MortgageForm MortgageDialog::form() const {
    MortgageForm f;
    f.description = bytes(edit(DebtField::Description));
    f.start_age = bytes(edit(DebtField::StartAge));
    f.payoff_age = bytes(edit(DebtField::PayoffAge));
    f.amount = bytes(edit(DebtField::Amount));
    f.down_payment = bytes(edit(DebtField::DownPayment));
    f.rate = bytes(edit(DebtField::Rate));
    f.years = bytes(edit(DebtField::Years));
    f.appreciation_rate = bytes(edit(DebtField::AppreciationRate));
    f.sell_age = bytes(edit(DebtField::SellAge));
    f.closing_costs = bytes(edit(DebtField::ClosingCosts));
    f.selling_pct = bytes(edit(DebtField::SellingPct));
    f.taxes = bytes(edit(DebtField::Taxes));
    f.accel_payment = bytes(edit(DebtField::AccelPayment));
    f.keep_down_payment = keepDown_->isChecked();
    f.inflate_taxes = inflateTaxes_->isChecked();
    f.accel_from = accelFrom_[0]->isChecked() ? 1 : accelFrom_[1]->isChecked() ? 2 : 0;
    f.payment_account_id = chosenAccountId(account_);
    return f;
}

bool MortgageDialog::calculate() {
    const bool ok = shown(storeMortgageForm(shell_.scenario(), event_, form(), DebtStep::Calculate));
    if (ok)
        payment_->setText(paymentText(event_.monthly_payment));
    return ok;
}

void MortgageDialog::accept() {
    if (!shown(storeMortgageForm(shell_.scenario(), event_, form(), DebtStep::Ok)))
        return;
    payment_->setText(paymentText(event_.monthly_payment));
    if (writeBack())
        QDialog::accept();
}

void MortgageDialog::schedule() {
    if (!calculate())
        return;
    MortgageScheduleWindow w(shell_, event_, shell_.scenario().header.start_age, this);
    w.usePrintService();
    w.exec();
}

void MortgageDialog::acceleratedAnalysis() {
    if (!calculate())
        return;
    AcceleratedDialog d(shell_, memory_, acceleratedOpeningFor(event_, shell_.scenario().header.start_age), this);
    d.exec();
}

void MortgageDialog::refinancingAnalysis() {
    RefinanceDialog d(shell_, memory_, slot_, this);
    d.exec();
    if (d.eventCreated()) {
        refinanceCreated_ = true;
        reject();
    }
}

// ---------------------------------------------------------------- Loan

LoanDialog::LoanDialog(Shell& shell, bool editing, QWidget* parent) : DebtDialog(shell, editing, parent) {
    setWindowTitle("Loan");
    auto add = [this](DebtField f, QLineEdit* e) {
        edits_.insert(static_cast<int>(f), e);
        fields_.insert(static_cast<int>(f), e);
        return e;
    };
    auto* form = new QFormLayout;
    form->addRow("&Description", add(DebtField::Description, descriptionEdit(this)));
    form->addRow("&Start Age", add(DebtField::StartAge, numberEdit(this)));
    form->addRow("Pa&yoff Age", add(DebtField::PayoffAge, numberEdit(this)));
    form->addRow("S&ell asset age", add(DebtField::SellAge, numberEdit(this)));
    form->addRow("A&mount", add(DebtField::Amount, numberEdit(this)));
    form->addRow("Down &Payment", add(DebtField::DownPayment, numberEdit(this)));
    form->addRow("&Rate", add(DebtField::Rate, numberEdit(this)));
    form->addRow("&No of Years", add(DebtField::Years, numberEdit(this)));
    payment_ = resultEdit(this);
    form->addRow("Monthly Payment", payment_);
    deposit_ = new QComboBox(this);
    deposit_->setMinimumContentsLength(24);
    account_ = new QComboBox(this);
    account_->setMinimumContentsLength(24);
    fields_.insert(static_cast<int>(DebtField::DepositAccount), deposit_);
    fields_.insert(static_cast<int>(DebtField::PaymentAccount), account_);
    form->addRow("Dep&osit to:", deposit_);
    form->addRow("&Withdrawal payments from account:", account_);

    QPushButton* calc = plainButton("Calc&ulate", this);
    QPushButton* ok = okButton("OK", this);
    QPushButton* cancel = plainButton("Cancel", this);
    QPushButton* help = helpButton(help_context::Loan);
    connect(calc, &QPushButton::clicked, this, &LoanDialog::calculate);
    connect(ok, &QPushButton::clicked, this, &LoanDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &LoanDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calc);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    const LoanForm f = loanFormOf(event_);
    edit(DebtField::Description)->setText(text(f.description));
    edit(DebtField::StartAge)->setText(text(f.start_age));
    edit(DebtField::PayoffAge)->setText(text(f.payoff_age));
    edit(DebtField::SellAge)->setText(text(f.sell_age));
    edit(DebtField::Amount)->setText(text(f.amount));
    edit(DebtField::DownPayment)->setText(text(f.down_payment));
    edit(DebtField::Rate)->setText(text(f.rate));
    edit(DebtField::Years)->setText(text(f.years));
    payment_->setText(paymentText(event_.monthly_payment));
    fillAccountCombo(deposit_, shell_.scenario(), false, f.deposit_account_id);
    fillAccountCombo(account_, shell_.scenario(), true, f.payment_account_id);
}

LoanForm LoanDialog::form() const {
    LoanForm f;
    f.description = bytes(edit(DebtField::Description));
    f.start_age = bytes(edit(DebtField::StartAge));
    f.payoff_age = bytes(edit(DebtField::PayoffAge));
    f.sell_age = bytes(edit(DebtField::SellAge));
    f.amount = bytes(edit(DebtField::Amount));
    f.down_payment = bytes(edit(DebtField::DownPayment));
    f.rate = bytes(edit(DebtField::Rate));
    f.years = bytes(edit(DebtField::Years));
    f.deposit_account_id = chosenAccountId(deposit_);
    f.payment_account_id = chosenAccountId(account_);
    return f;
}

bool LoanDialog::calculate() {
    const bool ok = shown(storeLoanForm(shell_.scenario(), event_, form(), DebtStep::Calculate));
    if (ok)
        payment_->setText(paymentText(event_.monthly_payment));
    return ok;
}

void LoanDialog::accept() {
    if (!shown(storeLoanForm(shell_.scenario(), event_, form(), DebtStep::Ok)))
        return;
    payment_->setText(paymentText(event_.monthly_payment));
    if (writeBack())
        QDialog::accept();
}

// ---------------------------------------------------------------- Credit Card Debt

CreditCardDialog::CreditCardDialog(Shell& shell, bool editing, CalculatorMemory& memory, bool payoffTool,
                                   QWidget* parent)
    : DebtDialog(shell, editing, parent), memory_(memory), tool_(payoffTool) {
    setWindowTitle("Credit Card Debt");
    auto add = [this](DebtField f, QLineEdit* e) {
        edits_.insert(static_cast<int>(f), e);
        fields_.insert(static_cast<int>(f), e);
        return e;
    };
    auto* form = new QFormLayout;
    form->addRow("C&ompany", add(DebtField::Description, descriptionEdit(this)));
    form->addRow("&Balance", add(DebtField::Amount, numberEdit(this)));
    form->addRow("&Rate", add(DebtField::Rate, numberEdit(this)));
    form->addRow("&Start Age", add(DebtField::StartAge, numberEdit(this)));
    form->addRow("Pa&yoff Age", add(DebtField::PayoffAge, numberEdit(this)));
    form->addRow("Monthly &Payments", add(DebtField::MonthlyPayments, numberEdit(this)));
    form->addRow("Monthly Pur&chases", add(DebtField::MonthlyPurchases, numberEdit(this)));
    account_ = new QComboBox(this);
    account_->setMinimumContentsLength(24);
    fields_.insert(static_cast<int>(DebtField::PaymentAccount), account_);
    form->addRow("&Withdraw payments from account:", account_);
    for (int i = 0; i < 3; ++i)
        results_[i] = resultEdit(this);
    form->addRow("Months", results_[0]);
    form->addRow("Years", results_[1]);
    form->addRow("Total Interest", results_[2]);

    QPushButton* calc = plainButton("Calc&ulate", this);
    QPushButton* ok = okButton("OK", this);
    QPushButton* cancel = plainButton("Cancel", this);
    QPushButton* help = helpButton(help_context::CreditCardDebt);
    connect(calc, &QPushButton::clicked, this, &CreditCardDialog::calculate);
    connect(ok, &QPushButton::clicked, this, &CreditCardDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CreditCardDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calc);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    if (tool_) {
        setWindowTitle("Credit Card Debt Payoff");
        for (DebtField f : {DebtField::Description, DebtField::StartAge, DebtField::PayoffAge})
            edit(f)->setEnabled(false);
        account_->setEnabled(false);
        edit(DebtField::Amount)->setText(text(memory_.credit_card.balance));
        edit(DebtField::Rate)->setText(text(memory_.credit_card.rate));
        edit(DebtField::MonthlyPayments)->setText(text(memory_.credit_card.monthly_payments));
        edit(DebtField::MonthlyPurchases)->setText(text(memory_.credit_card.monthly_purchases));
        return;
    }
    const CreditCardForm f = creditCardFormOf(event_);
    edit(DebtField::Description)->setText(text(f.company));
    edit(DebtField::Amount)->setText(text(f.balance));
    edit(DebtField::Rate)->setText(text(f.rate));
    edit(DebtField::StartAge)->setText(text(f.start_age));
    edit(DebtField::PayoffAge)->setText(text(f.payoff_age));
    edit(DebtField::MonthlyPayments)->setText(text(f.monthly_payments));
    edit(DebtField::MonthlyPurchases)->setText(text(f.monthly_purchases));
    fillAccountCombo(account_, shell_.scenario(), true, f.payment_account_id);
    showResults(creditCardResultLines(event_));
}

CreditCardForm CreditCardDialog::form() const {
    CreditCardForm f;
    f.company = bytes(edit(DebtField::Description));
    f.balance = bytes(edit(DebtField::Amount));
    f.rate = bytes(edit(DebtField::Rate));
    f.start_age = bytes(edit(DebtField::StartAge));
    f.payoff_age = bytes(edit(DebtField::PayoffAge));
    f.monthly_payments = bytes(edit(DebtField::MonthlyPayments));
    f.monthly_purchases = bytes(edit(DebtField::MonthlyPurchases));
    f.payment_account_id = chosenAccountId(account_);
    return f;
}

void CreditCardDialog::showResults(const std::vector<ResultLine>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i)
        results_[i]->setText(shownNumber(lines[i].text));
}

bool CreditCardDialog::calculate() {
    if (tool_) {
        const CreditCardFields in{bytes(edit(DebtField::Amount)), bytes(edit(DebtField::Rate)),
                                  bytes(edit(DebtField::MonthlyPayments)),
                                  bytes(edit(DebtField::MonthlyPurchases))};
        memory_.credit_card = in;
        const auto out = creditCardPayoffTool(in);
        if (!shown(out.refusal))
            return false;
        showResults(creditCardPayoffLines(out.result));
        return true;
    }
    const bool ok = shown(storeCreditCardForm(shell_.scenario(), event_, form(), DebtStep::Calculate));
    if (ok)
        showResults(creditCardResultLines(event_));
    return ok;
}

void CreditCardDialog::accept() {
    if (tool_) {
        memory_.credit_card = {bytes(edit(DebtField::Amount)), bytes(edit(DebtField::Rate)),
                               bytes(edit(DebtField::MonthlyPayments)), bytes(edit(DebtField::MonthlyPurchases))};
        QDialog::accept();
        return;
    }
    if (!shown(storeCreditCardForm(shell_.scenario(), event_, form(), DebtStep::Ok)))
        return;
    showResults(creditCardResultLines(event_));
    if (writeBack())
        QDialog::accept();
}

// ---------------------------------------------------------------- registration

void registerDebtEditors(EventEditors& editors, std::shared_ptr<CalculatorMemory> memory) {
    editors.add(EditorKind::Mortgage, [memory](Shell& shell, bool editing, int, QWidget* parent) {
        std::optional<MortgageCalcInputs> start;
        if (!editing)
            start = std::exchange(memory->mortgage_for_plan, std::nullopt);
        MortgageDialog d(shell, editing, *memory, parent, start);
        return d.exec() == QDialog::Accepted;
    });
    editors.add(EditorKind::Loan, [](Shell& shell, bool editing, int, QWidget* parent) {
        LoanDialog d(shell, editing, parent);
        return d.exec() == QDialog::Accepted;
    });
    editors.add(EditorKind::CreditCard, [memory](Shell& shell, bool editing, int, QWidget* parent) {
        CreditCardDialog d(shell, editing, *memory, false, parent);
        return d.exec() == QDialog::Accepted;
    });
}

} // namespace ovalune::app
