#pragma once
// Small file helpers shared by the readers and writers of the core.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ovalune {

// Reads at most maxBytes from the start of a file. False when it cannot be opened.
bool readFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::size_t maxBytes);

// Writes the whole content to a temporary file beside the target and renames it over the target,
// so a failed or interrupted save never leaves the previous file damaged.
bool writeFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
bool writeTextAtomically(const std::filesystem::path& file, const std::string& text);

// True when the existing file can be opened for writing (nothing is changed).
bool canOpenForWriting(const std::filesystem::path& file);

// Reads up to maxLines text lines without their line ends; a line longer than maxChars is cut there
// and the rest of it skipped. False when the file cannot be opened.
bool readTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, std::size_t maxLines,
                   std::size_t maxChars);

} // namespace ovalune
