#pragma once
// Lines with their tags as a writer hands them over row by row (a run's schedule, the event list's
// narrative): gathered aside, then put in place at once, so that a view is told only once.

#include <string>
#include <utility>
#include <vector>

namespace ovalune::app {

class TaggedLines {
public:
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<int>& tags() const { return tags_; }
    int size() const { return static_cast<int>(lines_.size()); }

    // Row 0 starts the list again: a writer that begins anew replaces what it gave before.
    void add(int row, const std::string& text, int tag) {
        if (row == 0)
            clear();
        lines_.push_back(text);
        tags_.push_back(tag);
    }
    void clear() {
        lines_.clear();
        tags_.clear();
    }
    // These lines take the place of `shown`'s and are left empty.
    void moveInto(TaggedLines& shown) {
        std::swap(lines_, shown.lines_);
        std::swap(tags_, shown.tags_);
        clear();
    }

private:
    std::vector<std::string> lines_;
    std::vector<int> tags_;
};

} // namespace ovalune::app
