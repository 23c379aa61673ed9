/*
 * Runs many projections of one plan and sums up how they turned out. preparePlan projects the plan
 * once to check it and to fix its rows, accounts and run count; for a historical analysis it also
 * fixes the start years and each account's asset class. runAnalysis then spreads the runs over
 * worker threads. Each run writes its net worth into a NetWorthStore, its outcome into its own
 * slot of the result, and its failure details into a per-thread Tally. The tallies are merged only
 * after every thread has joined. Each run's seed depends only on the analysis seed and the run
 * index, so replayRun, writeDrawnRates and AnalysisRuns::Worker reproduce the same run.
 */
#include "core/analysis/plan_analysis.h"

#include "core/engine/deflator.h"
#include "core/text/format.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace ovalune {

namespace {

// The SplitMix64 mixing step. Nearby inputs such as run indexes 1, 2 and 3 give 64-bit outputs
// with no visible relation, and the same input always gives the same output.
uint64_t splitmix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The savings kinds a failure can be traced to. Kinds are stored as int16_t in the results, hence
// the casts.
bool isLiquid(int16_t kind) {
    return kind == static_cast<int16_t>(AccountKind::InvestmentSavings) ||
           kind == static_cast<int16_t>(AccountKind::TaxFreeSavings) ||
           kind == static_cast<int16_t>(AccountKind::RetirementSavings);
}

// Interpolated percentile of [base, last), which it reorders.
float percentileIn(float* base, float* last, double p) {
    // Linear interpolation between closest ranks, with h = (n-1)·p/100. Example: n = 5 and p = 90
    // give h = 3.6 and k = 3, so the result is the 4th smallest value plus 0.6 of the gap to the
    // 5th smallest.
    const std::size_t n = static_cast<std::size_t>(last - base);
    // An empty range gives NaN rather than reading base[0].
    if (n == 0)
        return std::numeric_limits<float>::quiet_NaN();
    const double h = static_cast<double>(n - 1) * p / 100.0;
    const auto k = static_cast<std::size_t>(std::floor(h));
    std::nth_element(base, base + k, last);
    const double lo = static_cast<double>(base[k]);
    // Happens when p is 100 or n is 1: there is no upper neighbour to blend toward.
    if (k + 1 >= n)
        return static_cast<float>(lo);
    // After nth_element every element past k is at least base[k], so their minimum is the next
    // value in order, found without a full sort.
    const double hi = static_cast<double>(*std::min_element(base + k + 1, last));
    return static_cast<float>(lo + (h - static_cast<double>(k)) * (hi - lo));
}

// Each percentileIn call reorders the range again, but nth_element only permutes it, so every band
// is taken from the same values.
Bands bandsOf(float* first, float* last) {
    Bands b{};
    for (std::size_t k = 0; k < kBandPercents.size(); ++k)
        b[k] = percentileIn(first, last, kBandPercents[k]);
    return b;
}

// An attribution slot is the dry account's position + 1; slot 0 counts failed runs where
// firstDryAccount found none (position -1). An event slot is the event index + 1.
constexpr int kAttributionSlots = kMaxAccounts + 1; // slot 0: no account ran dry
constexpr int kEventSlots = kMaxEvents + 1;         // slot 0: the year's taxes and penalties
// Causes of failure: a savings account that could not pay (0..kMaxAccounts-1), an account below 0
// (kMaxAccounts + position), the debts, and a net worth below 0 with neither.
constexpr int kCauseBelowZero = kMaxAccounts;
// Cause layout: savings positions take 0..kMaxAccounts-1; accounts below 0 take
// kMaxAccounts..2·kMaxAccounts-1; debts are at 2·kMaxAccounts and net worth one past it. That
// makes 2·kMaxAccounts + 2 slots in all.
constexpr int kCauseDebts = 2 * kMaxAccounts;
constexpr int kCauseNetWorth = kCauseDebts + 1;
constexpr int kCauseSlots = kCauseNetWorth + 1;

// What one worker gathers; merged after all runs, so every total is the same whatever thread ran what.
struct Tally {
    int successes = 0;
    // Failed runs counted by whole failure age (wholeAgeSlot).
    std::vector<int> failure_age = std::vector<int>(kAgeSlots, 0);
    std::vector<int> dry_runs = std::vector<int>(kAttributionSlots, 0);
    // Flattened [attribution slot][age] table, indexed slot·kAgeSlots + age. dry_event and the
    // cause tables below are laid out the same way with their own widths.
    std::vector<int> dry_age = std::vector<int>(kAttributionSlots * kAgeSlots, 0);
    std::vector<int> dry_event = std::vector<int>(kAttributionSlots * kEventSlots, 0);
    std::vector<int> cause_runs = std::vector<int>(kCauseSlots, 0);
    std::vector<int> cause_age = std::vector<int>(kCauseSlots * kAgeSlots, 0);
    std::vector<int> cause_event = std::vector<int>(kCauseSlots * kEventSlots, 0);
    // The first run (by index) that stopped, with what it told its prompt.
    int stopped_run = -1;
    // Only the first call the stopped run made to its RecordingPrompt, or an empty Call when it
    // made none.
    RecordingPrompt::Call stopped_call;
};

// Truncates toward zero and clamps into the table. Example: 64.9 → slot 64; negative ages → slot
// 0; ages past the table → the last slot.
int wholeAgeSlot(float age) { return std::clamp(static_cast<int>(std::trunc(age)), 0, kAgeSlots - 1); }

// A key that orders floats as their values do, for keeping the lowest and highest with atomics.
uint32_t orderKey(float v) {
    // Negative floats have every bit flipped; non-negative ones get the sign bit set. Unsigned
    // comparison of the keys then matches float order: -2 < -1 < -0 < 0 < 1.
    const auto bits = std::bit_cast<uint32_t>(v);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}
// Undoes orderKey. A set top bit marks a non-negative value, whose sign bit is cleared again; any
// other key came from a negative value and is flipped back.
float fromOrderKey(uint32_t key) {
    return std::bit_cast<float>((key & 0x80000000u) ? key & 0x7FFFFFFFu : ~key);
}

} // namespace

// counts_ holds rows × kBins atomic counters in one flat array. low_ starts at the largest key and
// high_ at the smallest, so the first add to a row replaces both.
NetWorthHistogram::NetWorthHistogram(int rows)
    : rows_(rows), counts_(static_cast<std::size_t>(rows) * kBins), low_(static_cast<std::size_t>(rows)),
      high_(static_cast<std::size_t>(rows)) {
    for (auto& k : low_)
        k.store(0xFFFFFFFFu, std::memory_order_relaxed);
    for (auto& k : high_)
        k.store(0, std::memory_order_relaxed);
}

// Log-scaled bins mirrored around a centre bin. Magnitudes below 1, and NaN (the comparison
// fails), go to the centre. Otherwise the IEEE exponent and the top 8 mantissa bits choose the
// bin. Example: 3.0 is 1.5·2^1, so exponent 1 and mantissa 128 give k = kMantissaBins + 128 and
// bin center + 1 + k.
int NetWorthHistogram::binOf(float value) {
    constexpr int center = kExponents * kMantissaBins;
    const float m = std::fabs(value);
    if (!(m >= 1.0f))
        return center;
    const auto bits = std::bit_cast<uint32_t>(m);
    int exponent = static_cast<int>(bits >> 23) - 127;
    int mantissa = static_cast<int>((bits >> 15) & 0xFFu);
    // Every magnitude at or beyond 2^kExponents falls into the outermost bin on its side.
    if (exponent >= kExponents) {
        exponent = kExponents - 1;
        mantissa = kMantissaBins - 1;
    }
    const int k = exponent * kMantissaBins + mantissa;
    // Negative values sit k + 1 bins below the centre and positive values k + 1 above it, so
    // ±value land in mirrored bins.
    return value < 0.0f ? center - 1 - k : center + 1 + k;
}

namespace {
// The magnitudes a bin k places away from the middle covers: [2^e (1 + j/256), 2^e (1 + (j+1)/256)).
double magnitudeEdge(int k) {
    // Example: k = kMantissaBins + 128 gives 2^1 · 1.5 = 3.0, the low edge of the bin that holds
    // 3.0.
    return std::ldexp(1.0 + static_cast<double>(k % NetWorthHistogram::kMantissaBins) /
                                NetWorthHistogram::kMantissaBins,
                      k / NetWorthHistogram::kMantissaBins);
}
} // namespace

// The centre bin spans (-1, 1). A positive bin's low edge is the edge at its own offset. A
// negative bin's low end is its larger magnitude, the edge one offset further out.
double NetWorthHistogram::binLow(int bin) {
    constexpr int center = kExponents * kMantissaBins;
    if (bin == center)
        return -1.0;
    return bin > center ? magnitudeEdge(bin - center - 1) : -magnitudeEdge(center - bin);
}

// Mirrors binLow: a positive bin ends at the next edge, and a negative bin ends at the smaller
// magnitude's edge.
double NetWorthHistogram::binHigh(int bin) {
    constexpr int center = kExponents * kMantissaBins;
    if (bin == center)
        return 1.0;
    return bin > center ? magnitudeEdge(bin - center) : -magnitudeEdge(center - 1 - bin);
}

// Safe to call from many threads at once: each counter increment is atomic, so counts are exact
// once the threads join. The two CAS loops keep the row's lowest and highest keys. A failed
// compare_exchange_weak reloads `seen`, so a loop stops as soon as the stored key is already at or
// beyond this one.
void NetWorthHistogram::add(int row, float value) {
    const auto r = static_cast<std::size_t>(row);
    counts_[r * kBins + static_cast<std::size_t>(binOf(value))].fetch_add(1, std::memory_order_relaxed);
    const uint32_t key = orderKey(value);
    uint32_t seen = low_[r].load(std::memory_order_relaxed);
    while (key < seen && !low_[r].compare_exchange_weak(seen, key, std::memory_order_relaxed)) {
    }
    seen = high_[r].load(std::memory_order_relaxed);
    while (key > seen && !high_[r].compare_exchange_weak(seen, key, std::memory_order_relaxed)) {
    }
}

// The value of rank `rank` (0-based) of `total`: spread evenly over the bin that holds it, and never
// outside the row's lowest and highest value.
double NetWorthHistogram::orderStatistic(int row, uint64_t rank, uint64_t total) const {
    // The first and last ranks return the exact extremes that add kept, so the 0th and 100th
    // percentiles are exact.
    const double low = static_cast<double>(fromOrderKey(low_[static_cast<std::size_t>(row)].load()));
    const double high = static_cast<double>(fromOrderKey(high_[static_cast<std::size_t>(row)].load()));
    if (rank == 0)
        return low;
    if (rank + 1 >= total)
        return high;
    // Walks the running count to the bin holding `rank`. Within that bin the c values are taken as
    // evenly spread at the middles of their shares. Example: c = 4 and rank - before = 1 give f =
    // 0.375, a value 37.5% of the way across the bin.
    const std::size_t base = static_cast<std::size_t>(row) * kBins;
    uint64_t before = 0;
    for (int b = 0; b < kBins; ++b) {
        const uint64_t c = counts_[base + static_cast<std::size_t>(b)].load(std::memory_order_relaxed);
        if (rank < before + c) {
            const double f = (static_cast<double>(rank - before) + 0.5) / static_cast<double>(c);
            const double v = binLow(b) + f * (binHigh(b) - binLow(b));
            return std::clamp(v, low, high);
        }
        before += c;
    }
    // Reached only if the counts sum to less than rank + 1.
    return high;
}

// Same interpolation as percentileIn, with order statistics estimated from the histogram. Example:
// total 1000 and p = 10 give h = 99.9, so the band is rank 99 plus 0.9 of the gap to rank 100. An
// empty row gives NaN in every band.
Bands NetWorthHistogram::bands(int row) const {
    Bands out{};
    uint64_t total = 0;
    const std::size_t base = static_cast<std::size_t>(row) * kBins;
    for (int b = 0; b < kBins; ++b)
        total += counts_[base + static_cast<std::size_t>(b)].load(std::memory_order_relaxed);
    for (std::size_t k = 0; k < kBandPercents.size(); ++k) {
        if (total == 0) {
            out[k] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        const double h = static_cast<double>(total - 1) * kBandPercents[k] / 100.0;
        const auto i = static_cast<uint64_t>(std::floor(h));
        const double lo = orderStatistic(row, i, total);
        const double hi = i + 1 < total ? orderStatistic(row, i + 1, total) : lo;
        out[k] = static_cast<float>(lo + (h - static_cast<double>(i)) * (hi - lo));
    }
    return out;
}

// The seed of run `index`: the index is mixed on its own, XORed with the analysis seed, mixed
// again, and the top 32 bits kept. Every entry point that repeats a run must derive it this way to
// get the same draws.
uint32_t runSeed(uint64_t seed, uint64_t index) {
    return static_cast<uint32_t>(splitmix64(seed ^ splitmix64(index + 1)) >> 32);
}

// Reorders the caller's vector.
float percentile(std::vector<float>& values, double p) {
    return percentileIn(values.data(), values.data() + values.size(), p);
}

Bands percentileBands(std::vector<float>& values) { return bandsOf(values.data(), values.data() + values.size()); }

// A run fails at the earlier of two ages: the age the liquid-depleted flag gives, or the whole age
// of the first recorded row with net worth below 0. Infinity stands for "neither", so std::min
// works when only one exists. Example: a depleted flag at 82 and a first negative row at 85.0 give
// failure at 82.
RunVerdict judgeRun(const ProjectionResults& r) {
    RunVerdict v;
    float age = std::numeric_limits<float>::infinity();
    if (r.red_flags.liquid_depleted)
        age = r.red_flags.liquid_depleted_age;
    // Bounded by both last_row and the array size, so the scan never leaves year_results.
    for (int row = 0; row <= r.last_row && row < kResultRows; ++row) {
        const YearResult& y = r.year_results[static_cast<std::size_t>(row)];
        if (y[col_net_worth] < 0.0f) {
            age = std::min(age, std::trunc(y[col_age]));
            break;
        }
    }
    if (std::isfinite(age)) {
        v.success = false;
        v.failure_age = age;
    }
    return v;
}

// Works on a copy. Failed runs come before successes, earlier failures first, then lower ending
// net worth; the stable sort keeps start-year order among equals. The same order as worseOutcome.
std::vector<StartYearOutcome> AnalysisResult::worstStartYears(std::size_t n) const {
    std::vector<StartYearOutcome> v = start_years;
    std::stable_sort(v.begin(), v.end(), [](const StartYearOutcome& a, const StartYearOutcome& b) {
        if (a.verdict.success != b.verdict.success)
            return !a.verdict.success;
        if (!a.verdict.success && a.verdict.failure_age != b.verdict.failure_age)
            return a.verdict.failure_age < b.verdict.failure_age;
        return a.ending_net_worth < b.ending_net_worth;
    });
    if (v.size() > n)
        v.resize(n);
    return v;
}

// A header "age,p…" with one column per band percent, then one line per recorded age: the age to 1
// decimal and each band to 2. The rows stop at the shorter of ages and net_worth_bands.
std::string percentilesCsv(const AnalysisResult& r) {
    std::string text = "age";
    for (int p : kBandPercents)
        text += strFormat(",p%d", p);
    text += "\n";
    for (std::size_t row = 0; row < r.ages.size() && row < r.net_worth_bands.size(); ++row) {
        appendFixed(text, static_cast<double>(r.ages[row]), 1);
        for (float v : r.net_worth_bands[row]) {
            text.push_back(',');
            appendFixed(text, static_cast<double>(v), 2);
        }
        text.push_back('\n');
    }
    return text;
}

namespace {

// The plan as it stands, projected once: it checks the input, and gives the runs' order of accounts and
// events, the rows every run fills, and what the runs of the chosen mode share.
struct Plan {
    // The copy the baseline projection was given. Account positions in every run's results index
    // its account records.
    Scenario sorted;
    // Held by pointer, so moving the Plan into an optional or into AnalysisRuns::Impl keeps the
    // same ProjectionRun and the results it holds.
    std::unique_ptr<ProjectionRun> baseline = std::make_unique<ProjectionRun>();
    // rows is the baseline's row count; a run counts as whole only if it fills exactly that many
    // rows.
    int rows = 0, nAcc = 0, runs = 0;
    float startAge = 0;
    bool historical = false;
    std::vector<std::pair<int, ClassChoice>> classes; // by account ID, the accounts not kept fixed
    std::vector<ClassChoice> account_classes;         // by position
};

// The baseline run reports to the caller's prompt, so a refused scenario is explained once, to the
// user. Any return other than 1 from runProjection ends the analysis here.
std::optional<Plan> preparePlan(const Scenario& s, const AnalysisOptions& options, Prompt& prompt) {
    Plan plan;
    plan.sorted = s;
    RunOptions base;
    base.numbers_only = true;
    base.prompt = &prompt;
    base.today = options.today;
    if (plan.baseline->runProjection(plan.sorted, base) != 1)
        return std::nullopt;
    const ProjectionResults& br = plan.baseline->results();
    plan.rows = br.last_row + 1;
    plan.nAcc = br.account_count;
    plan.startAge = br.record_start_age;
    // Caps the requested run count to 1..kMaxAnalysisRuns. A historical analysis replaces it below
    // with the number of start years.
    plan.runs = std::clamp(options.runs, 1, kMaxAnalysisRuns);
    // Historical sequences: each account's class, and the start years whose returns cover every growth
    // year of the plan (all rows but the closing one).
    plan.historical = options.mode == AnalysisMode::Historical;
    if (!plan.historical)
        return plan;
    const ReturnsTable* t = options.returns;
    // Every row but the closing one grows a year. Example: 31 rows need 30 years; a 100-year table
    // then gives 71 runs, starting at table indexes 0 to 70.
    const int years = plan.rows - 1;
    const int tableYears = t ? static_cast<int>(t->years.size()) : 0;
    if (!t || tableYears < years) {
        prompt.message(strFormat("The plan runs %d years; the returns table covers only %d.", years, tableYears),
                       "ANALYSIS ERROR", Icon::Error);
        return std::nullopt;
    }
    plan.runs = tableYears - years + 1;
    // An account's own class choice comes first, then its group's, else a default ClassChoice.
    // Only non-Fixed accounts go into `classes`, the list the account_rate hook searches.
    for (int i = 0; i < plan.nAcc; ++i) {
        const Account& a = plan.sorted.accounts.records[static_cast<std::size_t>(i)];
        ClassChoice c;
        if (auto it = options.account_class.find(a.account_id); it != options.account_class.end())
            c = it->second;
        else if (auto g = options.group_class.find(a.group); g != options.group_class.end())
            c = g->second;
        plan.account_classes.push_back(c);
        if (c.cls != AssetClass::Fixed)
            plan.classes.emplace_back(a.account_id, c);
    }
    return plan;
}

// The options of one worker's runs; `startIndex` (the run's start year as an index into the returns
// table) is read by the rate hooks as each run goes.
uint64_t nameKey(std::string_view prefix, const std::string& name) {
    // Prefixing "account:" or "group:" keeps an account and a group with the same name on
    // different keys.
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : std::string(prefix) + name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Draws of run `run` keyed by the name of the account or group drawn for and the age, so an account of the
// same name in another plan, analysed with the same seed, draws the same numbers.
std::function<uint32_t(int, int, int)> nameKeyedDraws(const Scenario& s, uint64_t seed, const int& run) {
    // Maps account IDs to name hashes; negative IDs are skipped, and unused IDs in the gaps keep
    // 0. Every group slot gets its own hash. The lambda holds `run` by reference, so it reads the
    // run index current at each draw: the caller must set it before each run and keep it alive
    // while the draws are made.
    std::vector<uint64_t> byId;
    for (int i = 0; i < s.accountCount(); ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        if (a.account_id < 0)
            continue;
        if (byId.size() <= static_cast<std::size_t>(a.account_id))
            byId.resize(static_cast<std::size_t>(a.account_id) + 1);
        byId[static_cast<std::size_t>(a.account_id)] = nameKey("account:", a.name.str());
    }
    std::array<uint64_t, kMaxGroups> byGroup{};
    for (int g = 0; g < kMaxGroups; ++g)
        byGroup[static_cast<std::size_t>(g)] = nameKey("group:", s.groups.names[static_cast<std::size_t>(g)].str());
    return [byId, byGroup, seed, &run](int accountId, int group, int age) {
        // A draw for an account (id ≥ 0) uses its name key, and 0 for an ID past the table. Any
        // other draw uses its group's key, with the group clamped into range.
        const uint64_t key = accountId >= 0 ? (static_cast<std::size_t>(accountId) < byId.size()
                                                   ? byId[static_cast<std::size_t>(accountId)]
                                                   : 0)
                                            : byGroup[static_cast<std::size_t>(std::clamp(group, 0, kMaxGroups - 1))];
        // The same seed-and-index mix as runSeed, but all 64 bits are kept. The draw then depends
        // only on seed, run, name key and age.
        const uint64_t runKey = splitmix64(seed ^ splitmix64(static_cast<uint64_t>(run) + 1));
        return static_cast<uint32_t>(
            splitmix64(runKey ^ key ^ splitmix64(static_cast<uint64_t>(age) * 0x9E3779B97F4A7C15ull)) >> 32);
    };
}

// The options share one RecordingPrompt, so run messages are recorded, not shown. The returned
// hooks refer to `startIndex`, `plan`, and the returns table by reference. Those must outlive
// every run that uses the options, and changing `startIndex` points the same options at another
// run.
RunOptions runOptionsFor(const AnalysisOptions& options, const Plan& plan, const int& startIndex, Prompt& quiet) {
    RunOptions o;
    o.numbers_only = true;
    o.prompt = &quiet;
    // The baseline run checked this plan; every run starts from an unchanged copy of it.
    o.input_checked = true;
    o.today = options.today;
    o.random_mode = options.mode == AnalysisMode::RandomAccounts ? RandomMode::PerAccount
                    : options.mode == AnalysisMode::RandomGroups ? RandomMode::PerGroup
                                                                 : RandomMode::None;
    if (!plan.historical) {
        if (options.draws_by_name)
            o.draw_value = nameKeyedDraws(plan.sorted, options.seed, startIndex);
        return o;
    }
    const ReturnsTable& t = *options.returns;
    const float startAge = plan.startAge;
    // Table row = start index + years since the start age. Example: start age 60, start index 5
    // and age 63 read row 8. Ages before the start, and accounts not in `classes`, get NaN.
    o.account_rate = [&t, &plan, &startIndex, startAge](int id, int age) {
        if (static_cast<float>(age) < startAge)
            return std::numeric_limits<float>::quiet_NaN();
        for (const auto& [aid, c] : plan.classes)
            if (aid == id)
                return t.rateOf(c, static_cast<std::size_t>(startIndex + age - static_cast<int>(startAge)));
        return std::numeric_limits<float>::quiet_NaN();
    };
    // Inflation follows the table only when asked to. The same row arithmetic applies, and rows
    // past the table's end also give NaN.
    if (options.historical_inflation)
        o.inflation_rate = [&t, &startIndex, startAge](int age) {
            const std::size_t k = static_cast<std::size_t>(startIndex + age - static_cast<int>(startAge));
            if (static_cast<float>(age) < startAge || k >= t.years.size())
                return std::numeric_limits<float>::quiet_NaN();
            return t.years[k].inflation;
        };
    return o;
}

bool cancelled(const AnalysisOptions& options) {
    // A null flag means the analysis cannot be cancelled. A relaxed load suffices because only the
    // flag itself is read.
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// The net worth of a row, in today's dollars when `d` is given.
float netWorthOf(const ProjectionResults& r, int row, const Deflator* d) {
    // Each row is deflated by its own age, so every row of a run needs the same deflator.
    const YearResult& y = r.year_results[static_cast<std::size_t>(row)];
    return d ? d->today(y[col_net_worth], y[col_age]) : y[col_net_worth];
}

// What the result holds before any run is made: the baseline plan's ages, net worth and accounts.
AnalysisResult resultFrame(const Plan& plan, const AnalysisOptions& options) {
    // The planned net worth uses the plan's own inflation whenever today's dollars are asked for.
    // Historical runs can deflate by their own years instead (runDeflator).
    const ProjectionResults& br = plan.baseline->results();
    AnalysisResult out;
    out.mode = options.mode;
    out.seed = options.seed;
    const Deflator own = Deflator::ofPlan(plan.sorted);
    out.todays_dollars = options.todays_dollars;
    out.dollars_age = plan.startAge;
    for (int r = 0; r < plan.rows; ++r) {
        out.ages.push_back(br.year_results[static_cast<std::size_t>(r)][col_age]);
        out.planned_net_worth.push_back(netWorthOf(br, r, options.todays_dollars ? &own : nullptr));
    }
    for (int i = 0; i < plan.nAcc; ++i)
        out.account_names.push_back(br.account_names[static_cast<std::size_t>(i)]);
    if (plan.historical) {
        out.first_start_year = options.returns->firstYear();
        // The start years run on from the table's first year, one per run: a first year Y and 71
        // runs give Y to Y+70.
        out.last_start_year = out.first_start_year + plan.runs - 1;
        out.account_classes = plan.account_classes;
        out.start_years.resize(static_cast<std::size_t>(plan.runs));
    }
    out.runs = plan.runs;
    // Sized before any thread starts, so each run writes only its own slot and needs no lock.
    out.run_outcomes.resize(static_cast<std::size_t>(plan.runs));
    out.planned_verdict = judgeRun(br);
    // 0 when the baseline recorded no rows.
    out.end_age = out.ages.empty() ? 0.0f : out.ages.back();
    return out;
}

// Net worth of every run at every row (row r of run i at values[r * runs + i]) while that stays small;
// beyond it, a histogram of each row whose size does not grow with the runs. Runs on many threads add
// to it at once: each writes only its own places, and the histogram counts with atomics.
class NetWorthStore {
public:
    // Exact mode keeps rows × runs floats, so memory grows with the runs. Otherwise only the
    // histogram is built.
    NetWorthStore(int rows, int runs, bool exact)
        : runs_(runs), exact_(exact),
          values_(exact ? static_cast<std::size_t>(rows) * static_cast<std::size_t>(runs) : 0) {
        if (!exact)
            histogram_.emplace(rows);
    }
    void add(int row, int run, float v) {
        // Slot (row, run) belongs to the one worker that claimed `run`, so no two threads write
        // the same float.
        if (exact_)
            values_[static_cast<std::size_t>(row) * static_cast<std::size_t>(runs_) + static_cast<std::size_t>(run)] =
                v;
        else
            histogram_->add(row, v);
    }
    // Reorders the row's values.
    Bands bands(int row) {
        if (!exact_)
            return histogram_->bands(row);
        // A row's values are contiguous, runs_ floats from row · runs_, and bandsOf reorders them
        // in place.
        float* first = values_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(runs_);
        return bandsOf(first, first + runs_);
    }

private:
    int runs_;
    bool exact_;
    std::vector<float> values_;
    std::optional<NetWorthHistogram> histogram_;
};

// What all workers share: the plan, where the figures go, and the next run to take.
struct SharedRuns {
    // References into the caller's frame; everything must outlive runWorkers. `out` is shared, but
    // each run writes only its own index in it.
    const Scenario& s;
    const AnalysisOptions& options;
    const Plan& plan;
    NetWorthStore store;
    AnalysisResult& out;
    // The next run not yet claimed; workers take it a chunk at a time. `done` counts finished runs
    // for the progress callback.
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    Deflator plan_deflator; // the plan's own inflation, for runs that follow it
};

struct DryAccount {
    // -1 means no liquid account ran dry.
    int position = -1;
    float age = 0;
};

// The liquid account that ran dry first on the way to the failure: of those empty when the money ran
// out, the one whose last fall to 0 came earliest.
DryAccount firstDryAccount(const ProjectionResults& r, float failureAge, int rows, int nAcc) {
    // failRow is the first row whose whole age reaches the failure age, or the last row. endRow
    // adds one more row, so a balance that hit 0 in the failing year counts.
    int failRow = 0;
    while (failRow < rows - 1 && std::trunc(r.year_results[static_cast<std::size_t>(failRow)][col_age]) < failureAge)
        ++failRow;
    const int endRow = std::min(failRow + 1, rows - 1);
    DryAccount dry;
    for (int k = 0; k < nAcc; ++k) {
        if (!isLiquid(r.account_kinds[static_cast<std::size_t>(k)]))
            continue;
        const auto balance = [&](int row) {
            return r.account_balances[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)];
        };
        if (balance(endRow) > 0.0f)
            continue;
        // Walks back over the account's final run of empty rows. Example: balances 100, 50, 0, 0
        // on rows 0–3 stop at row 2, so the fall is dated by row 1's age, the last row that still
        // held money.
        int row = endRow;
        while (row > 0 && balance(row - 1) <= 0.0f)
            --row;
        if (row == 0)
            continue; // never held anything
        const float age = r.year_results[static_cast<std::size_t>(row - 1)][col_age];
        // A strict < keeps the lower position when two accounts fell at the same age.
        if (dry.position < 0 || age < dry.age) {
            dry.position = k;
            dry.age = age;
        }
    }
    return dry;
}

// The row of whole age `age`, or the last row.
int rowOfAge(const ProjectionResults& r, float age, int rows) {
    // The first row whose whole age reaches `age`, or the last row if none does.
    int row = 0;
    while (row < rows - 1 && std::trunc(r.year_results[static_cast<std::size_t>(row)][col_age]) < age)
        ++row;
    return row;
}

// An overdraft is the only take that leaves a balance below 0: every other take stops at 0.
bool isOverdraft(const TakeNote& n) { return n.balance_after < 0.0f; }

// The causes that ended a failed run at its failure age, as slots (see kCauseSlots).
std::vector<int> causesOf(const ProjectionResults& r, const RunVerdict& v, const std::vector<TakeNote>& notes,
                          int rows, int nAcc) {
    // Two cases. When the failure is the liquid-depleted flag of that very year, the savings
    // accounts are blamed; otherwise the balances and debts at the failure row are. `add` drops
    // duplicates, so an account emptied by several takes appears once.
    std::vector<int> out;
    const int age = wholeAgeSlot(v.failure_age);
    const int row = rowOfAge(r, v.failure_age, rows);
    const auto add = [&out](int slot) {
        if (std::find(out.begin(), out.end(), slot) == out.end())
            out.push_back(slot);
    };
    if (r.red_flags.liquid_depleted && std::trunc(r.red_flags.liquid_depleted_age) == v.failure_age) {
        // The savings accounts a take emptied in that year; when all were empty before it began, the
        // one that emptied last.
        for (const TakeNote& n : notes)
            if (wholeAgeSlot(n.age) == age && n.balance_after == 0.0f && n.amount > 0.0f)
                add(n.account);
        if (!out.empty())
            return out;
        // No take emptied anything that year. The liquid account whose last positive balance, at
        // or before the failure row, is the latest is blamed; ties keep the lower position. If
        // none ever held money, net worth is the cause.
        int latest = -1, latestRow = -1;
        for (int k = 0; k < nAcc; ++k) {
            if (!isLiquid(r.account_kinds[static_cast<std::size_t>(k)]))
                continue;
            for (int w = std::min(row, rows - 1); w >= 0; --w)
                if (r.account_balances[static_cast<std::size_t>(w)][static_cast<std::size_t>(k)] > 0.0f) {
                    if (w > latestRow) {
                        latestRow = w;
                        latest = k;
                    }
                    break;
                }
        }
        if (latest >= 0)
            add(latest);
        else
            add(kCauseNetWorth);
        return out;
    }
    // The other failures: accounts below 0 on the failure row, debts at the failure age, else net
    // worth below 0 alone.
    for (int k = 0; k < nAcc; ++k)
        if (r.account_balances[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)] < 0.0f)
            add(kCauseBelowZero + k);
    if (r.debt_by_age[static_cast<std::size_t>(age)] > 0.0f)
        add(kCauseDebts);
    if (out.empty())
        add(kCauseNetWorth);
    return out;
}

// Counts a failed run: its age, what ended it there and the events that drew on those accounts that
// year, then the account that ran dry first and the events that took from it in the year it ran dry
// (each event once a run).
void countFailure(Tally& tally, const ProjectionResults& r, const RunVerdict& v, const std::vector<TakeNote>& notes,
                  int rows, int nAcc) {
    // failure_age and the cause ages use the same whole-age slot. An event slot is event + 1, so
    // the year's taxes and penalties (event -1) land in slot 0.
    tally.failure_age[static_cast<std::size_t>(wholeAgeSlot(v.failure_age))] += 1;
    const int failAge = wholeAgeSlot(v.failure_age);
    for (int cause : causesOf(r, v, notes, rows, nAcc)) {
        tally.cause_runs[static_cast<std::size_t>(cause)] += 1;
        tally.cause_age[static_cast<std::size_t>(cause * kAgeSlots + failAge)] += 1;
        // A savings account: what drew on it that year. Past every account: what had to be overdrawn.
        const bool savings = cause < kCauseBelowZero;
        if (!savings && cause != kCauseNetWorth)
            continue;
        // `seen` makes each event count once per run for each cause, however many takes it made.
        std::array<bool, kEventSlots> seen{};
        for (const TakeNote& n : notes) {
            if (wholeAgeSlot(n.age) != failAge || (savings ? n.account != cause : !isOverdraft(n)))
                continue;
            const int e = std::clamp(n.event + 1, 0, kEventSlots - 1);
            if (!seen[static_cast<std::size_t>(e)]) {
                seen[static_cast<std::size_t>(e)] = true;
                tally.cause_event[static_cast<std::size_t>(cause * kEventSlots + e)] += 1;
            }
        }
    }

    // Every failed run adds to dry_runs, slot 0 when no account ran dry. Only a real dry account
    // gets an age and events, from the takes on it in the year its money ran out.
    const DryAccount dry = firstDryAccount(r, v.failure_age, rows, nAcc);
    const int slot = dry.position + 1;
    tally.dry_runs[static_cast<std::size_t>(slot)] += 1;
    if (dry.position < 0)
        return;
    const int ageSlot = wholeAgeSlot(dry.age);
    tally.dry_age[static_cast<std::size_t>(slot * kAgeSlots + ageSlot)] += 1;
    std::array<bool, kEventSlots> seen{};
    for (const TakeNote& n : notes) {
        if (n.account != dry.position || wholeAgeSlot(n.age) != ageSlot)
            continue;
        const int e = std::clamp(n.event + 1, 0, kEventSlots - 1);
        if (!seen[static_cast<std::size_t>(e)]) {
            seen[static_cast<std::size_t>(e)] = true;
            tally.dry_event[static_cast<std::size_t>(slot * kEventSlots + e)] += 1;
        }
    }
}

RunOutcome outcomeOf(const ProjectionResults& r, const RunVerdict& v, const std::vector<TakeNote>& notes, int rows,
                     const Deflator* d) {
    // The lowest net worth covers every row, the closing one included. The shortfall sums every
    // overdraft, each deflated at its own age: overdrafts of 5,000 at 84 and 7,000 at 85 give
    // 12,000 before deflation.
    RunOutcome o;
    o.verdict = v;
    o.ending_net_worth = netWorthOf(r, rows - 1, d);
    o.lowest_net_worth = o.ending_net_worth;
    for (int row = 0; row < rows; ++row)
        o.lowest_net_worth = std::min(o.lowest_net_worth, netWorthOf(r, row, d));
    for (const TakeNote& n : notes)
        if (isOverdraft(n))
            o.shortfall += d ? d->today(n.amount, n.age) : n.amount;
    return o;
}

// The deflator of run i: its start year's inflation in a historical analysis with historical inflation,
// else the plan's own.
std::optional<Deflator> runDeflator(const SharedRuns& sh, int i) {
    // No deflator unless today's dollars are asked for. A historical run with historical inflation
    // gets one built from its own start year's rates: table rows i onward, one per plan row, cut
    // off at the table's end.
    if (!sh.options.todays_dollars)
        return std::nullopt;
    if (!(sh.plan.historical && sh.options.historical_inflation))
        return sh.plan_deflator;
    std::vector<double> rates;
    const auto& years = sh.options.returns->years;
    for (int k = 0; k < sh.plan.rows && static_cast<std::size_t>(i + k) < years.size(); ++k)
        rates.push_back(static_cast<double>(years[static_cast<std::size_t>(i + k)].inflation));
    return Deflator(sh.plan.startAge, rates);
}

// Counts run i, just made: a run that stopped is kept aside (the first by index), a whole one gives its
// net worth to the store, its outcome to its own place and its verdict to the tally.
void countRun(SharedRuns& sh, Tally& tally, int i, bool whole, const ProjectionResults& r,
              const std::vector<TakeNote>& notes, const RecordingPrompt& quiet) {
    // A run that stopped leaves nothing in the store or in its outcome slot. Each tally keeps its
    // lowest stopped index; reportStoppedRun takes the lowest across the tallies.
    const int rows = sh.plan.rows;
    if (!whole) {
        if (tally.stopped_run < 0 || i < tally.stopped_run) {
            tally.stopped_run = i;
            tally.stopped_call = quiet.calls.empty() ? RecordingPrompt::Call{} : quiet.calls.front();
        }
        return;
    }
    // The deflator is rebuilt for each run because in historical mode it depends on the run index.
    const std::optional<Deflator> d = runDeflator(sh, i);
    const Deflator* deflator = d ? &*d : nullptr;
    for (int row = 0; row < rows; ++row)
        sh.store.add(row, i, netWorthOf(r, row, deflator));
    const RunVerdict v = judgeRun(r);
    const RunOutcome outcome = outcomeOf(r, v, notes, rows, deflator);
    sh.out.run_outcomes[static_cast<std::size_t>(i)] = outcome;
    // Historical runs also fill their start-year slot, with the start year taken from the table's
    // first year plus i.
    if (sh.plan.historical)
        sh.out.start_years[static_cast<std::size_t>(i)] = {sh.options.returns->firstYear() + i, v,
                                                           outcome.ending_net_worth, outcome.lowest_net_worth};
    if (v.success) {
        tally.successes += 1;
        return;
    }
    countFailure(tally, r, v, notes, rows, sh.plan.nAcc);
}

// One worker: takes runs a chunk at a time until none are left or the analysis is cancelled.
void workRuns(SharedRuns& sh, Tally& tally) {
    // Each worker reuses one ProjectionRun, scenario copy, note list and quiet prompt across its
    // runs. `o` is built once: its hooks read `startIndex` by reference, so setting it before each
    // run points them at that run.
    constexpr int kChunk = 16;
    const int runs = sh.plan.runs;
    ProjectionRun run;
    Scenario sc;
    std::vector<TakeNote> notes;
    RecordingPrompt quiet;
    int startIndex = 0;
    RunOptions o = runOptionsFor(sh.options, sh.plan, startIndex, quiet);
    o.on_take = [&notes](const TakeNote& n) { notes.push_back(n); };
    for (;;) {
        // Cancellation is checked only between chunks, so a claimed chunk of up to 16 runs still
        // finishes.
        if (cancelled(sh.options))
            return;
        // fetch_add hands each index to exactly one worker, even when several claim at once. A
        // worker whose claim starts past the end stops.
        const int from = sh.next.fetch_add(kChunk);
        if (from >= runs)
            return;
        const int to = std::min(runs, from + kChunk);
        for (int i = from; i < to; ++i) {
            // Every run starts from the caller's unchanged scenario, because runProjection works
            // on the copy it is given.
            sc = sh.s;
            notes.clear();
            quiet.calls.clear();
            startIndex = i;
            run.reseed(runSeed(sh.options.seed, static_cast<uint64_t>(i)));
            const ProjectionResults& r = run.results();
            // A run counts as whole only if it succeeds and records exactly the baseline's rows; a
            // shorter run is treated as stopped.
            const bool whole = run.runProjection(sc, o) == 1 && r.last_row + 1 == sh.plan.rows;
            countRun(sh, tally, i, whole, r, notes, quiet);
        }
        // The running total of finished runs. The progress callback is called on whichever worker
        // thread finished the chunk.
        const int finished = sh.done.fetch_add(to - from) + (to - from);
        if (sh.options.progress)
            sh.options.progress(finished, runs);
    }
}

// One worker for each tally; the only worker runs on the caller's thread.
void runWorkers(SharedRuns& sh, std::vector<Tally>& tallies) {
    // With one tally no thread is started. Otherwise one thread per tally, each writing only its
    // own tally, all joined before return.
    if (tallies.size() == 1) {
        workRuns(sh, tallies[0]);
        return;
    }
    std::vector<std::thread> pool;
    for (Tally& t : tallies)
        pool.emplace_back(workRuns, std::ref(sh), std::ref(t));
    for (std::thread& t : pool)
        t.join();
}

// A run that stopped (its amounts out of reach) leaves no figures to count: the analysis says why, for
// the first such run by index. True when there was one.
bool reportStoppedRun(const std::vector<Tally>& tallies, Prompt& prompt) {
    // The lowest stopped run index across all tallies is reported, numbered from 1. A generic text
    // and caption stand in when that run recorded no message.
    const Tally* stopped = nullptr;
    for (const Tally& t : tallies)
        if (t.stopped_run >= 0 && (!stopped || t.stopped_run < stopped->stopped_run))
            stopped = &t;
    if (!stopped)
        return false;
    const RecordingPrompt::Call& c = stopped->stopped_call;
    prompt.message(strFormat("Run %d of the analysis stopped: ", stopped->stopped_run + 1) +
                       (c.text.empty() ? std::string("its results were incomplete.") : c.text),
                   c.caption.empty() ? std::string("ANALYSIS ERROR") : c.caption, Icon::Error);
    return true;
}

Tally mergeTallies(const std::vector<Tally>& tallies) {
    // Stopped-run fields are not merged; reportStoppedRun has already dealt with them.
    Tally all;
    for (const Tally& t : tallies) {
        all.successes += t.successes;
        for (std::size_t k = 0; k < all.failure_age.size(); ++k)
            all.failure_age[k] += t.failure_age[k];
        for (std::size_t k = 0; k < all.dry_runs.size(); ++k)
            all.dry_runs[k] += t.dry_runs[k];
        for (std::size_t k = 0; k < all.dry_age.size(); ++k)
            all.dry_age[k] += t.dry_age[k];
        for (std::size_t k = 0; k < all.dry_event.size(); ++k)
            all.dry_event[k] += t.dry_event[k];
        for (std::size_t k = 0; k < all.cause_runs.size(); ++k)
            all.cause_runs[k] += t.cause_runs[k];
        for (std::size_t k = 0; k < all.cause_age.size(); ++k)
            all.cause_age[k] += t.cause_age[k];
        for (std::size_t k = 0; k < all.cause_event.size(); ++k)
            all.cause_event[k] += t.cause_event[k];
    }
    return all;
}

std::string eventName(const Scenario& sorted, int slot) {
    // Event slot 0 is the year's taxes and penalties; slot k is event k-1 of the plan.
    return slot == 0 ? std::string("Taxes and penalties of the year")
                     : sorted.events[static_cast<std::size_t>(slot - 1)].description.str();
}

// What ended the failing runs, the most runs first.
void fillCauses(AnalysisResult& out, const Tally& all, const ProjectionResults& br, const Scenario& sorted) {
    // Slot ranges map to cause kinds as in the layout above kCauseSlots. Only causes with runs
    // appear. Ages and events with a count of 0 are left out, events are listed most frequent
    // first, and the causes go by run count; equal counts keep slot order.
    for (int slot = 0; slot < kCauseSlots; ++slot) {
        const int n = all.cause_runs[static_cast<std::size_t>(slot)];
        if (n == 0)
            continue;
        FailureCause c;
        c.runs = n;
        if (slot < kCauseBelowZero) {
            c.kind = FailureCause::Kind::SavingsCouldNotPay;
            c.position = slot;
        } else if (slot < kCauseDebts) {
            c.kind = FailureCause::Kind::AccountBelowZero;
            c.position = slot - kCauseBelowZero;
        } else {
            c.kind = slot == kCauseDebts ? FailureCause::Kind::Debts : FailureCause::Kind::NetWorthBelowZero;
        }
        c.name = c.position >= 0 ? br.account_names[static_cast<std::size_t>(c.position)]
                 : slot == kCauseDebts ? std::string("Debts")
                                       : std::string("Net worth");
        for (int a = 0; a < kAgeSlots; ++a)
            if (const int k = all.cause_age[static_cast<std::size_t>(slot * kAgeSlots + a)])
                c.ages.emplace_back(a, k);
        for (int e = 0; e < kEventSlots; ++e)
            if (const int k = all.cause_event[static_cast<std::size_t>(slot * kEventSlots + e)])
                c.events.emplace_back(eventName(sorted, e), k);
        std::stable_sort(c.events.begin(), c.events.end(),
                         [](const auto& x, const auto& y) { return x.second > y.second; });
        out.failure_causes.push_back(std::move(c));
    }
    std::stable_sort(out.failure_causes.begin(), out.failure_causes.end(),
                     [](const FailureCause& x, const FailureCause& y) { return x.runs > y.runs; });
}

// The successes, the failure ages, and for each account that ran dry first its runs, ages and events,
// the most frequent first.
void fillFailures(AnalysisResult& out, const Tally& all, const ProjectionResults& br, const Scenario& sorted) {
    // Failure ages with a count of 0 are dropped; the rest stay in age order.
    out.successes = all.successes;
    for (int a = 0; a < kAgeSlots; ++a)
        if (all.failure_age[static_cast<std::size_t>(a)] > 0)
            out.failure_ages.emplace_back(a, all.failure_age[static_cast<std::size_t>(a)]);
    // Attribution slot 0 is the runs with no dry account. Its position becomes -1 and it gets a
    // fixed label instead of an account name.
    for (int slot = 0; slot < kAttributionSlots; ++slot) {
        const int n = all.dry_runs[static_cast<std::size_t>(slot)];
        if (n == 0)
            continue;
        AccountAttribution at;
        at.position = slot - 1;
        at.name = slot == 0 ? "(none: no savings account had emptied)"
                            : br.account_names[static_cast<std::size_t>(slot - 1)];
        at.runs = n;
        for (int a = 0; a < kAgeSlots; ++a)
            if (const int c = all.dry_age[static_cast<std::size_t>(slot * kAgeSlots + a)])
                at.ages.emplace_back(a, c);
        for (int e = 0; e < kEventSlots; ++e)
            if (const int c = all.dry_event[static_cast<std::size_t>(slot * kEventSlots + e)])
                at.events.emplace_back(e == 0 ? std::string("Taxes and penalties of the year")
                                              : sorted.events[static_cast<std::size_t>(e - 1)].description.str(),
                                       c);
        std::stable_sort(at.events.begin(), at.events.end(),
                         [](const auto& x, const auto& y) { return x.second > y.second; });
        out.attribution.push_back(std::move(at));
    }
    // Most runs first; the stable sort keeps slot order among equal counts.
    std::stable_sort(out.attribution.begin(), out.attribution.end(),
                     [](const AccountAttribution& x, const AccountAttribution& y) { return x.runs > y.runs; });
    fillCauses(out, all, br, sorted);
}

// The shortfall of the runs whose savings could not pay, and the share of runs still funded at each age.
void fillOutcomes(AnalysisResult& out) {
    // The median counts only failed runs that overdrew; it is 0 when none did.
    std::vector<float> shortfalls;
    for (const RunOutcome& o : out.run_outcomes)
        if (!o.verdict.success && o.shortfall > 0.0f)
            shortfalls.push_back(o.shortfall);
    out.shortfall_runs = static_cast<int>(shortfalls.size());
    out.median_shortfall = shortfalls.empty() ? 0.0f : percentile(shortfalls, 50);
    // The share of all runs not yet failed at each age; a failure counts from its whole age on.
    // Example: of 1000 runs, 30 failing at 80 and 20 at 85 give 0.97 at age 82 and 0.95 at 90.
    for (float age : out.ages) {
        int failed = 0;
        for (const auto& [a, n] : out.failure_ages)
            if (static_cast<float>(a) <= std::trunc(age))
                failed += n;
        out.funded_share.push_back(out.runs > 0 ? static_cast<double>(out.runs - failed) / out.runs : 0.0);
    }
}

// Whether the runs can differ at all, and the accounts whose planned rate is far from what the runs
// give them on average.
void fillVariation(AnalysisResult& out, const Plan& plan, const AnalysisOptions& options) {
    // runs_vary tells whether any draw can change. A random range counts only if its whole-point
    // width is at least 1. An account whose planned rate is more than 0.5 points from the runs'
    // mean rate is listed in rate_gaps.
    const Scenario& s = plan.sorted;
    // A draw is the low end plus a whole number of points up to the width's whole part.
    const auto span = [](float lo, float hi) { return std::trunc(hi - lo); };
    const auto gap = [&out](const Account& a, float mean, std::string source) {
        if (std::fabs(a.initial_rate - mean) > 0.5f)
            out.rate_gaps.push_back({a.name.str(), a.initial_rate, mean, std::move(source)});
    };
    bool varies = false;
    for (int i = 0; i < plan.nAcc; ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        if (options.mode == AnalysisMode::RandomAccounts) {
            // A range of 0 to 0 means no random range is set, so the account is skipped.
            if (a.random_min_rate == 0.0f && a.random_max_rate == 0.0f)
                continue;
            const float w = span(a.random_min_rate, a.random_max_rate);
            varies = varies || w >= 1.0f;
            // The mean draw is the midpoint of the whole-point width. Example: 2.0 to 7.5 gives w
            // = 5 and a mean of 4.5, so a planned rate of 6 is listed with a gap of 1.5.
            gap(a, a.random_min_rate + w / 2,
                strFormat("its random range %g to %g %%", static_cast<double>(a.random_min_rate),
                          static_cast<double>(a.random_max_rate)));
        } else if (options.mode == AnalysisMode::RandomGroups) {
            const auto g = static_cast<std::size_t>(a.group);
            if (!s.groups.inUse(a.group) ||
                (s.groups.group_min_rate[g] == 0.0f && s.groups.group_max_rate[g] == 0.0f))
                continue;
            const float w = span(s.groups.group_min_rate[g], s.groups.group_max_rate[g]);
            varies = varies || w >= 1.0f;
            gap(a, s.groups.group_min_rate[g] + w / 2,
                strFormat("the range of its group %s", s.groups.names[g].str().c_str()));
        } else {
            const ClassChoice& c = plan.account_classes[static_cast<std::size_t>(i)];
            if (c.cls == AssetClass::Fixed)
                continue;
            // Any non-Fixed class varies. Its mean is taken over every year of the table, not just
            // the years one run uses.
            varies = true;
            double sum = 0;
            for (std::size_t y = 0; y < options.returns->years.size(); ++y)
                sum += static_cast<double>(options.returns->rateOf(c, y));
            gap(a, static_cast<float>(sum / static_cast<double>(options.returns->years.size())),
                strFormat("%s, %d to %d", classChoiceText(c).c_str(), options.returns->firstYear(),
                          options.returns->lastYear()));
        }
    }
    // Historical inflation alone also makes the runs differ.
    out.runs_vary = varies || (plan.historical && options.historical_inflation);
}

void fillBands(AnalysisResult& out, NetWorthStore& store, int rows) {
    // The rows are taken in order; ending_net_worth is the last row's bands.
    for (int r = 0; r < rows; ++r)
        out.net_worth_bands.push_back(store.bands(r));
    out.ending_net_worth = out.net_worth_bands.back();
}

} // namespace

bool writeDrawnRates(const Scenario& s, const AnalysisOptions& options, const std::function<void(std::string_view)>& write,
                     Prompt& prompt) {
    // Uses the same plan checks and run count as runAnalysis, so the rows written match the
    // analysed runs.
    const std::optional<Plan> plan = preparePlan(s, options, prompt);
    if (!plan)
        return false;
    const ProjectionResults& br = plan->baseline->results();
    std::string text = plan->historical ? "start_year,age" : "run,age";
    for (int i = 0; i < plan->nAcc; ++i)
        text += "," + csvField(br.account_names[static_cast<std::size_t>(i)]);
    text += "\n";
    write(text);

    ProjectionRun run;
    Scenario sc;
    RecordingPrompt quiet;
    int startIndex = 0;
    // The seed, start index and hooks match runAnalysis, so each run draws the rates it drew
    // there.
    RunOptions o = runOptionsFor(options, *plan, startIndex, quiet);
    // One line per growth step: the age, then each account's rate as the step tells it.
    std::vector<float> rates(static_cast<std::size_t>(plan->nAcc));
    float lineAge = -1;
    std::string label;
    // Writes the pending line, if any: the label, the age, then one rate per account position.
    // Resetting lineAge to -1 keeps the same line from being written twice.
    const auto flush = [&] {
        if (lineAge < 0)
            return;
        text = label;
        text.push_back(',');
        appendFixed(text, static_cast<double>(lineAge), 1);
        for (float r : rates) {
            text.push_back(',');
            appendFixed(text, static_cast<double>(r), 2);
        }
        text.push_back('\n');
        write(text);
        lineAge = -1;
    };
    // Rates arrive one account at a time for a growth step. A new age writes the previous line and
    // clears the rates, so an account with no rate reported at that age shows 0.
    o.on_rate = [&](float age, int position, float rate) {
        if (age != lineAge) {
            flush();
            lineAge = age;
            std::fill(rates.begin(), rates.end(), 0.0f);
        }
        if (position >= 0 && position < plan->nAcc)
            rates[static_cast<std::size_t>(position)] = rate;
    };
    for (int i = 0; i < plan->runs; ++i) {
        // Cancelling returns false with the lines written so far already passed to `write`.
        if (options.cancel && options.cancel->load(std::memory_order_relaxed))
            return false;
        sc = s;
        quiet.calls.clear();
        startIndex = i;
        // The start year in a historical analysis, else the run number counted from 1.
        label = std::to_string(plan->historical ? options.returns->firstYear() + i : i + 1);
        run.reseed(runSeed(options.seed, static_cast<uint64_t>(i)));
        // The return value is not checked: whatever rates the run reported are written.
        run.runProjection(sc, o);
        // Writes the run's last age, which no later age change would have written.
        flush();
        if (options.progress)
            options.progress(i + 1, plan->runs);
    }
    return true;
}

std::optional<AnalysisResult> runAnalysis(const Scenario& s, const AnalysisOptions& options, Prompt& prompt) {
    // The order matters: the frame and variation need only the baseline; the runs fill the store,
    // the outcomes and the tallies; the fills read them only after every worker has joined.
    const std::optional<Plan> plan = preparePlan(s, options, prompt);
    if (!plan)
        return std::nullopt;
    AnalysisResult out = resultFrame(*plan, options);
    fillVariation(out, *plan, options);
    // Exact percentiles while the runs fit under the threshold (at least 1); beyond it the
    // histogram's estimates.
    const bool exact = plan->runs <= std::max(options.exact_percentile_runs, 1);
    out.exact_percentiles = exact;
    // next and done start at 0; the plan's own deflator serves runs that do not follow historical
    // inflation.
    SharedRuns shared{s, options, *plan, NetWorthStore(plan->rows, plan->runs, exact), out, {}, {},
                      Deflator::ofPlan(plan->sorted)};
    // Between 1 and 256 tallies, one per worker.
    std::vector<Tally> tallies(static_cast<std::size_t>(std::clamp(options.threads, 1, 256)));
    runWorkers(shared, tallies);
    // A cancelled analysis returns nothing, even though some runs finished.
    if (cancelled(options))
        return std::nullopt;
    if (reportStoppedRun(tallies, prompt))
        return std::nullopt;
    fillFailures(out, mergeTallies(tallies), plan->baseline->results(), plan->sorted);
    fillBands(out, shared.store, plan->rows);
    fillOutcomes(out);
    return out;
}

// Owns the checked plan and a copy of the options. The hooks workers build refer to both, so no
// Worker may outlive its AnalysisRuns.
struct AnalysisRuns::Impl {
    Plan plan;
    AnalysisOptions options;
};

AnalysisRuns::AnalysisRuns(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AnalysisRuns::~AnalysisRuns() = default;

std::unique_ptr<AnalysisRuns> AnalysisRuns::prepare(const Scenario& s, const AnalysisOptions& options, Prompt& prompt) {
    std::optional<Plan> plan = preparePlan(s, options, prompt);
    if (!plan)
        return nullptr;
    auto impl = std::make_unique<Impl>(Impl{std::move(*plan), options});
    // The hooks read the table through the options kept here, not the caller's.
    impl->options.progress = nullptr;
    return std::unique_ptr<AnalysisRuns>(new AnalysisRuns(std::move(impl)));
}

int AnalysisRuns::runs() const { return impl_->plan.runs; }
int AnalysisRuns::firstStartYear() const {
    // 0 outside a historical analysis.
    return impl_->plan.historical ? impl_->options.returns->firstYear() : 0;
}
const ProjectionResults& AnalysisRuns::baseline() const { return impl_->plan.baseline->results(); }

// The declaration order matters: `quiet` and `startIndex` come before `o`, which refers to them.
// The State is kept behind a pointer, so the hooks' references stay valid even if the Worker
// moves.
struct AnalysisRuns::Worker::State {
    const Impl& impl;
    ProjectionRun run;
    Scenario sc;
    RecordingPrompt quiet;
    int startIndex = 0;
    RunOptions o;
    explicit State(const Impl& i) : impl(i), o(runOptionsFor(i.options, i.plan, startIndex, quiet)) {}
};

AnalysisRuns::Worker::Worker(const AnalysisRuns& runs) : st_(std::make_unique<State>(*runs.impl_)) {}
AnalysisRuns::Worker::~Worker() = default;

// Runs run `index` of the prepared analysis, with its seed and start year, on scenario `s`. The
// options mark the input as already checked, so `s` is not checked again. Returns nothing if the
// run is refused or records a different number of rows than the plan.
std::optional<RunVerdict> AnalysisRuns::Worker::judge(const Scenario& s, int index) {
    State& w = *st_;
    w.sc = s;
    w.quiet.calls.clear();
    w.startIndex = index;
    w.run.reseed(runSeed(w.impl.options.seed, static_cast<uint64_t>(index)));
    const ProjectionResults& r = w.run.results();
    if (w.run.runProjection(w.sc, w.o) != 1 || r.last_row + 1 != w.impl.plan.rows)
        return std::nullopt;
    return judgeRun(r);
}

// Failed before succeeded, then earlier failure age, then lower ending net worth: the order
// worstStartYears uses.
bool worseOutcome(const RunOutcome& a, const RunOutcome& b) {
    if (a.verdict.success != b.verdict.success)
        return !a.verdict.success;
    if (!a.verdict.success && a.verdict.failure_age != b.verdict.failure_age)
        return a.verdict.failure_age < b.verdict.failure_age;
    return a.ending_net_worth < b.ending_net_worth;
}

std::vector<int> AnalysisResult::runsWorstFirst() const {
    std::vector<int> order(run_outcomes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Stable, so equal outcomes keep run order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return worseOutcome(run_outcomes[static_cast<std::size_t>(a)], run_outcomes[static_cast<std::size_t>(b)]);
    });
    return order;
}

std::string failureCauseText(const FailureCause& c) {
    // Debts and net-worth causes ignore c.name; the others prefix it.
    switch (c.kind) {
    case FailureCause::Kind::SavingsCouldNotPay:
        return c.name + " could not pay";
    case FailureCause::Kind::AccountBelowZero:
        return c.name + " below $0";
    case FailureCause::Kind::Debts:
        return "Debts larger than everything owned";
    case FailureCause::Kind::NetWorthBelowZero:
        break;
    }
    return "Net worth below $0 (no savings left to draw on)";
}

std::string runOutcomesCsv(const AnalysisResult& r) {
    const bool historical = r.mode == AnalysisMode::Historical;
    std::string text = historical ? "start_year" : "run";
    text += ",outcome,failure_age,lowest_net_worth,ending_net_worth\n";
    for (std::size_t i = 0; i < r.run_outcomes.size(); ++i) {
        const RunOutcome& o = r.run_outcomes[i];
        // Start years count on from first_start_year; random runs are numbered from 1.
        text += std::to_string(historical ? r.first_start_year + static_cast<int>(i) : static_cast<int>(i) + 1);
        text += o.verdict.success ? ",succeeded," : ",failed,";
        // The failure age is truncated to a whole age; a success leaves the field empty.
        if (!o.verdict.success)
            text += std::to_string(static_cast<int>(o.verdict.failure_age));
        text.push_back(',');
        appendFixed(text, static_cast<double>(o.lowest_net_worth), 2);
        text.push_back(',');
        appendFixed(text, static_cast<double>(o.ending_net_worth), 2);
        text.push_back('\n');
    }
    return text;
}

bool replayRun(const Scenario& s, const AnalysisOptions& options, int index, const RunOptions& output,
               ProjectionRun& run, Prompt& prompt) {
    // Returns false when the plan fails its checks or the index is out of range; otherwise whether
    // the run succeeded.
    const std::optional<Plan> plan = preparePlan(s, options, prompt);
    if (!plan)
        return false;
    if (index < 0 || index >= plan->runs) {
        prompt.message(plan->historical
                           ? strFormat("The start years of this analysis are %d to %d.", options.returns->firstYear(),
                                       options.returns->firstYear() + plan->runs - 1)
                           : strFormat("The runs of this analysis are numbered 1 to %d.", plan->runs),
                       "ANALYSIS ERROR", Icon::Error);
        return false;
    }
    int startIndex = index;
    // The hooks refer to the local `startIndex` and `*plan`, which last until this function
    // returns. The caller's prompt is used here, so the replayed run's messages are shown.
    const RunOptions made = runOptionsFor(options, *plan, startIndex, prompt);
    // The output is the caller's; what makes the run this run of the analysis is the analysis' own.
    RunOptions o = output;
    o.random_mode = made.random_mode;
    o.account_rate = made.account_rate;
    o.inflation_rate = made.inflation_rate;
    o.today = options.today;
    Scenario sc = s;
    run.reseed(runSeed(options.seed, static_cast<uint64_t>(index)));
    return run.runProjection(sc, o) == 1;
}

} // namespace ovalune
