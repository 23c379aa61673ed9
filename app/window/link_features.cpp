#include "app/window/link_features.h"

#include "app/calculators/effective_rate_dialog.h"
#include "app/frame/feature_links.h"
#include "app/frame/shell.h"
#include "app/graphs/graph_commands.h"
#include "app/graphs/graph_window.h"
#include "app/graphs/run_charts.h"
#include "app/printing/print_commands.h"
#include "app/results/mortgage_schedule_window.h"
#include "app/results/results_pane.h"
#include "app/results/schedule_delegate.h"

namespace ovalune::app {

void linkFeatures(Shell& shell, FeatureLinks& links) {
    links.showCurves = [&shell](const std::filesystem::path& file, QWidget* from) -> QWidget* {
        return showCurvesWindow(shell, file, from);
    };
    links.runCharts = [&shell](const Scenario& s, const ProjectionResults& r, QWidget* parent) -> QWidget* {
        return new RunCharts(shell, s, r, parent);
    };
    links.scheduleList = [&shell](QAbstractItemModel* schedule, QWidget* parent) -> QWidget* {
        auto* view = new ScheduleView(parent);
        view->setModel(schedule);
        view->setItemDelegate(new ScheduleDelegate(shell, view->header(), view));
        return view;
    };
    links.effectiveRate = [&shell](QWidget* over, QLineEdit* rateField) {
        openEffectiveRateCalculator(shell, over, rateField);
    };
    links.mortgageSchedule = [&shell](const ScenarioEvent& mortgage, QWidget* over) {
        MortgageScheduleWindow w(shell, mortgage, shell.scenario().header.start_age, over);
        w.usePrintService();
        w.exec();
    };
    links.budgetPages = [&shell] { return budgetPages(shell); };
    links.mortgageSchedulePages = [&shell](const std::string& description) {
        return mortgageSchedulePages(shell, description);
    };
    links.saveResultsAsPdf = [&shell](QWidget* parent) { saveResultsAsPdf(shell, parent); };
}

} // namespace ovalune::app
