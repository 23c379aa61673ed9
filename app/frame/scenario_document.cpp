#include "app/frame/scenario_document.h"

#include "app/frame/startup.h"
#include "core/model/accounts_file.h"
#include "core/model/file_util.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace ovalune::app {

bool openable(const std::string& path, std::string& why) {
    ReadStatus status = ReadStatus::CannotOpen;
    std::FILE* f = openRegularFile(path, status);
    if (!f) {
        why = readRefusalText(status, path, "Cannot open " + path);
        return false;
    }
    std::fclose(f);
    return true;
}

ScenarioDocument::ScenarioDocument(const std::filesystem::path& workdir, Prompt& prompt, uint32_t seed,
                                   const MakeSession& makeSession, QObject* parent)
    : QObject(parent), workdir_(workdir), prompt_(prompt) {
    session_ = makeSession ? makeSession(scenario_, prompt_, workdir_)
                           : std::make_unique<ProjectionSession>(scenario_, prompt_, workdir_, seed);
    layout_.banding_lists = 1;
}

ScenarioDocument::~ScenarioDocument() = default;

std::string ScenarioDocument::inWorkdir(const std::string& path) const {
    if (path.empty() || std::filesystem::path(path).is_absolute())
        return path;
    return (workdir_ / path).lexically_normal().string();
}

// ---------------------------------------------------------------- start and end

bool ScenarioDocument::startFresh() {
    scenario_.reset_scenario();
    scenario_.event_count = 0;
    startFile_.recent = {};
    // The report and printer font starts as "Lucida" until a scenario brings its own fonts.
    scenario_.fonts = {};
    const char face[] = "Lucida";
    std::copy(std::begin(face), std::end(face), scenario_.fonts[0].bytes.begin() + kFontFaceOffset);
    const bool placed = readLayoutFile(workdir_ / "prefinf.dat", layout_, &prompt_);
    layout_.banding_lists = 1;
    return placed;
}

void ScenarioDocument::openAtStart(const std::string& given, const std::filesystem::path& programDir) {
    if (read_start_file(startFile_, workdir_, &prompt_) == 0) {
        copyExamples(workdir_, programDir);
        write_start_file(startFile_, "", 1, workdir_);
    }
    anchorStartFile();
    bool loaded = false;
    std::string name = startFile_.startup_name;
    if (!given.empty()) {
        // A scenario opened from the desktop takes the last one's place; one that cannot be read is
        // reported as Open reports it, and the last scenario opens as on any other start.
        std::string why;
        if (openable(given, why))
            name = given;
        else
            prompt_.message(why, "FILE ERROR", Icon::Error);
    }
    if (!name.empty()) {
        // A last scenario that was moved or deleted must not leave the user wondering where the work went.
        std::string why;
        if (!openable(name, why))
            prompt_.message(why, "FILE ERROR", Icon::Error);
        else
            loaded = read_scenario(scenario_, name, prompt_);
        if (loaded) {
            takePrintSettings();
            scenario_.recompute_summary();
            session_->project();
        }
    }
    if (loaded && !given.empty() && name == given)
        remember(given);
    // Saved without a name of its own, the scenario goes where the next start will look for it.
    if (!loaded)
        scenario_.scenarioPath = inWorkdir("tmp01.ret");
    emit fileChanged();
}

void ScenarioDocument::keepForNextStart(int left, int top, int width, int height) {
    layout_.window_left = left;
    layout_.window_top = top;
    layout_.window_width = width;
    layout_.window_height = height;
    writeLayoutFile(workdir_ / "prefinf.dat", layout_);
    write_start_file(startFile_, scenario_.scenarioPath, 0, workdir_);
}

void ScenarioDocument::anchorStartFile() {
    // Names written by earlier versions, and the seeded examples, are bare names of files in the
    // working directory; from here on every name is absolute, so the launch directory never matters.
    startFile_.startup_name = inWorkdir(startFile_.startup_name);
    RecentFiles anchored{};
    for (auto it = startFile_.recent.rbegin(); it != startFile_.recent.rend(); ++it)
        if (!it->empty())
            addRecent(anchored, inWorkdir(*it));
    startFile_.recent = anchored;
}

void ScenarioDocument::remember(const std::string& path) {
    if (!addRecent(startFile_.recent, path))
        prompt_.message(lineBreakNameText(path), "FILE WARNING", Icon::Warning);
}

void ScenarioDocument::takePrintSettings() {
    // The page margins and the report styling travel with a scenario: a scenario read brings its own,
    // which its next save then writes back unchanged.
    copyPrintSettings(layout_, scenario_.layout);
}

// ---------------------------------------------------------------- the file commands

bool ScenarioDocument::askSave() { return ask_to_save(scenario_, prompt_) != Answer::Cancel; }

ScenarioDocument::Opened ScenarioDocument::open(const std::string& chosen) {
    const std::string path = inWorkdir(chosen);
    // The reader says nothing about a file it cannot open; a user who chose one must hear why nothing
    // happened (a recent file may have been moved or deleted).
    std::string why;
    if (!openable(path, why)) {
        prompt_.message(why, "FILE ERROR", Icon::Error);
        return Opened::Not;
    }
    emit aboutToBeReplaced();
    const bool ok = read_scenario(scenario_, path, prompt_);
    if (ok) {
        takePrintSettings();
        scenario_.scenarioModified = false;
        remember(path);
    } else {
        // An invalid file leaves an empty scenario; saving it must not land in the launch directory.
        scenario_.scenarioPath = inWorkdir(scenario_.scenarioPath);
    }
    scenario_.recompute_summary();
    emit fileChanged();
    session_->project();
    emit replaced();
    return ok ? Opened::Read : Opened::Unreadable;
}

bool ScenarioDocument::save(int windowWidth) {
    scenario_.scenarioPath = inWorkdir(scenario_.scenarioPath);
    layout_.window_width = windowWidth;
    scenario_.layout.window_width = windowWidth;
    copyPrintSettings(scenario_.layout, layout_);
    const bool ok = write_scenario(scenario_, prompt_);
    if (ok) {
        emit saved();
        remember(scenario_.scenarioPath);
    }
    emit fileChanged();
    return ok;
}

bool ScenarioDocument::saveAs(const std::string& file, int windowWidth) {
    scenario_.layout.window_width = windowWidth;
    if (!save_scenario_as(scenario_, file, prompt_)) {
        emit fileChanged();
        return false;
    }
    emit saved();
    remember(file);
    emit fileChanged();
    // The panes go as for a scenario opened: the one saved is now the one under its new name.
    emit aboutToBeReplaced();
    session_->project();
    emit replaced();
    return true;
}

bool ScenarioDocument::create() {
    auto fresh = std::make_unique<Scenario>(scenario_);
    if (!new_scenario(*fresh, startFile_, workdir_, prompt_))
        return false;
    emit aboutToBeReplaced();
    scenario_ = std::move(*fresh);
    session_->forget();
    scenario_.resultsStale = true;
    emit fileChanged();
    emit replaced();
    return true;
}

void ScenarioDocument::createAccountsFrom(const std::string& file, bool comma, AccountImportHook& hook) {
    create_accounts_from(scenario_, file, comma, workdir_, prompt_, hook);
    scenario_.recompute_summary();
    scenario_.scenarioModified = true;
    scenario_.resultsStale = true;
}

void ScenarioDocument::edited() {
    scenario_.scenarioModified = true;
    scenario_.resultsStale = true;
    scenario_.recompute_summary();
    emit changed();
}

} // namespace ovalune::app
