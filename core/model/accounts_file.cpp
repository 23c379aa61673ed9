#include "core/model/accounts_file.h"

#include "core/model/file_util.h"
#include "core/model/record_codec.h"
#include "core/model/scenario_check.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

namespace ovalune {

bool ConfirmEveryAccount::confirmImportedAccount(Scenario& s, int index) {
    // What the dialog's OK stores beside the fields it shows.
    Account& a = s.accounts.records[index];
    a.balance = a.initial_amount;
    a.cur_rate = a.initial_rate;
    return true;
}

namespace {

std::string withName(const char* format, const std::string& name) {
    std::string out = format;
    const auto pos = out.find("%s");
    if (pos != std::string::npos)
        out.replace(pos, 2, name);
    return out;
}

void refillDefaultSlots(Scenario& s) {
    for (int i = 0; i < kMaxAccounts; ++i) {
        s.accounts.records[i].slot = static_cast<int16_t>(i);
        s.distribution.penalty_rate[i] = 10;
        s.distribution.penalty_age[i] = 59;
        s.distribution.in_asset_allocation[i] = 0;
    }
}

} // namespace

bool write_accounts_file(const Scenario& s, const std::filesystem::path& name, Prompt& prompt) {
    // Accounts the reader would refuse are not written, and nothing is asked: the file stays as it was.
    // The reader checks the scenario the file makes, tables its accounts use included, so this does too.
    if (const MaybeRefusal refusal = checkScenarioValues(s)) {
        showRefusal(*refusal, prompt);
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists(name, ec) &&
        prompt.question(name.string() + " exists - Overwrite anyway?", "FILE WARNING", Buttons::YesNo,
                        Icon::Warning) != Answer::Yes)
        return true;
    std::vector<uint8_t> bytes(kAccountsFileBytes);
    encodeAccountTable(s.accounts, std::span(bytes).subspan(0, kAccountTableBytes));
    encodeDistribution(s.distribution, std::span(bytes).subspan(kAccountTableBytes, kDistributionBytes));
    if (!writeFileAtomically(name, bytes)) {
        prompt.message(withName("Cannot write %s accounts file!", name.string()), "Write Error", Icon::Error);
        return false;
    }
    return true;
}

bool read_accounts_file(Scenario& s, const std::filesystem::path& name, Prompt& prompt) {
    removeDeadSaves(name);
    std::vector<uint8_t> bytes;
    const ReadStatus status = readFileBytesStatus(name, bytes, kAccountsFileBytes + 1);
    if (status != ReadStatus::Ok) {
        prompt.message(readRefusalText(status, name, withName("Cannot read %s accounts file!", name.string())),
                       "Read Error", Icon::Error);
        return false;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(name, ec);
    if ((size != kAccountsFileBytes && size != kOldAccountsFileBytes) ||
        (bytes.size() != kAccountsFileBytes && bytes.size() != kOldAccountsFileBytes)) {
        prompt.message(withName("The file %s does not appear to be a valid accounts file!", name.string()),
                       "FILE WARNING", Icon::Warning);
        return false;
    }
    Scenario read = s;
    decodeAccountTable(std::span(bytes).subspan(0, kAccountTableBytes), read.accounts);
    if (bytes.size() == kAccountsFileBytes)
        decodeDistribution(std::span(bytes).subspan(kAccountTableBytes, kDistributionBytes), read.distribution);
    else
        refillDefaultSlots(read);
    // A file's slots are not trusted: two accounts must never share their settings.
    read.repair_slots();
    // A lost amount or rate has no value to stand in for it: the file is refused as a damaged one and
    // the accounts in memory stay as they were.
    // The file brings the MRD tables' start ages with the settings, so the whole scenario it would make is
    // held to what a scenario file holds, as any edit is.
    if (const MaybeRefusal refusal = checkScenarioValues(read)) {
        prompt.message(withName("The file %s does not appear to be a valid accounts file!", name.string()),
                       "FILE WARNING", Icon::Warning);
        showRefusal(*refusal, prompt);
        return false;
    }
    s.accounts = read.accounts;
    s.distribution = read.distribution;
    return true;
}

// ---- delimited files ----

namespace {

constexpr std::size_t kMaxDelimitedLine = 119;
// A bank statement of accounts is a few kilobytes; anything past this is not one.
constexpr std::size_t kDelimitedFileCap = std::size_t{4} << 20;
constexpr std::size_t kMaxImportedName = 28; // a name of 29 characters or more is cut to 28

bool hasSkipWord(const std::string& line, bool withMixedCase) {
    static const char* const words[] = {"LIABILI", "Balance", "Total", "TOTAL"};
    for (const char* w : words)
        if (line.find(w) != std::string::npos)
            return true;
    if (withMixedCase)
        for (const char* w : {"Liabili", "Net Wor"})
            if (line.find(w) != std::string::npos)
                return true;
    return false;
}

bool isSeparator(char c, bool comma) { return comma ? c == ',' : c == '\t'; }

// Splits an intermediate line at its last tab.
bool splitAtLastTab(const std::string& line, std::string& name, std::string& amount) {
    const auto tab = line.rfind('\t');
    if (tab == std::string::npos)
        return false;
    name = line.substr(0, tab);
    amount = line.substr(tab + 1);
    return true;
}

void fillImportDefaults(Account& a, const std::string& name, const std::string& amount, int index) {
    a.name.set(name, kMaxNameChars);
    a.initial_amount = std::strtof(amount.c_str(), nullptr);
    a.initial_rate = 10;
    a.kind = static_cast<int16_t>(AccountKind::InvestmentSavings);
    a.random_min_rate = 0;
    a.random_max_rate = 20;
    a.penalty = 0;
    a.access_order.set(std::to_string(index), 3);
}

// Reads the intermediate file; false when it cannot be opened.
bool readIntermediate(bool comma, const std::filesystem::path& workdir, std::vector<std::string>& lines) {
    // Written from a statement within kDelimitedFileCap, so never larger than one.
    return readTextLines(intermediatePath(comma, workdir), lines, 100000, kMaxDelimitedLine + 1, kDelimitedFileCap) ==
           ReadStatus::Ok;
}

// Fills the record at index account_count and asks the user to confirm it; confirmed accounts get
// their ID and are counted in, a cancelled one leaves the record for the next line.
void addImportedAccount(Scenario& s, const std::string& name, const std::string& amount, AccountImportHook& hook,
                        bool clearSettings) {
    const int index = s.accountCount();
    s.accounts.account_count = static_cast<int16_t>(index);
    Account& a = s.accounts.records[index];
    fillImportDefaults(a, name, amount, index);
    if (clearSettings) {
        const int slot = s.slotOf(index);
        s.distribution.in_asset_allocation[slot] = 0;
        s.distribution.mrd_code[slot] = 0;
    }
    if (hook.confirmImportedAccount(s, index))
        s.addAccountId();
}

} // namespace

std::string cleanAmountText(std::string t) {
    std::erase(t, ',');
    const auto parens = std::erase_if(t, [](char c) { return c == '(' || c == ')'; });
    // Blanks go before the sign is put in front, so " (1,500.00)" still reads as a number.
    const auto firstNonBlank = t.find_first_not_of(' ');
    t.erase(0, firstNonBlank == std::string::npos ? t.size() : firstNonBlank);
    if (parens == 2)
        t.insert(t.begin(), '-');
    while (t.size() > 1 && !std::isdigit(static_cast<unsigned char>(t.back())) && t.back() != '-')
        t.pop_back();
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != ',' && c != '.')
            return std::string();
    return t;
}

std::string cleanAccountName(std::string n) {
    if (!n.empty() && n.front() == '"')
        n.front() = ' ';
    if (!n.empty() && n.back() == '"')
        n.back() = ' ';
    while (!n.empty() && !std::isalnum(static_cast<unsigned char>(n.back())))
        n.pop_back();
    const auto first = n.find_first_not_of(' ');
    n.erase(0, first == std::string::npos ? n.size() : first);
    return n;
}

bool reduceDelimitedLine(std::string line, bool comma, DelimitedLine& out) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.size() > kMaxDelimitedLine)
        line.resize(kMaxDelimitedLine);
    if (line.size() < 7 || hasSkipWord(line, true))
        return false;

    // The last field: quoted when a quote comes before any period or separator, looking backward.
    std::string amount;
    std::size_t i = line.size();
    bool quoted = false;
    while (i > 0) {
        const char c = line[i - 1];
        if (c == '"') {
            quoted = true;
            break;
        }
        if (c == '.' || c == ',' || c == '\t')
            break;
        --i;
    }
    if (quoted) {
        const std::size_t closing = i - 1;
        const auto opening = closing == 0 ? std::string::npos : line.rfind('"', closing - 1);
        amount = opening == std::string::npos ? line.substr(closing + 1) : line.substr(opening + 1);
    } else {
        std::size_t sep = std::string::npos;
        for (std::size_t k = line.size(); k > 0; --k)
            if (isSeparator(line[k - 1], comma)) {
                sep = k - 1;
                break;
            }
        amount = sep == std::string::npos ? std::string() : line.substr(sep + 1);
    }

    std::size_t firstSep = 0;
    while (firstSep < line.size() && !isSeparator(line[firstSep], comma))
        ++firstSep;
    std::string name = line.substr(0, firstSep);
    if (name.size() >= kMaxImportedName + 1)
        name.resize(kMaxImportedName);

    amount = cleanAmountText(amount);
    if (name.size() < 2 || amount.size() < 2)
        return false;
    out.name = name;
    out.amount = amount;
    return true;
}

std::filesystem::path intermediatePath(bool comma, const std::filesystem::path& workdir) {
    return workdir / (comma ? "csvout.tmp" : "tabout.tmp");
}

namespace {

// The reduction; a statement too large to be one is refused through `prompt` when there is one.
bool reduceDelimited(const std::filesystem::path& name, bool comma, const std::filesystem::path& workdir,
                     std::ostream& diag, Prompt* prompt) {
    std::vector<std::string> lines;
    const ReadStatus read = readTextLines(name, lines, 1000000, kMaxDelimitedLine, kDelimitedFileCap);
    if (read == ReadStatus::TooLarge || read == ReadStatus::NotAFile) {
        const std::string text = readRefusalText(read, name, std::string());
        diag << text << "\n";
        if (prompt)
            prompt->message(text, "FILE ERROR", Icon::Error);
        return false;
    }
    if (read != ReadStatus::Ok) {
        diag << "Cannot open " << name.string() << ".\n";
        return false;
    }
    std::string text;
    for (const std::string& line : lines) {
        DelimitedLine d;
        if (reduceDelimitedLine(line, comma, d))
            text += d.name + "\t" + d.amount + "\n";
    }
    int error = 0;
    if (!writeWorkFile(intermediatePath(comma, workdir), text, error)) {
        diag << (comma ? "Cannot open csvout.tmp" : "Cannot open tabout.tmp") << "\n";
        if (prompt && error != 0)
            prompt->message(writeFailureText(intermediatePath(comma, workdir), error), "FILE ERROR", Icon::Error);
        return false;
    }
    return true;
}

// The name and cleaned amount text of an intermediate line the import uses; false for a line it skips.
// Creating skips amounts shorter than 3 characters; updating skips what the reduction skips and amounts
// shorter than 2.
bool importLine(const std::string& line, bool updating, std::string& accountName, std::string& amount) {
    if (updating && (line.size() < 7 || hasSkipWord(line, false)))
        return false;
    if (!splitAtLastTab(line, accountName, amount) || (!updating && (accountName.size() < 2 || amount.size() < 2)))
        return false;
    accountName = cleanAccountName(accountName);
    amount = cleanAmountText(amount);
    return accountName.size() >= 2 && amount.size() >= (updating ? 2u : 3u);
}

// A statement's digits can spell an amount no account can hold (a float overflows to infinity past
// 39 digits); the whole file is refused before any account changes.
bool amountsRefused(const std::vector<std::string>& lines, bool updating, Prompt& prompt) {
    for (const std::string& line : lines) {
        std::string accountName, amount;
        if (!importLine(line, updating, accountName, amount))
            continue;
        const float v = std::strtof(amount.c_str(), nullptr);
        if (v >= -kMaxAccountAmount && v <= kMaxAccountAmount)
            continue;
        char bounds[80];
        std::snprintf(bounds, sizeof bounds, "; it must be a number from %.0f to %.0f.",
                      static_cast<double>(-kMaxAccountAmount), static_cast<double>(kMaxAccountAmount));
        prompt.message("Account \"" + accountName + "\": initial_amount is " + amount + bounds, "AMOUNT ERROR",
                       Icon::Error);
        return true;
    }
    return false;
}

} // namespace

bool create_accounts_from(Scenario& s, const std::filesystem::path& name, bool comma,
                          const std::filesystem::path& workdir, Prompt& prompt, AccountImportHook& hook,
                          int* created) {
    if (created)
        *created = 0;
    std::ostringstream diag;
    if (!reduceDelimited(name, comma, workdir, diag, &prompt))
        return false;
    std::vector<std::string> lines;
    if (!readIntermediate(comma, workdir, lines)) {
        prompt.message(comma ? "Cannot open Csvout.tmp file." : "Cannot open Tabout.tmp file.", "File Open Error",
                       Icon::Error);
        return false;
    }
    if (amountsRefused(lines, false, prompt))
        return false;
    s.clear_distribution_flags();
    for (int t = 1; t <= 3; ++t) {
        s.distribution.setMrdStartAge(t, 70);
        s.distribution.mrd_name[t - 1].set("IRA " + std::to_string(t));
    }
    const int before = s.accountCount();
    for (const std::string& line : lines) {
        std::string accountName, amount;
        if (!importLine(line, false, accountName, amount))
            continue;
        if (s.accountCount() >= kMaxAccounts) {
            prompt.message("Number of accounts exceed limit.", "Account Error", Icon::Error);
            break;
        }
        addImportedAccount(s, accountName, amount, hook, true);
    }
    if (created)
        *created = s.accountCount() - before;
    return true;
}

bool update_accounts_from(Scenario& s, const std::filesystem::path& name, bool comma,
                          const std::filesystem::path& workdir, Prompt& prompt, AccountImportHook& hook,
                          AccountSort sort) {
    std::ostringstream diag;
    if (!reduceDelimited(name, comma, workdir, diag, &prompt))
        return false;
    std::vector<std::string> lines;
    if (!readIntermediate(comma, workdir, lines)) {
        prompt.message(comma ? "Cannot open the Csvout.tmp file." : "Cannot open the Tabout.tmp file.",
                       "File Open Error", Icon::Error);
        return false;
    }

    int matches = 0;
    for (const std::string& line : lines) {
        std::string accountName, amount;
        if (!splitAtLastTab(line, accountName, amount))
            continue;
        accountName = cleanAccountName(accountName);
        for (int i = 0; i < s.accountCount(); ++i)
            if (s.accounts.records[i].name.str() == accountName)
                ++matches;
    }
    if (matches == 0) {
        prompt.message(withName("Found 0 accounts in the file %s.\nPlease make sure this is the correct "
                                "delimited file type.",
                                name.string()),
                       "Possible incorrect file type.", Icon::Warning);
        return false;
    }
    char question[160];
    std::snprintf(question, sizeof question, "Updating %d out of %d accounts.\nDo you wish to continue?",
                  std::min(matches, s.accountCount()), s.accountCount());
    if (prompt.question(question, "Updating Accounts", Buttons::YesNo) != Answer::Yes)
        return false;
    if (amountsRefused(lines, true, prompt))
        return false;

    for (const std::string& line : lines) {
        std::string accountName, amount;
        if (!importLine(line, true, accountName, amount))
            continue;
        bool found = false;
        for (int i = 0; i < s.accountCount(); ++i) {
            Account& a = s.accounts.records[i];
            if (a.name.str() == accountName) {
                a.initial_amount = std::strtof(amount.c_str(), nullptr);
                found = true;
            }
        }
        if (found)
            continue;
        if (prompt.question(withName("Account %s is not an existing account.\nDo you wish to add it?", accountName),
                            "New Account Found", Buttons::YesNo) != Answer::Yes)
            continue;
        if (s.accountCount() >= kMaxAccounts) {
            prompt.message("Number of accounts exceed limit.", "Account Error", Icon::Error);
            continue;
        }
        addImportedAccount(s, accountName, amount, hook, false);
    }

    sortAccounts(s, sort);
    int n = s.accountCount();
    for (int i = 0; i + 1 < n;) {
        if (s.accounts.records[i].name.str() != s.accounts.records[i + 1].name.str()) {
            ++i;
            continue;
        }
        // The removed record goes to the end of the table so that every slot stays owned once.
        std::rotate(s.accounts.records.begin() + i, s.accounts.records.begin() + i + 1,
                    s.accounts.records.begin() + n);
        --n;
    }
    s.accounts.account_count = static_cast<int16_t>(n);
    return true;
}

} // namespace ovalune
