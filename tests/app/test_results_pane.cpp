// The Results tab driven as a user would, over the main window's schedule of an example scenario: the
// re-run buttons and check boxes, Go To and the scroll modes, double-clicks, Save; and the mortgage
// schedule window.
#include "app/editors/cash_flow_editors.h"
#include "app/editors/settings_editors.h"
#include "app/qt/file_chooser.h"
#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "app/results/mortgage_schedule_window.h"
#include "app/results/results_pane.h"
#include "app/results/schedule_delegate.h"
#include "core/model/json_form.h"
#include "core/output/schedule_rules.h"
#include "test_shell.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Turns the temporary directory's Qt path into a std::filesystem path, so the tests can join file
// names onto it with the / operator.
std::filesystem::path path(const QTemporaryDir& d) {
    return std::filesystem::path(d.path().toStdString());
}

// The main window after a first start: the examples seeded, the last one (start 58, end 95) projected.
struct Fixture {
    // Members are built in declaration order, so the directory, prompt and file chooser exist
    // before the window that is given them. They are destroyed in reverse, so the window goes
    // first, before the objects it points to.
    Fixture() : window(path(dir), {}, &prompt, &files) { window.startUp(); }
    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window;

    // A pane as the Results tab holds it, laid out and shown.
    std::unique_ptr<ResultsPane> pane() {
        // Each call builds a fresh pane over the same window. Tests declare the pane after the
        // Fixture, so the pane is destroyed before the window it refers to.
        auto p = std::make_unique<ResultsPane>(window);
        p->resize(820, 560);
        p->show();
        // Lets the resize and show events run, so header section sizes, the viewport width and row
        // visibility are settled before any test reads them.
        QCoreApplication::processEvents();
        return p;
    }
    QStringList lines() const {
        QStringList l;
        // Converts each schedule line into a new QStringList. The result is a snapshot: later runs
        // or edits do not change a list a test already holds.
        for (const std::string& s : const_cast<MainWindow&>(window).schedule().lines())
            l << QString::fromStdString(s);
        return l;
    }
    int rows() { return window.schedule().rowCount(); }
    // Gives the schedule row where an age's block starts, read from the window's results and
    // indexed directly by age.
    int lineOfAge(int age) const { return window.results().line_of_age[static_cast<std::size_t>(age)]; }
};

// Matches whole lines only, so a heading must equal the line exactly, leading spaces included.
bool hasLine(const QStringList& lines, const QString& text) {
    return lines.contains(text);
}

// Returns the first row whose text begins with the prefix, or -1 when none does. Callers either
// require a positive row or skip the -1 case.
int rowOf(const QStringList& lines, const QString& startsWith) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(startsWith))
            return i;
    return -1;
}

// Streams the whole file through its buffer, so the test sees the exact bytes written, including
// any trailing newline.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Every slot builds its own Fixture or shell, so no schedule, flag or scroll mode carries over
// from one slot to the next.
class TestResultsPane : public QObject {
    Q_OBJECT
private slots:
    void theListShowsTheScheduleInItsEightColumns() {
        Fixture f;
        auto pane = f.pane();
        // More than 100 rows shows that start-up already projected the seeded example, before any
        // pane existed.
        QVERIFY(f.rows() > 100);
        QCOMPARE(pane->widgets().view->model()->rowCount(), f.rows());
        QHeaderView* h = pane->widgets().view->header();
        QCOMPARE(h->count(), 8);
        const QStringList titles = {"Age",   "Investment", "Tax-Free",    "Retirement",
                                    "Asset", "Equity",     "Liabilities", "Net Worth"};
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(h->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            const auto align =
                h->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
            // Only column 0 (Age) is left-aligned; every money column is right-aligned. For
            // example, c == 1 expects AlignRight set and c == 0 expects it clear.
            QCOMPARE(bool(align & Qt::AlignRight), c != 0);
        }
        // 30 and 72 parts of the same whole; the last column takes what is left.
        QVERIFY(std::abs(h->sectionSize(1) * 30 - h->sectionSize(0) * 72) <= 72);
        // Header length equal to the viewport width means the columns fill the list exactly, with
        // no gap and no horizontal overflow.
        QCOMPARE(h->length(), pane->widgets().view->viewport()->width());
        // At the start the end of the schedule is shown.
        QCOMPARE(pane->scrollMode(), ScrollMode::End);
        // The End mode chosen at start leaves the last schedule row on screen.
        QVERIFY(pane->widgets().view->rowVisible(f.rows() - 1));
    }

    void rowsAreBandedAndSpanTheWholeList() {
        Fixture f;
        auto pane = f.pane();
        ScheduleView* v = pane->widgets().view;
        // Puts row 0 at the top, so rows 1 and 2 are on screen for the pixel reads below.
        pane->showTop();
        const QRect row1 = v->visualRect(v->model()->index(1, 0));
        // A point 3 pixels from the right edge still maps to row 1, so the row item reaches across
        // the full width.
        QVERIFY(v->indexAt(QPoint(v->viewport()->width() - 3, row1.center().y())).row() == 1);
        const QImage image = v->viewport()->grab().toImage();
        // Row 1 is painted in the window's band colour and row 2 in white, both sampled at the far
        // right, so the banding covers the whole width and not just the text.
        QCOMPARE(QColor(image.pixel(v->viewport()->width() - 3, row1.center().y())), f.window.bandColour());
        const QRect row2 = v->visualRect(v->model()->index(2, 0));
        QCOMPARE(QColor(image.pixel(v->viewport()->width() - 3, row2.center().y())), QColor(Qt::white));

        const ScheduleDelegate* d = pane->delegate();
        // textColour takes the line and a selected flag. A warning heading is drawn in the warning
        // colour, or in white when selected; other text is black.
        QCOMPARE(d->textColour("Red flags at age(s):", false), ScheduleDelegate::warningColour());
        QCOMPARE(d->textColour("Red flags at age(s):", true), QColor(Qt::white));
        QCOMPARE(d->textColour("Summary:", false), QColor(Qt::black));
        // A line wider than the list shows its whole text as a tip.
        QVERIFY(d->clipped(QString(300, 'x'), row1, v->font()));
        // A short heading fits inside the row rectangle, so no tip is needed for it.
        QVERIFY(!d->clipped("Summary:", row1, v->font()));
    }

    void theCheckBoxesFollowTheFlagsAndRunAgain() {
        Fixture f;
        // The flag is set before the pane is built, so the check boxes take their state from the
        // window at construction.
        f.window.setShowDetails(true);
        auto pane = f.pane();
        QVERIFY(pane->widgets().detailsBox->isChecked());
        QVERIFY(!pane->widgets().accountsBox->isChecked());

        // One click both sets the window flag and re-runs, which is why the account summary lines
        // appear without any explicit runAgain.
        pane->widgets().accountsBox->click();
        QVERIFY(f.window.showAccounts());
        QVERIFY(pane->widgets().accountsBox->isChecked());
        QVERIFY(hasLine(f.lines(), "End Of Year Account Summary:"));
        QVERIFY(hasLine(f.lines(), "Initial Rates:"));

        // Turning details off drops Initial Rates but keeps the account summary, so the two flags
        // act independently.
        pane->widgets().detailsBox->click();
        QVERIFY(!f.window.showDetails());
        QVERIFY(!pane->widgets().detailsBox->isChecked());
        QVERIFY(!hasLine(f.lines(), "Initial Rates:"));
        QVERIFY(hasLine(f.lines(), "End Of Year Account Summary:"));

        // A pane opened later starts from the flags as they are now.
        auto again = f.pane();
        QVERIFY(!again->widgets().detailsBox->isChecked());
        QVERIFY(again->widgets().accountsBox->isChecked());
    }

    void runAgainProjectsTheScenarioAsItStandsAndEmptiesThePrintFile() {
        Fixture f;
        auto pane = f.pane();
        const int before = f.rows();
        // Puts stale content in the print work file in the window's directory, so the test can see
        // the re-run empty it.
        std::ofstream(path(f.dir) / "ptmpsch.dat") << "old print work\n";
        // Moving the end age from 95 to 80 must give fewer rows. Marking the results stale lets
        // the test check that the run clears the mark.
        f.window.scenario().header.end_age = 80;
        f.window.scenario().resultsStale = true;
        pane->widgets().runAgainButton->click();
        QVERIFY(f.rows() < before);
        QVERIFY(!f.window.scenario().resultsStale);
        // The age-80 line may be the last line, or it may be followed by summary lines; either
        // placement is accepted.
        QVERIFY(f.lines().last().contains("80.0") || rowOf(f.lines(), "80.0") > 0);
        QCOMPARE(readFile(path(f.dir) / "ptmpsch.dat"), std::string());
        // The scroll mode is still End, so after the re-run the new last row is shown.
        QVERIFY(pane->widgets().view->rowVisible(f.rows() - 1));
    }

    void randomRunsResetTheirModeAfterwards() {
        // Each case pairs the line a random run must print with a pointer to the member holding
        // its button, so both buttons go through the same steps.
        struct Case {
            const char* line;
            QPushButton* ResultsPane::Widgets::*button;
        } cases[] = {
            {"  Account random interest rates in effect.", &ResultsPane::Widgets::randomAccountsButton},
            {"  Group random interest rates in effect.", &ResultsPane::Widgets::randomGroupsButton},
        };
        Fixture f;
        f.window.setShowDetails(true);
        auto pane = f.pane();
        for (const Case& c : cases) {
            // Drains pending events before each click, so the previous case's run has settled
            // first.
            QTest::qWait(0);
            (pane->widgets().*c.button)->click();
            QVERIFY2(hasLine(f.lines(), c.line), c.line);
            // The random mode falls back to None after one run. That is why the plain re-run that
            // follows prints neither the random line nor Rate Statistics.
            QCOMPARE(pane->randomMode(), RandomMode::None);
            QVERIFY(hasLine(f.lines(), "Rate Statistics:"));
            pane->widgets().runAgainButton->click();
            QVERIFY(!hasLine(f.lines(), c.line));
            QVERIFY(!hasLine(f.lines(), "Rate Statistics:"));
        }
    }

    void goToPositionsTheListAtTheAgeBlock() {
        Fixture f;
        auto pane = f.pane();
        ScheduleView* v = pane->widgets().view;

        pane->widgets().goToEdit->setText("70");
        pane->widgets().goToButton->click();
        QCOMPARE(pane->scrollMode(), ScrollMode::Age);
        QCOMPARE(pane->goToAge(), 70);
        QVERIFY(f.lineOfAge(70) > 0);
        // Go To scrolls so the block for age 70 starts at the top row of the view.
        QCOMPARE(v->topRow(), f.lineOfAge(70));
        QVERIFY(f.window.schedule().lines()[static_cast<std::size_t>(f.lineOfAge(70))].starts_with("70.0"));

        // Below the start age (58): the top of the schedule.
        pane->widgets().goToEdit->setText("10");
        pane->widgets().goToButton->click();
        // Age 10 is below the start age 58, so the list goes to row 0. The typed age is still kept
        // as the go-to age.
        QCOMPARE(v->topRow(), 0);
        QCOMPARE(pane->goToAge(), 10);

        // Above the end age (95) but accepted: the last line.
        pane->widgets().goToEdit->setText("120");
        pane->widgets().goToButton->click();
        // 120 is inside the accepted range of 1 to 120, so no prompt is shown even though it is
        // past the end age 95.
        QVERIFY(f.prompt.calls.empty());
        QCOMPARE(pane->goToAge(), 120);
        QVERIFY(v->rowVisible(f.rows() - 1));

        pane->showTop();
        QCOMPARE(pane->scrollMode(), ScrollMode::Top);
        QCOMPARE(v->topRow(), 0);
        // The bottom button leaves Top mode for End and brings the last row back into view.
        pane->widgets().bottomButton->click();
        QCOMPARE(pane->scrollMode(), ScrollMode::End);
        QVERIFY(v->rowVisible(f.rows() - 1));

        // A re-run keeps the go-to age in view.
        pane->widgets().goToEdit->setText("75");
        pane->widgets().goToButton->click();
        // In Age mode a re-run scrolls back to the block for age 75 in the new schedule, not to
        // the end.
        pane->widgets().runAgainButton->click();
        QCOMPARE(v->topRow(), f.lineOfAge(75));
    }

    void goToRefusesAgesOutsideOneTo120AndChangesNothing() {
        Fixture f;
        auto pane = f.pane();
        pane->widgets().goToEdit->setText("70");
        pane->widgets().goToButton->click();
        const int top = pane->widgets().view->topRow();
        // 150 and 121 are above 120, 0 is below 1, and "abc" is not a number. Each one gives
        // exactly one error prompt and leaves both the go-to age 70 and the top row unchanged.
        for (const char* text : {"150", "121", "0", "abc"}) {
            f.prompt.calls.clear();
            pane->widgets().goToEdit->setText(text);
            pane->widgets().goToButton->click();
            QCOMPARE(int(f.prompt.calls.size()), 1);
            QCOMPARE(f.prompt.calls[0].text, std::string("This age must be between 1.0 and 120.0."));
            QCOMPARE(f.prompt.calls[0].caption, std::string("AGE ERROR"));
            QCOMPARE(f.prompt.calls[0].icon, Icon::Error);
            QCOMPARE(pane->goToAge(), 70);
            QCOMPARE(pane->widgets().view->topRow(), top);
        }
        // The edit accepts at most four characters, for example "120" or " 58".
        QCOMPARE(pane->widgets().goToEdit->maxLength(), 4);
    }

    void theArrowsStepTheGoToAge() {
        Fixture f;
        auto pane = f.pane();
        pane->widgets().ageUpButton->click(); // from no age: the start age
        QCOMPARE(pane->goToAge(), 58);
        // The edit shows the age with a leading space, as " 58", the same form as the double-click
        // test below.
        QCOMPARE(pane->widgets().goToEdit->text(), QString(" 58"));
        pane->widgets().ageUpButton->click();
        QCOMPARE(pane->goToAge(), 59);
        // Stepping the age also scrolls to that age's block.
        QCOMPARE(pane->widgets().view->topRow(), f.lineOfAge(59));
        // The Down key in the edit steps the age down, just as the down arrow button does.
        QTest::keyClick(pane->widgets().goToEdit, Qt::Key_Down);
        QCOMPARE(pane->goToAge(), 58);
        pane->widgets().ageDownButton->click(); // never below the start age
        QCOMPARE(pane->goToAge(), 58);
    }

    void doubleClickingAnAgeLineGoesToThatAge() {
        Fixture f;
        auto pane = f.pane();
        // The first line starting with "80.0" is the age line for 80.
        const int row = rowOf(f.lines(), "80.0");
        QVERIFY(row > 0);
        // activateRow is the path a double-click takes, so it is called directly with the row.
        pane->activateRow(row);
        QCOMPARE(pane->scrollMode(), ScrollMode::Age);
        QCOMPARE(pane->goToAge(), 80);
        QCOMPARE(pane->widgets().goToEdit->text(), QString(" 80"));
        QCOMPARE(pane->widgets().view->topRow(), f.lineOfAge(80));
    }

    void doubleClickingAnEventLineOpensItsEvent() {
        Fixture f;
        f.window.setShowDetails(true);
        auto pane = f.pane();
        // Re-runs with details on, so the schedule holds the Initial Rates line that the hook
        // checks below need.
        pane->runAgain();
        std::vector<int> opened;
        // Snapshot taken before the events are reordered below. Row numbers and texts in it stay
        // fixed for the rest of the test.
        const QStringList lines = f.lines();

        // Without an editor hook nothing happens.
        pane->activateRow(rowOf(lines, "Initial Rates:"));
        // With no editor hook set, activating an event line calls nothing.
        QVERIFY(opened.empty());

        pane->setEventEditor([&](int i) { opened.push_back(i); });
        pane->activateRow(rowOf(lines, "Initial Rates:"));
        // The Initial Rates line passes index 0 to the hook.
        QCOMPARE(opened, std::vector<int>{0});

        // The driver's lines (tag -1) open nothing.
        int tried = 0;
        // Rows missing from this schedule are skipped. The check after the loop requires at least
        // two of the three to be present and tested.
        for (const char* text : {"Red flags at age(s):", "Financial Events:", "Summary:"}) {
            const int row = rowOf(lines, text);
            if (row < 0)
                continue;
            QCOMPARE(f.window.schedule().tags()[std::size_t(row)], -1);
            opened.clear();
            pane->activateRow(row);
            QVERIFY2(opened.empty(), text);
            ++tried;
        }
        QVERIFY(tried >= 2);

        // An event's line: the editor gets the event whose description the line names.
        const auto& tags = f.window.schedule().tags();
        int row = -1;
        for (int i = 0; i < int(tags.size()); ++i)
            if (tags[std::size_t(i)] > 0 && tags[std::size_t(i)] < kMaxEvents) {
                row = i;
                break;
            }
        QVERIFY(row > 0);
        const int tag = tags[std::size_t(row)];
        // The description is captured before the reorder, so it can later identify the same event
        // at its new index.
        const std::string description = f.window.scenario().events[std::size_t(tag)].description.str();
        QVERIFY(lines[row].contains(QString::fromStdString(description)));
        opened.clear();
        pane->activateRow(row);
        QCOMPARE(opened, std::vector<int>{tag});

        // The event list re-sorts the table; the line still opens the event it names.
        Scenario& s = f.window.scenario();
        // Reversing the first event_count events moves the tagged event to another index. The hook
        // must then receive the index whose description matches, not the stale tag.
        std::reverse(s.events.begin(), s.events.begin() + s.event_count);
        opened.clear();
        pane->activateRow(row);
        QCOMPARE(int(opened.size()), 1);
        // The index passed after the reorder is checked by description, because the tag no longer
        // equals it.
        QCOMPARE(s.events[std::size_t(opened[0])].description.str(), description);
        QVERIFY(lines[row].contains(QString::fromStdString(description)));
    }

    void anEditFromTheScheduleRunsAgain() {
        Fixture f;
        auto pane = f.pane();
        const auto& tags = f.window.schedule().tags();
        const auto it =
            std::find_if(tags.begin(), tags.end(), [](int t) { return t >= 0 && t < kMaxEvents; });
        QVERIFY(it != tags.end());
        const int row = int(it - tags.begin());
        // The hook only reports an edit. Results that are not stale afterwards show that
        // activating a row after an edit leads to a fresh run.
        pane->setEventEditor([&](int) { f.window.scenarioEdited(); });
        pane->activateRow(row);
        QVERIFY(!f.window.scenario().resultsStale);
    }

    // The whole way of one edit from the Results tab: the deposit's line opens the deposit editor on that
    // deposit as it stands (not on a new event), OK stores into its slot, and the list runs again.
    void aDepositLineOpensItsDepositAndOkRunsAgain() {
        Fixture f;
        f.window.setShowDetails(true);
        // Uses the window's own Results pane, so activation goes through its real event editor and
        // not through a test hook.
        f.window.selectTab(TabResults);
        auto* pane = qobject_cast<ResultsPane*>(f.window.currentPane());
        QVERIFY(pane);
        pane->runAgain();
        Scenario& s = f.window.scenario();
        const auto& tags = f.window.schedule().tags();
        int row = -1;
        for (int i = 0; i < int(tags.size()) && row < 0; ++i) {
            const int tag = tags[std::size_t(i)];
            // Finds the first row whose tag is a live event index whose event is a deposit.
            if (tag >= 0 && tag < s.eventCount() && s.events[std::size_t(tag)].kind == EventKind::Deposit)
                row = i;
        }
        QVERIFY2(row >= 0, "the example has a deposit on its schedule");
        const int slot = tags[std::size_t(row)];
        // A copy of the event taken before the edit, used to check the dialog's starting text and
        // the unchanged amount.
        const ScenarioEvent before = s.events[std::size_t(slot)];
        const int count = s.eventCount();

        QString shownDescription;
        // Runs when the deposit dialog opens modally. It records the description it shows,
        // replaces it, and accepts.
        OnModalOf<DepositDialog> edit([&](DepositDialog* d) {
            shownDescription = d->binder().edit(EventField::Description)->text();
            d->binder().edit(EventField::Description)->setText("Edited from the schedule");
            d->accept();
        });
        pane->activateRow(row);
        QVERIFY(edit.acted());
        // The dialog opened on the existing deposit's values, not on a blank event.
        QCOMPARE(shownDescription, QString::fromLatin1(before.description.str().c_str()));
        // The event count is unchanged, so OK wrote into the same slot rather than adding an
        // event.
        QCOMPARE(s.eventCount(), count);
        QCOMPARE(s.events[std::size_t(slot)].description.str(), std::string("Edited from the schedule"));
        QCOMPARE(s.events[std::size_t(slot)].amount, before.amount);
        // The scenario is modified but the results are not stale: the edit was saved and the list
        // ran again.
        QVERIFY(s.scenarioModified);
        QVERIFY(!s.resultsStale);
    }

    void linesBeyond6000OpenNothing() {
        Fixture f;
        auto pane = f.pane();
        ScheduleModel& m = f.window.schedule();
        // beginRun and endRun wrap a hand-filled schedule of 6100 identical deposit lines, all
        // tagged 3, in place of the example.
        m.beginRun();
        for (int i = 0; i < 6100; ++i)
            m.addLine(i, "  Event - Deposit $1.00 to Savings", 3);
        m.endRun();
        std::vector<int> opened;
        pane->setEventEditor([&](int i) { opened.push_back(i); });
        // Rows 6050 and 6000 open nothing, while 5999 opens event 3. So 5999 is the last row that
        // can open an event.
        pane->activateRow(6050);
        pane->activateRow(6000);
        QVERIFY(opened.empty());
        pane->activateRow(5999);
        QCOMPARE(opened, std::vector<int>{3});
    }

    void aLongScheduleAppearsAtOnce() {
        Fixture f;
        auto pane = f.pane();
        ScheduleModel& m = f.window.schedule();
        m.beginRun();
        // Every 40th line is a tab-separated age row and the rest are rent lines, all tagged -1,
        // so the list holds 20000 lines.
        for (int i = 0; i < 20000; ++i)
            m.addLine(i,
                      i % 40 == 0 ? "61.0 \t$1.00\t$2.00\t$3.00\t$4.00\t$5.00\t$6.00\t$7.00"
                                  : "  Rent - Withdraw $1.00",
                      -1);
        m.endRun();
        // Forces a paint right away, so the visibility check below sees the list after it has been
        // drawn.
        pane->widgets().view->viewport()->repaint();
        // Rows of one height are laid out without measuring each, so a long list costs no pause.
        QVERIFY(pane->widgets().view->uniformItemSizes());
        QCOMPARE(pane->widgets().view->sizeHintForIndex(m.index(19999)).height(),
                 pane->widgets().view->sizeHintForIndex(m.index(0)).height());
        QCOMPARE(m.rowCount(), 20000);
        QVERIFY(pane->widgets().view->rowVisible(19999));
    }

    void saveWritesTheResultsFileAndEmptiesThePrintFile() {
        Fixture f;
        auto pane = f.pane();
        const int rows = f.rows();
        const std::filesystem::path out = path(f.dir) / "results";
        // The scripted chooser returns this name. Save appends ".sch", which is the file read
        // below.
        f.files.names << QString::fromStdString(out.string());
        std::ofstream(path(f.dir) / "ptmpsch.dat") << "old print work\n";
        pane->widgets().saveButton->click();
        QCOMPARE(f.files.titles, QStringList{"Save Results To A File"});
        const std::string saved = readFile(out.string() + ".sch");
        // The saved file must hold either the red flags heading or the Financial Events heading,
        // whichever the schedule has.
        QVERIFY(saved.find("Red flags") != std::string::npos ||
                saved.find("Financial Events:") != std::string::npos);
        QVERIFY(saved.find("??") == std::string::npos);
        QVERIFY(saved.find("------") != std::string::npos);
        QCOMPARE(readFile(path(f.dir) / "ptmpsch.dat"), std::string());
        // Saving does not re-run the projection: the row count is unchanged.
        QCOMPARE(f.rows(), rows);
        QVERIFY(f.prompt.calls.empty());

        // Cancelled: no file, no message.
        pane->widgets().saveButton->click();
        // The second click has no queued name, so it acts as a cancel. The chooser was still
        // opened a second time, giving two titles.
        QCOMPARE(f.files.titles.size(), 2);
        QVERIFY(f.prompt.calls.empty());
    }

    void printHelpAndInitialValuesFollowTheirCommands() {
        Fixture f;
        auto pane = f.pane();
        // The print and Initial Values buttons follow the enabled state of their window actions in
        // both directions.
        QVERIFY(pane->widgets().printButton->isEnabled()); // Print Results has its handler
        f.window.action(cmd::PrintResults)->setEnabled(false);
        QVERIFY(!pane->widgets().printButton->isEnabled());
        QVERIFY(pane->widgets().editInitialButton->isEnabled()); // Initial Values has its editor
        f.window.action(cmd::InitialValues)->setEnabled(false);
        QVERIFY(!pane->widgets().editInitialButton->isEnabled());
        // Help stays disabled until a help hook is set.
        QVERIFY(!pane->widgets().helpButton->isEnabled());
        QCOMPARE(pane->widgets().editInitialButton->text(), QString("Edit inital values and run again"));

        f.window.action(cmd::PrintResults)->setEnabled(true);
        QVERIFY(pane->widgets().printButton->isEnabled());
        f.window.action(cmd::InitialValues)->setEnabled(true);
        QVERIFY(pane->widgets().editInitialButton->isEnabled());

        std::vector<int> contexts;
        pane->setHelpHook([&](int c) { contexts.push_back(c); });
        QVERIFY(pane->widgets().helpButton->isEnabled());
        pane->widgets().helpButton->click();
        // The help hook receives the pane's fixed context number, 515, once per click.
        QCOMPARE(contexts, std::vector<int>{515});
    }

    // OK in Initial Values projects again at once: a shorter plan has fewer lines.
    void editInitialValuesRunsAgain() {
        Fixture f;
        f.window.selectTab(TabResults);
        auto* pane = qobject_cast<ResultsPane*>(f.window.currentPane());
        QVERIFY(pane);
        const int rows = f.rows();
        const float start = f.window.scenario().header.start_age;
        // Requires more than ten years of plan, so an end age of start plus 10 really shortens it.
        QVERIFY(f.window.scenario().header.end_age > start + 10);
        // The modal handler receives a plain widget. The cast checks that the dialog which opened
        // is the Initial Values dialog.
        OnModal modal([&](QWidget* w) {
            auto* d = qobject_cast<InitialValuesDialog*>(w);
            QVERIFY(d);
            // The start age is truncated to an integer before adding 10. For example, a start of
            // 58 gives an end of 68.
            d->endAgeEdit()->setText(QString::number(static_cast<int>(start) + 10));
            d->accept();
        });
        pane->widgets().editInitialButton->click();
        QVERIFY(modal.acted());
        QVERIFY(!f.window.scenario().resultsStale);
        QVERIFY2(f.rows() < rows, qPrintable(QString("%1 rows, were %2").arg(f.rows()).arg(rows)));
        QVERIFY(f.prompt.calls.empty());
    }

    void thePaneNeedsOnlyTheSmallShell() {
        QTemporaryDir dir;
        // A TestShell gives the pane a session, command table, prompt and file chooser without a
        // main window.
        TestShell shell;
        shell.workdir_ = path(dir);
        const QString file = QFINDTESTDATA("../../examples/EXAMPLE6.json");
        QVERIFY(!file.isEmpty());
        std::string error;
        QVERIFY2(readScenarioJsonFile(file.toStdString(), shell.scenario(), error), error.c_str());
        // project only requests a run. The schedule stays empty until the pane's run again button
        // carries it out.
        shell.session_.project();
        QCOMPARE(shell.projections, 1);
        QVERIFY(shell.session_.schedule().rowCount() == 0); // asked for, not run: nothing to show yet

        ResultsPane pane(shell);
        pane.resize(820, 560);
        pane.show();
        pane.widgets().runAgainButton->click();
        const ScheduleModel& m = shell.session_.schedule();
        QVERIFY(m.rowCount() > 100);
        QCOMPARE(pane.widgets().view->model()->rowCount(), m.rowCount());
        QVERIFY(!shell.session_.stale());
        QVERIFY(pane.widgets().view->rowVisible(m.rowCount() - 1));
        QVERIFY(shell.prompt_.calls.empty());

        // Save goes through the shell's file chooser and writes where it was told.
        shell.files_.names << dir.filePath("saved");
        pane.widgets().saveButton->click();
        QCOMPARE(shell.files_.titles, QStringList{"Save Results To A File"});
        // The chooser opens in the shell's work directory.
        QCOMPARE(shell.files_.dirs, QStringList{dir.path()});
        QVERIFY(QFile::exists(dir.filePath("saved.sch")));

        // Print and the initial values follow the shell's commands: enabled once registered, run on a click.
        QAction print("Print");
        // The action is bound to PrintResults but has no handler yet, so a new pane shows the
        // print button disabled.
        shell.commands_.bind(&print, cmd::PrintResults);
        auto withPrint = std::make_unique<ResultsPane>(shell);
        QVERIFY(!withPrint->widgets().printButton->isEnabled());
        int printed = 0;
        // Adding the handler enables the existing pane's button straight away.
        shell.commands_.add(cmd::PrintResults, [&] { ++printed; });
        QVERIFY(withPrint->widgets().printButton->isEnabled());
        withPrint->widgets().printButton->click();
        QCOMPARE(printed, 1);
        // A guarded command waits while a tool window is open.
        shell.commands_.add(cmd::PrintResults, [&] { ++printed; }, CommandTable::Guard::Guarded);
        shell.guarded = true;
        withPrint->widgets().printButton->click();
        QCOMPARE(printed, 1);
        // A guarded shell refuses a re-run: the list stays.
        const int rows = m.rowCount();
        // A changed end age would shorten the list, but the guarded shell refuses the run, so the
        // row count stays the same.
        shell.scenario().header.end_age = 70;
        pane.widgets().runAgainButton->click();
        QCOMPARE(m.rowCount(), rows);
    }

    void screenshot() {
        // Screenshots are written only when the environment variable names a directory; otherwise
        // the slot is skipped.
        const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set OVALUNE_SCREENSHOTS=DIR to write screenshots");
        Fixture f;
        f.window.setShowDetails(true);
        auto pane = f.pane();
        pane->resize(900, 620);
        pane->runAgain();
        pane->widgets().goToEdit->setText("61");
        pane->widgets().goToButton->click();
        // Selects the row just after the age-61 line, so the picture shows a selection highlight
        // under an age row.
        const int row = f.lineOfAge(61) + 1;
        pane->widgets().view->setCurrentIndex(pane->widgets().view->model()->index(row, 0));
        QCoreApplication::processEvents();
        QVERIFY(pane->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("results-pane.png")));

        pane->showBottom();
        QCoreApplication::processEvents();
        QVERIFY(pane->grab().save(QDir(QString::fromLocal8Bit(out)).filePath("results-pane-end.png")));

        TestShell shell;
        shell.workdir_ = path(f.dir);
        Scenario& s = shell.scenario_;
        s.event_count = 0;
        ScenarioEvent& e = s.events[0];
        e.kind = EventKind::Mortgage;
        e.start_age = 35;
        e.amount = 200000;
        e.amount2 = 40000;
        e.rate = 6;
        e.rate2 = 3;
        e.years = 30;
        MortgageScheduleWindow w(shell);
        w.show();
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(QDir(QString::fromLocal8Bit(out)).filePath("mortgage-schedule.png")));
    }
};

// The mortgage schedule window over a stand-in shell.
class TestMortgageScheduleWindow : public QObject {
    Q_OBJECT
    static void putMortgage(Scenario& s) {
        // Fills slot 0 with a 200000 mortgage, 40000 in amount2, at rate 6 over 30 years from age
        // 40, leaving event_count at 0.
        s.event_count = 0;
        ScenarioEvent& e = s.events[0];
        e.kind = EventKind::Mortgage;
        e.start_age = 40;
        e.amount = 200000;
        e.amount2 = 40000;
        e.rate = 6;
        e.years = 30;
    }
private slots:
    void showsTheRowsAndWritesTheWorkFile() {
        QTemporaryDir dir;
        TestShell shell;
        shell.workdir_ = path(dir);
        putMortgage(shell.scenario_);
        MortgageScheduleWindow w(shell);
        QCOMPARE(w.windowTitle(), QString("Mortgage Schedule"));
        QCOMPARE(w.widgets().okButton->text(), QString("OK"));
        QCOMPARE(w.widgets().printButton->text(), QString("Print"));
        // A first row at the start age, then one per year of the term.
        QCOMPARE(w.built(), 31);
        QCOMPARE(w.model()->rowCount(), 31);
        QCOMPARE(w.model()->columnCount(), 10);
        QCOMPARE(w.model()->headerData(9, Qt::Horizontal).toString(), QString("Property Liability"));
        for (int c = 0; c < 10; ++c)
            QVERIFY(w.model()->data(w.model()->index(1, c), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                    Qt::AlignRight);
        QCOMPARE(w.model()->data(w.model()->index(0, 0)).toString(), QString("40"));
        QCOMPARE(w.model()->data(w.model()->index(1, 0)).toString(), QString("41"));
        // 160000 at 0.5 % a month over 360 months: about 1965 principal in the first year.
        const double principal = w.model()->data(w.model()->index(1, 1)).toString().toDouble();
        QVERIFY(std::abs(principal - 1965) < 2);
        const std::string file = readFile(path(dir) / "psched.tmp");
        QVERIFY(file.starts_with("Age\tPrincipal\t"));
        // The work file must end with its closing marker, with or without a trailing newline.
        QVERIFY(file.ends_with("Dooone") || file.ends_with("Dooone\n"));
        QVERIFY(shell.prompt_.calls.empty());
    }

    void everyHeadingAndFigureIsWholeAtTheUsualAndTheLeastSize() {
        QTemporaryDir dir;
        TestShell shell;
        shell.workdir_ = path(dir);
        putMortgage(shell.scenario_);
        // Figures in the millions make the money columns their widest.
        shell.scenario_.events[0].amount = 9000000;
        MortgageScheduleWindow w(shell);
        QVERIFY(w.minimumWidth() <= 1024);
        w.show();
        const QHeaderView* header = w.widgets().view->horizontalHeader();
        // Checked at 1000×500 and again at the minimum size. The window never gets narrower than
        // its minimum width, whatever size is asked for.
        for (const QSize size : {QSize(1000, 500), w.minimumSize()}) {
            w.resize(size);
            QCoreApplication::processEvents();
            QCOMPARE(w.width(), std::max(size.width(), w.minimumWidth()));
            const QFontMetrics fm = w.widgets().view->fontMetrics();
            for (int c = 0; c < 10; ++c) {
                const QString title = w.model()->headerData(c, Qt::Horizontal).toString();
                // Each column must be at least its size hint and wider than the text advance of
                // every cell in it, so no heading or figure is cut.
                QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                         qPrintable(QString("%1 at width %2").arg(title).arg(w.width())));
                for (int r = 0; r < w.model()->rowCount(); ++r)
                    QVERIFY2(header->sectionSize(c) > fm.horizontalAdvance(w.model()->index(r, c).data().toString()),
                             qPrintable(title));
            }
        }
    }

    void aWorkFileThatCannotBeCreatedLeavesTheWindowEmpty() {
        QTemporaryDir dir;
        TestShell shell;
        // The work directory is a subdirectory that was never created, so the work file cannot be
        // opened.
        shell.workdir_ = path(dir) / "missing";
        putMortgage(shell.scenario_);
        MortgageScheduleWindow w(shell);
        // built() returns -1 on that failure. The window stays empty, and exactly one message with
        // the FILE OPEN ERROR caption is shown.
        QCOMPARE(w.built(), -1);
        QCOMPARE(w.model()->rowCount(), 0);
        QCOMPARE(shell.shownTexts(),
                 std::vector<std::string>{"Cannot open temporary print file - psched.tmp"});
        QCOMPARE(shell.prompt_.calls[0].caption, std::string("FILE OPEN ERROR"));
    }

    void printIsAvailableOnceItsHookIsSet() {
        QTemporaryDir dir;
        TestShell shell;
        shell.workdir_ = path(dir);
        putMortgage(shell.scenario_);
        MortgageScheduleWindow w(shell);
        QVERIFY(!w.widgets().printButton->isEnabled());
        std::vector<int> printed;
        w.setPrintHook([&](int pages) { printed.push_back(pages); });
        QVERIFY(w.widgets().printButton->isEnabled());
        w.widgets().printButton->click();
        // The 31 rows print as one page. The page file rpage1 is written into the work directory.
        QCOMPARE(printed, std::vector<int>{1});
        QVERIFY(QFile::exists(dir.filePath("rpage1")));
    }
};

int main(int argc, char** argv) {
    // One QApplication serves both test classes. Each test object is destroyed at the end of its
    // own block, before the next one runs.
    QApplication app(argc, argv);
    int status = 0;
    {
        TestResultsPane t;
        // The results of the two runs are OR-ed, so the program exits non-zero if either class
        // reports a failure.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestMortgageScheduleWindow t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "test_results_pane.moc"
