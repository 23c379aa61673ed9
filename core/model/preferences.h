#pragma once
// The program's own remembered settings: the window placement file and the recent-scenario list.

#include "core/model/records.h"

#include <array>
#include <filesystem>
#include <string>

namespace ovalune {

// prefinf.dat: the 152-byte layout block. False (and `layout` unchanged) when the file is missing or
// shorter than the block.
bool readLayoutFile(const std::filesystem::path& file, LayoutBlock& layout);
bool writeLayoutFile(const std::filesystem::path& file, const LayoutBlock& layout);

// A stored window edge outside 10..300 is replaced by 10, so the window never opens off screen.
int clampStoredEdge(int32_t edge);

using RecentFiles = std::array<std::string, 6>;

// Puts `path` first (for a path longer than 3 characters), dropping the sixth entry, then removes
// later entries equal to an earlier one ignoring case.
void addRecent(RecentFiles& recent, const std::string& path);

} // namespace ovalune
