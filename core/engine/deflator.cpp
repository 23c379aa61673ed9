/*
 * Turns yearly inflation rates into cumulative price factors and divides later amounts by them.
 * ofPlan builds those rates from the header rate and the Fundamentals events' amount2, the same
 * field processEvent puts in force as inflation. The free functions build and shorten the wording
 * shown beside amounts.
 */
#include "core/engine/deflator.h"

#include "core/text/format.h"

#include <cctype>
#include <cmath>

namespace ovalune {

// factors_ already holds 1.0 from its member initializer, so entry k+1 is entry k times (1 +
// rates[k]/100): rates {2, 3} give {1, 1.02, 1.0506}.
Deflator::Deflator(float startAge, const std::vector<double>& rates) : start_(std::trunc(startAge)) {
    factors_.reserve(rates.size() + 1);
    for (double r : rates)
        factors_.push_back(factors_.back() * (1.0 + r / 100.0));
    if (!rates.empty())
        last_rate_ = rates.back();
}

Deflator Deflator::ofPlan(const Scenario& s) {
    // A rate change takes effect at the first whole age at or past its own age, and holds until the next.
    const float start = std::trunc(s.header.start_age);
    const int years = std::max(0, wholeYears(s.header.end_age) - wholeYears(start) + 1);
    std::vector<double> rates;
    rates.reserve(static_cast<std::size_t>(years));
    for (int k = 0; k < years; ++k) {
        const float age = start + static_cast<float>(k);
        float rate = s.header.inflation_rate;
        float since = -1.0e9f;
        for (int i = 0; i < s.eventCount(); ++i) {
            const ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
            // The latest change in force wins. Because of >=, a later event at the same age
            // overrides an earlier one.
            if (e.kind == EventKind::Fundamentals && e.start_age <= age && e.start_age >= since) {
                rate = e.amount2;
                since = e.start_age;
            }
        }
        rates.push_back(static_cast<double>(rate));
    }
    return Deflator(start, rates);
}

double Deflator::factor(float age) const {
    const int k = wholeYears(age) - wholeYears(start_);
    if (k <= 0)
        return 1.0;
    const auto last = static_cast<int>(factors_.size()) - 1;
    if (k <= last)
        return factors_[static_cast<std::size_t>(k)];
    // Past the table the last rate compounds: with rates {2, 3}, k = 4 gives 1.0506 × 1.03².
    return factors_.back() * std::pow(1.0 + last_rate_ / 100.0, k - last);
}

namespace {
constexpr const char* kTodaysWords = "in today's dollars";
} // namespace

std::string dollarsLabel(bool todays, float startAge) {
    return todays ? strFormat("%s (age %d)", kTodaysWords, wholeYears(startAge))
                  : "in each year's own dollars";
}

std::string briefDollarsLabel(const std::string& label) {
    const std::string words = kTodaysWords;
    // rfind at position 0 is a prefix test, so "in today's dollars (age 55)" becomes "today's (age
    // 55)" and any other label comes back unchanged.
    return label.rfind(words, 0) == 0 ? "today's" + label.substr(words.size()) : label;
}

std::string dollarsHeading(bool todays, float startAge) {
    return dollarsHeading(dollarsLabel(todays, startAge));
}

std::string dollarsHeading(std::string label) {
    if (!label.empty())
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return label;
}

} // namespace ovalune
