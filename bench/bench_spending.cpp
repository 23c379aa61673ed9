// What can the plan spend: the spending solver on the largest scenario, 10,000 runs a step, on one
// thread and on two. The counters say how many steps and projections the search made.

#include "bench/largest_analysis.h"
#include "core/analysis/spending_solver.h"

#include <benchmark/benchmark.h>

using namespace ovalune;

namespace {

void BM_SolveSpending(benchmark::State& state) {
    const LargestAnalysis a(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RecordingPrompt prompt;
        const std::optional<SpendingSolution> r = solveSpending(a.scenario, a.options, 0.9, prompt);
        if (!r) {
            state.SkipWithError("the solver did not run");
            break;
        }
        state.counters["steps"] = r->steps;
        state.counters["projections"] = r->runs_made;
        state.counters["multiplier"] = r->multiplier;
    }
}
BENCHMARK(BM_SolveSpending)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
