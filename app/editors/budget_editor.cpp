/*
 * Runs the Budget dialog for one budget of the scenario. The constructor builds the budget fields,
 * the item list, the item fields and the button rows from row tables through the form binder,
 * fills them from a copy of the chosen budget, and connects every button. Enter, Delete, Clear All
 * and Paste All change only that copy, and each calls refill, which recomputes the totals and
 * rebuilds the list. OK hands the copy and the read fields to storeBudget and marks the scenario
 * edited only when nothing is refused. The free functions register the dialog for budget numbers
 * 1..5 and add one command per budget.
 */
#include "app/editors/budget_editor.h"

#include "app/frame/dialog_frame.h"
#include "app/frame/feature_links.h"

#include "core/model/cash_flow_forms.h"
#include "core/validation/number_text.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/event_editors.h"
#include "app/frame/help_topics.h"
#include "app/frame/projection_session.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"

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

// Wraps formatFixed's text for Qt; every caller here trims the result, so the width only matters
// inside formatFixed.
QString fixed(double v, int precision, int width, bool left = false) {
    return latin1(formatFixed(v, precision, width, left));
}

// Plain decimal text with no padding, used when pasted ages are put back into their fields.
QString ageField(int age) {
    return QString::number(age);
}

using K = FieldKind;
using BF = BudgetForm;
using B = BudgetField;
// The dialog lays the fields out itself, each beside the label the binder makes for it.
constexpr FormRow<BF> kBudgetRows[] = {
    {"Budget &name:", B::Name, K::Text, &BF::name, kPlacedByDialog, kMaxBudgetNameChars},
    {"&Start age:", B::StartAge, K::Number, &BF::start_age, kPlacedByDialog, kBudgetAgeFieldChars - 1, "0000"},
    {"End a&ge:", B::EndAge, K::Number, &BF::end_age, kPlacedByDialog, kBudgetAgeFieldChars - 1, "0000"},
    {"&Withdraw from account:", B::Account, K::AccountComboOrNone, &BF::account_id, kPlacedByDialog},
    {"&Activate this budget", B::Active, K::Check, &BF::active, kPlacedByDialog},
};

// The name label's mnemonic is taken by the budget's own name; "Name" of an item uses I.
using IF = BudgetItemForm;
// The constructor places the first five rows into columns 0..4 of the item grid by index, so this
// order is the on-screen column order, and it relies on there being at least five rows.
constexpr FormRow<IF> kItemRows[] = {
    {"&Item Name", B::ItemName, K::Text, &IF::name, kPlacedByDialog, kMaxBudgetItemNameChars},
    {"Amo&unt", B::ItemAmount, K::Number, &IF::amount, kPlacedByDialog, kEventFieldChars - 1, "100000000.00"},
    {"In&f. Rate / Year", B::ItemInflation, K::Number, &IF::inflation, kPlacedByDialog, kEventFieldChars - 1,
     "-100.00"},
    {"&Monthly", MonthlyKey, K::Check, &IF::monthly, kPlacedByDialog},
    {"Trac&k", TrackKey, K::Check, &IF::tracked, kPlacedByDialog},
};

// The item's buttons beside the total, the budget's left of OK.
constexpr FormRow<NoMembers> kItemButtons[] = {
    {"&Enter", EnterKey, K::Button, {}, kPlacedByDialog},
    {"C&lear", ClearKey, K::Button, {}, kPlacedByDialog},
    {"&Delete", DeleteKey, K::Button, {}, kPlacedByDialog},
};
// Inserted in this order at the start of the OK row, so they appear left of OK, Cancel and Help.
constexpr FormRow<NoMembers> kBudgetButtons[] = {
    {"C&opy All", CopyAllKey, K::Button, {}, kPlacedByDialog},
    {"&Paste All", PasteAllKey, K::Button, {}, kPlacedByDialog},
    {"Clea&r All", ClearAllKey, K::Button, {}, kPlacedByDialog},
    {"Prin&t", PrintKey, K::Button, {}, kPlacedByDialog},
    {"Save as PD&F...", PdfKey, K::Button, {}, kPlacedByDialog},
};

} // namespace

// The index is clamped to 0..kMaxBudgets-1 before budget_ copies that budget, so budgetIndex_ must
// stay declared before budget_ in the class; budget_ is a copy, and nothing reaches the scenario
// until accept.
BudgetDialog::BudgetDialog(Shell& shell, int budget, QWidget* parent)
    : QDialog(parent), shell_(shell), budgetIndex_(std::clamp(budget, 0, kMaxBudgets - 1)),
      budget_(shell.scenario().budgets[static_cast<std::size_t>(budgetIndex_)]), binder_(this, shell.scenario()) {
    setWindowTitle("Budget");
    // Sorting and totalling the copy first makes the first list and the Yearly Total agree with
    // the stored items.
    sortBudgetItems(budget_);
    refreshBudgetTotals(budget_);

    // Built in tab order: the budget, its items, then the buttons.
    binder_.build(kBudgetRows, {});
    // The ages are shown as plain decimal text, and the check is ticked only when the stored flag
    // is exactly 1.
    BudgetForm shown;
    shown.name = budget_.name.str();
    shown.start_age = std::to_string(budget_.start_age);
    shown.end_age = std::to_string(budget_.end_age);
    shown.active = budget_.active == 1;
    shown.account_id = budget_.account_id;
    binder_.fill(kBudgetRows, shown);
    // Room for about 28 wide characters of the budget's name.
    nameEdit()->setMinimumWidth(nameEdit()->fontMetrics().horizontalAdvance(QString(28, QLatin1Char('n'))));

    items_ = new QTreeWidget(this);
    items_->setRootIsDecorated(false);
    items_->setUniformRowHeights(true);
    items_->setAlternatingRowColors(true);
    items_->setSelectionMode(QAbstractItemView::SingleSelection);
    items_->setHeaderLabels({"Name", "Amount", "Monthly", "Inflation Rate", "Yearly", "T"});
    const QFontMetrics fm(items_->font());
    // Amount and Yearly share one width, that of the largest sample figure plus a 16-pixel margin;
    // refill widens them only if a value needs more.
    const int money = fm.horizontalAdvance(QStringLiteral("100000000.00")) + 16;
    items_->setColumnWidth(0, fm.horizontalAdvance(QString(19, QLatin1Char('n'))) + 8);
    items_->setColumnWidth(1, money);
    items_->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("Monthly")) + 16);
    items_->setColumnWidth(3, fm.horizontalAdvance(QStringLiteral("Inflation Rate")) + 16);
    items_->setColumnWidth(4, money);
    items_->setColumnWidth(5, fm.horizontalAdvance(QStringLiteral("TT")) + 8);
    // The minimum width is the frame on both sides plus 24 spare pixels plus all six column
    // widths, so the list first opens with every column visible; for example, a 1-pixel frame and
    // columns totalling 600 give 626.
    int listWidth = 2 * items_->frameWidth() + 24;
    for (int c = 0; c < 6; ++c)
        listWidth += items_->columnWidth(c);
    for (int c : {1, 3, 4})
        items_->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    for (int c : {2, 5})
        items_->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    // A wider list gives its room to the names; the marks stay under their narrow headings.
    items_->header()->setStretchLastSection(false);
    // Only the name column takes extra width when the dialog grows.
    items_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Tall enough for about twelve rows of text.
    items_->setMinimumSize(listWidth, fm.height() * 12);

    binder_.build(kItemRows, {});
    itemNameEdit()->setMinimumWidth(fm.horizontalAdvance(QString(19, QLatin1Char('n'))));
    // Same starting value that clearItem restores, for the reason given there.
    itemInflationEdit()->setText("0.00");
    binder_.build(kItemButtons, {});
    // The total's field is sized from the same sample figure as the money columns.
    total_ = resultEdit(this, "100000000.00");

    ok_ = app::okButton("OK", this);
    auto* cancel = plainButton("Cancel", this);
    binder_.build(kBudgetButtons, {});
    QPushButton* help = helpButton(this, help_context::Budgets);

    // Labels go in column 0 and the fields span columns 1..3; the End Age label sits inline in the
    // ages row rather than in column 0.
    auto* top = new QGridLayout;
    top->addWidget(binder_.label(B::Name), 0, 0);
    top->addWidget(nameEdit(), 0, 1, 1, 3);
    top->addWidget(binder_.label(B::StartAge), 1, 0);
    auto* ages = new QHBoxLayout;
    ages->addWidget(startAgeEdit());
    ages->addSpacing(12);
    ages->addWidget(binder_.label(B::EndAge));
    ages->addWidget(endAgeEdit());
    ages->addStretch(1);
    top->addLayout(ages, 1, 1, 1, 3);
    top->addWidget(binder_.label(B::Account), 2, 0);
    top->addWidget(accountBox(), 2, 1, 1, 3);
    top->addWidget(activeBox(), 3, 1, 1, 3);
    // The item's fields under their labels, its marks beside them.
    auto* itemRow = new QGridLayout;
    // A row whose binder has no label gets only its widget, in row 1 of its column.
    for (int c = 0; c < 5; ++c) {
        const FieldKey key = kItemRows[c].key;
        if (QLabel* label = binder_.label(key))
            itemRow->addWidget(label, 0, c);
        itemRow->addWidget(binder_.widget(key), 1, c);
    }
    // The empty stretching column 5 keeps the item fields packed to the left.
    itemRow->setColumnStretch(5, 1);
    auto* totalRow = new QHBoxLayout;
    for (const auto& row : kItemButtons)
        totalRow->addWidget(binder_.widget(row.key));
    totalRow->addStretch(1);
    totalRow->addWidget(new QLabel("Yearly Total", this));
    totalRow->addWidget(total_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(items_, 1);
    layout->addLayout(itemRow);
    layout->addLayout(totalRow);
    // The row is built with OK, Cancel and Help, and the loop below puts the budget buttons at
    // positions 0..4, ahead of them.
    auto* buttons = buttonRow({}, {ok_, cancel, help});
    for (int i = 0; i < static_cast<int>(std::size(kBudgetButtons)); ++i)
        buttons->insertWidget(i, binder_.widget(kBudgetButtons[i].key));
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &BudgetDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BudgetDialog::reject);
    connect(enterButton(), &QPushButton::clicked, this, &BudgetDialog::enterItem);
    connect(clearButton(), &QPushButton::clicked, this, &BudgetDialog::clearItem);
    connect(deleteButton(), &QPushButton::clicked, this, &BudgetDialog::deleteItem);
    connect(clearAllButton(), &QPushButton::clicked, this, &BudgetDialog::clearAll);
    connect(copyAllButton(), &QPushButton::clicked, this, &BudgetDialog::copyAll);
    connect(pasteAllButton(), &QPushButton::clicked, this, &BudgetDialog::pasteAll);
    // The printout's pages are made from the print file, so that file is written first, and
    // nothing is printed when there is no page link or the write fails.
    connect(printButton(), &QPushButton::clicked, this, [this] {
        if (shell_.links().budgetPages && writePrintFile())
            shell_.printing().print(shell_.links().budgetPages(), this);
    });
    connect(pdfButton(), &QPushButton::clicked, this, [this] {
        if (shell_.links().budgetPages && writePrintFile())
            shell_.printing().saveAsPdf(shell_.links().budgetPages(), this);
    });
    // A click on the row that is already current raises no currentItemChanged, so clicks are
    // handled here as well.
    connect(items_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showItem(items_->indexOfTopLevelItem(item)); });
    // Covers keyboard moves; when no item is current, the index is -1 and showItem ignores it.
    connect(items_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showItem(items_->indexOfTopLevelItem(item)); });
    // Enter in an item field enters the item, as the user typing a list of items expects; everywhere
    // else Enter is OK.
    for (QLineEdit* e : {itemNameEdit(), itemAmountEdit(), itemInflationEdit()})
        e->installEventFilter(this);
    refill();
    nameEdit()->setFocus();
}

// Return and keypad Enter in the three item line edits run enterItem and are consumed, so they
// never reach the default OK button; every other key and widget goes on to QDialog.
bool BudgetDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool itemField =
            watched == itemNameEdit() || watched == itemAmountEdit() || watched == itemInflationEdit();
        if (itemField && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            enterItem();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the list from the copy after every change to its items. Signals are blocked while rows
// are cleared and re-added, so currentItemChanged cannot call showItem and overwrite item fields
// the user is editing.
void BudgetDialog::refill() {
    refreshBudgetTotals(budget_);
    QSignalBlocker block(items_);
    items_->clear();
    // Clamping the stored count keeps a bad count from indexing past the item arrays.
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
    // Columns only ever widen, to the widest value plus 16 pixels; for example, a 100-pixel Amount
    // column with a figure measuring 110 pixels becomes 126.
    for (int c : {1, 4}) {
        int widest = items_->columnWidth(c);
        for (int i = 0; i < items_->topLevelItemCount(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(items_->topLevelItem(i)->text(c)) + 16);
        items_->setColumnWidth(c, widest);
    }
    // The total's field is fixed to a larger width when its text needs it and is never shrunk
    // back.
    const int totalWidth = total_->fontMetrics().horizontalAdvance(total_->text()) + 16;
    if (totalWidth > total_->width())
        total_->setFixedWidth(totalWidth);
}

// Copies one item of the copy into the item fields; rows outside 0..count-1, such as -1 for no
// item, leave the fields as they are.
void BudgetDialog::showItem(int row) {
    if (row < 0 || row >= std::clamp<int>(budget_.item_count, 0, kBudgetItems))
        return;
    const auto k = static_cast<std::size_t>(row);
    BudgetItemForm f;
    f.name = budget_.item_name[k].str();
    f.amount = formatFixed(budget_.item_amount[k], 2, 13, true);
    f.inflation = formatFixed(budget_.item_inflation[k], 2, 6, true);
    f.monthly = budget_.item_monthly[k] != 0;
    f.tracked = budget_.item_tracked[k] != 0;
    binder_.fill(kItemRows, f);
}

void BudgetDialog::enterItem() {
    // Reads the item fields and lets enterBudgetItem change the copy. When shown returns false,
    // the fields stay as typed and focus is not moved; the list is rebuilt only when the copy
    // changed, and focus returns to the name for the next item.
    const ItemResult r = enterBudgetItem(budget_, binder_.read<BudgetItemForm>(kItemRows));
    if (!binder_.shown(r.refusal, shell_.prompt()))
        return;
    if (r.changed)
        refill();
    itemNameEdit()->setFocus();
}

void BudgetDialog::clearItem() {
    itemNameEdit()->clear();
    itemAmountEdit()->clear();
    // A blank rate would be refused as no number; an item without inflation is the common case.
    itemInflationEdit()->setText("0.00");
    itemNameEdit()->setFocus();
}

void BudgetDialog::deleteItem() {
    // The item deleted is the one matching the text in the name field, not the selected row; the
    // list is rebuilt only when deleteBudgetItem reports a deletion.
    if (deleteBudgetItem(budget_, bytes(itemNameEdit())))
        refill();
}

// Empties the copy's items at once, with no question asked; Cancel still leaves the stored budget
// as it was.
void BudgetDialog::clearAll() {
    clearBudgetItems(budget_);
    refill();
}

// Used by Copy All and Print, so both write the name and ages as typed rather than as stored. Ages
// are clamped to 0..999 before narrowing to int16_t; for example, "1200" becomes 999.
Budget BudgetDialog::shownBudget() const {
    Budget b = budget_;
    b.name.set(bytes(nameEdit()), kMaxBudgetNameChars);
    // An age field holding no number copies the budget's stored age, never 0.
    b.start_age =
        static_cast<int16_t>(std::clamp(readTruncated(bytes(startAgeEdit())).value_or(b.start_age), 0, 999));
    b.end_age = static_cast<int16_t>(std::clamp(readTruncated(bytes(endAgeEdit())).value_or(b.end_age), 0, 999));
    return b;
}

void BudgetDialog::copyAll() {
    // Problems writing the copy file are reported through the shell's prompt.
    writeBudgetFile(shownBudget(), shell_.workdir() / kBudgetCopyFile, shell_.prompt());
}

bool BudgetDialog::writePrintFile() {
    return writeBudgetFile(shownBudget(), shell_.workdir() / kBudgetPrintFile, shell_.prompt());
}

// Reading goes straight into the copy. On success, only the name and age fields are rewritten from
// it; the account box and the active check keep what they show, and OK reads them from there.
void BudgetDialog::pasteAll() {
    if (!readBudgetFile(budget_, shell_.workdir() / kBudgetCopyFile, shell_.prompt()))
        return;
    nameEdit()->setText(latin1(budget_.name.str()));
    startAgeEdit()->setText(ageField(budget_.start_age));
    endAgeEdit()->setText(ageField(budget_.end_age));
    refill();
}

// Hands storeBudget the copy's items together with the budget fields as read. A refusal is shown
// and keeps the dialog open; only a stored budget marks the scenario edited and closes the dialog.
void BudgetDialog::accept() {
    const BudgetForm f = binder_.read<BudgetForm>(kBudgetRows);
    if (!binder_.shown(storeBudget(shell_.scenario(), budgetIndex_, budget_, f), shell_.prompt()))
        return;
    shell_.scenarioEdited();
    QDialog::accept();
}

// Budget numbers are 1-based here. A number outside 1..kMaxBudgets opens nothing and reports
// false; otherwise the dialog gets the 0-based index, and success means the dialog was accepted.
void registerBudgetEditor(EventEditors& editors) {
    editors.add(EditorKind::Budget, [](Shell& shell, const EditTarget& target, QWidget* parent) {
        if (target.budget < 1 || target.budget > kMaxBudgets)
            return false;
        BudgetDialog d(shell, target.budget - 1, parent);
        return d.exec() == QDialog::Accepted;
    });
}

// Command ids run on from cmd::Budget1, so b = 2 is Budget1 + 2 and opens budget 3. Each command
// holds the shell by reference, so the shell must outlive the table.
void registerBudgetCommands(CommandTable& commands, Shell& shell) {
    for (int b = 0; b < kMaxBudgets; ++b)
        commands.add(
            cmd::Budget1 + b,
            [&shell, b] {
                if (shell.eventEditors().openEditor(EditorKind::Budget, EditTarget::ofBudget(b + 1)))
                    shell.session().project();
            },
            CommandTable::Guard::Guarded);
}

} // namespace ovalune::app
