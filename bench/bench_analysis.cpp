// Plan analysis: 10,000 random-rate runs of the largest scenario, on one thread and on two.

#include "bench/largest_scenario.h"
#include "core/analysis/plan_analysis.h"

#include <benchmark/benchmark.h>

using namespace ovalune;

namespace {

void BM_AnalysisRandomRuns(benchmark::State& state) {
    const Scenario base = largestScenario();
    AnalysisOptions o;
    o.mode = AnalysisMode::RandomAccounts;
    o.runs = 10000;
    o.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RecordingPrompt prompt;
        const std::optional<AnalysisResult> r = runAnalysis(base, o, prompt);
        if (!r)
            state.SkipWithError("the analysis did not run");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AnalysisRandomRuns)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
