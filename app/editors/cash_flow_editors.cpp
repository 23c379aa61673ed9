/*
 * Implements the Withdrawal, Deposit, Transfer and Fundamentals editors and the Account Rate
 * dialog. Each editor derives from CashFlowDialog, which takes a copy of the target slot's event,
 * emptied when the event is new; the subclass passes build its row table, a starting form and a
 * store function. OK runs the store function on another copy, then storeExtras, then commitEvent,
 * and marks the scenario edited only when neither step refuses. Fundamentals gathers per-account
 * rates from Account Rate dialogs and writes them into the accounts only during OK.
 * registerCashFlowEditors maps each editor kind to a function that runs its dialog modally.
 */
#include "app/editors/cash_flow_editors.h"

#include "app/frame/dialog_frame.h"
#include "app/frame/event_editors.h"
#include "app/frame/feature_links.h"
#include "app/frame/help_topics.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovalune::app {

namespace {

// What an event's number field takes, its terminator left out.
constexpr int kNumberChars = kEventFieldChars - 1;

// Runs the dialog modally and reports true only when it was accepted.
template <class Dialog> bool runEditor(Shell& shell, const EditTarget& target, QWidget* parent) {
    Dialog d(shell, target, parent);
    return d.exec() == QDialog::Accepted;
}

using K = FieldKind;
using E = EventField;

// Every editor's first row, holding up to kMaxEventDescriptionChars characters.
template <class Form> constexpr FormRow<Form> description() {
    return {"&Description", E::Description, K::Text, &Form::description, 0, kMaxEventDescriptionChars};
}
// Number fields all take kNumberChars characters.
template <class Form> constexpr FormRow<Form> number(const char* label, E field, std::string Form::*member) {
    return {label, field, K::Number, member, 0, kNumberChars};
}
// Check rows use their own keys and carry no length limit.
template <class Form> constexpr FormRow<Form> check(const char* label, CashFlowKey key, bool Form::*member) {
    return {label, key, K::Check, member};
}

using W = WithdrawalForm;
// For a budget's withdrawal, the constructor disables every row here except the account list.
constexpr FormRow<W> kWithdrawalRows[] = {
    description<W>(),
    number("&Start Age", E::StartAge, &W::start_age),
    number("&End Age", E::EndAge, &W::end_age),
    number("&Amount", E::Amount, &W::amount),
    number("Apply &Rate (%)", E::ApplyRate, &W::apply_rate),
    {"&Withdraw from:", E::Account, K::AccountListOrNone, &W::account_id},
    check("&One time only withdrawal", OneTimeKey, &W::one_time),
    check("Apply &inflation rate to withdrawal", InflateKey, &W::inflate),
    check("Use s&mart withdrawal", SmartKey, &W::smart),
    number("Mi&nimum smart withdrawal", E::MinimumSmart, &W::minimum_smart),
};

using D = DepositForm;
constexpr FormRow<D> kDepositRows[] = {
    description<D>(),
    number("&Start Age", E::StartAge, &D::start_age),
    number("&End Age", E::EndAge, &D::end_age),
    number("&Amount", E::Amount, &D::amount),
    {"Deposit &to:", E::Account, K::AccountList, &D::account_id},
    number("Apply &Rate (%)", E::ApplyRate, &D::apply_rate),
    check("&One time only deposit", OneTimeKey, &D::one_time),
    check("Apply &inflation rate to deposits", InflateKey, &D::inflate),
    check("Ta&x deposit at current tax rate", TaxedKey, &D::taxed),
};

using T = TransferForm;
// The transfer's all-funds check drives allFundsToggled, which disables Amount, End Age, Apply
// Rate and the two checks after it.
constexpr FormRow<T> kTransferRows[] = {
    description<T>(),
    number("&Start Age", E::StartAge, &T::start_age),
    check("Transfer a&ll funds at Start Age", AllFundsKey, &T::all_funds),
    number("&End Age", E::EndAge, &T::end_age),
    number("&Amount", E::Amount, &T::amount),
    number("Apply &Rate (%)", E::ApplyRate, &T::apply_rate),
    check("&One transaction only", OneTimeKey, &T::one_time),
    check("Apply &inflation rate to transfer", InflateKey, &T::inflate),
    {"&From Account:", E::FromAccount, K::AccountList, &T::from_id},
    {"&To Account:", E::ToAccount, K::AccountList, &T::to_id},
};

using F = FundamentalsForm;
// The button row has no form member; its click is connected in the constructor.
constexpr FormRow<F> kFundamentalsRows[] = {
    description<F>(),
    number("&Start Age", E::StartAge, &F::start_age),
    {"A&ccount:", E::Account, K::AccountListOrNone, &F::account_id},
    {"&Press to change selected account's rate", AccountRateButtonKey, K::Button},
    number("Ta&x Rate (%)", E::TaxRate, &F::tax_rate),
    number("&Inflation Rate (%)", E::InflationRate, &F::inflation_rate),
};

// A new deposit or transfer shows no figures and no account until they are typed and picked; its apply
// rate shows 0: left blank it would be no number, and refused.
template <class Form> Form newEventForm(const Form& of) {
    Form f;
    // Only the apply rate comes from the event's form; every other field keeps the form's default.
    f.apply_rate = of.apply_rate;
    return f;
}

} // namespace

// ---- shared ---------------------------------------------------------------------------------------

CashFlowDialog::CashFlowDialog(Shell& shell, const EditTarget& target, const char* title, int helpTopic,
                               QWidget* parent)
    : QDialog(parent), shell_(shell), s_(shell.scenario()), slot_(std::clamp(target.slot, 0, kMaxEvents - 1)),
      editing_(!target.isNew), binder_(this, shell.scenario()), helpTopic_(helpTopic) {
    // The slot is clamped to 0..kMaxEvents-1. A new event starts from emptiedEvent of the slot, an
    // edited one from the slot as it is.
    setWindowTitle(title);
    const ScenarioEvent& slot = s_.events[static_cast<std::size_t>(slot_)];
    event_ = editing_ ? slot : emptiedEvent(slot);
    form_ = new QFormLayout;
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
}

// Lays out the rows gathered in form_ with the dialog's help topic.
void CashFlowDialog::finishLayout() { finishDialog(this, form_, helpTopic_); }

// The store function writes into a copy, so a refused OK leaves event_ untouched for the next try.
// storeExtras runs between the two checks, before commitEvent.
void CashFlowDialog::accept() {
    ScenarioEvent e = event_;
    if (!binder_.shown(store_(e), shell_.prompt()))
        return;
    storeExtras();
    if (!binder_.shown(commitEvent(s_, slot_, e), shell_.prompt()))
        return;
    shell_.scenarioEdited();
    QDialog::accept();
}

// ---- Withdrawal -----------------------------------------------------------------------------------

WithdrawalDialog::WithdrawalDialog(Shell& shell, const EditTarget& target, QWidget* parent)
    : CashFlowDialog(shell, target, "Withdrawal", help_context::Withdrawal, parent) {
    // A new withdrawal starts with no account chosen.
    if (!editing_)
        event_.account_id = -1;
    // Subtype 1 marks a budget's withdrawal. Its account comes from its budget when budget_no is
    // 1..kMaxBudgets; for example, budget_no 2 reads budgets[1].
    const bool budget = event_.subtype == 1;
    if (budget && event_.budget_no >= 1 && event_.budget_no <= kMaxBudgets)
        event_.account_id =
            static_cast<int16_t>(s_.budgets[static_cast<std::size_t>(event_.budget_no - 1)].account_id);
    build(kWithdrawalRows, withdrawalFormOf(event_), storeWithdrawal);

    // A budget's withdrawal follows its budget: only where the money comes from is chosen here.
    if (budget)
        for (const auto& row : kWithdrawalRows)
            if (row.key.value != static_cast<int>(E::Account))
                binder_.widget(row.key)->setEnabled(false);
}

// ---- Deposit --------------------------------------------------------------------------------------

DepositDialog::DepositDialog(Shell& shell, const EditTarget& target, QWidget* parent)
    : CashFlowDialog(shell, target, "Deposit", help_context::Deposit, parent) {
    // An edited deposit shows its own figures; a new one shows the blank form that newEventForm
    // makes.
    const DepositForm f = depositFormOf(event_);
    build(kDepositRows, editing_ ? f : newEventForm(f), storeDeposit);
}

// ---- Transfer -------------------------------------------------------------------------------------

TransferDialog::TransferDialog(Shell& shell, const EditTarget& target, QWidget* parent)
    : CashFlowDialog(shell, target, "Transfer", help_context::Transfer, parent) {
    const TransferForm f = transferFormOf(event_);
    build(kTransferRows, editing_ ? f : newEventForm(f), storeTransfer);
    // Applied once by hand because toggled fires only on a change, not for the check's starting
    // state.
    allFundsToggled(allFundsBox()->isChecked());
    connect(allFundsBox(), &QCheckBox::toggled, this, &TransferDialog::allFundsToggled);
}

void TransferDialog::allFundsToggled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{amountEdit(), endAgeEdit(), applyRateEdit(), oneTimeBox(), inflateBox()})
        w->setEnabled(!on);
}

// ---- Fundamentals ---------------------------------------------------------------------------------

FundamentalsDialog::FundamentalsDialog(Shell& shell, const EditTarget& target, QWidget* parent)
    : CashFlowDialog(shell, target, "Fundamentals", help_context::Fundamentals, parent) {
    // A new event takes account, amounts and rate from newFundamentalsEvent; its other fields stay
    // as emptiedEvent left them.
    if (!editing_) {
        const ScenarioEvent fresh = newFundamentalsEvent(s_, slot_);
        event_.account_id = fresh.account_id;
        event_.amount = fresh.amount;
        event_.amount2 = fresh.amount2;
        event_.rate = fresh.rate;
    }
    // Runs each Account Rate dialog; by default it is shown modally with exec.
    runAccountRate = [](AccountRateDialog& d) { return d.exec(); };

    FundamentalsForm f = fundamentalsFormOf(event_);
    // A new event's start age is typed, not taken from the slot.
    if (!editing_)
        f.start_age.clear();
    // Storing goes through storePicked, which first records how the account was picked.
    build(kFundamentalsRows, f, [this](const Scenario&, ScenarioEvent& e, FundamentalsForm& read) {
        return storePicked(e, read);
    });

    // The button and a double-click on an account both open its rate.
    connect(accountRateButton(), &QPushButton::clicked, this, &FundamentalsDialog::openAccountRate);
    connect(accountList(), &QListWidget::itemDoubleClicked, this, [this] { openAccountRate(); });
}

// A rate confirmed in this dialog wins over the account's current rate; an id with no account
// gives 0.
float FundamentalsDialog::workingRate(int id) const {
    if (confirmed_.contains(id))
        return confirmed_.value(id);
    const Account* a = s_.accountById(id);
    return a ? a->cur_rate : 0.0f;
}

// Does nothing without a selected, existing account. The account counts as opened even if the
// dialog is cancelled, but a rate is recorded only on OK; reopening it starts from that recorded
// rate.
void FundamentalsDialog::openAccountRate() {
    const int id = selectedAccount(accountList());
    const Account* a = id >= 0 ? s_.accountById(id) : nullptr;
    if (!a)
        return;
    rateOpened_.insert(id);
    AccountRateDialog d(shell_, latin1(a->name.str()), workingRate(id), this);
    if (runAccountRate(d) == QDialog::Accepted)
        confirmed_.insert(id, d.rate());
}

// A selection whose id is negative becomes NoSelection; an opened account becomes RateOpened with
// its working rate, which is the account's current rate when its dialog was cancelled; otherwise
// pick stays as it was read.
MaybeRefusal FundamentalsDialog::storePicked(ScenarioEvent& e, FundamentalsForm& f) const {
    const int id = f.account_id;
    if (!accountList()->selectedItems().isEmpty() && id < 0) {
        f.pick = FundamentalsForm::Pick::NoSelection;
    } else if (id >= 0 && rateOpened_.contains(id)) {
        f.pick = FundamentalsForm::Pick::RateOpened;
        f.account_rate = workingRate(id);
    }
    return storeFundamentals(e, f);
}

// Writes each confirmed rate into the scenario account with that id, skipping ids that find no
// account.
void FundamentalsDialog::storeExtras() {
    for (auto it = confirmed_.cbegin(); it != confirmed_.cend(); ++it)
        if (Account* a = s_.accountById(it.key()))
            a->cur_rate = it.value();
}

// ---- Account Rate ---------------------------------------------------------------------------------

AccountRateDialog::AccountRateDialog(Shell& shell, const QString& accountName, float rate, QWidget* parent)
    : QDialog(parent), shell_(shell), rate_(rate) {
    setWindowTitle("Account Rate");
    auto* name = new QLabel(accountName, this);
    // The field is sized by its sample text, and the starting rate is shown by numberText with 3
    // and 8.
    edit_ = numberEdit(this, "-1000.00000");
    edit_->setText(numberText(rate, 3, 8));
    // Passes this dialog and the rate field to the effective-rate link; with no link, the button
    // does nothing.
    effective_ = actionButton("&Calculate Effective Yearly Rate", this,
                              [this] {
                                  if (shell_.links().effectiveRate)
                                      shell_.links().effectiveRate(this, edit_);
                              });

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow("Account:", name);
    form->addRow("&Rate (%)", edit_);
    form->addRow(QString(), effective_);
    finishDialog(this, form, help_context::Fundamentals);
}

// checkAccountRate parses the text. A refusal is shown against the rate field and the dialog stays
// open; otherwise the parsed value becomes rate_.
void AccountRateDialog::accept() {
    const FieldCheck c = checkAccountRate(bytes(edit_));
    if (!c.ok) {
        showRefusalInForm(c.refusal, shell_.prompt(), {{c.refusal.field, edit_}});
        return;
    }
    rate_ = c.value;
    QDialog::accept();
}

// ---- registration ---------------------------------------------------------------------------------

void registerCashFlowEditors(EventEditors& editors) {
    // One runner per kind, each building its own dialog type through runEditor.
    editors.add(EditorKind::Withdrawal, [](Shell& shell, const EditTarget& target, QWidget* parent) {
        return runEditor<WithdrawalDialog>(shell, target, parent);
    });
    editors.add(EditorKind::Deposit, [](Shell& shell, const EditTarget& target, QWidget* parent) {
        return runEditor<DepositDialog>(shell, target, parent);
    });
    editors.add(EditorKind::Transfer, [](Shell& shell, const EditTarget& target, QWidget* parent) {
        return runEditor<TransferDialog>(shell, target, parent);
    });
    editors.add(EditorKind::Fundamentals, [](Shell& shell, const EditTarget& target, QWidget* parent) {
        return runEditor<FundamentalsDialog>(shell, target, parent);
    });
}

} // namespace ovalune::app
