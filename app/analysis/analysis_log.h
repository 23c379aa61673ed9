#pragma once
// The success rates of the analyses run in this session, by scenario file, so the compare window can set
// them beside the key figures of the same plans.

#include <QString>

#include <map>
#include <optional>
#include <string>

namespace ovalune::app {

class AnalysisLog {
public:
    // `path`: the scenario file the analysis was run on; `rate`: the success rate as the analysis showed it
    // ("86.3 % ± 1.5", or "No rate" when its runs could not vary); `how`: the mode and size of the
    // analysis, and why there is no rate when there is none.
    void record(const std::string& path, const QString& rate, const QString& how);
    // The last analysis of `path` ("87.5 % ± 0.7 (random account rates, 10,000 runs)"), if one was run.
    std::optional<QString> successText(const std::string& path) const;

    // The spending multiplier last found for `path` ("0.958 (target 90 %; ...)").
    void recordSpending(const std::string& path, const QString& text);
    std::optional<QString> spendingText(const std::string& path) const;

private:
    static std::string key(const std::string& path);
    std::map<std::string, QString> rates_;
    std::map<std::string, QString> spending_;
};

} // namespace ovalune::app
