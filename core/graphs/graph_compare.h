#pragma once
// Several saved projections on one chart: one series (net worth by default) of each file as a curve of
// its own, labelled with the file's name, over the ages every file holds. The result is a curves
// GraphData, so the ordinary drawing, legend and read-out serve it.

#include "core/graphs/graph_types.h"

#include <string>
#include <vector>

namespace ovalune::graphs {

inline constexpr int kMaxComparedFiles = 4;

// One series a compared file can give: a column of its age lines, or an account's balance by name.
struct CompareSeries {
    std::string label;
    int column = 6;      // 1..19; 0 when `account` names the series
    std::string account; // an account's name
};

struct ComparedFile {
    std::string name; // shown in the legend
    GraphData data;
};

// Net worth first, then the other columns of the charts, then every account name any file holds.
std::vector<CompareSeries> compareSeriesChoices(const std::vector<ComparedFile>& files);

// The overlay: rows are the whole ages present in every file, in order; a file without the chosen
// account gives 0 for it. Empty rows when the files share no age.
GraphData compareGraphData(const std::vector<ComparedFile>& files, const CompareSeries& series);

} // namespace ovalune::graphs
