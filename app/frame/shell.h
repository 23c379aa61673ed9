#pragma once
// What the panes and dialogs may ask of the main window. Panes hold a Shell&, never the window
// itself, so each can be built and tested with a small stand-in (tests/app/test_shell.h).

#include "core/interaction/prompt.h"
#include "core/model/account_list.h"
#include "core/model/scenario.h"

#include <QColor>

#include <filesystem>
#include <string>

class QString;
class QWidget;

namespace ovalune::app {

class CommandTable;
class EventEditors;
struct FeatureLinks;
class FileChooser;
class PrintService;
class ProjectionSession;
class ScenarioDocument;

// Tabs of the main window.
enum Tab : int {
    TabWelcome = 0,
    TabAccounts = 1,
    TabScenario = 2,
    TabResults = 3,
    TabNetWorth = 4,
    TabIncomingOutgoing = 5,
    TabIncoming = 6,
    TabOutgoing = 7,
    TabGroups = 8,
    TabFirstAccounts = 9, // .. 13, one per started block of ten accounts
};

class Shell {
public:
    virtual ~Shell() = default;

    // The scenario, its file and its projection; panes follow its changed() and replaced() signals.
    virtual ScenarioDocument& document() = 0;
    virtual Scenario& scenario() = 0;
    virtual Prompt& prompt() = 0;
    virtual const std::filesystem::path& workdir() const = 0;
    // The projection, its results and the schedule list, shared by every pane.
    virtual ProjectionSession& session() = 0;
    // File dialogs (scripted in tests).
    virtual FileChooser& fileChooser() = 0;
    // Every command: a window runs one (or follows its availability) here and registers its own.
    virtual CommandTable& commands() = 0;
    // The editors of events and settings by kind: a feature registers its editors here, the event list,
    // the "Add Event" chooser and the schedule open them through it.
    virtual EventEditors& eventEditors() = 0;
    // Every printout goes through here: print dialog, print loop, Save as PDF, page and printer setup.
    virtual PrintService& printing() = 0;
    // The windows one feature opens of another's (a calculator from an editor, a graph from a calculator).
    virtual FeatureLinks& links() = 0;

    // An editor's OK: the scenario is modified and its results are stale; open lists refresh.
    virtual void scenarioEdited() = 0;
    // Switches tabs as if the user had clicked tab t.
    virtual void selectTab(int t) = 0;
    // The tab shown.
    virtual int currentTab() const = 0;
    // True when a command must be refused because a tool window is open or a print job runs. A tool
    // window asking for itself passes itself as `asking`, so only the others count.
    bool guard() { return guardFor(nullptr); }
    virtual bool guardFor(const QWidget* asking) = 0;
    // A modeless tool window: while it is open, guarded commands and tab switches only bring it to the
    // front.
    virtual void registerTool(QWidget* tool) = 0;

    // Colour of the banded rows of lists.
    virtual QColor bandColour() const = 0;
    virtual bool banding() const = 0;
    // "IDON" on the command line: lists show account IDs.
    virtual bool showIdColumn() const = 0;
    // The accounts list's current order, used when an import re-sorts the accounts.
    virtual AccountSort accountSort() const = 0;

    // Where file dialogs open: the current scenario's directory, else the working directory.
    QString dialogDirectory();
    // A path as the program stores it: relative paths are taken in the working directory.
    std::string inWorkdir(const std::string& path) const;
};

} // namespace ovalune::app
