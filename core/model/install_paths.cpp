#include "core/model/install_paths.h"

#include <system_error>

namespace ovalune {

namespace fs = std::filesystem;

std::vector<fs::path> dataDirectories(const fs::path& programDir) {
    std::error_code ec;
    std::vector<fs::path> dirs;
    // A build tree is recognised by its cache, never by the mere presence of an examples/ folder: an
    // installed program in /usr/bin must not pick up whatever /usr/examples happens to hold.
    for (const fs::path& tree : {programDir, programDir.parent_path()}) {
        if (fs::is_regular_file(tree / "CMakeCache.txt", ec)) {
            dirs.push_back(tree / "examples");
            dirs.push_back(tree / "data");
            break;
        }
    }
    dirs.push_back(programDir.parent_path() / "share" / "ovalune");
    return dirs;
}

fs::path findDataFile(const fs::path& programDir, std::string_view name) {
    std::error_code ec;
    for (const fs::path& dir : dataDirectories(programDir)) {
        const fs::path candidate = dir / fs::path(name);
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

} // namespace ovalune
