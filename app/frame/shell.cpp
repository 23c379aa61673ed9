/*
 * Gives the two non-virtual Shell helpers: where file dialogs open, and how a stored relative path
 * is resolved against the working directory.
 */
#include "app/frame/shell.h"

#include "app/qt/text.h"

#include <system_error>

namespace ovalune::app {

QString Shell::dialogDirectory() {
    const std::filesystem::path p(scenario().scenarioPath);
    std::error_code ec;
    // Passing ec keeps is_directory from throwing, so a failing check just counts as no directory
    // and the working directory is used.
    if (p.is_absolute() && std::filesystem::is_directory(p.parent_path(), ec))
        return pathForQt(p.parent_path().string());
    return pathForQt(workdir().string());
}

std::string Shell::inWorkdir(const std::string& path) const {
    if (path.empty() || std::filesystem::path(path).is_absolute())
        return path;
    return (workdir() / path).lexically_normal().string();
}

} // namespace ovalune::app
