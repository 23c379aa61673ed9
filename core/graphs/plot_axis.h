#pragma once
// A plain value axis for the analysis charts: round steps (1, 2 or 5 times a power of ten) that cover
// the values, and short labels a person reads at a glance ("$1.5M", "$250k", "80 %").

#include <string>
#include <vector>

namespace ovalune::graphs {

struct PlotAxis {
    double low = 0, high = 1, step = 1;
    std::vector<double> ticks() const;
};

// The axis over [low, high] with about `steps` steps; a range of one value is widened around it, and a
// range that holds 0 keeps a tick on 0.
PlotAxis plotAxis(double low, double high, int steps);

// "$0", "$950", "$12k", "$250k", "$1.5M", "$-2.3M", "$1.2B": three figures at most, for axis ticks.
std::string shortMoney(double v);

} // namespace ovalune::graphs
