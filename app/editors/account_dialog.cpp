/*
 * Edits one account record of the scenario in a modal window, either a new account or an existing
 * one, and registers the account menu commands. fill() shows the record together with settings
 * kept per slot: penalty rate and age, asset-allocation withdrawal and MRD table. accept() gathers
 * the fields as text into an AccountForm, which storeAccountForm checks and stores. On success a
 * new account is counted, the summary is recomputed and the shell is told of the edit. A refusal
 * may leave part of the record stored, so reject() recomputes after a refused edit. addAccount()
 * and editAccount() open the window and, on OK, select the Accounts tab.
 */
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
    // The padding that formatFixed adds to reach the width is trimmed off, so 1234.5 at precision
    // 2 shows as "1234.50".
    return latin1(formatFixed(v, precision, width, true)).trimmed();
}

// Numbers are short: a field as wide as the widest amount keeps them next to their labels.
QLineEdit* numberEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    // The width fits "-100000000.000", plus 16 pixels of frame.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1String("-100000000.000")) + 16);
    return e;
}

} // namespace

AccountDialog::AccountDialog(Shell& shell, Scenario& s, int index, Mode mode, QWidget* parent)
    : QDialog(parent), shell_(shell), s_(s),
      // A new account always takes the first unused record.
      index_(std::clamp(mode == Mode::New ? s.accountCount() : index, 0, kMaxAccounts - 1)), mode_(mode) {
    setWindowTitle("Account Information");

    ui_.nameEdit = new QLineEdit(this);
    ui_.nameEdit->setMaxLength(kMaxNameChars);
    // The minimum width is two thirds of the width of kMaxNameChars wide letters.
    ui_.nameEdit->setMinimumWidth(
        ui_.nameEdit->fontMetrics().horizontalAdvance(QString(kMaxNameChars, QLatin1Char('M'))) * 2 / 3);
    ui_.amountEdit = numberEdit(this);
    ui_.rateEdit = numberEdit(this);
    ui_.effectiveRateButton = new QPushButton("Calculate Effective Yearly Rate", this);
    ui_.effectiveRateButton->setAutoDefault(false);
    connect(ui_.effectiveRateButton, &QPushButton::clicked, this, [this] {
        // Without the effective-rate link the button stays enabled but does nothing.
        if (shell_.links().effectiveRate)
            shell_.links().effectiveRate(this, ui_.rateEdit);
    });
    // Some styles measure a long caption a little short; a few characters' room keeps it whole.
    ui_.effectiveRateButton->setMinimumWidth(ui_.effectiveRateButton->sizeHint().width() +
                                             3 * ui_.effectiveRateButton->fontMetrics().averageCharWidth());
    ui_.randomMinEdit = numberEdit(this);
    ui_.randomMaxEdit = numberEdit(this);
    ui_.accessOrderEdit = new QLineEdit(this);
    ui_.accessOrderEdit->setMaxLength(kMaxAccessOrderChars);
    ui_.accessOrderEdit->setFixedWidth(
        ui_.accessOrderEdit->fontMetrics().horizontalAdvance(QLatin1String("00000")) + 16);

    ui_.kindBox = new QComboBox(this);
    // The five kinds are added as indexes 0..4, so the combo index is the kind in fill(),
    // kindChanged() and accept().
    for (int16_t k = 0; k <= 4; ++k)
        ui_.kindBox->addItem(accountKindText(k));
    ui_.groupCombo = new QComboBox(this);
    ui_.groupCombo->setMinimumContentsLength(19);

    ui_.penaltyBox = new QGroupBox("Early withdrawals subject to penalty", this);
    // A checkable group box disables its fields while unchecked, so the penalty age and rate can
    // be edited only with the box ticked.
    ui_.penaltyBox->setCheckable(true);
    ui_.penaltyAgeEdit = numberEdit(ui_.penaltyBox);
    ui_.penaltyRateEdit = numberEdit(ui_.penaltyBox);
    auto* penaltyForm = new QFormLayout(ui_.penaltyBox);
    penaltyForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    penaltyForm->addRow("Penalty Age", ui_.penaltyAgeEdit);
    penaltyForm->addRow("Penalty Rate", ui_.penaltyRateEdit);

    ui_.assetAllocationBox = new QCheckBox("Assign asset allocation withdrawal", this);
    auto* mrdRow = new QHBoxLayout;
    for (int t = 0; t < 3; ++t) {
        mrd_[t] = new QCheckBox(QString("Assign MRD Table %1").arg(t + 1), this);
        mrdRow->addWidget(mrd_[t]);
        // Each box reports its 1-based table number.
        connect(mrd_[t], &QCheckBox::toggled, this, [this, t](bool on) { mrdToggled(t + 1, on); });
    }
    mrdRow->addStretch();

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(ui_.rateEdit);
    rateRow->addWidget(ui_.effectiveRateButton);
    rateRow->addStretch(1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow("Account Name", ui_.nameEdit);
    form->addRow("Initial Amount", ui_.amountEdit);
    form->addRow("Effective Yearly Rate", rateRow);
    form->addRow("Random Minimum Rate", ui_.randomMinEdit);
    form->addRow("Random Maximum Rate", ui_.randomMaxEdit);
    form->addRow("Access Order", ui_.accessOrderEdit);
    form->addRow("Select Account Type", ui_.kindBox);
    form->addRow("Assign Group to Account", ui_.groupCombo);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AccountDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AccountDialog::reject);
    // Only OK answers Enter.
    QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { showHelpTopic(help_context::AccountInformation, this); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ui_.penaltyBox);
    layout->addWidget(ui_.assetAllocationBox);
    layout->addLayout(mrdRow);
    layout->addWidget(buttons);

    // fill() runs before kindChanged is connected. Setting the saved kind would otherwise
    // re-enable the penalty box that fill() disables for a new account.
    fill();
    connect(ui_.kindBox, &QComboBox::currentIndexChanged, this, &AccountDialog::kindChanged);
}

void AccountDialog::fill() {
    // The penalty and asset-allocation settings are looked up by slot, not by record index; a new
    // account also shows its slot's penalty rate and age.
    const int slot = s_.slotOf(index_);
    // A new account starts from an empty record; only the settings of its slot show through.
    const Account a = mode_ == Mode::New ? Account{} : s_.accounts.records[index_];
    ui_.penaltyRateEdit->setText(numberText(s_.distribution.penalty_rate[slot], 3, 8));
    ui_.penaltyAgeEdit->setText(numberText(s_.distribution.penalty_age[slot], 2, 6));

    // A new account shows its empty record's zeros: a blank number field is no number and is refused.
    ui_.amountEdit->setText(numberText(a.initial_amount, 2, 13));
    ui_.rateEdit->setText(numberText(a.initial_rate, 3, 8));
    ui_.randomMinEdit->setText(numberText(a.random_min_rate, 3, 8));
    ui_.randomMaxEdit->setText(numberText(a.random_max_rate, 3, 8));
    // A new account leaves its name and access order blank.
    if (mode_ != Mode::New) {
        ui_.nameEdit->setText(latin1(a.name.str()));
        ui_.accessOrderEdit->setText(latin1(a.access_order.str()).trimmed());
    }

    // A kind outside 0..4 is shown as kind 0.
    const int kind = a.kind >= 0 && a.kind <= 4 ? a.kind : 0;
    ui_.kindBox->setCurrentIndex(kind);

    // Groups in use, by name byte for byte; each entry carries its group number.
    std::vector<std::pair<std::string, int>> groups;
    for (int g = 0; g < kMaxGroups; ++g)
        if (s_.groups.inUse(g))
            groups.emplace_back(s_.groups.names[g].str(), g);
    // Sorted by name bytes; the stable sort keeps equal names in group-number order. If the
    // record's group is not listed, findData gives -1, nothing is selected and accept() stores
    // group -1.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [name, g] : groups)
        ui_.groupCombo->addItem(latin1(name), g);
    ui_.groupCombo->setCurrentIndex(ui_.groupCombo->findData(static_cast<int>(a.group)));

    const bool takesPenalty = kindTakesPenalty(static_cast<int16_t>(kind));
    // A new account starts with the penalty box unchecked and disabled until a kind that takes a
    // penalty is chosen.
    ui_.penaltyBox->setChecked(mode_ != Mode::New && takesPenalty && a.penalty == 1);
    ui_.penaltyBox->setEnabled(mode_ != Mode::New && takesPenalty);

    if (mode_ != Mode::New) {
        ui_.assetAllocationBox->setChecked(s_.distribution.in_asset_allocation[slot] == 1);
        const int table = s_.mrd_table_of(index_);
        // A table number outside 1..3 leaves every MRD box unchecked.
        if (table >= 1 && table <= 3)
            mrd_[table - 1]->setChecked(true);
    }
}

void AccountDialog::kindChanged(int kind) {
    const bool takesPenalty = kindTakesPenalty(static_cast<int16_t>(kind));
    // The box is unchecked before it is disabled, so a disabled box never carries a tick into
    // accept().
    if (!takesPenalty)
        ui_.penaltyBox->setChecked(false);
    ui_.penaltyBox->setEnabled(takesPenalty);
}

void AccountDialog::mrdToggled(int table, bool on) {
    // Unchecking does nothing. Checking one table clears the other two, so at most one stays
    // checked; the toggled(false) signals from clearing return at once.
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
    f.name = bytes(ui_.nameEdit);
    f.amount = bytes(ui_.amountEdit);
    f.rate = bytes(ui_.rateEdit);
    f.random_min = bytes(ui_.randomMinEdit);
    f.random_max = bytes(ui_.randomMaxEdit);
    f.access_order = bytes(ui_.accessOrderEdit);
    f.penalty_rate = bytes(ui_.penaltyRateEdit);
    f.penalty_age = bytes(ui_.penaltyAgeEdit);
    // An empty combo reports -1, which is stored as kind 0.
    f.kind = static_cast<int16_t>(std::max(0, ui_.kindBox->currentIndex()));
    f.group = ui_.groupCombo->currentIndex() < 0 ? -1 : ui_.groupCombo->currentData().toInt();
    // A tick left in a disabled box does not count.
    f.penalty = ui_.penaltyBox->isEnabled() && ui_.penaltyBox->isChecked();
    f.asset_allocation = ui_.assetAllocationBox->isChecked();
    for (int t = 1; t <= 3; ++t)
        if (mrd_[t - 1]->isChecked())
            f.mrd_table = t;

    // The last argument tells storeAccountForm the record is new.
    const MaybeRefusal r = storeAccountForm(s_, index_, f, mode_ == Mode::New);
    if (r) {
        // Any refusal marks the record as possibly half stored, so a later Cancel on an edit
        // recomputes the summary.
        storedPartly_ = true;
        // Each refusable field is tied to its widget, so the refusal can point at it; a refusal
        // for any other field has no widget here.
        const FieldWidgets fields = {{int(AccountField::Amount), ui_.amountEdit},
                                     {int(AccountField::Rate), ui_.rateEdit},
                                     {int(AccountField::RandomMin), ui_.randomMinEdit},
                                     {int(AccountField::RandomMax), ui_.randomMaxEdit},
                                     {int(AccountField::PenaltyRate), ui_.penaltyRateEdit},
                                     {int(AccountField::PenaltyAge), ui_.penaltyAgeEdit},
                                     {int(AccountField::AssetAllocation), ui_.assetAllocationBox}};
        showRefusalInForm(*r, shell_.prompt(), fields);
        // The refused choice is undone, so OK again does not meet the same refusal.
        if (static_cast<AccountField>(r->field) == AccountField::AssetAllocation)
            ui_.assetAllocationBox->setChecked(false);
        return;
    }
    // A new record is counted only after it has been stored without refusal.
    if (countsAccount())
        s_.addAccountId();
    s_.recompute_summary();
    shell_.scenarioEdited();
    // The warning about an empty MRD table comes after the record is stored, and the window still
    // closes.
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
    // A full table is refused before the window opens, as well as again on OK.
    if (!canAddAccount(s)) {
        shell.prompt().message(kAccountsFullText, kAccountsFullCaption, Icon::Warning);
        return false;
    }
    AccountDialog d(shell, s, s.accountCount(), AccountDialog::Mode::New, parent);
    if (d.exec() != QDialog::Accepted)
        return false;
    // The tab is switched only when the new account was stored.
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
        // Nothing is shown or switched when the reindex is declined.
        if (!askAndReindexAccounts(shell))
            return;
        shell.prompt().message(kReindexDoneText, "Accounts", Icon::Information);
        shell.selectTab(TabScenario);
    });
}

bool editAccount(Shell& shell, int index, QWidget* parent) {
    Scenario& s = shell.scenario();
    // An index outside the counted accounts opens nothing and returns false.
    if (index < 0 || index >= s.accountCount())
        return false;
    AccountDialog d(shell, s, index, AccountDialog::Mode::Edit, parent);
    if (d.exec() != QDialog::Accepted)
        return false;
    shell.selectTab(TabAccounts);
    return true;
}

} // namespace ovalune::app
