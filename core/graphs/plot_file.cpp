/*
 * Reads graph files into GraphData and writes the copy that Save Graphs makes of the program's
 * plot file. The bytes are split into lines, and a Lines cursor walks them in either the plot
 * layout (kind, three header lines, counts, account names, per age the balance lines and an age
 * line, then group names, group numbers and "Done") or the curve layout; each step either consumes
 * a line or returns a refusal naming the 1-based line. readGraphBytes chooses the layout by the
 * file's head, and saveGraphs checks the target, reads the plot file and writes the copy through
 * an AtomicFile.
 */
#include "core/graphs/plot_file.h"

#include "core/model/file_util.h"
#include "core/text/format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace ovalune::graphs {

namespace fs = std::filesystem;

namespace {

constexpr int kPlotRowNumbers = kGraphColumns; // the age and columns 1..19 of an age line
// The refusal of a kind out of range names the range.
static_assert(kLastGraphKind == 7, "the graph kind, 0 to 7");

// The file's lines without their line ends ("\n", or "\r\n" from a file that went through another
// system). A last line without a line end still counts.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t nl = bytes.find('\n', from);
        const std::size_t end = nl == std::string_view::npos ? bytes.size() : nl;
        std::string_view line = bytes.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos)
            break;
        from = nl + 1;
    }
    return lines;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A whole text that is one number a 32-bit float holds; "nan", "inf" and 1e39 are not.
std::optional<float> fullNumber(std::string_view s) {
    s = trimmed(s);
    if (s.empty())
        return std::nullopt;
    double v = 0;
    // from_chars accepts no leading "+", so "+5" is refused as well.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) ||
        std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(v);
}

std::optional<int> fullInt(std::string_view s) {
    s = trimmed(s);
    int v = 0;
    // from_chars refuses a value beyond int, so an overlong count becomes a refusal rather than a
    // wrapped number.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// The numbers of a line separated by blanks; nullopt when any of them is not a number.
std::optional<std::vector<float>> numbersOf(std::string_view s, std::size_t most) {
    std::vector<float> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i == s.size())
            break;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        // A token beyond `most` fails the whole line, so a line with 21 numbers is not read as an
        // age line; an empty line gives an empty vector, not nullopt.
        if (out.size() == most)
            return std::nullopt;
        const auto v = fullNumber(s.substr(i, j - i));
        if (!v)
            return std::nullopt;
        out.push_back(*v);
        i = j;
    }
    return out;
}

bool isDone(std::string_view line) {
    // Only the start is compared: "Done." or "Done 7" ends the rows as well.
    return line.starts_with("Done");
}

// Walks the lines and refuses with the line number on the first thing out of place.
class Lines {
public:
    Lines(std::vector<std::string_view> lines, std::string name)
        : lines_(std::move(lines)), name_(std::move(name)) {}

    bool atEnd() const { return pos_ >= lines_.size(); }
    std::size_t pos() const { return pos_; }
    std::string_view peek(std::size_t ahead = 0) const {
        return pos_ + ahead < lines_.size() ? lines_[pos_ + ahead] : std::string_view();
    }
    bool hasAhead(std::size_t ahead) const { return pos_ + ahead < lines_.size(); }
    std::string_view take() { return lines_[pos_++]; }

    // Names the line about to be read (pos_ + 1, counting from 1), or says the file ended; number
    // and whole leave pos_ on the refused line, so it is the one named.
    Refusal refuse(const std::string& what) const {
        if (atEnd())
            return makeRefusal(name_ + " cannot be read as a graph file: it ends before " + what + ".",
                               "FILE ERROR");
        return makeRefusal(strFormat("%s cannot be read as a graph file: line %zu should hold %s.",
                                     name_.c_str(), pos_ + 1, what.c_str()),
                           "FILE ERROR");
    }

    // A refusal of the line just taken.
    Refusal refuseLast(const std::string& what) const {
        // After a take, pos_ is already the 1-based number of the line taken.
        return makeRefusal(strFormat("%s cannot be read as a graph file: line %zu should hold %s.",
                                     name_.c_str(), pos_, what.c_str()),
                           "FILE ERROR");
    }

    // The next line as a number, or a refusal naming what it should have been.
    MaybeRefusal number(float& out, const std::string& what) {
        if (atEnd())
            return refuse(what);
        const auto v = fullNumber(peek());
        if (!v)
            return refuse(what);
        out = *v;
        ++pos_;
        return std::nullopt;
    }
    MaybeRefusal whole(int& out, int lo, int hi, const std::string& what) {
        if (atEnd())
            return refuse(what);
        const auto v = fullInt(peek());
        if (!v || *v < lo || *v > hi)
            return refuse(what);
        out = *v;
        ++pos_;
        return std::nullopt;
    }
    MaybeRefusal text(std::string& out, const std::string& what) {
        if (atEnd())
            return refuse(what);
        out = std::string(take());
        return std::nullopt;
    }

private:
    std::vector<std::string_view> lines_;
    std::size_t pos_ = 0;
    std::string name_;
};

bool isAgeLine(std::string_view line) {
    const auto v = numbersOf(line, kPlotRowNumbers);
    return v && v->size() == static_cast<std::size_t>(kPlotRowNumbers);
}

MaybeRefusal readPlot(Lines& in, GraphFileRead& out) {
    GraphData& g = out.data;
    if (auto r = in.whole(g.kind_at_run, 0, kLastGraphKind, "the graph kind, 0 to 7"))
        return r;
    for (std::string& line : g.header)
        if (auto r = in.text(line, "the three header lines"))
            return r;
    float count = 0;
    const std::string countWhat = strFormat("the number of ages, 0 to %d", kMaxPlotRows);
    if (auto r = in.number(count, countWhat))
        return r;
    // The count is stored as a float and truncated, so 12.7 means 12 ages; an out-of-range count
    // names the count line just read.
    if (count < 0.0f || std::trunc(count) > static_cast<float>(kMaxPlotRows))
        return in.refuseLast(countWhat);
    const int rows = static_cast<int>(std::trunc(count));
    int m = 0;
    if (auto r =
            in.whole(m, 0, kMaxPlotAccounts, strFormat("the number of accounts, 0 to %d", kMaxPlotAccounts)))
        return r;
    g.account_names.resize(static_cast<std::size_t>(m));
    for (std::string& name : g.account_names)
        if (auto r = in.text(name, "the account names"))
            return r;

    const auto mm = static_cast<std::size_t>(m);
    bool trailer = true;
    for (int row = 0; row < rows; ++row) {
        const std::string rowWhat = strFormat("age %d of %d", row + 1, rows);
        if (in.atEnd())
            return in.refuse(rowWhat + " or \"Done\"");
        if (isDone(in.peek())) {
            // Rows stop early and nothing follows.
            out.complete = false;
            trailer = false;
            break;
        }
        // When group lines follow early, "Done" stands ten group names and m group numbers ahead,
        // and the line where this age's age line would be is not 20 numbers: with m = 2, line pos
        // + 12 is "Done" and line pos + 2 is not an age line.
        if (in.hasAhead(10 + mm) && isDone(in.peek(10 + mm)) && !isAgeLine(in.peek(mm))) {
            // Rows stop early and the group lines follow.
            out.complete = false;
            break;
        }
        // Each age holds m one-number balance lines, then one line of exactly 20 numbers that
        // fills the GraphRow.
        std::vector<float> balances(mm);
        for (float& b : balances)
            if (auto r = in.number(b, "an account balance of " + rowWhat))
                return r;
        if (in.atEnd())
            return in.refuse("the age line of " + rowWhat);
        const auto numbers = numbersOf(in.peek(), kPlotRowNumbers);
        if (!numbers || numbers->size() != static_cast<std::size_t>(kPlotRowNumbers))
            return in.refuse(
                strFormat("the %d numbers of the age line of %s", kPlotRowNumbers, rowWhat.c_str()));
        // The age line is only taken after it passed, so a refusal names it.
        in.take();
        GraphRow r{};
        std::copy(numbers->begin(), numbers->end(), r.begin());
        g.rows.push_back(r);
        g.balances.push_back(std::move(balances));
    }
    // Group numbers start at 0, which is what an early "Done" leaves when no group lines are read.
    g.account_groups.assign(mm, 0);
    if (trailer) {
        for (std::string& name : g.group_names)
            if (auto r = in.text(name, "the ten group names"))
                return r;
        for (int& group : g.account_groups)
            if (auto r = in.whole(group, 0, kGraphGroups - 1, "an account's group number, 0 to 9"))
                return r;
        // The closing "Done" is checked but not taken; nothing after it is read.
        if (in.atEnd() || !isDone(in.peek()))
            return in.refuse("\"Done\"");
    }
    // The end age is column 0 of the last row read, or 0 with no rows.
    g.end_age = g.rows.empty() ? 0.0f : g.rows.back()[0];
    return std::nullopt;
}

bool isCurveFileHead(const std::vector<std::string_view>& lines) {
    // More than four lines means readCurves can take the three "Dummy" lines without checking for
    // the end.
    return lines.size() > 4 && lines[1] == "Dummy" && lines[2] == "Dummy" && lines[3] == "Dummy";
}

MaybeRefusal readCurves(Lines& in, GraphFileRead& out) {
    GraphData& g = out.data;
    if (auto r = in.whole(g.kind_at_run, 0, kLastGraphKind, "the graph kind, 0 to 7"))
        return r;
    for (int i = 0; i < 3; ++i)
        in.take(); // the "Dummy" lines
    // The count line says how far the calculator ran (months or periods), not how many points follow.
    float extent = 0;
    // The value only has to be a number; it is not stored.
    if (auto r = in.number(extent, "the extent of the curves"))
        return r;
    int c = 0;
    if (auto r = in.whole(c, 1, kMaxCurves, strFormat("the number of curves, 1 to %d", kMaxCurves)))
        return r;
    const auto cc = static_cast<std::size_t>(c);
    g.account_names.resize(cc);
    for (std::string& name : g.account_names)
        if (auto r = in.text(name, "the curve names"))
            return r;
    while (true) {
        if (in.atEnd())
            return in.refuse("a point or \"Done\"");
        if (isDone(in.peek()))
            break;
        if (g.rows.size() == static_cast<std::size_t>(kMaxCurvePoints))
            return in.refuse(strFormat("\"Done\" after at most %d points", kMaxCurvePoints));
        // Each point is preceded by c one-number lines whose values are dropped, then a line of c
        // + 1 numbers: with two curves, "240 1500.5 1320" is position 240 and the two curve
        // values.
        for (std::size_t i = 0; i < cc; ++i) {
            float ignored = 0;
            if (auto r = in.number(ignored, "a number before a point"))
                return r;
        }
        if (in.atEnd())
            return in.refuse("a point");
        const auto numbers = numbersOf(in.peek(), cc + 1);
        if (!numbers || numbers->size() != cc + 1)
            return in.refuse(strFormat("a point: its position and %d values", c));
        in.take();
        GraphRow r{};
        // Only column 0 of the row is set, to the position; the curve values go to balances, one
        // per curve.
        r[0] = (*numbers)[0];
        g.rows.push_back(r);
        g.balances.emplace_back(numbers->begin() + 1, numbers->end());
    }
    g.account_groups.assign(cc, 0);
    // The header is cleared, since a curve file's three header lines are the "Dummy" lines.
    g.header = {};
    g.end_age = g.rows.empty() ? 0.0f : g.rows.back()[0];
    // Only these two names, in this order, give the refinance title; any other pair or count gives
    // the trade-off title.
    const bool refinance =
        c == 2 && g.account_names[0] == "Existing Mortgage" && g.account_names[1] == "Refinanced Mortgage";
    g.curves_title = refinance ? kRefinanceCurvesTitle : kTradeOffCurvesTitle;
    return std::nullopt;
}

GraphFileRead refused(Refusal r) {
    GraphFileRead out;
    out.refusal = std::move(r);
    return out;
}

} // namespace

GraphFileRead readGraphBytes(std::string_view bytes, const std::string& name) {
    // The size cap is checked before splitting and each line's length after, so no parser sees an
    // overlong line.
    if (bytes.size() > kMaxGraphFileBytes)
        return refused(makeRefusal(name + " is too large to be read.", "FILE ERROR"));
    std::vector<std::string_view> lines = splitLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > kMaxGraphLineChars)
            return refused(makeRefusal(
                strFormat("%s cannot be read as a graph file: line %zu is too long.", name.c_str(), i + 1),
                "FILE ERROR"));
    auto parse = [&](bool curves) {
        GraphFileRead out;
        Lines in(lines, name);
        out.refusal = curves ? readCurves(in, out) : readPlot(in, out);
        if (out.refusal)
            out.data = GraphData{};
        return out;
    };
    if (!isCurveFileHead(lines))
        return parse(false);
    // A plot file whose three report titles read "Dummy" has the same head.
    GraphFileRead curves = parse(true);
    if (curves.ok())
        return curves;
    GraphFileRead plot = parse(false);
    return plot.ok() ? plot : curves;
}

GraphFileRead readGraphFile(const fs::path& file) {
    std::string bytes;
    const std::string name = file.filename().string();
    switch (readFileCapped(file, bytes, kMaxGraphFileBytes)) {
    case ReadStatus::CannotOpen:
        return refused(makeRefusal("Cannot open " + file.string() + " for reading!", "FILE ERROR"));
    case ReadStatus::TooLarge:
        return refused(makeRefusal(fileTooLargeText(file), "FILE ERROR"));
    case ReadStatus::NotAFile:
        return refused(makeRefusal(notAFileText(file), "FILE ERROR"));
    case ReadStatus::Ok:
        break;
    }
    return readGraphBytes(bytes, name);
}

// ---- Save Graphs ----------------------------------------------------------------------------------

namespace {

constexpr const char* kSaveProblem = "Problem saving graphs.\nPlease try again.";

// Compares the first seven characters without regard to case: "PlotInf.bak" and "plotinf2" both
// match.
bool beginsWithPlotinf(const std::string& s) {
    static constexpr std::string_view kSystemName = "plotinf";
    if (s.size() < kSystemName.size())
        return false;
    for (std::size_t i = 0; i < kSystemName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != kSystemName[i])
            return false;
    return true;
}

// What "%f" / "%d" make of the start of a line: a leading number, the rest ignored.
std::optional<double> leadingNumber(std::string_view s) {
    // from_chars takes neither leading blanks nor a "+", so both are skipped first: "12 ages"
    // gives 12, "+3" gives 3.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end == s.data())
        return std::nullopt;
    return v;
}

// The copy of a plot file as Save Graphs writes it: the lines up to the rows as they stand, the rows
// until a "Done" line, the group lines, then "Done" without a line end. Lines are copied whole, however
// long. Nothing when the counts are out of range or the file ends before its "Done".
std::optional<std::string> savedCopy(std::string_view bytes) {
    const std::vector<std::string_view> lines = splitLines(bytes);
    std::size_t next = 0;
    std::string out;
    out.reserve(bytes.size());
    auto copy = [&]() -> std::optional<std::string_view> {
        if (next >= lines.size())
            return std::nullopt;
        const std::string_view line = lines[next++];
        return line;
    };
    auto put = [&](std::string_view line) {
        out.append(line);
        out.push_back('\n');
    };
    // The kind line and the three header lines are copied without a check.
    for (int i = 0; i < 4; ++i) {
        const auto line = copy();
        if (!line)
            return std::nullopt;
        put(*line);
    }
    const auto countLine = copy();
    if (!countLine)
        return std::nullopt;
    const auto count = leadingNumber(*countLine);
    // The row count must truncate to 0 .. 99; a line that does not start with a number stops the
    // copy.
    if (!count || !std::isfinite(*count) || std::trunc(*count) < 0.0 || std::trunc(*count) > 99.0)
        return std::nullopt;
    const int rows = static_cast<int>(std::trunc(*count));
    put(*countLine);
    const auto accountsLine = copy();
    if (!accountsLine)
        return std::nullopt;
    const auto accounts = leadingNumber(*accountsLine);
    // The account count must be a whole number, so "2.5" stops the copy.
    if (!accounts || *accounts != std::trunc(*accounts) || *accounts < 0 || *accounts > kMaxPlotAccounts)
        return std::nullopt;
    const int m = static_cast<int>(*accounts);
    put(*accountsLine);
    for (int i = 0; i < m; ++i) {
        const auto line = copy();
        if (!line)
            return std::nullopt;
        put(*line);
    }
    // Each age takes m balance lines and one age line; a "Done" among them ends the copy there,
    // with no group lines.
    for (int i = 0; i < rows * (m + 1); ++i) {
        const auto line = copy();
        if (!line)
            return std::nullopt;
        if (isDone(*line)) {
            out += "Done";
            return out;
        }
        put(*line);
    }
    // Ten group names and m group numbers follow; the file's own closing line is not read, and
    // "Done" is written in its place, so anything after it is dropped.
    for (int i = 0; i < kGraphGroups + m; ++i) {
        const auto line = copy();
        if (!line)
            return std::nullopt;
        put(*line);
    }
    out += "Done";
    return out;
}

} // namespace

// Returns true only after the copy was committed to the target; a declined overwrite returns false
// without a message.
bool saveGraphs(const fs::path& plotFile, const fs::path& target, Prompt& prompt) {
    const std::string shown = target.string();
    std::error_code ec;
    // With an error code, exists reports false on failure, so the target is then treated as new
    // and no overwrite question is asked.
    const bool exists = fs::exists(target, ec);
    if (exists) {
        // The path as chosen, and its file name: an absolute path to the plot file is just as much the
        // program's own file.
        if (beginsWithPlotinf(shown) || beginsWithPlotinf(target.filename().string())) {
            prompt.message("Cannot overwrite the system file plotinf. \nChoose another file name.",
                           "FILE WARNING", Icon::Error);
            return false;
        }
        // Any answer other than Yes leaves the target untouched.
        if (prompt.question(shown + " exists - Overwrite anyway?", "FILE WARNING", Buttons::YesNo,
                            Icon::Error) != Answer::Yes)
            return false;
        if (!canOpenForWriting(target)) {
            prompt.message("Cannot open " + shown + "!", "FILE ERROR", Icon::Error);
            return false;
        }
    }
    AtomicFile out;
    // The target is opened before the plot file is read, so a failure to open it is reported
    // first; the message names the path only when the target existed.
    if (!out.open(target)) {
        if (exists)
            prompt.message(strFormat("Cannot open %s for writing!", shown.c_str()), "FILE ERROR",
                           Icon::Error);
        else
            prompt.message("Cannot open file!", "FILE ERROR", Icon::Error);
        return false;
    }
    std::string bytes;
    // The plot file gets the same size cap as a graph file that is read.
    switch (readFileCapped(plotFile, bytes, kMaxGraphFileBytes)) {
    case ReadStatus::CannotOpen:
        prompt.message("Cannot open plotinf for reading!", "FILE ERROR", Icon::Error);
        return false;
    case ReadStatus::TooLarge:
        prompt.message(kSaveProblem, "FILE ERROR", Icon::Error);
        return false;
    case ReadStatus::NotAFile:
        prompt.message(notAFileText(plotFile), "FILE ERROR", Icon::Error);
        return false;
    case ReadStatus::Ok:
        break;
    }
    const std::optional<std::string> copy = savedCopy(bytes);
    if (!copy) {
        prompt.message(kSaveProblem, "FILE ERROR", Icon::Error);
        return false;
    }
    out.write(*copy);
    // Success is judged by commit alone; the result of write is not checked here.
    if (!out.commit()) {
        prompt.message(writeFailureText(target, out.error()), "FILE ERROR", Icon::Error);
        return false;
    }
    return true;
}

} // namespace ovalune::graphs
