// What can the plan spend, in the analysis window: the answer shown is the core's for the same settings,
// the curve holds every step, Cancel shows no answer, and applying it asks first and changes the plan only
// on Yes; today's dollars reach the analysis' options.
#include "app/analysis/analysis_window.h"
#include "app/analysis/compare_window.h"
#include "app/analysis/spending_panel.h"
#include "core/model/install_paths.h"
#include "core/model/scenario_file.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Finds EXAMPLEn.RET through findDataFile, starting from the test executable's directory, and
// reads it into the shell's own scenario, with any messages going to the shell's recording prompt.
// The summary is recomputed after the read so it matches the loaded events. A failed check records
// the failure and returns from this helper only.
void openExample(TestShell& shell, int n) {
    const std::filesystem::path file =
        findDataFile(QCoreApplication::applicationDirPath().toStdString(), "EXAMPLE" + std::to_string(n) + ".RET");
    QVERIFY2(!file.empty(), "the example scenarios are built beside the tests");
    QVERIFY(read_scenario(shell.scenario_, file, shell.prompt_));
    shell.scenario_.recompute_summary();
}

bool waitForEnd(SpendingPanel& p, int ms) {
    // The spy sees only emissions made after it is created; wait() runs the event loop for up to
    // ms milliseconds and returns true at the first emission.
    QSignalSpy ended(&p, &SpendingPanel::solveEnded);
    return ended.count() > 0 || ended.wait(ms);
}

// Amounts of the Withdrawal events among the first eventCount() entries, in event order, so two
// calls can be compared element by element.
std::vector<float> withdrawals(const Scenario& s) {
    std::vector<float> out;
    for (int i = 0; i < s.eventCount(); ++i)
        if (s.events[static_cast<std::size_t>(i)].kind == EventKind::Withdrawal)
            out.push_back(s.events[static_cast<std::size_t>(i)].amount);
    return out;
}

} // namespace

class TestSpendingPanel : public QObject {
    Q_OBJECT
private slots:
    void theAnswerIsTheCoresAndApplyingItAsksFirst() {
        TestShell shell;
        openExample(shell, 4);
        shell.scenario_.scenarioPath = "EXAMPLE4.RET";
        AnalysisWindow w(shell);
        // The run count and seed are set on the analysis window, whose options() the core call
        // below is also given.
        w.widgets().runsBox->setValue(300);
        w.widgets().seedEdit->setText("4");
        SpendingPanel* p = w.spendingPanel();
        QVERIFY(p);
        // A target of 80 corresponds to the 0.8 passed to solveSpending below.
        p->widgets().targetBox->setValue(80);
        QVERIFY(p->solve());
        QVERIFY(!p->widgets().solveButton->isEnabled());
        QVERIFY(waitForEnd(*p, 120000));
        QVERIFY(p->solution());

        RecordingPrompt quiet;
        // A separate prompt keeps the core's own messages out of shell.prompt_.calls, which the
        // apply checks read.
        const std::optional<SpendingSolution> core = solveSpending(shell.scenario_, *w.options(), 0.8, quiet);
        QVERIFY(core);
        QCOMPARE(p->solution()->multiplier, core->multiplier);
        QCOMPARE(p->solution()->curve, core->curve);
        QCOMPARE(p->widgets().curveView->solution()->curve.size(), core->curve.size());
        // The multiplier is printed with three decimals, so 1.2345 would show as "Spending
        // multiplier: 1.235".
        QVERIFY(p->widgets().answerText->toPlainText().contains(
            QString("Spending multiplier: %1").arg(core->multiplier, 0, 'f', 3)));
        QVERIFY(p->widgets().applyButton->isEnabled());

        // No leaves the plan as it was; Yes scales every withdrawal and marks the plan changed.
        const std::vector<float> before = withdrawals(shell.scenario_);
        // On No, apply() returns false, the withdrawals stay as they were, scenarioEdited is not
        // called, and the last prompt carries the apply caption.
        shell.prompt_.setNextAnswer(Answer::No);
        QVERIFY(!p->apply());
        QCOMPARE(withdrawals(shell.scenario_), before);
        QCOMPARE(shell.edited, 0);
        QCOMPARE(shell.prompt_.calls.back().caption, std::string(kApplySpendingCaption));
        // On Yes, scenarioEdited runs exactly once, and in TestShell that also sets resultsStale.
        shell.prompt_.setNextAnswer(Answer::Yes);
        QVERIFY(p->apply());
        QCOMPARE(shell.edited, 1);
        QVERIFY(shell.scenario_.resultsStale);
        const std::vector<float> after = withdrawals(shell.scenario_);
        QCOMPARE(after.size(), before.size());
        // Each amount is scaled in double and then narrowed to float, so 1000 at a multiplier of
        // 1.25 becomes 1250.
        for (std::size_t k = 0; k < after.size(); ++k)
            QCOMPARE(after[k], static_cast<float>(static_cast<double>(before[k]) * core->multiplier));
        QVERIFY(!p->widgets().applyButton->isEnabled());
    }

    void cancelShowsNoAnswer() {
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        // Cancel is called at once after a solve of 20000 runs has started.
        w.widgets().runsBox->setValue(20000);
        SpendingPanel* p = w.spendingPanel();
        QVERIFY(p->solve());
        p->cancel();
        QVERIFY(waitForEnd(*p, 120000));
        // After a cancel there is no solution, Solve is enabled again, Apply stays disabled and no
        // message was shown.
        QVERIFY(!p->solution());
        QVERIFY(p->widgets().solveButton->isEnabled());
        QVERIFY(!p->widgets().applyButton->isEnabled());
        QVERIFY(shell.prompt_.calls.empty());
    }

    void todaysDollarsReachTheOptions() {
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        QVERIFY(!w.options()->todays_dollars);
        // The checkbox writes the option straight away; no run is needed.
        w.widgets().todaysDollarsBox->setChecked(true);
        QVERIFY(w.options()->todays_dollars);
    }

    void screenshots() {
        // Without a target directory the test is skipped; with one, it writes three PNG files into
        // it.
        const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set OVALUNE_SCREENSHOTS=DIR to write screenshots");
        TestShell shell;
        openExample(shell, 4);
        shell.scenario_.scenarioPath = "EXAMPLE4.RET";
        AnalysisWindow w(shell);
        w.widgets().runsBox->setValue(2000);
        w.widgets().todaysDollarsBox->setChecked(true);
        w.show();
        QVERIFY(w.run());
        // The spy is created after run() returns and waits up to two minutes for the analysis to
        // end.
        QSignalSpy ended(&w, &AnalysisWindow::analysisEnded);
        QVERIFY(ended.wait(120000));
        w.widgets().tabs->setCurrentIndex(0);
        // Pending paint and layout events are handled so that grab() captures the finished tab.
        QCoreApplication::processEvents();
        w.grab().save(QString::fromLocal8Bit(out) + "/analysis-todays-dollars.png");
        w.widgets().tabs->setCurrentWidget(w.spendingPanel());
        QVERIFY(w.spendingPanel()->solve());
        QVERIFY(waitForEnd(*w.spendingPanel(), 120000));
        QCoreApplication::processEvents();
        w.grab().save(QString::fromLocal8Bit(out) + "/spending-panel.png");
        CompareWindow compare(shell);
        compare.widgets().runsBox->setValue(2000);
        // The compare window is run with its solve box checked, so its image shows the multiplier.
        compare.widgets().solveBox->setChecked(true);
        compare.show();
        QSignalSpy compared(&compare, &CompareWindow::comparisonEnded);
        QVERIFY(compare.run());
        QVERIFY(compared.wait(120000));
        QCoreApplication::processEvents();
        compare.grab().save(QString::fromLocal8Bit(out) + "/compare-with-multiplier.png");
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test; the moc include
// is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestSpendingPanel)
#include "test_spending_panel.moc"
