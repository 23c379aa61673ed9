#include "app/window/link_features.h"

#include "app/calculators/effective_rate_dialog.h"
#include "app/frame/feature_links.h"
#include "app/frame/shell.h"
#include "app/graphs/graph_commands.h"
#include "app/graphs/graph_window.h"
#include "app/printing/print_commands.h"
#include "app/results/mortgage_schedule_window.h"

namespace ovalune::app {

void linkFeatures(Shell& shell, FeatureLinks& links) {
    links.showCurves = [&shell](const std::filesystem::path& file, QWidget* from) -> QWidget* {
        return showCurvesWindow(shell, file, from);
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
