// The main window driven as a user would, without a display: start-up, tabs, recent files, the save
// question, guarded commands.
#include "app/qt/file_chooser.h"
#include "app/shell/commands.h"
#include "app/shell/main_window.h"
#include "app/shell/shell_rules.h"
#include "core/model/file_util.h"
#include "core/model/preferences.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

using namespace ovalune;
using namespace ovalune::app;

namespace {

std::filesystem::path path(const QTemporaryDir& d) { return std::filesystem::path(d.path().toStdString()); }

struct Fixture {
    explicit Fixture(const std::filesystem::path& dir) : window(dir, {}, &prompt, &files) {
        window.choose = [this](const QString& title, const QStringList&) {
            chooserTitles << title;
            return choice;
        };
    }
    int choice = 0; // "Create New Accounts From a Tab-delimited File", with the file dialog cancelled
    QStringList chooserTitles;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window;
};

void addAccounts(Scenario& s, int n) {
    for (int i = 0; i < n; ++i) {
        s.accounts.records[s.accountCount()].name.set("Account " + std::to_string(i));
        s.add_account_id();
    }
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstStartSeedsTheExamples() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        for (int n = 1; n <= 6; ++n)
            QVERIFY(QFile::exists(dir.filePath(QString("EXAMPLE%1.RET").arg(n))));
        QVERIFY(f.window.windowTitle().startsWith("Ovalune -- Pro - "));
        QVERIFY(f.window.windowTitle().endsWith("EXAMPLE6.RET"));
        QCOMPARE(f.window.recentFiles()[0], std::string("EXAMPLE1.RET"));
        QVERIFY(f.window.scenario().event_count > 0);
        QCOMPARE(f.window.currentTab(), 0);
        QCOMPARE(f.window.tabLabels().value(0), QString("K&&V Software"));
        QVERIFY(f.prompt.calls.empty());
    }

    void aMissingLastScenarioLeavesAnEmptyOne() {
        QTemporaryDir dir;
        writeTextAtomically(path(dir) / "finance.dat",
                            "gone.ret\n  2.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00 0\n");
        Fixture f(path(dir));
        f.window.startUp();
        QCOMPARE(f.window.windowTitle(), QString("Ovalune -- Pro - tmp01.ret"));
        QCOMPARE(f.window.scenario().event_count, 0);
        QVERIFY(f.prompt.calls.empty());
    }

    void accountTabLabelsFollowTheAccountCount() {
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
        f.window.dispatch(cmd::New);
        addAccounts(f.window.scenario(), 11);
        f.window.scenarioEdited();
        const QStringList labels = f.window.tabLabels();
        QCOMPARE(labels.size(), 11);
        QCOMPARE(labels[9], QString("Accounts 1-10"));
        QCOMPARE(labels[10], QString("Account 11"));
    }

    void aStoredPositionOffScreenOpensAtTenTen() {
        QTemporaryDir dir;
        LayoutBlock l;
        l.window_left = 5;
        l.window_top = 400;
        l.window_width = 700;
        l.window_height = 520;
        QVERIFY(writeLayoutFile(path(dir) / "prefinf.dat", l));
        Fixture f(path(dir));
        f.window.startUp();
        QCOMPARE(f.window.pos(), QPoint(10, 10));
    }

    void tabsSwitchAndTheWelcomeBecomesTheSummary() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabResults);
        QCOMPARE(f.window.currentTab(), 3);
        QVERIFY(f.window.welcomeDone());
        QVERIFY(f.window.schedule().rowCount() > 0);
        f.window.selectTab(TabWelcome);
        QCOMPARE(f.window.tabLabels().value(0), QString("Summary"));
    }

    void aStaleScenarioIsProjectedWhenResultsAreShown() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.selectTab(TabResults);
        const int before = f.window.schedule().rowCount();
        Scenario& s = f.window.scenario();
        const int slot = s.append_event();
        s.events[slot].kind = EventKind::Deposit;
        s.events[slot].start_age = s.header.start_age;
        s.events[slot].end_age = s.header.start_age + 3;
        s.events[slot].amount = 1000;
        s.events[slot].account_id = s.accounts.records[0].account_id;
        s.events[slot].description.set("Extra saving");
        f.window.scenarioEdited();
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
        f.files.names = {a};
        f.window.dispatch(cmd::Open);
        QCOMPARE(QString::fromStdString(f.window.recentFiles()[0]), a);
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
        for (QAction* act : f.window.findChildren<QAction*>())
            if (act->data().toInt() == cmd::Recent1)
                first = act;
        QVERIFY(first);
        QCOMPARE(first->text(), "(1) " + dir.filePath("example3.ret"));
    }

    void cancelAtTheSaveQuestionKeepsEverything() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.scenario().scenarioModified = true;
        const auto before = f.window.scenario().event_count;
        f.prompt.setNextAnswer(Answer::Cancel);
        f.window.dispatch(cmd::New);
        QCOMPARE(f.window.scenario().event_count, before);
        QCOMPARE(f.prompt.calls.back().caption, std::string("K&V Ovalune -- Pro"));

        f.prompt.setNextAnswer(Answer::Cancel);
        QCloseEvent close;
        QApplication::sendEvent(&f.window, &close);
        QVERIFY(!close.isAccepted());
        QVERIFY(!QFile::exists(dir.filePath("prefinf.dat")));
        QVERIFY(f.window.scenario().scenarioModified);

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
        QDialog tool;
        tool.show();
        f.window.registerTool(&tool);
        f.files.names = {dir.filePath("copy.ret")};
        f.window.dispatch(cmd::SaveAs);
        QVERIFY(!QFile::exists(dir.filePath("copy.ret")));
        QVERIFY(f.files.titles.isEmpty());
        f.window.selectTab(TabAccounts);
        QCOMPARE(f.window.currentTab(), 0);
        tool.close();
        f.window.dispatch(cmd::SaveAs);
        QVERIFY(QFile::exists(dir.filePath("copy.ret")));
    }

    void unavailableCommandsAreDisabledNotSilent() {
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        for (int c : {cmd::Save, cmd::Open, cmd::New, cmd::Exit, cmd::Run, cmd::ExportAccountResults})
            QVERIFY2(f.window.action(c)->isEnabled(), qPrintable(QString::number(c)));
        for (QAction* a : f.window.findChildren<QAction*>()) {
            if (!a->isEnabled())
                QVERIFY2(!a->text().isEmpty(), "a disabled command keeps its text");
        }
    }

    void screenshots() {
        const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set OVALUNE_SCREENSHOTS=DIR to write screenshots");
        QTemporaryDir dir;
        Fixture f(path(dir));
        f.window.startUp();
        f.window.resize(900, 640);
        f.window.show();
        for (int t = 0; t < f.window.tabLabels().size(); ++t) {
            f.window.selectTab(t);
            QApplication::processEvents();
            f.window.grab().save(QString("%1/main-tab%2.png").arg(QString::fromUtf8(out)).arg(t));
        }
        f.window.selectTab(TabWelcome);
        QApplication::processEvents();
        f.window.grab().save(QString("%1/main-summary.png").arg(QString::fromUtf8(out)));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
