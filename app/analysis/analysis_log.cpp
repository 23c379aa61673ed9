/*
 * Keeps, for each scenario file, the last success text and the last spending text, in two maps
 * keyed by a normalised path. A later record for the same file replaces the earlier one, and an
 * empty path is never stored or found.
 */
#include "app/analysis/analysis_log.h"

#include <filesystem>

namespace ovalune::app {

std::string AnalysisLog::key(const std::string& path) {
    // The same file reached by two spellings ("./A.RET", a link) is one plan.
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    // If the path cannot be normalised, its raw spelling is the key, so records still match when
    // the path is spelled the same way.
    return ec ? path : p.string();
}

void AnalysisLog::record(const std::string& path, const QString& rate, const QString& how) {
    if (path.empty())
        return;
    rates_[key(path)] = QString("%1 (%2)").arg(rate, how);
}

std::optional<QString> AnalysisLog::successText(const std::string& path) const {
    if (path.empty())
        return std::nullopt;
    const auto it = rates_.find(key(path));
    if (it == rates_.end())
        return std::nullopt;
    return it->second;
}

void AnalysisLog::recordSpending(const std::string& path, const QString& text) {
    if (!path.empty())
        spending_[key(path)] = text;
}

std::optional<QString> AnalysisLog::spendingText(const std::string& path) const {
    const auto it = path.empty() ? spending_.end() : spending_.find(key(path));
    if (it == spending_.end())
        return std::nullopt;
    return it->second;
}

} // namespace ovalune::app
