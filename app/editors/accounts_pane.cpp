/*
 * Backs the accounts tab: a table model reads every cell from the shell's scenario, and a pane
 * lays out that table with the count, the total and the buttons. The table shows the scenario's
 * records in their stored order, so a row number is the record's table index; to show a sort, the
 * pane reorders the records themselves. refill is the one path that brings the view up to date:
 * keepOrder reorders, the model resets, banding, count, total and column widths follow, and the
 * selection is put back. The free functions delete or re-index accounts through the shell's
 * prompts and mark the scenario edited.
 */
#include "app/editors/accounts_pane.h"

#include "app/editors/account_dialog.h"
#include "core/model/account_rules.h"
#include "core/text/format.h"

#include "app/qt/banded_list.h"
#include "app/qt/text.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace ovalune::app {

namespace {

// Flag-like columns are centred, figures and IDs right-aligned, and any column not listed (such as
// the name) left-aligned.
Qt::Alignment columnAlignment(AccountColumn c) {
    switch (c) {
    case AccountColumn::Penalty:
    case AccountColumn::Mrd:
    case AccountColumn::AssetAllocation:
    case AccountColumn::Order:
        return Qt::AlignCenter;
    case AccountColumn::Rate:
    case AccountColumn::Amount:
    case AccountColumn::PenaltyAge:
    case AccountColumn::PenaltyRate:
    case AccountColumn::RandomMin:
    case AccountColumn::RandomMax:
    case AccountColumn::Id:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// ---- model ---------------------------------------------------------------------------------------

AccountsModel::AccountsModel(Shell& shell, QObject* parent) : QAbstractTableModel(parent), shell_(shell) {
    // Fixes the row and column counts before any view is attached.
    reload();
}

int AccountsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children, so it gets zero rows and columns.
    return parent.isValid() ? 0 : rows_;
}

int AccountsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant AccountsModel::data(const QModelIndex& index, int role) const {
    // Rows and columns past the counts fixed by the last reload return an empty value, so a view
    // still holding an old index reads nothing.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    const auto c = static_cast<AccountColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return latin1(accountCellText(shell_.scenario(), index.row(), c));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columnAlignment(c));
    default:
        return {};
    }
}

QVariant AccountsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return latin1(accountColumnTitle(static_cast<AccountColumn>(section)));
    return {};
}

void AccountsModel::reload() {
    // The reset makes attached views drop every cached index and selection before the counts
    // change.
    beginResetModel();
    // Rows are fixed here so the view never asks for an account the table no longer holds.
    rows_ = shell_.scenario().accountCount();
    // Columns map to AccountColumn by position, so hiding the ID column drops the column with the
    // highest index.
    columns_ = shell_.showIdColumn() ? kAccountColumns : kAccountColumns - 1;
    endResetModel();
}

// ---- pane ----------------------------------------------------------------------------------------

AccountsPane::AccountsPane(Shell& shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    // Every sortable column sorts ascending on its first click.
    ascendingNext_.fill(true);
    model_ = new AccountsModel(shell_, this);

    ui_.table = new QTableView(this);
    ui_.table->setModel(model_);
    ui_.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.table->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.table->setWordWrap(false);
    ui_.table->setShowGrid(false);
    ui_.table->verticalHeader()->hide();
    ui_.table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui_.table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* header = ui_.table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // The viewport's resizes are watched so that the column widths follow the visible width (see
    // eventFilter).
    ui_.table->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, &AccountsPane::sortByColumn);
    connect(ui_.table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { editAccount(i.row()); });

    ui_.withdrawalOrderBox = new QCheckBox("Sort by withdrawal order", this);
    // Ticking sorts by withdrawal order and unticking sorts by name, both ascending; unticking
    // does not bring back an earlier header sort.
    connect(ui_.withdrawalOrderBox, &QCheckBox::toggled, this, [this](bool on) {
        sortBy(on ? AccountSort{AccountSortColumn::Order, false}
                  : AccountSort{AccountSortColumn::Name, false});
    });

    ui_.countField = new QLineEdit(this);
    ui_.totalField = new QLineEdit(this);
    for (QLineEdit* e : {ui_.countField, ui_.totalField}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setFocusPolicy(Qt::NoFocus);
    }
    // The count field needs room for four digits, and the total field for a sample amount; each
    // also gets 16 pixels for the frame.
    ui_.countField->setMaximumWidth(ui_.countField->fontMetrics().horizontalAdvance(QLatin1String("0000")) +
                                    16);
    ui_.totalField->setMinimumWidth(
        ui_.totalField->fontMetrics().horizontalAdvance(QLatin1String("$-100,000,000.00")) + 16);

    ui_.addButton = new QPushButton("Add", this);
    ui_.editButton = new QPushButton("Edit", this);
    ui_.importButton = new QPushButton("Import", this);
    ui_.deleteButton = new QPushButton("Delete", this);
    ui_.helpButton = new QPushButton("Help", this);
    connect(ui_.addButton, &QPushButton::clicked, this, &AccountsPane::addAccount);
    connect(ui_.editButton, &QPushButton::clicked, this, [this] { editAccount(selectedIndex()); });
    connect(ui_.deleteButton, &QPushButton::clicked, this, [this] { deleteAccount(selectedIndex()); });
    connect(ui_.importButton, &QPushButton::clicked, this, &AccountsPane::importRequested);
    connect(ui_.helpButton, &QPushButton::clicked, this, &AccountsPane::helpRequested);

    // Three short rows rather than two long ones, so that at a large font every label stays whole in a
    // window 640 pixels wide.
    auto* figures = new QHBoxLayout;
    figures->addStretch(1);
    figures->addWidget(new QLabel("Number of Accounts", this));
    figures->addWidget(ui_.countField);
    figures->addSpacing(12);
    figures->addWidget(new QLabel("Total", this));
    figures->addWidget(ui_.totalField);

    auto* options = new QHBoxLayout;
    options->addWidget(ui_.withdrawalOrderBox);
    options->addStretch(1);
    options->addWidget(new QLabel("Double click an account to edit.", this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ui_.addButton, ui_.editButton, ui_.importButton, ui_.deleteButton, ui_.helpButton})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.table, 1);
    layout->addLayout(figures);
    layout->addLayout(options);
    layout->addLayout(buttons);

    refill();
}

void AccountsPane::refill() {
    // The row, not the account, is remembered. After refill the same position is selected again,
    // and it is clamped to the last row when the table shrank. For example, row 5 with 5 accounts
    // left selects row 4; with no accounts, min gives -1 and the selection is cleared.
    const int keep = selectedIndex();
    // This must run before the reload, so that the model reads the records in their new order.
    keepOrder();
    model_->reload();

    bandList(ui_.table, shell_.bandColour(), shell_.banding());

    const Scenario& s = shell_.scenario();
    char buf[8];
    // "%2d" pads a one-digit count to two characters: 7 is shown as " 7".
    std::snprintf(buf, sizeof buf, "%2d", s.accountCount());
    ui_.countField->setText(latin1(buf));
    ui_.totalField->setText(latin1(money13(accountsTotal(s))));

    // Widths depend on the cell text, which may have changed, so they are computed again after
    // every reload.
    applyColumnWidths();
    if (keep >= 0)
        selectIndex(std::min(keep, s.accountCount() - 1));
}

void AccountsPane::keepOrder() {
    // A projection orders the accounts by withdrawal order for its own use; the list shows them in the
    // order sorted here, or else in the order it showed them, new accounts last.
    Scenario& s = shell_.scenario();
    const int n = s.accountCount();
    // A sort made here is applied again, so accounts added or changed since then take their sorted
    // places.
    if (sorted_) {
        sortAccounts(s, sort_);
    } else {
        // An ID found in shownIds_ ranks by its position there. An ID not found ranks as
        // shownIds_.size(), after every shown one. Example: shownIds_ {4,2,9} and records with IDs
        // {9,2,4,7} give ranks 2,1,0,3, so the order becomes 4,2,9,7.
        auto rank = [this](const Account& a) {
            const auto at = std::find(shownIds_.begin(), shownIds_.end(), a.account_id);
            return at - shownIds_.begin();
        };
        // Only the first n records, those in use, are reordered. The sort is stable, so new
        // accounts keep their relative order at the end.
        std::stable_sort(s.accounts.records.begin(), s.accounts.records.begin() + n,
                         [&](const Account& a, const Account& b) { return rank(a) < rank(b); });
    }
    // The list is rebuilt from the new order, so the next call keeps exactly what is now shown.
    shownIds_.clear();
    for (int i = 0; i < n; ++i)
        shownIds_.push_back(s.accounts.records[static_cast<std::size_t>(i)].account_id);
}

int AccountsPane::selectedIndex() const {
    const QModelIndexList rows = ui_.table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void AccountsPane::selectIndex(int index) {
    // This also covers -1 and an empty table: the selection is simply cleared.
    if (index < 0 || index >= model_->rowCount()) {
        ui_.table->clearSelection();
        return;
    }
    ui_.table->selectRow(index);
}

void AccountsPane::addAccount() {
    // Refill and reselect happen only when an account was added. In an unsorted list keepOrder
    // places the new ID last, so the last row is the new account.
    if (app::addAccount(shell_, this)) {
        refill();
        selectIndex(shell_.scenario().accountCount() - 1);
    }
}

void AccountsPane::editAccount(int index) {
    // The list is refilled only when the dialog reports OK.
    if (app::editAccount(shell_, index, this))
        refill();
}

void AccountsPane::deleteAccount(int index) {
    // -1 (no row selected) does nothing; the free deleteAccount checks the upper bound itself.
    if (index < 0)
        return;
    app::deleteAccount(shell_, index);
    // The list is refilled even when the deletion was refused.
    refill();
}

void AccountsPane::sortByColumn(int column) {
    if (column < 0 || column >= kSortableAccountColumns) {
        // Only the first nine columns sort; the arrow stays where the table's order came from.
        showSortIndicator();
        return;
    }
    // The stored flag is the direction this click uses, and flipping it sets up the next click.
    // For example, the first click on column 2 sorts ascending (descending = false) and the second
    // sorts descending. Each column keeps its own flag, so clicking another column does not reset
    // it.
    const bool ascending = ascendingNext_[column];
    ascendingNext_[column] = !ascending;
    sortBy(AccountSort{static_cast<AccountSortColumn>(column), !ascending});
}

void AccountsPane::sortBy(AccountSort sort) {
    Scenario& s = shell_.scenario();
    const int index = selectedIndex();
    // The selected account is remembered by its ID, because the sort moves rows. After refill the
    // selection follows the account to its new row, or is cleared when nothing was selected.
    const int selectedId = index >= 0 && index < s.accountCount() ? s.accounts.records[index].account_id : -1;
    sortAccounts(s, sort);
    sort_ = sort;
    // Once sorted_ is set, every later keepOrder applies sort_ again rather than the shown order.
    sorted_ = true;
    // The signal goes out before the refill, so listeners get the new order even if the list is
    // not shown.
    emit sortChanged(sort_);
    refill();
    showSortIndicator();
    selectIndex(selectedId >= 0 ? s.find_account(selectedId) : -1);
}

void AccountsPane::showSortIndicator() {
    QHeaderView* header = ui_.table->horizontalHeader();
    // The indicator stays hidden until a sort is made here. The sort column's enum value is used
    // as the header section.
    header->setSortIndicatorShown(sorted_);
    if (sorted_)
        header->setSortIndicator(static_cast<int>(sort_.column),
                                 sort_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool AccountsPane::eventFilter(QObject* watched, QEvent* event) {
    // The event is always passed on to the base filter, so the view still handles its own resize.
    if (watched == ui_.table->viewport() && event->type() == QEvent::Resize)
        applyColumnWidths();
    return QWidget::eventFilter(watched, event);
}

void AccountsPane::applyColumnWidths() {
    QHeaderView* header = ui_.table->horizontalHeader();
    const QAbstractItemView* view = ui_.table;
    const int width = ui_.table->viewport()->width();
    // The loop runs to the model's column count, so a hidden ID column is given no width.
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int parts = accountColumnParts(static_cast<AccountColumn>(c));
        // The nine main columns share the visible width; the rest are as wide as their titles. None is
        // narrower than its widest text: a rate or an amount cut to "..." is no figure at all, so a
        // narrow window scrolls sideways instead.
        const int whole = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        // A column with parts gets its share of the viewport width, rounded down, but never less
        // than its content. For example, a width of 1080 and 60 parts give 120 pixels, yet text
        // needing 150 pixels gets 150. A column with no parts just takes its content width.
        header->resizeSection(c, std::max(parts > 0 ? width * parts / 540 : 0, whole));
    }
}

// ---- commands ------------------------------------------------------------------------------------

bool deleteAccount(Shell& shell, int index) {
    Scenario& s = shell.scenario();
    // An index outside the table is refused without any message.
    if (index < 0 || index >= s.accountCount())
        return false;
    // Each blocker describes an event that needs this account. Nothing is deleted while any
    // remain: every blocker gets a warning, then one error follows.
    const std::vector<std::string> blockers = accountDeletionBlockers(s, index);
    if (!blockers.empty()) {
        for (const std::string& description : blockers)
            shell.prompt().message(accountRequiredText(description), kAccountRequiredCaption, Icon::Warning);
        shell.prompt().message(kCannotDeleteText, kCannotDeleteCaption, Icon::Error);
        shell.selectTab(TabAccounts);
        return false;
    }
    deleteAccountAt(s, index);
    // The scenario's summary is recomputed once the record is gone.
    s.recompute_summary();
    // A deletion is a change to the scenario: without the modified flag, leaving the program would
    // not offer to save it.
    shell.scenarioEdited();
    shell.selectTab(TabAccounts);
    return true;
}

bool askAndReindexAccounts(Shell& shell) {
    // Any answer but Yes, including closing the box, changes nothing and returns false.
    if (shell.prompt().question(kReindexQuestion, kReindexCaption, Buttons::YesNo, Icon::Question) !=
        Answer::Yes)
        return false;
    reindexAccounts(shell.scenario());
    // Re-indexing changes the scenario, so it is marked edited and leaving the program offers to
    // save it.
    shell.scenarioEdited();
    return true;
}

} // namespace ovalune::app
