#pragma once
// The scenario file (.RET), its working copy, the save question and the start file finance.dat.

#include "core/interaction/prompt.h"
#include "core/model/file_util.h"
#include "core/model/scenario.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ovalune {

// Size of a complete scenario file with n events, and of its working copy.
constexpr std::size_t scenarioFileBytes(int n) { return 14450 + 160 * static_cast<std::size_t>(n); }
constexpr std::size_t workingCopyBytes(int n) { return 4204 + 160 * static_cast<std::size_t>(n); }

// The whole scenario as stored: header, the events in use, and every later block.
std::vector<uint8_t> encodeScenarioFile(const Scenario& s);
// The first three blocks only (header, events, account table).
std::vector<uint8_t> encodeWorkingCopy(const Scenario& s);

// Loads the bytes of a scenario file into `s` with the reader's defaults and repairs. `name` is used
// in the invalid-file message. On an invalid file `s` is reset, its path becomes "tmp01.ret" and the
// result is false.
// Every stored bit is kept, whatever it holds, so that files can be converted and compared exactly.
bool decodeScenarioFile(std::span<const uint8_t> bytes, const std::string& name, Scenario& s, Prompt& prompt);
// decodeScenarioFile, then the value check (scenario_check.h): a file holding a value no projection
// can use (not a number, an infinity, a kind or count outside its table, an age or amount outside its
// range) is refused as invalid, with a second message naming the account or event and the field.
bool acceptScenarioFile(std::span<const uint8_t> bytes, const std::string& name, Scenario& s, Prompt& prompt);

// The bytes a scenario reader decodes from `name`: at most scenarioFileBytes(kMaxEvents). False when the
// file cannot be opened or is no regular file (`status`, when given, says which). A file far larger than
// any scenario comes back empty, which decodeScenarioFile refuses as invalid; no more than a little past
// that size is ever read.
bool readScenarioFileBytes(const std::filesystem::path& name, std::vector<uint8_t>& bytes,
                           ReadStatus* status = nullptr);

// Reads `name` with acceptScenarioFile; a file that cannot be opened returns false, says nothing and
// leaves `s` unchanged.
bool read_scenario(Scenario& s, const std::filesystem::path& name, Prompt& prompt);
// Writes the whole scenario to s.scenarioPath. The previous file is replaced only once the new
// one is completely written.
bool write_scenario(Scenario& s, Prompt& prompt);
// Makes `name` the current file (asking before overwriting) and writes.
bool save_scenario_as(Scenario& s, const std::filesystem::path& name, Prompt& prompt);

// finance.dat: the scenario to open at start-up, eight numbers and a flag, six recent names.
struct StartFile {
    std::string startup_name;
    std::array<float, 8> numbers{}; // numbers[0] is the start counter
    int flag = 0;
    std::array<std::string, 6> recent{};

    int startCounter() const { return static_cast<int>(numbers[0]); }
};

// Working-copy name "temp%d1.ret" for the start counter, in `workdir`.
std::filesystem::path workingCopyPath(const StartFile& sf, const std::filesystem::path& workdir);
bool write_working_copy(Scenario& s, const StartFile& sf, const std::filesystem::path& workdir, Prompt& prompt);
// Resets `s` to a new scenario and writes its working copy.
bool new_scenario(Scenario& s, const StartFile& sf, const std::filesystem::path& workdir, Prompt& prompt);
// Asks to save a modified scenario; Yes writes it. Returns the answer (Yes when nothing to ask).
Answer ask_to_save(Scenario& s, Prompt& prompt);

// Reads and rewrites finance.dat in `workdir`; returns 0 when the file did not exist (it is created).
// A file far too large to be one is told to `prompt` (when given) and replaced like a missing one.
int read_start_file(StartFile& sf, const std::filesystem::path& workdir, Prompt* prompt = nullptr);
// seed_examples 0: writes the current scenario name, the numbers and the recent names (exit).
// seed_examples 1: names EXAMPLE6.RET to open and EXAMPLE1..6 as the recent list (first start).
bool write_start_file(StartFile& sf, const std::string& currentName, int seed_examples,
                      const std::filesystem::path& workdir);

} // namespace ovalune
