#pragma once
// What one feature opens of another's. Features never include each other: the program, as it is put
// together, fills in each link with the window of the feature that owns it (linkFeatures), and the
// feature that needs the window calls the link. A link left empty is a feature this program was built
// without; what would use it does nothing.

#include "app/frame/print_service.h"

#include <filesystem>
#include <functional>
#include <string>

class QAbstractItemModel;
class QLineEdit;
class QWidget;

namespace ovalune {
struct ProjectionResults;
struct Scenario;
struct ScenarioEvent;
} // namespace ovalune

namespace ovalune::app {

struct FeatureLinks {
    // Graphs: a calculator's curve file in a graph window beside `from`, which it outlives.
    std::function<QWidget*(const std::filesystem::path& file, QWidget* from)> showCurves;
    // Graphs: the charts of a finished run `r` of `s` inside `parent`, with a chooser of the graph tabs' kinds.
    std::function<QWidget*(const Scenario& s, const ProjectionResults& r, QWidget* parent)> runCharts;
    // Results: a schedule's lines (a ScheduleModel) listed inside `parent` as the Results tab lists them.
    std::function<QWidget*(QAbstractItemModel* schedule, QWidget* parent)> scheduleList;
    // Calculators: the effective-rate calculator over `over`; its result goes into `rateField`.
    std::function<void(QWidget* over, QLineEdit* rateField)> effectiveRate;
    // Results: the amortisation schedule of a mortgage as its editor holds it, modal over `over`.
    std::function<void(const ScenarioEvent& mortgage, QWidget* over)> mortgageSchedule;
    // Printing: the budget copy's pages, a mortgage schedule's pages, the results saved as a PDF.
    std::function<PageProducer()> budgetPages;
    std::function<PageProducer(const std::string& description)> mortgageSchedulePages;
    std::function<void(QWidget* parent)> saveResultsAsPdf;
};

} // namespace ovalune::app
