#pragma once
// The one scenario behind every window: the scenario, the projection of it the panes share, the file it
// came from, the recent list and the layout block in force. New, Open, Save and Save As happen here;
// windows learn of them from its signals instead of being told one by one.

#include "app/frame/projection_session.h"
#include "core/model/preferences.h"
#include "core/model/scenario.h"
#include "core/model/scenario_file.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ovalune {
class AccountImportHook;
class Prompt;
} // namespace ovalune

namespace ovalune::app {

class ScenarioDocument : public QObject {
    Q_OBJECT
public:
    using MakeSession = std::function<std::unique_ptr<ProjectionSession>(Scenario&, Prompt&,
                                                                         const std::filesystem::path&)>;
    // `workdir` and `prompt` outlive the document. `makeSession` gives tests a session of their own.
    ScenarioDocument(const std::filesystem::path& workdir, Prompt& prompt, uint32_t seed,
                     const MakeSession& makeSession = {}, QObject* parent = nullptr);
    ~ScenarioDocument() override;

    Scenario& scenario() { return scenario_; }
    const Scenario& scenario() const { return scenario_; }
    ProjectionSession& session() { return *session_; }
    // prefinf.dat: the window's placement, the lists' banding and the margins and report styling in force.
    LayoutBlock& layout() { return layout_; }
    const RecentFiles& recentFiles() const { return startFile_.recent; }

    // ---- start and end of a session of the program
    // An empty scenario with the program's first font, and the layout file read (true when it placed
    // the window). Banding of the lists is on at every start, whatever the file held.
    bool startFresh();
    // The start file (seeding the examples from `programDir` on a first start), then `given` (a file
    // opened from the desktop) or else the last scenario. Anything unreadable is told and passed over.
    void openAtStart(const std::string& given, const std::filesystem::path& programDir);
    // Closing: the layout file and the start file, for the next start to find the scenario again.
    void keepForNextStart(int left, int top, int width, int height);

    // ---- the file commands' work; the dialogs that choose the names are the caller's
    // Asks to save a modified scenario; false when the user cancelled.
    bool askSave();
    enum class Opened { Not, Read, Unreadable };
    // `chosen` is a name as stored or as pathBytes gives it; it is never decoded on its way to the file.
    // An unreadable file leaves an empty scenario in place (Unreadable); one that cannot be opened at all
    // is told and changes nothing (Not).
    Opened open(const std::string& chosen);
    bool save(int windowWidth);
    bool saveAs(const std::string& file, int windowWidth);
    // New: made aside and put in place only once its working copy is written, so a refusal (already
    // told) leaves the scenario, its title, panes and results as they were.
    bool create();
    // The new scenario's accounts from a delimited file, each confirmed through `hook`.
    void createAccountsFrom(const std::string& file, bool comma, AccountImportHook& hook);

    // An edit was stored: the scenario is modified, its results stale, its summary worked out again.
    void edited();
    // A path as the program stores it: relative paths are taken in the working directory.
    std::string inWorkdir(const std::string& path) const;

signals:
    // Before New, Open or Save As put another scenario (or file) in place: tool windows close and panes
    // that hold the old one go.
    void aboutToBeReplaced();
    // Another scenario is in place (New, Open, Save As).
    void replaced();
    // A successful Save: the tool windows close, as the file they worked from is now written.
    void saved();
    // An edit was stored.
    void changed();
    // The file name, the recent list or the budgets' names may have changed: title and menus follow.
    void fileChanged();

private:
    // Puts a scenario first among the recent files, or says why it cannot be kept there.
    void remember(const std::string& path);
    void anchorStartFile();
    // A scenario was read: its margins and report styling become the ones in force.
    void takePrintSettings();

    const std::filesystem::path& workdir_;
    Prompt& prompt_;
    Scenario scenario_;
    StartFile startFile_;
    LayoutBlock layout_;
    std::unique_ptr<ProjectionSession> session_;
};

// A scenario file the reader will be able to open; the reader itself says nothing about one it cannot.
// Looked at without waiting: a pipe nobody writes must not hold the program. The refusal goes to `why`.
bool openable(const std::string& path, std::string& why);

} // namespace ovalune::app
