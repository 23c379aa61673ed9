#pragma once
// The one question asked before a file the user named is replaced.

#include <filesystem>

namespace ovalune {

class Prompt;

// Asks "NAME exists - Overwrite anyway?" (FILE WARNING, Yes/No) when `target` exists. True when there
// is nothing to replace or the answer was Yes.
bool mayOverwrite(const std::filesystem::path& target, Prompt& prompt);

} // namespace ovalune
