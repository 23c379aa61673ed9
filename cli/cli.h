#pragma once
// The command line's shared pieces: each command lives in its own cmd_*.cpp and registers itself.

#include "core/interaction/prompt.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovalune {
struct Scenario;
struct ScenarioEvent;
}

namespace ovalune::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFailure = 2;
// The command did its work but reported a problem on the way (more accounts than a scenario holds, a
// value repaired): its output exists, and the messages say what it lacks.
inline constexpr int kExitWarning = 3;

struct Context {
    std::filesystem::path workdir; // where working files are read and written
    bool answerYes = false;         // how questions are answered (--yes / --no)
    StderrPrompt prompt{false};
};

struct Command {
    std::string name;
    std::string usage; // one line, shown by --help
    std::function<int(Context&, const std::vector<std::string>&)> run;
};

// Called from a static initialiser in each command's source file.
bool registerCommand(Command c);

// Small argument helpers shared by the commands.
class Args {
public:
    explicit Args(const std::vector<std::string>& a) : args_(a) {}
    // Removes and returns whether a flag was present.
    bool flag(const std::string& name);
    // Removes "--name value" and returns value; empty optional when absent.
    bool option(const std::string& name, std::string& value);
    const std::vector<std::string>& rest() const { return args_; }

private:
    std::vector<std::string> args_;
};

// The one reading of a whole-number argument (--runs, --seed, N, ...): the argument must be digits and
// nothing else (no sign, no blanks, nothing after them), from `low` to `high`. Anything else gives nothing.
std::optional<unsigned long long> parseWholeArgument(std::string_view text, unsigned long long low,
                                                     unsigned long long high);

// parseWholeArgument that says what is wrong, naming the argument:
// "ovalune-cli: --runs needs a whole number from 1 to 100000, not '12abc'". The caller then returns
// kExitUsage.
std::optional<unsigned long long> wholeArgument(std::string_view name, const std::string& text,
                                                unsigned long long low, unsigned long long high);

// A calculator field given on the command line must be a number as the dialog's field reads it
// (parseReal: grouping commas allowed, nothing else around the number) that a float holds; else it says
// "ovalune-cli: --amount needs a number, not 'abc'" and gives false. Whether the number is in the
// field's range is the calculator's to say, with the dialog's own message.
bool numberArgument(std::string_view name, const std::string& text);

// "--solve-spending [P]" (analyze, compare): P, the target success rate in percent, is optional (90), so the
// word after the flag is taken as P only when it reads as a number; a scenario file name never does.
// Removes what it read. Nothing when absent; a negative value when P is out of range.
std::optional<double> takeSolveTarget(std::vector<std::string>& args);

// "--seed S" and "--threads T" (analyze, compare), each checked in full; `threads` starts at the number of
// cores. False after the refusal was said (the caller returns kExitUsage).
bool seedAndThreads(Args& a, uint64_t& seed, int& threads);

// "usage: ovalune-cli USAGE" on the error stream, after "ovalune-cli: WHY" when there is a why; gives
// kExitUsage for the caller to return.
int usageFailure(std::string_view usage, const std::string& why = {});

// Reads a scenario file as the program does after a load (summary recomputed). A file that cannot be
// opened is reported as "FILE ERROR: Cannot open PATH"; an invalid one by the reader's own message.
bool loadScenario(Context& ctx, const std::string& path, Scenario& s);

// Mortgage event N (1-based, as the event list counts) of a scenario; nullptr after saying why, with
// the exit code in `exitCode` (usage for a number out of range, failure for an event of another kind).
const ScenarioEvent* mortgageEventArg(const Scenario& s, int n, int& exitCode);

// The report command id of a report's name on the command line ("networth" ...), 0 for no report.
int reportCommandByName(const std::string& name);

// Lower-case extension of a path including the dot (".ret").
std::string lowerExtension(const std::filesystem::path& p);

} // namespace ovalune::cli
