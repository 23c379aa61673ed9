// The largest scenario the tables hold: 150 events, 50 accounts, 99 ages.

#include "bench/largest_scenario.h"
#include "core/engine/projection.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace ovalune;

namespace {

// state.range(0): 1 = detailed results and account lines on (the longest schedule), 0 = as a plain save.
void BM_ProjectionWithAllFiles(benchmark::State& state) {
    const Scenario base = largestScenario();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ovalune_bench";
    std::filesystem::create_directories(dir);
    RecordingPrompt prompt;
    RunOptions o;
    o.prompt = &prompt;
    o.workdir = dir;
    o.output_mode = kOutputResultsFile;
    o.saving_results = true;
    o.results_path = dir / "bench.sch";
    o.show_details = state.range(0) == 1;
    o.show_accounts = state.range(0) == 1;
    o.random_mode = RandomMode::PerAccount;
    ProjectionRun run(1);
    for (auto _ : state) {
        Scenario s = base;
        benchmark::DoNotOptimize(run.runProjection(s, o));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProjectionWithAllFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ProjectionInMemory(benchmark::State& state) {
    const Scenario base = largestScenario();
    RecordingPrompt prompt;
    RunOptions o;
    o.prompt = &prompt;
    o.work_files = false;
    o.keep_log = false;
    o.random_mode = RandomMode::PerAccount;
    ProjectionRun run(1);
    for (auto _ : state) {
        Scenario s = base;
        benchmark::DoNotOptimize(run.runProjection(s, o));
    }
}
BENCHMARK(BM_ProjectionInMemory)->Unit(benchmark::kMicrosecond);

// What each run of a plan analysis costs: numbers only, no files, no text.
void BM_ProjectionNumbersOnly(benchmark::State& state) {
    const Scenario base = largestScenario();
    RecordingPrompt prompt;
    RunOptions o;
    o.prompt = &prompt;
    o.numbers_only = true;
    o.random_mode = RandomMode::PerAccount;
    // As in an analysis: the plan is checked once, before its runs.
    o.input_checked = true;
    ProjectionRun run(1);
    for (auto _ : state) {
        Scenario s = base;
        benchmark::DoNotOptimize(run.runProjection(s, o));
    }
}
BENCHMARK(BM_ProjectionNumbersOnly)->Unit(benchmark::kMicrosecond);

} // namespace
