#pragma once
// Page files of the reports and printouts: numbered text files in the working directory, each opened
// by a heading block and closed by a terminator line, with a line counter that starts a new page when
// the page is full. Also the field splitting and trimming every page and item-file reader shares.

#include "core/model/file_util.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovalune {

class Prompt;

inline constexpr const char* kFileOpenError = "FILE OPEN ERROR";
inline constexpr int kPrinterPageUnits = 56;
inline constexpr int kScreenPageUnits = 3000;

// How the pages of one build look and fill.
struct PageLayout {
    std::string heading;       // written at the top of every page
    std::string terminator;    // written when a page is closed
    int first_counter = 0;     // the line counter on the first page of a block
    int restart_counter = 0;   // the line counter after a page break
    int capacity = kPrinterPageUnits;
};

// Writes "<prefix><n>" files in a working directory, numbering them from 1 across the whole build.
// A page that cannot be written whole is told ("FILE ERROR") and ends the build: the next beginBlock
// or beginRow fails and pages() is 0. A page still open when the writer ends is dropped.
class PageWriter {
public:
    PageWriter(std::filesystem::path workdir, std::string prefix, PageLayout layout, Prompt& prompt);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // Starts a block on a fresh page. `failureText` is the message when the file cannot be created
    // (the page file's name when empty).
    bool beginBlock(const std::string& failureText = {});
    // Makes room for a row of `units` line units, turning the page when it is full.
    bool beginRow(int units = 1, const std::string& failureText = {});
    // Builds whose blocks have their own columns change the heading before the next block.
    void setHeading(std::string heading) { layout_.heading = std::move(heading); }
    // Closes the open page with the terminator; false when it could not be written.
    bool endPage();
    // Closes the open page without a terminator (the caller wrote its own ending).
    bool closePage();

    std::FILE* out() const { return file_.stream(); }
    // The pages written; 0 once one failed.
    int pages() const { return failed_ ? 0 : pages_; }
    std::string nextName() const;

private:
    bool openPage(const std::string& failureText);

    std::filesystem::path workdir_;
    std::string prefix_;
    PageLayout layout_;
    Prompt& prompt_;
    WorkFile file_;
    int pages_ = 0;
    int counter_ = 0;
    bool failed_ = false;
};

// A text file read line by line with the line end removed and each line cut at `maxChars` characters.
// The file is read whole when it is opened: the item files of a run are a few megabytes at most, and
// the builders that pass over them twice then read the disk once. A file past kTextReadCap is not
// read at all and the reader is not open.
class LineReader {
public:
    LineReader(const std::filesystem::path& path, std::size_t maxChars);
    bool isOpen() const { return open_; }
    bool next(std::string& line);
    // The view stays valid while the reader lives.
    bool next(std::string_view& line);
    void rewind() { pos_ = 0; }

private:
    std::string data_;
    std::size_t pos_ = 0;
    std::size_t max_chars_;
    bool open_ = false;
};


// The fields of a line split at tabs and line ends, without their separators, as views into `line`;
// at most `maxFields` of them (the last holds the rest of the line).
void splitViews(std::string_view line, std::vector<std::string_view>& fields, std::size_t maxFields = 64);

// Appends `value` as "%<width>.2f" would print it. The page builders print thousands of cells, and
// this is several times faster than printf while giving the same characters.
void appendFixed2(std::string& out, float value, int width);
// TrimField's rules on a view.
std::string_view trimView(std::string_view text);

// Splits an item or page line at tabs and line ends; every field keeps one blank in place of its
// separator ("45.0\tBonus\n" gives "45.0 " and "Bonus "), so a cell copied from a field keeps it.
std::vector<std::string> splitFields(std::string_view line);

// Removes blanks, tabs, commas, "*" and line ends at the end, blanks at the front and a double quote at
// either end.
std::string TrimField(std::string_view text);

// True when `line` holds either terminator, "Dooone" or "Dooooone".
bool isTerminatorLine(std::string_view line);

} // namespace ovalune
