/*
 * Replays one run of an analysis and shows it in a window that deletes itself on close: a verdict,
 * a chart of the run's net worth beside the analysis's median and the plan as entered, and the
 * run's year-by-year list. The constructor does everything in order. replayRun fills schedule_ and
 * run_, then the verdict, chart and list position are read from run_'s results. results and
 * scheduleText then read what that replay left.
 */
#include "app/analysis/run_window.h"

#include "app/analysis/analysis_charts.h"
#include "app/frame/feature_links.h"
#include "app/frame/shell.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/analysis/analysis_text.h"
#include "core/output/narrative.h"
#include "core/text/format.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ovalune::app {

// index picks which of the analysis's runs is replayed, with the same options.
RunWindow::RunWindow(Shell& shell, const Scenario& s, const AnalysisOptions& options,
                     const AnalysisResult& result, int index, const QString& label, QWidget* parent)
    : QDialog(parent), run_(std::make_unique<ProjectionRun>()), ui_{.verdictLabel = new QLabel(this),
                                                                    .chart = new PlotView(this)},
      charts_(new QTabWidget(this)) {
    setWindowTitle(label);
    setObjectName("AnalysisRunWindow");
    // Qt deletes the window when it is closed, and run_ and schedule_ go with it.
    setAttribute(Qt::WA_DeleteOnClose, true);

    // The list the Results tab shows, with each year's rates and withdrawals; no working file is written.
    RunOptions o;
    o.output_mode = kOutputList;
    o.list = &schedule_;
    o.work_files = false;
    o.show_details = true;
    o.prompt = &shell.prompt();
    o.narrative = [](Scenario& sc, std::ostream& os) { WriteScenarioNarrative(sc, os); };
    // beginRun before the replay, then endRun or cancelRun after it: the list is finished only
    // when the replay succeeded.
    schedule_.beginRun();
    ok_ = replayRun(s, options, index, o, *run_, shell.prompt());
    if (ok_)
        schedule_.endRun();
    else
        schedule_.cancelRun();

    ui_.verdictLabel->setWordWrap(true);
    ui_.verdictLabel->setTextFormat(Qt::PlainText);
    // The shell may offer no list maker. Then there is no list, and the jump to the failing year
    // is skipped.
    if (shell.links().scheduleList)
        ui_.resultsList = qobject_cast<QAbstractItemView*>(shell.links().scheduleList(&schedule_, this));
    if (ok_) {
        const ProjectionResults& r = run_->results();
        std::string said = openedRunText(r);
        // History's returns mean one thing with history's prices and another with the plan's.
        if (options.mode == AnalysisMode::Historical)
            said += "\nReplayed with " + inflationUsedText(options) + ".";
        ui_.verdictLabel->setText(QString::fromUtf8(said.c_str()));
        // Opened where the money ran out: the year that failed is what the person came to read.
        if (const RunVerdict v = judgeRun(r); !v.success && ui_.resultsList) {
            // Matches the list line that starts, after any spaces, with the failure age as a whole
            // number followed by ".0". For example, a failure at 83.4 looks for "83.0 ". Only the
            // first matching line is selected.
            const QRegularExpression failed(QString("^\\s*%1\\.0\\s").arg(static_cast<int>(v.failure_age)));
            const std::vector<std::string>& lines = schedule_.lines();
            for (std::size_t row = 0; row < lines.size(); ++row)
                if (failed.match(latin1(lines[row])).hasMatch()) {
                    const QModelIndex at = schedule_.index(static_cast<int>(row));
                    ui_.resultsList->setCurrentIndex(at);
                    ui_.resultsList->scrollTo(at, QAbstractItemView::PositionAtCenter);
                    break;
                }
        }

        PlotView::Plot plot;
        plot.title = "Net worth of this run by age";
        plot.x_title = "Age";
        PlotView::Line mine{"This run", {}, QColor(0, 0, 0), 2.5, false};
        PlotView::Line median{"Median of all runs", {}, chart_colors::kMedian, 1.5, false};
        PlotView::Line planned{"Plan as entered", {}, chart_colors::kPlan, 2, true};
        // The savings alone: a run fails when they cannot pay, which can come while other assets still hold value.
        PlotView::Line savings{"This run's savings accounts", {}, QColor(0, 158, 115), 2, false};
        // Rows stop at the shorter of the analysis's ages and the run's last row, so both result
        // sets are read only where each has rows.
        for (std::size_t row = 0; row < result.ages.size() && static_cast<int>(row) <= r.last_row; ++row) {
            plot.x.push_back(result.ages[row]);
            mine.y.push_back(r.year_results[row][col_net_worth]);
            savings.y.push_back(r.year_results[row][col_investment] + r.year_results[row][col_tax_free] +
                                r.year_results[row][col_retirement]);
            median.y.push_back(result.net_worth_bands[row][2]);
            planned.y.push_back(result.planned_net_worth[row]);
        }
        plot.lines = {median, planned, mine, savings};
        ui_.chart->setPlot(std::move(plot));
        if (shell.links().runCharts)
            ui_.runCharts = shell.links().runCharts(s, r, this);
    } else {
        // With no replay, the chart is left empty and the list shows whatever schedule_ holds
        // after cancelRun.
        ui_.verdictLabel->setText("This run could not be made again.");
    }

    charts_->addTab(ui_.chart, "Beside the &Analysis");
    if (ui_.runCharts)
        charts_->addTab(ui_.runCharts, "&Charts of This Run");
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(charts_);
    if (ui_.resultsList)
        split->addWidget(ui_.resultsList);
    // Neither pane can be dragged shut.
    split->setChildrenCollapsible(false);
    // The years of the list are what explain a failure; the chart needs less to be read.
    split->setSizes({300, 380});
    auto* close = plainButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.verdictLabel);
    layout->addWidget(split, 1);
    layout->addLayout(buttonRow({}, {close}));
    resize(960, 700);
    keepOnScreen(this);
}

RunWindow::~RunWindow() = default;

// Reads run_ whether or not the replay succeeded.
const ProjectionResults& RunWindow::results() const { return run_->results(); }

// The list as plain text: each line converted through latin1 and ended by a newline.
QString RunWindow::scheduleText() const {
    QString text;
    for (const std::string& line : schedule_.lines())
        text += latin1(line) + '\n';
    return text;
}

} // namespace ovalune::app
