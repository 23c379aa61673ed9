#pragma once
// Accounts kept apart from a scenario (.ACC) and accounts exchanged with spreadsheets and other
// finance programs through tab- and comma-delimited files.

#include "core/interaction/editor_hooks.h"
#include "core/interaction/prompt.h"
#include "core/model/account_list.h"
#include "core/model/scenario.h"

#include <filesystem>
#include <iosfwd>
#include <string>

namespace ovalune {

inline constexpr std::size_t kAccountsFileBytes = 6062;    // account table and per-account settings
inline constexpr std::size_t kOldAccountsFileBytes = 4124; // account table only

// Writes the account table and settings; asks before replacing an existing file (No is not a
// failure: nothing is written). Failures are reported to the user.
bool write_accounts_file(const Scenario& s, const std::filesystem::path& name, Prompt& prompt);
// Replaces the account table (and settings, when the file has them). Failures are reported.
bool read_accounts_file(Scenario& s, const std::filesystem::path& name, Prompt& prompt);

// One line of a delimited file reduced to an account name and its amount text.
struct DelimitedLine {
    std::string name;
    std::string amount;
};

// The reduction rules for one line; false when the line carries no account.
bool reduceDelimitedLine(std::string line, bool comma, DelimitedLine& out);
// Amount text cleaning: commas and parentheses out (two parentheses make it negative), blanks and
// trailing symbols trimmed; anything else than digits, "-", "," and "." left over empties it.
std::string cleanAmountText(std::string text);
// Name cleaning of the intermediate file: quotes to blanks, trailing symbols and leading blanks out.
std::string cleanAccountName(std::string name);

// Intermediate file of the reduction in `workdir`: tabout.tmp or csvout.tmp.
std::filesystem::path intermediatePath(bool comma, const std::filesystem::path& workdir);

// Creates accounts from a delimited file; each is shown to `hook`, and counted in when confirmed.
// Returns false when the file could not be reduced or read; `created` receives how many were added.
bool create_accounts_from(Scenario& s, const std::filesystem::path& name, bool comma,
                          const std::filesystem::path& workdir, Prompt& prompt, AccountImportHook& hook,
                          int* created = nullptr);

// Updates the amounts of existing accounts from a delimited file, offering to add the accounts it
// does not know; the table is then sorted by `sort` and duplicate names are dropped. Returns true
// when accounts were updated.
bool update_accounts_from(Scenario& s, const std::filesystem::path& name, bool comma,
                          const std::filesystem::path& workdir, Prompt& prompt, AccountImportHook& hook,
                          AccountSort sort);

} // namespace ovalune
