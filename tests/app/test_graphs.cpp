// The graph tabs, the graph windows and Save Graphs, driven with the mouse and keys over the main
// window's projection of an example scenario (the last example: ages 58 to 95).
#include "app/graphs/chart_widget.h"
#include "app/graphs/graph_pane.h"
#include "app/graphs/graph_window.h"
#include "app/qt/file_chooser.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "core/engine/deflator.h"
#include "core/graphs/graph_interaction.h"
#include "core/graphs/plot_file.h"
#include "core/model/file_util.h"
#include "test_shell.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace ovalune;
using namespace ovalune::app;
using graphs::GraphKind;

namespace {

// Converts the temporary directory's Qt path to a std::filesystem path; each test builds its file
// names under it.
std::filesystem::path path(const QTemporaryDir& d) { return std::filesystem::path(d.path().toStdString()); }

// Reads the file through readFileCapped with a cap of 1 << 22 bytes (4,194,304) and ignores the
// call's result, so the tests compare only the text that comes back.
std::string fileText(const std::filesystem::path& p) {
    std::string s;
    readFileCapped(p, s, std::size_t{1} << 22);
    return s;
}

// Charts are checked through the draw operations they record rather than their pixels: true when
// any op is a Text op whose text equals the string exactly.
bool sceneHasText(const graphs::Scene& s, const std::string& text) {
    return std::any_of(s.ops.begin(), s.ops.end(), [&](const graphs::DrawOp& op) {
        return op.type == graphs::DrawOp::Type::Text && op.text == text;
    });
}

// Only visible top-level GraphWindows are counted. A test therefore reads "one window opened" or
// "none opened" from the size of this list.
QList<GraphWindow*> graphWindows() {
    QList<GraphWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<GraphWindow*>(w); g && g->isVisible())
            out << g;
    return out;
}

// Each test builds its own Fixture: a main window over a fresh temporary directory, with a
// recording prompt and a scripted file chooser that the tests inspect and feed.
struct Fixture {
    // dir, prompt and files are declared before window, so they are constructed before the
    // MainWindow constructor is given them. startUp runs before show, and the fixed 1000x700 size
    // gives every chart the same area.
    Fixture() : window(path(dir), {}, &prompt, &files) {
        window.startUp();
        window.resize(1000, 700);
        window.show();
    }
    // Graph windows are top-level and are not deleted with the main window, so each one still
    // visible is deleted here rather than being left open for the next test.
    ~Fixture() {
        for (GraphWindow* g : graphWindows())
            delete g;
    }
    // The chart of tab t, painted once so its geometry is known.
    ChartWidget* tab(int t) {
        // Returns null when the selected tab's pane is not a GraphTabPane. processEvents lets the
        // pane lay itself out first, and the single image() call paints it, so geometry() and
        // scene() are filled before the test reads them.
        window.selectTab(t);
        auto* pane = qobject_cast<GraphTabPane*>(window.currentPane());
        if (!pane)
            return nullptr;
        QCoreApplication::processEvents();
        pane->chart()->image();
        return pane->chart();
    }
    // The main window writes its plot file in its working directory under this name; Save Graphs
    // copies it, and graph windows read it.
    std::filesystem::path plotFile() const { return window.workdir() / graphs::kPlotFileName; }

    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window;
};

// The middle of row r's column, at height `fraction` of the plot.
QPoint at(const graphs::PlotFrame& p, int r, double fraction = 0.5) {
    return {p.plotLeft + r * p.columnWidth + p.columnWidth / 2,
            p.plotBottom - static_cast<int>(fraction * p.plotHeight)};
}

// Both edges are included, and a pixel counts only on an exact colour match. Antialiased shades of
// the colour are not counted.
int pixelsOf(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

class TestGraphs : public QObject {
    Q_OBJECT
private slots:
    void theNetWorthTabDrawsTheLastRun() {
        Fixture f;
        ChartWidget* c = f.tab(TabNetWorth);
        QVERIFY(c);
        // geometry(0) is the frame of the first chart, and it is known only because tab() has
        // already painted it once.
        const graphs::PlotFrame& p = c->geometry(0).plot;
        QVERIFY(p.plotWidth > 0 && p.plotHeight > 0);
        // When the chart is not zoomed, the view spans every data row. rowCount is a float, so the
        // row count is converted before the comparison.
        QCOMPARE(c->view().rowCount, float(c->data().rows.size()));
        // The net worth line in its series colour, inside the plot.
        const QRect plot(p.plotLeft, p.plotBottom - p.plotHeight, p.plotWidth, p.plotHeight);
        // More than half the plot's width in pure blue means the net worth line crosses most of
        // the plot and was not clipped away.
        QVERIFY(pixelsOf(c->image(), plot, QColor(0, 0, 255)) > p.plotWidth / 2);
        QVERIFY(sceneHasText(c->scene(), "Investment Accounts"));
    }

    void everyGraphTabAndTheSummaryShowAChart() {
        Fixture f;
        // Each tab from TabNetWorth to the last label is expected to hold a chart.
        for (int t = TabNetWorth; t < f.window.tabLabels().size(); ++t) {
            ChartWidget* c = f.tab(t);
            // The plan has no account groups: its Groups chart says so instead of drawing an empty axis.
            if (f.window.tabLabels()[t] == "Groups") {
                // drawn false means no axes were drawn; the chart carries only its message.
                QVERIFY(c && !c->geometry(0).drawn);
                QVERIFY(sceneHasText(c->scene(), "This plan has no account groups."));
                continue;
            }
            // The tab's label names the tab that failed.
            QVERIFY2(c && c->geometry(0).drawn, qPrintable(f.window.tabLabels()[t]));
        }
        ChartWidget* summary = f.tab(TabWelcome);
        QVERIFY(summary && summary->view().summary);
        // The summary on the Welcome tab holds several charts; charts 1 to 3 must each have been
        // given a plot.
        for (int chart = 1; chart <= 3; ++chart)
            QVERIFY(summary->geometry(chart).plot.plotWidth > 0);
        QVERIFY(sceneHasText(summary->scene(), "Investment Savings"));
    }

    void holdingTheButtonReadsTheValueUnderThePointer() {
        Fixture f;
        ChartWidget* c = f.tab(TabNetWorth);
        const graphs::ChartGeometry g = c->geometry(0);
        // The press lands on column 5, half way up, and the label stays up until the mouse is
        // released.
        QTest::mousePress(c, Qt::LeftButton, {}, at(g.plot, 5, 0.5));
        // Half way up the plot is half way along the value axis.
        const float half = g.scale.axisMin + 0.5f * g.scale.axisRange;
        QCOMPARE(c->labelShown(), std::vector<std::string>{graphs::readoutText(half)});
        // The same press also sets pieRow to the column under the pointer, which is the row a
        // double click would open as a pie.
        QCOMPARE(c->view().pieRow, 5);
        QTest::mouseRelease(c, Qt::LeftButton, {}, at(g.plot, 5, 0.5));
        QVERIFY(c->labelShown().empty());
    }

    void doubleClickOpensThePieOfThatAgeAndReturns() {
        Fixture f;
        ChartWidget* c = f.tab(TabNetWorth);
        // image() after the double click repaints the chart, so that geometry(0) describes the pie
        // rather than the line chart.
        QTest::mouseDClick(c, Qt::LeftButton, {}, at(c->geometry(0).plot, 10));
        c->image();
        QCOMPARE(c->view().graphKind, GraphKind::Pie);
        QCOMPARE(c->view().pieRow, 10);
        QVERIFY(c->geometry(0).pie);
        // The scenario's first row is age 58, so row 10 is 58 + 10 = 68.
        QVERIFY(sceneHasText(c->scene(), "Age 68"));
        // A slice names itself while the button is held on it.
        const graphs::ChartGeometry pie = c->geometry(0);
        // A point half a radius to the right of the centre and 2 pixels below it lies inside a
        // slice; the label held there has two lines.
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(pie.pieCentreX + pie.pieRadius / 2, pie.pieCentreY + 2));
        QCOMPARE(c->labelShown().size(), std::size_t(2));
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(pie.pieCentreX + pie.pieRadius / 2, pie.pieCentreY + 2));
        // A double click at (3,3), outside the pie, returns the chart to net worth.
        QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(3, 3));
        c->image();
        QCOMPARE(c->view().graphKind, GraphKind::NetWorth);
        QVERIFY(!c->geometry(0).pie);
    }

    void shiftClicksZoomAndShiftRightClickUnzooms() {
        Fixture f;
        ChartWidget* c = f.tab(TabNetWorth);
        // The full row count is kept so that the unzoomed view can be compared against it.
        const int all = static_cast<int>(c->data().rows.size());
        const graphs::PlotFrame p = c->geometry(0).plot;
        // The first shift-click marks the zoom's start at column 2 and shows the zoom marks.
        QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, at(p, 2, 0.9)); // age 60
        QVERIFY(c->zoomMarksShown());
        // The second mark is at column 12. The shift-right press and release then apply the zoom
        // over rows 2 to 12 inclusive: firstRow 2 and 12 - 2 + 1 = 11 rows.
        QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, at(p, 12, 0.6)); // age 70
        QTest::mousePress(c, Qt::RightButton, Qt::ShiftModifier, at(p, 12, 0.6));
        QTest::mouseRelease(c, Qt::RightButton, Qt::ShiftModifier, at(p, 12, 0.6));
        c->image();
        QVERIFY(c->view().zoomed);
        QCOMPARE(c->view().firstRow, 2);
        QCOMPARE(c->view().rowCount, 11.0f);
        const graphs::PlotFrame zoomed = c->geometry(0).plot;
        // The zoomed plot is exactly 11 whole columns wide, and each column is wider than before
        // because fewer columns share the width.
        QCOMPARE(zoomed.plotWidth, zoomed.columnWidth * 11);
        QVERIFY(zoomed.columnWidth > p.columnWidth);
        QVERIFY(!c->zoomMarksShown());
        // While zoomed, a shift-right press on its own unzooms.
        QTest::mousePress(c, Qt::RightButton, Qt::ShiftModifier, at(zoomed, 3));
        c->image();
        QVERIFY(!c->view().zoomed);
        QCOMPARE(c->view().rowCount, float(all));

        // Another tab ends a zoom.
        QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, at(p, 2, 0.9));
        QTest::mouseClick(c, Qt::LeftButton, Qt::ShiftModifier, at(p, 12, 0.6));
        QTest::mousePress(c, Qt::RightButton, Qt::ShiftModifier, at(p, 12, 0.6));
        QVERIFY(c->view().zoomed);
        c = f.tab(TabIncoming);
        QVERIFY(!c->view().zoomed);
        // Unzoomed, the Incoming chart's width divides into exactly one column per row.
        QCOMPARE(c->geometry(0).plot.plotWidth / c->geometry(0).plot.columnWidth, all);
    }

    void rightDoubleClickCyclesTheStyleForTheProgramsLife() {
        Fixture f;
        ChartWidget* c = f.tab(TabNetWorth);
        // Each right double click moves to the next style. The fourth click comes back to
        // FlatBars, so the cycle wraps after Lines.
        const graphs::ChartStyle expected[] = {graphs::ChartStyle::FlatBars, graphs::ChartStyle::Bars3D,
                                               graphs::ChartStyle::Lines, graphs::ChartStyle::FlatBars};
        for (graphs::ChartStyle s : expected) {
            QTest::mouseDClick(c, Qt::RightButton, {}, at(c->geometry(0).plot, 4));
            QCOMPARE(c->view().style, s);
        }
        c->image();
        // In flat bars every row should give a filled rectangle in the series blue; the bound
        // allows one row without a bar.
        const auto bars = std::count_if(c->scene().ops.begin(), c->scene().ops.end(), [](const graphs::DrawOp& op) {
            return op.type == graphs::DrawOp::Type::Rect && op.fill && op.fillColour == graphs::Rgb{0, 0, 255};
        });
        QVERIFY(bars >= static_cast<long>(c->data().rows.size()) - 1);
        // The style is shared: a different tab shows the style that the net worth chart left
        // behind.
        c = f.tab(TabOutgoing);
        QCOMPARE(c->view().style, graphs::ChartStyle::FlatBars);
    }

    void theLegendKeys() {
        Fixture f;
        ChartWidget* c = f.tab(TabNetWorth);
        // N hides the legend. The first L shows it again in front of the series, and the second L
        // moves it behind them.
        QTest::keyClick(c, Qt::Key_N);
        c->image();
        QVERIFY(c->view().legendHidden);
        QVERIFY(!sceneHasText(c->scene(), "Investment Accounts"));
        QTest::keyClick(c, Qt::Key_L);
        c->image();
        QVERIFY(!c->view().legendHidden);
        QVERIFY(c->view().legendInFront);
        QVERIFY(sceneHasText(c->scene(), "Investment Accounts"));
        // In front means after the series: the legend's text comes after the net worth line.
        const auto& ops = c->scene().ops;
        const auto line = std::find_if(ops.begin(), ops.end(), [](const graphs::DrawOp& op) {
            return op.type == graphs::DrawOp::Type::Polyline && op.penColour == graphs::Rgb{0, 0, 255};
        });
        const auto legend = std::find_if(ops.begin(), ops.end(), [](const graphs::DrawOp& op) {
            return op.type == graphs::DrawOp::Type::Text && op.text == "Investment Accounts";
        });
        QVERIFY(line < legend);
        QTest::keyClick(c, Qt::Key_L);
        QVERIFY(!c->view().legendInFront);
    }

    void saveGraphsCopiesThePlotFileAndKeepsItsOwnName() {
        Fixture f;
        // The chooser returns "plan" with no extension, and the copy is written as plan.KVP.
        const std::filesystem::path target = path(f.dir) / "plan.KVP";
        f.files.names << QString::fromStdString((path(f.dir) / "plan").string());
        f.window.dispatch(cmd::SaveGraphs);
        const std::string plot = fileText(f.plotFile());
        // The plot file ends with a "Done" line. The saved copy must equal it without its final
        // newline.
        QVERIFY(plot.size() > 5 && plot.ends_with("Done\n"));
        QCOMPARE(fileText(target), plot.substr(0, plot.size() - 1));
        QCOMPARE(f.files.titles.back(), QString("Save Graphs To a File"));

        // Choosing the plot file itself is refused with a message, and the plot file's text stays
        // as it was.
        f.files.names << QString::fromStdString(f.plotFile().string());
        f.window.dispatch(cmd::SaveGraphs);
        QCOMPARE(f.prompt.calls.back().text,
                 std::string("Cannot overwrite the system file plotinf. \nChoose another file name."));
        QCOMPARE(fileText(f.plotFile()), plot);
    }

    void aGraphWindowShowsTheLastRunOrASavedFile() {
        Fixture f;
        // The Graph Window command opens one window on the last run's plot file, whose name
        // appears in the title.
        f.window.dispatch(cmd::GraphWindow);
        QCOMPARE(graphWindows().size(), 1);
        GraphWindow* w = graphWindows().first();
        QCOMPARE(w->windowTitle(), QString("Graphs - plotinf01.tmp"));
        // The kinds of the tabs: five charts, one block of accounts, the summary.
        QCOMPARE(w->kindBox()->count(), 7);
        QCOMPARE(w->kindBox()->itemText(6), QString("Summary"));
        w->kindBox()->setCurrentIndex(6);
        w->chart()->image();
        QVERIFY(w->chart()->geometry(3).drawn);

        // A saved file whose count of ages is out of range is refused, and no window opens.
        std::string bad = fileText(f.plotFile());
        std::size_t line5 = 0;
        for (int i = 0; i < 4; ++i)
            line5 = bad.find('\n', line5) + 1;
        bad.replace(line5, bad.find('\n', line5) - line5, "-3.00");
        const std::filesystem::path badFile = path(f.dir) / "bad.KVP";
        QVERIFY(writeTextAtomically(badFile, bad));
        // The open window is deleted first, so an empty list afterwards shows that the bad file
        // opened no window.
        delete w;
        QVERIFY(!openGraphWindow(f.window, badFile, &f.window));
        QVERIFY(graphWindows().isEmpty());
        QCOMPARE(f.prompt.calls.back().caption, std::string("FILE ERROR"));
        QCOMPARE(f.prompt.calls.back().text,
                 std::string("bad.KVP cannot be read as a graph file: line 5 should hold the number of ages, 0 to 100."));
    }

    // The switch reaches every chart that shows the last run, the pane and a graph window of its plot
    // file, which then say so; switched off, they show the run's own figures again, unlabelled.
    void theTodaysDollarsSwitchTurnsThePaneAndAGraphWindowAndBack() {
        Fixture f;
        ChartWidget* pane = f.tab(TabNetWorth);
        QVERIFY(pane);
        // The nominal data is copied before the switch, so that both switching on and switching
        // off can be compared with it.
        const graphs::GraphData nominal = pane->data();
        QVERIFY(nominal.amounts_label.empty());
        f.window.dispatch(cmd::GraphWindow);
        QCOMPARE(graphWindows().size(), 1);
        ChartWidget* window = graphWindows().first()->chart();
        // The action must be checkable and off at start, and its tooltip must mention the results
        // schedule.
        QAction* action = f.window.commands().action(cmd::TodaysDollars);
        QVERIFY(action && action->isCheckable() && !action->isChecked());
        QVERIFY2(action->toolTip().contains("results schedule"), qPrintable(action->toolTip()));

        action->trigger();
        QVERIFY(action->isChecked());
        // Both the pane and the graph window must carry the same label and draw it after "$ ".
        const std::string label = dollarsLabel(true, f.window.scenario().header.start_age);
        for (ChartWidget* c : {pane, window}) {
            QCOMPARE(c->data().amounts_label, label);
            c->image();
            QVERIFY(sceneHasText(c->scene(), "$ " + label));
        }
        // The test expects the last row's value at index 6 to be smaller in today's dollars than
        // the nominal figure.
        const std::size_t last = nominal.rows.size() - 1;
        QVERIFY(pane->data().rows[last][6] < nominal.rows[last][6]);

        action->trigger();
        QVERIFY(!action->isChecked());
        for (ChartWidget* c : {pane, window})
            QVERIFY(c->data().amounts_label.empty());
        // Switched off, the value at the same index is exactly the nominal figure again.
        QCOMPARE(pane->data().rows[last][6], nominal.rows[last][6]);
    }

    void theComparisonLabelsEachFileByName() {
        Fixture f;
        // The same run is saved twice under two names, so the two files hold the same figures.
        for (const char* name : {"first.KVP", "second.KVP"}) {
            f.files.names << QString::fromStdString((path(f.dir) / name).string());
            f.window.dispatch(cmd::SaveGraphs);
        }
        // The Compare command takes the first file from the chooser; the second file is added
        // directly with addFile.
        f.files.names << QString::fromStdString((path(f.dir) / "first.KVP").string());
        f.window.dispatch(cmd::CompareGraphFiles);
        // The compare window is found as a child of the main window and is deleted by hand at the
        // end.
        auto* w = f.window.findChild<CompareGraphsWindow*>();
        QVERIFY(w);
        QVERIFY(w->addFile(path(f.dir) / "second.KVP"));
        QCOMPARE(w->fileList()->count(), 2);
        QCOMPARE(w->seriesBox()->currentText(), QString("Net Worth"));
        w->resize(1000, 620);
        w->show();
        w->chart()->image();
        QVERIFY(sceneHasText(w->chart()->scene(), "first.KVP"));
        QVERIFY(sceneHasText(w->chart()->scene(), "second.KVP"));
        QCOMPARE(w->chart()->data().account_names.size(), std::size_t(2));
        // The same run twice: both curves are the run's net worth.
        QCOMPARE(w->chart()->data().balances[0][1], w->chart()->data().balances[0][0]);
        delete w;
    }
};

QTEST_MAIN(TestGraphs)
#include "test_graphs.moc"
