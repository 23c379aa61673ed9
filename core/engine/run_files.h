#pragma once
// The files one projection run writes: the schedule file (results file or print work file), the three
// item files the reports read, and the plot-information file the graphs read. A file that is not
// open is skipped by every writer. Each work file is a WorkFile: it takes its name only when it was
// written whole, and a failed write is told when the file is finished.

#include "core/model/file_util.h"

#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ovalune {

class Prompt;

inline constexpr const char* kBigFile = "bigfile.tmp";
inline constexpr const char* kInFile = "infile.tmp";
inline constexpr const char* kOutFile = "outfile.tmp";
inline constexpr const char* kPlotFile = "plotinf01.tmp";
inline constexpr const char* kPrintWorkFile = "ptmpsch.dat";
inline constexpr const char* kItemTerminator = "Dooone\n";

class RunFiles {
public:
    RunFiles() = default;
    ~RunFiles();
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    // Schedule file: the print work file.
    bool openSchedule(const std::filesystem::path& path);
    // Schedule file: a results file the user chose. It replaces an existing file only at
    // commitSchedule(), so a run that fails leaves the previous file as it was.
    bool openResultsFile(const std::filesystem::path& path);
    // The schedule goes to a stream the caller owns instead of a file (the command line's stdout).
    void useScheduleStream(std::ostream* os) { schedule_stream_ = os; }
    bool scheduleOpen() const { return schedule_.isOpen() || schedule_stream_ != nullptr || results_.isOpen(); }
    void scheduleWrite(std::string_view text);
    // Ends the schedule; a file not yet committed is dropped.
    void closeSchedule();
    // Ends the schedule of a finished run; false, after saying so through `prompt`, when its file could
    // not be written whole or put in place.
    bool commitSchedule(Prompt& prompt);
    // Puts the print work file in place as it stands (empty after a silent set-up) and drops a results
    // file; false after saying so when the work file could not be written.
    bool emptySchedule(Prompt& prompt);

    // Item files: each that cannot be opened is reported once and its lines are dropped.
    void openItemFiles(const std::filesystem::path& workdir, Prompt& prompt);
    void bigItem(float age, std::string_view name, int code, float amount);
    void inItem(float age, std::string_view name, float amount);
    void outItem(float age, std::string_view name, float amount);
    void inWrite(std::string_view text);
    // "Dooone" to bigfile, infile, outfile, in that order, and puts them in place; false, after saying
    // which could not be written, when any failed.
    bool finishItemFiles(Prompt& prompt);

    // Plot-information file.
    bool openPlot(const std::filesystem::path& workdir);
    bool plotOpen() const { return plot_.isOpen(); }
    void plotWrite(std::string_view text);
    // Drops the plot file of a run that did not finish.
    void closePlot();
    // Puts the finished plot file in place; false after saying so when it could not be written.
    bool commitPlot(Prompt& prompt);

private:
    static void put(WorkFile& f, std::string_view text);
    WorkFile schedule_;
    AtomicFile results_;
    std::ostream* schedule_stream_ = nullptr;
    WorkFile big_;
    WorkFile in_;
    WorkFile out_;
    WorkFile plot_;
};

} // namespace ovalune
