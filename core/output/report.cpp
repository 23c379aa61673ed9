/*
 * Builds the report page files from the last run's results and from its item files. The builders
 * cover three per-year tables, per-account and per-group balance tables, event tables from
 * bigfile.tmp, an accounts in/out table from infile.tmp and outfile.tmp, and the two breakdown
 * pages of one selected screen row. Each table builder gives a PageWriter a layout from layoutFor,
 * then sets a heading per block and calls beginBlock. It calls beginRow before each row, writes
 * through out(), and ends with endPage, returning the page count, or 0 as soon as any step fails.
 * Tables wider than a printer page are split into blocks of columns, each repeating every row,
 * while the screen gets one block holding every column. The kReports table ties each command to
 * its titles, CLI name and builder, and buildReport dispatches through it.
 */
#include "core/output/report.h"

#include "core/engine/deflator.h"
#include "core/engine/results.h"
#include "core/interaction/prompt.h"
#include "core/model/scenario.h"
#include "core/text/format.h"
#include "core/output/report_pages.h"
#include "core/engine/run_files.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ovalune {

namespace {

// layoutFor adds this under printer headings, and so does each builder that sets its own block
// heading; screen headings never get it.
constexpr const char* kPrinterRule = "---------------------------\n\n"; // 27 "-" and an empty line
// Each of these three terminators is handed to layoutFor by one table family: year and account
// tables, event tables, and the accounts in/out table.
constexpr const char* kYearTerminator = "Dooooone";
constexpr const char* kEventsTerminator = "\nDooooone\n";
constexpr const char* kInOutTerminator = "Dooone\n";
// Longest line LineReader is asked to return from the item files and from bigfile.tmp.
constexpr std::size_t kItemLineChars = 240;
// Line limit for reading spage1, whose heading line carries one title per column.
constexpr std::size_t kHeadingChars = 3000;
// Cap on distinct names BuildEventsTable keeps; the count in kTooManyEventNames states the same
// limit.
constexpr int kMaxEventNames = 50;
// Cap on accepted item lines per item file in addItems; the count in kTooManyItems states the same
// limit.
constexpr int kMaxItems = 5000;
// Event-name columns per printer block; the screen puts all names in one block.
constexpr int kEventNamesPerPage = 7;
// Account columns per printer block in the account and accounts in/out tables.
constexpr int kAccountsPerPage = 10;

// Makes explicit the widening of float to double for printf's variadic %f arguments.
double d(float v) { return static_cast<double>(v); }

// Screen and printer page files get different name prefixes, as in spage1 and rpage1.
const char* prefix(bool for_screen) { return for_screen ? "spage" : "rpage"; }

// Printer headings get kPrinterRule appended. `first` and `restart` become the page writer's
// counters, and capacity picks the screen or printer page size.
PageLayout layoutFor(bool for_screen, std::string heading, const char* terminator, int first, int restart) {
    PageLayout l;
    l.heading = std::move(heading);
    if (!for_screen)
        l.heading += kPrinterRule;
    l.terminator = terminator;
    l.first_counter = first;
    l.restart_counter = restart;
    l.capacity = for_screen ? kScreenPageUnits : kPrinterPageUnits;
    return l;
}

// Rows of the result tables worth reporting: all but the closing row, which holds only balances.
int reportedRows(const ProjectionResults& r) { return std::clamp(r.last_row, 0, kResultRows); }

// The whole-year value is clamped to 0..kAgeSlots-1, so an out-of-range age reads the first or
// last slot of a per-age array rather than past it.
int wholeAgeSlot(float age) { return std::clamp(wholeYears(age), 0, kAgeSlots - 1); }

// The smaller of the request and the run's count, kept within 0..kMaxAccounts. For example, a
// request of 12 with 9 accounts in the run gives 9, and a negative request gives 0.
int accountCountOf(const ProjectionResults& r, int requested) {
    return std::clamp(std::min(requested, r.account_count), 0, kMaxAccounts);
}

} // namespace

// Accounts and groups have a separate title-page form, the selected-age types embed the age, and
// any other value yields an empty string.
std::string printTitle(int print_type, bool title_page, int selected_age) {
    using P = PrintType;
    switch (static_cast<P>(print_type)) {
    case P::NetWorth: return "Net Worth Report";
    case P::Incoming: return "Incoming Report";
    case P::Outgoing: return "Outgoing Report";
    case P::Accounts: return title_page ? "Account Report" : " Accounts";
    case P::Groups: return title_page ? "Group Report" : " Groups";
    case P::IncomingEvents: return "Incoming Events Report";
    case P::OutgoingEvents: return "Outgoing Events Report";
    case P::AccountsInOut: return "Accounts/Incoming/Outgoing Report";
    case P::SelectedAgeIncoming: return strFormat("Accounts Incoming Report -- Age %d", selected_age);
    case P::SelectedAgeOutgoing: return strFormat("Accounts Outgoing Report -- Age %d", selected_age);
    default: return std::string();
    }
}

// An 'I' anywhere in the text picks the incoming type; anything else, empty text included, picks
// outgoing.
int selectedAgePrintType(const std::string& selected_text) {
    return printType(selected_text.find('I') != std::string::npos ? PrintType::SelectedAgeIncoming
                                                                   : PrintType::SelectedAgeOutgoing);
}

// Parses the text before the first '.', 'I' or 'O'; for example, "67.0-I" gives 67. With none of
// these characters the whole text is parsed, and atoi gives 0 for text without leading digits.
int selectedAgeOf(const std::string& selected_text) {
    const std::size_t end = selected_text.find_first_of(".IO");
    return std::atoi(selected_text.substr(0, end).c_str());
}

// Empty unless todays_dollars is set; dollarsHeading is only told whether the command is the Net
// Worth report.
std::string reportDollarsLine(int command, bool todays_dollars, float start_age) {
    return todays_dollars ? dollarsHeading(command == kNetWorthReport, start_age) : std::string();
}

// Writes one of three per-year tables in a single block of rows. A kind outside
// kNetWorthTable..kOutgoingTable writes nothing and returns 0.
int BuildYearTable(const ReportSources& src, int kind, bool for_screen) {
    static const char* const headings[] = {
        (" Age\tNet Worth\tInvestment Accounts\tTax-Free Accounts\tRetirement Accounts\tAsset Accounts\t"
         "Equity Accounts\tLiabilities\n"),
        " Age\tTotal Incoming\tDeposits\tInterest From Taxable\tInterest From Non Taxable\tLoans\tAssets\tEquity\n",
        " Age\t Total Outgoing\tWithdrawals\tInterest\tLoan/Mortgage\tTaxes\tPenalties\n"};
    // The three kinds must be consecutive so that kind - kNetWorthTable indexes headings.
    static_assert(kIncomingTable == kNetWorthTable + 1 && kOutgoingTable == kNetWorthTable + 2,
                  "headings are indexed by kind");
    if (kind < kNetWorthTable || kind > kOutgoingTable)
        return 0;
    const int start = kind == kNetWorthTable ? 8 : 7;
    PageWriter pages(src.workdir, prefix(for_screen), layoutFor(for_screen, headings[kind - kNetWorthTable], kYearTerminator, start, start),
                     src.prompt);
    // Any false result from beginBlock or beginRow ends the build with 0, leaving the pages
    // written so far.
    if (!pages.beginBlock())
        return 0;
    const ProjectionResults& res = src.results;
    const int rows = reportedRows(res);
    // Divided in floats as the charts divide them, so the report and the chart agree to the cent.
    const Deflator deflator = src.todays_dollars ? Deflator::ofPlan(src.scenario) : Deflator();
    for (int r = 0; r < rows; ++r) {
        if (!pages.beginRow())
            return 0;
        const YearResult& y = res.year_results[static_cast<std::size_t>(r)];
        // Only the net worth branch goes through the deflator, so incoming and outgoing figures
        // stay in each year's own dollars even when todays_dollars is set.
        if (kind == kNetWorthTable) {
            const float age = y[col_age];
            const auto v = [&](float amount) { return d(deflator.today(amount, age)); };
            // Liabilities come from debt_by_age at the row's whole-age slot rather than from the
            // year row, and are deflated like the other columns.
            std::fprintf(pages.out(), "%5.1f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\n", d(age),
                         v(y[col_net_worth]), v(y[col_investment]), v(y[col_tax_free]), v(y[col_retirement]),
                         v(y[col_asset_accounts]), v(y[col_equity]),
                         v(res.debt_by_age[static_cast<std::size_t>(wholeAgeSlot(age))]));
        } else if (kind == kIncomingTable) {
            // Age followed by seven amounts, one per heading column; the outgoing line below has
            // six amounts to match its shorter heading.
            std::fprintf(pages.out(), "%5.1f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\n", d(y[col_age]),
                         d(y[col_incoming]), d(y[col_deposits]), d(y[col_taxable_income]),
                         d(y[col_non_taxable_income]), d(y[col_loans]), d(y[col_appreciation]),
                         d(y[col_property_sales]));
        } else {
            std::fprintf(pages.out(), "%5.1f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\t%13.2f\n", d(y[col_age]),
                         d(y[col_outgoing]), d(y[col_withdrawals]), d(y[col_interest_paid]),
                         d(y[col_depreciation_and_closing]), d(y[col_taxes]), d(y[col_penalties]));
        }
    }
    pages.endPage();
    return pages.pages();
}

// One balance column per account for each reported row, with the number of accounts bounded by
// accountCountOf.
int BuildAccountTable(const ReportSources& src, int account_count, bool for_screen) {
    const ProjectionResults& res = src.results;
    const int n = accountCountOf(res, account_count);
    PageWriter pages(src.workdir, prefix(for_screen), layoutFor(for_screen, "", kYearTerminator, 6, 6), src.prompt);
    // The screen takes every account in one block, at least 1 wide so the loop advances; the
    // printer takes ten per block, and each block repeats all rows.
    const int perBlock = for_screen ? std::max(n, 1) : kAccountsPerPage;
    const int rows = reportedRows(res);
    // The screen page always has its one block, even without accounts; the printer has one per ten.
    for (int first = 0; first < n || (for_screen && first == 0); first += perBlock) {
        // For example, 23 accounts on the printer give blocks of accounts 0-9, 10-19 and 20-22.
        const int last = std::min(n, first + perBlock);
        std::string heading = " Age\t";
        for (int i = first; i < last; ++i)
            heading += res.account_names[static_cast<std::size_t>(i)].substr(0, 30) + "\t";
        heading += "\n";
        if (!for_screen)
            heading += kPrinterRule;
        // The heading is replaced before each block's beginBlock, so that block's pages show only
        // its own accounts.
        pages.setHeading(heading);
        if (!pages.beginBlock())
            return 0;
        for (int r = 0; r < rows; ++r) {
            if (!pages.beginRow())
                return 0;
            std::string line = strFormat("%5.1f\t", d(res.year_results[static_cast<std::size_t>(r)][col_age]));
            for (int i = first; i < last; ++i) {
                appendFixed2(line, res.account_balances[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)], 13);
                line += '\t';
            }
            line += "\n";
            std::fputs(line.c_str(), pages.out());
        }
    }
    pages.endPage();
    return pages.pages();
}

// Sums account balances by group for each reported row; only groups in use get a column.
int BuildGroupTable(const ReportSources& src, bool for_screen) {
    const ProjectionResults& res = src.results;
    const GroupTable& groups = src.scenario.groups;
    std::string heading = " Age\t";
    // Keeps the group indices in heading order so each row's sums line up with the heading.
    std::vector<int> listed;
    for (int g = 0; g < kMaxGroups; ++g) {
        if (groups.inUse(g)) {
            listed.push_back(g);
            heading += groups.names[static_cast<std::size_t>(g)].str() + "\t";
        }
    }
    heading += "\n";
    PageWriter pages(src.workdir, prefix(for_screen), layoutFor(for_screen, heading, kYearTerminator, 7, 7), src.prompt);
    if (!pages.beginBlock())
        return 0;
    // Every account the run holds, up to kMaxAccounts, is added to its group's sum. Accounts whose
    // group is not listed count nowhere.
    const int n = accountCountOf(res, kMaxAccounts);
    const int rows = reportedRows(res);
    for (int r = 0; r < rows; ++r) {
        if (!pages.beginRow())
            return 0;
        std::string line = strFormat("%5.1f\t", d(res.year_results[static_cast<std::size_t>(r)][col_age]));
        for (int g : listed) {
            // Reset per group and row, so a group with no accounts shows 0.00.
            float sum = 0;
            for (int i = 0; i < n; ++i)
                if (res.account_groups[static_cast<std::size_t>(i)] == g)
                    sum += res.account_balances[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            appendFixed2(line, sum, 13);
            line += '\t';
        }
        line += "\n";
        std::fputs(line.c_str(), pages.out());
    }
    pages.endPage();
    return pages.pages();
}

namespace {

// A name from bigfile.tmp with its code field read as a number; only names whose code equals the
// wanted code become columns.
struct EventName {
    std::string name; // as written in bigfile.tmp, without the blank a cell adds
    int code = 0;
};

// A missing field reads as an empty view, so short lines never index past the split.
std::string_view viewAt(const std::vector<std::string_view>& f, std::size_t i) {
    return i < f.size() ? f[i] : std::string_view();
}

// Copies at most 63 characters into a terminated buffer, since a string_view need not end in a
// terminator. Text that strtod cannot read gives 0.
float numberOf(std::string_view text) {
    char buf[64];
    const std::size_t n = std::min(text.size(), sizeof buf - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<float>(std::strtod(buf, nullptr));
}

// One row of an events table: the lines of one age in a run of consecutive lines.
struct EventsRow {
    float age = 0;
    std::vector<std::string> cells; // per listed name: the amount text as written, or "0.00"
};

} // namespace

// Reads bigfile.tmp twice: the first pass picks the event names, and the second gathers one row of
// amount texts per age. The rows are then printed in blocks of columns.
int BuildEventsTable(const ReportSources& src, int direction, bool for_screen) {
    LineReader in(src.workdir / kBigFile, kItemLineChars);
    if (!in.isOpen()) {
        src.prompt.message("Cannot open bigfile.tmp", kFileOpenError, Icon::Error);
        return 0;
    }
    // Direction 0 wants code 2; any other direction wants code 6.
    const int wanted = direction == 0 ? 2 : 6;
    std::vector<EventName> names;
    // Names seen so far, listed or not: a name is decided at its first acceptable line only.
    std::unordered_set<std::string_view> listed;
    bool overflow = false;
    std::string_view line;
    std::vector<std::string_view> f;
    while (in.next(line)) {
        // A line containing "Dooone" ends the pass; later lines are never read.
        if (line.find("Dooone") != std::string_view::npos)
            break;
        // Fields 0 to 3 are used as age, name, code and amount.
        splitViews(line, f, 4);
        const std::string_view name = viewAt(f, 1);
        if (listed.count(name) != 0)
            continue;
        const std::string_view codeText = viewAt(f, 2);
        // A line counts only if its code text contains a '2' or '6' somewhere and its amount is
        // positive. Otherwise the name stays undecided and a later line may still list it.
        if (codeText.find('2') == std::string_view::npos && codeText.find('6') == std::string_view::npos)
            continue;
        if (numberOf(viewAt(f, 3)) <= 0)
            continue;
        // Marked seen even past the cap, so each dropped name is checked against the wanted code
        // only once.
        listed.insert(name);
        // For example, code text "2" gives 2. Text such as "12" passes the character test but
        // gives 12, so the name is kept yet never chosen.
        const int code = static_cast<int>(numberOf(codeText));
        // Once 50 names are kept, later names are dropped. The notice appears only if a dropped
        // name carries the wanted code.
        if (static_cast<int>(names.size()) >= kMaxEventNames) {
            overflow = overflow || code == wanted;
            continue;
        }
        names.push_back({std::string(name), code});
    }
    // stable_sort keeps first-seen order within a code, so the chosen columns follow the order
    // their names first appear in the file.
    std::stable_sort(names.begin(), names.end(), [](const EventName& a, const EventName& b) { return a.code < b.code; });
    std::vector<std::string> chosen;
    for (const EventName& e : names)
        if (e.code == wanted)
            chosen.push_back(e.name);
    const int n = static_cast<int>(chosen.size());
    // Keys view into chosen's strings, so chosen must not change while columnOf is in use.
    std::unordered_map<std::string_view, int> columnOf;
    for (int i = 0; i < n; ++i)
        columnOf.emplace(chosen[static_cast<std::size_t>(i)], i);

    // One more pass gathers every row; the blocks then print their columns of it. A row is written
    // whenever the age changes from one line to the next, starting from the scenario's start age.
    std::vector<EventsRow> rows;
    // The first row sits at the start age's whole years with every cell "0.00", so the table
    // begins there even when the file's first age is later.
    rows.push_back({static_cast<float>(wholeYears(src.scenario.header.start_age)),
                    std::vector<std::string>(static_cast<std::size_t>(n), "0.00")});
    // The second pass reads from the top again, up to the same terminator.
    in.rewind();
    std::string_view lastAgeText;
    while (in.next(line)) {
        if (line.find("Dooone") != std::string_view::npos)
            break;
        splitViews(line, f, 4);
        if (f.empty())
            continue;
        // Lines of one age come together; the age text is read as a number only when it changes.
        if (f[0] != lastAgeText) {
            lastAgeText = f[0];
            const float age = numberOf(f[0]);
            // A new row starts only when the parsed age differs from the last row's. For example,
            // lines aged "65.0" then "65" share one row, and a first line at the start age merges
            // into the seeded row.
            if (age != rows.back().age)
                rows.push_back({age, std::vector<std::string>(static_cast<std::size_t>(n), "0.00")});
        }
        const auto found = columnOf.find(viewAt(f, 1));
        // When one name appears twice in a row's lines, the later amount replaces the earlier. The
        // trailing blank gives the cell its usual form.
        if (found != columnOf.end())
            rows.back().cells[static_cast<std::size_t>(found->second)] = std::string(viewAt(f, 3)) + " ";
    }

    // The screen puts every chosen name in one block; the printer takes seven per block.
    const int perBlock = for_screen ? std::max(n, 1) : kEventNamesPerPage;
    PageWriter pages(src.workdir, prefix(for_screen), layoutFor(for_screen, "", kEventsTerminator, 4, 7), src.prompt);
    for (int first = 0; first < n || (for_screen && first == 0); first += perBlock) {
        const int last = std::min(n, first + perBlock);
        std::string heading = "Age\t";
        for (int i = first; i < last; ++i)
            heading += strFormat("%15s\t", (chosen[static_cast<std::size_t>(i)] + " ").c_str());
        heading += "\n";
        if (!for_screen)
            heading += kPrinterRule;
        pages.setHeading(heading);
        if (!pages.beginBlock("Cannot open spage"))
            return 0;
        for (const EventsRow& r : rows) {
            if (!pages.beginRow())
                return 0;
            std::fprintf(pages.out(), "%5.1f\t", d(r.age));
            for (int i = first; i < last; ++i) {
                std::fputs(r.cells[static_cast<std::size_t>(i)].c_str(), pages.out());
                std::fputc('\t', pages.out());
            }
            std::fputc('\n', pages.out());
        }
        // The notice follows the last block's rows only. With no chosen names the screen still
        // writes its one empty block and the notice, while the printer writes no block at all.
        if (overflow && last == n) {
            if (!pages.beginRow())
                return 0;
            std::fprintf(pages.out(), "%s\n", kTooManyEventNames);
        }
    }
    pages.endPage();
    return pages.pages();
}

namespace {

using AgeSums = std::array<float, kAgeSlots>;

// Adds the item lines of an item file, up to its terminator and at most kMaxItems of them, to the sums
// of the listed accounts; widens the age range. Returns whether items were left out.
bool addItems(LineReader& in, const std::vector<std::string>& accounts, std::vector<AgeSums>& sums, int& minAge,
              int& maxAge) {
    std::string_view line;
    std::vector<std::string_view> f;
    int kept = 0;
    std::string_view lastAgeText;
    float a = 0;
    while (in.next(line)) {
        if (isTerminatorLine(line))
            break;
        splitViews(line, f, 3);
        const std::string_view age = trimView(viewAt(f, 0));
        const std::string_view name = trimView(viewAt(f, 1));
        const std::string_view amount = trimView(viewAt(f, 2));
        // Lines missing any of the three trimmed fields are skipped without counting toward the
        // cap.
        if (age.empty() || name.empty() || amount.empty())
            continue;
        // The age text is parsed only when it changes from the previous line's.
        if (age != lastAgeText) {
            lastAgeText = age;
            a = numberOf(age);
        }
        // Ages past the per-age tables cannot come from a run; they are skipped like unreadable lines.
        if (!(a > 0) || a >= static_cast<float>(kAgeSlots))
            continue;
        // Only accepted lines count. For example, the 5001st accepted line returns true and leaves
        // the rest of the file unread.
        if (kept >= kMaxItems)
            return true; // the rest is left out, and the page says so
        ++kept;
        // Truncates to the whole age, so 67.5 adds to slot 67. minAge and maxAge are shared by
        // both files, so the range spans in and out items alike.
        const int whole = static_cast<int>(a);
        minAge = std::min(minAge, whole);
        maxAge = std::max(maxAge, whole);
        // Items of unlisted names still widen the age range but add to no sum. A name listed twice
        // matches its first position.
        const auto pos = std::find(accounts.begin(), accounts.end(), name);
        if (pos != accounts.end())
            sums[static_cast<std::size_t>(pos - accounts.begin())][static_cast<std::size_t>(whole)] += numberOf(amount);
    }
    return false;
}

} // namespace

int BuildAccountsInOut(const ReportSources& src, bool for_printer) {
    LineReader inFile(src.workdir / kInFile, kItemLineChars);
    if (!inFile.isOpen()) {
        src.prompt.message("infile.tmp", kFileOpenError, Icon::Error);
        return 0;
    }
    LineReader outFile(src.workdir / kOutFile, kItemLineChars);
    if (!outFile.isOpen()) {
        src.prompt.message("outfile.tmp", kFileOpenError, Icon::Error);
        return 0;
    }
    std::string line;
    // The first line of infile.tmp holds the account count. A count of 0 or less, text atoi cannot
    // read, or a count above kMaxAccounts returns 0 without telling the user.
    if (!inFile.next(line))
        return 0;
    const int count = std::atoi(line.c_str());
    if (count < 1 || count > kMaxAccounts)
        return 0;
    std::vector<std::string> accounts;
    // Stops at the count, a terminator line or the end of the file, so fewer names than counted
    // are accepted.
    while (static_cast<int>(accounts.size()) < count && inFile.next(line)) {
        if (isTerminatorLine(line))
            break;
        accounts.push_back(TrimField(line));
    }
    // Without a single account there is no table to show: no page, rather than a stale one.
    if (accounts.empty())
        return 0;

    // Sums per account and whole age; a name listed twice gets its items in its first column, and the
    // later column shows the same sums.
    const int n = static_cast<int>(accounts.size());
    std::vector<AgeSums> inSums(static_cast<std::size_t>(n), AgeSums{}), outSums(static_cast<std::size_t>(n), AgeSums{});
    // Starts with an empty range (min above max), so with no usable items the age loop writes no
    // rows.
    int minAge = kAgeSlots, maxAge = -1;
    // Items are read from where the account list ended, so infile.tmp's items follow its names.
    bool overflow = addItems(inFile, accounts, inSums, minAge, maxAge);
    // addItems comes first in the expression so outfile.tmp is read even after infile.tmp
    // overflowed.
    overflow = addItems(outFile, accounts, outSums, minAge, maxAge) || overflow;
    // Maps each column to the first column with the same name, whose sums it shows.
    std::vector<int> columnOf(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        columnOf[static_cast<std::size_t>(i)] = static_cast<int>(
            std::find(accounts.begin(), accounts.end(), accounts[static_cast<std::size_t>(i)]) - accounts.begin());

    const bool for_screen = !for_printer;
    PageWriter pages(src.workdir, prefix(for_screen), layoutFor(for_screen, "", kInOutTerminator, 4, 4), src.prompt);
    // The screen takes all accounts in one block; the printer takes ten per block.
    const int perBlock = for_screen ? n : kAccountsPerPage;
    // Totals build up across blocks, so the last block's Total covers every column. For example,
    // 12 accounts on the printer add 10 columns in block one and 2 in block two. A duplicated name
    // is added once per column.
    AgeSums inTotal{}, outTotal{};
    std::string row;
    for (int first = 0; first < n; first += perBlock) {
        const int last = std::min(n, first + perBlock);
        const bool lastBlock = last == n;
        std::string heading = "Age\t";
        for (int i = first; i < last; ++i)
            heading += accounts[static_cast<std::size_t>(i)] + "\t";
        heading += lastBlock ? "Total\n" : "\n";
        if (for_printer)
            heading += kPrinterRule;
        pages.setHeading(heading);
        if (!pages.beginBlock())
            return 0;
        for (int age = minAge; age <= maxAge; ++age) {
            if (!pages.beginRow(2))
                return 0;
            const std::size_t a = static_cast<std::size_t>(age);
            for (int dir = 0; dir < 2; ++dir) {
                const std::vector<AgeSums>& sums = dir == 0 ? inSums : outSums;
                AgeSums& total = dir == 0 ? inTotal : outTotal;
                // Age 67 gives " 67.0-I" and " 67.0-O", the row texts BuildSelectedAge and
                // selectedAgeOf work from.
                row = strFormat(dir == 0 ? "%5.1f-I\t" : "%5.1f-O\t", static_cast<double>(age));
                for (int i = first; i < last; ++i) {
                    const float v = sums[static_cast<std::size_t>(columnOf[static_cast<std::size_t>(i)])][a];
                    appendFixed2(row, v, 13);
                    row += '\t';
                    total[a] += v;
                }
                if (lastBlock)
                    appendFixed2(row, total[a], 13);
                row += '\n';
                std::fputs(row.c_str(), pages.out());
            }
        }
        if (overflow && lastBlock) {
            if (!pages.beginRow())
                return 0;
            std::fprintf(pages.out(), "%s\n", kTooManyItems);
        }
    }
    pages.endPage();
    return pages.pages();
}

namespace {

// One column of the selected screen row: the account name, the value text as shown, and the kind
// and group of the matching account, or -1 when no account matches.
struct Entry {
    std::string name;
    std::string value;
    int kind = -1;
    int group = -1;
};

// Writes the entries in the given order with a sub-total line whenever `keyOf` changes and after the
// last entry, then the grand total and the terminator.
template <typename Key, typename Label>
void writeBreakdown(std::FILE* f, const std::vector<Entry>& entries, const char* rowFormat, Key keyOf, Label labelOf) {
    float sub = 0, total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Compares each key to the previous entry's, so the entries must be sorted by key for
        // every key to get exactly one sub-total.
        if (i > 0 && keyOf(entries[i]) != keyOf(entries[i - 1])) {
            std::fputs(labelOf(entries[i - 1], sub).c_str(), f);
            sub = 0;
        }
        std::fprintf(f, rowFormat, entries[i].name.c_str(), entries[i].value.c_str());
        // The value text is parsed again here; an empty value adds 0.
        const float v = static_cast<float>(std::strtod(entries[i].value.c_str(), nullptr));
        sub += v;
        total += v;
    }
    if (!entries.empty())
        std::fputs(labelOf(entries.back(), sub).c_str(), f);
    std::fprintf(f, "\tTotal\t%13.2f\n", d(total));
    std::fputs("Dooone\n", f);
}

} // namespace

// Finds the spage1 row containing the selected text, then writes rpage1 with that row's values
// sub-totalled by account kind and rpage2 sub-totalled by group.
int BuildSelectedAge(const ReportSources& src, const std::string& selected_text) {
    LineReader page(src.workdir / "spage1", kHeadingChars);
    if (!page.isOpen()) {
        src.prompt.message("Cannot open spage1", kFileOpenError, Icon::Error);
        return 0;
    }
    std::string heading;
    // Column 0, the age, is skipped below, and any column titled Total is dropped.
    page.next(heading);
    std::vector<std::string> columns;
    for (const std::string& c : splitFields(heading))
        columns.push_back(TrimField(c));

    std::vector<std::string> values;
    std::string line;
    while (page.next(line)) {
        // The first line containing the selected text is used. With empty text or no match, values
        // stays empty and every entry gets an empty value, which adds 0.
        if (!selected_text.empty() && line.find(selected_text) != std::string::npos) {
            for (const std::string& v : splitFields(line))
                values.push_back(TrimField(v));
            break;
        }
    }

    const ProjectionResults& res = src.results;
    const int n = accountCountOf(res, kMaxAccounts);
    std::vector<Entry> entries;
    for (std::size_t c = 1; c < columns.size(); ++c) {
        if (columns[c] == "Total")
            continue;
        Entry e;
        e.name = columns[c];
        e.value = c < values.size() ? values[c] : std::string();
        // Matched by trimmed name, first match winning; unmatched entries keep kind and group -1
        // and sort ahead of the rest.
        for (int i = 0; i < n; ++i) {
            if (TrimField(res.account_names[static_cast<std::size_t>(i)]) == e.name) {
                e.kind = res.account_kinds[static_cast<std::size_t>(i)];
                e.group = res.account_groups[static_cast<std::size_t>(i)];
                break;
            }
        }
        entries.push_back(e);
    }

    const bool incoming = selected_text.find('I') != std::string::npos;
    removeDeadSavesIn(src.workdir);
    WorkFile page1;
    if (!page1.open(src.workdir / "rpage1")) {
        src.prompt.message("Cannot open rpage1", kFileOpenError, Icon::Error);
        return 0;
    }
    std::FILE* f = page1.stream();
    std::fputs(incoming ? "Accounts\tIncoming\n" : "Accounts\tOutgoing\n", f);
    std::fputs("------------------------------\n", f);
    std::vector<Entry> byKind = entries;
    // stable_sort keeps the screen's column order within each kind.
    std::stable_sort(byKind.begin(), byKind.end(), [](const Entry& a, const Entry& b) { return a.kind < b.kind; });
    writeBreakdown(
        f, byKind, "%s\t%s\n", [](const Entry& e) { return e.kind; },
        [](const Entry& e, float sub) {
            return strFormat("\tSub Total -- %s Accounts\t%13.2f\n", accountKindText(static_cast<int16_t>(e.kind)),
                             d(sub));
        });
    // When rpage1 cannot be finished the build returns 0 and rpage2 is never written.
    if (!finishWorkFile(page1, src.prompt))
        return 0;

    WorkFile page2;
    if (!page2.open(src.workdir / "rpage2")) {
        src.prompt.message("Cannot open rpage2", kFileOpenError, Icon::Error);
        return 0;
    }
    f = page2.stream();
    std::vector<Entry> byGroup = entries;
    std::stable_sort(byGroup.begin(), byGroup.end(), [](const Entry& a, const Entry& b) { return a.group < b.group; });
    const GroupTable& groups = src.scenario.groups;
    writeBreakdown(
        f, byGroup, "%s\t%s\t\n", [](const Entry& e) { return e.group; },
        [&groups](const Entry& e, float sub) {
            // A group outside 0..kMaxGroups-1, including -1 for unmatched entries, gets an empty
            // name in its sub-total line.
            const std::string name = e.group >= 0 && e.group < kMaxGroups
                                         ? TrimField(groups.names[static_cast<std::size_t>(e.group)].str())
                                         : std::string();
            return strFormat("\tSub Total -- %s Group\t%13.2f\n", name.c_str(), d(sub));
        });
    // Returns 2 only when both pages were finished.
    return finishWorkFile(page2, src.prompt) ? 2 : 0;
}

// page is reset first, so a failed open leaves it empty. Titles are trimmed but row cells keep
// their text as written, and reading stops at a terminator line or the end of the file.
bool readScreenPage(const std::filesystem::path& workdir, Prompt& prompt, ScreenPage& page) {
    page = ScreenPage{};
    LineReader in(workdir / "spage1", kHeadingChars);
    if (!in.isOpen()) {
        prompt.message("Cannot open spage1", kFileOpenError, Icon::Error);
        return false;
    }
    std::string_view line;
    std::vector<std::string_view> f;
    if (in.next(line)) {
        splitViews(line, f);
        for (std::string_view t : f)
            page.titles.emplace_back(trimView(t));
    }
    while (in.next(line) && !isTerminatorLine(line)) {
        splitViews(line, f);
        page.rows.emplace_back(f.begin(), f.end());
    }
    return true;
}

namespace {

using S = const ReportSources&;
// Listed in the order reports() returns. The accounts row passes the run's own account_count. The
// accounts-io row inverts the flag because BuildAccountsInOut takes for_printer.
constexpr ReportInfo kReports[] = {
    {kNetWorthReport, "Net Worth Report", printType(PrintType::NetWorth), "Net Worth Report", "networth",
     [](S s, bool screen) { return BuildYearTable(s, kNetWorthTable, screen); }},
    {kIncomingReport, "Incoming Report", printType(PrintType::Incoming), "Incoming Report", "incoming",
     [](S s, bool screen) { return BuildYearTable(s, kIncomingTable, screen); }},
    {kOutgoingReport, "Outgoing Report", printType(PrintType::Outgoing), "Outgoing Report", "outgoing",
     [](S s, bool screen) { return BuildYearTable(s, kOutgoingTable, screen); }},
    {kAccountsReport, "Accounts Report", printType(PrintType::Accounts), "Accounts Report", "accounts",
     [](S s, bool screen) { return BuildAccountTable(s, s.results.account_count, screen); }},
    {kGroupReport, "Group Report", printType(PrintType::Groups), "Group Report", "groups",
     [](S s, bool screen) { return BuildGroupTable(s, screen); }},
    {kIncomingEventsReport, "Incoming Events Report", printType(PrintType::IncomingEvents),
     "Incoming Events Report", "incoming-events",
     [](S s, bool screen) { return BuildEventsTable(s, 0, screen); }},
    {kOutgoingEventsReport, "Outgoing Events Report", printType(PrintType::OutgoingEvents),
     "Outgoing Events Report", "outgoing-events",
     [](S s, bool screen) { return BuildEventsTable(s, 1, screen); }},
    {kAccountsInOutReport, "Accounts/Incoming/Outgoing Report", printType(PrintType::AccountsInOut),
     "Accounts/Input/Output Report", "accounts-io",
     [](S s, bool screen) { return BuildAccountsInOut(s, !screen); }},
};

} // namespace

std::span<const ReportInfo> reports() {
    return kReports;
}

// Linear search returning the first row with the command.
const ReportInfo* reportInfo(int command) {
    for (const ReportInfo& r : kReports)
        if (r.command == command)
            return &r;
    return nullptr;
}

// An unknown command returns 0 without telling the user.
int buildReport(const ReportSources& src, int command, bool for_screen) {
    const ReportInfo* r = reportInfo(command);
    return r ? r->build(src, for_screen) : 0;
}

} // namespace ovalune
