/*
 * Runs the spending solver for the analysis window and shows its answer. The panel gets the
 * window's settings through a callback, copies the plan and any returns table into a job, and
 * hands the job to a BackgroundRun on a worker thread. When the run ends, solveDone shows the
 * answer's lines, gives the solution to the curve view, and enables Apply only for a found
 * multiplier other than 1.0. Apply scales the shell's scenario and reports the edit. Solve, Cancel
 * and the target box are switched together, so only one search runs at a time.
 */
#include "app/analysis/spending_panel.h"

#include "app/frame/shell.h"
#include "app/qt/dialog_kit.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ovalune::app {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
} // namespace

SpendingCurveView::SpendingCurveView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills its whole rectangle with white first, so Qt does not need to clear the
    // background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Passing nothing leaves only the title and empty axes on the next paint; update() schedules that
// repaint.
void SpendingCurveView::setSolution(std::optional<SpendingSolution> s) {
    solution_ = std::move(s);
    update();
}

void SpendingCurveView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();
    p.setPen(Qt::black);
    p.drawText(QRect(0, 2, width(), line), Qt::AlignHCenter, kSpendingCurveTitle);
    // Only left and top of this rectangle are read. The left edge leaves room for the widest
    // success label, "100 %", plus a gap, and the top sits below the title line.
    const QRect plot(fm.horizontalAdvance("100 %") + 14, line + 10, 0, 0);
    const int left = plot.left(), top = plot.top();
    // The right edge leaves half of the widest spending label, so a label centred on the last tick
    // still fits. The bottom leaves two lines: one for the tick labels and one for the axis title.
    const int right = width() - fm.horizontalAdvance("120.0 %") / 2 - 8;
    const int bottom = height() - 2 * line - 8;
    // When the plot would be narrower or shorter than 40 pixels, only the white background and the
    // title are drawn.
    if (right - left < 40 || bottom - top < 40)
        return;
    // The x range starts at 0.8..1.2 and widens to cover every multiplier in the curve. For
    // example, multipliers 0.6 and 1.1 give lo 0.6 and hi 1.2. Because lo ≤ 0.8 and hi ≥ 1.2, hi −
    // lo is at least 0.4, so xOf never divides by zero.
    double lo = 0.8, hi = 1.2;
    if (solution_)
        for (const auto& [m, rate] : solution_->curve) {
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
    const auto xOf = [&](double m) { return left + (m - lo) / (hi - lo) * (right - left); };
    // A rate of 0 maps to the bottom and 1 to the top. For example, with top 30 and bottom 130, a
    // rate of 0.5 lands at 80.
    const auto yOf = [&](double rate) { return bottom - rate * (bottom - top); };

    // The success axis in quarters, the spending axis in five steps.
    p.setPen(QColor(200, 200, 200));
    for (int k = 0; k <= 4; ++k)
        p.drawLine(QPointF(left, yOf(k / 4.0)), QPointF(right, yOf(k / 4.0)));
    p.setPen(Qt::black);
    p.drawLine(left, top, left, bottom);
    p.drawLine(left, bottom, right, bottom);
    // Success labels are right-aligned against the axis and centred on their grid lines. Spending
    // ticks fall at lo + (hi − lo)·k/4, so the range 0.8..1.2 gives 0.8, 0.9, 1.0, 1.1 and 1.2,
    // each label centred under its tick.
    for (int k = 0; k <= 4; ++k) {
        const QString t = qs(successShareText(k / 4.0));
        p.drawText(QPointF(left - 6 - fm.horizontalAdvance(t), yOf(k / 4.0) + fm.ascent() / 2.0 - 1), t);
        const double m = lo + (hi - lo) * k / 4.0;
        const QString s = qs(spendingShareText(m));
        p.drawLine(QPointF(xOf(m), bottom), QPointF(xOf(m), bottom + 4));
        p.drawText(QPointF(xOf(m) - fm.horizontalAdvance(s) / 2.0, bottom + 4 + fm.ascent()), s);
    }
    p.drawText(QRect(left, bottom + line + 6, right - left, line), Qt::AlignHCenter,
               "Spending, as a share of the planned withdrawals");
    // Without a solution the panel shows only the axes and their labels.
    if (!solution_)
        return;
    const SpendingSolution& s = *solution_;
    // The target across, the answer down.
    QPen dashed(QColor(200, 0, 0), 1, Qt::DashLine);
    // The target line is drawn for any solution; the green answer line is drawn only when the
    // search found a multiplier.
    p.setPen(dashed);
    p.drawLine(QPointF(left, yOf(s.target_rate)), QPointF(right, yOf(s.target_rate)));
    if (s.outcome == SpendingOutcome::Found) {
        p.setPen(QPen(QColor(0, 140, 0), 1, Qt::DashLine));
        p.drawLine(QPointF(xOf(s.multiplier), top), QPointF(xOf(s.multiplier), bottom));
    }
    // Points are joined in the order the solution's curve lists them. An empty curve leaves the
    // path empty and draws nothing.
    QPainterPath path;
    for (std::size_t k = 0; k < s.curve.size(); ++k) {
        const QPointF pt(xOf(s.curve[k].first), yOf(s.curve[k].second));
        if (k == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.setPen(QPen(QColor(0, 0, 200), 2));
    p.drawPath(path);
    // The brush is set only after the path is drawn, so the line stays unfilled while the dots are
    // filled.
    p.setBrush(QColor(0, 0, 200));
    for (const auto& [m, rate] : s.curve)
        p.drawEllipse(QPointF(xOf(m), yOf(rate)), 3, 3);
}

// The designated initialisers follow the Widgets field order. ui_ is declared before background_,
// so the progress bar already exists when background_ is built with it. Every finished run is
// delivered to solveDone.
SpendingPanel::SpendingPanel(Shell& shell, std::function<std::optional<AnalysisOptions>()> options,
                             QWidget* parent)
    : QWidget(parent), shell_(shell),
      options_(std::move(options)), ui_{.targetBox = new QDoubleSpinBox(this),
                                        .solveButton = plainButton("&Solve", this),
                                        .cancelButton = plainButton("Cancel", this),
                                        .applyButton = plainButton("&Apply to Plan...", this),
                                        .progressBar = new QProgressBar(this),
                                        .answerText = new QPlainTextEdit(this),
                                        .curveView = new SpendingCurveView(this)},
      background_(ui_.progressBar, [this](BackgroundRun<SpendingSolution>::Outcome outcome) {
          solveDone(std::move(outcome));
      }) {
    setObjectName("SpendingPanel");
    // The box holds a percentage from 1 to 100 with one decimal; solve divides it by 100, so the
    // default 90 becomes a target of 0.9.
    ui_.targetBox->setRange(1, 100);
    ui_.targetBox->setDecimals(1);
    ui_.targetBox->setValue(90);
    ui_.targetBox->setSuffix(" %");
    auto* label = new QLabel("Tar&get success rate:", this);
    label->setBuddy(ui_.targetBox);
    ui_.cancelButton->setEnabled(false);
    ui_.applyButton->setEnabled(false);
    // The bar starts at 0 out of 1, which shows as empty until a search reports progress.
    ui_.progressBar->setRange(0, 1);
    ui_.progressBar->setValue(0);
    // The answer scrolls within its own box rather than being cut when the window is short.
    ui_.answerText->setReadOnly(true);
    // The minimum height fits seven lines of text plus 12 pixels of frame.
    ui_.answerText->setMinimumHeight(ui_.answerText->fontMetrics().lineSpacing() * 7 + 12);
    ui_.answerText->setPlainText(
        "The largest spending whose success rate reaches the target: every withdrawal (plain, smart "
        "and budget) scaled by one multiplier, the same runs made at every step, with the settings above.");
    ui_.curveView->setMinimumSize(280, 150);

    // The progress on a line of its own, so the panel stays narrow enough for a small screen.
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(ui_.targetBox);
    row->addStretch(1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(ui_.solveButton);
    progressRow->addWidget(ui_.cancelButton);
    progressRow->addWidget(ui_.progressBar, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(progressRow);
    layout->addWidget(ui_.answerText);
    layout->addWidget(ui_.curveView, 1);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    applyRow->addWidget(ui_.applyButton);
    layout->addLayout(applyRow);

    // The bool results of solve and apply are not needed by the buttons and are dropped.
    connect(ui_.solveButton, &QPushButton::clicked, this, [this] { solve(); });
    connect(ui_.cancelButton, &QPushButton::clicked, this, &SpendingPanel::cancel);
    connect(ui_.applyButton, &QPushButton::clicked, this, [this] { apply(); });
}

// The run is stopped in the destructor's body, which runs before any member or child widget is
// destroyed, so the search and solveDone never meet a half-destroyed panel.
SpendingPanel::~SpendingPanel() { background_.stop(); }

// Returns false without change while a search runs or when the window refuses its settings.
// Otherwise it clears the old answer and curve, disables Apply, and returns whatever start()
// reports.
bool SpendingPanel::solve() {
    if (running())
        return false;
    std::optional<AnalysisOptions> o = options_();
    if (!o)
        return false;
    // The search keeps its own table: the window may load another while it runs.
    std::optional<ReturnsTable> table;
    // The job gets its own copy of the window's table rather than the pointer in the options.
    if (o->returns)
        table = *o->returns;
    // The solver gets the run's cancel flag and progress, so Cancel and the progress bar reach it.
    o->cancel = background_.cancelFlag();
    o->progress = background_.progress();
    const double target = ui_.targetBox->value() / 100.0;
    // The plan is copied so that edits made while the search runs do not reach it.
    Scenario copy = shell_.scenario();
    solution_.reset();
    ui_.curveView->setSolution(std::nullopt);
    ui_.applyButton->setEnabled(false);
    ui_.answerText->setPlainText("Searching...");
    setRunning(true);
    // The lambda is mutable because it sets opts.returns on its own copy of the options.
    return background_.start([copy = std::move(copy), opts = *o, table = std::move(table), target](
                                 Prompt& prompt) mutable {
        // Pointed at here, where the table has reached the thread that keeps it.
        if (table)
            opts.returns = &*table;
        return solveSpending(copy, opts, target, prompt);
    });
}

void SpendingPanel::cancel() { background_.cancel(); }

void SpendingPanel::setRunning(bool on) {
    ui_.solveButton->setEnabled(!on);
    ui_.targetBox->setEnabled(!on);
    ui_.cancelButton->setEnabled(on);
}

void SpendingPanel::solveDone(BackgroundRun<SpendingSolution>::Outcome outcome) {
    // The buttons are reset before any branch, so a cancelled, failed or finished search all leave
    // Solve available again.
    setRunning(false);
    if (outcome.cancelled) {
        ui_.answerText->setPlainText("The search was cancelled; no answer is shown.");
    } else if (outcome.result) {
        solution_ = std::move(outcome.result);
        QStringList lines;
        for (const std::string& l : spendingSolutionLines(*solution_))
            lines << qs(l);
        ui_.answerText->setPlainText(lines.join('\n'));
        ui_.curveView->setSolution(solution_);
        // A multiplier of exactly 1.0 would leave the plan as it is, so Apply stays disabled for
        // it.
        ui_.applyButton->setEnabled(solution_->outcome == SpendingOutcome::Found &&
                                    solution_->multiplier != 1.0);
    } else {
        ui_.answerText->setPlainText("The search did not run.");
        // When there is no result and no cancel, the messages the run collected are shown through
        // the shell's prompt.
        background_.showMessages(shell_.prompt());
    }
    // Emitted after every outcome, whether cancelled, answered or failed.
    emit solveEnded();
}

// Refuses when there is no found answer, and when the person answers anything but Yes.
bool SpendingPanel::apply() {
    if (!solution_ || solution_->outcome != SpendingOutcome::Found)
        return false;
    if (shell_.prompt().question(applySpendingQuestion(*solution_), kApplySpendingCaption, Buttons::YesNo) !=
        Answer::Yes)
        return false;
    // Scales the shell's own scenario in place, then reports the edit to the shell.
    scaleSpending(shell_.scenario(), solution_->multiplier);
    shell_.scenarioEdited();
    // The answer was the old plan's; the plan it describes is gone.
    ui_.applyButton->setEnabled(false);
    // Applying the same answer twice would compound it; for example, 0.9 twice would give 0.81 of
    // the original withdrawals.
    ui_.answerText->appendPlainText("Applied to the plan: its withdrawals are now at " +
                                    qs(spendingShareText(solution_->multiplier)) + " of what they were.");
    return true;
}

} // namespace ovalune::app
