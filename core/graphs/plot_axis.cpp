/*
 * Picks a round step for a value range and lists its ticks: plotAxis snaps the ends outward to
 * multiples of the step, and ticks() counts those multiples from low to high.
 */
#include "core/graphs/plot_axis.h"

#include "core/text/format.h"

#include <cmath>

namespace ovalune::graphs {

std::vector<double> PlotAxis::ticks() const {
    std::vector<double> out;
    if (!(step > 0))
        return out;
    // Counted, not added up, so a tick on 0 is exactly 0.
    const long first = std::lround(low / step);
    const long last = std::lround(high / step);
    for (long k = first; k <= last && out.size() < 1000; ++k)
        out.push_back(static_cast<double>(k) * step);
    return out;
}

PlotAxis plotAxis(double low, double high, int steps) {
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    if (high < low)
        std::swap(low, high);
    if (high - low < 1e-9) {
        const double pad = std::max(1.0, std::fabs(high) * 0.1);
        low -= pad;
        high += pad;
    }
    const double raw = (high - low) / std::max(1, steps);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // The smallest of 1, 2, 5 or 10 times the power that covers raw: 0 .. 1234 in 5 steps gives
    // raw 246.8 and power 100, so step 500 and an axis of 0 .. 1500.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

std::string shortMoney(double v) {
    const double a = std::fabs(v);
    const char* sign = v < 0 ? "-" : "";
    struct Unit {
        double size;
        const char* suffix;
    };
    for (const Unit u : {Unit{1e9, "B"}, Unit{1e6, "M"}, Unit{1e3, "k"}}) {
        if (a >= u.size) {
            const double x = a / u.size;
            // One decimal only below 10 units and away from a whole number: 1.5e6 gives "$1.5M",
            // 2.02e6 gives "$2M", 12000 gives "$12k".
            return strFormat("$%s%.*f%s", sign, x < 10 && std::fabs(x - std::round(x)) > 0.05 ? 1 : 0, x, u.suffix);
        }
    }
    return strFormat("$%s%.0f", sign, a);
}

} // namespace ovalune::graphs
