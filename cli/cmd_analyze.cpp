// ovalune-cli analyze: many runs of a plan (random rates or historical sequences) and what they say
// together. Writes nothing but the --csv and --rates-csv files, and those only when the analysis ran.

#include "cli/cli.h"

#include "core/analysis/plan_analysis.h"
#include "core/analysis/spending_solver.h"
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

namespace {

const char* kUsage = "analyze SCENARIO [--runs N] [--seed S] [--threads T] [--random accounts|groups|historical] "
                     "[--class ACCOUNT=stocks|bonds|bills|fixed|mix:P ...] [--historical-inflation] [--csv OUT] [--rates-csv OUT] "
                     "[--solve-spending [P]]";

// "--solve-spending [P]": P, the target success rate in percent, is optional (90), so the word after the
// flag is taken as P only when it reads as a number; a scenario file name never does. Removes what it read.
// Nothing when absent; a negative value when P is out of range.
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

// The program's own folder, where an installed or copied returns file is looked for first.
std::filesystem::path programDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::string money(float v) { return money13(v); }

std::string percentText(double share) { return strFormat("%.1f%%", share * 100.0); }

void printResult(std::ostream& os, const std::string& file, const AnalysisResult& r, int threads) {
    os << "Plan analysis of " << file << "\n";
    if (r.mode == AnalysisMode::Historical) {
        os << strFormat("Historical sequences: %d start years, %d to %d\n", r.runs, r.first_start_year,
                        r.last_start_year);
        os << "Account classes:";
        for (std::size_t i = 0; i < r.account_names.size(); ++i)
            os << (i ? ", " : " ") << r.account_names[i] << "=" << classChoiceText(r.account_classes[i]);
        os << "\n";
    } else {
        os << strFormat("Random %s rates: %d runs, seed %llu, %d thread(s)\n",
                        r.mode == AnalysisMode::RandomAccounts ? "account" : "group", r.runs,
                        static_cast<unsigned long long>(r.seed), threads);
    }
    os << "A run succeeds when its liquid accounts are never depleted and its net worth stays at or above 0\n"
          "at every age through the end age.\n";
    os << strFormat("Success rate: %s (%d of %d runs)\n\n", percentText(r.successRate()).c_str(), r.successes,
                    r.runs);

    os << (r.exact_percentiles ? "Net worth by age, percentiles over all runs (interpolated between closest ranks):\n"
                               : "Net worth by age, percentiles over all runs (read from a histogram of each age, to "
                                 "within 0.4 %):\n");
    os << strFormat("%-6s", "Age");
    for (int p : kBandPercents)
        os << strFormat("\t%15s", strFormat("%d%%", p).c_str());
    os << "\n";
    for (std::size_t row = 0; row < r.ages.size(); ++row) {
        os << strFormat("%-6.1f", static_cast<double>(r.ages[row]));
        for (float v : r.net_worth_bands[row])
            os << strFormat("\t%15s", money(v).c_str());
        os << "\n";
    }
    os << strFormat("\nEnding net worth (age %.1f):", static_cast<double>(r.ages.back()));
    for (std::size_t k = 0; k < kBandPercents.size(); ++k)
        os << strFormat(" %d%% %s", kBandPercents[k], money(r.ending_net_worth[k]).c_str());
    os << "\n";

    const int failing = r.runs - r.successes;
    if (failing == 0) {
        os << "\nNo run ran out of money.\n";
        return;
    }
    os << "\nAge at which money ran out (failing runs):\n";
    for (const auto& [age, n] : r.failure_ages)
        os << strFormat("  %3d  %d run(s), %s of all runs\n", age, n,
                        percentText(static_cast<double>(n) / r.runs).c_str());
    os << "\nFirst account to run dry, across failing runs:\n";
    for (const AccountAttribution& a : r.attribution) {
        os << strFormat("  %s: %d run(s)\n", a.name.c_str(), a.runs);
        if (!a.ages.empty()) {
            os << "    at age:";
            for (const auto& [age, n] : a.ages)
                os << strFormat(" %d (%d)", age, n);
            os << "\n    drawing on it that year:";
            std::size_t shown = 0;
            for (const auto& [event, n] : a.events) {
                if (shown++ == 5) {
                    os << strFormat(" and %d more", static_cast<int>(a.events.size()) - 5);
                    break;
                }
                os << strFormat("%s %s (%d)", shown > 1 ? "," : "", event.c_str(), n);
            }
            os << "\n";
        }
    }
    if (r.mode == AnalysisMode::Historical) {
        os << "\nWorst start years:\n";
        for (const StartYearOutcome& y : r.worstStartYears(5)) {
            if (y.verdict.success)
                os << strFormat("  %d  succeeded, ending net worth %s\n", y.year, money(y.ending_net_worth).c_str());
            else
                os << strFormat("  %d  money ran out at age %.0f\n", y.year, static_cast<double>(y.verdict.failure_age));
        }
    }
}

int runAnalyze(Context& ctx, const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const std::optional<double> solveTarget = takeSolveTarget(args);
    Args a(args);
    auto usageError = [](const std::string& why) {
        std::cerr << "ovalune-cli: " << why << "\nusage: ovalune-cli " << kUsage << "\n";
        return kExitUsage;
    };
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
    auto usageOnly = [] {
        std::cerr << "usage: ovalune-cli " << kUsage << "\n";
        return kExitUsage;
    };
    if (a.option("--runs", v)) {
        if (historical)
            return usageError("--runs is for random rates; a historical analysis runs every start year");
        const auto n = wholeArgument("--runs", v, 1, kMaxAnalysisRuns);
        if (!n)
            return usageOnly();
        opt.runs = static_cast<int>(*n);
    }
    if (a.option("--seed", v)) {
        const auto n = wholeArgument("--seed", v, 0, std::numeric_limits<uint64_t>::max());
        if (!n)
            return usageOnly();
        opt.seed = static_cast<uint64_t>(*n);
    }
    opt.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (a.option("--threads", v)) {
        const auto n = wholeArgument("--threads", v, 1, 256);
        if (!n)
            return usageOnly();
        opt.threads = static_cast<int>(*n);
    }
    std::vector<std::pair<std::string, ClassChoice>> classes;
    while (a.option("--class", v)) {
        const std::size_t eq = v.rfind('=');
        const std::optional<ClassChoice> c =
            eq == std::string::npos ? std::nullopt : parseClassChoice(std::string_view(v).substr(eq + 1));
        if (eq == 0 || !c)
            return usageError("--class takes ACCOUNT=stocks, bonds, bills, fixed or mix:P (P from 0 to 100)");
        classes.emplace_back(v.substr(0, eq), *c);
    }
    opt.historical_inflation = a.flag("--historical-inflation");
    if (!historical && (!classes.empty() || opt.historical_inflation))
        return usageError("--class and --historical-inflation go with --random historical");
    std::string csv;
    const bool wantCsv = a.option("--csv", csv);
    std::string ratesCsv;
    const bool wantRates = a.option("--rates-csv", ratesCsv);
    if (solveTarget && *solveTarget < 0)
        return usageError("--solve-spending takes a target success rate in percent, above 0 and at most 100");
    if (solveTarget && (wantCsv || wantRates))
        return usageError("--solve-spending writes no --csv or --rates-csv");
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
    const std::optional<AnalysisResult> r = runAnalysis(s, opt, ctx.prompt);
    if (!r)
        return kExitFailure;
    printResult(std::cout, a.rest()[0], *r, opt.threads);
    if (wantCsv) {
        const std::string text = percentilesCsv(*r);
        const std::filesystem::path out = csv;
        int error = 0;
        if (!writeFileAtomically(out, std::vector<uint8_t>(text.begin(), text.end()), &error)) {
            ctx.prompt.message(writeFailureText(out, error), "FILE ERROR", Icon::Error);
            return kExitFailure;
        }
    }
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
