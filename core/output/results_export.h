#pragma once
// The account-results export: one delimited row per recorded age with every account's balance at the
// top of the age, the equity pool and the row total, for spreadsheets. It is made from a finished run's
// results, so the projection itself writes nothing but its own files.

#include "core/model/file_util.h"

#include <filesystem>

namespace ovalune {

class Prompt;
class ProjectionRun;
struct ProjectionResults;
struct Scenario;
struct RunOptions;

class ResultsExport {
public:
    enum class Delimiter { Tab, Comma };

    ResultsExport() = default;
    ~ResultsExport();
    ResultsExport(const ResultsExport&) = delete;
    ResultsExport& operator=(const ResultsExport&) = delete;

    // Starts the export to `path`; an existing file is replaced only when the user agrees, and only at
    // commit(). Returns false (after any message) when the export must not go on.
    bool open(const std::filesystem::path& path, Delimiter d, Prompt& prompt);
    bool isOpen() const { return f_.isOpen(); }
    // Heading "Age", the account names in the order the run kept their balances, "Equity", "Total";
    // then one row per recorded age.
    void write(const ProjectionResults& r);
    // Puts the finished export in place of the file; false when it could not be.
    bool commit();
    // The system's error number of a failed commit().
    int error() const;
    // Drops an export not committed: the previous file stays, and no new file appears.
    void close();

private:
    AtomicFile f_;
    char sep_ = '\t';
};

// The export command: opens the file (asking before overwriting), runs the projection in output mode 0,
// writes the export from its results and puts the file in place only when the run took place. Returns false
// when no run took place or the file could not be written.
bool exportResults(Scenario& s, const std::filesystem::path& path, ResultsExport::Delimiter d,
                   ProjectionRun& run, RunOptions options);

} // namespace ovalune
