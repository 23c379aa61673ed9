#include "app/editors/budget_editor.h"

#include "app/printing/print_commands.h"

#include "core/model/cash_flow_forms.h"
#include "core/validation/number_text.h"

#include "app/editors/event_editors.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"
#include "app/shell/command_table.h"
#include "app/shell/commands.h"
#include "app/shell/help_topics.h"
#include "app/shell/projection_session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ovalune::app {

namespace {

QString fixed(double v, int precision, int width, bool left = false) {
    return latin1(formatFixed(v, precision, width, left));
}

QString ageField(int age) {
    return QString::number(age);
}

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

BudgetDialog::BudgetDialog(Shell& shell, int budget, QWidget* parent)
    : QDialog(parent), shell_(shell), budgetIndex_(std::clamp(budget, 0, kMaxBudgets - 1)),
      budget_(shell.scenario().budgets[static_cast<std::size_t>(budgetIndex_)]) {
    setWindowTitle("Budget");
    sortBudgetItems(budget_);
    refreshBudgetTotals(budget_);
    const Scenario& s = shell_.scenario();

    // Built in tab order: the budget, its items, then the buttons.
    name_ = new QLineEdit(latin1(budget_.name.str()), this);
    name_->setMaxLength(kMaxBudgetNameChars);
    name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QString(28, QLatin1Char('n'))));
    startAge_ = numberEdit(this, "0000");
    startAge_->setMaxLength(kBudgetAgeFieldChars - 1);
    startAge_->setText(ageField(budget_.start_age));
    endAge_ = numberEdit(this, "0000");
    endAge_->setMaxLength(kBudgetAgeFieldChars - 1);
    endAge_->setText(ageField(budget_.end_age));
    account_ = new QComboBox(this);
    fillAccountCombo(account_, s, true, budget_.account_id);
    active_ = new QCheckBox("&Activate this budget", this);
    active_->setChecked(budget_.active == 1);

    items_ = new QTreeWidget(this);
    items_->setRootIsDecorated(false);
    items_->setUniformRowHeights(true);
    items_->setAlternatingRowColors(true);
    items_->setSelectionMode(QAbstractItemView::SingleSelection);
    items_->setHeaderLabels({"Name", "Amount", "Monthly", "Inflation Rate", "Yearly", "T"});
    const QFontMetrics fm(items_->font());
    const int money = fm.horizontalAdvance(QStringLiteral("100000000.00")) + 16;
    items_->setColumnWidth(0, fm.horizontalAdvance(QString(19, QLatin1Char('n'))) + 8);
    items_->setColumnWidth(1, money);
    items_->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("Monthly")) + 16);
    items_->setColumnWidth(3, fm.horizontalAdvance(QStringLiteral("Inflation Rate")) + 16);
    items_->setColumnWidth(4, money);
    items_->setColumnWidth(5, fm.horizontalAdvance(QStringLiteral("TT")) + 8);
    int listWidth = 2 * items_->frameWidth() + 24;
    for (int c = 0; c < 6; ++c)
        listWidth += items_->columnWidth(c);
    for (int c : {1, 3, 4})
        items_->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    for (int c : {2, 5})
        items_->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    // A wider list gives its room to the names; the marks stay under their narrow headings.
    items_->header()->setStretchLastSection(false);
    items_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    items_->setMinimumSize(listWidth, fm.height() * 12);

    itemName_ = new QLineEdit(this);
    itemName_->setMaxLength(kMaxBudgetItemNameChars);
    itemName_->setMinimumWidth(fm.horizontalAdvance(QString(19, QLatin1Char('n'))));
    itemAmount_ = numberEdit(this, "100000000.00");
    itemAmount_->setMaxLength(kEventFieldChars - 1);
    itemInflation_ = numberEdit(this, "-100.00");
    itemInflation_->setMaxLength(kEventFieldChars - 1);
    itemInflation_->setText("0.00");
    monthly_ = new QCheckBox("&Monthly", this);
    track_ = new QCheckBox("Trac&k", this);
    enter_ = plainButton("&Enter", this);
    clear_ = plainButton("C&lear", this);
    delete_ = plainButton("&Delete", this);
    total_ = resultEdit(this, "100000000.00");

    ok_ = app::okButton("OK", this);
    auto* cancel = plainButton("Cancel", this);
    copyAll_ = plainButton("C&opy All", this);
    pasteAll_ = plainButton("&Paste All", this);
    clearAll_ = plainButton("Clea&r All", this);
    print_ = plainButton("Prin&t", this);
    pdf_ = plainButton("Save as PD&F...", this);
    QPushButton* help = helpButton(this, help_context::Budgets);

    auto* top = new QGridLayout;
    top->addWidget(buddyLabel("Budget &name:", name_, this), 0, 0);
    top->addWidget(name_, 0, 1, 1, 3);
    top->addWidget(buddyLabel("&Start age:", startAge_, this), 1, 0);
    auto* ages = new QHBoxLayout;
    ages->addWidget(startAge_);
    ages->addSpacing(12);
    ages->addWidget(buddyLabel("End a&ge:", endAge_, this));
    ages->addWidget(endAge_);
    ages->addStretch(1);
    top->addLayout(ages, 1, 1, 1, 3);
    top->addWidget(buddyLabel("&Withdraw from account:", account_, this), 2, 0);
    top->addWidget(account_, 2, 1, 1, 3);
    top->addWidget(active_, 3, 1, 1, 3);
    // The name label's mnemonic is taken by the budget's own name; "Name" of an item uses I.
    auto* itemRow = new QGridLayout;
    itemRow->addWidget(buddyLabel("&Item Name", itemName_, this), 0, 0);
    itemRow->addWidget(buddyLabel("Amo&unt", itemAmount_, this), 0, 1);
    itemRow->addWidget(buddyLabel("In&f. Rate / Year", itemInflation_, this), 0, 2);
    itemRow->addWidget(itemName_, 1, 0);
    itemRow->addWidget(itemAmount_, 1, 1);
    itemRow->addWidget(itemInflation_, 1, 2);
    itemRow->addWidget(monthly_, 1, 3);
    itemRow->addWidget(track_, 1, 4);
    itemRow->setColumnStretch(5, 1);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(enter_);
    totalRow->addWidget(clear_);
    totalRow->addWidget(delete_);
    totalRow->addStretch(1);
    totalRow->addWidget(new QLabel("Yearly Total", this));
    totalRow->addWidget(total_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(items_, 1);
    layout->addLayout(itemRow);
    layout->addLayout(totalRow);
    layout->addLayout(buttonRow({copyAll_, pasteAll_, clearAll_, print_, pdf_}, {ok_, cancel, help}));

    connect(ok_, &QPushButton::clicked, this, &BudgetDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BudgetDialog::reject);
    connect(enter_, &QPushButton::clicked, this, &BudgetDialog::enterItem);
    connect(clear_, &QPushButton::clicked, this, &BudgetDialog::clearItem);
    connect(delete_, &QPushButton::clicked, this, &BudgetDialog::deleteItem);
    connect(clearAll_, &QPushButton::clicked, this, &BudgetDialog::clearAll);
    connect(copyAll_, &QPushButton::clicked, this, &BudgetDialog::copyAll);
    connect(pasteAll_, &QPushButton::clicked, this, &BudgetDialog::pasteAll);
    connect(print_, &QPushButton::clicked, this, [this] {
        if (writePrintFile())
            shell_.printing().print(budgetPages(shell_), this);
    });
    connect(pdf_, &QPushButton::clicked, this, [this] {
        if (writePrintFile())
            shell_.printing().saveAsPdf(budgetPages(shell_), this);
    });
    connect(items_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showItem(items_->indexOfTopLevelItem(item)); });
    connect(items_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showItem(items_->indexOfTopLevelItem(item)); });
    // Enter in an item field enters the item, as the user typing a list of items expects; everywhere
    // else Enter is OK.
    for (QLineEdit* e : {itemName_, itemAmount_, itemInflation_})
        e->installEventFilter(this);
    refill();
    name_->setFocus();
}

bool BudgetDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool itemField = watched == itemName_ || watched == itemAmount_ || watched == itemInflation_;
        if (itemField && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            enterItem();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BudgetDialog::refill() {
    refreshBudgetTotals(budget_);
    QSignalBlocker block(items_);
    items_->clear();
    const int n = std::clamp<int>(budget_.item_count, 0, kBudgetItems);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto* row = new QTreeWidgetItem(items_);
        row->setText(0, latin1(budget_.item_name[k].str()));
        row->setText(1, fixed(budget_.item_amount[k], 2, 13).trimmed());
        row->setText(2, budget_.item_monthly[k] ? "X" : " ");
        row->setText(3, fixed(budget_.item_inflation[k], 2, 6).trimmed());
        row->setText(4, fixed(budget_.item_yearly[k], 2, 13).trimmed());
        row->setText(5, budget_.item_tracked[k] ? "X" : " ");
        for (int c : {1, 3, 4})
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        for (int c : {2, 5})
            row->setTextAlignment(c, Qt::AlignCenter);
    }
    total_->setText(fixed(budget_.yearly_total, 2, 13, true).trimmed());
    // The columns and the total are sized for everyday amounts; a budget of many millions (which a
    // scenario may hold) widens them rather than showing a cut figure.
    const QFontMetrics fm(items_->font());
    for (int c : {1, 4}) {
        int widest = items_->columnWidth(c);
        for (int i = 0; i < items_->topLevelItemCount(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(items_->topLevelItem(i)->text(c)) + 16);
        items_->setColumnWidth(c, widest);
    }
    const int totalWidth = total_->fontMetrics().horizontalAdvance(total_->text()) + 16;
    if (totalWidth > total_->width())
        total_->setFixedWidth(totalWidth);
}

void BudgetDialog::showItem(int row) {
    if (row < 0 || row >= std::clamp<int>(budget_.item_count, 0, kBudgetItems))
        return;
    const auto k = static_cast<std::size_t>(row);
    itemName_->setText(latin1(budget_.item_name[k].str()));
    itemAmount_->setText(fixed(budget_.item_amount[k], 2, 13, true).trimmed());
    itemInflation_->setText(fixed(budget_.item_inflation[k], 2, 6, true).trimmed());
    monthly_->setChecked(budget_.item_monthly[k] != 0);
    track_->setChecked(budget_.item_tracked[k] != 0);
}

void BudgetDialog::enterItem() {
    BudgetItemForm f;
    f.name = bytes(itemName_);
    f.amount = bytes(itemAmount_);
    f.inflation = bytes(itemInflation_);
    f.monthly = monthly_->isChecked();
    f.tracked = track_->isChecked();
    const ItemResult r = enterBudgetItem(budget_, f);
    if (r.refusal) {
        showRefusalInForm(*r.refusal, shell_.prompt(),
                          {{static_cast<int>(BudgetField::ItemName), itemName_},
                           {static_cast<int>(BudgetField::ItemAmount), itemAmount_},
                           {static_cast<int>(BudgetField::ItemInflation), itemInflation_}});
        return;
    }
    if (r.changed)
        refill();
    itemName_->setFocus();
}

void BudgetDialog::clearItem() {
    itemName_->clear();
    itemAmount_->clear();
    // A blank rate would be refused as no number; an item without inflation is the common case.
    itemInflation_->setText("0.00");
    itemName_->setFocus();
}

void BudgetDialog::deleteItem() {
    if (deleteBudgetItem(budget_, bytes(itemName_)))
        refill();
}

void BudgetDialog::clearAll() {
    clearBudgetItems(budget_);
    refill();
}

Budget BudgetDialog::shownBudget() const {
    Budget b = budget_;
    b.name.set(bytes(name_), kMaxBudgetNameChars);
    // An age field holding no number copies the budget's stored age, never 0.
    b.start_age = static_cast<int16_t>(std::clamp(readTruncated(bytes(startAge_)).value_or(b.start_age), 0, 999));
    b.end_age = static_cast<int16_t>(std::clamp(readTruncated(bytes(endAge_)).value_or(b.end_age), 0, 999));
    return b;
}

void BudgetDialog::copyAll() {
    writeBudgetFile(shownBudget(), shell_.workdir() / kBudgetCopyFile, shell_.prompt());
}

bool BudgetDialog::writePrintFile() {
    return writeBudgetFile(shownBudget(), shell_.workdir() / kBudgetPrintFile, shell_.prompt());
}

void BudgetDialog::pasteAll() {
    if (!readBudgetFile(budget_, shell_.workdir() / kBudgetCopyFile, shell_.prompt()))
        return;
    name_->setText(latin1(budget_.name.str()));
    startAge_->setText(ageField(budget_.start_age));
    endAge_->setText(ageField(budget_.end_age));
    refill();
}

void BudgetDialog::accept() {
    BudgetForm f;
    f.name = bytes(name_);
    f.start_age = bytes(startAge_);
    f.end_age = bytes(endAge_);
    f.active = active_->isChecked();
    f.account_id = chosenAccountId(account_);
    const MaybeRefusal r = storeBudget(shell_.scenario(), budgetIndex_, budget_, f);
    if (r) {
        const FieldWidgets fields{{static_cast<int>(BudgetField::Name), name_},
                                  {static_cast<int>(BudgetField::StartAge), startAge_},
                                  {static_cast<int>(BudgetField::EndAge), endAge_},
                                  {static_cast<int>(BudgetField::Account), account_},
                                  {static_cast<int>(BudgetField::Active), active_}};
        showRefusalInForm(*r, shell_.prompt(), fields);
        return;
    }
    shell_.scenarioEdited();
    QDialog::accept();
}

void registerBudgetEditor(EventEditors& editors) {
    editors.add(EditorKind::Budget, [](Shell& shell, bool, int budgetNo, QWidget* parent) {
        if (budgetNo < 1 || budgetNo > kMaxBudgets)
            return false;
        BudgetDialog d(shell, budgetNo - 1, parent);
        return d.exec() == QDialog::Accepted;
    });
}

void registerBudgetCommands(CommandTable& commands, Shell& shell) {
    for (int b = 0; b < kMaxBudgets; ++b)
        commands.add(
            cmd::Budget1 + b,
            [&shell, b] {
                if (shell.eventEditors().openEditor(EditorKind::Budget, b + 1))
                    shell.session().project();
            },
            CommandTable::Guard::Guarded);
}

} // namespace ovalune::app
