// The scenario document: what New, Open and Save As tell the windows, and a kept pane that follows the
// document's edits instead of being found and refilled by the main window.
#include "app/editors/accounts_pane.h"
#include "app/frame/scenario_document.h"
#include "app/window/tab_panes.h"
#include "test_shell.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ovalune;
using namespace ovalune::app;

namespace {

void addAccount(Scenario& s, const char* name) {
    s.accounts.records[s.accountCount()].name.set(name);
    s.addAccountId();
}

// The order the document's signals came in, one letter each.
struct SignalLog {
    explicit SignalLog(ScenarioDocument& d) {
        QObject::connect(&d, &ScenarioDocument::aboutToBeReplaced, [this] { order += 'a'; });
        QObject::connect(&d, &ScenarioDocument::replaced, [this] { order += 'r'; });
        QObject::connect(&d, &ScenarioDocument::saved, [this] { order += 's'; });
        QObject::connect(&d, &ScenarioDocument::changed, [this] { order += 'c'; });
        QObject::connect(&d, &ScenarioDocument::fileChanged, [this] { order += 'f'; });
    }
    std::string order;
};

} // namespace

class TestScenarioDocument : public QObject {
    Q_OBJECT
private slots:
    // Windows close what holds the old scenario before it changes, and show the new one after.
    void replacingTellsBeforeAndAfter() {
        QTemporaryDir dir;
        const std::filesystem::path work(dir.path().toStdString());
        RecordingPrompt prompt;
        ScenarioDocument d(work, prompt, 1);
        d.startFresh();
        addAccount(d.scenario(), "Savings");
        SignalLog log(d);

        const std::string file = (work / "PLAN.RET").string();
        QVERIFY(d.saveAs(file, 800));
        QCOMPARE(log.order, std::string("sfar"));
        QCOMPARE(d.recentFiles()[0], file);

        log.order.clear();
        d.scenario() = Scenario{};
        QCOMPARE(d.open(file), ScenarioDocument::Opened::Read);
        QCOMPARE(log.order, std::string("afr"));
        QCOMPARE(d.scenario().accountCount(), 1);
        QVERIFY(!d.scenario().scenarioModified);

        // A file that is not there is told, and nothing is replaced.
        log.order.clear();
        QCOMPARE(d.open((work / "GONE.RET").string()), ScenarioDocument::Opened::Not);
        QCOMPARE(log.order, std::string());
        QCOMPARE(prompt.calls.back().caption, std::string("FILE ERROR"));
        QCOMPARE(d.scenario().accountCount(), 1);

        log.order.clear();
        QVERIFY(d.create());
        QCOMPARE(log.order, std::string("afr"));
        QCOMPARE(d.scenario().accountCount(), 0);
        QVERIFY(d.scenario().resultsStale);

        log.order.clear();
        d.edited();
        QCOMPARE(log.order, std::string("c"));
        QVERIFY(d.scenario().scenarioModified && d.scenario().resultsStale);
    }

    // The accounts list on screen shows an edit at once; a kept one out of sight catches up when shown.
    void aKeptPaneFollowsTheDocument() {
        TestShell shell;
        QWidget host;
        graphs::GraphViewState view;
        AccountSort sort;
        const TabPane made = createTabPane(TabAccounts, {shell, &host, &host, view, sort, true});
        auto* pane = qobject_cast<AccountsPane*>(made.widget);
        QVERIFY(pane && made.kept && !made.graph && made.shownAgain);
        pane->show();
        QCOMPARE(pane->widgets().countField->text().trimmed(), QString("0"));

        addAccount(shell.scenario_, "Savings");
        shell.scenarioEdited();
        QCOMPARE(pane->widgets().countField->text().trimmed(), QString("1"));

        pane->hide();
        addAccount(shell.scenario_, "House");
        shell.scenarioEdited();
        QCOMPARE(pane->widgets().countField->text().trimmed(), QString("1"));
        made.shownAgain();
        QCOMPARE(pane->widgets().countField->text().trimmed(), QString("2"));
    }
};

QTEST_MAIN(TestScenarioDocument)
#include "test_scenario_document.moc"
