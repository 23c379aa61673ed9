#pragma once
// The scenario as JSON text: every stored field by name, so scenarios can be written by hand, read in
// a review and compared line by line. docs/scenario-json.md describes the form.
//
// A scenario written by this program survives .RET -> JSON -> .RET byte for byte: floats are written
// so that they parse back to the same 32-bit value, single-byte text maps bytes 0x80-0xFF to
// U+0080-U+00FF, and reserved bytes and the font records travel as hex. A field left out takes the
// value of a new scenario, or the value the editors would derive from the fields beside it (account
// balances, header totals and mean rates, budget yearly amounts), and the writer leaves out exactly
// the fields that equal what the reader would fill in.

#include "core/model/scenario.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ovalune {

// Object members keep the order they were written in, so the text reads record by record.
using ScenarioJson = nlohmann::ordered_json;

inline constexpr int kScenarioJsonVersion = 1;

// Bounds on a text the reader accepts, far beyond what a scenario can fill, so a mistaken or hostile
// file is refused before it costs time, memory or stack. The form nests at most five deep (a budget
// item inside its list inside the budget list); the largest scenario (150 events, 50 accounts, every
// text at full length and written with escapes) is about 325 KB as written.
inline constexpr std::size_t kMaxScenarioJsonDepth = 16;
inline constexpr std::size_t kMaxScenarioJsonBytes = 2 * 1024 * 1024;

ScenarioJson scenarioToJson(const Scenario& s);
// Fills `s` from the JSON form. Unknown or repeated field names, values of the wrong type or out of
// their field's range are refused with a message naming the field; `s` is then left unchanged.
bool scenarioFromJson(const ScenarioJson& j, Scenario& s, std::string& error);

// The JSON form as indented text ending with a newline; arrays of plain values stay on one line.
std::string scenarioToJsonText(const Scenario& s);
// Parses text (refusing repeated keys, which a parser would otherwise silently collapse) and fills `s`.
bool scenarioFromJsonText(std::string_view text, Scenario& s, std::string& error);

// File helpers. Messages name the file; writing replaces the file only once the new text is complete.
// Reading a file also refuses values no projection can use (scenario_check.h), naming the field; `s`
// is then left unchanged. A budget with an empty name is named "Budget N", as the scenario file reader
// names it, so that a file converted from this one reads back as it was written.
bool readScenarioJsonFile(const std::filesystem::path& file, Scenario& s, std::string& error);
bool writeScenarioJsonFile(const std::filesystem::path& file, const Scenario& s, std::string& error);

} // namespace ovalune
