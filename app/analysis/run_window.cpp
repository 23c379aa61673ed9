#include "app/analysis/run_window.h"

#include "app/analysis/analysis_charts.h"
#include "app/frame/shell.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/analysis/analysis_text.h"
#include "core/output/narrative.h"
#include "core/text/format.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <sstream>

namespace ovalune::app {

RunWindow::RunWindow(Shell& shell, const Scenario& s, const AnalysisOptions& options, const AnalysisResult& result,
                     int index, const QString& label, QWidget* parent)
    : QDialog(parent), run_(std::make_unique<ProjectionRun>()), verdict_(new QLabel(this)), chart_(new PlotView(this)),
      schedule_(new QPlainTextEdit(this)) {
    setWindowTitle(label);
    setObjectName("AnalysisRunWindow");
    setAttribute(Qt::WA_DeleteOnClose, true);

    // The schedule as a saved results file holds it, with each year's rates and withdrawals; no working
    // file is written.
    std::ostringstream text;
    RunOptions o;
    o.output_mode = kOutputResultsFile;
    o.saving_results = true;
    o.results_stream = &text;
    o.work_files = false;
    o.show_details = true;
    o.prompt = &shell.prompt();
    o.narrative = [](Scenario& sc, std::ostream& os) { WriteScenarioNarrative(sc, os); };
    ok_ = replayRun(s, options, index, o, *run_, shell.prompt());

    verdict_->setWordWrap(true);
    verdict_->setTextFormat(Qt::PlainText);
    schedule_->setReadOnly(true);
    schedule_->setLineWrapMode(QPlainTextEdit::NoWrap);
    schedule_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (ok_) {
        const ProjectionResults& r = run_->results();
        verdict_->setText(QString::fromUtf8(openedRunText(r).c_str()));
        schedule_->setPlainText(latin1(text.str()));
        // Opened where the money ran out: the year that failed is what the person came to read.
        if (const RunVerdict v = judgeRun(r); !v.success) {
            const QTextCursor at = schedule_->document()->find(
                QRegularExpression(QString("^%1\\.0 ").arg(static_cast<int>(v.failure_age))));
            if (!at.isNull()) {
                QTextCursor c = at;
                c.movePosition(QTextCursor::StartOfBlock);
                schedule_->setTextCursor(c);
                schedule_->centerCursor();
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
        for (std::size_t row = 0; row < result.ages.size() && static_cast<int>(row) <= r.last_row; ++row) {
            plot.x.push_back(result.ages[row]);
            mine.y.push_back(r.year_results[row][col_net_worth]);
            savings.y.push_back(r.year_results[row][col_investment] + r.year_results[row][col_tax_free] +
                                r.year_results[row][col_retirement]);
            median.y.push_back(result.net_worth_bands[row][2]);
            planned.y.push_back(result.planned_net_worth[row]);
        }
        plot.lines = {median, planned, mine, savings};
        chart_->setPlot(std::move(plot));
    } else {
        verdict_->setText("This run could not be made again.");
    }

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(chart_);
    split->addWidget(schedule_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto* close = plainButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(verdict_);
    layout->addWidget(split, 1);
    layout->addLayout(buttonRow({}, {close}));
    resize(900, 640);
    keepOnScreen(this);
}

RunWindow::~RunWindow() = default;

const ProjectionResults& RunWindow::results() const { return run_->results(); }

QString RunWindow::scheduleText() const { return schedule_->toPlainText(); }

} // namespace ovalune::app
