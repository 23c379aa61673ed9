#pragma once
// Graph files read back into a chart: the plot-information file a projection leaves ("plotinf01.tmp"),
// a saved copy of it (*.KVP), and the curve files of the refinance and trade-off calculators ("ref.tmp",
// "trade.tmp"). All of them come from outside the program once they are on disk, so every count and
// number is checked before it is used and anything else is refused with a "FILE ERROR" refusal.
//
// Also the "Save Graphs" copy of the plot-information file into a file the user chose.

#include "core/graphs/graph_types.h"
#include "core/interaction/prompt.h"
#include "core/validation/refusal.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ovalune::graphs {

inline constexpr const char* kPlotFileName = "plotinf01.tmp";

// A plot file holds at most one row per result row of a run (the recorded ages and the closing row).
inline constexpr int kMaxPlotRows = 100;
inline constexpr int kMaxPlotAccounts = 50;
// A curve file holds 1..10 curves; the refinance chart of a 50-year term has 151 points, the trade-off
// chart of 100 periods 102.
inline constexpr int kMaxCurves = 10;
inline constexpr int kMaxCurvePoints = 200;
// The largest real plot file (100 rows of 50 balances and 20 columns) is near 150 kB; a scenario path in
// a header line can reach the system's path limit.
inline constexpr std::size_t kMaxGraphFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxGraphLineChars = 8192;

inline constexpr const char* kRefinanceCurvesTitle = "Refinance";
inline constexpr const char* kTradeOffCurvesTitle = "Trade-Off Analysis";

struct GraphFileRead {
    MaybeRefusal refusal; // set when the file was refused; `data` is then empty
    GraphData data;
    // False when the file ends with "Done" before all the rows its count line announces (the file of a
    // run made while a zoom was marked, or a copy that stopped there): the rows present are kept, and
    // the group lines when they follow. A file that simply stops without "Done" is refused, since it was
    // cut off while being written.
    bool complete = true;
    bool ok() const { return !refusal.has_value(); }
};

// Reads a plot, KVP, ref.tmp or trade.tmp file; `name` is how messages call the file.
GraphFileRead readGraphFile(const std::filesystem::path& file);
GraphFileRead readGraphBytes(std::string_view bytes, const std::string& name = "The graph file");

// Save Graphs: copies the plot-information file `plotFile` to `target`, asking before an existing file
// is replaced. The target appears only once the whole copy succeeded, so a refused or failed copy
// leaves an existing target as it was and no partial new file. True when the file was written.
bool saveGraphs(const std::filesystem::path& plotFile, const std::filesystem::path& target, Prompt& prompt);

} // namespace ovalune::graphs
