// Plan analysis: the numbers-only run, many seeded runs, historical sequences, percentiles, attribution
// and key figures.

#include "core/analysis/analysis_text.h"
#include "core/analysis/key_figures.h"
#include "core/analysis/plan_analysis.h"
#include "core/analysis/returns_table.h"
#include "core/text/format.h"
#include "core/model/scenario_file.h"
#include "test_engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <random>

using namespace ovalune;
using namespace ovalune::test;
namespace fs = std::filesystem;

namespace {

template <class T> bool sameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

void expectSameNumbers(const ProjectionResults& a, const ProjectionResults& b) {
    EXPECT_EQ(a.last_row, b.last_row);
    EXPECT_TRUE(sameBits(a.year_results, b.year_results));
    EXPECT_TRUE(sameBits(a.account_balances, b.account_balances));
    for (auto arr : {&ProjectionResults::investment_by_age, &ProjectionResults::tax_free_by_age,
                     &ProjectionResults::retirement_by_age, &ProjectionResults::assets_by_age,
                     &ProjectionResults::equity_by_age, &ProjectionResults::debt_by_age})
        EXPECT_TRUE(sameBits(a.*arr, b.*arr));
    const RedFlags& f = a.red_flags;
    const RedFlags& g = b.red_flags;
    EXPECT_EQ(std::tie(f.penalty_paid, f.retirement_withdrawal_age, f.liquid_depleted, f.withdrawal_account_depleted,
                       f.mrd_depleted, f.transfers_not_completed, f.net_worth_negative),
              std::tie(g.penalty_paid, g.retirement_withdrawal_age, g.liquid_depleted, g.withdrawal_account_depleted,
                       g.mrd_depleted, g.transfers_not_completed, g.net_worth_negative));
    EXPECT_TRUE(sameBits(std::array{f.penalty_age, f.liquid_depleted_age, f.withdrawal_account_depleted_age,
                                    f.mrd_depleted_age, f.transfers_not_completed_age, f.net_worth_negative_age},
                         std::array{g.penalty_age, g.liquid_depleted_age, g.withdrawal_account_depleted_age,
                                    g.mrd_depleted_age, g.transfers_not_completed_age, g.net_worth_negative_age}));
}

Scenario loadExample(int i) {
    Scenario s;
    RecordingPrompt prompt;
    const fs::path file = fs::path(OVALUNE_EXAMPLES_DIR) / ("EXAMPLE" + std::to_string(i) + ".RET");
    EXPECT_TRUE(read_scenario(s, file, prompt)) << file;
    s.recompute_summary();
    return s;
}

fs::path shippedReturnsFile() {
    return fs::path(OVALUNE_TEST_DATA).parent_path().parent_path().parent_path() / "data" / kReturnsFileName;
}

ReturnsTable shippedReturns() {
    RecordingPrompt prompt;
    std::optional<ReturnsTable> t = readReturnsTable(shippedReturnsFile(), prompt);
    EXPECT_TRUE(t.has_value());
    return t ? *t : ReturnsTable{};
}

// The years [from, from + n) of a table, as a table of their own: an analysis over it has one start year.
ReturnsTable yearsOf(const ReturnsTable& t, int from, int n) {
    ReturnsTable out;
    for (const ReturnYear& y : t.years)
        if (y.year >= from && y.year < from + n)
            out.years.push_back(y);
    return out;
}

// Savings with random ranges and a withdrawal that fails in some runs; the groups draw too.
Scenario riskyPlan() {
    Scenario s = makeScenario(60, 90, 20, 3);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 50000, 2, "1");
    const int fund = addAccount(s, "Fund", AccountKind::RetirementSavings, 600000, 6, "2");
    for (int id : {cash, fund}) {
        Account& a = *s.accountById(id);
        a.random_min_rate = id == cash ? 0.0f : -15.0f;
        a.random_max_rate = id == cash ? 4.0f : 25.0f;
        a.group = static_cast<int16_t>(id == cash ? 0 : 1);
    }
    s.groups.names[0].set("Safe");
    s.groups.names[1].set("Growth");
    s.groups.group_min_rate = {0, -12};
    s.groups.group_max_rate = {3, 22};
    ScenarioEvent& w = addEvent(s, EventKind::Withdrawal, 60, 90, 38000, "Living costs");
    w.inflate = 1;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The numbers-only run.

TEST(NumbersOnlyRun, SameNumbersAsTheFullRunOnEveryExampleInEveryMode) {
    for (int i = 1; i <= 6; ++i) {
        for (RandomMode mode : {RandomMode::None, RandomMode::PerAccount, RandomMode::PerGroup}) {
            SCOPED_TRACE("EXAMPLE" + std::to_string(i) + " mode " + std::to_string(static_cast<int>(mode)));
            const Scenario base = loadExample(i);
            RecordingPrompt prompt;
            RunOptions full;
            full.prompt = &prompt;
            full.work_files = false;
            full.show_details = true;
            full.show_accounts = true;
            full.random_mode = mode;
            RunOptions lean = full;
            lean.numbers_only = true;
            Scenario a = base, b = base;
            ProjectionRun runA(7), runB(7);
            ASSERT_EQ(runA.runProjection(a, full), 1);
            ASSERT_EQ(runB.runProjection(b, lean), 1);
            expectSameNumbers(runA.results(), runB.results());
            EXPECT_FALSE(runA.results().log.empty());
            EXPECT_TRUE(runB.results().log.empty());
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Percentiles.

TEST(Percentile, InterpolatesBetweenClosestRanks) {
    struct Case {
        std::vector<float> values;
        double p;
        float expected;
    } cases[] = {
        {{4, 1, 3, 2}, 50, 2.5f},  // h = 1.5: halfway between 2 and 3
        {{4, 1, 3, 2}, 25, 1.75f}, // h = 0.75
        {{4, 1, 3, 2}, 0, 1.0f},
        {{4, 1, 3, 2}, 100, 4.0f},
        {{7}, 95, 7.0f},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_FLOAT_EQ(percentile(c.values, c.p), c.expected);
    }
    std::vector<float> none;
    EXPECT_TRUE(std::isnan(percentile(none, 50)));
}

TEST(Percentile, BandsOfAShuffledUniformSequence) {
    // 1..101 in any order: the p-th percentile is 1 + p exactly (h = p).
    std::vector<float> v(101);
    for (int i = 0; i < 101; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    std::shuffle(v.begin(), v.end(), std::mt19937(3));
    const Bands b = percentileBands(v);
    for (std::size_t k = 0; k < kBandPercents.size(); ++k)
        EXPECT_EQ(b[k], static_cast<float>(1 + kBandPercents[k]));
}

TEST(Percentile, HistogramBinsCoverEveryValueInOrder) {
    const float values[] = {-3.0e38f, -1.0e15f, -12345.67f, -1.0f, -0.5f, 0.0f, 0.75f, 1.0f, 1.5f,
                            2.0f,      255.99f,  256.0f,     1.0e6f, 1.0e15f};
    int previous = -1;
    for (float v : values) {
        SCOPED_TRACE(v);
        const int b = NetWorthHistogram::binOf(v);
        ASSERT_GE(b, previous);
        previous = b;
        ASSERT_GE(b, 0);
        ASSERT_LT(b, NetWorthHistogram::kBins);
        if (std::fabs(v) < 1.0e15f) {
            EXPECT_LE(NetWorthHistogram::binLow(b), v);
            EXPECT_LE(v, NetWorthHistogram::binHigh(b));
            EXPECT_LE(NetWorthHistogram::binHigh(b) - NetWorthHistogram::binLow(b), std::max(std::fabs(v) / 256.0, 2.0));
        }
    }
}

TEST(Percentile, TheHistogramReadsEachBandWithinItsBinWidth) {
    // 20,001 values spread over -5,000..995,000 (and a run of equal ones): the exact bands against the
    // histogram's, which must be within a bin (1/256 of the value, or 2 around 0) and inside the range.
    std::vector<float> v;
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> spread(-5000.0f, 995000.0f);
    for (int i = 0; i < 20000; ++i)
        v.push_back(spread(gen));
    v.push_back(42.0f);
    NetWorthHistogram h(2);
    for (float x : v) {
        h.add(0, x);
        h.add(1, 42.0f);
    }
    const Bands exact = percentileBands(v);
    const Bands read = h.bands(0);
    for (std::size_t k = 0; k < kBandPercents.size(); ++k) {
        SCOPED_TRACE(kBandPercents[k]);
        EXPECT_NEAR(read[k], exact[k], std::max(std::fabs(exact[k]) / 256.0f, 2.0f));
        EXPECT_EQ(h.bands(1)[k], 42.0f);
    }
}

// ---------------------------------------------------------------------------------------------------
// Random-rate runs.

TEST(PlanAnalysis, RandomRangesOfZeroWidthGiveTheDeterministicRunInEveryRun) {
    // Every range is min = max = the account's own rate: each draw is that rate.
    Scenario s = riskyPlan();
    for (int i = 0; i < s.accountCount(); ++i) {
        Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        a.random_min_rate = a.random_max_rate = a.initial_rate;
    }
    s.groups.group_min_rate = {2, 6};
    s.groups.group_max_rate = {2, 6};
    Scenario d = s;
    RecordingPrompt prompt;
    ProjectionRun det;
    ASSERT_EQ(runQuiet(det, d, prompt, false), 1);
    const bool detSucceeds = judgeRun(det.results()).success;
    // Also with the percentiles read from the histogram: every value equal, they are that value.
    for (AnalysisMode mode : {AnalysisMode::RandomAccounts, AnalysisMode::RandomGroups})
      for (int exactRuns : {kExactPercentileRuns, 1}) {
        AnalysisOptions o;
        o.mode = mode;
        o.runs = 40;
        o.threads = 2;
        o.exact_percentile_runs = exactRuns;
        const std::optional<AnalysisResult> r = runAnalysis(s, o, prompt);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->successes, detSucceeds ? 40 : 0);
        for (std::size_t row = 0; row < r->ages.size(); ++row)
            for (float v : r->net_worth_bands[row])
                EXPECT_TRUE(sameBits(v, det.results().year_results[row][col_net_worth])) << row;
    }
}

TEST(PlanAnalysis, TheSameSeedGivesTheSameResultOnAnyNumberOfThreads) {
    const Scenario s = riskyPlan();
    for (AnalysisMode mode : {AnalysisMode::RandomAccounts, AnalysisMode::RandomGroups}) {
        std::vector<AnalysisResult> results;
        for (int threads : {1, 2, 8})
            for (int exactRuns : {kExactPercentileRuns, 1}) {
                AnalysisOptions o;
                o.mode = mode;
                o.runs = 300;
                o.seed = 12345;
                o.threads = threads;
                o.exact_percentile_runs = exactRuns;
                RecordingPrompt prompt;
                results.push_back(*runAnalysis(s, o, prompt));
            }
        const AnalysisResult& one = results[0];
        // The plan is risky enough to fail in some runs and not in others.
        EXPECT_GT(one.successes, 0);
        EXPECT_LT(one.successes, one.runs);
        for (std::size_t i = 0; i < results.size(); ++i) {
            // Compared with the one-thread result that read its percentiles the same way.
            const AnalysisResult& r = results[i];
            EXPECT_EQ(r.successes, one.successes);
            EXPECT_TRUE(r.net_worth_bands == results[i % 2].net_worth_bands);
            EXPECT_EQ(r.failure_ages, one.failure_ages);
            ASSERT_EQ(r.attribution.size(), one.attribution.size());
            for (std::size_t k = 0; k < r.attribution.size(); ++k) {
                EXPECT_EQ(r.attribution[k].name, one.attribution[k].name);
                EXPECT_EQ(r.attribution[k].ages, one.attribution[k].ages);
                EXPECT_EQ(r.attribution[k].events, one.attribution[k].events);
            }
        }
        // Another seed is another set of paths.
        AnalysisOptions o;
        o.mode = mode;
        o.runs = 300;
        o.seed = 54321;
        RecordingPrompt prompt;
        EXPECT_FALSE(runAnalysis(s, o, prompt)->net_worth_bands == one.net_worth_bands);
    }
}

TEST(PlanAnalysis, ProgressCountsEveryRunAndThePlannedLineIsTheRunAsItStands) {
    const Scenario s = riskyPlan();
    Scenario d = s;
    RecordingPrompt prompt;
    ProjectionRun det;
    ASSERT_EQ(runQuiet(det, d, prompt, false), 1);
    std::mutex m;
    std::vector<int> told;
    AnalysisOptions o;
    o.runs = 200;
    o.threads = 2;
    o.progress = [&](int done, int total) {
        EXPECT_EQ(total, 200);
        std::lock_guard lock(m);
        told.push_back(done);
    };
    const std::optional<AnalysisResult> r = runAnalysis(s, o, prompt);
    ASSERT_TRUE(r);
    // 200 runs in chunks of 16: 13 counts, each told once, the last the whole.
    std::sort(told.begin(), told.end());
    ASSERT_EQ(told.size(), 13u);
    EXPECT_EQ(told.back(), 200);
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end());
    ASSERT_EQ(r->planned_net_worth.size(), r->ages.size());
    for (std::size_t row = 0; row < r->ages.size(); ++row)
        EXPECT_TRUE(sameBits(r->planned_net_worth[row], det.results().year_results[row][col_net_worth])) << row;
}

TEST(PlanAnalysis, ACancelledAnalysisReturnsNothingAndSaysNothing) {
    const Scenario s = riskyPlan();
    std::atomic<bool> cancel{false};
    std::atomic<int> last{0};
    AnalysisOptions o;
    o.runs = kMaxAnalysisRuns;
    o.threads = 2;
    o.cancel = &cancel;
    o.progress = [&](int done, int) {
        last = done;
        cancel = true;
    };
    RecordingPrompt prompt;
    EXPECT_FALSE(runAnalysis(s, o, prompt));
    EXPECT_TRUE(prompt.calls.empty());
    // Stopped within the chunks under way when the flag was set, far from the half a million asked for.
    EXPECT_LT(last.load(), 100);
}

TEST(PlanAnalysis, ARefusedScenarioIsReportedOnce) {
    Scenario s = riskyPlan();
    s.header.end_age = 50; // before the start age
    RecordingPrompt prompt;
    AnalysisOptions o;
    o.runs = 10;
    EXPECT_FALSE(runAnalysis(s, o, prompt));
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].caption, "START AGE ERROR");
}

TEST(DrawnRates, TheExportHoldsTheRatesEachRunGrewBy) {
    // Three per-account random runs. Fed back as given rates into a run with no randomness, each run's
    // exported rates must give that run's net worth at every age exactly.
    const Scenario s = riskyPlan();
    AnalysisOptions o;
    o.runs = 3;
    o.seed = 5;
    RecordingPrompt prompt;
    std::string text;
    ASSERT_TRUE(writeDrawnRates(s, o, [&](std::string_view piece) { text += piece; }, prompt));
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "run,age,Cash,Fund");
    // rates[run][age] = {Cash, Fund}
    std::map<int, std::map<int, std::pair<float, float>>> rates;
    int lines = 0;
    while (std::getline(in, line)) {
        int run = 0;
        float age = 0, cash = 0, fund = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%f,%f,%f", &run, &age, &cash, &fund), 4) << line;
        EXPECT_TRUE(cash >= 0 && cash <= 4 && fund >= -15 && fund <= 25) << line;
        rates[run][static_cast<int>(age)] = {cash, fund};
        ++lines;
    }
    EXPECT_EQ(lines, 3 * 30); // the growth steps of ages 60..89
    const std::optional<AnalysisResult> analysis = runAnalysis(s, o, prompt);
    ASSERT_TRUE(analysis);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Scenario random = s, given = s;
        ProjectionRun a, b;
        a.reseed(runSeed(o.seed, static_cast<uint64_t>(run - 1)));
        RunOptions ra;
        ra.numbers_only = true;
        ra.prompt = &prompt;
        ra.random_mode = RandomMode::PerAccount;
        ASSERT_EQ(a.runProjection(random, ra), 1);
        RunOptions rb;
        rb.numbers_only = true;
        rb.prompt = &prompt;
        const int cashId = s.accounts.records[0].account_id;
        rb.account_rate = [&](int id, int age) {
            const auto& r = rates[run][age];
            return id == cashId ? r.first : r.second;
        };
        ASSERT_EQ(b.runProjection(given, rb), 1);
        for (std::size_t row = 0; row < analysis->ages.size(); ++row)
            EXPECT_TRUE(sameBits(a.results().year_results[row][col_net_worth],
                                 b.results().year_results[row][col_net_worth]))
                << row;
    }
    // Made again, the same text.
    std::string again;
    ASSERT_TRUE(writeDrawnRates(s, o, [&](std::string_view piece) { again += piece; }, prompt));
    EXPECT_EQ(again, text);
}

// ---------------------------------------------------------------------------------------------------
// Historical sequences.

TEST(PlanAnalysis, ConstantHistoricalReturnsGiveTheDeterministicRun) {
    // Every year of a synthetic table returns 5 % on stocks with 3 % inflation; the accounts earn 5 % and
    // the scenario's inflation is 3 %, so every start year replays the plan as it stands.
    ReturnsTable flat;
    for (int y = 1900; y < 2000; ++y)
        flat.years.push_back({y, 5.0f, 1.0f, 2.0f, 3.0f});
    Scenario s = riskyPlan();
    for (int i = 0; i < s.accountCount(); ++i)
        s.accounts.records[static_cast<std::size_t>(i)].initial_rate = 5;
    Scenario d = s;
    RecordingPrompt prompt;
    ProjectionRun det;
    ASSERT_EQ(runQuiet(det, d, prompt, false), 1);
    AnalysisOptions o;
    o.mode = AnalysisMode::Historical;
    o.returns = &flat;
    o.historical_inflation = true;
    o.group_class[0] = {AssetClass::Stocks, 0};
    o.account_class[s.accounts.records[1].account_id] = {AssetClass::Mix, 100};
    o.threads = 2;
    const std::optional<AnalysisResult> r = runAnalysis(s, o, prompt);
    ASSERT_TRUE(r);
    // 30 growth years (60..89) fit 100 - 30 + 1 start years.
    EXPECT_EQ(r->runs, 71);
    EXPECT_EQ(r->first_start_year, 1900);
    EXPECT_EQ(r->last_start_year, 1970);
    for (std::size_t row = 0; row < r->ages.size(); ++row)
        for (float v : r->net_worth_bands[row])
            EXPECT_TRUE(sameBits(v, det.results().year_results[row][col_net_worth])) << row;
}

TEST(PlanAnalysis, ATableShorterThanThePlanIsRefused) {
    ReturnsTable shortTable;
    for (int y = 1990; y < 2000; ++y)
        shortTable.years.push_back({y, 5, 1, 2, 3});
    RecordingPrompt prompt;
    AnalysisOptions o;
    o.mode = AnalysisMode::Historical;
    o.returns = &shortTable;
    EXPECT_FALSE(runAnalysis(riskyPlan(), o, prompt));
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "The plan runs 30 years; the returns table covers only 10.");
    EXPECT_EQ(prompt.calls[0].caption, "ANALYSIS ERROR");
}

namespace {
// A retirement from 65 to 95 drawn first from a bond fund, then from a stock fund.
Scenario retirementOnTwoFunds() {
    Scenario s = makeScenario(65, 95, 0, 3);
    addAccount(s, "Bond Fund", AccountKind::InvestmentSavings, 250000, 4, "1");
    addAccount(s, "Stock Fund", AccountKind::InvestmentSavings, 750000, 7, "2");
    ScenarioEvent& w = addEvent(s, EventKind::Withdrawal, 65, 95, 55000, "Living costs");
    w.inflate = 1;
    return s;
}
AnalysisOptions twoFundClasses(const Scenario& s, const ReturnsTable& t) {
    AnalysisOptions o;
    o.mode = AnalysisMode::Historical;
    o.returns = &t;
    o.historical_inflation = true;
    o.account_class[s.accounts.records[0].account_id] = {AssetClass::Bonds, 0};
    o.account_class[s.accounts.records[1].account_id] = {AssetClass::Stocks, 0};
    return o;
}
} // namespace

// The worked case, on the shipped returns. $55,000 a year, raised each year by that year's inflation, is
// drawn from $250,000 in bonds first and then from $750,000 in stocks; no tax.
// - Start 1929: stocks lost 8 %, 25 %, 44 % and 9 % in 1929-32 while the withdrawal barely shrank with
//   deflation. The bond fund holds $16,062 after age 69 and runs dry paying age 70's $42,451; the stock
//   fund, $35,196 after age 81, cannot pay age 82's $58,537: the money runs out at 82.
// - Start 1966: bonds lost in 1967 and 1969 and inflation near 7 % a year raised the withdrawal to $65,207
//   at 69, when the bond fund ($22,965) runs dry. Stocks grew 2.5-fold in 16 years while prices grew
//   3-fold; $53,106 is left after age 80 against a withdrawal of $162,602 at 81.
// - Start 1982: stocks grew 20-fold in 18 years while prices did not double; the plan ends above $11 million.
TEST(PlanAnalysis, WorkedCaseFailsFor1929And1966AndSucceedsFor1982) {
    const ReturnsTable t = shippedReturns();
    const Scenario s = retirementOnTwoFunds();
    struct Case {
        int year;
        bool success;
        int failureAge;
        int dryAge;
    } cases[] = {{1929, false, 82, 70}, {1966, false, 81, 69}, {1982, true, 0, 0}};
    RecordingPrompt prompt;
    const AnalysisResult all = *runAnalysis(s, twoFundClasses(s, t), prompt);
    EXPECT_EQ(all.first_start_year, 1928);
    EXPECT_EQ(all.last_start_year, 1995); // 30 growth years end in 2024
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const StartYearOutcome& y = all.start_years[static_cast<std::size_t>(c.year - 1928)];
        EXPECT_EQ(y.year, c.year);
        EXPECT_EQ(y.verdict.success, c.success);
        // The start year alone: its attribution is that of its one run.
        const ReturnsTable one = yearsOf(t, c.year, 30);
        const AnalysisResult r = *runAnalysis(s, twoFundClasses(s, one), prompt);
        ASSERT_EQ(r.runs, 1);
        EXPECT_EQ(r.successes, c.success ? 1 : 0);
        if (c.success) {
            EXPECT_TRUE(r.attribution.empty());
            continue;
        }
        EXPECT_EQ(y.verdict.failure_age, static_cast<float>(c.failureAge));
        EXPECT_EQ(r.failure_ages, (std::vector<std::pair<int, int>>{{c.failureAge, 1}}));
        ASSERT_EQ(r.attribution.size(), 1u);
        EXPECT_EQ(r.attribution[0].name, "Bond Fund");
        EXPECT_EQ(r.attribution[0].ages, (std::vector<std::pair<int, int>>{{c.dryAge, 1}}));
        EXPECT_EQ(r.attribution[0].events, (std::vector<std::pair<std::string, int>>{{"Living costs", 1}}));
    }
    // The worst start years are failures, earliest failure first.
    const std::vector<StartYearOutcome> worst = all.worstStartYears(3);
    ASSERT_EQ(worst.size(), 3u);
    EXPECT_FALSE(worst[0].verdict.success);
    EXPECT_LE(worst[0].verdict.failure_age, worst[1].verdict.failure_age);
    EXPECT_LE(worst[0].verdict.failure_age, 81.0f);
}

// ---------------------------------------------------------------------------------------------------
// What the figures say: whether the runs varied, what ended a failure, how many runs are still funded,
// and every run opened again.

namespace {
// $10,000 of cash drawn first, then $300,000 in a retirement account paying $30,000 a year from 60:
// the cash is gone in the first year, the retirement account about ten years later.
Scenario cashThenRetirement() {
    Scenario s = makeScenario(60, 90, 0, 0);
    const int cash = addAccount(s, "Cash", AccountKind::InvestmentSavings, 10000, 0, "1");
    const int ira = addAccount(s, "Retirement Fund", AccountKind::RetirementSavings, 300000, 2, "2");
    s.accountById(ira)->random_min_rate = -4;
    s.accountById(ira)->random_max_rate = 8;
    (void)cash;
    addEvent(s, EventKind::Withdrawal, 60, 90, 30000, "Living costs");
    return s;
}
} // namespace

TEST(PlanAnalysis, AFailureIsBlamedOnTheAccountThatCouldNotPayAtTheFailureAge) {
    const Scenario s = cashThenRetirement();
    AnalysisOptions o;
    o.runs = 50;
    RecordingPrompt prompt;
    const AnalysisResult r = *runAnalysis(s, o, prompt);
    ASSERT_EQ(r.successes, 0);
    // What ended every run: the retirement account, at the age each run failed, drawn on by the living costs.
    ASSERT_FALSE(r.failure_causes.empty());
    const FailureCause& c = r.failure_causes[0];
    EXPECT_EQ(c.name, "Retirement Fund");
    EXPECT_EQ(c.kind, FailureCause::Kind::SavingsCouldNotPay);
    EXPECT_EQ(c.runs, 50);
    EXPECT_EQ(c.ages, r.failure_ages);
    EXPECT_EQ(failureCauseText(c), "Retirement Fund could not pay");
    ASSERT_FALSE(c.events.empty());
    EXPECT_EQ(c.events[0], (std::pair<std::string, int>{"Living costs", 50}));
    for (const FailureCause& other : r.failure_causes)
        EXPECT_NE(other.kind, FailureCause::Kind::Debts) << other.name;
    // The cash emptied at 60 is kept apart, as the first account emptied on the way.
    ASSERT_EQ(r.attribution.size(), 1u);
    EXPECT_EQ(r.attribution[0].name, "Cash");
    EXPECT_EQ(r.attribution[0].ages, (std::vector<std::pair<int, int>>{{60, 50}}));
    EXPECT_GT(r.failure_ages.front().first, 65);
    // Every failing run could not pay part of its living costs.
    EXPECT_EQ(r.shortfall_runs, 50);
    EXPECT_GT(r.median_shortfall, 30000.0f);
}

TEST(PlanAnalysis, ANetWorthBelowZeroWithSavingsLeftIsBlamedOnTheDebtsOnlyWhenThereAreSome) {
    // $10,000 of cash against a card owing $30,000 at 18 %, paid $150 a month: net worth is below 0
    // from the start while the cash still pays every instalment.
    Scenario s = makeScenario(50, 55, 0);
    addAccount(s, "Cash", AccountKind::InvestmentSavings, 10000, 0, "1");
    ScenarioEvent& card = addEvent(s, EventKind::Loan, 50, 60, 30000, "Card");
    card.inflate = kCreditCardMarker;
    card.rate = 18;
    card.monthly_payment = 150;
    AnalysisOptions o;
    o.runs = 3;
    RecordingPrompt prompt;
    const AnalysisResult r = *runAnalysis(s, o, prompt);
    EXPECT_EQ(r.successes, 0);
    ASSERT_EQ(r.failure_causes.size(), 1u);
    EXPECT_EQ(r.failure_causes[0].kind, FailureCause::Kind::Debts);
    EXPECT_EQ(failureCauseText(r.failure_causes[0]), "Debts larger than everything owned");
    EXPECT_EQ(r.failure_causes[0].ages, (std::vector<std::pair<int, int>>{{50, 3}}));
    // No savings account had emptied on the way: the first-emptied column says so, and blames no debt.
    ASSERT_EQ(r.attribution.size(), 1u);
    EXPECT_EQ(r.attribution[0].position, -1);
    EXPECT_EQ(r.attribution[0].name.find("debt"), std::string::npos);
}

TEST(PlanAnalysis, TheShareStillFundedFallsWithAgeToTheSuccessRate) {
    AnalysisOptions o;
    o.runs = 400;
    o.seed = 3;
    o.threads = 2;
    RecordingPrompt prompt;
    const AnalysisResult r = *runAnalysis(riskyPlan(), o, prompt);
    ASSERT_GT(r.successes, 0);
    ASSERT_LT(r.successes, r.runs);
    ASSERT_EQ(r.funded_share.size(), r.ages.size());
    EXPECT_EQ(r.funded_share.front(), 1.0);
    EXPECT_TRUE(std::is_sorted(r.funded_share.rbegin(), r.funded_share.rend()));
    EXPECT_DOUBLE_EQ(r.funded_share.back(), r.successRate());
    // Each run's outcome is counted the same way as the rate.
    EXPECT_EQ(std::count_if(r.run_outcomes.begin(), r.run_outcomes.end(),
                            [](const RunOutcome& x) { return x.verdict.success; }),
              r.successes);
}

TEST(PlanAnalysis, RunsThatCannotVaryAreSaidToBeThePlanAsEntered) {
    const ReturnsTable t = shippedReturns();
    Scenario flat = riskyPlan();
    for (int i = 0; i < flat.accountCount(); ++i)
        flat.accounts.records[static_cast<std::size_t>(i)].random_min_rate =
            flat.accounts.records[static_cast<std::size_t>(i)].random_max_rate = 0;
    flat.groups.group_min_rate = {0, 0};
    flat.groups.group_max_rate = {0, 0};
    struct Case {
        AnalysisMode mode;
        bool ranges;
        bool classes;
        bool varies;
        const char* says;
    } cases[] = {
        {AnalysisMode::RandomAccounts, false, false, false, "No account has a random range, so every run is the plan"},
        {AnalysisMode::RandomAccounts, true, false, true, ""},
        {AnalysisMode::RandomGroups, false, false, false, "No account is in a group with a random range"},
        {AnalysisMode::RandomGroups, true, false, true, ""},
        {AnalysisMode::Historical, false, false, false, "No account follows a historical class"},
        {AnalysisMode::Historical, false, true, true, ""},
    };
    // The no-variation case of history is the plan's inflation; history's own would vary every start year.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.ranges);
        const Scenario s = c.ranges ? riskyPlan() : flat;
        AnalysisOptions o;
        o.mode = c.mode;
        o.runs = 20;
        o.returns = &t;
        o.historical_inflation = false;
        if (c.classes)
            applyDefaultClasses(s, o);
        RecordingPrompt prompt;
        const AnalysisResult r = *runAnalysis(s, o, prompt);
        EXPECT_EQ(r.runs_vary, c.varies);
        const std::string text = noVariationText(r);
        if (c.varies)
            EXPECT_EQ(text, "");
        else
            EXPECT_EQ(text.find(c.says), 0u) << text;
        if (!c.varies) {
            // The plan as entered runs out, and the text says when instead of giving a rate.
            ASSERT_FALSE(r.planned_verdict.success);
            EXPECT_NE(text.find(strFormat("it runs out at age %d", static_cast<int>(r.planned_verdict.failure_age))),
                      std::string::npos);
            EXPECT_EQ(successRateText(r).find('%'), std::string::npos);
        }
    }
}

TEST(PlanAnalysis, PlannedRatesFarFromTheRunsMeanAreListed) {
    // The fund plans 6 % but draws -15..25 (a mean of 5); the cash plans 2 % and draws 0..4 (a mean of 2).
    AnalysisOptions o;
    o.runs = 5;
    RecordingPrompt prompt;
    const AnalysisResult r = *runAnalysis(riskyPlan(), o, prompt);
    ASSERT_EQ(r.rate_gaps.size(), 1u);
    EXPECT_EQ(r.rate_gaps[0].account, "Fund");
    EXPECT_EQ(r.rate_gaps[0].planned, 6.0f);
    EXPECT_EQ(r.rate_gaps[0].mean, 5.0f);
    EXPECT_EQ(rateGapLines(r)[0], "Fund: planned 6.00 %, the runs average 5.00 % (its random range -15 to 25 %)");
    EXPECT_EQ(rateGapNote(r), "The plan as entered is not a typical run: 1 account is planned above what the runs "
                              "give on average (see Planned rates).");
}

TEST(AnalysisText, TheSuccessRateSaysHowSureItIs) {
    struct Case {
        AnalysisMode mode;
        int runs, successes;
        const char* rate;
        const char* detail;
    } cases[] = {
        // p = 0.863, n = 2000: the standard error is sqrt(0.863 x 0.137 / 2000) = 0.77 points.
        {AnalysisMode::RandomAccounts, 2000, 1726, "86.3 % \u00b1 1.5", "1,726 of 2,000 runs succeeded."},
        // No failure in n runs: the rule of three puts the failure rate below 3/n with 95 % confidence.
        {AnalysisMode::RandomAccounts, 2000, 2000, "100 %", "the rate is above 99.85 %"},
        {AnalysisMode::RandomGroups, 300, 0, "0 %", "the rate is below 1.00 %"},
        {AnalysisMode::Historical, 48, 42, "87.5 %", "42 of 48 start years (1928 to 1975)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        AnalysisResult r;
        r.mode = c.mode;
        r.runs = c.runs;
        r.successes = c.successes;
        r.first_start_year = 1928;
        r.last_start_year = 1975;
        EXPECT_EQ(successRateText(r), c.rate);
        EXPECT_NE(successRateDetail(r).find(c.detail), std::string::npos) << successRateDetail(r);
    }
    EXPECT_EQ(successDefinition(95.0f),
              "A run succeeds when its savings accounts can always pay what is drawn on them (no account has to be "
              "overdrawn because every savings account is empty) and its net worth is at or above $0 at every age "
              "through 95.");
}

TEST(AnalysisText, DefaultClassesByKindAndName) {
    struct Case {
        const char* name;
        AccountKind kind;
        const char* cls;
    } cases[] = {
        {"High-Yield Savings", AccountKind::InvestmentSavings, "bills"},
        {"Emergency cash", AccountKind::TaxFreeSavings, "bills"},
        {"Bank CD", AccountKind::InvestmentSavings, "bills"},
        {"Total Bond Fund", AccountKind::InvestmentSavings, "bonds"},
        {"Bond Savings Fund", AccountKind::InvestmentSavings, "bonds"},
        {"Large Cap Index Fund", AccountKind::RetirementSavings, "stocks"},
        {"401k Target Date", AccountKind::RetirementSavings, "mix:60"},
        {"Record collection", AccountKind::InvestmentSavings, "mix:60"},
        {"House", AccountKind::Asset, "fixed"},
        {"Cash value of the house", AccountKind::Equity, "fixed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Account a;
        a.name.set(c.name);
        a.kind = static_cast<int16_t>(c.kind);
        EXPECT_EQ(classChoiceText(defaultClassFor(a)), c.cls);
    }
    // A class given to the account or to its group is kept.
    Scenario s = riskyPlan();
    AnalysisOptions o;
    o.account_class[s.accounts.records[0].account_id] = {AssetClass::Stocks, 0};
    o.group_class[1] = {AssetClass::Bonds, 0};
    applyDefaultClasses(s, o);
    EXPECT_EQ(o.account_class.size(), 1u);
}

TEST(PlanAnalysis, EveryStartYearsRowIsThatYearRunAlone) {
    const ReturnsTable t = shippedReturns();
    const Scenario s = retirementOnTwoFunds();
    RecordingPrompt prompt;
    const AnalysisResult all = *runAnalysis(s, twoFundClasses(s, t), prompt);
    const std::string csv = runOutcomesCsv(all);
    std::vector<std::string> lines;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(all.runs) + 1);
    EXPECT_EQ(lines[0], "start_year,outcome,failure_age,lowest_net_worth,ending_net_worth");
    for (int year : {1928, 1929, 1966, 1982, 1995}) {
        SCOPED_TRACE(year);
        const ReturnsTable one = yearsOf(t, year, 30);
        const AnalysisResult alone = *runAnalysis(s, twoFundClasses(s, one), prompt);
        ASSERT_EQ(alone.runs, 1);
        const RunOutcome& o = alone.run_outcomes[0];
        std::string expected = std::to_string(year) + (o.verdict.success ? ",succeeded," : ",failed,") +
                               (o.verdict.success ? "" : std::to_string(static_cast<int>(o.verdict.failure_age)));
        expected += strFormat(",%.2f,%.2f", static_cast<double>(o.lowest_net_worth),
                              static_cast<double>(o.ending_net_worth));
        EXPECT_EQ(lines[static_cast<std::size_t>(year - 1928 + 1)], expected);
    }
    // Worst first: the failures, the earliest failure first, then the successes by ending net worth.
    const std::vector<int> order = all.runsWorstFirst();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(all.runs));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [&](int a, int b) {
        return worseOutcome(all.run_outcomes[static_cast<std::size_t>(a)], all.run_outcomes[static_cast<std::size_t>(b)]);
    }));
    EXPECT_FALSE(all.run_outcomes[static_cast<std::size_t>(order.front())].verdict.success);
}

TEST(PlanAnalysis, AnOpenedRunIsThatRunBitForBit) {
    const ReturnsTable t = shippedReturns();
    const Scenario risky = riskyPlan();
    const Scenario funds = retirementOnTwoFunds();
    AnalysisOptions random;
    random.runs = 40;
    random.seed = 77;
    random.threads = 2;
    const AnalysisOptions history = twoFundClasses(funds, t);
    using Case = std::pair<const Scenario*, const AnalysisOptions*>;
    for (const Case& c : {Case{&risky, &random}, Case{&funds, &history}}) {
        // Named, not bound: clang will not capture a structured binding in the lambdas below.
        const Scenario* s = c.first;
        const AnalysisOptions* o = c.second;
        RecordingPrompt prompt;
        const AnalysisResult r = *runAnalysis(*s, *o, prompt);
        std::string drawn;
        ASSERT_TRUE(writeDrawnRates(*s, *o, [&](std::string_view p) { drawn += p; }, prompt));
        for (int index : {0, 7, r.runs - 1}) {
            SCOPED_TRACE(index);
            // Opened as a full run with a schedule, as the window and the command line open it.
            RunOptions full;
            full.prompt = &prompt;
            full.work_files = false;
            full.show_details = true;
            // The export's lines, made from what the opened run tells of its rates.
            std::string rates;
            std::vector<float> line(r.account_names.size());
            float lineAge = -1;
            const auto flush = [&] {
                if (lineAge < 0)
                    return;
                rates += o->mode == AnalysisMode::Historical ? std::to_string(r.first_start_year + index)
                                                             : std::to_string(index + 1);
                appendFixed(rates += ",", static_cast<double>(lineAge), 1);
                for (float x : line)
                    appendFixed(rates += ",", static_cast<double>(x), 2);
                rates += "\n";
            };
            full.on_rate = [&](float age, int position, float rate) {
                if (age != lineAge) {
                    flush();
                    lineAge = age;
                    std::fill(line.begin(), line.end(), 0.0f);
                }
                line[static_cast<std::size_t>(position)] = rate;
            };
            ProjectionRun run;
            ASSERT_TRUE(replayRun(*s, *o, index, full, run, prompt));
            const RunOutcome& kept = r.run_outcomes[static_cast<std::size_t>(index)];
            const RunVerdict v = judgeRun(run.results());
            EXPECT_EQ(v.success, kept.verdict.success);
            EXPECT_EQ(v.failure_age, kept.verdict.failure_age);
            EXPECT_TRUE(sameBits(run.results().year_results[r.ages.size() - 1][col_net_worth], kept.ending_net_worth));
            // Its rates are its lines of the exported rates.
            flush();
            EXPECT_NE(drawn.find("\n" + rates), std::string::npos);
        }
        ProjectionRun run;
        EXPECT_FALSE(replayRun(*s, *o, r.runs, RunOptions{}, run, prompt));
        EXPECT_EQ(prompt.calls.back().caption, "ANALYSIS ERROR");
    }
}

// ---------------------------------------------------------------------------------------------------
// The returns table.

TEST(ReturnsTable, TheShippedFileReadsWhole) {
    const ReturnsTable t = shippedReturns();
    EXPECT_EQ(t.firstYear(), 1928);
    EXPECT_EQ(t.lastYear(), 2024);
    EXPECT_TRUE(t.source.starts_with("A. Damodaran, \"Historical Returns on Stocks, Bonds and Bills")) << t.source;
    ASSERT_EQ(t.years.size(), 97u);
    EXPECT_FLOAT_EQ(t.years[1].stocks, -8.30f); // 1929
    EXPECT_FLOAT_EQ(t.years[1].inflation, 0.58f);
    EXPECT_FLOAT_EQ(t.rateOf({AssetClass::Mix, 60}, 1), 0.6f * -8.30f + 0.4f * 4.20f);
    EXPECT_TRUE(std::isnan(t.rateOf({AssetClass::Fixed, 0}, 1)));
    EXPECT_TRUE(std::isnan(t.rateOf({AssetClass::Stocks, 0}, 97)));
}

TEST(ReturnsTable, RefusesWhatIsNotAYearlyTable) {
    const std::string head = "# comment\nyear,stocks,bills,bonds,inflation\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "The returns file holds no years."},
        {head, "The returns file holds no years."},
        {"year,stocks,bonds,inflation\n", "Line 1 of the returns file: the heading must name year, stocks, bills, bonds and inflation."},
        {head + "1928,1,2,3\n", "Line 3 of the returns file: 4 fields where 5 belong."},
        {head + "1928,1,2,x,4\n", "Line 3 of the returns file: the bonds figure is not a number."},
        {head + "1928,nan,2,3,4\n", "Line 3 of the returns file: the stocks figure is not a number."},
        {head + "1928,1e999,2,3,4\n", "Line 3 of the returns file: the stocks figure is not a number."},
        {head + "1928.5,1,2,3,4\n", "Line 3 of the returns file: the year must be a whole year from 1800 to 2200."},
        {head + "1928,-101,2,3,4\n", "Line 3 of the returns file: the stocks figure must lie from -100 to 1000 percent."},
        {head + "1928,1,2,3,4\n1930,1,2,3,4\n", "Line 4 of the returns file: 1930 does not follow 1928."},
        {head + "1928,1,2,3,4\n1928,1,2,3,4\n", "Line 4 of the returns file: 1928 does not follow 1928."},
    };
    std::string error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(parseReturnsTable(c.text, error));
        EXPECT_EQ(error, c.error);
    }
    // The first "# Source:" comment is kept for showing; other comments are not.
    {
        const auto named = parseReturnsTable("# US returns\n#  Source: A book, 2025 \n# Source: another\n"
                                             "year,stocks,bills,bonds,inflation\n2001,1,2,3,4\n",
                                             error);
        ASSERT_TRUE(named) << error;
        EXPECT_EQ(named->source, "A book, 2025");
    }
    // Columns in another order, blanks and Windows line ends are read.
    const auto t = parseReturnsTable("inflation, year ,bonds,bills,stocks\r\n2.5, 2001,3,1,-10\r\n", error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->years[0].year, 2001);
    EXPECT_FLOAT_EQ(t->years[0].stocks, -10.0f);
    EXPECT_FLOAT_EQ(t->years[0].inflation, 2.5f);
}

TEST(ReturnsTable, ClassChoices) {
    struct Case {
        const char* text;
        std::optional<ClassChoice> expected;
    } cases[] = {
        {"stocks", ClassChoice{AssetClass::Stocks, 0}}, {"bonds", ClassChoice{AssetClass::Bonds, 0}},
        {"bills", ClassChoice{AssetClass::Bills, 0}},   {"fixed", ClassChoice{AssetClass::Fixed, 0}},
        {"mix:60", ClassChoice{AssetClass::Mix, 60}},   {"mix:0", ClassChoice{AssetClass::Mix, 0}},
        {"mix:101", std::nullopt},                      {"mix:", std::nullopt},
        {"mix:-5", std::nullopt},                       {"Stocks", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseClassChoice(c.text), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------------
// Key figures.

TEST(KeyFigures, OfASmallPlan) {
    // Saves 10,000 a year to 62, then lives on its savings from 63: the first withdrawal-only age is 63.
    Scenario s = makeScenario(60, 66, 10, 0);
    addAccount(s, "Savings", AccountKind::InvestmentSavings, 20000, 10, "1");
    addEvent(s, EventKind::Deposit, 60, 62, 10000, "Salary saved").account_id = s.accounts.records[0].account_id;
    addEvent(s, EventKind::Withdrawal, 63, 66, 30000, "Living costs");
    RecordingPrompt prompt;
    const KeyFigures k = *projectKeyFigures(s, Date{}, prompt);
    EXPECT_EQ(k.start_age, 60.0f);
    EXPECT_EQ(k.start_net_worth, 20000.0f);
    EXPECT_TRUE(k.has_withdrawal_only);
    EXPECT_EQ(k.withdrawal_only_age, 63.0f);
    EXPECT_EQ(k.end_age, 66.0f);
    // The savings (about 64,000 at 63) cannot pay three years of 30,000 plus tax: liquid accounts are
    // depleted at 65 and the net worth is negative from 66.
    EXPECT_TRUE(k.has_red_flag);
    EXPECT_EQ(k.first_red_flag, "Liquid accounts were depleted");
    EXPECT_EQ(k.first_red_flag_age, 65.0f);
    EXPECT_LT(k.end_net_worth, 0.0f);
    EXPECT_GT(k.total_taxes, 0.0f);
    EXPECT_EQ(k.total_penalties, 0.0f);
    EXPECT_EQ(k.total_interest_paid, 0.0f);
}
