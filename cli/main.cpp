/*
 * Entry point of ovalune-cli and the helpers its commands share. Each command file adds itself to
 * a name-keyed registry through registerCommand while static objects are initialised, so the
 * registry is complete before main runs. main takes out the global options with Args, finds the
 * command by its first remaining word, checks the working directory and hands the command the
 * words after its name. Afterwards an unwritable stdout becomes a failure, and errors or warnings
 * reported through the prompt become a warning status.
 */
#include "cli/cli.h"
#include "core/model/file_util.h"
#include "core/model/scenario_file.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <map>

namespace ovalune::cli {

// A function-local static is built on first use, so a command registering from another file's
// static initialiser never meets an unconstructed map; the order of static initialisation across
// files is unspecified.
static std::map<std::string, Command>& registry() {
    static std::map<std::string, Command> r;
    return r;
}

// The name is copied before c is moved, because c.name would otherwise be moved-from. emplace
// leaves an existing entry alone, so a second command with the same name is silently dropped. The
// true result lets a file bind the call to a namespace-scope constant.
bool registerCommand(Command c) {
    std::string name = c.name;
    registry().emplace(std::move(name), std::move(c));
    return true;
}

// Only the first occurrence is removed, so a repeated flag leaves a copy among the positional
// words.
bool Args::flag(const std::string& name) {
    auto it = std::find(args_.begin(), args_.end(), name);
    if (it == args_.end())
        return false;
    args_.erase(it);
    return true;
}

// The next word is taken as the value even if it starts with "--". A name given last has no value:
// it returns false and the name stays among the positional words.
bool Args::option(const std::string& name, std::string& value) {
    auto it = std::find(args_.begin(), args_.end(), name);
    if (it == args_.end() || it + 1 == args_.end())
        return false;
    value = *(it + 1);
    args_.erase(it, it + 2);
    return true;
}

// Example: "007" gives 7, while "+5", " 5" and "12abc" give nothing. A value outside low..high,
// such as "0" for an N from 1, gives nothing too.
std::optional<unsigned long long> parseWholeArgument(std::string_view text, unsigned long long low,
                                                     unsigned long long high) {
    // from_chars takes no sign and no blanks, and says when the digits overflow: "-1" and
    // "99999999999999999999" can neither wrap nor be cut.
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<unsigned long long> wholeArgument(std::string_view name, const std::string& text,
                                                unsigned long long low, unsigned long long high) {
    const std::optional<unsigned long long> v = parseWholeArgument(text, low, high);
    if (!v)
        std::cerr << "ovalune-cli: " << name << " needs a whole number from " << low << " to " << high << ", not '"
                  << text << "'\n";
    return v;
}

bool numberArgument(std::string_view name, const std::string& text) {
    if (holdsFloat(text))
        return true;
    std::cerr << "ovalune-cli: " << name << " needs a number, not '" << text << "'\n";
    return false;
}

// The result keeps the dot that std::filesystem::path::extension returns, so "Plan.RET" gives
// ".ret"; a name with no extension gives "".
std::string lowerExtension(const std::filesystem::path& p) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e;
}

bool loadScenario(Context& ctx, const std::string& path, Scenario& s) {
    // Looked at without waiting: a pipe nobody writes must not hold the command forever.
    ReadStatus status = ReadStatus::CannotOpen;
    // The handle only proves that the path opens as a regular file. It is closed again, and
    // read_scenario opens the path by name.
    std::FILE* f = openRegularFile(path, status);
    if (!f) {
        ctx.prompt.message(readRefusalText(status, path, "Cannot open " + path), "FILE ERROR", Icon::Error);
        return false;
    }
    std::fclose(f);
    if (!read_scenario(s, path, ctx.prompt))
        return false;
    // The summary is rebuilt after every load, so commands see it consistent with the events just
    // read.
    s.recompute_summary();
    return true;
}

// N counts from 1. Out of range is a usage error: with 3 events, N=4 says "N must be 1 .. 3". An
// existing event of another kind is a failure instead.
const ScenarioEvent* mortgageEventArg(const Scenario& s, int n, int& exitCode) {
    if (n < 1 || n > s.eventCount()) {
        std::cerr << "ovalune-cli: the scenario has " << s.eventCount() << " event(s); N must be 1 .. "
                  << s.eventCount() << '\n';
        exitCode = kExitUsage;
        return nullptr;
    }
    const ScenarioEvent& e = s.events[static_cast<std::size_t>(n - 1)];
    if (e.kind != EventKind::Mortgage) {
        std::cerr << "ovalune-cli: event " << n << " (" << e.description.str() << ") is not a mortgage\n";
        exitCode = kExitFailure;
        return nullptr;
    }
    return &e;
}

static void usage(std::ostream& os) {
    os << "usage: ovalune-cli [--workdir DIR] [--yes|--no] COMMAND ...\n\ncommands:\n";
    // std::map keeps its keys sorted, so commands are listed alphabetically by name.
    for (const auto& [name, c] : registry())
        os << "  " << c.usage << '\n';
}

} // namespace ovalune::cli

int main(int argc, char** argv) {
    using namespace ovalune::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    Args a(args);
    Context ctx;
    std::string dir;
    // With no --workdir, the directory the program was started in is used.
    ctx.workdir = a.option("--workdir", dir) ? std::filesystem::path(dir) : std::filesystem::current_path();
    ctx.answerYes = a.flag("--yes");
    // --no overrides --yes, in whichever order the two are given.
    if (a.flag("--no"))
        ctx.answerYes = false;
    ctx.prompt = ovalune::StderrPrompt(ctx.answerYes);
    std::vector<std::string> rest = a.rest();
    // A bare invocation is a usage error and goes to stderr. An explicit help request goes to
    // stdout and succeeds. Only the first positional word is checked.
    if (rest.empty() || rest[0] == "--help" || rest[0] == "-h" || rest[0] == "help") {
        usage(rest.empty() ? std::cerr : std::cout);
        return rest.empty() ? kExitUsage : kExitOk;
    }
    auto it = registry().find(rest[0]);
    if (it == registry().end()) {
        std::cerr << "ovalune-cli: unknown command '" << rest[0] << "'\n";
        usage(std::cerr);
        return kExitUsage;
    }
    std::error_code ec;
    // The directory is checked only once the command is known, so a misspelt command is reported
    // as such first.
    if (!std::filesystem::is_directory(ctx.workdir, ec)) {
        std::cerr << "ovalune-cli: working directory " << ctx.workdir.string() << " does not exist\n";
        return kExitUsage;
    }
    rest.erase(rest.begin());
    int status = it->second.run(ctx, rest);
    // What a command prints is its output (a results file, a report): a full disk or a closed pipe
    // behind stdout must not pass for a clean run.
    std::cout.flush();
    // A usage exit keeps its own status even when stdout failed.
    if (!std::cout && status != kExitUsage) {
        ctx.prompt.message("Cannot write the output to stdout.", "FILE ERROR", ovalune::Icon::Error);
        status = kExitFailure;
    }
    // A command that reported an error or a warning and still went on must not look like a clean run
    // to a script checking its exit status.
    if (status == kExitOk && ctx.prompt.errors() + ctx.prompt.warnings() > 0)
        return kExitWarning;
    return status;
}
