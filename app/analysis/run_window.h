#pragma once
// One run of an analysis opened on its own: made again from its seed or start year with the rates the
// analysis gave it and shown as a whole projection: the Results list of its years (with each year's
// rates and withdrawals), the charts the graph tabs offer, and its net worth beside the plan as entered
// and the analysis' median, so a person can see year by year why it failed.

#include "app/frame/schedule_model.h"
#include "core/analysis/plan_analysis.h"

#include <QDialog>

#include <memory>

class QAbstractItemView;
class QLabel;
class QTabWidget;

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
    // The Results list's lines, one a line.
    QString scheduleText() const;
    const ScheduleModel& schedule() const { return schedule_; }
    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QLabel* verdictLabel = nullptr;
        PlotView* chart = nullptr;
        // The Results list and the charts of the run with their chooser (empty when the program was
        // built without the feature that draws them).
        QAbstractItemView* resultsList = nullptr;
        QWidget* runCharts = nullptr;
    };
    const Widgets& widgets() const { return ui_; }

private:
    std::unique_ptr<ProjectionRun> run_;
    ScheduleModel schedule_;
    bool ok_ = false;
    Widgets ui_;
    QTabWidget* charts_;
};

} // namespace ovalune::app
