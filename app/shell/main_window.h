#pragma once
// The main window: menu bar, toolbar, the fourteen tabs and their panes, start-up and shut-down. It owns
// the scenario, the projection session and the command table, and registers the file commands.

#include "app/editors/event_editors.h"
#include "app/qt/file_chooser.h"
#include "app/printing/print_service.h"
#include "app/shell/command_table.h"
#include "app/shell/projection_session.h"
#include "app/shell/shell.h"
#include "core/graphs/graph_types.h"
#include "core/model/preferences.h"
#include "core/model/scenario.h"
#include "core/model/scenario_file.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>

class QApplication;
class QMenu;
class QTabBar;
class QToolBar;
class QVBoxLayout;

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

class MainWindow : public QMainWindow, public Shell {
    Q_OBJECT
public:
    // `prompt` and `files` replace the message boxes and file dialogs (tests); null uses the real ones.
    MainWindow(std::filesystem::path workdir, StartupSwitches switches, Prompt* prompt = nullptr,
               FileChooser* files = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: placement, the start file (seeding the examples on a first start), the last scenario.
    void startUp();
    // Runs a command as its menu item would (the command table's run).
    void dispatch(int command);

    // ---- Shell ----
    Scenario& scenario() override { return scenario_; }
    Prompt& prompt() override { return *prompt_; }
    const std::filesystem::path& workdir() const override { return workdir_; }
    ProjectionSession& session() override { return *session_; }
    FileChooser& fileChooser() override { return *files_; }
    CommandTable& commands() override { return *commands_; }
    EventEditors& eventEditors() override { return *eventEditors_; }
    PrintService& printing() override { return *printService_; }
    void scenarioEdited() override;
    void selectTab(int t) override;
    using Shell::guard;
    bool guardFor(const QWidget* asking) override;
    void registerTool(QWidget* tool) override;
    QColor bandColour() const override { return switches_.darker ? bandColour_.darker(125) : bandColour_; }
    bool banding() const override { return prefs_.banding_lists != 0; }
    bool showIdColumn() const override { return switches_.idOn; }
    AccountSort accountSort() const override;

    // ---- what tests and panes read ----
    int currentTab() const { return currentTab_; }
    QStringList tabLabels() const;
    const RecentFiles& recentFiles() const { return startFile_.recent; }
    bool welcomeDone() const { return welcomeDone_; }
    ScheduleModel& schedule() { return session_->schedule(); }
    const ProjectionResults& results() const { return session_->results(); }
    QAction* action(int command) const { return commands_->action(command); }
    bool toolbarVisible() const { return toolbarVisible_; }
    QWidget* currentPane() const { return pane_; }
    bool showDetails() const { return session_->showDetails; }
    bool showAccounts() const { return session_->showAccounts; }
    void setShowDetails(bool on) { session_->showDetails = on; }
    void setShowAccounts(bool on) { session_->showAccounts = on; }

    // Chooser dialogs ("Create New Accounts" ...): returns the chosen index or -1. Tests replace it.
    std::function<int(const QString& title, const QStringList& choices)> choose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void registerCommands();
    void buildMenus();
    void buildToolbar();
    void updateTitle();
    void rebuildTabs();
    void rebuildRecentMenu();
    void refreshBudgetMenu();
    // Leaves the current pane: a kept pane is hidden, any other is deleted.
    void leavePane();
    // Deletes every pane, kept ones too (a scenario was opened, created or saved under a new name).
    void closePanes();
    QWidget* createPane(int t);
    void anchorStartFile();
    // Puts a scenario first among the recent files, or says why it cannot be kept there.
    void remember(const std::string& path);
    bool askSave();

    // `chosen` is a name as stored or as pathBytes gives it; it is never decoded on its way to the file.
    void openScenario(const std::string& chosen);
    // A scenario was read: its margins and report styling become the ones in force.
    void takePrintSettings();
    void saveScenario();
    void saveScenarioAs();
    void newScenario(int how);
    void readAccounts();
    void saveAccounts();
    void importAccountData(bool comma);
    void exportAccountResults(bool comma);
    void clearTools();
    // Summary Only changed: what the results show changes with it.
    void invalidateResults();

    std::filesystem::path workdir_;
    StartupSwitches switches_;
    std::unique_ptr<Prompt> ownPrompt_;
    Prompt* prompt_;
    std::unique_ptr<FileChooser> ownFiles_;
    FileChooser* files_;

    Scenario scenario_;
    StartFile startFile_;
    LayoutBlock prefs_;
    std::unique_ptr<ProjectionSession> session_;
    std::unique_ptr<EventEditors> eventEditors_;
    std::unique_ptr<PrintService> printService_;
    CommandTable* commands_ = nullptr;

    QTabBar* tabs_ = nullptr;
    QWidget* paneHost_ = nullptr;
    QVBoxLayout* paneLayout_ = nullptr;
    QPointer<QWidget> pane_;
    // The accounts, scenario and results panes live from their first showing until the scenario is
    // replaced, so each keeps its place, selection and options while other tabs are shown.
    QHash<int, QPointer<QWidget>> keptPanes_;
    QToolBar* toolbar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* budgetMenu_ = nullptr;
    QList<QAction*> recentActions_;
    QAction* recentAnchor_ = nullptr;

    int currentTab_ = 0;
    bool rebuildingTabs_ = false;
    bool welcomeDone_ = false;
    bool toolbarVisible_ = true;
    QColor bandColour_;
    AccountSort accountSort_;
    QList<QPointer<QWidget>> tools_;
    // What the graph tabs draw and how: kept for the program's life.
    graphs::GraphViewState graphView_;
};

int runProgram(QApplication& app);

} // namespace ovalune::app
