#include "core/output/print_layout.h"

#include "core/model/scenario.h"
#include "core/model/settings_forms.h"
#include "core/output/report.h"
#include "core/output/report_pages.h"
#include "core/text/format.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ovalune {

namespace {

constexpr std::size_t kPageLineChars = 3000;
constexpr int kBandLines = 4;
constexpr int kResultsIndent = 10; // the blanks the paginator puts before every line

bool containsAny(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.find(w) != std::string::npos; });
}

std::string trimBlanks(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \r\n");
    if (b == std::string_view::npos)
        return {};
    const std::size_t e = s.find_last_not_of(" \r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    while (true) {
        const std::size_t tab = line.find('\t', from);
        cells.push_back(
            trimBlanks(std::string_view(line).substr(from, tab == std::string::npos ? tab : tab - from)));
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    // The tab that closes a row leaves an empty last cell, which is no column.
    if (cells.size() > 1 && cells.back().empty())
        cells.pop_back();
    return cells;
}

// Breaks a text into lines of at most maxChars, preferring a break after a blank or a path separator.
std::vector<std::string> breakText(const std::string& text, int maxChars, int maxLines) {
    std::vector<std::string> lines;
    std::string rest = text;
    const std::size_t limit = static_cast<std::size_t>(std::max(maxChars, 1));
    while (rest.size() > limit && static_cast<int>(lines.size()) + 1 < maxLines) {
        std::size_t cut = rest.find_last_of(" /\\", limit);
        if (cut == std::string::npos || cut == 0)
            cut = limit;
        else if (rest[cut] != ' ')
            ++cut; // a separator stays on the line it ends
        lines.push_back(trimBlanks(rest.substr(0, cut)));
        rest = rest.substr(cut);
        rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size()
                                                                       : rest.find_first_not_of(' '));
    }
    lines.push_back(rest);
    return lines;
}

// Titles are words with capitals, wider than the average character a font is sized by, and a bold
// face wider still; they are given that room so a title is broken rather than cut.
int charsThatFit(int width, int charWidth, bool bold) {
    if (charWidth <= 0)
        return 1;
    const int w = bold ? charWidth * 3 / 2 : charWidth * 5 / 4;
    return std::max(1, width / std::max(w, 1));
}

// A column heading wider than its column goes onto two lines, broken at the blank nearest its middle;
// where a half is still too wide, onto up to three lines filled word by word. A word longer than a line
// stays whole: the painter sets the titles smaller rather than cut one.
std::vector<std::string> wrapHeading(const std::string& text, int maxChars) {
    const std::size_t limit = static_cast<std::size_t>(std::max(maxChars, 1));
    if (text.size() <= limit)
        return {text};
    std::size_t best = std::string::npos;
    std::size_t bestLonger = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ')
            continue;
        const std::size_t longer = std::max(i, text.size() - i - 1);
        if (longer < bestLonger) {
            bestLonger = longer;
            best = i;
        }
    }
    if (best == std::string::npos)
        return {text};
    std::vector<std::string> halves{trimBlanks(text.substr(0, best)), trimBlanks(text.substr(best + 1))};
    if (halves[0].size() <= limit && halves[1].size() <= limit)
        return halves;
    constexpr std::size_t kMostLines = 3;
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find(' ', from), text.size());
        const std::string word = text.substr(from, end - from);
        from = end + 1;
        if (word.empty())
            continue;
        if (!lines.empty() && (lines.back().size() + 1 + word.size() <= limit || lines.size() == kMostLines))
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

using Frame = PrintFrame;

Frame frameOf(const PrintJob& job, const PageDevice& device, const PrintGrid& grid) {
    const PageMargins m = marginPixels(job.margins, device.dpi_x, device.dpi_y);
    Frame f;
    f.left = m.left;
    f.top = m.top;
    f.right = std::max(f.left + 1, device.width - m.right);
    f.bottom = std::max(f.top + 1, device.height - m.bottom);
    f.cw = std::max(1, f.width() / grid.width_divisor);
    f.ch = std::max(1, f.height() / grid.height_divisor);
    return f;
}

// Builds the ops of a page body with y counted in half lines below `top`, so the same walk measures a
// page (how many half lines it needs) and lays it out.
class Body {
public:
    Body(const Frame& f, int top, std::vector<PageOp>& ops) : f_(f), top_(top), ops_(ops) {}

    int y() const { return top_ + halves_ * f_.ch / 2; }
    int halves() const { return halves_; }
    void advance(int halves) { halves_ += halves; }

    void text(int left, int right, int lines, std::string s, PageFontRole font, TextAlign align) {
        if (s.empty())
            return;
        PageOp op;
        op.kind = PageOp::Kind::Text;
        op.box = Rect{left, y(), right, y() + lines * f_.ch};
        op.text = std::move(s);
        op.font = font;
        op.align = align;
        ops_.push_back(std::move(op));
    }
    void band(int left, int right, bool fill, bool frame) {
        if (!fill && !frame)
            return;
        PageOp op;
        op.kind = PageOp::Kind::Band;
        op.box = Rect{left, y(), right, y() + f_.ch};
        op.fill = fill;
        op.frame = frame;
        ops_.push_back(std::move(op));
    }
    void rule(int left, int right) {
        PageOp op;
        op.kind = PageOp::Kind::Line;
        const int mid = y() + f_.ch / 2;
        op.box = Rect{left, mid, right, mid};
        ops_.push_back(std::move(op));
    }

private:
    const Frame& f_;
    int top_;
    std::vector<PageOp>& ops_;
    int halves_ = 0;
};

void layoutResultsBody(const PrintJob& job, const Frame& f, const std::vector<std::string>& lines,
                       Body& body) {
    const int ageRight = f.left + 6 * f.cw + 10;
    const int moneyWidth = (f.right - ageRight) / 7;
    const int pad = std::max(1, f.cw / 2);
    for (const std::string& raw : lines) {
        if (raw.find("Dooooone") != std::string::npos)
            break;
        if (raw.rfind("?BO", 0) == 0)
            continue;
        if (raw.rfind("?Bo", 0) == 0) {
            body.advance(1);
            continue;
        }
        std::string_view line(raw);
        if (line.substr(0, kResultsIndent) == std::string_view("          "))
            line.remove_prefix(kResultsIndent);
        // Separators stand where the year line's box now is; they keep their line so a page is as
        // full as the paginator counted it.
        if (line.find("-----") != std::string_view::npos) {
            body.advance(2);
            continue;
        }
        if (line.find('\t') != std::string_view::npos) {
            const bool yearLine = !line.empty() && line[0] >= '1' && line[0] <= '9';
            const std::vector<std::string> cells = cellsOf(std::string(line));
            if (yearLine)
                body.band(f.left, f.right, job.banding, job.boxing);
            const PageFontRole font = yearLine ? PageFontRole::Figures : PageFontRole::Body;
            body.text(f.left + pad, ageRight, 1, cells[0], font, TextAlign::Left);
            for (std::size_t c = 1; c < cells.size() && c <= 7; ++c) {
                const int right = ageRight + static_cast<int>(c) * moneyWidth;
                // Half a character of air on each side: two figures never run together.
                body.text(right - moneyWidth + pad, right - pad, 1, cells[c], font, TextAlign::Right);
            }
        } else {
            const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
            const std::string text = std::string(line.substr(lead));
            const bool heading =
                containsAny(text, {"Financial Scenario", "Red flags at age", "Financial Events",
                                   "Initial Rates:", "Summary", "End Of Year Account Summary"});
            const int x = f.left + (heading ? 2 * f.cw : 0) + static_cast<int>(lead) * f.cw;
            body.text(std::min(x, f.right - 1), f.right, 1, text, PageFontRole::Body, TextAlign::Left);
        }
        body.advance(2);
    }
}

void layoutReportBody(const PrintJob& job, const Frame& f, const std::vector<std::string>& lines,
                      Body& body) {
    const PrintGrid& grid = *printGrid(job.print_type);
    const int pad = std::max(1, f.cw / 2);
    // A page whose first line is followed by a rule opens with its column titles; the second page of a
    // breakdown has none.
    const bool hasHeading = lines.size() > 1 && lines[1].find("-----") != std::string::npos;
    std::size_t headingCells = hasHeading ? cellsOf(lines[0]).size() : 0;
    // A block with one column more than the grid (ten accounts and their total) gets one more.
    const int columns =
        std::max(grid.columns, static_cast<int>(headingCells) - (grid.first_chars > 0 ? 1 : 0));
    const int firstRight = f.left + grid.first_chars * f.cw;
    const int columnWidth = std::max(1, (f.right - firstRight) / columns);
    // Column c's right edge: column 0 is the first column when the grid has one.
    auto columnLeft = [&](int c) {
        if (grid.first_chars > 0)
            return c == 0 ? f.left : firstRight + (c - 1) * columnWidth;
        return f.left + c * columnWidth;
    };
    auto columnRight = [&](int c) {
        if (grid.first_chars > 0)
            return c == 0 ? firstRight : firstRight + c * columnWidth;
        return f.left + (c + 1) * columnWidth;
    };
    const int lastColumn = grid.first_chars > 0 ? columns : columns - 1;
    const bool firstLeft = job.print_type != kMortgagePrintType;

    auto drawCells = [&](const std::vector<std::string>& cells,
                         const std::vector<std::vector<std::string>>& wrapped, int lineCount,
                         PageFontRole font) {
        for (std::size_t i = 0; i < cells.size() && static_cast<int>(i) <= lastColumn; ++i) {
            const int c = static_cast<int>(i);
            const bool left = c == 0 && firstLeft;
            // A wide text with nothing to its left (a sub-total's label) may use the empty cells there.
            int from = c;
            while (!left && from > 0 && cells[static_cast<std::size_t>(from - 1)].empty())
                --from;
            const int l = left ? columnLeft(c) + pad : columnLeft(from) + pad;
            const int r = left ? columnRight(c) - pad : columnRight(c) - pad;
            const std::vector<std::string>& parts = wrapped[i];
            for (std::size_t p = 0; p < parts.size(); ++p) {
                // The last part of a wrapped heading sits on the heading's last line, so every column's
                // title ends on the same line.
                const int line = lineCount - static_cast<int>(parts.size()) + static_cast<int>(p);
                body.advance(2 * line);
                body.text(l, r, 1, parts[p], font, left ? TextAlign::Left : TextAlign::Right);
                body.advance(-2 * line);
            }
        }
    };

    int row = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (isTerminatorLine(line))
            break;
        if (n == 0 && hasHeading) {
            const std::vector<std::string> cells = cellsOf(line);
            std::vector<std::vector<std::string>> wrapped;
            int lineCount = 1;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const int c = static_cast<int>(i);
                const int width =
                    columnRight(std::min(c, lastColumn)) - columnLeft(std::min(c, lastColumn)) - 2 * pad;
                wrapped.push_back(wrapHeading(cells[i], charsThatFit(width, f.cw, false)));
                lineCount = std::max(lineCount, static_cast<int>(wrapped.back().size()));
            }
            // Column titles are not bold: the bold face would not leave a long title its column.
            drawCells(cells, wrapped, lineCount, PageFontRole::ColumnTitles);
            body.advance(2 * lineCount);
            continue;
        }
        if (line.find("-----") != std::string::npos) {
            body.rule(f.left, f.right);
            body.advance(2);
            continue;
        }
        if (trimBlanks(line).empty()) {
            body.advance(2);
            continue;
        }
        const std::vector<std::string> cells = cellsOf(line);
        std::vector<std::vector<std::string>> single;
        for (const std::string& c : cells)
            single.push_back({c});
        body.band(f.left, f.right, job.banding && row % 2 == 1, job.boxing);
        drawCells(cells, single, 1, PageFontRole::Figures);
        ++row;
        body.advance(2);
    }
}

void layoutBody(const PrintJob& job, const Frame& f, const std::vector<std::string>& lines, Body& body) {
    if (job.print_type == kResultsPrintType)
        layoutResultsBody(job, f, lines, body);
    else
        layoutReportBody(job, f, lines, body);
}

// Half lines a content page takes: the heading band, half a line below it, the body and one free
// line at the foot.
int pageHalves(const PrintJob& job, const Frame& f, const std::vector<std::string>& lines) {
    std::vector<PageOp> scratch;
    Frame unit = f;
    unit.ch = 2;
    Body body(unit, 0, scratch);
    layoutBody(job, unit, lines, body);
    return 2 * kBandLines + 1 + body.halves() + 2;
}

Frame jobFrame(const PrintJob& job, const PageDevice& device) {
    const PrintGrid* grid = printGrid(job.print_type);
    if (grid == nullptr)
        return Frame{};
    Frame f = frameOf(job, device, *grid);
    // Lines shrink where a page holds more than the type's share of the height allows, so the foot of
    // the fullest page still keeps its free line inside the margin.
    int need = 0;
    for (const auto& page : job.pages)
        if (page)
            need = std::max(need, pageHalves(job, f, *page));
    if (need > 0)
        f.ch = std::max(1, std::min(f.ch, 2 * f.height() / need));
    return f;
}

void layoutHeadingBand(const PrintJob& job, const Frame& f, int page, std::vector<PageOp>& ops) {
    PageOp band;
    band.kind = PageOp::Kind::Band;
    band.box = Rect{f.left, f.top, f.right, f.top + kBandLines * f.ch};
    band.fill = job.banding;
    band.frame = job.boxing;
    if (band.fill || band.frame)
        ops.push_back(band);
    const int l = f.left + f.cw, r = f.right - f.cw;
    auto text = [&](int line, std::string s, PageFontRole font, TextAlign align) {
        if (s.empty())
            return;
        PageOp op;
        op.box = Rect{l, f.top + line * f.ch, r, f.top + (line + 1) * f.ch};
        op.text = std::move(s);
        op.font = font;
        op.align = align;
        ops.push_back(std::move(op));
    };
    const std::string pageText = strFormat("Page %d of %d", page, job.pageCount());
    text(0, pageText, PageFontRole::Body, TextAlign::Right);
    // The title keeps clear of the page number.
    PageOp title;
    const int titleRight = r - (static_cast<int>(pageText.size()) + 2) * f.cw;
    title.box = Rect{l, f.top, std::max(l + 1, titleRight), f.top + f.ch};
    title.text = trimBlanks(jobTitle(job, false));
    title.font = PageFontRole::Heading;
    if (!title.text.empty())
        ops.push_back(title);
    text(1, job.file_line, PageFontRole::Body, TextAlign::Left);
    text(2, job.date_line, PageFontRole::Body, TextAlign::Left);
    text(3, job.time_line, PageFontRole::Body, TextAlign::Left);
    // Right of the date, the shortest of the heading lines, so that every page says it.
    text(2, job.amounts_line, PageFontRole::Body, TextAlign::Right);
}

void layoutTitlePage(const PrintJob& job, const Frame& f, std::vector<PageOp>& ops) {
    int y = f.top + f.height() / 4;
    auto block = [&](const std::string& text, PageFontRole font, int scale, bool bold) {
        const int maxChars = charsThatFit(f.width(), scale * f.cw, bold);
        for (const std::string& part : breakText(trimBlanks(text), maxChars, 4)) {
            PageOp op;
            op.box = Rect{f.left, y, f.right, y + scale * f.ch};
            op.text = part;
            op.font = font;
            op.align = TextAlign::Centre;
            if (!part.empty())
                ops.push_back(std::move(op));
            y += scale * f.ch;
        }
    };
    block(jobTitle(job, true), PageFontRole::TitleHeading, 2, true);
    if (!job.amounts_line.empty())
        block(job.amounts_line, PageFontRole::TitleBody, 3, false);
    y += 2 * f.ch;
    block(job.file_line, PageFontRole::TitleBody, 3, false);
    block(job.date_line, PageFontRole::TitleBody, 3, false);
    block(job.time_line, PageFontRole::TitleBody, 3, false);
}

bool layoutWith(const PrintJob& job, const Frame& f, const PageDevice& device, int page, PageScene& out) {
    if (printGrid(job.print_type) == nullptr || page < 0 || page > job.pageCount())
        return false;
    out = PageScene{};
    out.width = device.width;
    out.height = device.height;
    out.character = job.font;
    out.face = job.face;
    out.fonts[static_cast<int>(PageFontRole::Body)] = {f.ch, f.cw, 400};
    out.fonts[static_cast<int>(PageFontRole::Heading)] = {f.ch, f.cw, 800};
    out.fonts[static_cast<int>(PageFontRole::TitleBody)] = {3 * f.ch, 3 * f.cw, 400};
    out.fonts[static_cast<int>(PageFontRole::TitleHeading)] = {2 * f.ch, 2 * f.cw, 800};
    out.fonts[static_cast<int>(PageFontRole::Figures)] = {f.ch, f.cw, 400};
    out.fonts[static_cast<int>(PageFontRole::ColumnTitles)] = {f.ch, f.cw, 400};
    if (page == 0) {
        layoutTitlePage(job, f, out.ops);
        return true;
    }
    const auto& lines = job.pages[static_cast<std::size_t>(page - 1)];
    if (!lines)
        return false;
    layoutHeadingBand(job, f, page, out.ops);
    Body body(f, f.top + kBandLines * f.ch + f.ch / 2, out.ops);
    layoutBody(job, f, *lines, body);
    return true;
}

} // namespace

FontCharacter fontCharacterOf(const std::string& face, std::uint8_t pitchAndFamily) {
    std::string lower;
    for (char c : face)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (containsAny(lower, {"mono", "courier", "console", "fixed", "typewriter", "terminal"}))
        return FontCharacter::FixedPitch;
    if (lower.find("sans") != std::string::npos)
        return FontCharacter::Sans;
    if (containsAny(lower, {"serif", "times", "tms rmn", "roman", "georgia", "garamond", "bright", "book",
                            "century", "palatino", "bodoni"}))
        return FontCharacter::Serif;
    if (containsAny(lower, {"arial", "helv", "swiss", "verdana", "tahoma", "lucida", "calibri", "segoe"}))
        return FontCharacter::Sans;
    // An unknown face: the record's pitch and family byte says what the font mapper would look for.
    const int family = pitchAndFamily & 0xF0;
    if ((pitchAndFamily & 0x03) == 1 || family == 0x30)
        return FontCharacter::FixedPitch;
    if (family == 0x10)
        return FontCharacter::Serif;
    return FontCharacter::Sans;
}

FontCharacter fontCharacterOf(const FontRecord& r) {
    return fontCharacterOf(readFontRecord(r).face, r.bytes[kFontFaceOffset - 1]);
}

PageMargins marginPixels(const std::array<std::int32_t, 4>& t, int dpi_x, int dpi_y) {
    auto px = [](std::int32_t thousandths, int dpi) {
        return static_cast<int>(static_cast<double>(thousandths) * dpi * 0.001);
    };
    return PageMargins{px(t[0], dpi_x), px(t[1], dpi_y), px(t[2], dpi_x), px(t[3], dpi_y)};
}

const PrintGrid* printGrid(int print_type) {
    static const PrintGrid kGrids[] = {
        {118, 63, 6, 7},  // 0 results
        {118, 55, 8, 7},  // 1 net worth
        {118, 55, 8, 7},  // 2 incoming
        {103, 55, 8, 6},  // 3 outgoing
        {250, 55, 8, 10}, // 4 accounts
        {250, 55, 8, 10}, // 5 groups
        {103, 55, 8, 7},  // 6 incoming events
        {103, 55, 8, 7},  // 7 outgoing events
        {250, 55, 8, 10}, // 8 accounts in/out
        {103, 55, 0, 3},  // 9 selected age, incoming
        {103, 55, 0, 3},  // 10 selected age, outgoing
        {120, 55, 8, 8},  // 11 budget
        {160, 55, 0, 10}, // 12 mortgage schedule
    };
    static_assert(std::size(kGrids) == kPrintTypeCount, "one grid a print type");
    if (print_type < 0 || print_type >= kPrintTypeCount)
        return nullptr;
    return &kGrids[print_type];
}

std::vector<int> printSequence(int pageCount, int from, int to, int copies, bool collate) {
    std::vector<int> seq;
    from = std::max(from, 0);
    to = std::min(to, pageCount);
    if (from > to || copies < 1)
        return seq;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = from; p <= to; ++p)
                seq.push_back(p);
    } else {
        for (int p = from; p <= to; ++p)
            for (int c = 0; c < copies; ++c)
                seq.push_back(p);
    }
    return seq;
}

PrintJob printJobFor(const Scenario& s, int print_type, const Date& today, const TimeOfDay& now) {
    PrintJob job;
    job.print_type = print_type;
    const ReportOptions& ro = s.report_options;
    job.file_line = ro.use_title[0] != 0 ? ro.titles[0].str() : "File: " + s.scenarioPath;
    job.date_line = ro.use_title[1] != 0 ? ro.titles[1].str() : dateText(today);
    job.time_line = ro.use_title[2] != 0 ? ro.titles[2].str() : timeText(now);
    job.margins = s.layout.margins;
    job.banding = s.layout.banding_reports != 0;
    job.boxing = s.layout.report_boxing != 0;
    job.font = fontCharacterOf(s.fonts[0]);
    job.face = readFontRecord(s.fonts[0]).face;
    return job;
}

void readPrintPages(PrintJob& job, const std::filesystem::path& workdir, int pageCount) {
    const std::string prefix = job.print_type == kResultsPrintType ? "page" : "rpage";
    job.pages.clear();
    for (int p = 1; p <= pageCount; ++p) {
        LineReader in(workdir / (prefix + std::to_string(p)), kPageLineChars);
        if (!in.isOpen()) {
            job.pages.emplace_back();
            continue;
        }
        std::vector<std::string> lines;
        std::string line;
        while (in.next(line))
            lines.push_back(line);
        job.pages.emplace_back(std::move(lines));
    }
}

std::string jobTitle(const PrintJob& job, bool title_page) {
    if (job.print_type == kResultsPrintType)
        return "Financial Schedule";
    if (job.print_type == kBudgetPrintType || job.print_type == kMortgagePrintType)
        return trimBlanks(job.title);
    return printTitle(job.print_type, title_page, job.selected_age);
}

PrintLayout::PrintLayout(const PrintJob& job, const PageDevice& device)
    : job_(job), device_(device), frame_(jobFrame(job, device)) {}

bool PrintLayout::layoutPage(int page, PageScene& out) const {
    return layoutWith(job_, frame_, device_, page, out);
}

bool layoutPrintPage(const PrintJob& job, const PageDevice& device, int page, PageScene& out) {
    return PrintLayout(job, device).layoutPage(page, out);
}

} // namespace ovalune
