#include "app/editors/event_list_pane.h"

#include "app/editors/add_event_chooser.h"
#include "app/frame/projection_session.h"
#include "app/qt/text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace ovalune::app {

namespace {

// A headline starts with its age printed in five characters and a blank; a detail line starts with
// blanks only, so its age part is empty.
constexpr std::size_t kAgeChars = 5;

QString latin1Part(const std::string& s, std::size_t from, std::size_t n = std::string::npos) {
    if (from >= s.size())
        return {};
    return app::latin1(s.substr(from, n));
}

} // namespace

// ---- model ---------------------------------------------------------------------------------------

EventListModel::EventListModel(Shell& shell, QObject* parent) : QAbstractTableModel(parent), shell_(shell) {}

int EventListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_.size();
}

int EventListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const std::string& line = shown_.lines()[row];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return latin1Part(line, 0, kAgeChars).trimmed();
        return latin1Part(line, kAgeChars + 1);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == 0 ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (shell_.banding() && index.row() % 2 == 1)
            return shell_.bandColour();
        return {};
    case TagRole:
        return shown_.tags()[row];
    case LineRole:
        return latin1(line);
    default:
        return {};
    }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QString("Age") : QString("     Financial Event Description");
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && section == 0)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void EventListModel::addRow(int row, const std::string& text, int tag) {
    pending_.add(row, text, tag);
}

void EventListModel::rebuild() {
    // An empty table writes no row at all, so the list must be emptied here rather than by row 0.
    pending_.clear();
    WriteScenarioNarrative(shell_.scenario(), *this);
    beginResetModel();
    pending_.moveInto(shown_);
    endResetModel();
}

// ---- pane ----------------------------------------------------------------------------------------

EventListPane::EventListPane(Shell& shell, EventEditorLauncher* launcher, QWidget* parent)
    : QWidget(parent), shell_(shell), launcher_(launcher) {
    model_ = new EventListModel(shell_, this);

    ui_.view = new QTreeView(this);
    ui_.view->setModel(model_);
    ui_.view->setRootIsDecorated(false);
    ui_.view->setItemsExpandable(false);
    ui_.view->setUniformRowHeights(true);
    ui_.view->setAllColumnsShowFocus(true);
    ui_.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.view->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A line longer than the list scrolls sideways rather than losing its end: an amount cut to "$12,9…"
    // would be read as another figure.
    ui_.view->setTextElideMode(Qt::ElideNone);
    ui_.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on a line wider than the list would scroll its start into view and the ages out of it; the
    // list scrolls only where this pane says (selectRow).
    ui_.view->setAutoScroll(false);
    ui_.view->header()->setSectionsMovable(false);
    ui_.view->header()->setSectionsClickable(false);
    ui_.view->header()->setStretchLastSection(false);
    // The selected row reads white on the selection colour, also while the buttons have the focus.
    QPalette pal = ui_.view->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    ui_.view->setPalette(pal);
    connect(ui_.view, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& i) { openEvent(i.row(), kOpenEdit); });

    ui_.addButton = new QPushButton("Add", this);
    ui_.editButton = new QPushButton("Edit", this);
    ui_.copyButton = new QPushButton("Copy", this);
    ui_.deleteButton = new QPushButton("Delete", this);
    ui_.helpButton = new QPushButton("Help", this);
    hint_ = new QLabel("Double click an event to edit.", this);
    // Two lines rather than cut when a large font leaves it little room beside the buttons.
    hint_->setWordWrap(true);
    connect(ui_.addButton, &QPushButton::clicked, this, [this] { showAddEvent(); });
    connect(ui_.editButton, &QPushButton::clicked, this, [this] { openEvent(selectedRow(), kOpenEdit); });
    connect(ui_.copyButton, &QPushButton::clicked, this, [this] { openEvent(selectedRow(), kOpenCopy); });
    connect(ui_.deleteButton, &QPushButton::clicked, this, [this] { deleteEvent(selectedRow()); });
    connect(ui_.helpButton, &QPushButton::clicked, this, &EventListPane::helpRequested);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ui_.addButton, ui_.editButton, ui_.copyButton, ui_.deleteButton, ui_.helpButton})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(hint_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.view, 1);
    layout->addLayout(buttons);

    sort_events(shell_.scenario());
    refill();
    connect(ui_.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EventListPane::updateButtons);
}

void EventListPane::refill() {
    model_->rebuild();
    applyColumnWidths();
    updateButtons();
}

void EventListPane::setLauncher(EventEditorLauncher* launcher) {
    launcher_ = launcher;
    if (AddEventChooser* chooser = AddEventChooser::find(window()))
        chooser->setLauncher(launcher);
    updateButtons();
}

int EventListPane::selectedRow() const {
    const QModelIndexList rows = ui_.view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EventListPane::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        ui_.view->selectionModel()->clearSelection();
        return;
    }
    ui_.view->setCurrentIndex(model_->index(row, 0));
    ui_.view->selectionModel()->select(model_->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui_.view->scrollTo(model_->index(row, 0));
}

void EventListPane::updateButtons() {
    const Scenario& s = shell_.scenario();
    const int row = selectedRow();
    const int rows = model_->rowCount();
    const EditorTarget target = editorForRow(s, row, rows);
    const bool canEdit = launcher_ && target.kind != EditorKind::None && launcher_->canOpen(target.kind);
    ui_.editButton->setEnabled(canEdit);
    ui_.copyButton->setEnabled(canEdit && target.event >= 0 && canDuplicateEvent(s, target.event) &&
                               s.event_count < kMaxEvents);
    const int event = row > 0 ? eventOfListRow(s, row, rows) : -1;
    ui_.deleteButton->setEnabled(event >= 0 && s.events[event].kind != EventKind::Mrd);
    hint_->setEnabled(launcher_ != nullptr);
}

void EventListPane::applyColumnWidths() {
    // "Age" takes 30 of 570 parts of the width, but never less than its widest age; the description the
    // rest, or its longest line when that is wider.
    const int width = ui_.view->viewport()->width();
    const QFontMetrics fm = ui_.view->fontMetrics();
    const int ageText = fm.horizontalAdvance(QStringLiteral("120.0")) + 16;
    const int header = ui_.view->header()->fontMetrics().horizontalAdvance(QStringLiteral("Age")) + 16;
    const int age = std::max({width * 30 / 570, ageText, header});
    int longest = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        longest = std::max(longest, fm.horizontalAdvance(model_->index(row, 1).data().toString()));
    ui_.view->header()->resizeSection(0, age);
    ui_.view->header()->resizeSection(1, std::max(width - age, longest + 16));
}

void EventListPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyColumnWidths();
}

int EventListPane::openEvent(int row, int mode) {
    if (row < 0)
        return -1;
    if (busy_ || !launcher_ || shell_.guard())
        return 0;
    busy_ = true;
    const OpenResult r = open_event(shell_.scenario(), row, model_->rowCount(), mode, *launcher_);
    busy_ = false;
    if (!r.opened)
        return r.row;
    if (r.project_after)
        shell_.session().project();
    if (mode == kOpenCopy)
        shell_.scenarioEdited();
    afterCommand();
    return r.row;
}

void EventListPane::deleteEvent(int row) {
    if (busy_)
        return;
    const DeleteResult r = deleteEventRow(shell_.scenario(), row, model_->rowCount());
    if (!r.deleted)
        return;
    if (r.budget_deactivated > 0)
        emit budgetsChanged();
    if (r.asset_allocation_freed)
        emit assetAllocationFreed();
    shell_.scenarioEdited();
    afterCommand();
}

void EventListPane::afterCommand() {
    sort_events(shell_.scenario());
    refill();
    // The main window builds the tab afresh, which also projects a stale scenario where needed.
    shell_.selectTab(TabScenario);
}

AddEventChooser* EventListPane::showAddEvent() {
    return AddEventChooser::showBeside(shell_, launcher_, window());
}

} // namespace ovalune::app
