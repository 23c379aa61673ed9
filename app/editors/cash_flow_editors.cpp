#include "app/editors/cash_flow_editors.h"

#include "core/validation/number_text.h"

#include "app/calculators/effective_rate_dialog.h"
#include "app/editors/event_editors.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"
#include "app/shell/help_topics.h"
#include "app/shell/help_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovalune::app {

namespace {

// A number as the dialog shows it: left-aligned printf text, without the padding blanks.
QString numberText(double v, int precision, int width) {
    return latin1(formatFixed(v, precision, width, true)).trimmed();
}

int slotOf(const Scenario& s) {
    return std::clamp(s.current_event_slot, 0, kMaxEvents - 1);
}

template <class Dialog> bool runEditor(Shell& shell, bool editing, QWidget* parent) {
    Dialog d(shell, editing, parent);
    return d.exec() == QDialog::Accepted;
}

} // namespace

// ---- shared ---------------------------------------------------------------------------------------

CashFlowDialog::CashFlowDialog(Shell& shell, bool editing, const char* title, int helpTopic, QWidget* parent)
    : QDialog(parent), shell_(shell), s_(shell.scenario()), slot_(slotOf(shell.scenario())),
      editing_(editing), helpTopic_(helpTopic) {
    setWindowTitle(title);
    const ScenarioEvent& slot = s_.events[static_cast<std::size_t>(slot_)];
    event_ = editing_ ? slot : emptiedEvent(slot);
    form_ = new QFormLayout;
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
}

QLineEdit* CashFlowDialog::addText(const char* label, EventField field, int maxChars) {
    auto* e = new QLineEdit(this);
    e->setMaxLength(maxChars);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('n'))));
    form_->addRow(label, e);
    fields_.insert(static_cast<int>(field), e);
    return e;
}

QLineEdit* CashFlowDialog::addNumber(const char* label, EventField field) {
    auto* e = new QLineEdit(this);
    e->setMaxLength(kEventFieldChars - 1);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1String("-100000000.00")) + 16);
    form_->addRow(label, e);
    if (field != EventField::None)
        fields_.insert(static_cast<int>(field), e);
    return e;
}

QCheckBox* CashFlowDialog::addCheck(const char* text) {
    auto* b = new QCheckBox(text, this);
    form_->addRow(b);
    return b;
}

QListWidget* CashFlowDialog::addAccountList(const char* label, EventField field, bool noSelection) {
    auto* list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (noSelection) {
        auto* none = new QListWidgetItem("No Selection", list);
        none->setData(Qt::UserRole, -1);
    }
    for (int index : accountsByName(s_)) {
        const Account& a = s_.accounts.records[static_cast<std::size_t>(index)];
        auto* item = new QListWidgetItem(latin1(a.name.str()), list);
        item->setData(Qt::UserRole, static_cast<int>(a.account_id));
    }
    const int rows = std::clamp(list->count(), 3, 6);
    list->setFixedHeight(list->sizeHintForRow(0) * rows + 2 * list->frameWidth() + 2);
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('n'))));
    form_->addRow(label, list);
    fields_.insert(static_cast<int>(field), list);
    return list;
}

void CashFlowDialog::selectAccount(QListWidget* list, int id) {
    list->clearSelection();
    list->setCurrentItem(nullptr);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == id) {
            list->setCurrentRow(i);
            return;
        }
}

int CashFlowDialog::selectedAccount(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : items.first()->data(Qt::UserRole).toInt();
}

void CashFlowDialog::finishLayout() {
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CashFlowDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CashFlowDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { showHelpTopic(helpTopic_, this); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CashFlowDialog::accept() {
    ScenarioEvent e = event_;
    const MaybeRefusal r = store(e);
    if (r) {
        showRefusalInForm(*r, shell_.prompt(), fields_);
        return;
    }
    storeExtras();
    if (const MaybeRefusal refused = commitEvent(s_, slot_, e)) {
        showRefusalInForm(*refused, shell_.prompt(), fields_);
        return;
    }
    shell_.scenarioEdited();
    QDialog::accept();
}

// ---- Withdrawal -----------------------------------------------------------------------------------

WithdrawalDialog::WithdrawalDialog(Shell& shell, bool editing, QWidget* parent)
    : CashFlowDialog(shell, editing, "Withdrawal", help_context::Withdrawal, parent) {
    if (!editing_)
        event_.account_id = -1;
    const bool budget = event_.subtype == 1;
    if (budget && event_.budget_no >= 1 && event_.budget_no <= kMaxBudgets)
        event_.account_id =
            static_cast<int16_t>(s_.budgets[static_cast<std::size_t>(event_.budget_no - 1)].account_id);

    description_ = addText("&Description", EventField::Description, kMaxEventDescriptionChars);
    startAge_ = addNumber("&Start Age", EventField::StartAge);
    endAge_ = addNumber("&End Age", EventField::EndAge);
    amount_ = addNumber("&Amount", EventField::Amount);
    applyRate_ = addNumber("Apply &Rate (%)", EventField::ApplyRate);
    accounts_ = addAccountList("&Withdraw from:", EventField::Account, true);
    oneTime_ = addCheck("&One time only withdrawal");
    inflate_ = addCheck("Apply &inflation rate to withdrawal");
    smart_ = addCheck("Use s&mart withdrawal");
    minimumSmart_ = addNumber("Mi&nimum smart withdrawal", EventField::MinimumSmart);
    finishLayout();

    description_->setText(latin1(event_.description.str()));
    startAge_->setText(numberText(event_.start_age, 2, 6));
    endAge_->setText(numberText(event_.end_age, 2, 6));
    amount_->setText(numberText(event_.amount, 2, 11));
    applyRate_->setText(numberText(event_.adjust_rate, 2, 6));
    minimumSmart_->setText(numberText(event_.extra, 2, 11));
    smart_->setChecked(event_.option == 1);
    oneTime_->setChecked(event_.one_time == 1);
    inflate_->setChecked(event_.inflate == 1);
    selectAccount(accounts_, event_.account_id);

    // A budget's withdrawal follows its budget: only where the money comes from is chosen here.
    if (budget)
        for (QWidget* w :
             std::initializer_list<QWidget*>{description_, startAge_, endAge_, amount_, applyRate_, oneTime_,
                                             inflate_, smart_, minimumSmart_})
            w->setEnabled(false);
}

MaybeRefusal WithdrawalDialog::store(ScenarioEvent& e) {
    WithdrawalForm f;
    f.description = bytes(description_);
    f.start_age = bytes(startAge_);
    f.end_age = bytes(endAge_);
    f.amount = bytes(amount_);
    f.apply_rate = bytes(applyRate_);
    f.minimum_smart = bytes(minimumSmart_);
    f.one_time = oneTime_->isChecked();
    f.inflate = inflate_->isChecked();
    f.smart = smart_->isChecked();
    f.account_id = selectedAccount(accounts_);
    return storeWithdrawal(s_, e, f);
}

// ---- Deposit --------------------------------------------------------------------------------------

DepositDialog::DepositDialog(Shell& shell, bool editing, QWidget* parent)
    : CashFlowDialog(shell, editing, "Deposit", help_context::Deposit, parent) {
    description_ = addText("&Description", EventField::Description, kMaxEventDescriptionChars);
    startAge_ = addNumber("&Start Age", EventField::StartAge);
    endAge_ = addNumber("&End Age", EventField::EndAge);
    amount_ = addNumber("&Amount", EventField::Amount);
    accounts_ = addAccountList("Deposit &to:", EventField::Account, false);
    applyRate_ = addNumber("Apply &Rate (%)", EventField::ApplyRate);
    oneTime_ = addCheck("&One time only deposit");
    inflate_ = addCheck("Apply &inflation rate to deposits");
    taxed_ = addCheck("Ta&x deposit at current tax rate");
    finishLayout();

    if (editing_) {
        description_->setText(latin1(event_.description.str()));
        startAge_->setText(numberText(event_.start_age, 2, 6));
        endAge_->setText(numberText(event_.end_age, 2, 6));
        amount_->setText(numberText(event_.amount, 2, 11));
        applyRate_->setText(numberText(event_.adjust_rate, 2, 6));
        oneTime_->setChecked(event_.one_time == 1);
        inflate_->setChecked(event_.inflate == 1);
        taxed_->setChecked(event_.option == 1);
        selectAccount(accounts_, event_.account_id);
    } else {
        // A new deposit has no account until one is picked. Its apply rate shows 0: left blank it would
        // be no number, and refused.
        selectAccount(accounts_, -1);
        applyRate_->setText(numberText(event_.adjust_rate, 2, 6));
    }
}

MaybeRefusal DepositDialog::store(ScenarioEvent& e) {
    DepositForm f;
    f.description = bytes(description_);
    f.start_age = bytes(startAge_);
    f.end_age = bytes(endAge_);
    f.amount = bytes(amount_);
    f.apply_rate = bytes(applyRate_);
    f.one_time = oneTime_->isChecked();
    f.inflate = inflate_->isChecked();
    f.taxed = taxed_->isChecked();
    f.account_id = selectedAccount(accounts_);
    return storeDeposit(s_, e, f);
}

// ---- Transfer -------------------------------------------------------------------------------------

TransferDialog::TransferDialog(Shell& shell, bool editing, QWidget* parent)
    : CashFlowDialog(shell, editing, "Transfer", help_context::Transfer, parent) {
    description_ = addText("&Description", EventField::Description, kMaxEventDescriptionChars);
    startAge_ = addNumber("&Start Age", EventField::StartAge);
    allFunds_ = addCheck("Transfer a&ll funds at Start Age");
    endAge_ = addNumber("&End Age", EventField::EndAge);
    amount_ = addNumber("&Amount", EventField::Amount);
    applyRate_ = addNumber("Apply &Rate (%)", EventField::ApplyRate);
    oneTime_ = addCheck("&One transaction only");
    inflate_ = addCheck("Apply &inflation rate to transfer");
    from_ = addAccountList("&From Account:", EventField::FromAccount, false);
    to_ = addAccountList("&To Account:", EventField::ToAccount, false);
    finishLayout();

    if (editing_) {
        description_->setText(latin1(event_.description.str()));
        startAge_->setText(numberText(event_.start_age, 2, 6));
        endAge_->setText(numberText(event_.end_age, 2, 6));
        amount_->setText(numberText(event_.amount, 2, 11));
        applyRate_->setText(numberText(event_.adjust_rate, 2, 6));
        allFunds_->setChecked(event_.all_funds == 1);
        oneTime_->setChecked(event_.one_time == 1);
        inflate_->setChecked(event_.inflate == 1);
        selectAccount(from_, event_.option);
        selectAccount(to_, event_.account_id);
    } else {
        selectAccount(from_, -1);
        selectAccount(to_, -1);
        applyRate_->setText(numberText(event_.adjust_rate, 2, 6));
    }
    allFundsToggled(allFunds_->isChecked());
    connect(allFunds_, &QCheckBox::toggled, this, &TransferDialog::allFundsToggled);
}

void TransferDialog::allFundsToggled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{amount_, endAge_, applyRate_, oneTime_, inflate_})
        w->setEnabled(!on);
}

MaybeRefusal TransferDialog::store(ScenarioEvent& e) {
    TransferForm f;
    f.description = bytes(description_);
    f.start_age = bytes(startAge_);
    f.end_age = bytes(endAge_);
    f.amount = bytes(amount_);
    f.apply_rate = bytes(applyRate_);
    f.all_funds = allFunds_->isChecked();
    f.one_time = oneTime_->isChecked();
    f.inflate = inflate_->isChecked();
    f.from_id = selectedAccount(from_);
    f.to_id = selectedAccount(to_);
    return storeTransfer(s_, e, f);
}

// ---- Fundamentals ---------------------------------------------------------------------------------

FundamentalsDialog::FundamentalsDialog(Shell& shell, bool editing, QWidget* parent)
    : CashFlowDialog(shell, editing, "Fundamentals", help_context::Fundamentals, parent) {
    if (!editing_) {
        const ScenarioEvent fresh = newFundamentalsEvent(s_, slot_);
        event_.account_id = fresh.account_id;
        event_.amount = fresh.amount;
        event_.amount2 = fresh.amount2;
        event_.rate = fresh.rate;
    }
    runAccountRate = [](AccountRateDialog& d) { return d.exec(); };

    description_ = addText("&Description", EventField::Description, kMaxEventDescriptionChars);
    startAge_ = addNumber("&Start Age", EventField::StartAge);
    accounts_ = addAccountList("A&ccount:", EventField::Account, true);
    rateButton_ = new QPushButton("&Press to change selected account's rate", this);
    rateButton_->setAutoDefault(false);
    form_->addRow(QString(), rateButton_);
    taxRate_ = addNumber("Ta&x Rate (%)", EventField::TaxRate);
    inflationRate_ = addNumber("&Inflation Rate (%)", EventField::InflationRate);
    finishLayout();

    description_->setText(latin1(event_.description.str()));
    if (editing_)
        startAge_->setText(numberText(event_.start_age, 2, 6));
    taxRate_->setText(numberText(event_.amount, 2, 6));
    inflationRate_->setText(numberText(event_.amount2, 2, 6));
    selectAccount(accounts_, event_.account_id);

    connect(rateButton_, &QPushButton::clicked, this, &FundamentalsDialog::openAccountRate);
    connect(accounts_, &QListWidget::itemDoubleClicked, this, [this] { openAccountRate(); });
}

float FundamentalsDialog::workingRate(int id) const {
    if (confirmed_.contains(id))
        return confirmed_.value(id);
    const Account* a = s_.accountById(id);
    return a ? a->cur_rate : 0.0f;
}

void FundamentalsDialog::openAccountRate() {
    const int id = selectedAccount(accounts_);
    const Account* a = id >= 0 ? s_.accountById(id) : nullptr;
    if (!a)
        return;
    rateOpened_.insert(id);
    AccountRateDialog d(shell_, latin1(a->name.str()), workingRate(id), this);
    if (runAccountRate(d) == QDialog::Accepted)
        confirmed_.insert(id, d.rate());
}

MaybeRefusal FundamentalsDialog::store(ScenarioEvent& e) {
    FundamentalsForm f;
    f.description = bytes(description_);
    f.start_age = bytes(startAge_);
    f.tax_rate = bytes(taxRate_);
    f.inflation_rate = bytes(inflationRate_);
    const QList<QListWidgetItem*> picked = accounts_->selectedItems();
    const int id = selectedAccount(accounts_);
    if (!picked.isEmpty() && id < 0) {
        f.pick = FundamentalsForm::Pick::NoSelection;
    } else if (id >= 0 && rateOpened_.contains(id)) {
        f.pick = FundamentalsForm::Pick::RateOpened;
        f.account_id = id;
        f.account_rate = workingRate(id);
    }
    return storeFundamentals(e, f);
}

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
    edit_ = new QLineEdit(numberText(rate, 3, 8), this);
    edit_->setAlignment(Qt::AlignRight);
    edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QLatin1String("-1000.00000")) + 16);
    effective_ = new QPushButton("&Calculate Effective Yearly Rate", this);
    effective_->setAutoDefault(false);
    connect(effective_, &QPushButton::clicked, this,
            [this] { openEffectiveRateCalculator(shell_, this, edit_); });

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow("Account:", name);
    form->addRow("&Rate (%)", edit_);
    form->addRow(QString(), effective_);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AccountRateDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AccountRateDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { showHelpTopic(help_context::Fundamentals, this); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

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
    editors.add(EditorKind::Withdrawal, [](Shell& shell, bool editing, int, QWidget* parent) {
        return runEditor<WithdrawalDialog>(shell, editing, parent);
    });
    editors.add(EditorKind::Deposit, [](Shell& shell, bool editing, int, QWidget* parent) {
        return runEditor<DepositDialog>(shell, editing, parent);
    });
    editors.add(EditorKind::Transfer, [](Shell& shell, bool editing, int, QWidget* parent) {
        return runEditor<TransferDialog>(shell, editing, parent);
    });
    editors.add(EditorKind::Fundamentals, [](Shell& shell, bool editing, int, QWidget* parent) {
        return runEditor<FundamentalsDialog>(shell, editing, parent);
    });
}

} // namespace ovalune::app
