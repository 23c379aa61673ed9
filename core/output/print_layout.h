#pragma once
// The printed page as arithmetic and text: which page files a printout reads, the page frame (margins,
// heading band, title page), the fonts' cell sizes and the column grid of each print type, laid out
// into a PageScene of device units that a painter only replays. Nothing here draws, so every position
// is testable without a printer.

#include "core/output/report_kind.h"
#include "core/graphs/graph_types.h"
#include "core/model/date_time.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ovalune {

struct Scenario;
struct FontRecord;
class Prompt;

inline constexpr const char* kPrintErrorCaption = "Print Error";
inline constexpr const char* kCannotPrintPageText = "Cannot print page!";
inline constexpr const char* kPrintDocumentName = "Printing Schedule";
inline constexpr int kResultsPrintType = printType(PrintType::Results);
inline constexpr int kBudgetPrintType = printType(PrintType::Budget);
inline constexpr int kMortgagePrintType = printType(PrintType::MortgageSchedule);

using graphs::Rect;
using graphs::Rgb;

// What kind of face a stored report font is, so it can be matched by an installed family of the same
// character when its own face is not there.
enum class FontCharacter { Sans, Serif, FixedPitch };
FontCharacter fontCharacterOf(const std::string& face, std::uint8_t pitchAndFamily);
FontCharacter fontCharacterOf(const FontRecord& r);

// The page as the printer reports it: the printable area in device pixels and its resolution.
struct PageDevice {
    int width = 0;
    int height = 0;
    int dpi_x = 72;
    int dpi_y = 72;
};

struct PageMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Margins in thousandths of an inch (left, top, right, bottom) as device pixels, truncated.
PageMargins marginPixels(const std::array<std::int32_t, 4>& thousandths, int dpi_x, int dpi_y);

// The character cell of a print type: width = printable width / width_divisor, height = printable
// height / height_divisor; a first column of first_chars cells (0: none), then `columns` equal columns.
struct PrintGrid {
    int width_divisor = 118;
    int height_divisor = 63;
    int first_chars = 6;
    int columns = 7;
};
// Types 0 (results) and 1..12; null for any other.
const PrintGrid* printGrid(int print_type);

// The pages to print in order: pages `from`..`to` of 0 (the title page) .. pageCount, each `copies`
// times, all pages per copy when collated, else every copy of a page before the next page.
std::vector<int> printSequence(int pageCount, int from, int to, int copies, bool collate);

// One printout: everything a page needs besides the device, read from the page files at once.
struct PrintJob {
    int print_type = kResultsPrintType;
    std::string title;     // types 11 and 12: the producer's title (budget name, mortgage)
    int selected_age = 0;  // the selected-age types
    std::string file_line; // "File: NAME" or report title 1
    std::string date_line; // the date or report title 2
    std::string time_line; // the time or report title 3
    // What dollars the figures are in, when the user chose today's (reportDollarsLine); empty otherwise.
    std::string amounts_line;
    std::array<std::int32_t, 4> margins{1000, 1000, 500, 1000}; // thousandths of an inch
    bool banding = false;
    bool boxing = false;
    FontCharacter font = FontCharacter::Sans;
    std::string face; // the stored face name, tried before the family of its character
    // Page files 1..N; an empty optional is a page whose file could not be read.
    std::vector<std::optional<std::vector<std::string>>> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

// The frame of a job from the scenario: heading lines (report titles in use replace them), margins,
// report flags and the first report font.
PrintJob printJobFor(const Scenario& s, int print_type, const Date& today, const TimeOfDay& now);
// Reads page files 1..pageCount ("page%d" for type 0, "rpage%d" otherwise) of `workdir` into `job`.
void readPrintPages(PrintJob& job, const std::filesystem::path& workdir, int pageCount);

// ---- The laid-out page ----------------------------------------------------------------------------

// Figures are the cells of a table's rows, column titles the heading over a report's columns. Both
// start at the body size, and the painter may set either smaller for a whole job so that its widest
// text on any page fits its column: a figure shown cut is a wrong figure, and one size for all of a
// printout's figures keeps its columns even.
enum class PageFontRole {
    Body = 0,
    Heading = 1,
    TitleBody = 2,
    TitleHeading = 3,
    Figures = 4,
    ColumnTitles = 5
};
inline constexpr int kPageFontRoles = 6;

// A font by its character cell: the painter picks a family of the job's character and sizes it so a
// line is cell_height high and an average character char_width wide.
struct PageFont {
    int cell_height = 0;
    int char_width = 0;
    int weight = 400;
};

enum class TextAlign { Left, Right, Centre };

struct PageOp {
    enum class Kind { Band, Line, Text };
    Kind kind = Kind::Text;
    Rect box;           // Band: the area; Line: from (left, top) to (right, bottom); Text: its cell
    bool fill = false;  // Band: filled with the band colour
    bool frame = false; // Band: outlined with the one-pixel pen
    std::string text;   // Latin-1, as stored
    PageFontRole font = PageFontRole::Body;
    TextAlign align = TextAlign::Left;
};

struct PageScene {
    int width = 0, height = 0;
    std::array<PageFont, kPageFontRoles> fonts{};
    FontCharacter character = FontCharacter::Sans;
    std::string face;
    std::vector<PageOp> ops;
};

inline constexpr Rgb kPrintBandColour{200, 200, 200};

// The printable area of a job on a device, with the character cell its pages use.
struct PrintFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
    int cw = 1; // character width
    int ch = 1; // line height: the font's cell height
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The pages of one job on one device. The cell is chosen once for the whole job, so every page of a
// printout has the same fonts.
class PrintLayout {
public:
    PrintLayout(const PrintJob& job, const PageDevice& device);
    const PrintFrame& frame() const { return frame_; }
    // Lays out page `page` (0 the title page, 1..N a page file). False when the page cannot be printed
    // (its file was not read, or it lies outside 0..N); `out` is then unspecified.
    bool layoutPage(int page, PageScene& out) const;

private:
    const PrintJob& job_;
    PageDevice device_;
    PrintFrame frame_;
};

// One page without keeping the layout (tests, a single page).
bool layoutPrintPage(const PrintJob& job, const PageDevice& device, int page, PageScene& out);

// The title a job prints on its title page or its content pages.
std::string jobTitle(const PrintJob& job, bool title_page);

} // namespace ovalune
