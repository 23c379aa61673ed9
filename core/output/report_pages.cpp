#include "core/output/report_pages.h"

#include "core/interaction/prompt.h"
#include "core/model/file_util.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ovalune {

PageWriter::PageWriter(std::filesystem::path workdir, std::string prefix, PageLayout layout, Prompt& prompt)
    : workdir_(std::move(workdir)), prefix_(std::move(prefix)), layout_(std::move(layout)), prompt_(prompt) {}

PageWriter::~PageWriter() = default;

std::string PageWriter::nextName() const { return prefix_ + std::to_string(pages_ + 1); }

bool PageWriter::openPage(const std::string& failureText) {
    if (!closePage())
        return false;
    const std::string name = nextName();
    // Once a build: what a build killed half-way left behind goes before this one writes.
    if (pages_ == 0)
        removeDeadSavesIn(workdir_);
    if (!file_.open(workdir_ / name)) {
        prompt_.message(failureText.empty() ? name : failureText, kFileOpenError, Icon::Error);
        return false;
    }
    ++pages_;
    file_.write(layout_.heading);
    return true;
}

bool PageWriter::beginBlock(const std::string& failureText) {
    if (!endPage())
        return false;
    if (!openPage(failureText))
        return false;
    counter_ = layout_.first_counter;
    return true;
}

bool PageWriter::beginRow(int units, const std::string& failureText) {
    // The page turns only when another row is coming, so a page filled exactly is not followed by an
    // empty one.
    if (counter_ >= layout_.capacity) {
        if (!endPage() || !openPage(failureText))
            return false;
        counter_ = layout_.restart_counter;
    }
    counter_ += units;
    return true;
}

bool PageWriter::endPage() {
    if (failed_)
        return false;
    file_.write(layout_.terminator);
    return closePage();
}

bool PageWriter::closePage() {
    if (failed_)
        return false;
    if (!finishWorkFile(file_, prompt_))
        failed_ = true;
    return !failed_;
}

LineReader::LineReader(const std::filesystem::path& path, std::size_t maxChars) : max_chars_(maxChars) {
    // A file past the cap is no file a run or a build wrote; it reads as one that cannot be opened.
    open_ = readFileCapped(path, data_, kTextReadCap) == ReadStatus::Ok;
}

bool LineReader::next(std::string_view& line) {
    if (pos_ >= data_.size())
        return false;
    const std::size_t nl = data_.find('\n', pos_);
    const std::size_t end = nl == std::string::npos ? data_.size() : nl;
    line = std::string_view(data_).substr(pos_, end - pos_);
    pos_ = nl == std::string::npos ? data_.size() : nl + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Anything past the line's room is dropped rather than read as a line of its own.
    if (line.size() > max_chars_)
        line = line.substr(0, max_chars_);
    return true;
}

bool LineReader::next(std::string& line) {
    std::string_view v;
    if (!next(v)) {
        line.clear();
        return false;
    }
    line.assign(v);
    return true;
}

void splitViews(std::string_view line, std::vector<std::string_view>& fields, std::size_t maxFields) {
    fields.clear();
    std::size_t begin = 0;
    for (std::size_t i = 0; i < line.size() && fields.size() + 1 < maxFields; ++i) {
        const char c = line[i];
        if (c == '\t' || c == '\n' || c == '\r') {
            fields.push_back(line.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (begin < line.size())
        fields.push_back(line.substr(begin));
}

void appendFixed2(std::string& out, float value, int width) {
    const double x = static_cast<double>(value);
    // A float times 100 is exact in a double (24 + 7 bits), so rounding it to the nearest integer, ties
    // to even, rounds exactly as printf rounds the float's decimal expansion.
    if (!std::isfinite(x) || std::fabs(x) >= 1e15) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%*.2f", width, x);
        out += buf;
        return;
    }
    const bool negative = std::signbit(x);
    auto cents = static_cast<unsigned long long>(std::nearbyint(std::fabs(x) * 100.0));
    char digits[32];
    int n = 0;
    digits[n++] = static_cast<char>('0' + cents % 10);
    cents /= 10;
    digits[n++] = static_cast<char>('0' + cents % 10);
    cents /= 10;
    digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + cents % 10);
        cents /= 10;
    } while (cents != 0);
    if (negative)
        digits[n++] = '-';
    for (int pad = width - n; pad > 0; --pad)
        out.push_back(' ');
    while (n > 0)
        out.push_back(digits[--n]);
}

std::string_view trimView(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const char c = text[end - 1];
        if (c == ' ' || c == '\t' || c == ',' || c == '*' || c == '\n' || c == '\r')
            --end;
        else
            break;
    }
    std::size_t begin = 0;
    while (begin < end && text[begin] == ' ')
        ++begin;
    if (begin < end && text[begin] == '"')
        ++begin;
    if (end > begin && text[end - 1] == '"')
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::string cur;
    bool pending = false;
    for (char c : line) {
        if (c == '\t' || c == '\n' || c == '\r') {
            cur.push_back(' ');
            fields.push_back(std::move(cur));
            cur.clear();
            pending = false;
        } else {
            cur.push_back(c);
            pending = true;
        }
    }
    // The reader removed the line end; the last field gets its blank all the same.
    if (pending) {
        cur.push_back(' ');
        fields.push_back(std::move(cur));
    }
    return fields;
}

std::string TrimField(std::string_view text) { return std::string(trimView(text)); }

bool isTerminatorLine(std::string_view line) {
    return line.find("Dooone") != std::string_view::npos || line.find("Dooooone") != std::string_view::npos;
}

} // namespace ovalune
