// The main window driven as a user would, without a display: start-up, tabs, recent files, the save
// question, guarded commands.
#include "app/editors/accounts_pane.h"
#include "app/qt/file_chooser.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "app/frame/shell_rules.h"
#include "core/model/account_list.h"
#include "core/model/file_util.h"
#include "core/model/preferences.h"
#include "core/model/scenario_file.h"

#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Converts the temporary directory's Qt path into a std::filesystem::path through toStdString,
// which encodes UTF-8, so the core model functions that take filesystem paths can be pointed at
// the same directory.
std::filesystem::path path(const QTemporaryDir& d) { return std::filesystem::path(d.path().toStdString()); }

// Holds a MainWindow together with the prompt and file chooser whose addresses it receives.
// Members are built in declaration order, so prompt and files exist before the window's
// constructor takes their addresses. They are destroyed in reverse, so the window goes first and
// never outlives them.
struct Fixture {
    // The dir argument becomes the window's working directory, where startUp looks for and writes
    // its files. The switches default to an empty set, as for a plain start.
    explicit Fixture(const std::filesystem::path& dir, StartupSwitches switches = {})
        : window(dir, std::move(switches), &prompt, &files) {
        // Replaces the window's choice question with a lambda that logs each title in
        // chooserTitles and returns choice. The list of options is ignored. Because choice is read
        // at call time, a test sets it just before the dispatch that asks.
        window.choose = [this](const QString& title, const QStringList&) {
            chooserTitles << title;
            return choice;
        };
    }
    // Later tests assign this between dispatches. Only the value current when the window asks is
    // used.
    int choice = 0; // "Create New Accounts From a Tab-delimited File", with the file dialog cancelled
    // Titles of the choice questions in the order they were asked. An empty list proves a command
    // asked nothing.
    QStringList chooserTitles;
    // Records each message shown with its text and caption. setNextAnswer scripts the reply to the
    // next question.
    RecordingPrompt prompt;
    // names holds the paths handed back to the file dialogs. titles records each dialog title.
    ScriptedFileChooser files;
    MainWindow window;
};

// Appends n accounts named "Account 0" to "Account n-1". Each name is written into the record at
// the current accountCount() before addAccountId is called. Each pass therefore fills the next
// free slot, provided addAccountId raises the count.
void addAccounts(Scenario& s, int n) {
    for (int i = 0; i < n; ++i) {
        s.accounts.records[s.accountCount()].name.set("Account " + std::to_string(i));
        s.addAccountId();
    }
}

} // namespace

// Each private slot is one QtTest case, run in declaration order. Every case makes its own
// QTemporaryDir and Fixture, so no case sees another's files or window.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Starting in an empty working directory is a first start: the six examples are written and
    // the last of them, EXAMPLE6, is the one opened.
    void firstStartSeedsTheExamples() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        // Each of EXAMPLE1.RET to EXAMPLE6.RET must exist in the temporary directory after
        // startUp.
        for (int n = 1; n <= 6; ++n)
            QVERIFY(QFile::exists(dir.filePath(QString("EXAMPLE%1.RET").arg(n))));
        QVERIFY(f.window.windowTitle().startsWith("Ovalune -- Pro - "));
        QVERIFY(f.window.windowTitle().endsWith("EXAMPLE6.RET"));
        // Seeded as bare names, the examples are listed where they are: in the working directory.
        QCOMPARE(QString::fromStdString(f.window.recentFiles()[0]), dir.filePath("EXAMPLE1.RET"));
        // A positive event count shows that a real example was read, not an empty scenario.
        QVERIFY(f.window.scenario().event_count > 0);
        QCOMPARE(f.window.currentTab(), 0);
        // The doubled ampersand is how Qt writes a literal & in tab text, since a single & would
        // mark a keyboard mnemonic.
        QCOMPARE(f.window.tabLabels().value(0), QString("K&&V Software"));
        // A first start that goes as planned shows no message at all.
        QVERIFY(f.prompt.calls.empty());
    }

    // The Reports menu lists the eight reports in their order, then the analysis; every report has its
    // handler, so none is shown disabled.
    void theReportsMenuListsEveryReport() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        // Stays null unless the menu bar has an entry whose text is exactly "&Reports", mnemonic
        // included. The QVERIFY below then fails instead of dereferencing null.
        QMenu* reports = nullptr;
        for (QAction* a : f.window.menuBar()->actions())
            if (a->text() == "&Reports")
                reports = a->menu();
        QVERIFY(reports);
        QStringList texts;
        for (QAction* a : reports->actions()) {
            // Separators are recorded as "-", so the expected list pins where the separator sits,
            // between the eighth report and the analysis.
            texts << (a->isSeparator() ? QString("-") : a->text());
            // The failure message names the action, so a disabled report is reported by its text.
            QVERIFY2(a->isSeparator() || a->isEnabled(), qPrintable(a->text()));
        }
        QCOMPARE(texts,
                 (QStringList{"Net Worth Report", "Incoming Report", "Outgoing Report", "Accounts Report",
                              "Group Report", "Incoming Events Report", "Outgoing Events Report",
                              "Accounts/Input/Output Report", "-", "Plan Analysis..."}));
    }

    // The tabs are filled before the window first shows; the bar must still get its height then, or the
    // welcome picture covers it and nothing but the menus leads on.
    void theTabBarShowsAboveTheWelcomeAtStart() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.show();
        // Waits until the window is really mapped, so layout has run and the sizes read below are
        // final.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        auto* bar = f.window.findChild<QTabBar*>();
        QVERIFY(bar);
        // The bar must have the height it asks for, not zero.
        QCOMPARE(bar->height(), bar->sizeHint().height());
        // Maps both widgets' top-left corners into window coordinates. The pane's top must be at
        // or below the bar's bottom edge, so the pane cannot lie over the bar.
        QVERIFY(f.window.currentPane()->mapTo(&f.window, QPoint()).y() >= bar->mapTo(&f.window, QPoint()).y() + bar->height());
    }

    void aMissingLastScenarioSaysSoAndLeavesAnEmptyOne() {
        QTemporaryDir dir;
        // The first line of finance.dat names the last scenario, gone.ret, which does not exist in
        // the directory.
        writeTextAtomically(path(dir) / "finance.dat",
                            "gone.ret\n  2.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00 0\n");
        Fixture f(path(dir));
        f.window.startUp();
        // With the named file missing, startUp falls back to a fresh scenario called tmp01.ret in
        // the working directory.
        QCOMPARE(f.window.windowTitle(), QString("Ovalune -- Pro - ") + dir.filePath("tmp01.ret"));
        QCOMPARE(f.window.scenario().event_count, 0);
        // Exactly one message is shown: the open error. No save question or other message follows
        // it.
        QCOMPARE(f.prompt.calls.size(), std::size_t(1));
        QCOMPARE(f.prompt.calls[0].text, "Cannot open " + dir.filePath("gone.ret").toStdString());
        QCOMPARE(f.prompt.calls[0].caption, std::string("FILE ERROR"));
    }

    void accountTabLabelsFollowTheAccountCount() {
        // Each case pairs an account count with the account tab labels expected. Full groups of
        // ten read "Accounts a-b". A lone leftover account reads "Account n", while a partial
        // group reads as a range, for example 15 giving "Accounts 11-15". Zero accounts give no
        // account tab.
        struct {
            int accounts;
            QStringList labels;
        } cases[] = {
            {0, {}},
            {10, {"Accounts 1-10"}},
            {11, {"Accounts 1-10", "Account 11"}},
            {15, {"Accounts 1-10", "Accounts 11-15"}},
            {50, {"Accounts 1-10", "Accounts 11-20", "Accounts 21-30", "Accounts 31-40", "Accounts 41-50"}},
        };
        for (const auto& c : cases)
            QCOMPARE(accountTabLabels(c.accounts), c.labels);

        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        // New with choice 0 and no file name scripted leaves an empty scenario to fill, with no
        // chooser file and no example accounts.
        f.window.dispatch(cmd::New);
        addAccounts(f.window.scenario(), 11);
        // Tells the window the scenario changed, so it rebuilds the tabs from the new account
        // count.
        f.window.scenarioEdited();
        const QStringList labels = f.window.tabLabels();
        // Eleven labels with the account tabs at indexes 9 and 10 mean the nine other tabs come
        // first and the account tabs follow them.
        QCOMPARE(labels.size(), 11);
        QCOMPARE(labels[9], QString("Accounts 1-10"));
        QCOMPARE(labels[10], QString("Account 11"));
    }

    void aStoredPositionOffScreenOpensAtTenTen() {
        QTemporaryDir dir;
        // A stored geometry at left 5, top 400, 700 by 520. startUp reads it from prefinf.dat.
        LayoutBlock l;
        l.window_left = 5;
        l.window_top = 400;
        l.window_width = 700;
        l.window_height = 520;
        QVERIFY(writeLayoutFile(path(dir) / "prefinf.dat", l));
        Fixture f(path(dir));
        f.window.startUp();
        // The window is placed at (10, 10) instead of the stored (5, 400).
        QCOMPARE(f.window.pos(), QPoint(10, 10));
    }

    void tabsSwitchAndTheWelcomeBecomesTheSummary() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabResults);
        // Selecting TabResults makes tab index 3 current.
        QCOMPARE(f.window.currentTab(), 3);
        // Visiting the results marks the welcome as done and fills the schedule.
        QVERIFY(f.window.welcomeDone());
        QVERIFY(f.window.schedule().rowCount() > 0);
        f.window.selectTab(TabWelcome);
        // Once the welcome is done, tab 0 is relabelled "Summary" in place of the company name.
        QCOMPARE(f.window.tabLabels().value(0), QString("Summary"));
    }

    void aStaleScenarioIsProjectedWhenResultsAreShown() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabResults);
        const int before = f.window.schedule().rowCount();
        Scenario& s = f.window.scenario();
        // Adds a deposit running from the scenario's start age to three years later, paid into the
        // first account.
        const int slot = s.appendEvent();
        s.events[slot].kind = EventKind::Deposit;
        s.events[slot].start_age = s.header.start_age;
        s.events[slot].end_age = s.header.start_age + 3;
        s.events[slot].amount = 1000;
        s.events[slot].account_id = s.accounts.records[0].account_id;
        s.events[slot].description.set("Extra saving");
        // Marks the scenario edited, which sets resultsStale.
        f.window.scenarioEdited();
        // Leaving Results and returning to it is what brings the projection up to date here. After
        // that the stale flag is clear and the extra deposit adds rows.
        f.window.selectTab(TabAccounts);
        f.window.selectTab(TabResults);
        QVERIFY(!s.resultsStale);
        QVERIFY(f.window.schedule().rowCount() > before);
    }

    void recentFilesMoveToTheTopIgnoringCase() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        const QString a = dir.filePath("EXAMPLE3.RET");
        // The next Open dialog returns this path.
        f.files.names = {a};
        f.window.dispatch(cmd::Open);
        QCOMPARE(QString::fromStdString(f.window.recentFiles()[0]), a);
        // A successful Open ends on the Scenario tab.
        QCOMPARE(f.window.currentTab(), int(TabScenario));
        // The same file with other letter cases is not listed twice.
        QFile::copy(dir.filePath("EXAMPLE3.RET"), dir.filePath("example3.ret"));
        f.files.names = {dir.filePath("example3.ret")};
        f.window.dispatch(cmd::Open);
        int found = 0;
        for (const std::string& r : f.window.recentFiles())
            found += QString::fromStdString(r).compare(a, Qt::CaseInsensitive) == 0;
        QCOMPARE(found, 1);
        const QAction* first = nullptr;
        // The recent-file actions carry their command number in data(). The loop keeps the one for
        // Recent1.
        for (QAction* act : f.window.findChildren<QAction*>())
            if (act->data().toInt() == cmd::Recent1)
                first = act;
        QVERIFY(first);
        // The first entry shows the newer spelling, prefixed "(1) ". Opening under another case
        // replaces the entry instead of adding one.
        QCOMPARE(first->text(), "(1) " + dir.filePath("example3.ret"));
    }

    void openingAMissingFileSaysSoAndKeepsTheScenario() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        const int events = f.window.scenario().event_count;
        const QString title = f.window.windowTitle();
        // Open is given a path with no file behind it.
        f.files.names = {dir.filePath("gone.ret")};
        f.window.dispatch(cmd::Open);
        QCOMPARE(f.prompt.calls.back().text, "Cannot open " + dir.filePath("gone.ret").toStdString());
        QCOMPARE(f.prompt.calls.back().caption, std::string("FILE ERROR"));
        // A failed open keeps the scenario and the title that were loaded before.
        QCOMPARE(f.window.scenario().event_count, events);
        QCOMPARE(f.window.windowTitle(), title);
    }

    void cancelAtTheSaveQuestionKeepsEverything() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        // Forcing the modified flag makes New and close ask the save question.
        f.window.scenario().scenarioModified = true;
        const auto before = f.window.scenario().event_count;
        // Cancel at the save question abandons New, so the loaded scenario stays.
        f.prompt.setNextAnswer(Answer::Cancel);
        f.window.dispatch(cmd::New);
        QCOMPARE(f.window.scenario().event_count, before);
        QCOMPARE(f.prompt.calls.back().caption, std::string("K&V Ovalune -- Pro"));

        f.prompt.setNextAnswer(Answer::Cancel);
        // The close event is sent directly, without showing the window. Cancel makes the window
        // ignore it.
        QCloseEvent close;
        QApplication::sendEvent(&f.window, &close);
        QVERIFY(!close.isAccepted());
        // Preferences are written only when a close goes ahead. A cancelled close leaves no
        // prefinf.dat and keeps the modified flag.
        QVERIFY(!QFile::exists(dir.filePath("prefinf.dat")));
        QVERIFY(f.window.scenario().scenarioModified);

        // No means close without saving. The event is accepted and prefinf.dat is written.
        f.prompt.setNextAnswer(Answer::No);
        QCloseEvent again;
        QApplication::sendEvent(&f.window, &again);
        QVERIFY(again.isAccepted());
        QVERIFY(QFile::exists(dir.filePath("prefinf.dat")));
    }

    void guardedCommandsWaitForAnOpenToolWindow() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        // A shown dialog registered as a tool makes the window hold back its guarded commands
        // while the dialog is open.
        QDialog tool;
        tool.show();
        f.window.registerTool(&tool);
        f.files.names = {dir.filePath("copy.ret")};
        // With the tool open, SaveAs neither asks for a name, so titles stays empty, nor writes a
        // file.
        f.window.dispatch(cmd::SaveAs);
        QVERIFY(!QFile::exists(dir.filePath("copy.ret")));
        QVERIFY(f.files.titles.isEmpty());
        f.window.selectTab(TabAccounts);
        // Tab switches are held back too, so tab 0 stays current.
        QCOMPARE(f.window.currentTab(), 0);
        tool.close();
        // Once the tool is closed, the same command asks for a name and writes copy.ret.
        f.window.dispatch(cmd::SaveAs);
        QVERIFY(QFile::exists(dir.filePath("copy.ret")));
    }

    void newWaitsForAnOpenToolWindowAndKeepsTheScenarioWhenItsCopyCannotBeWritten() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabScenario);
        const QString title = f.window.windowTitle();
        const int events = f.window.scenario().event_count;
        QVERIFY(events > 0);

        QDialog tool;
        tool.show();
        f.window.registerTool(&tool);
        // New is also held back: no choice is asked and the event count is unchanged.
        f.window.dispatch(cmd::New);
        QVERIFY(f.chooserTitles.isEmpty());
        QCOMPARE(f.window.scenario().event_count, events);
        tool.close();

        // A folder where the working copy goes: the copy cannot be written, whatever the counter says.
        for (int counter = 0; counter <= 99; ++counter)
            QVERIFY(QDir(dir.path()).mkpath(QString("temp%1").arg(counter) + "1.ret"));
        // With the tool closed, New asks "Create New Accounts" once. Then the copy fails, giving
        // the only message so far, a FILE ERROR.
        f.window.dispatch(cmd::New);
        QCOMPARE(f.chooserTitles, QStringList{"Create New Accounts"});
        QCOMPARE(f.prompt.calls.size(), std::size_t(1));
        QCOMPARE(f.prompt.calls[0].caption, std::string("FILE ERROR"));
        // The failed New leaves the title, the events, the Scenario tab and its pane as they were.
        QCOMPARE(f.window.windowTitle(), title);
        QCOMPARE(f.window.scenario().event_count, events);
        QCOMPARE(f.window.currentTab(), int(TabScenario));
        QVERIFY(f.window.currentPane());
    }

    void aRefusedReprojectionLeavesNoFiguresOfTheScenarioBeforeTheEdit() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabResults);
        QVERIFY(f.window.schedule().rowCount() > 0);
        QVERIFY(f.window.session().results().last_row >= 0);
        Scenario& s = f.window.scenario();
        // Keeps the real end age, so the second half can restore it.
        const float end = s.header.end_age;
        // An end age equal to the start age makes the projection refuse to run when Results is
        // entered.
        s.header.end_age = s.header.start_age;
        f.window.scenarioEdited();
        f.window.selectTab(TabScenario);
        f.window.selectTab(TabResults);
        // The refusal shows one START AGE ERROR and keeps the session stale. The schedule is
        // emptied and last_row falls below zero, so no figures from before the edit remain on
        // show.
        QCOMPARE(f.prompt.calls.size(), std::size_t(1));
        QCOMPARE(f.prompt.calls[0].caption, std::string("START AGE ERROR"));
        QVERIFY(f.window.session().stale());
        QCOMPARE(f.window.schedule().rowCount(), 0);
        QVERIFY(f.window.session().results().last_row < 0);

        // Restoring the end age and marking the edit lets the next visit to Results project again.
        s.header.end_age = end;
        f.window.scenarioEdited();
        f.window.selectTab(TabScenario);
        f.window.selectTab(TabResults);
        QVERIFY(!f.window.session().stale());
        QVERIFY(f.window.schedule().rowCount() > 0);
    }

    void unavailableCommandsAreDisabledNotSilent() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        // These commands must be enabled right after start. The failure message gives the command
        // number.
        for (int c : {cmd::Save, cmd::Open, cmd::New, cmd::Exit, cmd::Run, cmd::ExportAccountResults})
            QVERIFY2(f.window.action(c)->isEnabled(), qPrintable(QString::number(c)));
        // Any action that is disabled still carries its text, so the menu shows it greyed instead
        // of blank.
        for (QAction* a : f.window.findChildren<QAction*>()) {
            if (!a->isEnabled())
                QVERIFY2(!a->text().isEmpty(), "a disabled command keeps its text");
        }
    }

    void theTypicalUseAsFarAsTheseWindowsReach() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        Scenario& s = f.window.scenario();
        const int events = s.event_count;
        f.window.selectTab(TabScenario);
        QCOMPARE(f.window.currentTab(), int(TabScenario));
        // The event editors come later; the deposit is added the way an editor's OK adds it.
        const int slot = s.appendEvent();
        s.events[slot].kind = EventKind::Deposit;
        s.events[slot].start_age = 60;
        s.events[slot].end_age = 60;
        s.events[slot].one_time = 1;
        s.events[slot].amount = 25000;
        s.events[slot].account_id = s.accounts.records[0].account_id;
        s.events[slot].description.set("Inheritance");
        f.window.scenarioEdited();
        // One edit marks the scenario both modified, for the save question, and stale, for the
        // projection.
        QVERIFY(s.scenarioModified && s.resultsStale);
        f.window.selectTab(TabResults);
        QVERIFY(!s.resultsStale);
        bool listed = false;
        for (const std::string& line : f.window.schedule().lines())
            listed = listed || line.find("Inheritance - Deposit $25,000.00") != std::string::npos;
        QVERIFY(listed);
        // Save writes back to EXAMPLE6.RET, the file the first start opened, and clears the
        // modified flag.
        f.window.dispatch(cmd::Save);
        QVERIFY(!s.scenarioModified);
        Scenario saved;
        RecordingPrompt quiet;
        // Read back with its own prompt, so the fixture's message count is unaffected. The file
        // holds one more event than before.
        QVERIFY(read_scenario(saved, dir.filePath("EXAMPLE6.RET").toStdString(), quiet));
        QCOMPARE(saved.event_count, events + 1);
        // Exit asks only when something changed since the save.
        s.scenarioModified = true;
        f.prompt.setNextAnswer(Answer::No);
        const auto asked = f.prompt.calls.size();
        f.window.dispatch(cmd::Exit);
        QCOMPARE(f.prompt.calls.size(), asked + 1);
        QCOMPARE(f.prompt.calls.back().text, "Do you wish to save the file " + s.scenarioPath + "?");
        // Exit writes prefinf.dat and finance.dat. The first line of finance.dat names the
        // scenario that was open.
        QVERIFY(QFile::exists(dir.filePath("prefinf.dat")));
        std::vector<std::string> lines;
        QVERIFY(readTextLines(path(dir) / "finance.dat", lines, 10, 300));
        QCOMPARE(QString::fromStdString(lines[0]), dir.filePath("EXAMPLE6.RET"));
    }

    void aScenarioNamedOnTheCommandLineOpensAtStart() {
        QTemporaryDir work, launch;
        {
            // A first start in work, in its own scope, so its window is gone before the second
            // fixture starts there.
            Fixture seed(path(work));
            seed.window.startUp(); // a first start: the examples are seeded and EXAMPLE6 opens
        }
        // The plan lives outside the working directory, with a space in its name.
        QVERIFY(QFile::copy(work.filePath("EXAMPLE2.RET"), launch.filePath("My Plan.RET")));
        // Named relative to where the program was started, as a shell passes it.
        const QString previous = QDir::currentPath();
        // The relative name is resolved against the current directory while the arguments are
        // parsed. The directory is restored straight after, so the stored path is already
        // absolute, as the comparison below shows.
        QDir::setCurrent(launch.path());
        const StartupSwitches switches =
            StartupSwitches::fromArguments({"ovalune", "--workdir", work.path(), "My Plan.RET"});
        QDir::setCurrent(previous);
        const std::string plan = launch.filePath("My Plan.RET").toStdString();
        QCOMPARE(switches.scenarioFile, plan);

        // The working directory is work, while the plan is opened from launch.
        Fixture f(path(work), switches);
        f.window.startUp();
        QVERIFY(f.prompt.calls.empty());
        QCOMPARE(f.window.scenario().scenarioPath, plan);
        QCOMPARE(f.window.windowTitle(), "Ovalune -- Pro - " + QString::fromStdString(plan));
        QVERIFY(f.window.scenario().event_count > 0);
        // A row count above zero shows the plan was projected during startUp.
        QVERIFY(f.window.results().last_row > 0);
        QCOMPARE(f.window.recentFiles()[0], plan);
        // The next plain start reopens it.
        QCloseEvent close;
        // An unmodified scenario closes without a question. The close writes finance.dat with the
        // plan as its first line.
        QApplication::sendEvent(&f.window, &close);
        std::vector<std::string> lines;
        QVERIFY(readTextLines(path(work) / "finance.dat", lines, 10, 300));
        QCOMPARE(lines[0], plan);
    }

    void aScenarioNamedOnTheCommandLineThatCannotBeReadIsRefused() {
        struct {
            // Each row gives the file name, its contents or null for no file, the expected caption
            // and message text, and the scenario the window ends up with.
            const char* file;
            const char* bytes; // null: the file does not exist
            const char* caption;
            const char* text;  // after the path
            const char* opened; // what the window shows afterwards, in the working directory
        } cases[] = {
            {"gone.RET", nullptr, "FILE ERROR", "", "EXAMPLE6.RET"},
            {"short.RET", "too short for a header", "FILE WARNING", " doesn't seem to be a valid K&V Ovalune file.",
             "tmp01.ret"},
        };
        for (const auto& c : cases) {
            QTemporaryDir work, elsewhere;
            const QString file = elsewhere.filePath(c.file);
            // With bytes given, the file is created holding only those bytes. With null, nothing
            // is written and the path stays missing.
            if (c.bytes) {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(c.bytes);
            }
            Fixture f(path(work), StartupSwitches::fromArguments({"ovalune", file}));
            f.window.startUp();
            QCOMPARE(f.prompt.calls.size(), std::size_t(1));
            QCOMPARE(f.prompt.calls[0].caption, std::string(c.caption));
            // A missing file gives "Cannot open " plus the path. An unreadable file gives the path
            // followed by the case's text.
            const std::string expected = c.bytes ? file.toStdString() + c.text : "Cannot open " + file.toStdString();
            QCOMPARE(f.prompt.calls[0].text, expected);
            // A missing file falls back to the seeded EXAMPLE6.RET. A file that is there but
            // unreadable leaves a fresh tmp01.ret.
            QCOMPARE(QString::fromStdString(f.window.scenario().scenarioPath), work.filePath(c.opened));
            // A refused file is never added to the recent list.
            QVERIFY(std::find(f.window.recentFiles().begin(), f.window.recentFiles().end(), file.toStdString()) ==
                    f.window.recentFiles().end());
        }
    }

    void startUpSwitchesAreWordsOfTheCommandLineNotOfItsPaths() {
        struct {
            // Each case gives the arguments and the switches and file they must yield.
            QStringList arguments;
            bool idOn, darker, summary;
            QString file;
        } cases[] = {
            {{"ovalune", "xIDONx", "DARKER"}, true, true, false, ""},
            {{"ovalune", "/plans/SUMMARY-DARKER.RET"}, false, false, false, "/plans/SUMMARY-DARKER.RET"},
            {{"ovalune", "--workdir", "/tmp/IDON", "SUMMARY"}, false, false, true, ""},
            {{"ovalune", "DARKER", "/plans/a.ret", "/plans/b.ret"}, false, true, false, "/plans/a.ret"},
        };
        for (const auto& c : cases) {
            const StartupSwitches s = StartupSwitches::fromArguments(c.arguments);
            QCOMPARE(s.idOn, c.idOn);
            QCOMPARE(s.darker, c.darker);
            QCOMPARE(s.summary, c.summary);
            QCOMPARE(QString::fromStdString(s.scenarioFile), c.file);
        }
    }

    void lighterBandingRaisesEachByteByAThirdOfTheHeadroom() {
        // Headroom of (200, 220, 240) is 256-240 = 16, so each byte rises by (16-1)/3 = 5.
        QCOMPARE(bandColourFrom(QColor(200, 220, 240), true), QColor(205, 225, 245));
        // Without lighter banding the colour is returned unchanged.
        QCOMPARE(bandColourFrom(QColor(200, 220, 240), false), QColor(200, 220, 240));
        // A zero byte has a headroom of 256, which is 0 modulo 256: the colour stays.
        QCOMPARE(bandColourFrom(QColor(10, 0, 30), true), QColor(10, 0, 30));
        QCOMPARE(StartupSwitches::fromArguments({"ovalune", "xIDONx", "DARKER"}).idOn, true);
        // A lower-case "lighter" argument does not turn the lighter switch on.
        QCOMPARE(StartupSwitches::fromArguments({"ovalune", "lighter"}).lighter, false);
    }

    void darkerBandingDarkensTheBandsOfTheListOnScreen() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabAccounts);
        auto* pane = qobject_cast<AccountsPane*>(f.window.currentPane());
        QVERIFY(pane);
        // Reads the alternate row colour from the accounts table's palette, the colour of every
        // second row.
        auto band = [&] { return pane->widgets().table->palette().color(QPalette::AlternateBase); };
        const QColor plain = band();
        QVERIFY(pane->widgets().table->alternatingRowColors());
        // The first trigger darkens the bands to the window's bandColour(). The second trigger
        // restores the plain colour.
        f.window.action(cmd::DarkerBanding)->trigger();
        QVERIFY(band().lightness() < plain.lightness());
        QCOMPARE(band(), f.window.bandColour());
        f.window.action(cmd::DarkerBanding)->trigger();
        QCOMPARE(band(), plain);

        // Given at start, the switch darkens the bands from the first list on.
        QTemporaryDir dir2;
        Fixture dark(path(dir2), StartupSwitches::fromArguments({"ovalune", "DARKER"}));
        dark.window.startUp();
        dark.window.selectTab(TabAccounts);
        auto* darkPane = qobject_cast<AccountsPane*>(dark.window.currentPane());
        QVERIFY(darkPane);
        // band() still reads the first fixture's table, which is plain again here. Started with
        // DARKER, the new table's bands equal that plain colour darkened by QColor::darker(125).
        QCOMPARE(darkPane->widgets().table->palette().color(QPalette::AlternateBase), band().darker(125));
    }

    void aFullSizeScenarioReprojectsOnATabSwitch() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        Scenario& s = f.window.scenario();
        s.header.start_age = 21;
        s.header.end_age = 120;
        // Fills the account table to kMaxAccounts investment savings accounts, each starting at
        // 10000 with rate 5.
        while (s.accountCount() < kMaxAccounts) {
            Account& a = s.accounts.records[s.accountCount()];
            a.name.set("Account " + std::to_string(s.accountCount()));
            a.kind = static_cast<int16_t>(AccountKind::InvestmentSavings);
            a.initial_amount = 10000;
            a.initial_rate = 5;
            s.addAccountId();
        }
        // Fills the events to kMaxEvents. Odd slots are deposits and even slots withdrawals. Start
        // ages cycle through 21 to 80 via slot % 60, and each event runs 30 years. Accounts are
        // taken in turn, so slot 61 is a deposit from 22 to 52.
        while (s.event_count < kMaxEvents) {
            const int slot = s.appendEvent();
            ScenarioEvent& e = s.events[slot];
            e.kind = slot % 2 ? EventKind::Deposit : EventKind::Withdrawal;
            e.start_age = static_cast<float>(21 + slot % 60);
            e.end_age = e.start_age + 30;
            e.amount = 500;
            e.account_id = s.accounts.records[slot % kMaxAccounts].account_id;
            e.description.set("Event " + std::to_string(slot));
        }
        f.window.scenarioEdited();
        f.window.selectTab(TabAccounts);
        QElapsedTimer timer;
        // The timer covers only the tab switch that re-projects.
        timer.start();
        f.window.selectTab(TabResults);
        const qint64 ms = timer.elapsed();
        qInfo("tab switch with a full-size re-projection: %lld ms, %d schedule lines", ms,
              f.window.schedule().rowCount());
        // The time is told, not bounded; what must hold is that the switch re-projected the whole table.
        QVERIFY(f.window.schedule().rowCount() > 4000);
        QVERIFY(!f.window.session().stale());
        QVERIFY(f.prompt.calls.empty());
    }

    void accountFilesImportsAndExportsGoThroughTheirDialogs() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        Scenario& s = f.window.scenario();
        // The first account's name is kept, so the update file can refer to it.
        const std::string first = s.accounts.records[0].name.str();

        f.files.names = {dir.filePath("mine.acc")};
        f.window.dispatch(cmd::SaveAccounts);
        // SaveAccounts writes a file of this exact size to the chosen name, under the dialog title
        // "Write Accounts".
        QCOMPARE(QFileInfo(dir.filePath("mine.acc")).size(), qint64(6062));
        QCOMPARE(f.files.titles.back(), QString("Write Accounts"));

        // An update file naming the first account changes its amount; the question is answered Yes.
        QFile update(dir.filePath("update.kvi"));
        QVERIFY(update.open(QIODevice::WriteOnly));
        // One line holding a name, a tab and the new starting amount.
        update.write(QByteArray::fromStdString(first + "\t4321.00\n"));
        update.close();
        f.choice = 0; // tab-delimited
        f.files.names = {dir.filePath("update.kvi")};
        f.prompt.setNextAnswer(Answer::Yes);
        f.window.dispatch(cmd::ImportAccountData);
        // The import first asks how to update, then opens the tab-file dialog.
        QCOMPARE(f.chooserTitles.back(), QString("Update Accounts From a File"));
        QCOMPARE(f.files.titles.back(), QString("Update Accounts From a Tab File"));
        bool updated = false;
        // The update must reach an account with that name and the amount 4321.
        for (int i = 0; i < s.accountCount(); ++i)
            updated = updated || (s.accounts.records[i].name.str() == first &&
                                  s.accounts.records[i].initial_amount == 4321.0f);
        QVERIFY(updated);
        // Started from the welcome tab, the import projects again and shows the results.
        QVERIFY(s.scenarioModified);
        QCOMPARE(f.window.currentTab(), int(TabResults));

        // Reading the saved accounts back restores the old amounts.
        f.files.names = {dir.filePath("mine.acc")};
        // ReadAccounts loads the saved file, switches to the Accounts tab and brings back the
        // earlier amount.
        f.window.dispatch(cmd::ReadAccounts);
        QCOMPARE(f.window.currentTab(), int(TabAccounts));
        QVERIFY(s.accounts.records[0].initial_amount != 4321.0f);

        // The export writes a heading and one row per recorded age.
        f.choice = 1; // comma-delimited
        f.files.names = {dir.filePath("balances.csv")};
        f.window.dispatch(cmd::ExportAccountResults);
        std::vector<std::string> lines;
        QVERIFY(readTextLines(path(dir) / "balances.csv", lines, 1000, 2000));
        QVERIFY(lines.size() > 2);
        QVERIFY(QString::fromStdString(lines[0]).startsWith("Age,"));
        QVERIFY(f.window.schedule().rowCount() > 0);
    }

    void aProjectionLeavesTheAccountsListInItsOwnOrder() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        Scenario& s = f.window.scenario();
        auto shown = [&] {
            auto* pane = qobject_cast<AccountsPane*>(f.window.currentPane());
            QStringList l;
            for (int r = 0; pane && r < pane->widgets().table->model()->rowCount(); ++r)
                l << pane->widgets().table->model()->index(r, 0).data().toString();
            return l;
        };
        // Read in the reverse of their withdrawal order, as a file may hold them.
        sortAccounts(s, AccountSort{AccountSortColumn::Order, true});
        f.window.selectTab(TabAccounts);
        const QStringList asRead = shown();
        // A copy sorted ascending must differ from the shown order. Otherwise the test could not
        // tell the two orders apart.
        Scenario byOrder = s;
        sortAccounts(byOrder, AccountSort{AccountSortColumn::Order, false});
        bool differs = false;
        for (int i = 0; i < s.accountCount(); ++i)
            differs = differs || byOrder.accounts.records[std::size_t(i)].name.str() !=
                                     s.accounts.records[std::size_t(i)].name.str();
        QVERIFY2(differs, "the example must list its accounts other than in withdrawal order");

        // Never sorted, then sorted by amount, then by withdrawal order: a run and a return to the tab
        // leave each order as it was shown.
        for (int sorted = 0; sorted < 3; ++sorted) {
            auto* pane = qobject_cast<AccountsPane*>(f.window.currentPane());
            QVERIFY(pane);
            if (sorted == 1)
                pane->sortByColumn(int(AccountSortColumn::Amount));
            if (sorted == 2)
                pane->widgets().withdrawalOrderBox->setChecked(true);
            const QStringList before = shown();
            if (sorted == 0)
                QCOMPARE(before, asRead);
            // Invalidating the session makes the next visit to Results run a projection.
            f.window.session().invalidate();
            f.window.selectTab(TabResults);
            QVERIFY(!f.window.session().stale());
            f.window.selectTab(TabAccounts);
            // After the run and the return, the list shows the same order it showed before.
            QCOMPARE(shown(), before);
        }
    }

    void anImportSortsByTheOrderTheAccountsListShows() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        Scenario& s = f.window.scenario();
        f.window.selectTab(TabAccounts);
        auto* pane = qobject_cast<AccountsPane*>(f.window.currentPane());
        QVERIFY(pane);
        // Sorting the pane by amount. currentSort reports that order back.
        pane->sortByColumn(int(AccountSortColumn::Amount));
        const AccountSort bySum = pane->currentSort();
        QCOMPARE(bySum.column, AccountSortColumn::Amount);
        auto names = [](const Scenario& sc) {
            QStringList l;
            for (int i = 0; i < sc.accountCount(); ++i)
                l << QString::fromLatin1(sc.accounts.records[std::size_t(i)].name.str());
            return l;
        };
        Scenario byName = s;
        // A default AccountSort gives an order that must differ from the amount order, so the
        // import's result can only match one of them.
        sortAccounts(byName, AccountSort{});
        QVERIFY2(names(byName) != names(s), "the example must order differently by name and by amount");

        const std::string first = s.accounts.records[0].name.str();
        QFile update(dir.filePath("update.kvi"));
        QVERIFY(update.open(QIODevice::WriteOnly));
        update.write(QByteArray::fromStdString(first + "\t1.00\n"));
        update.close();
        f.choice = 0;
        f.files.names = {dir.filePath("update.kvi")};
        f.prompt.setNextAnswer(Answer::Yes);
        f.window.dispatch(cmd::ImportAccountData);
        // Started from the Accounts tab, the import ends there.
        QCOMPARE(f.window.currentTab(), int(TabAccounts));
        // The copy is taken after the import. Sorting it by amount must change nothing, so the
        // accounts already stand in the order the list shows.
        Scenario expected = s;
        sortAccounts(expected, bySum);
        QCOMPARE(names(s), names(expected));
        QVERIFY(names(s) != names(byName));
    }

    void anExportThatDoesNotHappenLeavesTheResultsAsTheyWere() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabResults);
        const std::vector<std::string> shown = f.window.schedule().lines();
        QVERIFY(shown.size() > 100);
        // A file that the overwrite case must leave holding only "kept".
        std::ofstream(path(dir) / "old.csv") << "kept\n";
        struct Case {
            // Each case gives a label for failure messages, the file to export to, and the answer
            // to the next question.
            const char* what;
            QString file;
            Answer answer;
        } cases[] = {
            {"No to the overwrite question", dir.filePath("old.csv"), Answer::No},
            {"a file that cannot be opened", dir.filePath("missing/new.csv"), Answer::Yes},
        };
        for (const Case& c : cases) {
            f.choice = 1;
            f.files.names = {c.file};
            f.prompt.setNextAnswer(c.answer);
            const auto asked = f.prompt.calls.size();
            f.window.dispatch(cmd::ExportAccountResults);
            // Each failed export shows at least one message. The schedule lines stay identical and
            // the results are not marked stale.
            QVERIFY2(f.prompt.calls.size() > asked, c.what);
            QVERIFY2(f.window.schedule().lines() == shown, c.what);
            QVERIFY2(!f.window.scenario().resultsStale, c.what);
        }
        std::vector<std::string> kept;
        QVERIFY(readTextLines(path(dir) / "old.csv", kept, 10, 100));
        // Answering No left the old file untouched.
        QCOMPARE(kept, std::vector<std::string>{"kept"});
    }

    void latin1NamesAreShownAsTheyAreStored() {
        QTemporaryDir dir;
        // The single byte after "Caf" is the Latin-1 é, so the name is not valid UTF-8.
        const std::string cafe = "Caf\xE9";
        const std::string named = (path(dir) / (cafe + ".RET")).string();
        {
            Fixture seed(path(dir));
            // A first start in dir, in its own scope, so the examples exist for the rest of the
            // case.
            seed.window.startUp(); // seeds the examples
            Scenario s;
            RecordingPrompt quiet;
            QVERIFY(read_scenario(s, dir.filePath("EXAMPLE1.RET").toStdString(), quiet));
            // Budget 0 gets the Latin-1 name, and the scenario is saved under the Latin-1 file
            // name.
            s.budgets[0].name.set(cafe);
            QVERIFY(save_scenario_as(s, named, quiet));
            StartFile sf;
            sf.recent[0] = named;
            // Writes the start file the next startUp reads, with the Latin-1 path as the first
            // recent entry.
            QVERIFY(write_start_file(sf, dir.filePath("EXAMPLE2.RET").toStdString(), 0, path(dir)));
        }
        Fixture f(path(dir));
        f.window.startUp();
        // The expected display reads each stored byte as a Latin-1 character.
        const QString shownName = QString::fromLatin1(named);
        bool listed = false;
        for (QAction* a : f.window.findChildren<QAction*>())
            listed = listed || (a->data().toInt() == cmd::Recent1 && a->text().endsWith(shownName));
        QVERIFY(listed);
        // Opening the first recent entry loads exactly the stored byte path, with no message.
        f.window.dispatch(cmd::Recent1);
        QCOMPARE(f.window.scenario().scenarioPath, named);
        QVERIFY(f.prompt.calls.empty());
        QVERIFY2(f.window.windowTitle().endsWith(shownName), qPrintable(f.window.windowTitle()));
        // These UTF-8 bytes spell the same é, so the budget action shows the stored Latin-1 name
        // as that character.
        QCOMPARE(f.window.action(cmd::Budget1)->text(), QString::fromUtf8("Caf\xC3\xA9"));
        // A name the file system no longer has is named in the message as it is stored.
        QVERIFY(std::filesystem::remove(named));
        f.window.dispatch(cmd::Recent1);
        QCOMPARE(f.prompt.calls.size(), std::size_t(1));
        QCOMPARE(f.prompt.calls[0].text, "Cannot open " + named);
    }

    void screenshots() {
        const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
        // Without the environment variable the case is skipped. Its value is the directory the
        // images go to.
        if (out.isEmpty())
            QSKIP("set OVALUNE_SCREENSHOTS=DIR to write screenshots");
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp(); // at the first-start size
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Saves one image per tab label, named main-tab and the tab index.
        for (int t = 0; t < f.window.tabLabels().size(); ++t) {
            f.window.selectTab(t);
            // Lets the switched tab lay out and paint before grab() captures the window.
            QApplication::processEvents();
            f.window.grab().save(QString("%1/main-tab%2.png").arg(QString::fromUtf8(out)).arg(t));
        }
        // The welcome tab was left after other tabs were visited, so it now shows the summary.
        f.window.selectTab(TabWelcome);
        QApplication::processEvents();
        f.window.grab().save(QString("%1/main-summary.png").arg(QString::fromUtf8(out)));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs every private slot. The
// moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
