/*
 * Registers the File menu's commands on the command table. These cover new, open, recent files,
 * save, save-as, reading and writing accounts, updating accounts from a file and exporting
 * results. All handlers share one FileCommands kept alive by a shared_ptr, which holds the shell,
 * the document, the dialogs' parent and the window's hooks. The chooser commands turn the picked
 * index into a command number and run that through the table, so the chosen command's own guard
 * applies. Most commands end by choosing which tab to show.
 */
#include "app/frame/file_commands.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/projection_session.h"
#include "app/frame/scenario_document.h"
#include "app/frame/shell.h"
#include "app/qt/file_chooser.h"
#include "app/qt/text.h"
#include "core/model/accounts_file.h"
#include "core/output/results_export.h"

#include <QFileInfo>

namespace ovalune::app {

namespace {

// What the file commands share: the document, the window's hooks and the dialogs' parent.
struct FileCommands {
    Shell& shell;
    ScenarioDocument& document;
    QWidget* parent;
    // Returns the picked index from the list of options, or a negative number when the chooser is
    // cancelled.
    ChooseOne choose;
    std::function<int()> windowWidth;
    // This is held by reference, so the hook must outlive every registered handler.
    AccountImportHook& importHook;

    QString dialogDirectory() { return shell.dialogDirectory(); }

    // A scenario with events opens on its event list, any other on the first tab.
    void showOpened(bool read) {
        // open() passes true only for Opened::Read, so any other successful result lands on the
        // Welcome tab even when the scenario has events.
        shell.selectTab(read && document.scenario().event_count > 0 ? TabScenario : TabWelcome);
    }

    void open(const std::string& chosen) {
        const ScenarioDocument::Opened opened = document.open(chosen);
        // Opened::Not leaves the current tab as it was.
        if (opened != ScenarioDocument::Opened::Not)
            showOpened(opened == ScenarioDocument::Opened::Read);
    }

    void saveAs() {
        QString path = shell.fileChooser().saveFile(parent, "Save Scenario With a New Name",
                                                    {"Scenario Files (*.RET *.ret)", "All Files (*)"},
                                                    dialogDirectory());
        if (path.isEmpty())
            return;
        // A name without an extension gets ".RET", so "plan" becomes "plan.RET". A name such as
        // "plan.txt" is kept unchanged.
        if (QFileInfo(path).suffix().isEmpty())
            path += ".RET";
        // Only a successful save changes the tab. Passing true then shows the event list when the
        // scenario has events.
        if (document.saveAs(document.inWorkdir(pathBytes(path)), windowWidth()))
            showOpened(true);
    }

    void create(int how) {
        // When create() returns false, the command ends with no file chooser and no tab change.
        if (!document.create())
            return;
        if (how == cmd::CreateFromTabFile || how == cmd::CreateFromCsvFile) {
            const bool comma = how == cmd::CreateFromCsvFile;
            const QString path = shell.fileChooser().openFile(
                parent, comma ? "Read Accounts From a CSV (comma-delimited) File" : "Read Accounts From a Tab File",
                {comma ? "Import CSV Files (*.CSV *.csv)" : "Import Tab Files (*.KVI *.kvi)",
                 "Text Files (*.TXT *.txt)", "'123' Files (*.PRN *.prn)", "All Files (*)"},
                dialogDirectory());
            // Cancelling this chooser keeps the newly created scenario. It then falls through to
            // the final tab choice, which finds no accounts and shows Welcome.
            if (!path.isEmpty())
                document.createAccountsFrom(pathBytes(path), comma, importHook);
        }
        if (how == cmd::CreateByHand) {
            // The Accounts tab is selected before AddAccount runs, and again afterwards so that it
            // is the tab left showing. The return skips the general tab choice below.
            shell.selectTab(TabAccounts);
            shell.commands().run(cmd::AddAccount);
            shell.selectTab(TabAccounts);
            return;
        }
        // For example, an import that read three accounts shows Accounts, while a cancelled or
        // empty import shows Welcome.
        shell.selectTab(document.scenario().accountCount() > 0 ? TabAccounts : TabWelcome);
    }

    void saveAccounts() {
        const QString path = shell.fileChooser().saveFile(parent, "Write Accounts",
                                                          {"Account Files (*.ACC *.acc)", "All Files (*)"},
                                                          dialogDirectory());
        if (!path.isEmpty())
            write_accounts_file(document.scenario(), pathBytes(path), shell.prompt());
    }

    void readAccounts() {
        const QString path = shell.fileChooser().openFile(parent, "Read Accounts",
                                                          {"Account Files (*.ACC *.acc)", "All Files (*)"},
                                                          dialogDirectory());
        // Only a successful read marks the scenario edited and switches to Accounts.
        if (path.isEmpty() || !read_accounts_file(document.scenario(), pathBytes(path), shell.prompt()))
            return;
        shell.scenarioEdited();
        shell.selectTab(TabAccounts);
    }

    void importAccountData(bool comma) {
        const QString path = shell.fileChooser().openFile(
            parent, comma ? "Update Accounts From a Comma-delimited(*.CSV) File" : "Update Accounts From a Tab File",
            {comma ? "Import CSV Files (*.CSV *.csv)" : "Import Tab Files (*.KVI *.kvi)", "Text Files (*.TXT *.txt)",
             "'123' Files (*.PRN *.prn)", "All Files (*)"},
            dialogDirectory());
        if (path.isEmpty())
            return;
        // The accounts come back in the order the accounts list shows now.
        update_accounts_from(document.scenario(), pathBytes(path), comma, shell.workdir(), shell.prompt(),
                             importHook, shell.accountSort());
        shell.scenarioEdited();
        const int tab = shell.currentTab();
        // The projection runs again only when Results or Welcome was showing, and Welcome then
        // gives way to Results. On any tab other than these and Accounts, the tab stays.
        if (tab == TabResults || tab == TabWelcome) {
            document.session().project();
            shell.selectTab(TabResults);
        } else if (tab == TabAccounts) {
            shell.selectTab(TabAccounts);
        }
    }

    void exportAccountResults(bool comma) {
        const QString path = shell.fileChooser().saveFile(
            parent,
            comma ? "Export Results To a Comma-delimited File (*.CSV)"
                  : "Export Results To a Tab-delimited File (*.KVE)",
            {comma ? "CSV Files (*.CSV *.csv)" : "Export Tab Files (*.KVE *.kve)", "All Files (*)"},
            dialogDirectory());
        if (path.isEmpty())
            return;
        const std::string file = pathBytes(path);
        const auto delimiter = comma ? ResultsExport::Delimiter::Comma : ResultsExport::Delimiter::Tab;
        // No to the overwrite question, or a file that cannot be written, ends the command without a run.
        document.session().runIntoList([&](ProjectionRun& run, Scenario& s, const RunOptions& o) {
            // This maps exportResults' bool to the 1 or 0 that runIntoList receives.
            return exportResults(s, file, delimiter, run, o) ? 1 : 0;
        });
    }
};

} // namespace

void registerFileCommands(CommandTable& c, Shell& shell, ScenarioDocument& document, QWidget* parent,
                          ChooseOne choose, std::function<int()> windowWidth, AccountImportHook& importHook) {
    using G = CommandTable::Guard;
    // The handlers outlive this call: they share one set of hooks, kept alive by the handlers themselves.
    const auto f = std::make_shared<FileCommands>(
        FileCommands{shell, document, parent, std::move(choose), std::move(windowWidth), importHook});
    // If askSave returns false, nothing is asked or created.
    c.add(cmd::New, [f] {
        if (!f->document.askSave())
            return;
        const int how = f->choose("Create New Accounts", {"Create New Accounts From a Tab-delimited File (*.KVI)",
                                                           "Create New Accounts From a Comma-delimited File (*.CSV)",
                                                           "Create New Accounts By Hand",
                                                           "Build a Plan With the Guide (a few questions)"});
        // Index 3 is the guide, run through the table, so it does nothing when nobody registered
        // GuidedPlan. Indexes 0..2 call create() directly with CreateFromTabFile + index. A
        // negative index does nothing.
        if (how == 3)
            f->shell.commands().run(cmd::GuidedPlan);
        else if (how >= 0)
            f->create(cmd::CreateFromTabFile + how);
    }, G::Guarded);
    // Open is registered without the guard, unlike New.
    c.add(cmd::Open, [f] {
        if (!f->document.askSave())
            return;
        const QString path = f->shell.fileChooser().openFile(
            f->parent, "Open a Scenario", {"Scenario Files (*.RET *.ret)", "All Files (*)"}, f->dialogDirectory());
        if (!path.isEmpty())
            f->open(pathBytes(path));
    });
    const int recent[] = {cmd::Recent1, cmd::Recent2, cmd::Recent3, cmd::Recent4, cmd::Recent5, cmd::Recent6};
    // Each handler captures its own n, 0..5, as the index into recentFiles().
    for (std::size_t n = 0; n < 6; ++n)
        c.add(recent[n], [f, n] {
            // The recent-file commands are registered Free, so they check shell.guard()
            // themselves, after askSave.
            if (!f->document.askSave() || f->shell.guard())
                return;
            const std::string name = f->document.recentFiles()[n];
            // An empty entry means there is no file in that place, and the command does nothing.
            if (!name.empty())
                f->open(name);
        });
    c.add(cmd::Save, [f] { f->document.save(f->windowWidth()); }, G::Guarded);
    c.add(cmd::SaveAs, [f] { f->saveAs(); }, G::Guarded);
    c.add(cmd::SaveAccounts, [f] { f->saveAccounts(); }, G::Guarded);
    c.add(cmd::ReadAccounts, [f] { f->readAccounts(); }, G::Guarded);
    // This chooser is Free. The command it runs, UpdateFromTabFile or UpdateFromCsvFile, is
    // Guarded, so the guard applies through run().
    c.add(cmd::ImportAccountData, [f] {
        const int how = f->choose("Update Accounts From a File", {"Update Accounts From a Tab-delimited File (*.KVI)",
                                                                   "Update Accounts From a Comma-delimited File (*.CSV)"});
        if (how >= 0)
            f->shell.commands().run(cmd::UpdateFromTabFile + how);
    });
    c.add(cmd::UpdateFromTabFile, [f] { f->importAccountData(false); }, G::Guarded);
    c.add(cmd::UpdateFromCsvFile, [f] { f->importAccountData(true); }, G::Guarded);
    c.add(cmd::ExportAccountResults, [f] {
        const int how = f->choose("Export Accounts to a File", {"Export Results To a Tab-delimited File (*.KVE)",
                                                                 "Export Results To a Comma-delimited File (*.CSV)"});
        // Index 0 gives ExportTabFile (446) and index 1 gives ExportCsvFile (447).
        if (how >= 0)
            f->shell.commands().run(cmd::ExportTabFile + how);
    });
    // The export commands are registered Free, so they run even while the guard holds.
    c.add(cmd::ExportTabFile, [f] { f->exportAccountResults(false); });
    c.add(cmd::ExportCsvFile, [f] { f->exportAccountResults(true); });
}

} // namespace ovalune::app
