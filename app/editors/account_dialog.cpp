#include "app/editors/account_dialog.h"

#include "core/model/account_rules.h"
#include "core/validation/number_text.h"

#include "app/editors/accounts_pane.h"
#include "app/editors/groups_dialog.h"
#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/feature_links.h"
#include "app/frame/help_topics.h"
#include "app/frame/help_window.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace ovalune::app {

namespace {

// A number as the dialog shows it: left-aligned printf text, without the padding blanks.
QString numberText(double v, int precision, int width) {
    return latin1(formatFixed(v, precision, width, true)).trimmed();
}

// Numbers are short: a field as wide as the widest amount keeps them next to their labels.
QLineEdit* numberEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1String("-100000000.000")) + 16);
    return e;
}

} // namespace

AccountDialog::AccountDialog(Shell& shell, Scenario& s, int index, Mode mode, QWidget* parent)
    : QDialog(parent), shell_(shell), s_(s),
      // A new account always takes the first unused record.
      index_(std::clamp(mode == Mode::New ? s.accountCount() : index, 0, kMaxAccounts - 1)), mode_(mode) {
    setWindowTitle("Account Information");

    name_ = new QLineEdit(this);
    name_->setMaxLength(kMaxNameChars);
    name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QString(kMaxNameChars, QLatin1Char('M'))) *
                           2 / 3);
    amount_ = numberEdit(this);
    rate_ = numberEdit(this);
    effectiveRate_ = new QPushButton("Calculate Effective Yearly Rate", this);
    effectiveRate_->setAutoDefault(false);
    connect(effectiveRate_, &QPushButton::clicked, this, [this] {
        if (shell_.links().effectiveRate)
            shell_.links().effectiveRate(this, rate_);
    });
    // Some styles measure a long caption a little short; a few characters' room keeps it whole.
    effectiveRate_->setMinimumWidth(effectiveRate_->sizeHint().width() +
                                    3 * effectiveRate_->fontMetrics().averageCharWidth());
    randomMin_ = numberEdit(this);
    randomMax_ = numberEdit(this);
    accessOrder_ = new QLineEdit(this);
    accessOrder_->setMaxLength(kMaxAccessOrderChars);
    accessOrder_->setFixedWidth(accessOrder_->fontMetrics().horizontalAdvance(QLatin1String("00000")) + 16);

    kind_ = new QComboBox(this);
    for (int16_t k = 0; k <= 4; ++k)
        kind_->addItem(accountKindText(k));
    group_ = new QComboBox(this);
    group_->setMinimumContentsLength(19);

    penalty_ = new QGroupBox("Early withdrawals subject to penalty", this);
    penalty_->setCheckable(true);
    penaltyAge_ = numberEdit(penalty_);
    penaltyRate_ = numberEdit(penalty_);
    auto* penaltyForm = new QFormLayout(penalty_);
    penaltyForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    penaltyForm->addRow("Penalty Age", penaltyAge_);
    penaltyForm->addRow("Penalty Rate", penaltyRate_);

    assetAllocation_ = new QCheckBox("Assign asset allocation withdrawal", this);
    auto* mrdRow = new QHBoxLayout;
    for (int t = 0; t < 3; ++t) {
        mrd_[t] = new QCheckBox(QString("Assign MRD Table %1").arg(t + 1), this);
        mrdRow->addWidget(mrd_[t]);
        connect(mrd_[t], &QCheckBox::toggled, this, [this, t](bool on) { mrdToggled(t + 1, on); });
    }
    mrdRow->addStretch();

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(rate_);
    rateRow->addWidget(effectiveRate_);
    rateRow->addStretch(1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow("Account Name", name_);
    form->addRow("Initial Amount", amount_);
    form->addRow("Effective Yearly Rate", rateRow);
    form->addRow("Random Minimum Rate", randomMin_);
    form->addRow("Random Maximum Rate", randomMax_);
    form->addRow("Access Order", accessOrder_);
    form->addRow("Select Account Type", kind_);
    form->addRow("Assign Group to Account", group_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AccountDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AccountDialog::reject);
    // Only OK answers Enter.
    QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { showHelpTopic(help_context::AccountInformation, this); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(penalty_);
    layout->addWidget(assetAllocation_);
    layout->addLayout(mrdRow);
    layout->addWidget(buttons);

    fill();
    connect(kind_, &QComboBox::currentIndexChanged, this, &AccountDialog::kindChanged);
}

void AccountDialog::fill() {
    const int slot = s_.slotOf(index_);
    // A new account starts from an empty record; only the settings of its slot show through.
    const Account a = mode_ == Mode::New ? Account{} : s_.accounts.records[index_];
    penaltyRate_->setText(numberText(s_.distribution.penalty_rate[slot], 3, 8));
    penaltyAge_->setText(numberText(s_.distribution.penalty_age[slot], 2, 6));

    // A new account shows its empty record's zeros: a blank number field is no number and is refused.
    amount_->setText(numberText(a.initial_amount, 2, 13));
    rate_->setText(numberText(a.initial_rate, 3, 8));
    randomMin_->setText(numberText(a.random_min_rate, 3, 8));
    randomMax_->setText(numberText(a.random_max_rate, 3, 8));
    if (mode_ != Mode::New) {
        name_->setText(latin1(a.name.str()));
        accessOrder_->setText(latin1(a.access_order.str()).trimmed());
    }

    const int kind = a.kind >= 0 && a.kind <= 4 ? a.kind : 0;
    kind_->setCurrentIndex(kind);

    // Groups in use, by name byte for byte; each entry carries its group number.
    std::vector<std::pair<std::string, int>> groups;
    for (int g = 0; g < kMaxGroups; ++g)
        if (s_.groups.inUse(g))
            groups.emplace_back(s_.groups.names[g].str(), g);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [name, g] : groups)
        group_->addItem(latin1(name), g);
    group_->setCurrentIndex(group_->findData(static_cast<int>(a.group)));

    const bool takesPenalty = kindTakesPenalty(static_cast<int16_t>(kind));
    penalty_->setChecked(mode_ != Mode::New && takesPenalty && a.penalty == 1);
    penalty_->setEnabled(mode_ != Mode::New && takesPenalty);

    if (mode_ != Mode::New) {
        assetAllocation_->setChecked(s_.distribution.in_asset_allocation[slot] == 1);
        const int table = s_.mrd_table_of(index_);
        if (table >= 1 && table <= 3)
            mrd_[table - 1]->setChecked(true);
    }
}

void AccountDialog::kindChanged(int kind) {
    const bool takesPenalty = kindTakesPenalty(static_cast<int16_t>(kind));
    if (!takesPenalty)
        penalty_->setChecked(false);
    penalty_->setEnabled(takesPenalty);
}

void AccountDialog::mrdToggled(int table, bool on) {
    if (!on)
        return;
    for (int t = 1; t <= 3; ++t)
        if (t != table)
            mrd_[t - 1]->setChecked(false);
}

void AccountDialog::accept() {
    // With the table full, the record this dialog shows belongs to an account in use.
    if (countsAccount() && !canAddAccount(s_)) {
        shell_.prompt().message(kAccountsFullText, kAccountsFullCaption, Icon::Warning);
        return;
    }
    AccountForm f;
    f.name = bytes(name_);
    f.amount = bytes(amount_);
    f.rate = bytes(rate_);
    f.random_min = bytes(randomMin_);
    f.random_max = bytes(randomMax_);
    f.access_order = bytes(accessOrder_);
    f.penalty_rate = bytes(penaltyRate_);
    f.penalty_age = bytes(penaltyAge_);
    f.kind = static_cast<int16_t>(std::max(0, kind_->currentIndex()));
    f.group = group_->currentIndex() < 0 ? -1 : group_->currentData().toInt();
    f.penalty = penalty_->isEnabled() && penalty_->isChecked();
    f.asset_allocation = assetAllocation_->isChecked();
    for (int t = 1; t <= 3; ++t)
        if (mrd_[t - 1]->isChecked())
            f.mrd_table = t;

    const MaybeRefusal r = storeAccountForm(s_, index_, f, mode_ == Mode::New);
    if (r) {
        storedPartly_ = true;
        const FieldWidgets fields = {{int(AccountField::Amount), amount_},
                                     {int(AccountField::Rate), rate_},
                                     {int(AccountField::RandomMin), randomMin_},
                                     {int(AccountField::RandomMax), randomMax_},
                                     {int(AccountField::PenaltyRate), penaltyRate_},
                                     {int(AccountField::PenaltyAge), penaltyAge_},
                                     {int(AccountField::AssetAllocation), assetAllocation_}};
        showRefusalInForm(*r, shell_.prompt(), fields);
        // The refused choice is undone, so OK again does not meet the same refusal.
        if (static_cast<AccountField>(r->field) == AccountField::AssetAllocation)
            assetAllocation_->setChecked(false);
        return;
    }
    if (countsAccount())
        s_.addAccountId();
    s_.recompute_summary();
    shell_.scenarioEdited();
    if (const std::string empty = emptyMrdTableText(s_.distribution, f.mrd_table); !empty.empty())
        shell_.prompt().message(empty, kEmptyMrdTableCaption, Icon::Warning);
    QDialog::accept();
}

void AccountDialog::reject() {
    // An uncounted record is not part of the scenario yet, whatever was stored into it.
    if (storedPartly_ && mode_ == Mode::Edit) {
        s_.recompute_summary();
        shell_.scenarioEdited();
    }
    QDialog::reject();
}

bool addAccount(Shell& shell, QWidget* parent) {
    Scenario& s = shell.scenario();
    if (!canAddAccount(s)) {
        shell.prompt().message(kAccountsFullText, kAccountsFullCaption, Icon::Warning);
        return false;
    }
    AccountDialog d(shell, s, s.accountCount(), AccountDialog::Mode::New, parent);
    if (d.exec() != QDialog::Accepted)
        return false;
    shell.selectTab(TabAccounts);
    return true;
}

void registerAccountCommands(CommandTable& commands, Shell& shell, QWidget* parent) {
    using G = CommandTable::Guard;
    commands.add(cmd::AddAccount, [&shell, parent] {
        if (addAccount(shell, parent))
            shell.selectTab(TabAccounts);
    }, G::Guarded);
    commands.add(cmd::GroupNames, [&shell, parent] {
        editGroups(shell, parent);
        shell.selectTab(TabAccounts);
    }, G::Guarded);
    commands.add(cmd::ReIndexAccounts, [&shell] {
        if (!askAndReindexAccounts(shell))
            return;
        shell.prompt().message(kReindexDoneText, "Accounts", Icon::Information);
        shell.selectTab(TabScenario);
    });
}

bool editAccount(Shell& shell, int index, QWidget* parent) {
    Scenario& s = shell.scenario();
    if (index < 0 || index >= s.accountCount())
        return false;
    AccountDialog d(shell, s, index, AccountDialog::Mode::Edit, parent);
    if (d.exec() != QDialog::Accepted)
        return false;
    shell.selectTab(TabAccounts);
    return true;
}

} // namespace ovalune::app
