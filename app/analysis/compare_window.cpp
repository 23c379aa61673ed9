/*
 * Builds the Compare Scenarios dialog and keeps its list of plans, its chart and its figures table
 * in step. Each plan comes in through addProjected, which projects it and keeps its ages and net
 * worth, and fill then redraws the chart and the table from entries_ and shown_. Run hands copies
 * of every scenario to a worker through background_, which calls comparePlan for each plan in turn
 * and reports to comparisonDone. A result replaces the figures only when it has one plan per
 * entry, and shown_ takes that run's settings at the same moment. setRunning enables or disables
 * the controls around each run, and fitColumns lays out the table's widths after every fill and
 * every resize.
 */
#include "app/analysis/compare_window.h"

#include "app/analysis/analysis_charts.h"
#include "app/analysis/run_fields.h"
#include "app/frame/dialog_frame.h"
#include "app/frame/help_topics.h"
#include "app/frame/shell.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/file_chooser.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/engine/deflator.h"
#include "core/model/scenario_file.h"
#include "core/text/format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace ovalune::app {

namespace {

// The current local date as the core's Date, passed to projectPlan and comparePlan as the day they
// work from.
Date today() {
    const QDate d = QDate::currentDate();
    return Date{d.year(), d.month(), d.day()};
}

} // namespace

// Every widget is made in the initialiser with the dialog as parent, so Qt deletes them with it.
// background_ is declared after ui_, so it is built after ui_ and can take the progress bar. Its
// callback sends each finished run on to comparisonDone.
CompareWindow::CompareWindow(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell), ui_{.chart = new CurvesView(this),
                         .figuresTable = new QTableWidget(this),
                         .tabs = new QTabWidget(this),
                         .modeBox = new QComboBox(this),
                         .runsBox = makeRunsBox(kDefaultCompareRuns, this),
                         .seedEdit = makeSeedEdit(
                             "Every plan is analysed with this seed; the same seed gives the same figures.",
                             this),
                         .todaysBox = new QCheckBox("&Today's dollars", this),
                         .solveBox = new QCheckBox("Solve s&pending for", this),
                         .targetBox = new QDoubleSpinBox(this),
                         .runButton = new QPushButton("Ru&n", this),
                         .cancelButton = new QPushButton("Cancel", this),
                         .progressBar = new QProgressBar(this),
                         .addButton = plainButton("&Add Scenario...", this),
                         .removeButton = plainButton("&Remove", this)},
      background_(ui_.progressBar, [this](BackgroundRun<std::vector<ComparedPlan>>::Outcome outcome) {
          comparisonDone(std::move(outcome));
      }) {
    setWindowTitle("Compare Scenarios");
    setObjectName("CompareScenariosWindow");

    // The command line's choices: history has no draws that plans of other accounts could share.
    ui_.modeBox->addItems({"Random rates per account", "Random rates per group"});
    ui_.modeBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui_.todaysBox->setToolTip("Every amount in the dollars of each plan's start age, by its own inflation.");
    // The target runs from 1 to 100 percent in whole steps and starts at 90. settings reads it
    // only when solveBox is ticked.
    ui_.targetBox->setRange(1, 100);
    ui_.targetBox->setDecimals(0);
    ui_.targetBox->setValue(90);
    ui_.targetBox->setSuffix(" % success");
    ui_.solveBox->setToolTip(
        "Also find the largest multiplier of each plan's withdrawals that keeps its success rate "
        "at the target.");
    // Not auto-default, so pressing Enter in a field of the dialog does not press Run or Cancel.
    ui_.runButton->setAutoDefault(false);
    ui_.cancelButton->setAutoDefault(false);
    // say() writes the status into the bar's format, so the text has to be visible.
    ui_.progressBar->setTextVisible(true);

    // The table is read-only, and a click selects one whole column, so currentColumn gives the
    // plan that removeSelected takes out.
    ui_.figuresTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.figuresTable->setSelectionBehavior(QAbstractItemView::SelectColumns);
    ui_.figuresTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.figuresTable->setWordWrap(false);
    ui_.figuresTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows as tall as their text, unless the style's least section height is more.
    ui_.figuresTable->verticalHeader()->setDefaultSectionSize(
        std::max(ui_.figuresTable->fontMetrics().height() + 6,
                 ui_.figuresTable->verticalHeader()->minimumSectionSize()));
    // Fixed, so rows keep the height set above and the four-row minimum that fill sets stays
    // correct.
    ui_.figuresTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The figures and the chart each take the whole window in turn: side by side, on a small screen,
    // the chart was left a sliver or the table cut.
    ui_.chart->setMinimumSize(280, 150);
    ui_.tabs->addTab(ui_.figuresTable, "&Key Figures");
    ui_.tabs->addTab(ui_.chart, "Net Worth &Chart");

    auto* top = new QGridLayout;
    auto* modeLabel = new QLabel("&Mode:", this);
    modeLabel->setBuddy(ui_.modeBox);
    auto* runsLabel = new QLabel("R&uns:", this);
    runsLabel->setBuddy(ui_.runsBox);
    auto* seedLabel = new QLabel("&Seed:", this);
    seedLabel->setBuddy(ui_.seedEdit);
    // Three short rows rather than one long one: the window fits a small screen at a large font.
    top->addWidget(modeLabel, 0, 0);
    top->addWidget(ui_.modeBox, 0, 1);
    top->addWidget(runsLabel, 0, 2);
    top->addWidget(ui_.runsBox, 0, 3);
    top->addWidget(seedLabel, 1, 0);
    top->addWidget(ui_.seedEdit, 1, 1, Qt::AlignLeft);
    // The dollars box spans columns 2 and 3, under the runs label and box.
    top->addWidget(ui_.todaysBox, 1, 2, 1, 2);
    auto* third = new QHBoxLayout;
    third->addWidget(ui_.solveBox);
    third->addWidget(ui_.targetBox);
    // What the run is doing is said on its own bar, which saves the window a line.
    third->addWidget(ui_.progressBar, 1);
    // The third row spans five columns. Column 4 is empty in the first two rows and takes all the
    // stretch, so the fields of those rows keep their own widths.
    top->addLayout(third, 2, 0, 1, 5);
    top->setColumnStretch(4, 1);

    auto* note = new QLabel("The first withdrawal-only age is the first age whose deposits are 0 and whose "
                            "withdrawals are above 0. Accounts of one name draw the same rates in every plan.",
                            this);
    note->setWordWrap(true);

    auto* close = plainButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(ui_.addButton, &QPushButton::clicked, this, [this] { addScenario(); });
    connect(ui_.removeButton, &QPushButton::clicked, this, &CompareWindow::removeSelected);
    connect(ui_.runButton, &QPushButton::clicked, this, [this] { run(); });
    connect(ui_.cancelButton, &QPushButton::clicked, this, &CompareWindow::cancel);
    // The target is only worth editing while solving is ticked; setRunning keeps the same rule
    // during a run.
    connect(ui_.solveBox, &QCheckBox::toggled, ui_.targetBox, &QWidget::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ui_.tabs, 1);
    layout->addWidget(note);
    layout->addLayout(buttonRow({ui_.addButton, ui_.removeButton, ui_.runButton, ui_.cancelButton},
                                {helpButton(this, help_context::CompareScenarios), close}));

    // Shown in the progress bar with no percentage until a run starts.
    say("Run analyses every plan alike.");
    // Sets the controls for an idle window before any entry exists; addProjected's fill sets them
    // again once the first plan is in.
    setRunning(false);
    // A copy, so the comparison keeps its own plan whatever is done later in the main window.
    Scenario current = shell_.scenario();
    // An unsaved scenario has no path and is headed "(new scenario)". A saved one is resolved
    // through the shell's working directory and headed by its file name.
    const std::string path = current.scenarioPath.empty() ? std::string() : shell_.inWorkdir(current.scenarioPath);
    const QString name = path.empty() ? QString("(new scenario)")
                                      : shownText(std::filesystem::path(path).filename().string());
    // If this plan cannot be projected, the window opens with no plan in it.
    addProjected(std::move(current), name, path);
    resize(1000, 720);
    keepOnScreen(this);
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::closeEvent(QCloseEvent* event) {
    // Nothing would be left to show the figures of a run still going.
    if (running()) {
        // Stops the worker and restores the controls here, so nothing is left disabled when the
        // window closes mid-run.
        background_.stop();
        setRunning(false);
        say("Cancelled.");
    }
    QDialog::closeEvent(event);
}

// Both ways of adding refuse during a run, because run copied entries_ and comparisonDone matches
// results to entries by position. Both also refuse once kMaxComparedPlans plans are in.
bool CompareWindow::addScenario() {
    if (running() || static_cast<int>(entries_.size()) >= kMaxComparedPlans)
        return false;
    const QString chosen = shell_.fileChooser().openFile(
        this, "Add a Scenario to Compare", {"Scenario Files (*.RET *.ret)", "All Files (*)"}, shell_.dialogDirectory());
    // A cancelled chooser gives an empty name, and nothing is added.
    if (chosen.isEmpty())
        return false;
    return addScenarioFile(pathBytes(chosen));
}

// The shell's prompt is passed to read_scenario for anything it has to say. A file that cannot be
// read adds nothing, and the summary is recomputed before the plan is projected.
bool CompareWindow::addScenarioFile(const std::string& path) {
    if (running() || static_cast<int>(entries_.size()) >= kMaxComparedPlans)
        return false;
    Scenario s;
    if (!read_scenario(s, path, shell_.prompt()))
        return false;
    s.recompute_summary();
    return addProjected(std::move(s), shownText(std::filesystem::path(path).filename().string()), path);
}

bool CompareWindow::addProjected(Scenario s, const QString& name, const std::string& path) {
    // Projected, not analysed: its amounts in the dollars the figures beside it are shown in.
    std::optional<ProjectedPlan> projected = projectPlan(s, today(), shell_.prompt(), shown_.todays_dollars);
    if (!projected)
        return false;
    Entry e;
    e.name = name;
    // A name already in use gets the count the list will have once this entry is in. For example,
    // a second "a.ret" beside one other plan becomes "a.ret (2)". Each clash builds from the bare
    // name.
    for (const Entry& other : entries_)
        if (other.name == e.name)
            e.name = QString("%1 (%2)").arg(name).arg(entries_.size() + 1);
    e.path = path;
    // Until a run replaces it, the plan carries only the projected figures under the column's
    // heading.
    e.plan.name = e.name.toStdString();
    e.plan.figures = projected->figures;
    e.plan.spends = hasSpending(s);
    e.ages = std::move(projected->ages);
    e.net_worth = std::move(projected->net_worth);
    // The scenario is moved in last, after everything that reads it.
    e.scenario = std::move(s);
    entries_.push_back(std::move(e));
    // Redraws both chart and table, and refreshes Add and Remove for the new count.
    fill();
    return true;
}

void CompareWindow::removeSelected() {
    // Columns follow entries_ in order, so the current column is the plan's index. With no column
    // selected it is -1, and nothing is removed.
    const int column = ui_.figuresTable->currentColumn();
    if (running() || column < 0 || column >= static_cast<int>(entries_.size()))
        return;
    entries_.erase(entries_.begin() + column);
    fill();
}

// The seed is the only setting that can be refused. solve_target is set only when Solve is ticked.
std::optional<CompareSettings> CompareWindow::settings() {
    CompareSettings c;
    // Index 1 is the second item, "Random rates per group"; any other index means per account.
    c.mode = ui_.modeBox->currentIndex() == 1 ? AnalysisMode::RandomGroups : AnalysisMode::RandomAccounts;
    c.runs = ui_.runsBox->value();
    const std::optional<std::uint64_t> seed = readSeed(ui_.seedEdit, shell_.prompt());
    if (!seed)
        return std::nullopt;
    c.seed = *seed;
    // At least one thread, whatever count Qt reports.
    c.threads = std::max(1, QThread::idealThreadCount());
    c.todays_dollars = ui_.todaysBox->isChecked();
    if (ui_.solveBox->isChecked())
        c.solve_target = ui_.targetBox->value();
    return c;
}

// Keeps the settings in running_ until comparisonDone decides whether they become shown_. Each
// scenario and heading is copied into the worker's lambda, so the worker does not read entries_
// from its own thread.
bool CompareWindow::run() {
    if (running() || entries_.empty())
        return false;
    const std::optional<CompareSettings> c = settings();
    if (!c)
        return false;
    running_ = *c;
    std::vector<std::pair<Scenario, std::string>> plans;
    for (const Entry& e : entries_)
        plans.emplace_back(e.scenario, e.name.toStdString());
    // The bar's full length is each plan's runs added up: three plans at 1000 runs make 3000.
    const int total = static_cast<int>(plans.size()) * c->runs;
    setRunning(true);
    // withShare adds the percentage done after the text.
    say(QString("Analysing %1 plans:").arg(plans.size()), true);
    return background_.start(
        [this, plans = std::move(plans), opts = *c, day = today(), total](
            Prompt& prompt) -> std::optional<std::vector<ComparedPlan>> {
            std::vector<ComparedPlan> out;
            const std::function<void(int, int)> bar = background_.progress();
            for (std::size_t k = 0; k < plans.size(); ++k) {
                // Each plan takes an equal share of the bar; within it, its analysis and then its solver
                // each count from 0 to their own total.
                const int before = static_cast<int>(k) * opts.runs;
                // Worked example: plan k=1 of three at 1000 runs starts at 1000, and a step
                // reporting 40 of 80 puts the bar at 1000 + 40*1000/80 = 1500 of 3000. done*each
                // is taken in long long so it cannot overflow int, and `of` is raised to 1 so a
                // zero total cannot divide by zero.
                const auto progress = [&bar, before, total, each = opts.runs](int done, int of) {
                    bar(before + static_cast<int>(static_cast<long long>(done) * each / std::max(1, of)), total);
                };
                // Every plan gets the same settings, day and cancel flag. One plan without a
                // result makes the whole run return none, so comparisonDone never receives a
                // partial list.
                std::optional<ComparedPlan> p = comparePlan(plans[k].first, plans[k].second, opts, day, prompt,
                                                            background_.cancelFlag(), progress);
                if (!p)
                    return std::nullopt;
                out.push_back(std::move(*p));
            }
            return out;
        },
        total);
}

// Only asks the worker to stop; setRunning(false) is left to comparisonDone.
void CompareWindow::cancel() {
    if (!running())
        return;
    background_.cancel();
    say("Cancelling...");
}

void CompareWindow::comparisonDone(BackgroundRun<std::vector<ComparedPlan>>::Outcome outcome) {
    setRunning(false);
    // A cancelled run leaves entries_ and shown_ as they were.
    if (outcome.cancelled) {
        say("Cancelled: the figures are as they were.");
    } else if (outcome.result && outcome.result->size() == entries_.size()) {
        shown_ = running_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].plan = std::move((*outcome.result)[i]);
            // The column keeps its own heading, which may carry a number to tell files of one name apart.
            entries_[i].plan.name = entries_[i].name.toStdString();
        }
        say("Done.");
        fill();
    } else {
        say("The comparison did not run.");
        background_.showMessages(shell_.prompt());
    }
    // Emitted for every outcome: cancelled, done or failed.
    emit comparisonEnded();
}

void CompareWindow::say(const QString& text, bool withShare) {
    // With withShare, Qt replaces %p with the percentage done, giving for example "Analysing 3
    // plans: 50 %".
    ui_.progressBar->setFormat(withShare ? text + " %p %" : text);
}

void CompareWindow::setRunning(bool on) {
    // Run and the settings are enabled exactly when Cancel is not. Add also stops at the plan
    // limit, Remove needs at least one plan, and the target follows the Solve box.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.modeBox, ui_.runsBox, ui_.seedEdit, ui_.todaysBox,
                                                      ui_.solveBox, ui_.runButton})
        w->setEnabled(!on);
    ui_.targetBox->setEnabled(!on && ui_.solveBox->isChecked());
    ui_.cancelButton->setEnabled(on);
    ui_.addButton->setEnabled(!on && static_cast<int>(entries_.size()) < kMaxComparedPlans);
    ui_.removeButton->setEnabled(!on && !entries_.empty());
}

void CompareWindow::fill() {
    // Entry count decides whether Add and Remove are enabled, so the states are refreshed on every
    // redraw.
    setRunning(running());

    // One curve per plan over the whole ages any of them covers; a plan leaves a gap where it has no age.
    std::map<int, std::vector<float>> byAge;
    const float none = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        const Entry& e = entries_[k];
        // Each plan is deflated by its own scenario's Deflator, so "today's dollars" can differ
        // from plan to plan.
        const Deflator d = Deflator::ofPlan(e.scenario);
        for (std::size_t row = 0; row < e.ages.size(); ++row) {
            // Ages are cut to whole years, and a plan with two rows in one year keeps its first.
            // For example, 65.0 and 65.5 both land on 65, and the 65.5 value is skipped because
            // slot k is no longer NaN.
            std::vector<float>& values = byAge[static_cast<int>(std::trunc(e.ages[row]))];
            // Each age's vector has one slot per plan, filled with NaN. A plan without that age
            // leaves its NaN in place.
            values.resize(entries_.size(), none);
            if (std::isnan(values[k]))
                values[k] = shown_.todays_dollars ? d.today(e.net_worth[row], e.ages[row]) : e.net_worth[row];
        }
    }
    graphs::GraphData curves;
    curves.curves_title = "NET WORTH";
    for (const Entry& e : entries_)
        curves.account_names.push_back(e.name.toStdString());
    curves.account_groups.assign(entries_.size(), 0);
    // std::map walks ages in rising order, so the chart's rows come sorted whatever order the
    // plans were added in. Only the age column of each row is set.
    for (auto& [a, values] : byAge) {
        graphs::GraphRow row{};
        row[0] = static_cast<float>(a);
        curves.rows.push_back(row);
        values.resize(entries_.size(), none);
        curves.balances.push_back(values);
    }
    // The chart ends at the highest age of any plan, or at 0 when there are none.
    curves.end_age = byAge.empty() ? 0.0f : static_cast<float>(byAge.rbegin()->first);
    curves.header = {"Compare Scenarios",
                     shown_.todays_dollars ? "Net worth by age, each plan in today's dollars" : "Net worth by age",
                     ""};
    ui_.chart->setData(std::move(curves));

    // The core's table, as the command line prints it; its "Scenario" row is the columns' headings here.
    std::vector<ComparedPlan> plans;
    for (const Entry& e : entries_)
        plans.push_back(e.plan);
    std::vector<CompareLine> lines = compareLines(plans, shown_);
    lines.erase(lines.begin());
    // clear drops every item and heading. The table owns the items made below.
    ui_.figuresTable->clear();
    ui_.figuresTable->setRowCount(static_cast<int>(lines.size()));
    ui_.figuresTable->setColumnCount(static_cast<int>(entries_.size()));
    QStringList titles;
    for (const CompareLine& l : lines)
        titles << QString::fromUtf8(l.label.c_str());
    ui_.figuresTable->setVerticalHeaderLabels(titles);
    QStringList headings;
    for (const Entry& e : entries_)
        headings << e.name;
    ui_.figuresTable->setHorizontalHeaderLabels(headings);
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        const std::vector<std::string>& cells = lines[static_cast<std::size_t>(row)].cells;
        // One cell per plan, in the order of entries_, which is also the order of the headings.
        for (int k = 0; k < static_cast<int>(cells.size()); ++k) {
            const QString text = QString::fromUtf8(cells[static_cast<std::size_t>(k)].c_str());
            auto* item = new QTableWidgetItem(text);
            item->setToolTip(text);
            // Right-aligned, so amounts of different lengths line up by their last digit.
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ui_.figuresTable->setItem(row, k, item);
        }
    }
    // Called after the items exist, because it measures their text.
    fitColumns();
    // On a screen too small for every row the table keeps four and scrolls.
    const int chrome =
        ui_.figuresTable->horizontalHeader()->sizeHint().height() + 2 * ui_.figuresTable->frameWidth() + 2;
    ui_.figuresTable->setMinimumHeight(chrome + 4 * ui_.figuresTable->verticalHeader()->defaultSectionSize());
}

void CompareWindow::fitColumns() {
    // Each column at least as wide as its figures, so none is cut (the table scrolls sideways instead),
    // and the room left shared out. A red flag's long sentence may be cut: its whole text is its tip.
    const int columns = ui_.figuresTable->columnCount();
    // No columns means nothing to share out, and spare / columns below would divide by zero.
    if (columns == 0)
        return;
    const QFontMetrics fm(ui_.figuresTable->font());
    std::vector<int> need(static_cast<std::size_t>(columns), 0);
    int total = 0;
    for (int k = 0; k < columns; ++k) {
        int& w = need[static_cast<std::size_t>(k)];
        const QTableWidgetItem* heading = ui_.figuresTable->horizontalHeaderItem(k);
        // 16 pixels of padding beyond the text. A column with no heading item starts at 0.
        w = heading ? fm.horizontalAdvance(heading->text()) + 16 : 0;
        for (int row = 0; row < ui_.figuresTable->rowCount(); ++row) {
            const QTableWidgetItem* head = ui_.figuresTable->verticalHeaderItem(row);
            const QTableWidgetItem* item = ui_.figuresTable->item(row, k);
            if (item && !(head && head->text() == "First red flag"))
                w = std::max(w, fm.horizontalAdvance(item->text()) + 16);
        }
        total += w;
    }
    // The room beside the row titles as they will be laid out: the viewport may not have followed new titles yet.
    const int room =
        ui_.figuresTable->contentsRect().width() - ui_.figuresTable->verticalHeader()->sizeHint().width() -
        (ui_.figuresTable->verticalScrollBar()->isVisible() ? ui_.figuresTable->verticalScrollBar()->width()
                                                            : 0);
    // When the figures need more than the room, spare is 0 and the table scrolls. Otherwise the
    // room is split evenly and the remainder is dropped: 100 spare pixels over three columns give
    // each 33.
    const int spare = std::max(0, room - total);
    for (int k = 0; k < columns; ++k)
        ui_.figuresTable->setColumnWidth(k, need[static_cast<std::size_t>(k)] + spare / columns);
}

void CompareWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The room changes with the window, so the spare width is shared out again after Qt has
    // resized.
    fitColumns();
}

} // namespace ovalune::app
