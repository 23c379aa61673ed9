// ovalune-cli graph: projects a scenario in memory and draws one of its charts into a PNG or SVG file.

#include "cli/cli.h"

#include "core/engine/projection.h"
#include "core/graphs/graph_data.h"
#include "core/graphs/graph_draw.h"
#include "core/model/scenario.h"
#include "render/graphs/graph_file.h"
#include "render/gui_session.h"

#include <cmath>
#include <iostream>

namespace ovalune::cli {

namespace {

using graphs::GraphKind;

// The same text serves in each usage error and as the registered help for the command.
constexpr const char* kUsage =
    "graph SCENARIO networth|incoming-outgoing|incoming|outgoing|groups|accounts N|summary|pie "
    "[--style line|bar|bar3d] [--age A] [--size WxH] [--real] --png OUT.png|--svg OUT.svg|--pdf OUT.pdf";

constexpr const char* kHelp =
    "Draws a chart of the scenario's projection into an image (default size 1024x640).\n"
    "  accounts N    the block of up to ten accounts starting at the N-th account (1 = the first)\n"
    "  summary       the four-part view: net worth, incoming, outgoing and the values of one age\n"
    "  pie           the make-up of net worth at one age (--age A, else the first age)\n"
    "  --age A       with another kind: the pie of that chart at age A; with summary: the age the\n"
    "                value panel shows\n"
    "  --style       line (default), bar or bar3d; charts of fewer than three ages are drawn as lines\n"
    "  --real        every amount in today's dollars (the start age's), by the plan's own inflation\n";

struct KindName {
    const char* name;
    GraphKind kind;
};
// "summary" shares NetWorth with "networth"; runGraph tells the two apart only by the name in
// rest[1], and marks the summary on the image instead.
constexpr KindName kKinds[] = {
    {"networth", GraphKind::NetWorth}, {"incoming-outgoing", GraphKind::IncomingOutgoing},
    {"incoming", GraphKind::Incoming}, {"outgoing", GraphKind::Outgoing},
    {"groups", GraphKind::Groups},     {"accounts", GraphKind::Accounts},
    {"pie", GraphKind::Pie},           {"summary", GraphKind::NetWorth}};

// The message and the full usage go to stderr, and the caller returns kExitUsage.
int usageError(const std::string& message) {
    std::cerr << "ovalune-cli: " << message << "\nusage: ovalune-cli " << kUsage << '\n';
    return kExitUsage;
}

// Splits at the first 'x' or 'X'. For example, "1024x640" gives 1024 and 640, "100x640" fails
// because the width is below 200, and "1024" fails because it has no separator.
bool parseSize(const std::string& text, int& w, int& h) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    // Below this no label fits; above it the image would take gigabytes.
    const auto lw = parseWholeArgument(std::string_view(text).substr(0, x), 200, 8000);
    const auto lh = parseWholeArgument(std::string_view(text).substr(x + 1), 150, 8000);
    if (!lw || !lh)
        return false;
    w = static_cast<int>(*lw);
    h = static_cast<int>(*lh);
    return true;
}

int runGraph(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    if (a.flag("--help")) {
        std::cout << "usage: ovalune-cli " << kUsage << '\n' << kHelp;
        return kExitOk;
    }
    std::string style, ageText, sizeText, png, svg, pdf;
    const bool hasStyle = a.option("--style", style);
    const bool hasAge = a.option("--age", ageText);
    const bool hasSize = a.option("--size", sizeText);
    const bool todays = a.flag("--real");
    const bool hasPng = a.option("--png", png);
    const bool hasSvg = a.option("--svg", svg);
    const bool hasPdf = a.option("--pdf", pdf);
    const std::vector<std::string>& rest = a.rest();
    if (rest.size() < 2)
        return usageError("graph needs a scenario and a kind");
    const KindName* kind = nullptr;
    // The loop does not break, so the last name that matches wins; since the names are distinct,
    // at most one matches.
    for (const KindName& k : kKinds)
        if (rest[1] == k.name)
            kind = &k;
    if (kind == nullptr)
        return usageError("unknown graph kind '" + rest[1] + "'");
    const bool accounts = kind->kind == GraphKind::Accounts;
    const bool summary = rest[1] == std::string("summary");
    // Only accounts takes a third argument, its first account number, and every other kind takes
    // exactly the scenario and the kind.
    if (rest.size() != (accounts ? 3u : 2u))
        return usageError(accounts ? "accounts needs the number of its first account" : "too many arguments");
    long firstAccount = 1;
    if (accounts) {
        const auto n = parseWholeArgument(rest[2], 1, kMaxAccounts);
        if (!n)
            return usageError("accounts N needs a whole number from 1 to " + std::to_string(kMaxAccounts) + ", not '" +
                              rest[2] + "'");
        firstAccount = static_cast<long>(*n);
    }
    // Exactly one output must be given: two or none is a usage error.
    if (int(hasPng) + int(hasSvg) + int(hasPdf) != 1)
        return usageError("give one of --png OUT.png, --svg OUT.svg or --pdf OUT.pdf");
    graphs::ChartStyle chartStyle = graphs::ChartStyle::Lines;
    if (hasStyle) {
        if (style == "line")
            chartStyle = graphs::ChartStyle::Lines;
        else if (style == "bar")
            chartStyle = graphs::ChartStyle::FlatBars;
        else if (style == "bar3d")
            chartStyle = graphs::ChartStyle::Bars3D;
        else
            return usageError("--style takes line, bar or bar3d");
    }
    // The age stays 0 unless --age is given, and it is only used when hasAge is set.
    long age = 0;
    if (hasAge) {
        const auto n = parseWholeArgument(ageText, 0, 120);
        if (!n)
            return usageError("--age needs a whole age from 0 to 120, not '" + ageText + "'");
        age = static_cast<long>(*n);
    }
    render::GraphImage image;
    if (hasSize && !parseSize(sizeText, image.width, image.height))
        return usageError("--size needs WIDTHxHEIGHT between 200x150 and 8000x8000, not '" + sizeText + "'");
    image.format = hasPng ? render::ImageFormat::Png : hasSvg ? render::ImageFormat::Svg : render::ImageFormat::Pdf;
    image.summary = summary;
    const std::filesystem::path out = hasPng ? png : hasSvg ? svg : pdf;

    Scenario s;
    if (!loadScenario(ctx, rest[0], s))
        return kExitFailure;
    RunOptions o;
    o.output_mode = kOutputList;
    o.workdir = ctx.workdir;
    o.prompt = &ctx.prompt;
    o.work_files = false;
    o.keep_log = false;
    const SystemClock clock;
    o.today = clock.today();
    o.now = clock.now();
    ProjectionRun run;
    // Only a return of 1 counts as success, and any other value stops the command.
    if (run.runProjection(s, o) != 1)
        return kExitFailure;
    graphs::GraphData data =
        graphs::graphDataFromResults(run.results(), s, graphs::graphHeaderLines(s, o.today, o.now));
    // The conversion is done on the data before any view state is built, so every kind, the pie
    // included, shows today's dollars.
    if (todays)
        graphs::toTodaysDollars(data, Deflator::ofPlan(s));

    graphs::GraphViewState state;
    state.style = chartStyle;
    // A pie is first set up as the net-worth chart and switched to Pie further down; previousKind
    // therefore stays NetWorth.
    const GraphKind chartKind = kind->kind == GraphKind::Pie ? GraphKind::NetWorth : kind->kind;
    state.graphKind = chartKind;
    state.previousKind = chartKind;
    state.graphTitle = graphs::graphTitle(chartKind);
    if (accounts) {
        const int count = static_cast<int>(data.account_names.size());
        // N is 1-based and can only be checked here, once the projection has produced the account
        // names.
        if (firstAccount > count) {
            ctx.prompt.message("The scenario has " + std::to_string(count) +
                                   " account(s); there is no account " + std::to_string(firstAccount) + ".",
                               "GRAPH ERROR", Icon::Error);
            return kExitFailure;
        }
        state.firstAccount = static_cast<int>(firstAccount) - 1;
        // For example, with 25 accounts and N = 21, firstAccount becomes 20 and accountCount
        // becomes the smaller of kMaxAccountsPerChart and 5.
        state.accountCount = std::min(graphs::kMaxAccountsPerChart, count - state.firstAccount);
    }
    if (hasAge) {
        int row = -1;
        for (std::size_t r = 0; r < data.rows.size(); ++r)
            if (static_cast<long>(std::trunc(data.rows[r][0])) == age) {
                row = static_cast<int>(r);
                break;
            }
        if (row < 0) {
            ctx.prompt.message("The projection has no age " + std::to_string(age) + ".", "GRAPH ERROR",
                               Icon::Error);
            return kExitFailure;
        }
        state.pieRow = row;
    }
    // An age given with a kind other than summary turns the chart into that age's pie. With
    // summary, the age only picks the row its value panel shows.
    if (kind->kind == GraphKind::Pie || (hasAge && !summary))
        state.graphKind = GraphKind::Pie;

    render::GuiSession session;
    std::string error;
    // Every drawing or writing failure is shown under FILE ERROR.
    if (!render::writeGraphImage(data, state, image, out, error)) {
        ctx.prompt.message(error, "FILE ERROR", Icon::Error);
        return kExitFailure;
    }
    return kExitOk;
}

const bool reg = registerCommand({"graph", kUsage, runGraph});

} // namespace
} // namespace ovalune::cli
