// Plan analysis: 10,000 random-rate runs of the largest scenario, on one thread and on two.

#include "bench/largest_analysis.h"

#include <benchmark/benchmark.h>

using namespace ovalune;

namespace {

void BM_AnalysisRandomRuns(benchmark::State& state) {
    const LargestAnalysis a(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RecordingPrompt prompt;
        const std::optional<AnalysisResult> r = runAnalysis(a.scenario, a.options, prompt);
        if (!r)
            state.SkipWithError("the analysis did not run");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AnalysisRandomRuns)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
