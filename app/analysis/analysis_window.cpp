#include "app/analysis/analysis_window.h"

#include "app/analysis/analysis_charts.h"
#include "app/analysis/analysis_log.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/file_chooser.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "app/shell/help_topics.h"
#include "app/shell/shell.h"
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

constexpr const char* kFromGroup = "group";
const QStringList kClassTexts{"fixed", "stocks", "bonds", "bills", "mix:60"};

QString money(float v) { return QString::fromStdString(money13(v)).trimmed(); }

QString count(int n) { return QLocale(QLocale::English).toString(n); }

bool isSavings(int16_t kind) {
    return kind == static_cast<int16_t>(AccountKind::InvestmentSavings) ||
           kind == static_cast<int16_t>(AccountKind::TaxFreeSavings) ||
           kind == static_cast<int16_t>(AccountKind::RetirementSavings);
}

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

void setRow(QTableWidget* t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setToolTip(cells[c]);
        t->setItem(row, c, item);
    }
}

} // namespace

AnalysisWindow::AnalysisWindow(Shell& shell, AnalysisLog& log, QWidget* parent)
    : QDialog(parent), shell_(shell), log_(log), mode_(new QComboBox(this)), runs_(new QSpinBox(this)),
      seed_(new QLineEdit("1", this)), threads_(new QSpinBox(this)), historicalPanel_(new QGroupBox("Historical returns", this)),
      classes_(table({"Account or group", "Class"}, this)), inflation_(new QCheckBox("Use historical inflation", this)),
      source_(new QLabel(this)), runButton_(new QPushButton("&Run", this)), cancelButton_(new QPushButton("Cancel", this)),
      exportButton_(new QPushButton("Export CSV...", this)), ratesButton_(new QPushButton("Export Rates...", this)),
      progress_(new QProgressBar(this)), status_(new QLabel(this)),
      rate_(new QLabel(this)), rateDetail_(new QLabel(this)), tabs_(new QTabWidget(this)), bands_(new CurvesView(this)),
      histogram_(new HistogramView(this)),
      attribution_(table({"Ran dry first", "Runs", "At age (runs)", "Drawn on that year by (runs)"}, this)),
      worstTitle_(new QLabel("Worst start years:", this)),
      worstYears_(table({"Start year", "Outcome", "Ending net worth"}, this)) {
    setWindowTitle("Plan Analysis");
    setObjectName("PlanAnalysisWindow");
    setAttribute(Qt::WA_DeleteOnClose, false);

    mode_->addItems({"Random rates per account", "Random rates per group", "Historical sequences"});
    mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mode_->setMinimumWidth(mode_->sizeHint().width() + mode_->fontMetrics().horizontalAdvance("MM"));
    runs_->setRange(1, kMaxAnalysisRuns);
    runs_->setValue(kDefaultAnalysisRuns);
    runs_->setGroupSeparatorShown(true);
    seed_->setValidator(nullptr);
    seed_->setMaxLength(18);
    seed_->setFixedWidth(seed_->fontMetrics().horizontalAdvance("000000000000") + 16);
    seed_->setToolTip("The same seed gives the same result on any number of threads.");
    threads_->setRange(1, 256);
    threads_->setValue(std::max(1, QThread::idealThreadCount()));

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
    add(modeRow, "&Mode:", mode_);
    modeRow->addStretch(1);
    modeRow->addWidget(runButton_);
    modeRow->addWidget(cancelButton_);
    add(numbersRow, "R&uns:", runs_);
    add(numbersRow, "&Seed:", seed_);
    add(numbersRow, "&Threads:", threads_);
    numbersRow->addStretch(1);
    progress_->setRange(0, 1);
    progress_->setValue(0);
    // A long file name in the status wraps rather than widening the window.
    status_->setWordWrap(true);
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(status_, 2);

    // Historical settings: the class each account or group earns, the inflation switch, the data source.
    classes_->setSelectionMode(QAbstractItemView::NoSelection);
    classes_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    classes_->horizontalHeader()->setStretchLastSection(false);
    classes_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    source_->setWordWrap(true);
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* histContent = new QWidget(historicalPanel_);
    auto* hist = new QVBoxLayout(histContent);
    hist->setContentsMargins(0, 0, 0, 0);
    auto* classNote = new QLabel("An account set to \"group\" earns its group's class; \"fixed\" keeps its own "
                                 "rate; \"mix:P\" is P% stocks, the rest bonds.",
                                 histContent);
    classNote->setWordWrap(true);
    classes_->setParent(histContent);
    inflation_->setParent(histContent);
    source_->setParent(histContent);
    // The header and three rows at the least.
    classes_->setMinimumHeight(4 * classes_->verticalHeader()->defaultSectionSize());
    hist->addWidget(classes_, 1);
    hist->addWidget(classNote);
    hist->addWidget(inflation_);
    hist->addWidget(source_);
    // On a short screen the panel scrolls rather than cut the notes and the source short.
    (new QVBoxLayout(historicalPanel_))->addWidget(scrolling(histContent, historicalPanel_));
    historicalPanel_->setMinimumWidth(220);

    // The figures.
    QFont big = rate_->font();
    big.setPointSizeF(big.pointSizeF() * 3);
    big.setBold(true);
    rate_->setFont(big);
    rate_->setMinimumWidth(QFontMetrics(big).horizontalAdvance("100.0%") + 8);
    auto* definition = new QLabel(kSuccessDefinition, this);
    definition->setWordWrap(true);
    rateDetail_->setWordWrap(true);
    auto* rateText = new QVBoxLayout;
    rateText->addWidget(new QLabel("<b>Success rate</b>", this));
    rateText->addWidget(rateDetail_);
    rateText->addStretch(1);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(rate_);
    rateRow->addSpacing(12);
    rateRow->addLayout(rateText, 1);

    auto* failures = new QWidget(this);
    auto* failuresLayout = new QVBoxLayout(failures);
    attribution_->setWordWrap(true);
    attribution_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    attribution_->horizontalHeader()->setMinimumSectionSize(40);
    connect(attribution_->horizontalHeader(), &QHeaderView::sectionResized, attribution_,
            [this] { attribution_->resizeRowsToContents(); });
    failuresLayout->addWidget(attribution_, 2);
    failuresLayout->addWidget(worstTitle_);
    failuresLayout->addWidget(worstYears_, 1);
    tabs_->addTab(bands_, "Net worth by age");
    tabs_->addTab(histogram_, "Age money ran out");
    tabs_->addTab(failures, "Where it ran out");

    // The charts draw legibly smaller than their usual least size, which would not leave room for the
    // historical settings on a small screen.
    bands_->setMinimumSize(280, 150);
    histogram_->setMinimumSize(280, 150);
    auto* figuresPanel = new QWidget(this);
    auto* figures = new QVBoxLayout(figuresPanel);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->addLayout(rateRow);
    // Under the figure rather than beside it, where a narrow window would make it a tall column.
    figures->addWidget(definition);
    // On a short screen the charts and tables scroll rather than shrink past legibility; the figure and
    // its definition above them stay in view.
    figures->addWidget(scrolling(tabs_, figuresPanel), 1);
    // The historical settings start 360 pixels wide and take a third of any change of the window's width;
    // the user may move the divide.
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(historicalPanel_);
    body->addWidget(figuresPanel);
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 2);
    body->setChildrenCollapsible(false);

    auto* close = plainButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = buttonRow({exportButton_, ratesButton_}, {helpButton(this, help_context::PlanAnalysis), close});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modeRow);
    layout->addLayout(numbersRow);
    layout->addLayout(progressRow);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);

    runButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);
    exportButton_->setAutoDefault(false);
    ratesButton_->setAutoDefault(false);
    ratesButton_->setToolTip("The rate every account grew by in every year of every run, as a comma-delimited file.");
    connect(runButton_, &QPushButton::clicked, this, [this] { run(); });
    connect(cancelButton_, &QPushButton::clicked, this, &AnalysisWindow::cancel);
    connect(exportButton_, &QPushButton::clicked, this, &AnalysisWindow::exportCsv);
    connect(ratesButton_, &QPushButton::clicked, this, &AnalysisWindow::exportRates);
    connect(mode_, &QComboBox::currentIndexChanged, this, &AnalysisWindow::modeChanged);
    connect(&poll_, &QTimer::timeout, this, &AnalysisWindow::poll);
    poll_.setInterval(50);

    fillClassTable();
    modeChanged();
    setRunning(false);
    clearFigures();
    resize(1000, 700);
    body->setSizes({360, 640});
    keepOnScreen(this);
}

AnalysisWindow::~AnalysisWindow() { stopWorker(); }

void AnalysisWindow::stopWorker() {
    if (!worker_.joinable())
        return;
    cancel_ = true;
    worker_.join();
    poll_.stop();
}

void AnalysisWindow::closeEvent(QCloseEvent* event) {
    // A window closed during a run stops the run: nothing would be left to show its figures.
    if (running()) {
        stopWorker();
        setRunning(false);
        status_->setText("The analysis was cancelled.");
    }
    QDialog::closeEvent(event);
}

void AnalysisWindow::fillClassTable() {
    const Scenario& s = shell_.scenario();
    classes_->setRowCount(0);
    auto addRow = [&](const QString& name, int key, const QStringList& choices, const QString& chosen) {
        const int row = classes_->rowCount();
        classes_->insertRow(row);
        auto* item = new QTableWidgetItem(name);
        item->setData(Qt::UserRole, key);
        classes_->setItem(row, 0, item);
        auto* box = new QComboBox(classes_);
        box->setEditable(true);
        box->addItems(choices);
        box->setCurrentText(chosen);
        classes_->setCellWidget(row, 1, box);
    };
    for (int g = 0; g < kMaxGroups; ++g) {
        if (!s.groups.inUse(g))
            continue;
        bool held = false;
        for (int i = 0; i < s.accountCount() && !held; ++i)
            held = s.accounts.records[static_cast<std::size_t>(i)].group == g;
        if (held)
            addRow("Group: " + latin1(s.groups.names[static_cast<std::size_t>(g)].str()), -(g + 1), kClassTexts,
                   "fixed");
    }
    for (int i = 0; i < s.accountCount(); ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        addRow(latin1(a.name.str()), a.account_id, QStringList{kFromGroup} + kClassTexts,
               isSavings(a.kind) ? "mix:60" : kFromGroup);
    }
    classes_->resizeColumnToContents(1);
}

void AnalysisWindow::modeChanged() {
    const bool historical = mode_->currentIndex() == 2;
    historicalPanel_->setVisible(historical);
    runs_->setEnabled(!historical && !running());
    if (historical && !returns_) {
        // Named as soon as the mode is chosen; a file that cannot be read is reported on Run.
        RecordingPrompt quiet;
        const std::filesystem::path file =
            findDataFile(pathBytes(QCoreApplication::applicationDirPath()), kReturnsFileName);
        if (!file.empty())
            returns_ = readReturnsTable(file, quiet);
    }
    source_->setText(returns_ ? QString("Returns %1 to %2. Source: %3")
                                    .arg(returns_->firstYear())
                                    .arg(returns_->lastYear())
                                    .arg(shownText(returns_->source))
                              : QString("The returns file %1 was not found.").arg(kReturnsFileName));
}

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
    o.mode = mode_->currentIndex() == 0   ? AnalysisMode::RandomAccounts
             : mode_->currentIndex() == 1 ? AnalysisMode::RandomGroups
                                          : AnalysisMode::Historical;
    o.runs = runs_->value();
    bool ok = false;
    const QString seedText = seed_->text().trimmed();
    const qulonglong seed = seedText.toULongLong(&ok);
    if (!ok || seedText.startsWith('+') || seedText.startsWith('-')) {
        shell_.prompt().message("The seed must be a whole number.", "ANALYSIS ERROR", Icon::Error);
        seed_->setFocus();
        seed_->selectAll();
        return std::nullopt;
    }
    o.seed = seed;
    o.threads = threads_->value();
    const QDate d = QDate::currentDate();
    o.today = Date{d.year(), d.month(), d.day()};
    if (o.mode != AnalysisMode::Historical)
        return o;
    if (!loadReturns())
        return std::nullopt;
    o.returns = &*returns_;
    o.historical_inflation = inflation_->isChecked();
    for (int row = 0; row < classes_->rowCount(); ++row) {
        const int key = classes_->item(row, 0)->data(Qt::UserRole).toInt();
        auto* box = qobject_cast<QComboBox*>(classes_->cellWidget(row, 1));
        const QString text = box->currentText().trimmed();
        if (key >= 0 && text == kFromGroup)
            continue;
        const std::optional<ClassChoice> c = parseClassChoice(text.toStdString());
        if (!c) {
            shell_.prompt().message(messageBytes(QString("The class of %1 must be stocks, bonds, bills, fixed or "
                                                         "mix:P (P from 0 to 100).")
                                                     .arg(classes_->item(row, 0)->text())),
                                    "ANALYSIS ERROR", Icon::Error);
            box->setFocus();
            return std::nullopt;
        }
        if (key >= 0)
            o.account_class[key] = *c;
        else
            o.group_class[-key - 1] = *c;
    }
    return o;
}

bool AnalysisWindow::run() {
    if (running())
        return false;
    std::optional<AnalysisOptions> o = options();
    if (!o)
        return false;
    clearFigures();
    Scenario copy = shell_.scenario();
    analysedPath_ = copy.scenarioPath.empty() ? std::string() : shell_.inWorkdir(copy.scenarioPath);
    analysedName_ = copy.scenarioPath.empty()
                        ? QString("the new scenario")
                        : shownText(std::filesystem::path(copy.scenarioPath).filename().string());
    cancel_ = false;
    done_ = false;
    runsDone_ = 0;
    runsTotal_ = o->mode == AnalysisMode::Historical ? 0 : o->runs;
    workerResult_.reset();
    workerPrompt_.calls.clear();
    analysedScenario_ = copy;
    analysedOptions_ = *o;
    analysedReturns_ = returns_;
    analysedOptions_.returns = analysedReturns_ ? &*analysedReturns_ : nullptr;
    o->cancel = &cancel_;
    o->progress = [this](int done, int total) {
        runsTotal_ = total;
        int seen = runsDone_.load();
        while (seen < done && !runsDone_.compare_exchange_weak(seen, done)) {
        }
    };
    setRunning(true);
    status_->setText(QString("Analysing %1...").arg(analysedName_));
    progress_->setRange(0, std::max(1, runsTotal_.load()));
    progress_->setValue(0);
    worker_ = std::thread([this, copy = std::move(copy), opts = std::move(*o)] {
        workerResult_ = runAnalysis(copy, opts, workerPrompt_);
        done_ = true;
    });
    poll_.start();
    return true;
}

void AnalysisWindow::cancel() {
    if (!running())
        return;
    cancel_ = true;
    status_->setText("Cancelling...");
}

void AnalysisWindow::poll() {
    const int total = runsTotal_.load();
    if (total > 0) {
        progress_->setRange(0, total);
        progress_->setValue(std::min(runsDone_.load(), total));
    }
    if (!done_)
        return;
    worker_.join();
    poll_.stop();
    setRunning(false);
    if (cancel_) {
        progress_->setValue(0);
        status_->setText("The analysis was cancelled; no figures are shown.");
    } else if (workerResult_) {
        progress_->setValue(progress_->maximum());
        result_ = std::move(workerResult_);
        workerResult_.reset();
        showResult(*result_);
        log_.record(analysedPath_, result_->successRate(), describe(*result_));
        status_->setText(QString("Done: %1.").arg(describe(*result_)));
    } else {
        progress_->setValue(0);
        status_->setText("The analysis did not run.");
        for (const RecordingPrompt::Call& c : workerPrompt_.calls)
            shell_.prompt().message(c.text, c.caption, c.icon);
    }
    emit analysisEnded();
}

void AnalysisWindow::setRunning(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{mode_, seed_, threads_, classes_, inflation_, runButton_})
        w->setEnabled(!on);
    runs_->setEnabled(!on && mode_->currentIndex() != 2);
    cancelButton_->setEnabled(on);
    exportButton_->setEnabled(!on && result_.has_value());
    ratesButton_->setEnabled(!on && result_.has_value());
}

QString AnalysisWindow::describe(const AnalysisResult& r) const {
    if (r.mode == AnalysisMode::Historical)
        return QString("historical sequences, %1 start years from %2 to %3%4")
            .arg(r.runs)
            .arg(r.first_start_year)
            .arg(r.last_start_year)
            .arg(inflation_->isChecked() ? ", historical inflation" : "");
    return QString("random %1 rates, %2 runs, seed %3")
        .arg(r.mode == AnalysisMode::RandomAccounts ? "account" : "group")
        .arg(count(r.runs))
        .arg(r.seed);
}

void AnalysisWindow::clearFigures() {
    result_.reset();
    rate_->setText("-");
    rateDetail_->setText("No analysis has been run yet.");
    bands_->clear();
    histogram_->clear();
    attribution_->setRowCount(0);
    worstYears_->setRowCount(0);
    worstTitle_->setVisible(false);
    worstYears_->setVisible(false);
    exportButton_->setEnabled(false);
    ratesButton_->setEnabled(false);
}

void AnalysisWindow::showResult(const AnalysisResult& r) {
    rate_->setText(QString("%1%").arg(r.successRate() * 100.0, 0, 'f', 1));
    rateDetail_->setText(QString("%1 of %2 runs of %3 succeeded.").arg(count(r.successes), count(r.runs), analysedName_));

    graphs::GraphData bands;
    bands.curves_title = "NET WORTH BY AGE";
    bands.header = {"Plan analysis of " + analysedName_.toStdString(), describe(r).toStdString(),
                    "Percentiles over all runs"};
    bands.account_names = {"5th percentile", "25th percentile", "Median", "75th percentile", "95th percentile",
                           "Plan as entered"};
    for (std::size_t row = 0; row < r.ages.size(); ++row) {
        graphs::GraphRow g{};
        g[0] = r.ages[row];
        bands.rows.push_back(g);
        std::vector<float> values(r.net_worth_bands[row].begin(), r.net_worth_bands[row].end());
        values.push_back(row < r.planned_net_worth.size() ? r.planned_net_worth[row] : 0.0f);
        bands.balances.push_back(std::move(values));
    }
    bands.account_groups.assign(bands.account_names.size(), 0);
    bands.end_age = r.ages.empty() ? 0.0f : r.ages.back();
    bands_->setData(std::move(bands));

    histogram_->setCounts(r.failure_ages, r.runs);

    attribution_->setRowCount(static_cast<int>(r.attribution.size()));
    for (std::size_t k = 0; k < r.attribution.size(); ++k) {
        const AccountAttribution& a = r.attribution[k];
        QStringList ages, events;
        for (const auto& [age, n] : a.ages)
            ages << QString("%1 (%2)").arg(age).arg(n);
        for (const auto& [event, n] : a.events)
            events << QString("%1 (%2)").arg(latin1(event)).arg(n);
        setRow(attribution_, static_cast<int>(k),
               {latin1(a.name), count(a.runs), ages.join(", "), events.join(", ")});
    }
    // Every age and event is a figure of its own: the long cells wrap rather than being cut.
    attribution_->resizeColumnToContents(0);
    attribution_->resizeColumnToContents(1);
    attribution_->setColumnWidth(2, attribution_->fontMetrics().horizontalAdvance("00 (0000), 00 (0000),"));
    attribution_->resizeRowsToContents();

    const bool historical = r.mode == AnalysisMode::Historical;
    worstTitle_->setVisible(historical);
    worstYears_->setVisible(historical);
    if (historical) {
        const std::vector<StartYearOutcome> worst = r.worstStartYears(10);
        worstYears_->setRowCount(static_cast<int>(worst.size()));
        for (std::size_t k = 0; k < worst.size(); ++k) {
            const StartYearOutcome& y = worst[k];
            setRow(worstYears_, static_cast<int>(k),
                   {QString::number(y.year),
                    y.verdict.success ? QString("succeeded")
                                      : QString("money ran out at age %1").arg(static_cast<int>(y.verdict.failure_age)),
                    money(y.ending_net_worth)});
        }
        worstYears_->resizeColumnsToContents();
    }
    exportButton_->setEnabled(true);
    ratesButton_->setEnabled(true);
}

std::optional<std::filesystem::path> AnalysisWindow::chooseCsvTarget(const QString& title) {
    const QString chosen = shell_.fileChooser().saveFile(
        this, title, {"Comma-delimited Files (*.CSV *.csv)", "All Files (*)"}, shell_.dialogDirectory());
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
    if (!writeTextAtomically(target, percentilesCsv(*result_), &error))
        shell_.prompt().message(writeFailureText(target, error), "FILE ERROR", Icon::Error);
}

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
    QProgressDialog progress("Writing the rates of every run...", "Cancel", 0, result_->runs, this);
    progress.setWindowTitle("Export Rates");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    std::atomic<bool> stop{false};
    AnalysisOptions o = analysedOptions_;
    o.cancel = &stop;
    o.progress = [&](int done, int total) {
        // Every few runs, so the dialog stays live without slowing the runs down.
        if (done % 32 != 0 && done != total)
            return;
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
    if (!file.commit())
        shell_.prompt().message(writeFailureText(target, file.error()), "FILE ERROR", Icon::Error);
}

} // namespace ovalune::app
