/*
 * Shows the last run's schedule as a list whose rows are painted across the columns of a header
 * the list places over its own top margin, and whose columns are never narrower than their widest
 * title or figure. ResultsPane builds the tab's widgets and routes each button to a session run, a
 * scroll or a main-window command. Every refill of the session's schedule model reaches
 * scheduleReset, which records the event table as that run left it and positions the list.
 * position() reads the shared scrollMode_ and goToAge_ that Top, Bottom, Go To and the age arrows
 * set. saveResults writes a chosen results file, then always refreshes the print work file.
 */
#include "app/results/results_pane.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/feature_links.h"
#include "app/frame/help_topics.h"
#include "app/frame/projection_session.h"
#include "app/frame/schedule_model.h"
#include "app/frame/shell.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/file_chooser.h"
#include "app/qt/text.h"
#include "app/results/schedule_delegate.h"
#include "core/interaction/overwrite.h"
#include "core/validation/field_checks.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace ovalune::app {

// ---------------------------------------------------------------- the list

ScheduleView::ScheduleView(QWidget* parent) : QListView(parent) {
    // Every row gets the same size from the delegate (header length by font height plus padding),
    // so Qt can measure one row and reuse it.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns are never narrower than their figures: a narrow window scrolls sideways instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A scroll bar that comes and goes would move the columns under the user's eyes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setResizeMode(QListView::Adjust);

    // A model with no rows: it only carries the column titles and their alignment for the header.
    // Column 0 is left-aligned and the others right-aligned, as the delegate aligns the figures
    // beneath them.
    titles_ = new QStandardItemModel(0, kScheduleListColumns, this);
    for (int c = 0; c < kScheduleListColumns; ++c) {
        titles_->setHorizontalHeaderItem(c,
                                         new QStandardItem(kScheduleListTitles[static_cast<std::size_t>(c)]));
        const Qt::Alignment align = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        titles_->setHeaderData(c, Qt::Horizontal, QVariant::fromValue(align), Qt::TextAlignmentRole);
    }
    // The header is a child of the list, not of its viewport; the top viewport margin set below
    // leaves the strip that updateGeometries moves it into.
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setModel(titles_);
    header_->setSectionsClickable(false);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    // Age lines are painted at the header's section positions, so any section resize must repaint
    // the rows.
    connect(header_, &QHeaderView::sectionResized, viewport(), [this] { viewport()->update(); });
    // Moving the header by the horizontal scroll offset keeps each title over its figures while
    // the list scrolls sideways.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, header_, &QHeaderView::setOffset);
    setViewportMargins(0, header_->sizeHint().height(), 0, 0);
    // No model is set yet, so this fills needed_ from the titles alone.
    measure();
}

void ScheduleView::setModel(QAbstractItemModel* m) {
    QListView::setModel(m);
    // Reached before the constructor has made the header, there is nothing to measure or size.
    if (!header_)
        return;
    measure();
    sizeColumns();
}

void ScheduleView::reset() {
    QListView::reset();
    if (!header_)
        return;
    measure();
    sizeColumns();
}

void ScheduleView::measure() {
    const QFontMetrics titles(header_->font());
    // For example, with a header margin of 4 a title 40 pixels wide needs 40 + 8 + 2 = 50.
    const int margin = 2 * header_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_) + 2;
    for (int c = 0; c < kScheduleListColumns; ++c)
        needed_[std::size_t(c)] = titles.horizontalAdvance(kScheduleListTitles[std::size_t(c)]) + margin;
    // Without a ScheduleModel the columns keep their title widths.
    const auto* schedule = qobject_cast<const ScheduleModel*>(model());
    if (!schedule)
        return;
    const QFontMetrics cells(font());
    for (const std::string& line : schedule->lines()) {
        // Only age lines are split into column figures; other lines are free text that the
        // delegate draws across the row.
        if (!isYearLine(line))
            continue;
        const auto tokens = yearLineTokens(line);
        for (int c = 0; c < kScheduleListColumns; ++c) {
            const int w = cells.horizontalAdvance(latin1(tokens[std::size_t(c)])) +
                          2 * ScheduleDelegate::kCellInset;
            needed_[std::size_t(c)] = std::max(needed_[std::size_t(c)], w);
        }
    }
}

void ScheduleView::updateGeometries() {
    QListView::updateGeometries();
    if (!header_)
        return;
    const QRect vg = viewport()->geometry();
    const int h = header_->sizeHint().height();
    // The header sits directly above the viewport, at its left edge and with its width, so
    // sections line up with what the rows paint.
    header_->setGeometry(vg.left(), vg.top() - h, vg.width(), h);
}

void ScheduleView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    sizeColumns();
}

// Each column takes the larger of its share of the viewport width and its measured need. When the
// needs add up to more than the viewport, the header grows past it; the rows, as wide as the
// header, then bring in the horizontal scroll bar.
void ScheduleView::sizeColumns() {
    const int width = viewport()->width();
    const auto shares = scheduleColumnWidths(width);
    int used = 0;
    for (int c = 0; c + 1 < kScheduleListColumns; ++c) {
        const int w = std::max(shares[std::size_t(c)], needed_[std::size_t(c)]);
        header_->resizeSection(c, w);
        used += w;
    }
    // The last column takes the rest of the row, as a stretched column would, but never less than its text.
    const int last = kScheduleListColumns - 1;
    // For example, a 600-pixel viewport whose first nine columns take 540 leaves 60 for the last,
    // or more if its text needs more.
    header_->resizeSection(last, std::max(needed_[std::size_t(last)], width - used));
    // Rows are as wide as the columns; the cached row size must follow them.
    scheduleDelayedItemsLayout();
}

bool ScheduleView::viewportEvent(QEvent* event) {
    // The event is always consumed here, so the base view never shows a tip of its own for it.
    if (event->type() == QEvent::ToolTip) {
        // A long line is cut at the right edge; its whole text shows as a tip.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex i = indexAt(help->pos());
        const auto* d = qobject_cast<ScheduleDelegate*>(itemDelegate());
        const QString text = i.data(Qt::DisplayRole).toString();
        // Age lines are never cut by this test: their columns widen and the list scrolls sideways
        // instead.
        if (i.isValid() && d && !isYearLine(latin1Bytes(text)) && d->clipped(text, visualRect(i), font()))
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

int ScheduleView::topRow() const {
    // The row under the viewport's top-left pixel; no row there means an empty list.
    const QModelIndex i = indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : -1;
}

bool ScheduleView::rowVisible(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount())
        return false;
    const QRect r = visualRect(model()->index(row, 0));
    // Both left corners must be inside the viewport, so a row only partly shown counts as not
    // visible.
    return r.isValid() && viewport()->rect().contains(r.topLeft()) &&
           viewport()->rect().contains(r.bottomLeft());
}

// ---------------------------------------------------------------- the pane

namespace {

// The scenario's events in use: the first eventCount() entries of its events storage, viewed
// without copying.
std::span<const ScenarioEvent> eventsOf(const Scenario& s) {
    const int n = s.eventCount();
    return {s.events.data(), static_cast<std::size_t>(n)};
}

} // namespace

ResultsPane::ResultsPane(Shell& shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    ui_.view = new ScheduleView(this);
    // The schedule model belongs to the session; the view and the pane only read it.
    ui_.view->setModel(&shell_.session().schedule());
    delegate_ = new ScheduleDelegate(shell_, ui_.view->header(), ui_.view);
    ui_.view->setItemDelegate(delegate_);

    top_ = new QPushButton("Top", this);
    ui_.bottomButton = new QPushButton("Bottom", this);
    ui_.goToButton = new QPushButton("Go To", this);
    ui_.goToEdit = new QLineEdit(this);
    ui_.goToEdit->setMaxLength(kGoToChars);
    // Wide enough for four digits plus room for the frame.
    ui_.goToEdit->setFixedWidth(ui_.goToEdit->fontMetrics().horizontalAdvance("0000") + 16);
    ui_.goToEdit->setAlignment(Qt::AlignRight);
    // The pane's eventFilter turns the Up and Down keys in this edit into age steps.
    ui_.goToEdit->installEventFilter(this);
    ui_.ageUpButton = new QToolButton(this);
    ui_.ageUpButton->setArrowType(Qt::UpArrow);
    ui_.ageUpButton->setToolTip("Next age");
    ui_.ageDownButton = new QToolButton(this);
    ui_.ageDownButton->setArrowType(Qt::DownArrow);
    ui_.ageDownButton->setToolTip("Previous age");
    ui_.detailsBox = new QCheckBox("Show detailed results", this);
    ui_.accountsBox = new QCheckBox("Show accounts", this);
    ui_.runAgainButton = new QPushButton("Run Again", this);
    ui_.saveButton = new QPushButton("Save", this);
    ui_.printButton = new QPushButton("Print", this);
    ui_.pdfButton = new QPushButton("Save as PDF...", this);
    ui_.randomAccountsButton = new QPushButton("Run with random account rates", this);
    ui_.randomGroupsButton = new QPushButton("Run with random group rates", this);
    ui_.helpButton = new QPushButton("Help", this);
    ui_.editInitialButton = new QPushButton("Edit inital values and run again", this);
    for (QPushButton* b : {top_, ui_.bottomButton, ui_.goToButton, ui_.runAgainButton, ui_.saveButton,
                           ui_.printButton, ui_.pdfButton, ui_.randomAccountsButton, ui_.randomGroupsButton,
                           ui_.helpButton, ui_.editInitialButton})
        b->setAutoDefault(false);

    auto* navigation = new QHBoxLayout;
    navigation->addWidget(top_);
    navigation->addWidget(ui_.bottomButton);
    navigation->addSpacing(8);
    navigation->addWidget(ui_.goToButton);
    navigation->addWidget(ui_.goToEdit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    // Each arrow is half the edit's height, so the stacked pair stands as tall as the edit.
    const int arrowHeight = ui_.goToEdit->sizeHint().height() / 2;
    for (QToolButton* b : {ui_.ageUpButton, ui_.ageDownButton}) {
        b->setFixedSize(arrowHeight + 6, arrowHeight);
        arrows->addWidget(b);
    }
    navigation->addLayout(arrows);
    navigation->addStretch(1);
    navigation->addWidget(ui_.helpButton);

    // Four short rows rather than two long ones: every label stays whole in the narrowest window, at a
    // large font too. Run Again leads the row of what a run shows.
    auto* options = new QHBoxLayout;
    options->addWidget(ui_.runAgainButton);
    options->addSpacing(8);
    options->addWidget(ui_.detailsBox);
    options->addWidget(ui_.accountsBox);
    options->addStretch(1);

    QHBoxLayout* runs = buttonRow({ui_.saveButton, ui_.printButton, ui_.pdfButton}, {ui_.editInitialButton});
    QHBoxLayout* random = buttonRow({ui_.randomAccountsButton, ui_.randomGroupsButton}, {});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui_.view, 1);
    layout->addLayout(navigation);
    layout->addLayout(options);
    layout->addLayout(runs);
    layout->addLayout(random);

    // The boxes start from the session's flags, which every list run reads.
    ui_.detailsBox->setChecked(shell_.session().showDetails);
    ui_.accountsBox->setChecked(shell_.session().showAccounts);
    // Help stays disabled until setHelpHook supplies a hook.
    ui_.helpButton->setEnabled(false);

    connect(top_, &QPushButton::clicked, this, &ResultsPane::showTop);
    connect(ui_.bottomButton, &QPushButton::clicked, this, &ResultsPane::showBottom);
    connect(ui_.goToButton, &QPushButton::clicked, this, &ResultsPane::goTo);
    connect(ui_.goToEdit, &QLineEdit::returnPressed, this, &ResultsPane::goTo);
    connect(ui_.ageUpButton, &QToolButton::clicked, this, [this] { stepAge(1); });
    connect(ui_.ageDownButton, &QToolButton::clicked, this, [this] { stepAge(-1); });
    connect(ui_.detailsBox, &QCheckBox::clicked, this, &ResultsPane::setShowDetails);
    connect(ui_.accountsBox, &QCheckBox::clicked, this, &ResultsPane::setShowAccounts);
    connect(ui_.runAgainButton, &QPushButton::clicked, this, &ResultsPane::runAgain);
    connect(ui_.saveButton, &QPushButton::clicked, this, &ResultsPane::save);
    connect(ui_.printButton, &QPushButton::clicked, this, &ResultsPane::print);
    connect(ui_.pdfButton, &QPushButton::clicked, this, [this] {
        // Nothing happens while the shell's guard holds or when no PDF link has been supplied.
        if (!shell_.guard() && shell_.links().saveResultsAsPdf)
            shell_.links().saveResultsAsPdf(this);
    });
    connect(ui_.randomAccountsButton, &QPushButton::clicked, this,
            [this] { runRandom(RandomMode::PerAccount); });
    connect(ui_.randomGroupsButton, &QPushButton::clicked, this, [this] { runRandom(RandomMode::PerGroup); });
    connect(ui_.helpButton, &QPushButton::clicked, this, &ResultsPane::help);
    connect(ui_.editInitialButton, &QPushButton::clicked, this, &ResultsPane::editInitialValues);
    connect(ui_.view, &QListView::doubleClicked, this,
            [this](const QModelIndex& i) { activateRow(i.row()); });
    // Each reset of the shared schedule (a run that refilled it) records the event order of that
    // run and repositions the list.
    connect(&shell_.session().schedule(), &QAbstractItemModel::modelReset, this, &ResultsPane::scheduleReset);
    followCommands();
}

void ResultsPane::followCommands() {
    // Print and the initial values editor are the main window's commands: the buttons can be pressed
    // exactly when the commands can be chosen.
    const std::pair<QPushButton*, int> buttons[] = {{ui_.printButton, cmd::PrintResults},
                                                    {ui_.editInitialButton, cmd::InitialValues}};
    for (const auto& [button, command] : buttons) {
        QAction* a = shell_.commands().action(command);
        // Without an action for the command the button stays disabled.
        button->setEnabled(a && a->isEnabled());
        if (a)
            connect(a, &QAction::changed, button, [b = button, a] { b->setEnabled(a->isEnabled()); });
    }
}

void ResultsPane::setHelpHook(std::function<void(int)> hook) {
    helpHook_ = std::move(hook);
    ui_.helpButton->setEnabled(static_cast<bool>(helpHook_));
}

void ResultsPane::setEventEditor(std::function<void(int)> editor) {
    eventEditor_ = std::move(editor);
}

AgeSpan ResultsPane::span() const {
    const ScenarioHeader& h = shell_.scenario().header;
    // The span runs from the scenario header's start age to its end age.
    return ageSpanOf(h.start_age, h.end_age);
}

void ResultsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again after another tab, the list stays where the user left it unless a run refilled it.
    if (positionPending_) {
        positionPending_ = false;
        position();
    }
}

bool ResultsPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.goToEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up steps to the next age and Down to the previous; the key is consumed so the edit's
            // cursor does not move.
            stepAge(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ResultsPane::scheduleReset() {
    // The tags of the new lines name events by their place in the table as this run sorted it.
    const auto events = eventsOf(shell_.scenario());
    eventsAtRun_.assign(events.begin(), events.end());
    eventsKnown_ = true;
    position();
    // A hidden list cannot scroll yet: it is positioned again when it shows.
    positionPending_ = !isVisible();
}

void ResultsPane::position() {
    const ScheduleModel& m = shell_.session().schedule();
    const SchedulePosition p =
        positionSchedule(scrollMode_, goToAge_, span(), shell_.session().results().line_of_age, m.rowCount());
    // The two rows are scrolled to in turn with EnsureVisible, so the second is the one certainly
    // in view when both cannot fit.
    for (int row : {p.first, p.second})
        if (row >= 0)
            ui_.view->scrollTo(m.index(row), QAbstractItemView::EnsureVisible);
}

void ResultsPane::showTop() {
    scrollMode_ = ScrollMode::Top;
    position();
}

void ResultsPane::showBottom() {
    scrollMode_ = ScrollMode::End;
    position();
}

void ResultsPane::goTo() {
    const GoToEntry e = readGoToAge(latin1Bytes(ui_.goToEdit->text()));
    // A refused entry leaves the go-to age and the scroll mode as they were.
    if (!e.ok) {
        showRefusal(e.refusal, shell_.prompt());
        return;
    }
    goToAge_ = e.age;
    scrollMode_ = ScrollMode::Age;
    position();
}

void ResultsPane::scrollToAge(int age) {
    // Ages outside 0 to 120 are ignored entirely; the edit keeps its text.
    if (age < 0 || age > 120)
        return;
    goToAge_ = age;
    // The edit shows the age it went to, so a later Go To repeats it.
    ui_.goToEdit->setText(latin1(goToText(age)));
    scrollMode_ = ScrollMode::Age;
    position();
}

void ResultsPane::stepAge(int delta) {
    const AgeSpan s = span();
    if (s.end < s.start)
        return;
    // Inside the span the age steps by delta; outside it, Up jumps to the start and Down to the
    // end. For example, with a span 60 to 90: from 0, Up gives 60; from 90, Up gives 91, clamped
    // back to 90.
    const int from = s.contains(goToAge_) ? goToAge_ + delta : (delta > 0 ? s.start : s.end);
    scrollToAge(std::clamp(from, s.start, s.end));
}

void ResultsPane::listRun() {
    shell_.session().runWith(kOutputList, [this](RunOptions& o) { o.random_mode = randomMode_; });
}

void ResultsPane::silentPrintRun() {
    shell_.session().runWith(kOutputPrintWorkFile, [this](RunOptions& o) {
        o.silent_run = true;
        o.random_mode = randomMode_;
    });
}

void ResultsPane::setShowDetails(bool on) {
    setShown(&ProjectionSession::showDetails, ui_.detailsBox, on);
}

void ResultsPane::setShowAccounts(bool on) {
    setShown(&ProjectionSession::showAccounts, ui_.accountsBox, on);
}

void ResultsPane::setShown(bool ProjectionSession::*flag, QCheckBox* box, bool on) {
    // A run re-sorts the event table, which an open tool window may be holding an event of.
    if (shell_.guard()) {
        box->setChecked(shell_.session().*flag);
        return;
    }
    shell_.session().*flag = on;
    box->setChecked(on);
    listRun();
    position();
}

void ResultsPane::runAgain() {
    if (shell_.guard())
        return;
    // The print work file is written before the list run that refills the schedule and so triggers
    // scheduleReset.
    silentPrintRun();
    listRun();
    position();
}

void ResultsPane::save() {
    if (shell_.guard())
        return;
    saveResults(shell_, this);
}

void ResultsPane::print() {
    shell_.commands().run(cmd::PrintResults);
}

void ResultsPane::runRandom(RandomMode mode) {
    if (shell_.guard())
        return;
    // The mode holds for these two runs only; every later run uses the fixed rates again.
    randomMode_ = mode;
    silentPrintRun();
    listRun();
    randomMode_ = RandomMode::None;
    position();
}

void ResultsPane::help() {
    if (helpHook_)
        helpHook_(help_context::ResultsPane);
}

void ResultsPane::editInitialValues() {
    // Running the command may delete the pane; the guarded pointer then becomes null and the rest
    // is skipped.
    QPointer<ResultsPane> self(this);
    shell_.commands().run(cmd::InitialValues);
    if (!self)
        return;
    position();
    // The editor's OK leaves the results stale; so does anything else that changed the scenario meanwhile.
    if (shell_.scenario().resultsStale)
        runAgain();
}

bool ResultsPane::tagsCurrent(int row, const QString& text) {
    const Scenario& s = shell_.scenario();
    // Nothing to do when the results are fresh and the event table is in the order this list's
    // tags were written in.
    if (!s.resultsStale && eventsKnown_ && sameEventOrder(eventsAtRun_, eventsOf(s)))
        return true;
    // The table was re-sorted (the event list orders it by start age) or changed since the list was
    // written: run again, so the tags name the events of the table as it stands. The lines stay where
    // they were unless the scenario itself changed.
    const int scrolled = ui_.view->verticalScrollBar()->value();
    listRun();
    // The list run resets the model, and scheduleReset repositions it, so the old scroll value is
    // put back afterwards.
    ui_.view->verticalScrollBar()->setValue(scrolled);
    const ScheduleModel& m = shell_.session().schedule();
    // The line must still hold the same text at the same row, or the double-click no longer means
    // what the user saw.
    return row < m.rowCount() && m.data(m.index(row), Qt::DisplayRole).toString() == text;
}

void ResultsPane::activateRow(int row) {
    if (shell_.guard())
        return;
    const ScheduleModel& m = shell_.session().schedule();
    if (row < 0 || row >= m.rowCount())
        return;
    const QString text = m.data(m.index(row), Qt::DisplayRole).toString();
    // The decision is taken twice: once on the list as clicked, and again after tagsCurrent may
    // have rerun it with new tags.
    auto decide = [&] {
        return doubleClickAction(latin1Bytes(text), row,
                                 m.data(m.index(row), ScheduleModel::TagRole).toInt(), span(),
                                 shell_.scenario().event_count);
    };
    RowAction action = decide();
    if (action.kind == RowAction::GoToAge) {
        scrollToAge(action.value);
        // The row's block is shown and the pane is repainted.
        update();
        return;
    }
    // Only an event line opens an editor, and only once setEventEditor has supplied one.
    if (action.kind != RowAction::OpenEvent || !eventEditor_)
        return;
    if (!tagsCurrent(row, text))
        return;
    action = decide();
    if (action.kind != RowAction::OpenEvent)
        return;
    QPointer<ResultsPane> self(this);
    eventEditor_(action.value);
    // If the pane survived the editor and the edit left the results stale, both files are rerun.
    if (self && shell_.scenario().resultsStale)
        runAgain();
}

void registerResultsCommands(CommandTable& commands, Shell& shell, QWidget* parent) {
    // Run the Scenario goes through saveResults under the table's guard; the command keeps a
    // reference to the shell and the parent pointer, so both must outlive the table.
    commands.add(cmd::Run, [&shell, parent] { saveResults(shell, parent); }, CommandTable::Guard::Guarded);
}

void saveResults(Shell& shell, QWidget* parent) {
    QString path = shell.fileChooser().saveFile(parent, "Save Results To A File", {"Result Files (*.SCH *.sch)"},
                                                shell.dialogDirectory());
    // An empty path is a cancelled dialog: no results file, but the print work file is still
    // refreshed below.
    if (!path.isEmpty()) {
        // Only a bare name gains ".sch": "plan" becomes "plan.sch", while "plan.txt" is kept as
        // given.
        if (QFileInfo(path).suffix().isEmpty())
            path += ".sch";
        const std::string file = shell.inWorkdir(pathBytes(path));
        // When the user declines to overwrite, no results file is written.
        if (mayOverwrite(file, shell.prompt()))
            shell.session().runWith(kOutputResultsFile, [&file](RunOptions& o) {
                o.results_path = file;
                o.saving_results = true;
            });
    }
    // The print work file follows the results the user just saw.
    shell.session().runWith(kOutputPrintWorkFile, [](RunOptions& o) { o.silent_run = true; });
}

} // namespace ovalune::app
