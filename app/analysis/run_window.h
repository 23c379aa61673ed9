#pragma once
// One run of an analysis opened on its own: made again from its seed or start year with the rates the
// analysis gave it, shown as the year-by-year schedule (with each year's rates and withdrawals) and a
// chart of its net worth beside the plan as entered and the analysis' median, so a person can see why
// it failed.

#include "core/analysis/plan_analysis.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;

namespace ovalune::app {

class PlotView;
class Shell;

class RunWindow : public QDialog {
    Q_OBJECT
public:
    // `index` is the run's index in `result`, which `s` and `options` made. Refused runs are said through
    // the shell's prompt; `ok()` tells whether the run was made.
    RunWindow(Shell& shell, const Scenario& s, const AnalysisOptions& options, const AnalysisResult& result, int index,
              const QString& label, QWidget* parent = nullptr);
    ~RunWindow() override;

    bool ok() const { return ok_; }
    const ProjectionResults& results() const;
    QString scheduleText() const;
    QLabel* verdictLabel() const { return verdict_; }
    PlotView* chart() const { return chart_; }

private:
    std::unique_ptr<ProjectionRun> run_;
    bool ok_ = false;
    QLabel* verdict_;
    PlotView* chart_;
    QPlainTextEdit* schedule_;
};

} // namespace ovalune::app
