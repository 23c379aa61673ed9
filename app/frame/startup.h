#pragma once
// What a start of the program is given: the working directory, the examples seeded into it, and the
// switches and file named on the command line.

#include <QStringList>

#include <filesystem>
#include <string>

namespace ovalune::app {

// Where the program keeps its working files: --workdir DIR, else the per-user data directory.
std::filesystem::path chooseWorkingDirectory(const QStringList& arguments);

// Puts the example scenarios shipped with the program into the working directory (never over a file
// already there). `programDir` is where the program runs from; the examples are looked for beside its
// build tree or in its installed share directory.
void copyExamples(const std::filesystem::path& workdir, const std::filesystem::path& programDir);

// What the command line asks of a start: `ovalune [--workdir DIR] [FILE.RET] [IDON] [LIGHTER] ...`.
struct StartupSwitches {
    bool idOn = false;
    bool lighter = false;
    bool darker = false;
    bool summary = false;
    // The scenario to open instead of the last one (a file opened from the desktop), as an absolute path
    // in the file system's bytes; empty when none was named.
    std::string scenarioFile;
    // The switches are found anywhere in the words of the command line, but never inside the file name
    // or the working directory: a folder called SUMMARY must not change what the results show.
    static StartupSwitches fromArguments(const QStringList& arguments);
};

} // namespace ovalune::app
