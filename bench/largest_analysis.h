#pragma once
// What the analysis and spending benchmarks time alike: 10,000 random-rate runs of the largest
// scenario, on as many threads as the benchmark's argument says.

#include "bench/largest_scenario.h"
#include "core/analysis/plan_analysis.h"

namespace ovalune {

struct LargestAnalysis {
    explicit LargestAnalysis(int threads) {
        options.mode = AnalysisMode::RandomAccounts;
        options.runs = 10000;
        options.threads = threads;
    }

    Scenario scenario = largestScenario();
    AnalysisOptions options;
};

} // namespace ovalune
