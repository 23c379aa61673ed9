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

    view_ = new QTreeView(this);
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->header()->setSectionsMovable(false);
    view_->header()->setSectionsClickable(false);
    view_->header()->setStretchLastSection(true);
    // The selected row reads white on the selection colour, also while the buttons have the focus.
    QPalette pal = view_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    view_->setPalette(pal);
    connect(view_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& i) { openEvent(i.row(), kOpenEdit); });

    add_ = new QPushButton("Add", this);
    edit_ = new QPushButton("Edit", this);
    copy_ = new QPushButton("Copy", this);
    delete_ = new QPushButton("Delete", this);
    help_ = new QPushButton("Help", this);
    hint_ = new QLabel("Double click an event to edit.", this);
    // Two lines rather than cut when a large font leaves it little room beside the buttons.
    hint_->setWordWrap(true);
    connect(add_, &QPushButton::clicked, this, [this] { showAddEvent(); });
    connect(edit_, &QPushButton::clicked, this, [this] { openEvent(selectedRow(), kOpenEdit); });
    connect(copy_, &QPushButton::clicked, this, [this] { openEvent(selectedRow(), kOpenCopy); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteEvent(selectedRow()); });
    connect(help_, &QPushButton::clicked, this, &EventListPane::helpRequested);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add_, edit_, copy_, delete_, help_})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(hint_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    sort_events(shell_.scenario());
    refill();
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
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
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EventListPane::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        view_->selectionModel()->clearSelection();
        return;
    }
    view_->setCurrentIndex(model_->index(row, 0));
    view_->selectionModel()->select(model_->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void EventListPane::updateButtons() {
    const Scenario& s = shell_.scenario();
    const int row = selectedRow();
    const int rows = model_->rowCount();
    const EditorTarget target = editorForRow(s, row, rows);
    const bool canEdit = launcher_ && target.kind != EditorKind::None && launcher_->canOpen(target.kind);
    edit_->setEnabled(canEdit);
    copy_->setEnabled(canEdit && target.event >= 0 && canDuplicateEvent(s, target.event) &&
                      s.event_count < kMaxEvents);
    const int event = row > 0 ? eventOfListRow(s, row, rows) : -1;
    delete_->setEnabled(event >= 0 && s.events[event].kind != EventKind::Mrd);
    hint_->setEnabled(launcher_ != nullptr);
}

void EventListPane::applyColumnWidths() {
    // "Age" takes 30 of 570 parts of the width, but never less than its widest age.
    const int width = view_->viewport()->width();
    const int ageText = view_->fontMetrics().horizontalAdvance(QStringLiteral("120.0")) + 16;
    const int header = view_->header()->fontMetrics().horizontalAdvance(QStringLiteral("Age")) + 16;
    view_->header()->resizeSection(0, std::max({width * 30 / 570, ageText, header}));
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
