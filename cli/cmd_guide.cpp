// guide ANSWERS.json OUT.RET: the scenario a guided plan's answers describe, and the answer to its
// question (does the money last, how often it would have in the past, what spending and stop-work age
// keep it lasting nine times in ten).

#include "cli/cli.h"

#include "core/guide/guide_json.h"
#include "core/engine/projection.h"
#include "core/guide/guide_outcome.h"
#include "core/model/install_paths.h"
#include "core/model/scenario_file.h"
#include "core/text/format.h"
#include "core/validation/number_text.h"

#include <iostream>
#include <thread>

namespace ovalune::cli {

void engineRunClock(RunOptions& o);

namespace {

const char* kUsage = "guide ANSWERS.json OUT.RET [--no-answer] [--threads T]   a plan from a few answers";

// The program's directory is taken from the /proc/self/exe link, and an empty path is returned
// when that link cannot be read.
std::filesystem::path programDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::string money(float v) { return guideMoney(v); }
// Money is shown with two decimals, as loan balances and payments are printed to the cent.
std::string cents(float v) { return formatMoney(formatFixed(v, 2)); }

// The figures a reader checks first: what is owed and paid, and what is spent from when.
void printPlan(std::ostream& os, const GuideAnswers& a, const Scenario& s) {
    os << strFormat("%d accounts, %d events.\n", s.accountCount(), s.eventCount());
    for (int i = 0; i < s.eventCount(); ++i) {
        const ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        // Mortgages and loans that are not credit cards are printed; the amount owed is amount
        // minus amount2, so 300000 and 60000 print as 240000.
        if (e.kind == EventKind::Mortgage || (e.kind == EventKind::Loan && !e.isCreditCard()))
            os << e.description.str() << ": owes " << cents(e.amount - e.amount2) << " from age "
               << formatFixed(e.start_age, 0) << ", pays " << cents(e.monthly_payment) << " a month for "
               << e.years << " years.\n";
        // Only recurring withdrawals (one_time == 0) are printed. The answered yearly spending is
        // in today's money, while e.amount is the figure for the starting year.
        if (e.kind == EventKind::Withdrawal && e.one_time == 0)
            os << e.description.str() << ": " << money(a.spending) << " a year in today's money from age "
               << formatFixed(e.start_age, 0) << " (" << money(e.amount) << " that year), rising with inflation.\n";
    }
}

int runGuide(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    const bool noAnswer = a.flag("--no-answer");
    std::string v;
    // hardware_concurrency may return 0, so the default is at least one thread.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (a.option("--threads", v)) {
        const auto n = wholeArgument("--threads", v, 1, 256);
        if (!n)
            return kExitUsage;
        threads = static_cast<int>(*n);
    }
    if (a.rest().size() != 2) {
        std::cerr << "usage: ovalune-cli " << kUsage << "\n";
        return kExitUsage;
    }
    const std::filesystem::path in = a.rest()[0], out = a.rest()[1];
    // The output extension is checked before the answers are read, so a wrong target fails before
    // any work is done.
    if (lowerExtension(out) != ".ret") {
        ctx.prompt.message(out.string() + " is not a .ret file.", kGuideCaption, Icon::Error);
        return kExitFailure;
    }
    const GuideJsonResult read = readGuideAnswersFile(in);
    if (!read.answers) {
        ctx.prompt.message(read.refusal.message + (read.refusal.path.empty() ? "" : " (" + read.refusal.path + ")"),
                           read.refusal.caption, Icon::Error);
        return kExitFailure;
    }
    const GuideAnswers& answers = *read.answers;
    // Reading only parses the answers, and checkGuideAnswers then tests their values; each refusal
    // names its path.
    if (MaybeRefusal r = checkGuideAnswers(answers)) {
        ctx.prompt.message(r->message + " (" + r->path + ")", r->caption, Icon::Error);
        return kExitFailure;
    }
    std::optional<Scenario> s = guideScenario(answers, ctx.prompt);
    if (!s)
        return kExitFailure;
    // Not a Save As: the answers say what the file holds, and a build step may write it again.
    s->scenarioPath = out.string();
    // The file is written before any answer is computed, so --no-answer still leaves the scenario
    // on disk.
    if (!write_scenario(*s, ctx.prompt))
        return kExitFailure;
    std::cout << "Wrote " << out.string() << ": ";
    printPlan(std::cout, answers, *s);
    if (noAnswer)
        return kExitOk;

    GuideOutcomeOptions options;
    options.threads = threads;
    RunOptions clock;
    engineRunClock(clock);
    options.today = clock.today;
    std::optional<ReturnsTable> table;
    const std::filesystem::path file = findDataFile(programDir(), kReturnsFileName);
    // With no data file found, the table stays empty and no read is tried.
    if (!file.empty())
        table = readReturnsTable(file, ctx.prompt);
    // When no returns table is found, options.returns stays unset. A warning says only the planned
    // projection is answered, and answerGuide still runs.
    if (table)
        options.returns = &*table;
    else
        ctx.prompt.message(std::string("Cannot find the returns file ") + kReturnsFileName +
                               "; only the planned projection is answered.",
                           kGuideCaption, Icon::Warning);
    const std::optional<GuideOutcome> o = answerGuide(answers, options, ctx.prompt);
    if (!o)
        return kExitFailure;
    // The headline comes first, then its sentences, then the assumptions behind them under their
    // heading.
    std::cout << "\n" << o->headline << "\n";
    for (const std::string& line : o->sentences)
        std::cout << line << "\n";
    std::cout << "\n" << kGuideAssumedHeading << "\n";
    for (const std::string& line : o->assumptions)
        std::cout << "  - " << line << "\n";
    return kExitOk;
}

const bool reg = registerCommand({"guide", kUsage, runGuide});

} // namespace
} // namespace ovalune::cli
