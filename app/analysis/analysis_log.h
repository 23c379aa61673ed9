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
    // `path`: the scenario file the analysis was run on; `how`: the mode and size of the analysis.
    void record(const std::string& path, double successRate, const QString& how);
    // The last analysis of `path` ("87.5% (random account rates, 10,000 runs)"), if one was run.
    std::optional<QString> successText(const std::string& path) const;

private:
    static std::string key(const std::string& path);
    std::map<std::string, QString> rates_;
};

} // namespace ovalune::app
