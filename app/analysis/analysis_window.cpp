/*
 * The Plan Analysis dialog: settings go in, a background analysis runs, figures come out. The
 * constructor builds the setting rows, the historical panel, the figure tabs and the buttons in
 * tab order. options() turns the widgets into AnalysisOptions, loading the returns table only in
 * historical mode. run() keeps copies of the scenario, options and returns and starts runAnalysis
 * on background_, whose outcome reaches analysisDone; a result fills every label, chart and table
 * through showResult. The kept copies let openRun and the exports work on what was analysed, and
 * setRunning gates the controls meanwhile.
 */
#include "app/analysis/analysis_window.h"

#include "app/analysis/analysis_charts.h"
#include "app/analysis/run_fields.h"
#include "app/analysis/run_window.h"
#include "app/analysis/spending_panel.h"
#include "app/frame/dialog_frame.h"
#include "app/frame/help_topics.h"
#include "app/frame/shell.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/file_chooser.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/analysis/analysis_text.h"
#include "core/engine/deflator.h"
#include "core/interaction/overwrite.h"
#include "core/model/file_util.h"
#include "core/model/install_paths.h"
#include "core/text/format.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace ovalune::app {

namespace {

// The class text that makes an account follow its group. options() skips account rows left on it,
// as it skips group rows left on kPerAccount.
constexpr const char* kFromGroup = "group";
// A group given no class of its own: each of its accounts follows its own setting.
constexpr const char* kPerAccount = "per account";
// Class texts offered in every box. The boxes are editable, so other texts can be typed, and
// parseClassChoice judges each one on Run.
const QStringList kClassTexts{"fixed", "stocks", "bonds", "bills", "mix:60"};

// Money as analysisMoney formats it, for the start-years table.
QString money(float v) { return QString::fromStdString(analysisMoney(v)); }

QString utf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }

// A cell that sorts by a number kept beside its text (money, ages, years).
class NumberItem : public QTableWidgetItem {
public:
    // The sort value sits at UserRole + 1 so that UserRole stays free: the start-year cell keeps
    // its run index there.
    NumberItem(const QString& text, double value) : QTableWidgetItem(text) { setData(Qt::UserRole + 1, value); }
    // Compares the stored numbers, not the texts, so 900 sorts before 1,000 and a "-" cell sorts
    // by whatever number it was given.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole + 1).toDouble() < other.data(Qt::UserRole + 1).toDouble();
    }
};

// Counts with English group separators whatever the system locale: 10000 becomes 10,000.
QString count(int n) { return QLocale(QLocale::English).toString(n); }

// A read-only table with whole-row selection, no row numbers, a stretched last column and no
// wrapping; callers change these where they need to.
QTableWidget* table(const QStringList& headings, QWidget* parent) {
    auto* t = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// `content` in a frameless area that scrolls up and down when there is less height than it needs (on
// a small screen), and fills the area when there is more.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    // Never narrower than the content: it does not scroll sideways.
    area->setMinimumWidth(content->minimumSizeHint().width() + area->verticalScrollBar()->sizeHint().width());
    return area;
}

// Fills a row with new items, each with its text as tooltip so a cut cell can still be read in
// full. Items already there are replaced.
void setRow(QTableWidget* t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setToolTip(cells[c]);
        t->setItem(row, c, item);
    }
}

} // namespace

// Every widget is made with this window as parent, so Qt deletes them with it. ui_ is filled by
// designated initializers, which must follow its members' declaration order. background_ gets the
// progress bar and hands each finished outcome to analysisDone.
AnalysisWindow::AnalysisWindow(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell), ui_{.modeBox = new QComboBox(this),
                         .runsBox = makeRunsBox(kDefaultAnalysisRuns, this),
                         .seedEdit = makeSeedEdit(
                             "The same seed gives the same result on any number of threads.", this),
                         .threadsBox = new QSpinBox(this),
                         .classTable = table({"Account or group", "Class"}, this),
                         .inflationBox = new QCheckBox("Use historical inflation", this),
                         .sourceLabel = new QLabel(this),
                         .runButton = new QPushButton("&Run", this),
                         .cancelButton = new QPushButton("Cancel", this),
                         .exportButton = new QPushButton("Export CSV...", this),
                         .ratesButton = new QPushButton("Export Rates...", this),
                         .progressBar = new QProgressBar(this),
                         .statusLabel = new QLabel(this),
                         .rateLabel = new QLabel(this),
                         .rateDetail = new QLabel(this),
                         .tabs = new QTabWidget(this),
                         .definitionLabel = new QLabel(this),
                         .bandsView = new PlotView(this),
                         .fundedView = new PlotView(this),
                         .histogramView = new HistogramView(this),
                         .causesTable = table({"What ended it, at the failure age", "Runs",
                                               "Failed at age (runs)", "Drawn on that year by (runs)"},
                                              this),
                         .attributionTable = table({"First savings account emptied", "Runs",
                                                    "Emptied at age (runs)", "Drawn on that year by (runs)"},
                                                   this),
                         .startYearsTable = table({"Start year", "Outcome", "Money ran out at age",
                                                   "Lowest net worth", "Ending net worth"},
                                                  this),
                         .openWorstButton = new QPushButton("Open the &Worst Run", this)},
      historicalPanel_(new QGroupBox("Historical returns", this)), gaps_(new QLabel(this)),
      gapsTable_(table({"Account", "Planned rate", "Runs' average", "From"}, this)),
      gapNote_(new QLabel(this)), endings_(new PlotView(this)), randomRuns_(new QWidget(this)),
      openMedian_(new QPushButton("Open the M&edian Run", this)),
      openBest_(new QPushButton("Open the &Best Run", this)), runNumber_(new QSpinBox(this)),
      openNumber_(new QPushButton("&Open Run", this)), openYear_(new QPushButton("&Open Start Year", this)),
      background_(ui_.progressBar, [this](BackgroundRun<AnalysisResult>::Outcome outcome) {
          analysisDone(std::move(outcome));
      }) {
    setWindowTitle("Plan Analysis");
    setObjectName("PlanAnalysisWindow");
    // Off here; registerAnalysisCommands turns it on after construction, so a window it opens is
    // deleted when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // In this order: what each step makes (the Today's dollars box, the spending panel, Close) joins the
    // tab chain where it stands.
    auto* layout = new QVBoxLayout(this);
    buildSettingRows(layout);
    buildHistoricalPanel();
    QWidget* figures = buildFigures();
    // The historical settings start 360 pixels wide and take a third of any change of the window's width;
    // the user may move the divide.
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(historicalPanel_);
    body->addWidget(figures);
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 2);
    // Neither side of the splitter can be dragged down to nothing.
    body->setChildrenCollapsible(false);
    layout->addWidget(body, 1);
    layout->addLayout(buildButtonRow());
    connectActions();

    // The class rows come from the shell's scenario as it stands now.
    fillClassTable();
    // Shows or hides the historical panel for the starting mode and names the returns source.
    modeChanged();
    // Sets each control's enabled state for an idle window.
    setRunning(false);
    // Starts with the placeholder texts and empty charts of a window that has no result.
    clearFigures();
    resize(1000, 700);
    // Called after resize, so the 360 and 640 split applies to the window's real width.
    body->setSizes({360, 640});
    keepOnScreen(this);
}

void AnalysisWindow::buildSettingRows(QVBoxLayout* layout) {
    ui_.modeBox->addItems({"Random rates per account", "Random rates per group", "Historical sequences"});
    ui_.modeBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Sized to the longest mode plus two letters of spare room, so no mode name is cut.
    ui_.modeBox->setMinimumWidth(ui_.modeBox->sizeHint().width() +
                                 ui_.modeBox->fontMetrics().horizontalAdvance("MM"));
    ui_.threadsBox->setRange(1, 256);
    // One thread for each processor the system reports, at least 1; the box allows up to 256.
    ui_.threadsBox->setValue(std::max(1, QThread::idealThreadCount()));

    // Three rows, so that every setting and both buttons are in reach on a screen 640 pixels wide: the
    // mode beside Run, the numbers, then the progress.
    auto* modeRow = new QHBoxLayout;
    auto* numbersRow = new QHBoxLayout;
    auto* progressRow = new QHBoxLayout;
    auto add = [&](QHBoxLayout* row, const QString& label, QWidget* w) {
        auto* l = new QLabel(label, this);
        l->setBuddy(w);
        row->addWidget(l);
        row->addWidget(w);
        row->addSpacing(8);
    };
    add(modeRow, "&Mode:", ui_.modeBox);
    modeRow->addStretch(1);
    modeRow->addWidget(ui_.runButton);
    modeRow->addWidget(ui_.cancelButton);
    add(numbersRow, "R&uns:", ui_.runsBox);
    add(numbersRow, "&Seed:", ui_.seedEdit);
    add(numbersRow, "&Threads:", ui_.threadsBox);
    // Every amount in the start age's dollars; what is stored and the schedule stay in each year's own.
    ui_.todaysDollarsBox = new QCheckBox("Today's &dollars", this);
    ui_.todaysDollarsBox->setToolTip(QString::fromStdString(kTodaysDollarsNote));
    numbersRow->addStretch(1);
    // A range of 0 to 1 at value 0 shows an empty bar until a run sets its own range.
    ui_.progressBar->setRange(0, 1);
    ui_.progressBar->setValue(0);
    // A long file name in the status wraps rather than widening the window.
    ui_.statusLabel->setWordWrap(true);
    // The status takes two thirds of the row and the bar one third.
    progressRow->addWidget(ui_.progressBar, 1);
    progressRow->addWidget(ui_.statusLabel, 2);
    layout->addLayout(modeRow);
    layout->addLayout(numbersRow);
    layout->addLayout(progressRow);
}

void AnalysisWindow::buildHistoricalPanel() {
    // Historical settings: the class each account or group earns, the inflation switch, the data source.
    ui_.classTable->setSelectionMode(QAbstractItemView::NoSelection);
    // The name column takes the spare width; the class column fits its boxes.
    ui_.classTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui_.classTable->horizontalHeader()->setStretchLastSection(false);
    ui_.classTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui_.sourceLabel->setWordWrap(true);
    ui_.sourceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* histContent = new QWidget(historicalPanel_);
    auto* hist = new QVBoxLayout(histContent);
    hist->setContentsMargins(0, 0, 0, 0);
    auto* classNote = new QLabel("Each account starts on a class by its kind and name (cash-like savings on bills, "
                                 "bond funds on bonds, stock funds on stocks, other savings on mix:60; assets keep "
                                 "their own rate). \"group\" follows its group's class; \"fixed\" keeps the "
                                 "account's own rate; \"mix:P\" is P% stocks, the rest bonds.",
                                 histContent);
    // The default class rule in full, shown on hover.
    classNote->setToolTip(kDefaultClassRule);
    classNote->setWordWrap(true);
    ui_.classTable->setParent(histContent);
    ui_.inflationBox->setParent(histContent);
    // Starts at the options' own default.
    ui_.inflationBox->setChecked(AnalysisOptions{}.historical_inflation);
    ui_.sourceLabel->setParent(histContent);
    // The header and three rows at the least.
    ui_.classTable->setMinimumHeight(4 * ui_.classTable->verticalHeader()->defaultSectionSize());
    hist->addWidget(ui_.classTable, 1);
    hist->addWidget(classNote);
    hist->addWidget(ui_.inflationBox);
    hist->addWidget(ui_.sourceLabel);
    // On a short screen the panel scrolls rather than cut the notes and the source short.
    (new QVBoxLayout(historicalPanel_))->addWidget(scrolling(histContent, historicalPanel_));
    // Keeps the panel readable when the splitter is dragged toward it.
    historicalPanel_->setMinimumWidth(220);
}

QWidget* AnalysisWindow::buildFigures() {
    // The figures.
    QFont big = ui_.rateLabel->font();
    // The success rate stands out, bold and at 2.4 times the usual size.
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    ui_.rateLabel->setFont(big);
    // Leaves room for the widest rate text, so the row does not shift as the rate changes.
    ui_.rateLabel->setMinimumWidth(QFontMetrics(big).horizontalAdvance("100.0 %") + 8);
    ui_.definitionLabel->setWordWrap(true);
    ui_.rateDetail->setWordWrap(true);
    gaps_->setWordWrap(true);
    auto* rateText = new QVBoxLayout;
    rateText->addWidget(new QLabel("<b>Success rate</b>", this));
    rateText->addWidget(ui_.rateDetail);
    rateText->addStretch(1);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(ui_.rateLabel);
    rateRow->addSpacing(12);
    rateRow->addLayout(rateText, 1);
    QWidget* failures = buildFailuresTab();
    QWidget* runs = buildRunsTab();
    buildTabs(failures, runs);

    // The charts draw legibly smaller than their usual least size, which would not leave room for the
    // historical settings on a small screen.
    for (QWidget* chart :
         std::initializer_list<QWidget*>{ui_.bandsView, ui_.fundedView, endings_, ui_.histogramView})
        chart->setMinimumSize(280, 150);
    auto* figuresContent = new QWidget(this);
    auto* figures = new QVBoxLayout(figuresContent);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->addLayout(rateRow);
    // Under the figure rather than beside it, where a narrow window would make it a tall column.
    figures->addWidget(ui_.definitionLabel);
    figures->addWidget(ui_.todaysDollarsBox);
    figures->addWidget(ui_.tabs, 1);
    // On a short screen the figure, its explanation and the charts scroll together rather than shrink
    // past legibility: every sentence of the explanation is part of the figure.
    figuresArea_ = scrolling(figuresContent, this);
    return figuresArea_;
}

QWidget* AnalysisWindow::buildFailuresTab() {
    auto* failures = new QWidget(this);
    auto* failuresLayout = new QVBoxLayout(failures);
    // The two failure tables wrap long cells rather than scrolling sideways. Their rows are
    // remeasured whenever a column is resized, since wrapped text changes height with width.
    for (QTableWidget* t : {ui_.causesTable, ui_.attributionTable}) {
        t->setWordWrap(true);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->horizontalHeader()->setMinimumSectionSize(40);
        connect(t->horizontalHeader(), &QHeaderView::sectionResized, t, [t] { t->resizeRowsToContents(); });
    }
    // Causes get three fifths of the height, and the first savings accounts emptied get two
    // fifths.
    failuresLayout->addWidget(ui_.causesTable, 3);
    failuresLayout->addWidget(ui_.attributionTable, 2);
    return failures;
}

QWidget* AnalysisWindow::buildRunsTab() {
    // Every start year, or the worst, median and best random runs: any of them opens as a run of its own.
    auto* runs = new QWidget(this);
    auto* runsLayout = new QVBoxLayout(runs);
    ui_.startYearsTable->setSortingEnabled(true);
    ui_.startYearsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.startYearsTable->setToolTip(
        "Click a heading to sort; double-click a start year to open it year by year.");
    runsLayout->addWidget(ui_.startYearsTable, 1);
    auto* yearRow = new QHBoxLayout;
    yearRow->addStretch(1);
    yearRow->addWidget(openYear_);
    runsLayout->addLayout(yearRow);
    // Until a result narrows it in showRuns, any run count the analysis allows can be typed.
    runNumber_->setRange(1, kMaxAnalysisRuns);
    runNumber_->setGroupSeparatorShown(true);
    auto* randomLayout = new QVBoxLayout(randomRuns_);
    auto* randomNote = new QLabel("Open one run as a projection of its own, made again from its seed with the "
                                  "rates it drew, to read year by year why it failed. Runs are ordered by when "
                                  "their money ran out, then by their ending net worth.",
                                  randomRuns_);
    randomNote->setWordWrap(true);
    randomLayout->addWidget(randomNote);
    // One above the other, so a narrow window keeps them whole.
    for (QPushButton* b : {ui_.openWorstButton, openMedian_, openBest_}) {
        auto* pickRow = new QHBoxLayout;
        pickRow->addWidget(b);
        pickRow->addStretch(1);
        randomLayout->addLayout(pickRow);
    }
    auto* numberRow = new QHBoxLayout;
    auto* numberLabel = new QLabel("Run &number:", randomRuns_);
    numberLabel->setBuddy(runNumber_);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(runNumber_);
    numberRow->addWidget(openNumber_);
    numberRow->addStretch(1);
    randomLayout->addLayout(numberRow);
    randomLayout->addStretch(1);
    runsLayout->addWidget(randomRuns_);
    // Opens the run at a position in worst-first order, picked from the count of runs. With 10,000
    // runs the worst is 0, the median (9,999) / 2 = 4,999 and the best 9,999. Does nothing before
    // a result or when there are no run outcomes.
    const auto openAt = [this](std::size_t (*pick)(std::size_t)) {
        if (!result_ || result_->run_outcomes.empty())
            return;
        const std::vector<int> order = result_->runsWorstFirst();
        openRun(order[pick(order.size())]);
    };
    connect(ui_.openWorstButton, &QPushButton::clicked, this,
            [openAt] { openAt([](std::size_t) -> std::size_t { return 0; }); });
    connect(openMedian_, &QPushButton::clicked, this,
            [openAt] { openAt([](std::size_t n) -> std::size_t { return (n - 1) / 2; }); });
    connect(openBest_, &QPushButton::clicked, this, [openAt] { openAt([](std::size_t n) { return n - 1; }); });
    // The box counts from 1 and run indexes from 0; openRun refuses an index out of range.
    connect(openNumber_, &QPushButton::clicked, this, [this] { openRun(runNumber_->value() - 1); });
    // The year cell holds its run index in UserRole, so the right run opens however the table is
    // sorted.
    const auto openSelectedYear = [this] {
        const int row = ui_.startYearsTable->currentRow();
        if (row >= 0 && ui_.startYearsTable->item(row, 0))
            openRun(ui_.startYearsTable->item(row, 0)->data(Qt::UserRole).toInt());
    };
    connect(openYear_, &QPushButton::clicked, this, openSelectedYear);
    connect(ui_.startYearsTable, &QTableWidget::cellDoubleClicked, this, openSelectedYear);
    return runs;
}

void AnalysisWindow::buildTabs(QWidget* failures, QWidget* runs) {
    auto* fanTab = new QWidget(this);
    auto* fanLayout = new QVBoxLayout(fanTab);
    fanLayout->setContentsMargins(0, 0, 0, 0);
    fanLayout->addWidget(ui_.bandsView, 1);
    gapNote_->setParent(fanTab);
    gapNote_->setWordWrap(true);
    gapNote_->setContentsMargins(6, 2, 6, 2);
    fanLayout->addWidget(gapNote_);
    ui_.tabs->addTab(fanTab, "Net worth by age");
    auto* gapsTab = new QWidget(this);
    auto* gapsLayout = new QVBoxLayout(gapsTab);
    gaps_->setParent(gapsTab);
    gapsLayout->addWidget(gaps_);
    gapsTable_->setParent(gapsTab);
    gapsLayout->addWidget(gapsTable_, 1);
    ui_.tabs->addTab(ui_.fundedView, "Still funded");
    ui_.tabs->addTab(ui_.histogramView, "Age money ran out");
    ui_.tabs->addTab(endings_, "Ending net worth");
    ui_.tabs->addTab(failures, "What ended it");
    ui_.tabs->addTab(runs, "Runs");
    ui_.tabs->addTab(gapsTab, "Planned rates");
    // What the plan can spend: the same settings, searched for the largest spending that reaches a target.
    spending_ = new SpendingPanel(shell_, [this] { return options(); }, this);
    // The spending panel calls options() itself, so it searches with exactly these settings; its
    // end is passed on as analysisEnded.
    ui_.tabs->addTab(spending_, "What can I spend?");
    connect(spending_, &SpendingPanel::solveEnded, this, &AnalysisWindow::analysisEnded);
}

QHBoxLayout* AnalysisWindow::buildButtonRow() {
    auto* close = plainButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return buttonRow({ui_.exportButton, ui_.ratesButton},
                     {helpButton(this, help_context::PlanAnalysis), close});
}

void AnalysisWindow::connectActions() {
    // No button here acts as a dialog default, so Enter in the seed or runs field does not start a
    // run or an export.
    ui_.runButton->setAutoDefault(false);
    ui_.cancelButton->setAutoDefault(false);
    ui_.exportButton->setAutoDefault(false);
    ui_.ratesButton->setAutoDefault(false);
    ui_.ratesButton->setToolTip(
        "The rate every account grew by in every year of every run, as a comma-delimited file.");
    // run() returns whether it started, which a click has no use for.
    connect(ui_.runButton, &QPushButton::clicked, this, [this] { run(); });
    connect(ui_.cancelButton, &QPushButton::clicked, this, &AnalysisWindow::cancel);
    connect(ui_.exportButton, &QPushButton::clicked, this, &AnalysisWindow::exportCsv);
    connect(ui_.ratesButton, &QPushButton::clicked, this, &AnalysisWindow::exportRates);
    connect(ui_.modeBox, &QComboBox::currentIndexChanged, this, &AnalysisWindow::modeChanged);
}

// Stops any background run before the window's members go.
AnalysisWindow::~AnalysisWindow() { background_.stop(); }

void AnalysisWindow::closeEvent(QCloseEvent* event) {
    // A window closed during a run stops the run: nothing would be left to show its figures.
    if (running()) {
        background_.stop();
        setRunning(false);
        ui_.statusLabel->setText("The analysis was cancelled.");
    }
    QDialog::closeEvent(event);
}

void AnalysisWindow::fillClassTable() {
    const Scenario& s = shell_.scenario();
    ui_.classTable->setRowCount(0);
    // Adds a row whose name cell holds key in UserRole and whose second cell is an editable box of
    // choices, set to chosen.
    auto addRow = [&](const QString& name, int key, const QStringList& choices, const QString& chosen) {
        const int row = ui_.classTable->rowCount();
        ui_.classTable->insertRow(row);
        auto* item = new QTableWidgetItem(name);
        item->setData(Qt::UserRole, key);
        ui_.classTable->setItem(row, 0, item);
        auto* box = new QComboBox(ui_.classTable);
        box->setEditable(true);
        box->addItems(choices);
        box->setCurrentText(chosen);
        ui_.classTable->setCellWidget(row, 1, box);
    };
    // Group rows come first, keyed -(g + 1) so that every group key is negative (group 0 is -1).
    // options() reads a negative key as a group and any other key as an account id.
    for (int g = 0; g < kMaxGroups; ++g) {
        if (!s.groups.inUse(g))
            continue;
        // Only groups that hold at least one account get a row.
        bool held = false;
        for (int i = 0; i < s.accountCount() && !held; ++i)
            held = s.accounts.records[static_cast<std::size_t>(i)].group == g;
        if (held)
            addRow("Group: " + latin1(s.groups.names[static_cast<std::size_t>(g)].str()), -(g + 1),
                   QStringList{kPerAccount} + kClassTexts, kPerAccount);
    }
    // Each account starts on the class the default rule gives it, shown before the run.
    for (int i = 0; i < s.accountCount(); ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        const QString chosen = QString::fromStdString(classChoiceText(defaultClassFor(a)));
        QStringList choices = QStringList{kFromGroup} + kClassTexts;
        // A default outside the usual choices is added so the box can show it.
        if (!choices.contains(chosen))
            choices << chosen;
        addRow(latin1(a.name.str()), a.account_id, choices, chosen);
        ui_.classTable->item(ui_.classTable->rowCount() - 1, 0)
            ->setToolTip(
                QString("By default %1 follows %2, by its kind and name.").arg(latin1(a.name.str()), chosen));
    }
    ui_.classTable->resizeColumnToContents(1);
}

void AnalysisWindow::keepFiguresWhole() {
    // What the figures show changes with the mode and the result; the area never gets narrower than they
    // need, so no sentence is cut at its right edge.
    QWidget* content = figuresArea_->widget();
    // Lays the content out first, so its minimum size reflects the texts just set.
    content->layout()->activate();
    figuresArea_->setMinimumWidth(content->minimumSizeHint().width() +
                                  figuresArea_->verticalScrollBar()->sizeHint().width());
}

void AnalysisWindow::modeChanged() {
    // Index 2 is Historical sequences, the third mode added in buildSettingRows.
    const bool historical = ui_.modeBox->currentIndex() == 2;
    historicalPanel_->setVisible(historical);
    // A historical analysis runs once per start year, so its run count cannot be set.
    ui_.runsBox->setEnabled(!historical && !running());
    // Once the returns table has been read it is not read again. A failed quiet read leaves
    // returns_ empty, and loadReturns tries again on Run with the shell's prompt.
    if (historical && !returns_) {
        // Named as soon as the mode is chosen; a file that cannot be read is reported on Run.
        RecordingPrompt quiet;
        const std::filesystem::path file =
            findDataFile(pathBytes(QCoreApplication::applicationDirPath()), kReturnsFileName);
        if (!file.empty())
            returns_ = readReturnsTable(file, quiet);
    }
    keepFiguresWhole();
    // With the table, the line gives its span of years and its source; without it, the name of the
    // missing file.
    ui_.sourceLabel->setText(returns_ ? QString("Returns %1 to %2. Source: %3")
                                            .arg(returns_->firstYear())
                                            .arg(returns_->lastYear())
                                            .arg(shownText(returns_->source))
                                      : QString("The returns file %1 was not found.").arg(kReturnsFileName));
}

// Loads the returns table for a run. If it is already loaded, returns true. A file that cannot be
// found is reported and gives false. Otherwise the file is read with the shell's prompt, and
// modeChanged refreshes the source line with what was read.
bool AnalysisWindow::loadReturns() {
    if (returns_)
        return true;
    const std::filesystem::path file = findDataFile(pathBytes(QCoreApplication::applicationDirPath()), kReturnsFileName);
    if (file.empty()) {
        shell_.prompt().message(std::string("Cannot find the returns file ") + kReturnsFileName, "FILE ERROR",
                                Icon::Error);
        return false;
    }
    returns_ = readReturnsTable(file, shell_.prompt());
    modeChanged();
    return returns_.has_value();
}

std::optional<AnalysisOptions> AnalysisWindow::options() {
    AnalysisOptions o;
    // Combo indexes 0, 1 and 2 follow the order set in buildSettingRows.
    o.mode = ui_.modeBox->currentIndex() == 0   ? AnalysisMode::RandomAccounts
             : ui_.modeBox->currentIndex() == 1 ? AnalysisMode::RandomGroups
                                                : AnalysisMode::Historical;
    o.runs = ui_.runsBox->value();
    // A seed that readSeed cannot take ends the call with no options.
    const std::optional<std::uint64_t> seed = readSeed(ui_.seedEdit, shell_.prompt());
    if (!seed)
        return std::nullopt;
    o.seed = *seed;
    o.threads = ui_.threadsBox->value();
    o.todays_dollars = ui_.todaysDollarsBox->isChecked();
    // Today's date from the system clock.
    const QDate d = QDate::currentDate();
    o.today = Date{d.year(), d.month(), d.day()};
    // Random modes need no returns table and no classes.
    if (o.mode != AnalysisMode::Historical)
        return o;
    if (!loadReturns())
        return std::nullopt;
    // Points into returns_; run() repoints its kept copy at analysedReturns_.
    o.returns = &*returns_;
    o.historical_inflation = ui_.inflationBox->isChecked();
    // Each class row whose text is neither group nor per account must parse. Otherwise the whole
    // call fails with a message and the focus goes to that box.
    for (int row = 0; row < ui_.classTable->rowCount(); ++row) {
        const int key = ui_.classTable->item(row, 0)->data(Qt::UserRole).toInt();
        auto* box = qobject_cast<QComboBox*>(ui_.classTable->cellWidget(row, 1));
        const QString text = box->currentText().trimmed();
        if ((key >= 0 && text == kFromGroup) || (key < 0 && text == kPerAccount))
            continue;
        const std::optional<ClassChoice> c = parseClassChoice(text.toStdString());
        if (!c) {
            shell_.prompt().message(
                messageBytes(QString("The class of %1 must be stocks, bonds, bills, fixed or "
                                     "mix:P (P from 0 to 100).")
                                 .arg(ui_.classTable->item(row, 0)->text())),
                "ANALYSIS ERROR", Icon::Error);
            box->setFocus();
            return std::nullopt;
        }
        // A negative key is a group: -3 becomes group 2.
        if (key >= 0)
            o.account_class[key] = *c;
        else
            o.group_class[-key - 1] = *c;
    }
    // An account left on "group" in a group with no class follows the default, as on the command line.
    applyDefaultClasses(shell_.scenario(), o);
    return o;
}

// Returns false when already running or when options() refuses; otherwise whatever
// background_.start returns.
bool AnalysisWindow::run() {
    if (running())
        return false;
    std::optional<AnalysisOptions> o = options();
    if (!o)
        return false;
    // Clearing first means a cancelled or failed run leaves no figures from the run before.
    clearFigures();
    // The run works on a copy, so edits made in the main window during the run do not reach it.
    Scenario copy = shell_.scenario();
    analysedName_ = copy.scenarioPath.empty()
                        ? QString("the new scenario")
                        : shownText(std::filesystem::path(copy.scenarioPath).filename().string());
    // What was analysed is kept apart from the window's live settings, for opening runs and
    // exporting rates later.
    analysedScenario_ = copy;
    analysedOptions_ = *o;
    analysedReturns_ = returns_;
    // The kept options point into the kept returns, not into returns_.
    analysedOptions_.returns = analysedReturns_ ? &*analysedReturns_ : nullptr;
    // The cancel flag and progress go only into the options handed to the run; the kept copy was
    // taken before they were set.
    o->cancel = background_.cancelFlag();
    o->progress = background_.progress();
    setRunning(true);
    ui_.statusLabel->setText(QString("Analysing %1...").arg(analysedName_));
    // A historical analysis knows its count of start years only once it has read the plan.
    const int total = o->mode == AnalysisMode::Historical ? 0 : o->runs;
    // The job owns its scenario and options by move and is handed a prompt.
    return background_.start(
        [copy = std::move(copy), opts = std::move(*o)](Prompt& prompt) { return runAnalysis(copy, opts, prompt); },
        total);
}

// Only asks the run to stop; analysisDone reports the cancellation when it arrives.
void AnalysisWindow::cancel() {
    if (!running())
        return;
    background_.cancel();
    ui_.statusLabel->setText("Cancelling...");
}

// Ends every run. A cancel leaves the figures clear, a result is stored and shown, and a run with
// neither has its messages shown through the shell's prompt. analysisEnded is emitted in each
// case.
void AnalysisWindow::analysisDone(BackgroundRun<AnalysisResult>::Outcome outcome) {
    setRunning(false);
    if (outcome.cancelled) {
        ui_.statusLabel->setText("The analysis was cancelled; no figures are shown.");
    } else if (outcome.result) {
        // result_ is replaced only here; run() has already cleared the previous one.
        result_ = std::move(outcome.result);
        showResult(*result_);
        ui_.statusLabel->setText(QString("Done: %1.").arg(describe(*result_)));
    } else {
        ui_.statusLabel->setText("The analysis did not run.");
        background_.showMessages(shell_.prompt());
    }
    emit analysisEnded();
}

void AnalysisWindow::setRunning(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.modeBox, ui_.seedEdit, ui_.threadsBox,
                                                      ui_.classTable, ui_.inflationBox, ui_.runButton})
        w->setEnabled(!on);
    // The Runs box stays off in historical mode even when the window is idle.
    ui_.runsBox->setEnabled(!on && ui_.modeBox->currentIndex() != 2);
    ui_.cancelButton->setEnabled(on);
    // Exports need a result and an idle window.
    ui_.exportButton->setEnabled(!on && result_.has_value());
    ui_.ratesButton->setEnabled(!on && result_.has_value());
}

// The status line's account of a result: "random account rates, 10,000 runs, seed 42", or the
// start years with their span and the inflation used.
QString AnalysisWindow::describe(const AnalysisResult& r) const {
    if (r.mode == AnalysisMode::Historical)
        return QString("historical sequences, %1 start years from %2 to %3%4")
            .arg(r.runs)
            .arg(r.first_start_year)
            .arg(r.last_start_year)
            .arg(analysedOptions_.historical_inflation ? ", historical inflation" : ", the plan's inflation");
    return QString("random %1 rates, %2 runs, seed %3")
        .arg(r.mode == AnalysisMode::RandomAccounts ? "account" : "group")
        .arg(count(r.runs))
        .arg(r.seed);
}

void AnalysisWindow::clearFigures() {
    result_.reset();
    ui_.rateLabel->setText("-");
    ui_.rateDetail->setText("No analysis has been run yet.");
    // A placeholder definition until showResult gives the one for the analysed end age.
    ui_.definitionLabel->setText(QString(kSuccessRule) + " the end age.");
    gaps_->setText("No analysis has been run yet.");
    gapNote_->setVisible(false);
    gapsTable_->setRowCount(0);
    gapsTable_->setVisible(false);
    ui_.bandsView->clear();
    ui_.fundedView->clear();
    endings_->clear();
    ui_.histogramView->clear();
    ui_.causesTable->setRowCount(0);
    ui_.attributionTable->setRowCount(0);
    ui_.startYearsTable->setRowCount(0);
    ui_.startYearsTable->setVisible(false);
    openYear_->setVisible(false);
    randomRuns_->setEnabled(false);
    ui_.exportButton->setEnabled(false);
    ui_.ratesButton->setEnabled(false);
}

void AnalysisWindow::showResult(const AnalysisResult& r) {
    ui_.rateLabel->setText(utf8(successRateText(r)));
    QString detail = utf8(successRateDetail(r));
    // The detail is the rate's explanation followed by one line for each outcome line.
    for (const std::string& line : outcomeLines(r))
        detail += "\n" + utf8(line);
    ui_.rateDetail->setText(detail);
    ui_.definitionLabel->setText(utf8(successDefinition(r.end_age)));
    // One row for each account whose planned rate sits apart from the runs' average.
    gapsTable_->setRowCount(static_cast<int>(r.rate_gaps.size()));
    for (std::size_t k = 0; k < r.rate_gaps.size(); ++k) {
        const RateGap& g = r.rate_gaps[k];
        setRow(gapsTable_, static_cast<int>(k),
               {latin1(g.account), QString("%1 %").arg(g.planned, 0, 'f', 2), QString("%1 %").arg(g.mean, 0, 'f', 2),
                latin1(g.source)});
    }
    gapsTable_->resizeColumnsToContents();
    // The gap note and table show only when there are gaps and the runs varied; otherwise the text
    // says the rates agree.
    const bool gaps = !r.rate_gaps.empty() && r.runs_vary;
    gaps_->setText(gaps ? "Why the plan as entered sits apart from the bands: these planned rates differ by more "
                          "than half a point from what the runs give on average."
                        : "Every account's planned rate is within half a point of what the runs give it on "
                          "average.");
    gapsTable_->setVisible(gaps);
    gapNote_->setText(utf8(rateGapNote(r)));
    gapNote_->setVisible(gaps);
    showCharts(r);
    showFailures(r);
    showRuns(r);
    keepFiguresWhole();
    ui_.exportButton->setEnabled(true);
    ui_.ratesButton->setEnabled(true);
}

void AnalysisWindow::showCharts(const AnalysisResult& r) {
    PlotView::Plot fan;
    fan.x_title = "Age";
    fan.x.assign(r.ages.begin(), r.ages.end());
    PlotView::Line planned{"Plan as entered", {}, chart_colors::kPlan, 2, true};
    planned.y.assign(r.planned_net_worth.begin(), r.planned_net_worth.end());
    // Runs that vary get the outer and inner bands and the median under the plan's dashed line.
    // Runs that do not vary get the plan's line alone.
    if (r.runs_vary) {
        fan.title = QString("Net worth by age over %1 %2").arg(count(r.runs), r.mode == AnalysisMode::Historical ? "start years" : "runs");
        PlotView::Band outer{"5th to 95th percentile", {}, {}, chart_colors::kOuterBand};
        PlotView::Band inner{"25th to 75th", {}, {}, chart_colors::kInnerBand};
        PlotView::Line median{"Median", {}, chart_colors::kMedian, 3, false};
        // Each bands entry is read as five values in order: outer low, inner low, median, inner
        // high, outer high, matching the legend names.
        for (const Bands& b : r.net_worth_bands) {
            outer.low.push_back(b[0]);
            inner.low.push_back(b[1]);
            median.y.push_back(b[2]);
            inner.high.push_back(b[3]);
            outer.high.push_back(b[4]);
        }
        fan.bands = {outer, inner};
        fan.lines = {median, planned};
    } else {
        fan.title = "Net worth by age: every run is the plan as entered";
        fan.lines = {planned};
    }
    // The title names the dollars its amounts are in.
    fan.title += QString::fromStdString(", " + dollarsLabel(r.todays_dollars, r.dollars_age));
    ui_.bandsView->setPlot(std::move(fan));

    PlotView::Plot funded;
    funded.title = "Share of runs still funded at each age";
    funded.x_title = "Age";
    funded.y_scale = PlotView::Scale::Percent;
    funded.empty_text = "The runs did not vary: there is no share to show.";
    // Without variation the chart gets no x values and so shows its empty text.
    if (r.runs_vary) {
        funded.x.assign(r.ages.begin(), r.ages.end());
        PlotView::Line share{"Still funded (at the end age: the success rate)", {}, chart_colors::kBars, 2.5, false};
        // Funded fractions become percentages for the 0 to 100 axis.
        for (double f : r.funded_share)
            share.y.push_back(f * 100.0);
        funded.lines = {share};
    }
    ui_.fundedView->setPlot(std::move(funded));

    // The histogram takes the failure ages as given, with the total run count for its shares.
    ui_.histogramView->setCounts(r.failure_ages, r.runs);

    // Ending net worth in 30 ranges from the 1st to the 99th percentile; the few runs beyond fall in the end ranges.
    PlotView::Plot endings;
    endings.title = QString("Ending net worth at %1: runs in each range (the outer ranges hold the 1 % beyond)")
                        .arg(static_cast<int>(r.end_age));
    endings.x_title = QString::fromStdString("Net worth at the end age, " + dollarsLabel(r.todays_dollars, r.dollars_age));
    endings.x_scale = PlotView::Scale::Money;
    endings.y_scale = PlotView::Scale::Count;
    endings.bar_color = chart_colors::kBars;
    endings.empty_text = "The runs did not vary: every run ends where the plan as entered ends.";
    if (r.runs_vary && !r.run_outcomes.empty()) {
        std::vector<float> ends;
        for (const RunOutcome& o : r.run_outcomes)
            ends.push_back(o.ending_net_worth);
        // Thirty equal bins between the 1st and 99th percentiles, with values beyond them falling
        // into the end bins. From 0 to 3,000,000 each bin is 100,000 wide, centred at 50,000,
        // 150,000 and so on; 3,500,000 gives bin 35, clamped to 29.
        const double lo = percentile(ends, 1), hi = percentile(ends, 99);
        constexpr int kBins = 30;
        // When every ending is the same, bins are 1 wide so the division stays defined.
        const double width = hi > lo ? (hi - lo) / kBins : 1.0;
        endings.bars.assign(kBins, 0.0);
        for (int k = 0; k < kBins; ++k)
            endings.x.push_back(lo + (k + 0.5) * width);
        for (float v : ends) {
            const int k = std::clamp(static_cast<int>((v - lo) / width), 0, kBins - 1);
            endings.bars[static_cast<std::size_t>(k)] += 1;
        }
    }
    endings_->setPlot(std::move(endings));
}

// Both tables share one layout: what happened, how many runs, the ages with their run counts, and
// every event listed.
void AnalysisWindow::showFailures(const AnalysisResult& r) {
    const auto fill = [](QTableWidget* t, int row, const QString& what, int runs,
                         const std::vector<std::pair<int, int>>& ages,
                         const std::vector<std::pair<std::string, int>>& events) {
        setRow(t, row,
               {what, count(runs), latin1(agesText(ages)), latin1(eventsText(events, events.size()))});
    };
    ui_.causesTable->setRowCount(static_cast<int>(r.failure_causes.size()));
    for (std::size_t k = 0; k < r.failure_causes.size(); ++k) {
        const FailureCause& c = r.failure_causes[k];
        fill(ui_.causesTable, static_cast<int>(k), latin1(failureCauseText(c)), c.runs, c.ages, c.events);
    }
    ui_.attributionTable->setRowCount(static_cast<int>(r.attribution.size()));
    for (std::size_t k = 0; k < r.attribution.size(); ++k) {
        const AccountAttribution& a = r.attribution[k];
        fill(ui_.attributionTable, static_cast<int>(k), latin1(a.name), a.runs, a.ages, a.events);
    }
    // Every age and event is a figure of its own: the long cells wrap rather than being cut.
    for (QTableWidget* t : {ui_.causesTable, ui_.attributionTable}) {
        t->resizeColumnToContents(0);
        t->resizeColumnToContents(1);
        // Column 2 is wide enough for two age entries before wrapping, or for its heading if that
        // is wider.
        t->setColumnWidth(2, std::max(t->fontMetrics().horizontalAdvance("00 (0000), 00 (0000),"),
                                      t->horizontalHeader()->sectionSizeHint(2)));
        t->resizeRowsToContents();
    }
}

// Historical results list every start year in a sortable table; random results offer the worst,
// median, best or any numbered run.
void AnalysisWindow::showRuns(const AnalysisResult& r) {
    const bool historical = r.mode == AnalysisMode::Historical;
    ui_.startYearsTable->setVisible(historical);
    openYear_->setVisible(historical);
    randomRuns_->setVisible(!historical);
    randomRuns_->setEnabled(!historical);
    // The run number box now stops at this result's run count.
    runNumber_->setRange(1, std::max(1, r.runs));
    // Sorting is off while filling: with it on, rows would re-sort as each cell is set and scatter
    // a row's cells.
    ui_.startYearsTable->setSortingEnabled(false);
    ui_.startYearsTable->setRowCount(historical ? r.runs : 0);
    if (historical) {
        const std::vector<int> order = r.runsWorstFirst();
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int i = order[k];
            const RunOutcome& o = r.run_outcomes[static_cast<std::size_t>(i)];
            // Run i is the start year i years after the first.
            const int year = r.first_start_year + i;
            const int row = static_cast<int>(k);
            auto* yearItem = new NumberItem(QString::number(year), year);
            yearItem->setData(Qt::UserRole, i);
            ui_.startYearsTable->setItem(row, 0, yearItem);
            // Sorts by success as 0 or 1, so failures come first.
            ui_.startYearsTable->setItem(
                row, 1, new NumberItem(o.verdict.success ? "succeeded" : "failed", o.verdict.success));
            // Sorting by the age puts the earliest failure first and the successes last.
            ui_.startYearsTable->setItem(
                row, 2,
                new NumberItem(o.verdict.success ? QString("-")
                                                 : QString::number(static_cast<int>(o.verdict.failure_age)),
                               o.verdict.success ? 1000.0 : o.verdict.failure_age));
            ui_.startYearsTable->setItem(row, 3,
                                         new NumberItem(money(o.lowest_net_worth), o.lowest_net_worth));
            ui_.startYearsTable->setItem(row, 4,
                                         new NumberItem(money(o.ending_net_worth), o.ending_net_worth));
            for (int c = 1; c < 5; ++c)
                ui_.startYearsTable->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        ui_.startYearsTable->resizeColumnsToContents();
        // The worst start year starts out selected.
        ui_.startYearsTable->selectRow(0);
    }
    ui_.startYearsTable->setSortingEnabled(true);
    // Filled worst first; a click on a heading sorts by that column.
    ui_.startYearsTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

// Opens a run as a window of its own, built from the kept scenario, options and result, with a
// label giving its place counted from the worst.
RunWindow* AnalysisWindow::openRun(int index) {
    if (!result_ || !analysedScenario_ || index < 0 || index >= result_->runs)
        return nullptr;
    const std::vector<int> order = result_->runsWorstFirst();
    // Its rank in worst-first order: run index 17 at position 0 reads "Run 18 of 10,000 ... (1
    // from the worst)".
    const auto rank = static_cast<int>(std::find(order.begin(), order.end(), index) - order.begin());
    const QString label =
        result_->mode == AnalysisMode::Historical
            ? QString("Start year %1 of the analysis of %2").arg(result_->first_start_year + index).arg(analysedName_)
            : QString("Run %1 of %2 of the analysis of %3 (%4 from the worst)")
                  .arg(count(index + 1), count(result_->runs), analysedName_, count(rank + 1));
    auto* w = new RunWindow(shell_, *analysedScenario_, analysedOptions_, *result_, index, label, this);
    // A window that could not be built is deleted, and nothing opens.
    if (!w->ok()) {
        delete w;
        return nullptr;
    }
    w->show();
    return w;
}

std::optional<std::filesystem::path> AnalysisWindow::chooseCsvTarget(const QString& title) {
    const QString chosen = shell_.fileChooser().saveFile(
        this, title, {"Comma-delimited Files (*.CSV *.csv)", "All Files (*)"}, shell_.dialogDirectory());
    // A cancelled choice or a declined overwrite ends the export.
    if (chosen.isEmpty() || !mayOverwrite(pathBytes(chosen), shell_.prompt()))
        return std::nullopt;
    return pathBytes(chosen);
}

void AnalysisWindow::exportCsv() {
    if (!result_)
        return;
    const auto chosen = chooseCsvTarget("Export Percentiles");
    if (!chosen)
        return;
    const std::filesystem::path& target = *chosen;
    int error = 0;
    // The percentiles are written whole or not at all; a failure is reported with its error code.
    if (!writeTextAtomically(target, percentilesCsv(*result_), &error))
        shell_.prompt().message(writeFailureText(target, error), "FILE ERROR", Icon::Error);
}

// Writes every run's drawn rates by running writeDrawnRates again on the kept scenario and
// options. Each piece streams into an AtomicFile that is committed only on success.
void AnalysisWindow::exportRates() {
    if (!result_ || !analysedScenario_)
        return;
    const auto chosen = chooseCsvTarget("Export Rates");
    if (!chosen)
        return;
    const std::filesystem::path& target = *chosen;
    AtomicFile file;
    if (!file.open(target)) {
        shell_.prompt().message("Cannot open " + target.string(), "FILE ERROR", Icon::Error);
        return;
    }
    // One step per run, modal to this window only, and shown only if writing lasts past 300 ms.
    QProgressDialog progress("Writing the rates of every run...", "Cancel", 0, result_->runs, this);
    progress.setWindowTitle("Export Rates");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    std::atomic<bool> stop{false};
    // A copy, so the local cancel flag and progress never reach the kept options.
    AnalysisOptions o = analysedOptions_;
    o.cancel = &stop;
    o.progress = [&](int done, int total) {
        // Every few runs, so the dialog stays live without slowing the runs down.
        if (done % 32 != 0 && done != total)
            return;
        // Processing events here lets a Cancel click arrive; the flag then stops the writing.
        progress.setValue(done);
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            stop = true;
    };
    const bool written = writeDrawnRates(*analysedScenario_, o, [&](std::string_view piece) { file.write(piece); },
                                         shell_.prompt());
    progress.reset();
    if (!written) {
        // Cancelled or refused (and said so): the target is left as it was.
        file.discard();
        return;
    }
    // The commit can still fail, and if it does the failure is reported.
    if (!file.commit())
        shell_.prompt().message(writeFailureText(target, file.error()), "FILE ERROR", Icon::Error);
}

} // namespace ovalune::app
