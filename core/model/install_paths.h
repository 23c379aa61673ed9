#pragma once
// Where the files the program ships with (the example scenarios, data tables) are found, so a program
// started from its build tree and the same program installed under a prefix behave alike.

#include <filesystem>
#include <string_view>
#include <vector>

namespace ovalune {

// The directories searched, in order, for a program living in `programDir`: when the program sits in a
// build tree (its directory or the one above holds CMakeCache.txt), that tree's examples/ and data/;
// then the installed share directory, `programDir`/../share/ovalune.
std::vector<std::filesystem::path> dataDirectories(const std::filesystem::path& programDir);

// The first regular file named `name` in dataDirectories(programDir); empty when none holds it.
std::filesystem::path findDataFile(const std::filesystem::path& programDir, std::string_view name);

} // namespace ovalune
