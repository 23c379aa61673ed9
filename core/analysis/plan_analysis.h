#pragma once
// Plan analysis: the projection run many times with no files and no text, on worker threads, and what
// the runs say together (success rate, net-worth bands by age, when and where the money runs out).
//
// A run SUCCEEDS when its savings accounts can always pay what is drawn on them (the engine never had to
// overdraw an investment account because every savings account was empty) and its net worth is at or
// above 0 at every recorded age up to and including the end age. Otherwise it fails, and its failure age
// is the first whole age at which either happened.

#include "core/analysis/returns_table.h"
#include "core/engine/projection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovalune {

enum class AnalysisMode { RandomAccounts, RandomGroups, Historical };

inline constexpr int kDefaultAnalysisRuns = 10000;
inline constexpr int kMaxAnalysisRuns = 500000;
inline constexpr std::array<int, 5> kBandPercents{5, 25, 50, 75, 95};
using Bands = std::array<float, kBandPercents.size()>;

inline constexpr int kExactPercentileRuns = 20000;

struct AnalysisOptions {
    AnalysisMode mode = AnalysisMode::RandomAccounts;
    int runs = kDefaultAnalysisRuns; // random modes; a historical analysis runs every start year it can
    uint64_t seed = 1;
    int threads = 1;

    // Historical sequences: the table, and each account's class by account ID or by group; an account
    // with neither keeps its own rate.
    const ReturnsTable* returns = nullptr;
    std::map<int, ClassChoice> account_class;
    std::map<int, ClassChoice> group_class;
    // Each start year's own inflation beside its returns. Returns replayed from history with the plan's
    // fixed inflation mis-state what the money earned after prices (the 1970s' returns came with 7 to 13 %
    // inflation), so history's inflation is the default; only historical sequences read it.
    bool historical_inflation = true;
    // Every amount of the result in the start age's dollars: each run's by its own inflation (a
    // historical sequence's with historical inflation, else the plan's own), so the bands are
    // percentiles of what each run's money would buy.
    bool todays_dollars = false;
    // Random rates keyed by the name of the account (or group) and the age instead of drawn in sequence:
    // plans analysed side by side with one seed then give accounts of the same name the same rates, so a
    // difference in their success comes from the plans, not from the draws.
    bool draws_by_name = false;

    // Today, for a scenario counted from the birthday.
    Date today;

    // Up to this many runs the percentiles are exact, from every run's net worth at every age (at most
    // 100 ages x 4 bytes a run). Beyond it memory stays as it is whatever the number of runs: each age's
    // net worth is counted in a histogram whose bins are 1/256 of a power of two wide, and a percentile
    // is read from it to within that width (0.4 %), never outside the lowest and highest value seen.
    int exact_percentile_runs = kExactPercentileRuns;

    // Told, from the worker threads, how many runs have finished of how many; each count is told once
    // and the last is the whole, but counts from different threads may arrive out of order.
    std::function<void(int done, int total)> progress;
    // Another thread sets it to stop the analysis: no further run starts, and nothing is returned or
    // reported (a cancel is the user's own choice, not a failure).
    const std::atomic<bool>* cancel = nullptr;
};

// The seed of run `index` of an analysis seeded with `seed`: the same whichever thread runs it.
uint32_t runSeed(uint64_t seed, uint64_t index);

// The net worth of one age over many runs, counted in bins 1/256 of a power of two wide (one bin holds
// every value between -1 and 1): the same counts whatever order the values arrive in, from any thread.
class NetWorthHistogram {
public:
    explicit NetWorthHistogram(int rows);
    void add(int row, float value);
    // The bands of one row, by the rule of percentile() applied to the histogram's bins; NaN when empty.
    Bands bands(int row) const;

    static constexpr int kMantissaBins = 256;
    static constexpr int kExponents = 50; // 2^50 is above any amount a run carries on with
    static constexpr int kBins = 2 * kExponents * kMantissaBins + 1;
    static int binOf(float value);
    static double binLow(int bin);
    static double binHigh(int bin);

private:
    int rows_;
    std::vector<std::atomic<uint32_t>> counts_;
    std::vector<std::atomic<uint32_t>> low_, high_; // order keys of each row's lowest and highest value
    double orderStatistic(int row, uint64_t rank, uint64_t total) const;
};

// The p-th percentile (0..100) of `values` by linear interpolation between closest ranks: with the values
// sorted as x[0] <= ... <= x[n-1] and h = (n-1)p/100, it is x[floor h] + (h - floor h)(x[floor h + 1] -
// x[floor h]). The spreadsheet PERCENTILE (inclusive) rule. Reorders `values`; NaN for no values.
float percentile(std::vector<float>& values, double p);
// All of kBandPercents at once, in O(n) per band.
Bands percentileBands(std::vector<float>& values);

// How one run ended.
struct RunVerdict {
    bool success = true;
    float failure_age = 0; // whole age; only when !success
};
RunVerdict judgeRun(const ProjectionResults& r);

// Across failing runs: the liquid account that ran dry first on the way to the failure (of the savings
// accounts holding nothing at the end of the failure year, the one whose last fall from a positive
// balance to 0 or below came earliest; on a tie the one drawn on first), the ages at which it ran dry,
// and the events that took money from it in that year.
struct AccountAttribution {
    int position = -1;                       // in the run's account order; -1: no account ran dry
    std::string name;                        // "(none: debts exceeded what was owned)" for -1
    int runs = 0;                            // failing runs in which it ran dry first
    std::vector<std::pair<int, int>> ages;   // (whole age, runs), by age
    std::vector<std::pair<std::string, int>> events; // (event, runs in which it took from the account that year)
};

struct StartYearOutcome {
    int year = 0;
    RunVerdict verdict;
    float ending_net_worth = 0;
    float lowest_net_worth = 0;
};

// How one run went, kept for every run so any run can be picked out and opened again.
struct RunOutcome {
    RunVerdict verdict;
    float ending_net_worth = 0;
    float lowest_net_worth = 0; // at any recorded age
    // What the savings could not pay and an investment account was overdrawn by instead, summed over the run.
    float shortfall = 0;
};
// Worse first: a run that failed before one that failed later or not at all, then the lower ending net worth.
bool worseOutcome(const RunOutcome& a, const RunOutcome& b);

// What ended failing runs at the age they failed. A run fails either because its savings could not pay
// (the savings accounts emptied in that year, or when all were already empty the last one to empty) or
// because its net worth fell below 0 (the accounts below 0 and the debts then). A run may name several.
struct FailureCause {
    enum class Kind { SavingsCouldNotPay, AccountBelowZero, Debts, NetWorthBelowZero };
    Kind kind = Kind::SavingsCouldNotPay;
    int position = -1;                               // the account, for the first two kinds
    std::string name;                                // the account's name, or what the kind says
    int runs = 0;                                    // failing runs it ended
    std::vector<std::pair<int, int>> ages;           // (failure age, runs), by age
    std::vector<std::pair<std::string, int>> events; // (event, runs in which it drew on the account that year)
};
// What the cause is, in words: "could not pay", "below $0" ...
std::string failureCauseText(const FailureCause& c);

// An account whose planned rate is more than half a point from the mean of what the runs give it: the
// reason "Plan as entered" can lie above or below the bands.
struct RateGap {
    std::string account;
    float planned = 0;
    float mean = 0;
    std::string source; // "its random range 0 to 10 %", "stocks 1928-2024" ...
};

struct AnalysisResult {
    AnalysisMode mode = AnalysisMode::RandomAccounts;
    uint64_t seed = 0;
    int runs = 0;
    int successes = 0;
    double successRate() const { return runs > 0 ? static_cast<double>(successes) / runs : 0.0; }

    std::vector<float> ages; // recorded ages of the rows, the end age last
    std::vector<float> planned_net_worth; // by row: the plan as it stands, with its own rates
    std::vector<Bands> net_worth_bands; // by row
    bool exact_percentiles = true;      // false: read from the histograms (more runs than exact_percentile_runs)
    Bands ending_net_worth{};
    std::vector<std::pair<int, int>> failure_ages; // (whole age, failing runs), by age
    std::vector<AccountAttribution> attribution;   // most runs first
    std::vector<FailureCause> failure_causes;      // most runs first
    std::vector<RunOutcome> run_outcomes;          // by run index (historical: by start year)
    // The plan as entered, judged by the same rule.
    RunVerdict planned_verdict;
    float end_age = 0;
    // False when every run was bound to be the plan as entered: no account has a random range (or its
    // group none), or in a historical analysis no account follows a class and inflation is the plan's.
    bool runs_vary = true;
    std::vector<RateGap> rate_gaps;
    // Of the failing runs whose savings could not pay: how many, and the median of what went unpaid.
    int shortfall_runs = 0;
    float median_shortfall = 0;
    // Runs still funded (not failed at or before the row's whole age), as a share of all runs, by row.
    // At the end age it is the success rate.
    std::vector<double> funded_share;
    // Run indexes worst first, by worseOutcome.
    std::vector<int> runsWorstFirst() const;
    // Historical sequences: every start year in year order; worstStartYears() picks the worst.
    std::vector<StartYearOutcome> start_years;
    std::vector<StartYearOutcome> worstStartYears(std::size_t n) const;
    // The deterministic run's account order, and each account's class in a historical analysis.
    std::vector<std::string> account_names;
    std::vector<ClassChoice> account_classes;
    int first_start_year = 0, last_start_year = 0;
    // The amounts are in the dollars of this whole age (the start age), not each age's own.
    bool todays_dollars = false;
    float dollars_age = 0;
};

// The net-worth percentiles by age as comma-separated text: "age,p5,p25,p50,p75,p95", then one row per
// recorded age (the age with one decimal, amounts with two).
std::string percentilesCsv(const AnalysisResult& r);

// The rates each run of the analysis `options` describes grows every account by, as comma-separated text
// given to `write` in pieces: "run,age,NAME,..." (for historical sequences "start_year,age,NAME,...", the
// account names in the runs' order, quoted when they hold a comma or a quote), then one line per run and
// recorded age, rates in percent with two decimals. The runs are made again, one after another, exactly
// as runAnalysis makes them (run i seeded from the seed and i), so nothing is held but one run.
// Returns false, having said why through `prompt`, when the plan cannot be run, and false without a
// word when `cancel` was set.
bool writeDrawnRates(const Scenario& s, const AnalysisOptions& options, const std::function<void(std::string_view)>& write,
                     Prompt& prompt);

// The runs of an analysis made one at a time, each judged as runAnalysis judges it, on copies of the
// plan whose amounts differ (the spending solver makes the same draws at many spending levels). The plan
// is checked and projected once by prepare(); each thread then makes its runs with a Worker of its own.
class AnalysisRuns {
public:
    // Nothing (having said why through `prompt`) when runAnalysis would refuse the plan.
    static std::unique_ptr<AnalysisRuns> prepare(const Scenario& s, const AnalysisOptions& options, Prompt& prompt);
    ~AnalysisRuns();
    int runs() const;
    int firstStartYear() const; // historical sequences; 0 otherwise
    // The plan as it stands, projected once.
    const ProjectionResults& baseline() const;

    class Worker {
    public:
        explicit Worker(const AnalysisRuns& runs);
        ~Worker();
        // Run `index` of `s` (the prepared plan with other amounts); nothing when the run stopped.
        std::optional<RunVerdict> judge(const Scenario& s, int index);

    private:
        struct State;
        std::unique_ptr<State> st_;
    };

private:
    struct Impl;
    explicit AnalysisRuns(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// One comma-separated row per run, in run order. Historical sequences:
// "start_year,outcome,failure_age,lowest_net_worth,ending_net_worth"; random rates the same with "run"
// (numbered from 1) first. failure_age is empty for a run that succeeded.
std::string runOutcomesCsv(const AnalysisResult& r);

// Makes run `index` (0-based) of the analysis `options` describes again, as a full projection with the
// output `output` asks for (a list, a results stream): the same seed, start year and rates as in the
// analysis, so its numbers equal that run's bit for bit. `s` is copied; `run` keeps the results.
// Returns false, having said why through `prompt`, when the plan cannot be run or the index is out of range.
bool replayRun(const Scenario& s, const AnalysisOptions& options, int index, const RunOptions& output,
               ProjectionRun& run, Prompt& prompt);

// Runs the analysis of `s` (which is not changed). The plan is first projected once as it stands: a
// scenario the projection refuses is reported through `prompt` and nothing is returned, and so is a run
// that stops on the way (amounts out of reach) or a historical table too short for the plan. A cancelled
// analysis returns nothing and says nothing.
std::optional<AnalysisResult> runAnalysis(const Scenario& s, const AnalysisOptions& options, Prompt& prompt);

} // namespace ovalune
