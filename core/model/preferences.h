#pragma once
// The program's own remembered settings: the window placement file and the recent-scenario list.

#include "core/model/records.h"

#include <array>
#include <filesystem>
#include <string>

namespace ovalune {

class Prompt;

// prefinf.dat: the 152-byte layout block. False (and `layout` unchanged) when the file is missing or
// shorter than the block; a pipe, device or folder under the name is also told through `prompt`.
bool readLayoutFile(const std::filesystem::path& file, LayoutBlock& layout, Prompt* prompt = nullptr);
bool writeLayoutFile(const std::filesystem::path& file, const LayoutBlock& layout);

// The page margins, page-setup choice and report styling (boxing, banding, columns) travel with a
// scenario: read, a scenario's become the ones in force; saved, the ones in force are written into it.
// One list of the fields serves both ways, so neither direction can miss one.
void copyPrintSettings(LayoutBlock& to, const LayoutBlock& from);

// A stored window edge outside 10..300 is replaced by 10, so the window never opens off screen.
int clampStoredEdge(int32_t edge);

using RecentFiles = std::array<std::string, 6>;

// Puts `path` first (for a path longer than 3 characters), dropping the sixth entry, then removes
// later entries equal to an earlier one ignoring case. A path with a line break is refused (false, the
// list unchanged): finance.dat keeps one name a line, and such a name would shift every line after it.
bool addRecent(RecentFiles& recent, const std::string& path);

// True when a name cannot be kept in a file of one name a line.
bool hasLineBreak(const std::string& path);
// "NAME has a line break in its name, so it is not kept among the recent files." (caption "FILE WARNING")
std::string lineBreakNameText(const std::string& path);

} // namespace ovalune
