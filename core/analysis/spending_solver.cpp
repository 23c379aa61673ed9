#include "core/analysis/spending_solver.h"

#include "core/engine/deflator.h"
#include "core/text/format.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace ovalune {

namespace {

bool isSpending(const ScenarioEvent& e) { return e.kind == EventKind::Withdrawal; }

float scaled(float v, double m) { return static_cast<float>(static_cast<double>(v) * m); }

// The success count of `runs` at each multiplier tried, and what each run did, so that a run whose
// outcome is already settled by a neighbouring step need not be made again (see Search::evaluate).
struct RunBounds {
    double passed = -1;                                        // largest multiplier it lasted at
    double failed = std::numeric_limits<double>::infinity();   // smallest it failed at
};

struct Step {
    int successes = 0;
    std::vector<uint8_t> outcome; // by run: 1 lasted
    bool direct = true;           // every run made at this multiplier
};

class Search {
public:
    Search(const Scenario& s, const AnalysisOptions& options, const AnalysisRuns& runs, int needed)
        : s_(s), options_(options), runs_(runs), n_(runs.runs()), needed_(needed),
          bounds_(static_cast<std::size_t>(n_)),
          threads_(std::clamp(options.threads, 1, std::max(1, n_ / 16))) {}

    // The step at `m`, made once. With `prune`, a run that lasted at a larger multiplier is taken to
    // last and one that failed at a smaller one to fail: spending more never helps a run, so only the
    // runs whose outcome lies between the steps made so far are made again. Nothing when cancelled.
    const Step* evaluate(double m, bool prune) {
        if (auto it = steps_.find(m); it != steps_.end() && (it->second.direct || prune))
            return &it->second;
        Scenario plan = s_;
        scaleSpending(plan, m);
        Step step;
        step.direct = !prune;
        step.outcome.assign(static_cast<std::size_t>(n_), 0);
        std::vector<int> todo;
        for (int i = 0; i < n_; ++i) {
            const RunBounds& b = bounds_[static_cast<std::size_t>(i)];
            if (prune && m <= b.passed)
                step.outcome[static_cast<std::size_t>(i)] = 1;
            else if (!(prune && m >= b.failed))
                todo.push_back(i);
        }
        if (!runAll(plan, todo, step))
            return nullptr;
        for (int i : todo) {
            RunBounds& b = bounds_[static_cast<std::size_t>(i)];
            if (step.outcome[static_cast<std::size_t>(i)])
                b.passed = std::max(b.passed, m);
            else
                b.failed = std::min(b.failed, m);
        }
        for (uint8_t o : step.outcome)
            step.successes += o;
        runs_made_ += static_cast<int>(todo.size());
        auto [it, fresh] = steps_.insert_or_assign(m, std::move(step));
        (void)fresh;
        return &it->second;
    }

    bool passes(const Step& step) const { return step.successes >= needed_; }
    double rate(const Step& step) const { return static_cast<double>(step.successes) / n_; }
    const std::map<double, Step>& steps() const { return steps_; }
    int runsMade() const { return runs_made_; }
    // Told before each step how many steps the search expects in all.
    void expectSteps(int steps) { expected_steps_ = std::max(expected_steps_, steps); }

private:
    const Scenario& s_;
    const AnalysisOptions& options_;
    const AnalysisRuns& runs_;
    int n_, needed_;
    std::vector<RunBounds> bounds_;
    std::map<double, Step> steps_;
    int threads_;
    int runs_made_ = 0;
    int expected_steps_ = 1;
    int steps_done_ = 0;

    bool cancelled() const { return options_.cancel && options_.cancel->load(std::memory_order_relaxed); }

    // Makes the runs `todo` of `plan` on the worker threads; each writes only its own runs' outcomes.
    bool runAll(const Scenario& plan, const std::vector<int>& todo, Step& step) {
        constexpr int kChunk = 16;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        const int count = static_cast<int>(todo.size());
        const int stepBase = steps_done_ * n_;
        const int total = std::max(expected_steps_, steps_done_ + 1) * n_;
        const auto work = [&] {
            AnalysisRuns::Worker worker(runs_);
            for (;;) {
                if (cancelled())
                    return;
                const int from = next.fetch_add(kChunk);
                if (from >= count)
                    return;
                const int to = std::min(count, from + kChunk);
                for (int k = from; k < to; ++k) {
                    const int i = todo[static_cast<std::size_t>(k)];
                    const std::optional<RunVerdict> v = worker.judge(plan, i);
                    // A run whose amounts grew out of reach did not last either.
                    step.outcome[static_cast<std::size_t>(i)] = v && v->success ? 1 : 0;
                }
                const int finished = done.fetch_add(to - from) + (to - from);
                if (options_.progress)
                    options_.progress(stepBase + finished * n_ / std::max(count, 1), total);
            }
        };
        const int threads = std::min(threads_, std::max(1, count / kChunk));
        if (threads <= 1) {
            work();
        } else {
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t)
                pool.emplace_back(work);
            for (std::thread& t : pool)
                t.join();
        }
        steps_done_ += 1;
        return !cancelled();
    }
};

// The spending of the plan scaled by `m` in its first retirement year, and the liquid savings at the start.
void fillFirstYear(SpendingSolution& out, const Scenario& s, const AnalysisOptions& options, Prompt& prompt) {
    Scenario plan = s;
    scaleSpending(plan, out.multiplier);
    std::map<int, float> takenByAge;
    RunOptions o;
    o.numbers_only = true;
    o.prompt = &prompt;
    o.today = options.today;
    const Scenario* sorted = &plan;
    o.on_take = [&takenByAge, &sorted](const TakeNote& n) {
        if (n.event >= 0 && n.event < kMaxEvents && isSpending(sorted->events[static_cast<std::size_t>(n.event)]))
            takenByAge[wholeYears(n.age)] += n.amount;
    };
    ProjectionRun run;
    if (run.runProjection(plan, o) != 1)
        return;
    const ProjectionResults& r = run.results();
    out.start_age = r.record_start_age;
    const YearResult& first = r.year_results[0];
    out.starting_savings = first[col_investment] + first[col_tax_free] + first[col_retirement];
    int age = -1;
    for (int row = 0; row < r.last_row && age < 0; ++row) {
        const YearResult& y = r.year_results[static_cast<std::size_t>(row)];
        const int whole = wholeYears(y[col_age]);
        if (y[col_deposits] == 0.0f && takenByAge.count(whole) && takenByAge[whole] > 0.0f)
            age = whole;
    }
    if (age < 0)
        for (const auto& [a, amount] : takenByAge)
            if (amount > 0.0f && static_cast<float>(a) >= r.record_start_age) {
                age = a;
                break;
            }
    if (age < 0)
        return;
    out.first_spending_age = static_cast<float>(age);
    out.first_year_spending = takenByAge[age];
    out.first_year_spending_today = Deflator::ofPlan(s).today(out.first_year_spending, static_cast<float>(age));
}

} // namespace

void scaleSpending(Scenario& s, double m) {
    std::array<bool, kMaxBudgets> budgetScaled{};
    for (int i = 0; i < s.eventCount(); ++i) {
        ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        if (!isSpending(e))
            continue;
        e.amount = scaled(e.amount, m);
        e.work_amount = scaled(e.work_amount, m);
        e.extra = scaled(e.extra, m);
        const int b = e.budget_no - 1;
        if (e.subtype != 1 || b < 0 || b >= kMaxBudgets || budgetScaled[static_cast<std::size_t>(b)])
            continue;
        budgetScaled[static_cast<std::size_t>(b)] = true;
        Budget& budget = s.budgets[static_cast<std::size_t>(b)];
        for (int k = 0; k < kBudgetItems; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            budget.item_amount[kk] = scaled(budget.item_amount[kk], m);
            budget.item_yearly[kk] = scaled(budget.item_yearly[kk], m);
            budget.item_current[kk] = scaled(budget.item_current[kk], m);
        }
        budget.yearly_total = scaled(budget.yearly_total, m);
    }
}

bool hasSpending(const Scenario& s) {
    for (int i = 0; i < s.eventCount(); ++i) {
        const ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        if (isSpending(e) && e.amount != 0.0f)
            return true;
    }
    return false;
}

std::optional<SpendingSolution> solveSpending(const Scenario& s, const AnalysisOptions& options, double target_rate,
                                              Prompt& prompt) {
    if (!hasSpending(s)) {
        prompt.message("The plan has no withdrawals whose spending could be scaled.", "ANALYSIS ERROR", Icon::Error);
        return std::nullopt;
    }
    const std::unique_ptr<AnalysisRuns> runs = AnalysisRuns::prepare(s, options, prompt);
    if (!runs)
        return std::nullopt;
    const int n = runs->runs();
    target_rate = std::clamp(target_rate, 0.0, 1.0);
    // The fewest runs that must last: a share is met by a count, never rounded in the plan's favour.
    const int needed = std::clamp(static_cast<int>(std::ceil(target_rate * n - 1e-9)), 0, n);
    Search search(s, options, *runs, needed);
    // A historical analysis has few runs: every step makes them all, so each figure is a count of runs
    // made at that very multiplier.
    const bool prune = options.mode != AnalysisMode::Historical;

    SpendingSolution out;
    out.target_rate = target_rate;
    out.mode = options.mode;
    out.runs = n;
    out.seed = options.seed;
    out.first_start_year = runs->firstStartYear();
    out.last_start_year = out.first_start_year ? out.first_start_year + n - 1 : 0;

    // The table's multipliers: the plan as it stands in full first. On each side of it the step whose
    // open runs are likely fewer goes first: when most runs last, the far one (the near one then makes
    // only the runs between), else the near one (the far one then makes only those it left failing).
    search.expectSteps(static_cast<int>(kSpendingTablePoints.size()) + 8);
    const Step* plan = search.evaluate(1.0, false);
    if (!plan)
        return std::nullopt;
    const bool mostLast = 2 * plan->successes >= n;
    const double order[] = {mostLast ? 1.2 : 1.1, mostLast ? 1.1 : 1.2, mostLast ? 0.8 : 0.9, mostLast ? 0.9 : 0.8};
    for (double m : order)
        if (!search.evaluate(m, prune))
            return std::nullopt;
    for (double m : kSpendingTablePoints)
        out.table.emplace_back(m, search.rate(search.steps().at(m)));
    // A bracket: lo lasts, hi does not.
    const auto passesAt = [&](double m, bool p) -> std::optional<bool> {
        const Step* st = search.evaluate(m, p);
        if (!st)
            return std::nullopt;
        return search.passes(*st);
    };
    double lo = -1, hi = -1;
    for (auto it = search.steps().rbegin(); it != search.steps().rend(); ++it)
        if (search.passes(it->second)) {
            lo = it->first;
            break;
        } else {
            hi = it->first;
        }
    if (lo < 0) {
        // Less spending: halve until it lasts; no spending at all is the last try.
        double m = kSpendingTablePoints.front();
        for (;;) {
            m = m / 2 < kMinSpendingMultiplier ? 0.0 : m / 2;
            search.expectSteps(static_cast<int>(search.steps().size()) + 8);
            const std::optional<bool> ok = passesAt(m, prune);
            if (!ok)
                return std::nullopt;
            if (*ok) {
                lo = m;
                break;
            }
            hi = m;
            if (m == 0.0) {
                out.outcome = SpendingOutcome::Unreachable;
                out.multiplier = 0;
                break;
            }
        }
    } else if (hi < 0) {
        double m = kSpendingTablePoints.back();
        for (;;) {
            m = std::min(m * 2, kMaxSpendingMultiplier);
            search.expectSteps(static_cast<int>(search.steps().size()) + 8);
            const std::optional<bool> ok = passesAt(m, prune);
            if (!ok)
                return std::nullopt;
            if (!*ok) {
                hi = m;
                break;
            }
            lo = m;
            if (m >= kMaxSpendingMultiplier) {
                out.outcome = SpendingOutcome::Unbounded;
                break;
            }
        }
    }
    if (out.outcome == SpendingOutcome::Found) {
        // Bisection; if the check at the end finds a run that lasted at more spending but fails at the
        // answer, the search goes on making every run of every step.
        bool pruning = prune;
        for (;;) {
            while (hi - lo > kSpendingTolerance * std::max(lo, kMinSpendingMultiplier)) {
                const double mid = (lo + hi) / 2;
                search.expectSteps(static_cast<int>(search.steps().size()) +
                                   static_cast<int>(std::ceil(std::log2((hi - lo) / (kSpendingTolerance * lo)))) + 1);
                const std::optional<bool> ok = passesAt(mid, pruning);
                if (!ok)
                    return std::nullopt;
                (*ok ? lo : hi) = mid;
            }
            if (lo == 0.0)
                break;
            const std::optional<bool> ok = passesAt(lo, false);
            if (!ok)
                return std::nullopt;
            if (*ok)
                break;
            // A run lasted at more spending and fails here: from now on every step makes every run. The
            // steps below are made again in full, nearest first, until one reaches the target.
            pruning = false;
            hi = lo;
            lo = 0;
            std::vector<double> below{0.0};
            for (const auto& [m, st] : search.steps())
                if (m > 0.0 && m < hi)
                    below.push_back(m);
            for (auto it = below.rbegin(); it != below.rend(); ++it) {
                const std::optional<bool> lasts = passesAt(*it, false);
                if (!lasts)
                    return std::nullopt;
                if (*lasts) {
                    lo = *it;
                    break;
                }
                hi = *it;
            }
            if (lo == 0.0 && hi == 0.0) {
                out.outcome = SpendingOutcome::Unreachable;
                break;
            }
        }
        out.multiplier = lo;
    }
    const std::map<double, Step>& steps = search.steps();
    if (auto it = steps.find(out.multiplier); it != steps.end())
        out.success_rate = search.rate(it->second);
    if (hi > 0) {
        if (auto it = steps.find(hi); it != steps.end()) {
            out.failing_multiplier = hi;
            out.failing_success_rate = search.rate(it->second);
            if (options.mode == AnalysisMode::Historical && out.outcome == SpendingOutcome::Found) {
                const Step& at = steps.at(out.multiplier);
                for (int i = 0; i < n; ++i)
                    if (at.outcome[static_cast<std::size_t>(i)] && !it->second.outcome[static_cast<std::size_t>(i)])
                        out.binding_start_years.push_back(out.first_start_year + i);
            }
        }
    }
    for (const auto& [m, st] : steps)
        out.curve.emplace_back(m, search.rate(st));
    out.steps = static_cast<int>(steps.size());
    out.runs_made = search.runsMade();
    if (options.progress)
        options.progress(out.steps * n, out.steps * n);
    fillFirstYear(out, s, options, prompt);
    return out;
}

std::string wholeDollars(double v) {
    const std::string digits = strFormat("%.0f", v == 0.0 ? 0.0 : v); // no "-0"
    return groupedDollars(digits, digits.size());
}

std::string runsDescription(AnalysisMode mode, int runs, uint64_t seed, int first_start_year, int last_start_year) {
    std::string count = wholeDollars(runs).substr(1);
    if (mode == AnalysisMode::Historical)
        return strFormat("historical sequences, %s start years %d to %d", count.c_str(), first_start_year,
                         last_start_year);
    return strFormat("random per %s, %s runs, seed %llu", mode == AnalysisMode::RandomAccounts ? "account" : "group",
                     count.c_str(), static_cast<unsigned long long>(seed));
}

namespace {
std::string percent(double share) { return strFormat("%.1f%%", share * 100.0); }
} // namespace

std::vector<std::string> spendingSolutionLines(const SpendingSolution& r) {
    std::vector<std::string> out;
    const bool historical = r.mode == AnalysisMode::Historical;
    out.push_back("What the plan can spend: the largest multiplier of every withdrawal whose success rate is at least " +
                  percent(r.target_rate) + " (" +
                  runsDescription(r.mode, r.runs, r.seed, r.first_start_year, r.last_start_year) + ").");
    switch (r.outcome) {
    case SpendingOutcome::Unreachable:
        out.push_back("Spending multiplier: none. Even with no withdrawals at all the success rate is " +
                      percent(r.success_rate) + ".");
        break;
    case SpendingOutcome::Unbounded:
        out.push_back(strFormat("Spending multiplier: more than %.0f (the success rate at %.0f times the planned "
                                "spending is still ",
                                kMaxSpendingMultiplier, kMaxSpendingMultiplier) +
                      percent(r.success_rate) + ").");
        break;
    case SpendingOutcome::Found:
        out.push_back(strFormat("Spending multiplier: %.3f", r.multiplier));
        out.push_back(strFormat("  Every withdrawal at %.1f%% of its planned amount; found to within 0.1%% by "
                                "bisection, %d steps on the same draws.",
                                r.multiplier * 100.0, r.steps));
        out.push_back("  Success rate at " + strFormat("%.3f", r.multiplier) + ": " + percent(r.success_rate) +
                      (r.failing_multiplier > 0
                           ? strFormat("; at %.3f: ", r.failing_multiplier) + percent(r.failing_success_rate) + "."
                           : std::string(".")));
        break;
    }
    if (r.outcome != SpendingOutcome::Unreachable && r.first_year_spending > 0.0f) {
        // The plan's own inflation turns it into today's dollars; a run given each year's historical
        // inflation saw other prices, so the line says which it uses.
        const bool later = r.first_spending_age > r.start_age;
        out.push_back(strFormat("First retirement year's spending (age %.0f): ", static_cast<double>(r.first_spending_age)) +
                      wholeDollars(r.first_year_spending_today) +
                      strFormat(" a year in today's dollars (age %.0f)", static_cast<double>(r.start_age)) +
                      (later ? ", " + wholeDollars(r.first_year_spending) +
                                   strFormat(" in dollars of age %.0f, at the plan's own inflation",
                                             static_cast<double>(r.first_spending_age))
                             : std::string()) +
                      ".");
        // A rate of the savings at the start says something only when the spending starts there.
        if (historical && !later && r.starting_savings > 0.0f)
            out.push_back(strFormat("Safe withdrawal rate of this plan: %.2f%% of its starting savings of ",
                                    100.0 * r.first_year_spending / r.starting_savings) +
                          wholeDollars(r.starting_savings) + ".");
    }
    if (historical && !r.binding_start_years.empty()) {
        std::string years;
        for (int y : r.binding_start_years)
            years += (years.empty() ? "" : ", ") + std::to_string(y);
        const bool many = r.binding_start_years.size() > 1;
        out.push_back(std::string(many ? "Start years that bind it" : "Start year that binds it") +
                      " (last at the multiplier, not above it): " + years + ".");
    }
    out.push_back("Success rate by share of the planned spending:");
    for (const auto& [m, rate] : r.table)
        out.push_back(strFormat("  %5.0f%%  %7s", m * 100.0, percent(rate).c_str()));
    return out;
}

std::string spendingMultiplierText(const SpendingSolution& r) {
    const std::string how = "target " + successShareText(r.target_rate) + "; " +
                            runsDescription(r.mode, r.runs, r.seed, r.first_start_year, r.last_start_year);
    switch (r.outcome) {
    case SpendingOutcome::Unreachable: return "none reaches it (" + how + ")";
    case SpendingOutcome::Unbounded: return strFormat("above %.0f (", kMaxSpendingMultiplier) + how + ")";
    case SpendingOutcome::Found: break;
    }
    return strFormat("%.3f (", r.multiplier) + how + ")";
}

std::string spendingShareText(double multiplier) { return strFormat("%.1f %%", multiplier * 100.0); }

std::string successShareText(double rate) { return strFormat("%.0f %%", rate * 100.0); }

std::string applySpendingQuestion(const SpendingSolution& r) {
    return strFormat("Multiply every withdrawal of the plan by %.3f, to ", r.multiplier) +
           spendingShareText(r.multiplier) +
           " of its amount (smart withdrawals' minimums and budget items too)? Minimum distributions, transfers "
           "and debts stay as they are. The scenario is then changed and its results must be projected again.";
}

} // namespace ovalune
