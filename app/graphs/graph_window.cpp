/*
 * Two windows that chart graph files without touching the open plan. GraphWindow reads one file
 * into its own data, keeps the plan's deflator only for the last run's plot file, and passes the
 * result through the chart widget; a kind box turns each choice into a tab number that setGraphTab
 * writes into the window's own view state. CompareGraphsWindow keeps a list of read files, asks
 * the core which series they share, and charts the chosen one. Both rebuild the chart data from
 * what they read whenever the dollars view switches.
 */
#include "app/graphs/graph_window.h"

#include "app/frame/projection_session.h"
#include "app/frame/shell.h"
#include "app/frame/shell_rules.h"
#include "app/graphs/chart_widget.h"
#include "app/graphs/graph_pane.h"
#include "app/qt/file_chooser.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/graphs/graph_data.h"
#include "core/graphs/graph_draw.h"
#include "core/graphs/plot_file.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovalune::app {

namespace {

const QStringList kGraphFileFilters = {"Plot Files (*.KVP *.kvp)", "Graph Work Files (*.tmp *.TMP)",
                                       "All Files (*)"};

// A saved graph file the person picks; empty when the dialog is cancelled.
std::string chooseGraphFile(Shell& shell, QWidget* owner, const QString& title) {
    const QString path = shell.fileChooser().openFile(owner, title, kGraphFileFilters, shell.dialogDirectory());
    return path.isEmpty() ? std::string() : pathBytes(path);
}

// The chart takes the room the window's own controls leave; the File menu opens, exports and closes.
template <class Window>
ChartWidget* addChart(Window* w, Shell& shell, graphs::GraphViewState& view, QWidget* central, QBoxLayout* layout,
                      const QString& openText, void (Window::*open)()) {
    // The chart gets stretch 1, so it takes whatever room the window's own controls leave in the
    // layout.
    auto* chart = new ChartWidget(shell, view, central);
    layout->addWidget(chart, 1);
    w->setCentralWidget(central);

    QMenu* file = w->menuBar()->addMenu("&File");
    // `open` is a member of the window type, so File > Open goes to GraphWindow::openChosenFile in
    // one window and to CompareGraphsWindow::addChosenFile in the other.
    file->addAction(openText, QKeySequence::Open, w, open);
    file->addAction("Export as PNG…", chart, [chart] { chart->exportImage(false); });
    file->addAction("Export as SVG…", chart, [chart] { chart->exportImage(true); });
    file->addSeparator();
    file->addAction("&Close", QKeySequence::Close, w, &QWidget::close);
    return chart;
}

} // namespace

// ---------------------------------------------------------------- one file's charts

GraphWindow::GraphWindow(Shell& shell, QWidget* parent) : QMainWindow(parent), shell_(shell) {
    // Closing the window deletes it, along with its chart and view state.
    setAttribute(Qt::WA_DeleteOnClose);
    // A top-level window even when it has a parent, so it does not sit inside the parent's layout.
    setWindowFlag(Qt::Window);
    setWindowTitle("Graphs");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* row = new QHBoxLayout;
    kinds_ = new QComboBox(central);
    auto* label = new QLabel("&Graph:", central);
    label->setBuddy(kinds_);
    row->addWidget(label);
    row->addWidget(kinds_);
    row->addStretch(1);
    layout->addLayout(row);
    chart_ = addChart(this, shell, view_, central, layout, "&Open…", &GraphWindow::openChosenFile);
    connect(kinds_, &QComboBox::currentIndexChanged, this, &GraphWindow::kindChosen);
    // Rebuilt from fileData_ rather than from the chart's data, so switching back and forth never
    // converts amounts that were already converted.
    connect(&shell_.session().dollars(), &DollarsView::switched, this, [this] {
        chart_->setData(shownData());
        chart_->viewChanged();
    });
    resize(900, 620);
    keepOnScreen(this);
}

bool GraphWindow::openFile(const std::filesystem::path& file) {
    graphs::GraphFileRead read = graphs::readGraphFile(file);
    // A refused file returns before file_, fileData_ or the chart change, so the window keeps
    // showing its previous file.
    if (!read.ok()) {
        showRefusal(*read.refusal, shell_.prompt());
        return false;
    }
    file_ = file;
    setWindowTitle("Graphs - " + shownText(file.filename().string()));
    fileData_ = std::move(read.data);
    deflator_.reset();
    // Compared in lexical form, so "dir/./plotinf01.tmp" and "dir/plotinf01.tmp" both count as the
    // last run's file. Any other file is charted with no deflator.
    if (file.lexically_normal() == (shell_.workdir() / graphs::kPlotFileName).lexically_normal())
        deflator_ = Deflator::ofPlan(shell_.scenario());
    // setData must come first, because fillKinds reads the kinds and the account count from
    // chart_->data().
    chart_->setData(shownData());
    fillKinds();
    return true;
}

graphs::GraphData GraphWindow::shownData() const {
    return graphs::inDollars(fileData_, shell_.session().dollars().todays(), deflator_ ? &*deflator_ : nullptr);
}

void GraphWindow::openChosenFile() {
    const std::string file = chooseGraphFile(shell_, this, "Open a Graph File");
    if (!file.empty())
        openFile(file);
}

void GraphWindow::fillKinds() {
    const graphs::GraphData& shown = chart_->data();
    // The box's signals stay blocked while it is refilled, so clearing it and adding items fire no
    // kindChosen with passing indices; kindChosen is called once at the end.
    const QSignalBlocker quiet(kinds_);
    kinds_->clear();
    if (!shown.curves_title.empty()) {
        // A calculator's curves have one chart only.
        kinds_->addItem(shownText(shown.curves_title), int(TabFirstAccounts));
        kinds_->setEnabled(false);
    } else {
        kinds_->setEnabled(true);
        const std::pair<const char*, int> fixed[] = {{"Net Worth", TabNetWorth},
                                                     {"Incoming/Outgoing", TabIncomingOutgoing},
                                                     {"Incoming", TabIncoming},
                                                     {"Outgoing", TabOutgoing},
                                                     {"Groups", TabGroups}};
        for (const auto& [name, tab] : fixed)
            kinds_->addItem(name, tab);
        // Block b carries tab TabFirstAccounts + b. setGraphTab then starts that chart at account
        // kMaxAccountsPerChart * b, so block 2 starts at twice the per-chart maximum.
        const QStringList blocks = accountTabLabels(static_cast<int>(shown.account_names.size()));
        for (int b = 0; b < blocks.size(); ++b)
            kinds_->addItem(blocks[b], int(TabFirstAccounts) + b);
        kinds_->addItem("Summary", int(TabWelcome));
    }
    // The kind that was shown when the file was written, when it is one of the charts.
    int chosen = 0;
    // kind_at_run is range-checked before the cast. Kinds that no tab draws alone give -1 from
    // tabOfGraphKind, findData(-1) also gives -1, and std::max then falls back to item 0.
    if (shown.kind_at_run >= 1 && shown.kind_at_run <= graphs::kLastGraphKind && shown.curves_title.empty())
        chosen = std::max(0, kinds_->findData(tabOfGraphKind(static_cast<graphs::GraphKind>(shown.kind_at_run))));
    kinds_->setCurrentIndex(chosen);
    kindChosen(chosen);
}

void GraphWindow::kindChosen(int index) {
    if (index < 0)
        return;
    // The account count is the file's own, so the last block's account count is clamped to the
    // accounts that remain.
    setGraphTab(view_, kinds_->itemData(index).toInt(), static_cast<int>(chart_->data().account_names.size()));
    // The layout asks the chart for its size hints again, since the new kind may need a different
    // least size.
    chart_->updateGeometry();
    chart_->viewChanged();
}

GraphWindow* openGraphWindow(Shell& shell, const std::filesystem::path& file, QWidget* parent) {
    auto* w = new GraphWindow(shell, parent);
    // A refused file's window is deleted before it is ever shown, and the caller gets null.
    if (!w->openFile(file)) {
        delete w;
        return nullptr;
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// ---------------------------------------------------------------- comparison

CompareGraphsWindow::CompareGraphsWindow(Shell& shell, QWidget* parent) : QMainWindow(parent), shell_(shell) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle("Compare Graph Files");
    // The comparison is drawn as an accounts chart under its own title, and its kind box never
    // changes that.
    view_.graphKind = view_.previousKind = graphs::GraphKind::Accounts;
    view_.graphTitle = "COMPARE";
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    auto* side = new QVBoxLayout;
    auto* filesLabel = new QLabel("&Files (two to four saved graphs):", central);
    list_ = new QListWidget(central);
    filesLabel->setBuddy(list_);
    add_ = new QPushButton("&Add File…", central);
    remove_ = new QPushButton("&Remove", central);
    auto* seriesLabel = new QLabel("&Series:", central);
    series_ = new QComboBox(central);
    seriesLabel->setBuddy(series_);
    side->addWidget(filesLabel);
    side->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    side->addLayout(buttons);
    side->addWidget(seriesLabel);
    side->addWidget(series_);
    layout->addLayout(side);
    chart_ = addChart(this, shell, view_, central, layout, "&Add File…", &CompareGraphsWindow::addChosenFile);
    connect(add_, &QPushButton::clicked, this, &CompareGraphsWindow::addChosenFile);
    // currentRow() is -1 when no row is selected, and removeFile ignores that.
    connect(remove_, &QPushButton::clicked, this, [this] { removeFile(list_->currentRow()); });
    connect(series_, &QComboBox::currentIndexChanged, this, &CompareGraphsWindow::chooseSeries);
    connect(&shell_.session().dollars(), &DollarsView::switched, this,
            [this] { chooseSeries(series_->currentIndex()); });
    // With no files yet, the series box stays empty at index -1, so chooseSeries returns early and
    // the chart stays as it was built.
    refresh();
    resize(1000, 620);
    keepOnScreen(this);
}

bool CompareGraphsWindow::addFile(const std::filesystem::path& file) {
    // The limit is checked before reading, so a file over the limit is never opened.
    if (files_.size() >= static_cast<std::size_t>(graphs::kMaxComparedFiles)) {
        shell_.prompt().message("Up to four graph files can be compared.", "Compare Graph Files", Icon::Warning);
        return false;
    }
    graphs::GraphFileRead read = graphs::readGraphFile(file);
    if (!read.ok()) {
        showRefusal(*read.refusal, shell_.prompt());
        return false;
    }
    // Files with a curves title are calculator output, and they have no projection series to
    // compare.
    if (!read.data.curves_title.empty()) {
        shell_.prompt().message(file.filename().string() + " holds a calculator's curves, not a projection.",
                                "FILE ERROR", Icon::Error);
        return false;
    }
    // files_ and list_ are appended here and erased at the same index in removeFile, so a list row
    // always names the file at the same index.
    files_.push_back({file.filename().string(), std::move(read.data)});
    list_->addItem(shownText(files_.back().name));
    refresh();
    return true;
}

void CompareGraphsWindow::addChosenFile() {
    const std::string file = chooseGraphFile(shell_, this, "Add a Graph File to Compare");
    if (!file.empty())
        addFile(file);
}

void CompareGraphsWindow::removeFile(int index) {
    if (index < 0 || index >= static_cast<int>(files_.size()))
        return;
    files_.erase(files_.begin() + index);
    // takeItem hands the item back, no longer owned by the list, so it is deleted here.
    delete list_->takeItem(index);
    refresh();
}

void CompareGraphsWindow::chooseSeries(int index) {
    if (index < 0 || index >= static_cast<int>(choices_.size()))
        return;
    // Saved files carry no inflation: with today's dollars asked for, the chart says it shows their own.
    chart_->setData(graphs::inDollars(graphs::compareGraphData(files_, choices_[static_cast<std::size_t>(index)]),
                                      shell_.session().dollars().todays(), nullptr));
}

void CompareGraphsWindow::refresh() {
    // The chosen series is kept by its label across a refill. If no remaining series has that
    // label, findText gives -1 and the first series is chosen.
    const QString was = series_->currentText();
    choices_ = graphs::compareSeriesChoices(files_);
    {
        // Blocked so the refill triggers no redraw for each item; the chart is redrawn once, at
        // the end.
        const QSignalBlocker quiet(series_);
        series_->clear();
        for (const graphs::CompareSeries& s : choices_)
            series_->addItem(shownText(s.label));
        series_->setCurrentIndex(std::max(0, series_->findText(was)));
    }
    // Adding is disabled at the file limit, so the limit message in addFile is reached only
    // through the menu item.
    add_->setEnabled(files_.size() < static_cast<std::size_t>(graphs::kMaxComparedFiles));
    remove_->setEnabled(!files_.empty());
    chooseSeries(series_->currentIndex());
}

} // namespace ovalune::app
