// ovalune-cli compare: the key figures of two to four plans side by side.

#include "cli/cli.h"

#include "core/analysis/key_figures.h"
#include "core/engine/projection.h"
#include "core/text/format.h"

#include <iostream>

namespace ovalune::cli {

void engineRunClock(RunOptions& o);

namespace {

int runCompare(Context& ctx, const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg.starts_with("--")) {
            std::cerr << "ovalune-cli: unknown option " << arg << "\n";
            return kExitUsage;
        }
    if (args.size() < 2 || args.size() > 4) {
        std::cerr << "usage: ovalune-cli compare A.RET B.RET [C.RET [D.RET]]\n";
        return kExitUsage;
    }
    RunOptions clock;
    engineRunClock(clock);
    std::vector<KeyFigures> figures;
    for (const std::string& file : args) {
        Scenario s;
        if (!loadScenario(ctx, file, s))
            return kExitFailure;
        const std::optional<KeyFigures> k = projectKeyFigures(s, clock.today, ctx.prompt);
        if (!k)
            return kExitFailure;
        figures.push_back(*k);
    }
    auto money = [](float v) { return money13(v); };
    auto age = [](float v) { return strFormat("%.1f", static_cast<double>(v)); };
    auto line = [&](const std::string& label, auto cell) {
        std::cout << strFormat("%-34s", label.c_str());
        for (const KeyFigures& k : figures)
            std::cout << '\t' << strFormat("%-24s", cell(k).c_str());
        std::cout << "\n";
    };
    line("Scenario", [&, i = std::size_t{0}](const KeyFigures&) mutable { return args[i++]; });
    line("Start age", [&](const KeyFigures& k) { return age(k.start_age); });
    line("Net worth at the start", [&](const KeyFigures& k) { return money(k.start_net_worth); });
    line("First withdrawal-only age", [&](const KeyFigures& k) {
        return k.has_withdrawal_only ? age(k.withdrawal_only_age) : std::string("none");
    });
    line("Net worth then", [&](const KeyFigures& k) {
        return k.has_withdrawal_only ? money(k.withdrawal_only_net_worth) : std::string("-");
    });
    line("End age", [&](const KeyFigures& k) { return age(k.end_age); });
    line("Net worth at the end age", [&](const KeyFigures& k) { return money(k.end_net_worth); });
    line("First red flag", [&](const KeyFigures& k) {
        return k.has_red_flag ? k.first_red_flag : std::string("none");
    });
    line("Age of the first red flag", [&](const KeyFigures& k) {
        return k.has_red_flag ? age(k.first_red_flag_age) : std::string("-");
    });
    line("Total taxes", [&](const KeyFigures& k) { return money(k.total_taxes); });
    line("Total penalties", [&](const KeyFigures& k) { return money(k.total_penalties); });
    line("Total interest paid", [&](const KeyFigures& k) { return money(k.total_interest_paid); });
    line("Money (plan as entered)", [&](const KeyFigures& k) { return plannedOutcomeText(k); });
    std::cout << "The first withdrawal-only age is the first age whose deposits are 0 and whose withdrawals are "
                 "above 0.\nThe money lasts when the savings accounts can always pay what is drawn on them and net "
                 "worth stays at or above $0 (the rule of a plan analysis' runs).\n";
    return kExitOk;
}

const bool reg = registerCommand({"compare", "compare A.RET B.RET [C.RET [D.RET]]", runCompare});

} // namespace
} // namespace ovalune::cli
