#include "core/output/report_pages.h"

#include "core/interaction/prompt.h"

#include <utility>

namespace ovalune {

PageWriter::PageWriter(std::filesystem::path workdir, std::string prefix, PageLayout layout, Prompt& prompt)
    : workdir_(std::move(workdir)), prefix_(std::move(prefix)), layout_(std::move(layout)), prompt_(prompt) {}

PageWriter::~PageWriter() { closePage(); }

std::string PageWriter::nextName() const { return prefix_ + std::to_string(pages_ + 1); }

bool PageWriter::openPage(const std::string& failureText) {
    closePage();
    const std::string name = nextName();
    file_ = std::fopen((workdir_ / name).string().c_str(), "w");
    if (file_ == nullptr) {
        prompt_.message(failureText.empty() ? name : failureText, kFileOpenError, Icon::Error);
        return false;
    }
    ++pages_;
    std::fputs(layout_.heading.c_str(), file_);
    return true;
}

bool PageWriter::beginBlock(const std::string& failureText) {
    if (file_ != nullptr)
        endPage();
    if (!openPage(failureText))
        return false;
    counter_ = layout_.first_counter;
    return true;
}

bool PageWriter::beginRow(int units, const std::string& failureText) {
    // The page turns only when another row is coming, so a page filled exactly is not followed by an
    // empty one.
    if (counter_ >= layout_.capacity) {
        endPage();
        if (!openPage(failureText))
            return false;
        counter_ = layout_.restart_counter;
    }
    counter_ += units;
    return true;
}

void PageWriter::endPage() {
    if (file_ == nullptr)
        return;
    std::fputs(layout_.terminator.c_str(), file_);
    closePage();
}

void PageWriter::closePage() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

LineReader::LineReader(const std::filesystem::path& path, std::size_t maxChars) : maxChars_(maxChars) {
    file_ = std::fopen(path.string().c_str(), "r");
}

LineReader::~LineReader() {
    if (file_ != nullptr)
        std::fclose(file_);
}

bool LineReader::next(std::string& line) {
    line.clear();
    if (file_ == nullptr)
        return false;
    int c;
    bool any = false;
    while ((c = std::fgetc(file_)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        // Anything past the line's room is dropped rather than read as a line of its own.
        if (line.size() < maxChars_)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

void LineReader::rewind() {
    if (file_ != nullptr)
        std::rewind(file_);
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

std::string TrimField(std::string_view text) {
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
    return std::string(text.substr(begin, end - begin));
}

bool isTerminatorLine(std::string_view line) {
    return line.find("Dooone") != std::string_view::npos || line.find("Dooooone") != std::string_view::npos;
}

} // namespace ovalune
