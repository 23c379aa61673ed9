/*
 * Reads and writes the window-layout block through the record codec, copies the print settings a
 * scenario carries, bounds stored window edges, and keeps the recent-file list newest first with
 * no two entries equal ignoring case.
 */
#include "core/model/preferences.h"

#include "core/interaction/prompt.h"
#include "core/model/account_list.h"
#include "core/model/file_util.h"
#include "core/model/record_codec.h"

namespace ovalune {

bool readLayoutFile(const std::filesystem::path& file, LayoutBlock& layout, Prompt* prompt) {
    std::vector<uint8_t> bytes;
    const ReadStatus read = readFileBytesStatus(file, bytes, kLayoutBytes);
    if (read == ReadStatus::NotAFile && prompt)
        prompt->message(notAFileText(file), "FILE ERROR", Icon::Error);
    // Any status other than Ok, or fewer bytes than the block, returns before decoding, so
    // `layout` keeps its values.
    if (read != ReadStatus::Ok || bytes.size() < static_cast<std::size_t>(kLayoutBytes))
        return false;
    decodeLayout(bytes, layout);
    return true;
}

bool writeLayoutFile(const std::filesystem::path& file, const LayoutBlock& layout) {
    std::vector<uint8_t> bytes(kLayoutBytes);
    encodeLayout(layout, bytes);
    return writeFileAtomically(file, bytes);
}

void copyPrintSettings(LayoutBlock& to, const LayoutBlock& from) {
    to.margins = from.margins;
    to.page_setup_default = from.page_setup_default;
    to.report_boxing = from.report_boxing;
    to.banding_reports = from.banding_reports;
    to.report_columns = from.report_columns;
}

int clampStoredEdge(int32_t edge) { return edge >= 10 && edge <= 300 ? edge : 10; }

bool hasLineBreak(const std::string& path) { return path.find_first_of("\r\n") != std::string::npos; }

std::string lineBreakNameText(const std::string& path) {
    return path + " has a line break in its name, so it is not kept among the recent files.";
}

bool addRecent(RecentFiles& recent, const std::string& path) {
    if (hasLineBreak(path))
        return false;
    // A path of three characters or fewer, an empty one included, leaves the list as it was but
    // still reports success.
    if (path.size() <= 3)
        return true;
    for (std::size_t i = recent.size() - 1; i > 0; --i)
        recent[i] = recent[i - 1];
    recent[0] = path;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        if (recent[i].empty())
            continue;
        // j advances only when nothing was removed, because a removal moves the next entry into
        // slot j. For example, c:\a.ret at index 1 sits at 2 after the new C:\A.RET is put first;
        // it is removed and the last slot cleared.
        for (std::size_t j = i + 1; j < recent.size();) {
            if (!recent[j].empty() && compareNoCase(recent[i], recent[j]) == 0) {
                for (std::size_t k = j; k + 1 < recent.size(); ++k)
                    recent[k] = recent[k + 1];
                recent.back().clear();
            } else {
                ++j;
            }
        }
    }
    return true;
}

} // namespace ovalune
