#pragma once
// What one feature opens of another's. Features never include each other: the program, as it is put
// together, fills in each link with the window of the feature that owns it (linkFeatures), and the
// feature that needs the window calls the link. A link left empty is a feature this program was built
// without; what would use it does nothing.

#include "app/frame/print_service.h"

#include <filesystem>
#include <functional>
#include <string>

class QLineEdit;
class QWidget;

namespace ovalune {
struct ScenarioEvent;
}

namespace ovalune::app {

struct FeatureLinks {
    // Graphs: a calculator's curve file in a graph window beside `from`, which it outlives.
    std::function<QWidget*(const std::filesystem::path& file, QWidget* from)> showCurves;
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
