// The plan analysis and compare windows over example scenarios: the figures shown are the core's for
// the same settings, Cancel leaves nothing shown as complete, the comparison opened by its command
// shows one curve per file and runs its plans into the core's table, an opened run is a whole
// projection, the percentiles export, and both windows fit a 640x480 screen.
#include "app/analysis/analysis_charts.h"
#include "app/analysis/analysis_commands.h"
#include "app/analysis/analysis_window.h"
#include "app/analysis/compare_window.h"
#include "app/analysis/run_window.h"
#include "app/frame/commands.h"
#include "app/frame/help_topics.h"
#include "app/frame/shell_rules.h"
#include "app/graphs/chart_widget.h"
#include "app/graphs/run_charts.h"
#include "app/qt/text.h"
#include "core/analysis/analysis_text.h"
#include "core/analysis/compare_table.h"
#include "core/analysis/key_figures.h"
#include "core/model/file_util.h"
#include "core/model/install_paths.h"
#include "core/model/scenario_file.h"
#include "core/text/format.h"
#include "test_shell.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QtTest>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Looks up EXAMPLE<n>.RET starting from the test executable's directory. openExample treats an
// empty path as not found.
std::filesystem::path example(int n) {
    return findDataFile(QCoreApplication::applicationDirPath().toStdString(), "EXAMPLE" + std::to_string(n) + ".RET");
}

// A shell holding example `n` as if opened from its file.
void openExample(TestShell& shell, int n) {
    const std::filesystem::path file = example(n);
    QVERIFY2(!file.empty(), "the example scenarios are built beside the tests");
    // Read problems are reported through the shell's recording prompt. A QVERIFY failure here
    // returns only from this helper, so the calling test goes on and shows the failure as well.
    QVERIFY(read_scenario(shell.scenario_, file, shell.prompt_));
    // The summary is recomputed after reading, as the comparison test also does for its own copies
    // before running the core.
    shell.scenario_.recompute_summary();
}

// Returns the whole file as a string. A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The spy exists only from this call on, so an end signalled before the spy was made is not
// counted. wait() runs the event loop until the signal arrives or the time limit passes, and
// returns false on timeout.
bool waitForEnd(AnalysisWindow& w, int ms) {
    QSignalSpy ended(&w, &AnalysisWindow::analysisEnded);
    return ended.count() > 0 || ended.wait(ms);
}

// A cell that holds no item reads as an empty string, so a missing cell fails a comparison rather
// than crashing.
QString cell(QTableWidget* t, int row, int column) {
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

// Today's date as the core's Date, so the core's key figures are projected from the same day the
// test runs.
Date todayNow() {
    const QDate d = QDate::currentDate();
    return Date{d.year(), d.month(), d.day()};
}

// Finds a row by its vertical header title and returns -1 if there is none. cell() then finds no
// item, and the comparison fails on an empty string.
int rowOf(QTableWidget* t, const QString& title) {
    for (int row = 0; row < t->rowCount(); ++row)
        if (t->verticalHeaderItem(row) && t->verticalHeaderItem(row)->text() == title)
            return row;
    return -1;
}

// The window's table is the core's, less its "Scenario" row, which heads the columns.
void checkTable(const CompareWindow& w, const std::vector<CompareLine>& lines) {
    // lines must hold at least the heading line. Table row k is core line k + 1, and the column
    // headings come from the first line's cells.
    QTableWidget* t = w.widgets().figuresTable;
    QCOMPARE(t->rowCount(), static_cast<int>(lines.size()) - 1);
    for (std::size_t k = 0; k < lines[0].cells.size(); ++k)
        QCOMPARE(t->horizontalHeaderItem(static_cast<int>(k))->text(), QString::fromStdString(lines[0].cells[k]));
    for (int row = 0; row < t->rowCount(); ++row) {
        const CompareLine& l = lines[static_cast<std::size_t>(row) + 1];
        QCOMPARE(t->verticalHeaderItem(row)->text(), QString::fromUtf8(l.label.c_str()));
        for (std::size_t k = 0; k < l.cells.size(); ++k)
            QCOMPARE(cell(t, row, static_cast<int>(k)), QString::fromUtf8(l.cells[k].c_str()));
    }
}

// Example `n` opened from its file, with the analysis commands registered over a main window.
struct WithCommands {
    // The commands are registered with main as the parent window, so the windows they open are
    // later found with main.findChild. The scenario path is set to the example's file.
    explicit WithCommands(int n) {
        openExample(shell, n);
        shell.scenario_.scenarioPath = example(n).string();
        registerAnalysisCommands(shell.commands_, shell, &main);
    }
    TestShell shell;
    // Members are destroyed in reverse order, so main and the windows under it go before shell.
    QWidget main;
};

// Opens both windows over EXAMPLE4 and checks each against a 640x480 screen less a window frame and a
// task bar.
void checkFitsSmallScreen(const QString& where) {
    WithCommands opened(4);
    TestShell& shell = opened.shell;
    QWidget& main = opened.main;
    // Each name queued in files_ answers the next file chooser. Here the compare command takes
    // EXAMPLE2 as the second scenario.
    shell.files_.names << QString::fromStdString(example(2).string());
    shell.commands_.run(cmd::CompareScenarios);
    shell.commands_.run(cmd::PlanAnalysis);
    auto* analysis = main.findChild<AnalysisWindow*>();
    auto* compare = main.findChild<CompareWindow*>();
    QVERIFY(analysis && compare);
    // 640x480 less a window frame and a task bar.
    const QSize small(620, 440);
    auto fits = [&](QWidget* w, const QString& what) {
        QApplication::processEvents();
        const QRect avail = w->screen()->availableGeometry();
        // First, the window must have opened wholly inside the screen's available area at its own
        // size.
        QVERIFY2(avail.contains(w->frameGeometry()),
                 qPrintable(QString("%1 at %2,%3 %4x%5 on %6x%7").arg(what).arg(w->x()).arg(w->y())
                                .arg(w->width()).arg(w->height()).arg(avail.width()).arg(avail.height())));
        const QSize before = w->size();
        // Second, it must shrink to 620x440. A minimum size larger than that would keep it wider
        // or taller, and the next check fails.
        w->resize(small);
        QApplication::processEvents();
        QVERIFY2(w->width() <= small.width() && w->height() <= small.height(),
                 qPrintable(QString("%1 keeps %2x%3").arg(what).arg(w->width()).arg(w->height())));
        // Every field, button and text shown is whole: inside the window, or inside a part that scrolls,
        // and never squeezed below what it needs.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                                 qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QLineEdit*>(c) ||
                                 qobject_cast<CurvesView*>(c) || qobject_cast<HistogramView*>(c);
            auto* label = qobject_cast<QLabel*>(c);
            auto* button = qobject_cast<QAbstractButton*>(c);
            // Hidden widgets, widgets that are neither controls nor labels, and buttons with no
            // text are skipped.
            if (!c->isVisibleTo(w) || !(control || label) || (button && button->text().isEmpty()))
                continue;
            if (qobject_cast<QAbstractSpinBox*>(c->parentWidget()) || qobject_cast<QComboBox*>(c->parentWidget()))
                continue; // a part of a field
            bool scrolls = false;
            // A widget counts as scrolling if any ancestor below the window is a scroll area,
            // since such a widget may lie outside the window's rectangle.
            for (QWidget* p = c->parentWidget(); p && p != w; p = p->parentWidget())
                scrolls = scrolls || qobject_cast<QAbstractScrollArea*>(p);
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            // What the layout must give it: its set least size, else the least it says it needs.
            const QSize need = label && label->wordWrap() ? QSize(0, label->heightForWidth(c->width()))
                               : c->minimumSize().isEmpty() ? c->minimumSizeHint()
                                                            : c->minimumSize();
            QVERIFY2((scrolls || w->rect().contains(r)) && c->width() >= need.width() && c->height() >= need.height(),
                     qPrintable(QString("%1: %2 \"%3\" at %4,%5 %6x%7 needs %8x%9").arg(what, c->metaObject()->className())
                                    .arg(label ? label->text().left(30) : QString()).arg(r.x()).arg(r.y())
                                    .arg(r.width()).arg(r.height()).arg(need.width()).arg(need.height())));
        }
        // A scroll area's content may be taller than its view but not wider, since a cut at the
        // side would hide part of each row.
        for (QScrollArea* area : w->findChildren<QScrollArea*>()) {
            if (area->isVisibleTo(w) && area->widget())
                QVERIFY2(area->widget()->width() <= area->viewport()->width(),
                         qPrintable(QString("%1: a scrolling part is cut at the side").arg(what)));
        }
        // Restores the earlier size so the next mode or state is judged from the window's own
        // layout.
        w->resize(before);
    };
    // Each mode in turn, so the layout of every mode is checked at the small size.
    for (int mode = 0; mode < analysis->widgets().modeBox->count(); ++mode) {
        analysis->widgets().modeBox->setCurrentIndex(mode);
        fits(analysis, QString("the analysis window in mode %1 %2").arg(mode).arg(where));
    }
    // The figures of a run hold the longest texts.
    QVERIFY(analysis->run());
    QVERIFY(waitForEnd(*analysis, 60000));
    fits(analysis, QString("the analysis window with figures %1").arg(where));
    fits(compare, QString("the compare window %1").arg(where));
}

} // namespace

class TestAnalysisWindows : public QObject {
    Q_OBJECT
private slots:
    // The window runs first. Then the core runs with the options read from the same controls, and
    // the two results must match field for field. A fixed seed makes this repeatable even with two
    // threads.
    void figuresAreTheCoresForTheSameSettings() {
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        w.show();
        struct Case {
            int mode;
            int runs;
        } cases[] = {{0, 200}, {1, 200}, {2, 0}};
        for (const Case& c : cases) {
            w.widgets().modeBox->setCurrentIndex(c.mode);
            if (c.runs)
                w.widgets().runsBox->setValue(c.runs);
            w.widgets().seedEdit->setText("77");
            w.widgets().threadsBox->setValue(2);
            const std::optional<AnalysisOptions> o = w.options();
            QVERIFY(o);
            QVERIFY(w.run());
            QVERIFY(w.running());
            QVERIFY(waitForEnd(w, 60000));
            QVERIFY(!w.running());
            QVERIFY2(w.result(),
                     qPrintable(QString("mode %1: %2").arg(c.mode).arg(w.widgets().statusLabel->text())));
            QVERIFY(shell.prompt_.calls.empty());
            // Progress reached the whole.
            QCOMPARE(w.widgets().progressBar->value(), w.widgets().progressBar->maximum());
            QCOMPARE(w.widgets().progressBar->maximum(), w.result()->runs);

            // A separate prompt keeps the core's messages apart from the shell's, whose calls must
            // stay empty.
            RecordingPrompt prompt;
            const std::optional<AnalysisResult> core = runAnalysis(shell.scenario(), *o, prompt);
            QVERIFY(core);
            const AnalysisResult& shown = *w.result();
            QCOMPARE(shown.runs, core->runs);
            QCOMPARE(shown.successes, core->successes);
            QVERIFY(shown.net_worth_bands == core->net_worth_bands);
            QVERIFY(shown.failure_ages == core->failure_ages);
            QCOMPARE(w.widgets().rateLabel->text(), QString::fromUtf8(successRateText(*core).c_str()));
            QCOMPARE(w.widgets().definitionLabel->text(),
                     QString::fromStdString(successDefinition(core->end_age)));
            // The fan is drawn from the same figures, over the plan as it stands.
            const PlotView::Plot& fan = w.widgets().bandsView->plot();
            QCOMPARE(fan.bands.size(), std::size_t{2});
            QCOMPARE(fan.lines.size(), std::size_t{2});
            QCOMPARE(fan.x.size(), core->ages.size());
            // The last age's index; the core result must have at least one age.
            const std::size_t last = core->ages.size() - 1;
            QCOMPARE(fan.bands[0].low[last], static_cast<double>(core->net_worth_bands[last][0]));
            QCOMPARE(fan.bands[1].high[last], static_cast<double>(core->net_worth_bands[last][3]));
            QCOMPARE(fan.lines[0].y[last], static_cast<double>(core->net_worth_bands[last][2]));
            QCOMPARE(fan.lines[1].y[last], static_cast<double>(core->planned_net_worth[last]));
            QVERIFY(fan.lines[1].dashed);
            // The share still funded ends on the success rate.
            QCOMPARE(w.widgets().fundedView->plot().lines[0].y.back(), core->successRate() * 100.0);
            QCOMPARE(w.widgets().histogramView->counts(), core->failure_ages);
            QCOMPARE(w.widgets().causesTable->rowCount(), static_cast<int>(core->failure_causes.size()));
            QCOMPARE(w.widgets().attributionTable->rowCount(), static_cast<int>(core->attribution.size()));
            // The start-years table is visible only in mode 2.
            QCOMPARE(!w.widgets().startYearsTable->isHidden(), c.mode == 2);
            if (c.mode == 2) {
                QVERIFY2(w.widgets().sourceLabel->text().contains("Damodaran"),
                         qPrintable(w.widgets().sourceLabel->text()));
                // Every start year, worst first.
                QCOMPARE(w.widgets().startYearsTable->rowCount(), core->runs);
                QCOMPARE(cell(w.widgets().startYearsTable, 0, 0),
                         QString::number(core->worstStartYears(1)[0].year));
            }
        }
    }

    // A historical analysis replays history's inflation unless the box is cleared, and says which it used.
    void historicalSequencesFollowHistoricalInflationByDefault() {
        // Mode 2 starts with the inflation box checked. Each setting is carried into the options,
        // and the status line ends by naming the inflation used.
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        w.widgets().modeBox->setCurrentIndex(2);
        QVERIFY(w.widgets().inflationBox->isChecked());
        for (const bool history : {true, false}) {
            w.widgets().inflationBox->setChecked(history);
            QCOMPARE(w.options()->historical_inflation, history);
            QVERIFY(w.run());
            QVERIFY(waitForEnd(w, 60000));
            const QString said = history ? ", historical inflation." : ", the plan's inflation.";
            QVERIFY2(w.widgets().statusLabel->text().endsWith(said),
                     qPrintable(w.widgets().statusLabel->text()));
        }
    }

    // A chart's title says what dollars its amounts are in; on a narrow chart it wraps rather than lose
    // its ends.
    void aChartTitleIsNeverCut() {
        // Width 260 leaves the plot span from 60 to 246, only 186 pixels. The title cannot fit on
        // one line there, so it wraps and the rectangle is taller than one line.
        const QString title = "Net worth by age over 61 start years, in each year's own dollars";
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        for (const int width : {260, 480, 640, 1200}) {
            const int left = 60, right = width - 14;
            const QRect at = titleRect(fm, title, left, right, width);
            const QRect needs = fm.boundingRect(at, kTitleFlags, title);
            QVERIFY2(at.left() >= 0 && at.right() < width, qPrintable(QString::number(width)));
            QVERIFY2(needs.width() <= at.width() && needs.height() <= at.height(),
                     qPrintable(QString::number(width)));
            // Centred over the plot when it fits there, as before; else across the whole width.
            QCOMPARE(at.left() == left, fm.horizontalAdvance(title) <= right - left);
            if (width == 260)
                QVERIFY(at.height() > fm.height());
        }
    }

    // EXAMPLE2 has no account with a random range, so the window shows "No rate", and neither
    // bands nor a funded line are drawn.
    void runsThatCannotVaryShowNoRate() {
        TestShell shell;
        openExample(shell, 2);
        AnalysisWindow w(shell);
        w.widgets().runsBox->setValue(100);
        QVERIFY(w.run());
        QVERIFY(waitForEnd(w, 60000));
        QVERIFY(w.result());
        QCOMPARE(w.widgets().rateLabel->text(), QString("No rate"));
        QVERIFY(w.widgets().rateDetail->text().startsWith(
            "No account has a random range, so every run is the plan as "
            "entered: it lasts through age 92."));
        QCOMPARE(w.widgets().bandsView->plot().bands.size(), std::size_t{0});
        QVERIFY(w.widgets().fundedView->plot().lines.empty());
    }

    // 300 runs with seed 5 give at least one failure, so a worst run exists. Opening it must
    // reproduce that run: the same verdict and failure age, and the same ending net worth.
    void anOpenedRunIsThatRunOfTheAnalysis() {
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        w.widgets().runsBox->setValue(300);
        w.widgets().seedEdit->setText("5");
        QVERIFY(w.run());
        QVERIFY(waitForEnd(w, 60000));
        const AnalysisResult& r = *w.result();
        QVERIFY(r.successes < r.runs);
        w.widgets().openWorstButton->click();
        auto* opened = w.findChild<RunWindow*>();
        QVERIFY(opened);
        const int worst = r.runsWorstFirst()[0];
        const RunOutcome& kept = r.run_outcomes[static_cast<std::size_t>(worst)];
        const RunVerdict v = judgeRun(opened->results());
        QCOMPARE(v.success, false);
        QCOMPARE(v.failure_age, kept.verdict.failure_age);
        const float ending = opened->results().year_results[r.ages.size() - 1][col_net_worth];
        // memcmp compares the float's bytes, so the reproduced ending must match bit for bit, not
        // just compare equal.
        QVERIFY(std::memcmp(&ending, &kept.ending_net_worth, sizeof ending) == 0);
        QVERIFY(opened->widgets().verdictLabel->text().startsWith(
            QString("This run failed: the money ran out at age %1.")
                .arg(static_cast<int>(kept.verdict.failure_age))));
        QVERIFY(opened->scheduleText().contains("Financial Events:"));
        // A whole projection: the Results list of its lines, opened at the age the money ran out ...
        QAbstractItemView* list = opened->widgets().resultsList;
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), static_cast<int>(opened->schedule().lines().size()));
        const int at = list->currentIndex().row();
        QVERIFY(at >= 0);
        // The list opens on the line for the failure age, and that line starts with the age
        // followed by ".0 ".
        QVERIFY2(latin1(opened->schedule().lines()[static_cast<std::size_t>(at)]).trimmed().startsWith(
                     QString("%1.0 ").arg(static_cast<int>(kept.verdict.failure_age))),
                 qPrintable(latin1(opened->schedule().lines()[static_cast<std::size_t>(at)])));
        // ... and every chart kind the graph tabs offer, drawn from this run.
        auto* charts = qobject_cast<RunCharts*>(opened->widgets().runCharts);
        QVERIFY(charts);
        // The chart has one row per result row, from 0 through last_row.
        QCOMPARE(charts->chart()->data().rows.size(),
                 static_cast<std::size_t>(opened->results().last_row + 1));
        // Six fixed chart kinds, followed by one entry per account.
        const QStringList kinds = QStringList{"Summary", "Net Worth", "Incoming/Outgoing", "Incoming", "Outgoing",
                                              "Groups"} +
                                  accountTabLabels(shell.scenario().accountCount());
        QCOMPARE(charts->kindBox()->count(), static_cast<int>(kinds.size()));
        for (int k = 0; k < kinds.size(); ++k)
            QCOMPARE(charts->kindBox()->itemText(k), kinds[k]);
        QCOMPARE(charts->chart()->view().graphKind, graphs::GraphKind::NetWorth);
        charts->kindBox()->setCurrentIndex(kinds.indexOf("Incoming"));
        QCOMPARE(charts->chart()->view().graphKind, graphs::GraphKind::Incoming);
        charts->kindBox()->setCurrentIndex(kinds.indexOf("Summary"));
        QVERIFY(charts->chart()->view().summary);
        QVERIFY(shell.prompt_.calls.empty());
    }

    void screenshots() {
        // Without the variable the case is skipped, so ordinary runs write no images.
        const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set OVALUNE_SCREENSHOTS=DIR to write screenshots");
        const QString dir = QString::fromLocal8Bit(out);
        // EXAMPLE4 in modes 0 and 2, and EXAMPLE2 in mode 0.
        for (const auto& [n, mode] : {std::pair{4, 0}, std::pair{4, 2}, std::pair{2, 0}}) {
            TestShell shell;
            openExample(shell, n);
                AnalysisWindow w(shell);
                w.widgets().modeBox->setCurrentIndex(mode);
                w.widgets().runsBox->setValue(2000);
                w.show();
                const QString stem = QString("%1/analysis-example%2-mode%3").arg(dir).arg(n).arg(mode);
                // In mode 2, the window is also saved before the run.
                if (mode == 2) {
                    QCoreApplication::processEvents();
                    w.grab().save(stem + "-before.png");
            }
            QVERIFY(w.run());
            QVERIFY(waitForEnd(w, 120000));
            // One image per tab, after the tab is switched and painted.
            for (int tab = 0; tab < w.widgets().tabs->count(); ++tab) {
                w.widgets().tabs->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                w.grab().save(QString("%1-tab%2.png").arg(stem).arg(tab));
            }
            if (n == 4 && mode == 0) {
                w.widgets().openWorstButton->click();
                auto* opened = w.findChild<RunWindow*>();
                QVERIFY(opened);
                QCoreApplication::processEvents();
                opened->grab().save(stem + "-worst-run.png");
            }
        }
    }

    // The maximum run count and a single thread make the analysis last long enough to cancel
    // partway. Waiting for progress above 0 shows the event loop keeps working during the run.
    void cancelLeavesNoFiguresAndTheWindowUsable() {
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        w.show();
        w.widgets().runsBox->setValue(kMaxAnalysisRuns);
        w.widgets().threadsBox->setValue(1);
        QVERIFY(w.run());
        QVERIFY(!w.widgets().runButton->isEnabled());
        QVERIFY(w.widgets().cancelButton->isEnabled());
        // The window answers while the runs go on: the bar moves.
        QTRY_VERIFY_WITH_TIMEOUT(w.widgets().progressBar->value() > 0, 30000);
        QVERIFY(w.running());
        w.widgets().cancelButton->click();
        QVERIFY(waitForEnd(w, 30000));
        // After Cancel, no result is kept, and the rate, fan, attribution table and export all
        // stay empty or disabled.
        QVERIFY(!w.result());
        QCOMPARE(w.widgets().rateLabel->text(), QString("-"));
        QVERIFY(w.widgets().bandsView->plot().x.empty());
        QCOMPARE(w.widgets().attributionTable->rowCount(), 0);
        QVERIFY(!w.widgets().exportButton->isEnabled());
        QVERIFY2(w.widgets().statusLabel->text().contains("cancelled"),
                 qPrintable(w.widgets().statusLabel->text()));
        QVERIFY(shell.prompt_.calls.empty());
        // Usable again: a small analysis runs to the end.
        QVERIFY(w.widgets().runButton->isEnabled());
        // A second, short run on the same window must complete, with exactly 50 runs.
        w.widgets().runsBox->setValue(50);
        w.widgets().runButton->click();
        QVERIFY(waitForEnd(w, 30000));
        QVERIFY(w.result());
        QCOMPARE(w.result()->runs, 50);
    }

    // The window is made on the heap so it can be closed and then deleted explicitly. running() is
    // already false right after close(), so closing stops the runs before it returns.
    void closingDuringARunStopsIt() {
        TestShell shell;
        openExample(shell, 4);
        auto* w = new AnalysisWindow(shell);
        w->show();
        w->widgets().runsBox->setValue(kMaxAnalysisRuns);
        QVERIFY(w->run());
        QTRY_VERIFY_WITH_TIMEOUT(w->widgets().progressBar->value() > 0, 30000);
        w->close();
        QVERIFY(!w->running());
        delete w;
    }

    // A seed that is not a whole number is refused with a message, and nothing runs. Then, in mode
    // 2, an entry in the first row's combo box is refused under the "ANALYSIS ERROR" caption.
    void aRefusedSettingIsSaidAndNothingRuns() {
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        w.widgets().seedEdit->setText("12x");
        QVERIFY(!w.run());
        QCOMPARE(shell.shownTexts(), std::vector<std::string>{"The seed must be a whole number."});
        w.widgets().seedEdit->setText("3");
        w.widgets().modeBox->setCurrentIndex(2);
        auto* box = qobject_cast<QComboBox*>(w.widgets().classTable->cellWidget(0, 1));
        QVERIFY(box);
        box->setCurrentText("mix:120");
        QVERIFY(!w.run());
        QVERIFY(!w.running());
        QCOMPARE(shell.prompt_.calls.back().caption, std::string("ANALYSIS ERROR"));
    }

    // The queued name answers the export chooser. The file holds a header line and one line per
    // age, so it has ages.size() + 1 newlines.
    void exportWritesThePercentiles() {
        QTemporaryDir dir;
        TestShell shell;
        openExample(shell, 4);
        AnalysisWindow w(shell);
        w.widgets().runsBox->setValue(200);
        QVERIFY(w.run());
        QVERIFY(waitForEnd(w, 60000));
        QVERIFY(w.widgets().exportButton->isEnabled());
        const QString out = dir.filePath("bands.csv");
        shell.files_.names << out;
        w.widgets().exportButton->click();
        const std::string text = readFile(out.toStdString());
        QCOMPARE(text, percentilesCsv(*w.result()));
        QVERIFY(text.starts_with("age,p5,p25,p50,p75,p95\n"));
        QCOMPARE(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), w.result()->ages.size() + 1);
        // Exporting onto that file again asks once, and No keeps it.
        QVERIFY(writeTextAtomically(out.toStdString(), "kept"));
        shell.files_.names << out;
        shell.prompt_.setNextAnswer(Answer::No);
        w.widgets().exportButton->click();
        QCOMPARE(shell.shownTexts(), std::vector<std::string>{out.toStdString() + " exists - Overwrite anyway?"});
        QCOMPARE(readFile(out.toStdString()), std::string("kept"));
        shell.prompt_.calls.clear();
        // A cancelled chooser writes nothing and says nothing.
        w.widgets().exportButton->click();
        QVERIFY(shell.prompt_.calls.empty());

        // Each run's rates: what the core writes for the plan and settings analysed.
        QVERIFY(w.widgets().ratesButton->isEnabled());
        const QString ratesOut = dir.filePath("rates.csv");
        shell.files_.names << ratesOut;
        w.widgets().ratesButton->click();
        std::string expected;
        RecordingPrompt quiet;
        QVERIFY(writeDrawnRates(shell.scenario(), *w.options(), [&](std::string_view p) { expected += p; }, quiet));
        QCOMPARE(readFile(ratesOut.toStdString()), expected);
        QVERIFY(expected.starts_with("run,age,"));
        QVERIFY(shell.prompt_.calls.empty());
    }

    // The command opens a chooser titled "Add a Scenario to Compare" for a second file. The opened
    // EXAMPLE1 and the chosen EXAMPLE3 become two entries, named on the chart by their file names.
    void compareShowsOneCurvePerFileWithTheCoresKeyFigures() {
        WithCommands opened(1);
        TestShell& shell = opened.shell;
        QWidget& main = opened.main;
        shell.files_.names << QString::fromStdString(example(3).string());
        shell.commands_.run(cmd::CompareScenarios);
        auto* w = main.findChild<CompareWindow*>();
        QVERIFY(w);
        QCOMPARE(shell.files_.titles, QStringList{"Add a Scenario to Compare"});
        QCOMPARE(w->entries().size(), std::size_t{2});
        const graphs::GraphData& chart = w->widgets().chart->data();
        QCOMPARE(chart.account_names, (std::vector<std::string>{"EXAMPLE1.RET", "EXAMPLE3.RET"}));
        QCOMPARE(chart.curves_title, std::string("NET WORTH"));

        QTableWidget* t = w->widgets().figuresTable;
        QCOMPARE(t->columnCount(), 2);
        // Every key figure is in view: no row runs past the table's bottom edge.
        QVERIFY2(t->verticalHeader()->length() <= t->viewport()->height(),
                 qPrintable(QString("%1 > %2").arg(t->verticalHeader()->length()).arg(t->viewport()->height())));
        // Before a Run: the core's key figures of each plan as projected, and no rate yet.
        std::vector<ComparedPlan> core;
        // Before any Run, the core's figures come from projectKeyFigures, with no analysis and no
        // solved figure.
        for (int n : {1, 3}) {
            Scenario s;
            QVERIFY(read_scenario(s, example(n), shell.prompt_));
            RecordingPrompt prompt;
            const std::optional<KeyFigures> k = projectKeyFigures(s, todayNow(), prompt);
            QVERIFY(k);
            core.push_back(ComparedPlan{QString("EXAMPLE%1.RET").arg(n).toStdString(), *k, std::nullopt,
                                        hasSpending(s), std::nullopt});
        }
        checkTable(*w, compareLines(core, CompareSettings{}));
        QCOMPARE(cell(t, rowOf(t, "Success rate"), 0), QString("not analysed"));

        // A third file comes through Add; the command raises the open window rather than a second one.
        shell.files_.names << QString::fromStdString(example(5).string());
        w->widgets().addButton->click();
        QCOMPARE(t->columnCount(), 3);
        shell.commands_.run(cmd::CompareScenarios);
        QCOMPARE(main.findChildren<CompareWindow*>().size(), qsizetype{1});
        // Selecting a cell in column 2 chooses the third file, and Remove takes it out.
        t->setCurrentCell(0, 2);
        w->widgets().removeButton->click();
        QCOMPARE(t->columnCount(), 2);
        QVERIFY(shell.prompt_.calls.empty());
    }

    // Run analyses every plan with the top row's settings, on the same draws, and the table is the core's
    // table of the same files and settings: the one `ovalune-cli compare` prints.
    void runAnalysesThePlansAsTheCommandLineDoes() {
        // Fixed runs, seed, today's dollars and a solve target of 80 make the core's comparePlan
        // reproduce the window's figures. The Add button stays disabled while the comparison runs.
        WithCommands opened(4);
        TestShell& shell = opened.shell;
        QWidget& main = opened.main;
        shell.files_.names << QString::fromStdString(example(1).string());
        shell.commands_.run(cmd::CompareScenarios);
        auto* w = main.findChild<CompareWindow*>();
        QVERIFY(w);
        w->widgets().runsBox->setValue(150);
        w->widgets().seedEdit->setText("3");
        w->widgets().todaysBox->setChecked(true);
        w->widgets().solveBox->setChecked(true);
        w->widgets().targetBox->setValue(80);
        const std::optional<CompareSettings> c = w->settings();
        QVERIFY(c);
        QCOMPARE(c->solve_target, std::optional<double>(80));
        QSignalSpy ended(w, &CompareWindow::comparisonEnded);
        QVERIFY(w->run());
        QVERIFY(w->running());
        QVERIFY(!w->widgets().addButton->isEnabled());
        QVERIFY(ended.wait(120000));
        QVERIFY(!w->running());
        QVERIFY(shell.prompt_.calls.empty());
        QCOMPARE(w->widgets().progressBar->value(), w->widgets().progressBar->maximum());
        std::vector<ComparedPlan> core;
        for (int n : {4, 1}) {
            Scenario s;
            QVERIFY(read_scenario(s, example(n), shell.prompt_));
            s.recompute_summary();
            RecordingPrompt prompt;
            std::optional<ComparedPlan> p =
                comparePlan(s, QString("EXAMPLE%1.RET").arg(n).toStdString(), *c, todayNow(), prompt);
            QVERIFY(p);
            core.push_back(std::move(*p));
        }
        checkTable(*w, compareLines(core, *c));
        QTableWidget* t = w->widgets().figuresTable;
        QVERIFY(cell(t, rowOf(t, "Success rate"), 0).contains('%'));
        // The "Success rate of" row names the method, the run count and the seed used.
        QCOMPARE(cell(t, rowOf(t, "Success rate of"), 1), QString("random per account, 150 runs, seed 3"));
        QVERIFY(cell(t, rowOf(t, "Amounts"), 0).startsWith("today's dollars"));

        // A cancelled Run leaves the figures as they were.
        w->widgets().seedEdit->setText("4");
        QVERIFY(w->run());
        w->widgets().cancelButton->click();
        QVERIFY(ended.wait(120000));
        checkTable(*w, compareLines(core, *c));
        QVERIFY(shell.prompt_.calls.empty());
    }

    // A person on a small screen can still reach every setting, button and text: on a 640x480 screen
    // each window opens wholly on it and nothing in it is cut, at the usual font and at a large one.
    void theWindowsFitASmallScreen() {
        // Checks the usual point size and then 12 points. The usual font is restored afterwards so
        // later cases see it; a failed check inside the helper returns only from the helper, so
        // the restore still runs.
        const QFont usual = QApplication::font();
        for (const int points : {usual.pointSize(), 12}) {
            QFont font = usual;
            font.setPointSize(points);
            QApplication::setFont(font);
            checkFitsSmallScreen(QString("at %1 points").arg(points));
        }
        QApplication::setFont(usual);
    }

    // Both help pages must state the success rule and name the historical data source.
    void theWindowsHaveHelpPages() {
        for (int context : {help_context::PlanAnalysis, help_context::CompareScenarios}) {
            const HelpTopic* t = findHelpTopic(context);
            QVERIFY(t);
            const QString html = helpTopicHtml(t->file);
            QVERIFY(html.contains(kSuccessRule));
            QVERIFY(html.contains("Damodaran"));
        }
    }
};

QTEST_MAIN(TestAnalysisWindows)
#include "test_analysis_windows.moc"
