#pragma once
// A finished projection as the charts see it.

#include "core/engine/deflator.h"
#include "core/engine/results.h"
#include "core/graphs/graph_types.h"
#include "core/model/date_time.h"
#include "core/model/scenario.h"

#include <array>
#include <string>

namespace ovalune::graphs {

// The three lines under a single graph: "File: ", "Date: ", "Time: ", each replaced by the report
// options' title text when its switch is on (the same lines a run writes at the head of its plot file).
std::array<std::string, 3> graphHeaderLines(const Scenario& s, const Date& today, const TimeOfDay& now);

// Rows 0 .. last_row of the run (the closing row included), the balances in the run's account order
// with the names and groups the run copied, the scenario's group names and the per-age values.
GraphData graphDataFromResults(const ProjectionResults& r, const Scenario& s,
                               const std::array<std::string, 3>& header);

// Every amount of `data` divided by the deflator of its age (the rows, the balances and the per-age
// values), and the label that says so.
void toTodaysDollars(GraphData& data, const Deflator& deflator);

// What a view shows of `data`: with `todays` off, `data` as it is; on, its amounts in the start age's
// dollars by `deflator`. A chart whose inflation is not known (a saved file of another plan, no
// `deflator`) keeps its amounts and says they are each year's own; curves over periods rather than ages
// are left alone.
GraphData inDollars(GraphData data, bool todays, const Deflator* deflator);

} // namespace ovalune::graphs
