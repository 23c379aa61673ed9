#pragma once
// The main window: it puts together the scenario document, the command table with every feature's
// commands, the menus and toolbar, and the fourteen tabs and their panes, and follows the document's
// signals. What a command does is its feature's or the document's business, not the window's.

#include "app/editors/account_import_hook.h"
#include "app/frame/command_table.h"
#include "app/frame/event_editors.h"
#include "app/frame/feature_links.h"
#include "app/frame/print_service.h"
#include "app/frame/projection_session.h"
#include "app/frame/scenario_document.h"
#include "app/frame/shell.h"
#include "app/frame/startup.h"
#include "app/qt/file_chooser.h"
#include "app/window/tab_panes.h"
#include "core/graphs/graph_types.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>

class QApplication;
class QTabBar;
class QVBoxLayout;

namespace ovalune::app {

class MenuBar;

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
    ScenarioDocument& document() override { return *document_; }
    Scenario& scenario() override { return document_->scenario(); }
    Prompt& prompt() override { return *prompt_; }
    const std::filesystem::path& workdir() const override { return workdir_; }
    ProjectionSession& session() override { return document_->session(); }
    FileChooser& fileChooser() override { return *files_; }
    CommandTable& commands() override { return *commands_; }
    EventEditors& eventEditors() override { return *eventEditors_; }
    PrintService& printing() override { return *printService_; }
    FeatureLinks& links() override { return links_; }
    void scenarioEdited() override;
    void selectTab(int t) override;
    using Shell::guard;
    bool guardFor(const QWidget* asking) override;
    void registerTool(QWidget* tool) override;
    QColor bandColour() const override { return switches_.darker ? bandColour_.darker(125) : bandColour_; }
    bool banding() const override { return document_->layout().banding_lists != 0; }
    bool showIdColumn() const override { return switches_.idOn; }
    AccountSort accountSort() const override { return accountSort_; }

    // ---- what tests and panes read ----
    int currentTab() const override { return currentTab_; }
    QStringList tabLabels() const;
    const RecentFiles& recentFiles() const { return document_->recentFiles(); }
    bool welcomeDone() const { return welcomeDone_; }
    ScheduleModel& schedule() { return document_->session().schedule(); }
    const ProjectionResults& results() const { return document_->session().results(); }
    QAction* action(int command) const { return commands_->action(command); }
    bool toolbarVisible() const { return toolbarVisible_; }
    QWidget* currentPane() const { return pane_.widget; }
    bool showDetails() const { return document_->session().showDetails; }
    bool showAccounts() const { return document_->session().showAccounts; }
    void setShowDetails(bool on) { document_->session().showDetails = on; }
    void setShowAccounts(bool on) { document_->session().showAccounts = on; }

    // Chooser dialogs ("Create New Accounts" ...): returns the chosen index or -1. Tests replace it.
    std::function<int(const QString& title, const QStringList& choices)> choose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A pane with what its maker said of it; `widget` goes null when the pane is deleted.
    struct Pane {
        QPointer<QWidget> widget;
        TabPane made;
    };

    void registerCommands();
    void followDocument();
    void updateTitle();
    void rebuildTabs();
    void showFileState();
    // Leaves the current pane: a kept pane is hidden, any other is deleted.
    void leavePane();
    // Deletes every pane, kept ones too (a scenario was opened, created or saved under a new name).
    void closePanes();
    void placeAtStart();
    void clearTools();
    // Summary Only changed: what the results show changes with it.
    void invalidateResults();

    std::filesystem::path workdir_;
    StartupSwitches switches_;
    std::unique_ptr<Prompt> ownPrompt_;
    Prompt* prompt_;
    std::unique_ptr<FileChooser> ownFiles_;
    FileChooser* files_;

    std::unique_ptr<ScenarioDocument> document_;
    std::unique_ptr<EventEditors> eventEditors_;
    std::unique_ptr<PrintService> printService_;
    std::unique_ptr<QtAccountImportHook> importHook_;
    CommandTable* commands_ = nullptr;
    std::unique_ptr<MenuBar> menus_;
    FeatureLinks links_;

    QTabBar* tabs_ = nullptr;
    QWidget* paneHost_ = nullptr;
    QVBoxLayout* paneLayout_ = nullptr;
    Pane pane_;
    // The accounts, scenario and results panes live from their first showing until the scenario is
    // replaced, so each keeps its place, selection and options while other tabs are shown.
    QHash<int, Pane> keptPanes_;

    int currentTab_ = 0;
    bool rebuildingTabs_ = false;
    bool welcomeDone_ = false;
    bool toolbarVisible_ = true;
    QColor bandColour_;
    // The accounts list's order, as its pane last sorted it: an import keeps it.
    AccountSort accountSort_;
    QList<QPointer<QWidget>> tools_;
    // What the graph tabs draw and how: kept for the program's life.
    graphs::GraphViewState graphView_;
};


} // namespace ovalune::app
