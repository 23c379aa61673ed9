#include "app/editors/debt_editors.h"

#include "core/calculators/loan_math.h"
#include "core/model/cash_flow_forms.h"
#include "core/validation/number_text.h"

#include "app/frame/dialog_frame.h"
#include "app/frame/event_editors.h"
#include "app/frame/feature_links.h"
#include "app/frame/help_topics.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"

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

QString paymentText(float payment) { return shownNumber(formatFixed(payment, 2, 11, true)); }

using K = FieldKind;
using DF = DebtField;
constexpr int kDescription = static_cast<int>(kEventDescriptionChars);

using M = MortgageForm;
constexpr FormRow<M> kMortgageRows[] = {
    {"&Description", DF::Description, K::Text, &M::description, 0, kDescription},
    {"&Start Age", DF::StartAge, K::Number, &M::start_age},
    {"Pa&yoff Age", DF::PayoffAge, K::Number, &M::payoff_age},
    {"A&mount ", DF::Amount, K::Number, &M::amount},
    {"Down Payment / &Equity", DF::DownPayment, K::Number, &M::down_payment},
    {"&Rate", DF::Rate, K::Number, &M::rate},
    {"&No of Years", DF::Years, K::Number, &M::years},
    {"Monthly Payment", PaymentShownKey, K::Result},
    {"A&ppreciation Rate", DF::AppreciationRate, K::Number, &M::appreciation_rate, 1},
    {"Se&ll Age", DF::SellAge, K::Number, &M::sell_age, 1},
    {"&Closing Costs", DF::ClosingCosts, K::Number, &M::closing_costs, 1},
    {"Percent of Selling Price at Sa&le", DF::SellingPct, K::Number, &M::selling_pct, 1},
    {"&Taxes", DF::Taxes, K::Number, &M::taxes, 1},
    {"Do not &withdraw down payment", KeepDownKey, K::Check, &M::keep_down_payment, 1},
    {"Apply &inflation rate to taxes", InflateTaxesKey, K::Check, &M::inflate_taxes, 1},
    {"Withdraw payments from &account:", DF::PaymentAccount, K::AccountComboOrNone, &M::payment_account_id,
     kPlacedByDialog},
    {"Accelerated Payment Monthly Am&ount", DF::AccelPayment, K::Number, &M::accel_payment, 2},
};

using L = LoanForm;
constexpr FormRow<L> kLoanRows[] = {
    {"&Description", DF::Description, K::Text, &L::description, 0, kDescription},
    {"&Start Age", DF::StartAge, K::Number, &L::start_age},
    {"Pa&yoff Age", DF::PayoffAge, K::Number, &L::payoff_age},
    {"S&ell asset age", DF::SellAge, K::Number, &L::sell_age},
    {"A&mount", DF::Amount, K::Number, &L::amount},
    {"Down &Payment", DF::DownPayment, K::Number, &L::down_payment},
    {"&Rate", DF::Rate, K::Number, &L::rate},
    {"&No of Years", DF::Years, K::Number, &L::years},
    {"Monthly Payment", PaymentShownKey, K::Result},
    {"Dep&osit to:", DF::DepositAccount, K::AccountCombo, &L::deposit_account_id},
    {"&Withdrawal payments from account:", DF::PaymentAccount, K::AccountComboOrNone, &L::payment_account_id},
};

using C = CreditCardForm;
constexpr FormRow<C> kCreditCardRows[] = {
    {"C&ompany", DF::Description, K::Text, &C::company, 0, kDescription},
    {"&Balance", DF::Amount, K::Number, &C::balance},
    {"&Rate", DF::Rate, K::Number, &C::rate},
    {"&Start Age", DF::StartAge, K::Number, &C::start_age},
    {"Pa&yoff Age", DF::PayoffAge, K::Number, &C::payoff_age},
    {"Monthly &Payments", DF::MonthlyPayments, K::Number, &C::monthly_payments},
    {"Monthly Pur&chases", DF::MonthlyPurchases, K::Number, &C::monthly_purchases},
    {"&Withdraw payments from account:", DF::PaymentAccount, K::AccountComboOrNone, &C::payment_account_id},
    {"Months", MonthsKey, K::Result},
    {"Years", YearsKey, K::Result},
    {"Total Interest", InterestKey, K::Result},
};

} // namespace

// ---------------------------------------------------------------- shared

DebtDialog::DebtDialog(Shell& shell, const EditTarget& target, QWidget* parent)
    : QDialog(parent), shell_(shell),
      slot_(std::clamp(target.slot, 0, kMaxEvents - 1)), editing_(!target.isNew),
      binder_(this, shell.scenario()) {
    const ScenarioEvent& live = shell.scenario().events[static_cast<std::size_t>(slot_)];
    event_ = editing_ ? live : emptiedEvent(live);
}

void DebtDialog::showFigures() { paymentEdit()->setText(paymentText(event_.monthly_payment)); }

bool DebtDialog::calculate() {
    if (!shown(store(DebtStep::Calculate)))
        return false;
    showFigures();
    return true;
}

void DebtDialog::accept() {
    if (!shown(store(DebtStep::Ok)))
        return;
    showFigures();
    if (writeBack())
        QDialog::accept();
}

bool DebtDialog::writeBack() {
    if (!shown(commitEvent(shell_.scenario(), slot_, event_)))
        return false;
    shell_.scenarioEdited();
    return true;
}

// ---------------------------------------------------------------- Mortgage

MortgageDialog::MortgageDialog(Shell& shell, const EditTarget& target, CalculatorMemory& memory, QWidget* parent,
                               const std::optional<MortgageCalcInputs>& start)
    : DebtDialog(shell, target, parent), memory_(memory) {
    setWindowTitle("Mortgage");
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    auto* accel = new QGroupBox("Accelerated payments", this);
    auto* accelForm = new QFormLayout(accel);
    binder_.build(kMortgageRows, {left, right, accelForm});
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

    refinance_ = actionButton("Do Re&financing Analysis", this, [this] { refinancingAnalysis(); });
    accelerated_ = actionButton("Do Accelerated &Payment Analysis", this, [this] { acceleratedAnalysis(); });
    QPushButton* calc = actionButton("Calc&ulate", this, [this] { calculate(); });
    QPushButton* sched = actionButton("Sc&hedule", this, [this] { schedule(); });
    // A mortgage not yet in the plan has nothing to analyse.
    refinance_->setEnabled(editing_ && memory_.refinance_analysis);
    accelerated_->setEnabled(editing_ && memory_.accelerated_analysis);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(16);
    columns->addLayout(right);
    // The account under both columns: with its label beside the wide list in the right column the
    // dialog did not fit a 1024-pixel screen at a large font.
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(binder_.label(DF::PaymentAccount));
    accountRow->addWidget(accountBox());
    accountRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(accountRow);
    layout->addWidget(accel);
    layout->addLayout(buttonRow({refinance_, accelerated_}, {}));
    layout->addLayout(okCancelHelpRow(this, help_context::Mortgage, {calc, sched}));

    MortgageForm f = editing_ ? mortgageFormOf(event_) : newMortgageForm(shell.scenario());
    if (!editing_ && start) {
        f.amount = start->amount;
        f.down_payment = start->down_payment;
        f.rate = start->rate;
        f.years = start->years;
    }
    binder_.fill(kMortgageRows, f);
    accelFrom_[0]->setChecked(f.accel_from == 1);
    accelFrom_[1]->setChecked(f.accel_from == 2);
    showFigures();
}

MaybeRefusal MortgageDialog::store(DebtStep step) {
    MortgageForm f;
    binder_.read(kMortgageRows, f);
    f.accel_from = accelFrom_[0]->isChecked() ? 1 : accelFrom_[1]->isChecked() ? 2 : 0;
    return storeMortgageForm(shell_.scenario(), event_, f, step);
}

void MortgageDialog::schedule() {
    if (!calculate())
        return;
    if (shell_.links().mortgageSchedule)
        shell_.links().mortgageSchedule(event_, this);
}

void MortgageDialog::acceleratedAnalysis() {
    if (!memory_.accelerated_analysis || !calculate())
        return;
    memory_.accelerated_analysis(shell_, memory_, acceleratedOpeningFor(event_, shell_.scenario().header.start_age),
                                 this);
}

void MortgageDialog::refinancingAnalysis() {
    if (memory_.refinance_analysis && memory_.refinance_analysis(shell_, memory_, slot_, this)) {
        refinanceCreated_ = true;
        reject();
    }
}

// ---------------------------------------------------------------- Loan

LoanDialog::LoanDialog(Shell& shell, const EditTarget& target, QWidget* parent) : DebtDialog(shell, target, parent) {
    setWindowTitle("Loan");
    auto* form = new QFormLayout;
    binder_.build(kLoanRows, {form});
    QPushButton* calc = actionButton("Calc&ulate", this, [this] { calculate(); });
    contentAboveButtons(this, form, help_context::Loan, {calc});
    binder_.fill(kLoanRows, editing_ ? loanFormOf(event_) : newLoanForm(shell.scenario()));
    showFigures();
}

MaybeRefusal LoanDialog::store(DebtStep step) {
    LoanForm f;
    binder_.read(kLoanRows, f);
    return storeLoanForm(shell_.scenario(), event_, f, step);
}

// ---------------------------------------------------------------- Credit Card Debt

CreditCardDialog::CreditCardDialog(Shell& shell, const EditTarget& target, CalculatorMemory& memory, bool payoffTool,
                                   QWidget* parent)
    : DebtDialog(shell, target, parent), memory_(memory), tool_(payoffTool) {
    setWindowTitle("Credit Card Debt");
    auto* form = new QFormLayout;
    binder_.build(kCreditCardRows, {form});
    QPushButton* calc = actionButton("Calc&ulate", this, [this] { calculate(); });
    contentAboveButtons(this, form, help_context::CreditCardDebt, {calc});

    if (tool_) {
        setWindowTitle("Credit Card Debt Payoff");
        for (DebtField f : {DF::Description, DF::StartAge, DF::PayoffAge, DF::PaymentAccount})
            binder_.widget(f)->setEnabled(false);
        edit(DF::Amount)->setText(latin1(memory_.credit_card.balance));
        edit(DF::Rate)->setText(latin1(memory_.credit_card.rate));
        edit(DF::MonthlyPayments)->setText(latin1(memory_.credit_card.monthly_payments));
        edit(DF::MonthlyPurchases)->setText(latin1(memory_.credit_card.monthly_purchases));
        return;
    }
    binder_.fill(kCreditCardRows, editing_ ? creditCardFormOf(event_) : newCreditCardForm(shell.scenario()));
    showFigures();
}

CreditCardForm CreditCardDialog::form() const {
    CreditCardForm f;
    binder_.read(kCreditCardRows, f);
    return f;
}

CreditCardFields CreditCardDialog::toolFields() const {
    const CreditCardForm f = form();
    return {f.balance, f.rate, f.monthly_payments, f.monthly_purchases};
}

MaybeRefusal CreditCardDialog::store(DebtStep step) {
    return storeCreditCardForm(shell_.scenario(), event_, form(), step);
}

void CreditCardDialog::showFigures() { showResults(creditCardResultLines(event_)); }

void CreditCardDialog::showResults(const std::vector<ResultLine>& lines) {
    const DebtKey keys[] = {MonthsKey, YearsKey, InterestKey};
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i)
        binder_.edit(keys[i])->setText(shownNumber(lines[i].text));
}

bool CreditCardDialog::calculate() {
    if (!tool_)
        return DebtDialog::calculate();
    memory_.credit_card = toolFields();
    const auto out = creditCardPayoffTool(memory_.credit_card);
    if (!shown(out.refusal))
        return false;
    showResults(creditCardPayoffLines(out.result));
    return true;
}

void CreditCardDialog::accept() {
    if (!tool_) {
        DebtDialog::accept();
        return;
    }
    memory_.credit_card = toolFields();
    QDialog::accept();
}

// ---------------------------------------------------------------- registration

void registerDebtEditors(EventEditors& editors, std::shared_ptr<CalculatorMemory> memory) {
    editors.add(EditorKind::Mortgage, [memory](Shell& shell, const EditTarget& target, QWidget* parent) {
        std::optional<MortgageCalcInputs> start;
        if (target.isNew)
            start = std::exchange(memory->mortgage_for_plan, std::nullopt);
        MortgageDialog d(shell, target, *memory, parent, start);
        return d.exec() == QDialog::Accepted;
    });
    editors.add(EditorKind::Loan, [](Shell& shell, const EditTarget& target, QWidget* parent) {
        LoanDialog d(shell, target, parent);
        return d.exec() == QDialog::Accepted;
    });
    editors.add(EditorKind::CreditCard, [memory](Shell& shell, const EditTarget& target, QWidget* parent) {
        CreditCardDialog d(shell, target, *memory, false, parent);
        return d.exec() == QDialog::Accepted;
    });
    editors.addTool(EditorKind::CreditCard, [memory](Shell& shell, QWidget* parent) {
        CreditCardDialog d(shell, EditTarget{}, *memory, true, parent);
        d.exec();
    });
}

} // namespace ovalune::app
