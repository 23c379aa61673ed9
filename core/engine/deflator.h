#pragma once
// Today's dollars: what an amount at a later age is worth at the start age. The factor of age a is the
// product of (1 + inflation in force) over the years from the start age to a - 1, so an amount the plan
// raises with inflation every year keeps one value in today's dollars.

#include "core/model/scenario.h"

#include <string>
#include <vector>

namespace ovalune {

class Deflator {
public:
    // No inflation: every factor is 1.
    Deflator() = default;
    // `rates[k]` (percent) is the inflation of the year that starts at whole age startAge + k.
    Deflator(float startAge, const std::vector<double>& rates);
    // The plan's own path: the header's rate, replaced from each rate change's age on, as the projection
    // takes them (a run given other inflation, such as a historical sequence's, needs its own rates).
    static Deflator ofPlan(const Scenario& s);

    // The whole start age the factors count from.
    float startAge() const { return start_; }
    // The factor of an age (1 at and before the start age; past the last rate known, the last rate goes on).
    double factor(float age) const;
    float today(float nominal, float age) const { return static_cast<float>(static_cast<double>(nominal) / factor(age)); }

private:
    float start_ = 0;
    std::vector<double> factors_{1.0}; // factors_[k]: whole age start_ + k
    double last_rate_ = 0;
};

// What the amounts of a view are, for its heading or axis: "in today's dollars (age 55)" when they were
// divided by the deflator of their age, else "in each year's own dollars".
std::string dollarsLabel(bool todays, float startAge);
// A label dollarsLabel gave, brief where room is short: "today's (age 55)" (the other stays as it is).
std::string briefDollarsLabel(const std::string& label);
// The same as a line of its own, at the head of a panel or a report: "In today's dollars (age 55)".
std::string dollarsHeading(bool todays, float startAge);
// A label dollarsLabel gave, as such a line.
std::string dollarsHeading(std::string label);
// Beside every switch to today's dollars.
inline constexpr const char* kTodaysDollarsNote =
    "Shows every amount in the start age's dollars: each divided by the rise in prices since the start age, "
    "by the plan's own inflation (with historical inflation, by each start year's own). Stored files, "
    "exports and the results schedule stay in each year's own dollars.";
// Beside the main window's switch: which views follow it, and what stays in future dollars.
inline constexpr const char* kTodaysDollarsViewNote =
    "Shows the charts, the graph windows of the last projection, the summary panel and the Net Worth report "
    "in the start age's dollars: each amount divided by the rise in prices since the start age, by the "
    "plan's own inflation. The results schedule, the other reports, the scenario file, saved graphs and "
    "exported results stay in future (each year's own) dollars.";

} // namespace ovalune
