// ovalune-cli analyze: many runs of a plan (random rates or historical sequences) and what they say
// together. Writes nothing but the --csv, --rates-csv and --years-csv files, and those only when the
// analysis ran.

#include "cli/cli.h"

#include "core/analysis/analysis_text.h"
#include "core/analysis/plan_analysis.h"
#include "core/analysis/spending_solver.h"
#include "core/output/narrative.h"
#include "core/model/file_util.h"
#include "core/model/install_paths.h"
#include "core/text/format.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>
#include <unistd.h>

namespace ovalune::cli {

void engineRunClock(RunOptions& o);

bool seedAndThreads(Args& a, uint64_t& seed, int& threads) {
    std::string v;
    if (a.option("--seed", v)) {
        const auto n = wholeArgument("--seed", v, 0, std::numeric_limits<uint64_t>::max());
        if (!n)
            return false;
        seed = static_cast<uint64_t>(*n);
    }
    threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (a.option("--threads", v)) {
        const auto n = wholeArgument("--threads", v, 1, 256);
        if (!n)
            return false;
        threads = static_cast<int>(*n);
    }
    return true;
}

int usageFailure(std::string_view usage, const std::string& why) {
    if (!why.empty())
        std::cerr << "ovalune-cli: " << why << "\n";
    std::cerr << "usage: ovalune-cli " << usage << "\n";
    return kExitUsage;
}

std::optional<double> takeSolveTarget(std::vector<std::string>& args) {
    const auto it = std::find(args.begin(), args.end(), std::string("--solve-spending"));
    if (it == args.end())
        return std::nullopt;
    double target = 90;
    const auto next = it + 1;
    if (next != args.end() && !next->empty() && next->find_first_not_of("0123456789.") == std::string::npos) {
        char* end = nullptr;
        target = std::strtod(next->c_str(), &end);
        if (end != next->c_str() + next->size() || !(target > 0.0 && target <= 100.0))
            target = -1;
        args.erase(next);
    }
    args.erase(it);
    return target;
}

namespace {

const char* kUsage = "analyze SCENARIO [--runs N] [--seed S] [--threads T] [--random accounts|groups|historical] "
                     "[--class ACCOUNT=stocks|bonds|bills|fixed|mix:P ...] [--plan-inflation] [--csv OUT] [--rates-csv OUT] "
                     "[--solve-spending [P]] [--years-csv OUT] [--show-run N|worst|median|best | --show-year Y]";



// The program's own folder, where an installed or copied returns file is looked for first.
std::filesystem::path programDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

bool writeText(Context& ctx, const std::filesystem::path& out, const std::string& text) {
    int error = 0;
    if (!writeFileAtomically(out, std::vector<uint8_t>(text.begin(), text.end()), &error)) {
        ctx.prompt.message(writeFailureText(out, error), "FILE ERROR", Icon::Error);
        return false;
    }
    return true;
}

// One run of the analysis made again and printed as `project --details` prints a plan, so each year's
// rates and withdrawals can be read; no working file is written.
int showOneRun(Context& ctx, const Scenario& s, const AnalysisOptions& opt, int index) {
    RunOptions o;
    o.output_mode = kOutputResultsFile;
    o.saving_results = true;
    o.results_stream = &std::cout;
    o.work_files = false;
    o.show_details = true;
    o.workdir = ctx.workdir;
    o.prompt = &ctx.prompt;
    o.narrative = [](Scenario& sc, std::ostream& os) { WriteScenarioNarrative(sc, os); };
    engineRunClock(o);
    std::cout << (opt.mode == AnalysisMode::Historical
                      ? strFormat("Start year %d of the analysis, made again:\n", opt.returns->firstYear() + index)
                      : strFormat("Run %d of the analysis (seed %llu), made again:\n", index + 1,
                                  static_cast<unsigned long long>(opt.seed)));
    ProjectionRun run;
    if (!replayRun(s, opt, index, o, run, ctx.prompt))
        return kExitFailure;
    const RunVerdict v = judgeRun(run.results());
    std::cout << (v.success ? std::string("\nThis run succeeded.\n")
                            : strFormat("\nThis run failed: the money ran out at age %d.\n",
                                        static_cast<int>(v.failure_age)));
    return kExitOk;
}

int runAnalyze(Context& ctx, const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const std::optional<double> solveTarget = takeSolveTarget(args);
    Args a(args);
    auto usageError = [](const std::string& why) { return usageFailure(kUsage, why); };
    AnalysisOptions opt;
    std::string v;
    if (a.option("--random", v)) {
        if (v == "accounts")
            opt.mode = AnalysisMode::RandomAccounts;
        else if (v == "groups")
            opt.mode = AnalysisMode::RandomGroups;
        else if (v == "historical")
            opt.mode = AnalysisMode::Historical;
        else
            return usageError("--random takes accounts, groups or historical");
    }
    const bool historical = opt.mode == AnalysisMode::Historical;
    // Every number is read in full and its range checked before anything runs; a seed takes any value
    // the generator can be seeded with.
    auto usageOnly = [] { return usageFailure(kUsage); };
    if (a.option("--runs", v)) {
        if (historical)
            return usageError("--runs is for random rates; a historical analysis runs every start year");
        const auto n = wholeArgument("--runs", v, 1, kMaxAnalysisRuns);
        if (!n)
            return usageOnly();
        opt.runs = static_cast<int>(*n);
    }
    if (!seedAndThreads(a, opt.seed, opt.threads))
        return usageOnly();
    std::vector<std::pair<std::string, ClassChoice>> classes;
    while (a.option("--class", v)) {
        const std::size_t eq = v.rfind('=');
        const std::optional<ClassChoice> c =
            eq == std::string::npos ? std::nullopt : parseClassChoice(std::string_view(v).substr(eq + 1));
        if (eq == 0 || !c)
            return usageError("--class takes ACCOUNT=stocks, bonds, bills, fixed or mix:P (P from 0 to 100)");
        classes.emplace_back(v.substr(0, eq), *c);
    }
    // History's own inflation is the default; --historical-inflation, the default said aloud, stays accepted.
    const bool historicalInflation = a.flag("--historical-inflation");
    const bool planInflation = a.flag("--plan-inflation");
    opt.todays_dollars = a.flag("--real");
    if (!historical && (!classes.empty() || historicalInflation || planInflation))
        return usageError("--class and --historical-inflation go with --random historical, and so does --plan-inflation");
    if (historicalInflation && planInflation)
        return usageError("--historical-inflation and --plan-inflation choose one inflation; give one of them");
    opt.historical_inflation = !planInflation;
    std::string csv;
    const bool wantCsv = a.option("--csv", csv);
    std::string ratesCsv;
    const bool wantRates = a.option("--rates-csv", ratesCsv);
    if (solveTarget && *solveTarget < 0)
        return usageError("--solve-spending takes a target success rate in percent, above 0 and at most 100");
    if (solveTarget && (wantCsv || wantRates))
        return usageError("--solve-spending writes no --csv or --rates-csv");
    std::string yearsCsv;
    const bool wantYears = a.option("--years-csv", yearsCsv);
    std::string showRun, showYear;
    const bool wantRun = a.option("--show-run", showRun);
    const bool wantYear = a.option("--show-year", showYear);
    if (wantRun && wantYear)
        return usageError("--show-run and --show-year open one run; give one of them");
    if (wantYear && !historical)
        return usageError("--show-year goes with --random historical");
    std::optional<long long> runNumber;
    if (wantRun && showRun != "worst" && showRun != "median" && showRun != "best") {
        runNumber = wholeArgument("--show-run", showRun, 1, kMaxAnalysisRuns);
        if (!runNumber)
            return usageOnly();
    }
    std::optional<long long> yearNumber;
    if (wantYear) {
        yearNumber = wholeArgument("--show-year", showYear, 1, 9999);
        if (!yearNumber)
            return usageOnly();
    }
    for (const std::string& arg : a.rest())
        if (arg.starts_with("--"))
            return usageError("unknown option " + arg);
    if (a.rest().size() != 1)
        return usageError(a.rest().empty() ? "a scenario file is needed" : "one scenario file at a time");

    Scenario s;
    if (!loadScenario(ctx, a.rest()[0], s))
        return kExitFailure;
    // Each class goes to the account of that name, or else to the group of that name.
    for (const auto& [name, c] : classes) {
        bool found = false;
        for (int i = 0; i < s.accountCount() && !found; ++i)
            if (s.accounts.records[static_cast<std::size_t>(i)].name.str() == name) {
                opt.account_class[s.accounts.records[static_cast<std::size_t>(i)].account_id] = c;
                found = true;
            }
        for (int g = 0; g < kMaxGroups && !found; ++g)
            if (s.groups.names[static_cast<std::size_t>(g)].str() == name) {
                opt.group_class[g] = c;
                found = true;
            }
        if (!found) {
            ctx.prompt.message("No account or group is named " + name + ".", "ANALYSIS ERROR", Icon::Error);
            return kExitFailure;
        }
    }
    // The same default classes as the window: the report lists each account's class.
    if (historical)
        applyDefaultClasses(s, opt);
    std::optional<ReturnsTable> table;
    if (historical) {
        const std::filesystem::path file = findDataFile(programDir(), kReturnsFileName);
        if (file.empty()) {
            ctx.prompt.message(std::string("Cannot find the returns file ") + kReturnsFileName, "FILE ERROR",
                               Icon::Error);
            return kExitFailure;
        }
        table = readReturnsTable(file, ctx.prompt);
        if (!table)
            return kExitFailure;
        opt.returns = &*table;
    }
    RunOptions clock;
    engineRunClock(clock);
    opt.today = clock.today;

    if (solveTarget) {
        const std::optional<SpendingSolution> solution = solveSpending(s, opt, *solveTarget / 100.0, ctx.prompt);
        if (!solution)
            return kExitFailure;
        std::cout << "Plan analysis of " << a.rest()[0] << "\n";
        for (const std::string& line : spendingSolutionLines(*solution))
            std::cout << line << "\n";
        return kExitOk;
    }
    if (yearNumber)
        return showOneRun(ctx, s, opt, static_cast<int>(*yearNumber - opt.returns->firstYear()));
    if (runNumber)
        return showOneRun(ctx, s, opt, static_cast<int>(*runNumber - 1));
    const std::optional<AnalysisResult> r = runAnalysis(s, opt, ctx.prompt);
    if (!r)
        return kExitFailure;
    if (wantRun) {
        // The worst, median or best run by outcome, opened as a projection of its own.
        const std::vector<int> order = r->runsWorstFirst();
        const std::size_t at = showRun == "worst" ? 0 : showRun == "best" ? order.size() - 1 : (order.size() - 1) / 2;
        return showOneRun(ctx, s, opt, order[at]);
    }
    std::cout << analysisReport(a.rest()[0], *r, opt);
    if (!r->runs_vary)
        ctx.prompt.message(noVariationText(*r), "ANALYSIS WARNING", Icon::Warning);
    if (wantYears && !writeText(ctx, yearsCsv, runOutcomesCsv(*r)))
        return kExitFailure;
    if (wantCsv && !writeText(ctx, csv, percentilesCsv(*r)))
        return kExitFailure;
    if (wantRates) {
        // Every run made again, its rates streamed into a file that appears only when complete.
        const std::filesystem::path out = ratesCsv;
        AtomicFile file;
        if (!file.open(out)) {
            ctx.prompt.message("Cannot open " + out.string(), "FILE ERROR", Icon::Error);
            return kExitFailure;
        }
        if (!writeDrawnRates(s, opt, [&](std::string_view piece) { file.write(piece); }, ctx.prompt))
            return kExitFailure;
        if (!file.commit()) {
            ctx.prompt.message(writeFailureText(out, file.error()), "FILE ERROR", Icon::Error);
            return kExitFailure;
        }
    }
    return kExitOk;
}

const bool reg = registerCommand({"analyze", kUsage, runAnalyze});

} // namespace
} // namespace ovalune::cli
