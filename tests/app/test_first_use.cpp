// The program as a newcomer meets it: started from a directory that is not its working directory, at
// its first-start window size. What is saved must come back, recent files must open, dialogs must open
// where the scenarios are, no figure may be shown cut and the tabs must keep the user's place.
#include "app/editors/accounts_pane.h"
#include "app/editors/add_event_chooser.h"
#include "app/editors/event_list_pane.h"
#include "app/qt/file_chooser.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "app/results/results_pane.h"
#include "app/results/schedule_delegate.h"
#include "core/model/file_util.h"
#include "core/model/preferences.h"
#include "core/output/schedule_rules.h"
#include "test_shell.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QLabel>
#include <QtTest>

#include <memory>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Helpers converting a temporary directory to a filesystem path and a std::string to a QString.
std::filesystem::path path(const QTemporaryDir& d) { return std::filesystem::path(d.path().toStdString()); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// One run of the program: a window over `workdir`, started from the current directory.
struct Session {
    // startUp runs in the constructor, so each session starts the way a launch of the program
    // does, over workdir.
    explicit Session(const std::filesystem::path& workdir) : window(workdir, {}, &prompt, &files) {
        window.startUp();
    }
    // Exit, answering the save question (if asked) with No.
    void quit() {
        // The fallback answers any question that has no queued answer, so a pending save question
        // gets No and quitting writes nothing.
        prompt.fallback = Answer::No;
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
        // An accepted close event means the window agreed to close.
        QVERIFY(close.isAccepted());
    }
    // Formats each non-question call as "caption: text", for example "FILE ERROR: Cannot open …";
    // an empty list means the run showed no messages.
    QStringList errors() const {
        QStringList out;
        for (const auto& c : prompt.calls)
            if (!c.is_question)
                out << qs(c.caption + ": " + c.text);
        return out;
    }
    // Declared before window because the window's constructor takes their addresses.
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window;
};

// Each test runs in a launch directory of its own, which nothing may be written into.
struct LaunchDir {
    // Switches the current directory to a fresh empty temporary directory and restores the
    // previous one on destruction; entries lists anything written there.
    LaunchDir() : previous(QDir::currentPath()) { QDir::setCurrent(launch.path()); }
    ~LaunchDir() { QDir::setCurrent(previous); }
    QStringList entries() const { return QDir(launch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }
    QTemporaryDir launch;
    QString previous;
};

// Returns null when the current pane is not a T.
template <typename T> T* paneOf(MainWindow& w) { return qobject_cast<T*>(w.currentPane()); }

// Every visible cell of the schedule list shows its whole text, or is marked as cut.
void checkScheduleFits(MainWindow& w, const char* where) {
    // Column titles must fit with the header margin on both sides; year lines are split into
    // tokens, each of which must fit its column inside the delegate's insets on both sides; any
    // other line may be clipped only if the delegate marks it elided.
    auto* pane = paneOf<ResultsPane>(w);
    QVERIFY2(pane, where);
    ScheduleView* view = pane->widgets().view;
    QHeaderView* header = view->header();
    const QFontMetrics cells(view->font());
    const QFontMetrics titles(header->font());
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < kScheduleListColumns; ++c)
        QVERIFY2(titles.horizontalAdvance(kScheduleListTitles[std::size_t(c)]) + margin <= header->sectionSize(c),
                 qPrintable(QString("%1: title of column %2").arg(where).arg(c)));
    const ScheduleModel& m = w.schedule();
    int checked = 0;
    for (int row = 0; row < m.rowCount(); ++row) {
        const QRect r = view->visualRect(m.index(row));
        // Only rows that show in the viewport are measured.
        if (!r.intersects(view->viewport()->rect()))
            continue;
        const QString text = m.data(m.index(row), Qt::DisplayRole).toString();
        if (isYearLine(text.toStdString())) {
            const auto tokens = yearLineTokens(text.toStdString());
            for (int c = 0; c < kScheduleListColumns; ++c)
                QVERIFY2(cells.horizontalAdvance(qs(tokens[std::size_t(c)])) + 2 * ScheduleDelegate::kCellInset <=
                             header->sectionSize(c),
                         qPrintable(QString("%1: row %2 column %3 \"%4\" in %5 px")
                                        .arg(where)
                                        .arg(row)
                                        .arg(c)
                                        .arg(qs(tokens[std::size_t(c)]))
                                        .arg(header->sectionSize(c))));
            ++checked;
        } else if (pane->delegate()->clipped(text, r, view->font())) {
            QVERIFY2(pane->delegate()->elided(text, r, view->font()), qPrintable(text));
        }
    }
    // Guards against a vacuous pass, such as a view showing no year line at all.
    QVERIFY2(checked > 0, where);
}

// Every account cell is as wide as its text, so nothing is elided.
void checkAccountsFit(MainWindow& w, const char* where) {
    auto* pane = paneOf<AccountsPane>(w);
    QVERIFY2(pane, where);
    QTableView* t = pane->widgets().table;
    // sizeHintForColumn is public on QAbstractItemView but protected on QTableView, so it is
    // called through the base pointer and still reaches the table's override.
    const QAbstractItemView* view = t; // the column's widest cell, as the view measures it
    QVERIFY(t->model()->rowCount() > 0);
    for (int c = 0; c < t->model()->columnCount(); ++c)
        QVERIFY2(view->sizeHintForColumn(c) <= t->columnWidth(c) &&
                     t->horizontalHeader()->sectionSizeHint(c) <= t->columnWidth(c),
                 qPrintable(QString("%1: column %2 (%3) needs %4/%5 px, has %6")
                                .arg(where)
                                .arg(c)
                                .arg(t->model()->headerData(c, Qt::Horizontal).toString())
                                .arg(view->sizeHintForColumn(c))
                                .arg(t->horizontalHeader()->sectionSizeHint(c))
                                .arg(t->columnWidth(c))));
}

// Every visible button with text must be at least as wide as its size hint; hidden and text-less
// buttons are skipped.
void checkButtonsFit(MainWindow& w, const char* where) {
    for (QAbstractButton* b : w.currentPane()->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        QVERIFY2(b->width() >= b->sizeHint().width(),
                 qPrintable(QString("%1: \"%2\" is %3 px, needs %4").arg(where, b->text()).arg(b->width()).arg(
                     b->sizeHint().width())));
    }
}

} // namespace

class TestFirstUse : public QObject {
    Q_OBJECT
private slots:
    void recentFilesOpenAndSavedWorkComesBack() {
        LaunchDir launch;
        QTemporaryDir work;
        QStringList scenarios;
        QStringList lastLines;
        {
            Session first(path(work));
            // The sixth entry, opened, goes to the top and the others move down: six times "(6)"
            // opens each example in turn.
            for (int n = 6; n >= 1; --n) {
                const QString wanted = work.filePath(QString("EXAMPLE%1.RET").arg(n));
                QCOMPARE(qs(first.window.recentFiles()[5]), wanted);
                first.window.dispatch(cmd::Recent6);
                QVERIFY2(first.errors().isEmpty(), qPrintable(first.errors().join('\n')));
                QCOMPARE(qs(first.window.scenario().scenarioPath), wanted);
                QCOMPARE(qs(first.window.recentFiles()[0]), wanted);
                QVERIFY(first.window.scenario().event_count > 0);
            }
            // A change, saved, then quit.
            first.window.scenario().header.end_age = 90;
            // Marking the scenario edited before Save makes the change count as one to be written.
            first.window.scenarioEdited();
            first.window.dispatch(cmd::Save);
            // The results tab is selected so the schedule's lines exist to be recorded for the
            // second session to match.
            first.window.selectTab(TabResults);
            for (const std::string& l : first.window.schedule().lines())
                lastLines << qs(l);
            first.quit();
        }
        // A second session over the same work directory must reopen EXAMPLE1 with the saved end
        // age of 90.
        Session second(path(work));
        QVERIFY2(second.errors().isEmpty(), qPrintable(second.errors().join('\n')));
        QCOMPARE(qs(second.window.scenario().scenarioPath), work.filePath("EXAMPLE1.RET"));
        QCOMPARE(second.window.scenario().header.end_age, 90.0f);
        second.window.selectTab(TabResults);
        QStringList lines;
        for (const std::string& l : second.window.schedule().lines())
            lines << qs(l);
        // The schedule's heading carries the time of the run; every figure after it must match.
        QCOMPARE(lines.size(), lastLines.size());
        int same = 0;
        for (int i = 0; i < lines.size(); ++i)
            same += lines[i] == lastLines[i];
        // Up to two lines may differ, allowing for the timed heading; every other line must match.
        QVERIFY(same >= lines.size() - 2);
        // Recent entries are empty or absolute, so none depends on the launch directory.
        for (const std::string& r : second.window.recentFiles())
            QVERIFY2(r.empty() || std::filesystem::path(r).is_absolute(), r.c_str());
        QVERIFY2(launch.entries().isEmpty(), qPrintable(launch.entries().join(' ')));
    }

    void aFailedStartSaysSoAndSavesIntoTheWorkingDirectory() {
        LaunchDir launch;
        QTemporaryDir work;
        // The preferences file names a scenario that is absent, so start-up must fail to open it.
        writeTextAtomically(path(work) / "finance.dat",
                            "gone.ret\n  2.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00 0\n");
        {
            Session first(path(work));
            // The failed open gives exactly one message, and the window falls back to a new
            // scenario named tmp01.ret in the work directory.
            QCOMPARE(first.errors(), QStringList{"FILE ERROR: Cannot open " + work.filePath("gone.ret")});
            QCOMPARE(qs(first.window.scenario().scenarioPath), work.filePath("tmp01.ret"));
            QVERIFY(first.window.windowTitle().endsWith("tmp01.ret"));
            Scenario& s = first.window.scenario();
            // The first account gets a name and an amount, and addAccountId registers it, so the
            // second session must read back one account holding 1234.
            s.accounts.records[0].name.set("Savings");
            s.accounts.records[0].initial_amount = 1234;
            s.addAccountId();
            first.window.scenarioEdited();
            first.window.dispatch(cmd::Save);
            QVERIFY(QFile::exists(work.filePath("tmp01.ret")));
            first.quit();
        }
        Session second(path(work));
        QVERIFY2(second.errors().isEmpty(), qPrintable(second.errors().join('\n')));
        QCOMPARE(second.window.scenario().accountCount(), 1);
        QCOMPARE(second.window.scenario().accounts.records[0].initial_amount, 1234.0f);
        QVERIFY2(launch.entries().isEmpty(), qPrintable(launch.entries().join(' ')));
    }

    void fileDialogsOpenWhereTheScenarioIs() {
        LaunchDir launch;
        QTemporaryDir work;
        QTemporaryDir elsewhere;
        Session s(path(work));
        // No name is queued, so the chooser returns nothing; the directory it was offered is still
        // recorded and must be the work directory.
        s.window.dispatch(cmd::Open); // cancelled
        QCOMPARE(s.files.dirs.last(), work.path());
        QVERIFY(QFile::copy(work.filePath("EXAMPLE2.RET"), elsewhere.filePath("mine.ret")));
        s.files.names = {elsewhere.filePath("mine.ret")};
        s.window.dispatch(cmd::Open);
        QCOMPARE(qs(s.window.scenario().scenarioPath), elsewhere.filePath("mine.ret"));
        // After a scenario is opened from another directory, each of these commands must offer
        // that directory to the chooser.
        for (int c : {cmd::SaveAs, cmd::Open, cmd::Run, cmd::SaveAccounts}) {
            s.window.dispatch(c);
            QCOMPARE(s.files.dirs.last(), elsewhere.path());
        }
    }

    // At a large font the results, accounts and scenario tabs still fit a 640x480 screen (less a frame)
    // with every button whole at the window's least size.
    void aLargeFontStillFitsASmallScreen() {
        LaunchDir launch;
        QTemporaryDir work;
        // The usual font comes back however the test ends, for the tests after it.
        struct LargeFont {
            LargeFont() {
                QFont large = usual;
                large.setPointSize(12);
                QApplication::setFont(large);
            }
            ~LargeFont() { QApplication::setFont(usual); }
            const QFont usual = QApplication::font();
        } largeFont;
        {
            Session s(path(work));
            MainWindow& w = s.window;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            for (int tab : {int(TabResults), int(TabAccounts), int(TabScenario)}) {
                w.selectTab(tab);
                QApplication::processEvents();
                // The least size is checked before the window is shrunk to it.
                QVERIFY2(w.minimumWidth() <= 620 && w.minimumHeight() <= 440,
                         qPrintable(QString("tab %1 needs %2x%3").arg(tab).arg(w.minimumWidth()).arg(w.minimumHeight())));
                // Buttons and labels are checked at the window's least size, where they are most
                // likely to be cut.
                w.resize(w.minimumSize());
                QApplication::processEvents();
                checkButtonsFit(w, qPrintable(QString("tab %1 at 12 points").arg(tab)));
                for (QLabel* l : w.currentPane()->findChildren<QLabel*>()) {
                    if (!l->isVisible() || l->text().isEmpty())
                        continue;
                    // A word-wrapped label must be tall enough for its width; any other label must
                    // be as wide as its minimum size hint.
                    const bool whole = l->wordWrap() ? l->height() >= l->heightForWidth(l->width())
                                                     : l->width() >= l->minimumSizeHint().width();
                    QVERIFY2(whole, qPrintable(QString("tab %1: \"%2\" is cut").arg(tab).arg(l->text())));
                }
            }
        }
    }

    void figuresAreNeverShownCut() {
        LaunchDir launch;
        QTemporaryDir work;
        Session s(path(work));
        MainWindow& w = s.window;
        // The first-start window fits a 1366x768 screen with its frame and a task bar.
        QVERIFY2(w.width() <= 1300 && w.height() <= 680, qPrintable(QString("%1x%2").arg(w.width()).arg(w.height())));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.selectTab(TabResults);
        QApplication::processEvents();
        const QRect avail = w.screen()->availableGeometry();
        // The window's frame, not only its client area, must lie inside the screen's available
        // area.
        QVERIFY2(avail.contains(w.frameGeometry()), qPrintable(QString("%1,%2 %3x%4 on %5x%6").arg(w.x()).arg(w.y())
                     .arg(w.width()).arg(w.height()).arg(avail.width()).arg(avail.height()) + QString(" at %1,%2").arg(avail.x()).arg(avail.y())));
        QVERIFY(w.minimumWidth() <= avail.width() && w.minimumHeight() <= avail.height());
        // At the first-start size the columns fit without scrolling sideways.
        QCOMPARE(paneOf<ResultsPane>(w)->widgets().view->horizontalScrollBar()->maximum(), 0);
        // Both the first-start size and the least size are checked: buttons on three tabs, the
        // schedule scrolled to its top and to its end, and the account columns.
        for (const QSize size : {w.size(), w.minimumSize()}) {
            w.resize(size);
            QApplication::processEvents();
            const QByteArray where = QString("%1x%2").arg(size.width()).arg(size.height()).toUtf8();
            for (int tab : {int(TabResults), int(TabAccounts), int(TabScenario)}) {
                w.selectTab(tab);
                QApplication::processEvents();
                checkButtonsFit(w, where.constData());
            }
            for (ScrollMode mode : {ScrollMode::Top, ScrollMode::End}) {
                w.selectTab(TabResults);
                QApplication::processEvents();
                auto* pane = paneOf<ResultsPane>(w);
                mode == ScrollMode::Top ? pane->showTop() : pane->showBottom();
                QApplication::processEvents();
                checkScheduleFits(w, where.constData());
            }
            w.selectTab(TabAccounts);
            QApplication::processEvents();
            checkAccountsFit(w, where.constData());
        }
    }

    // Goes to age 70 in the results, ticks the withdrawal-order box in the accounts, visits
    // another tab, and checks on return that the typed age, the Age scroll mode, the top row and
    // the box are all as left.
    void tabsKeepTheUsersPlace() {
        LaunchDir launch;
        QTemporaryDir work;
        Session s(path(work));
        MainWindow& w = s.window;
        w.show();
        w.selectTab(TabResults);
        auto* results = paneOf<ResultsPane>(w);
        results->widgets().goToEdit->setText("70");
        results->goTo();
        QApplication::processEvents();
        const int top = results->widgets().view->topRow();
        w.selectTab(TabAccounts);
        auto* accounts = paneOf<AccountsPane>(w);
        accounts->widgets().withdrawalOrderBox->setChecked(true);
        w.selectTab(TabScenario);
        w.selectTab(TabResults);
        QApplication::processEvents();
        QCOMPARE(paneOf<ResultsPane>(w)->widgets().goToEdit->text(), QString("70"));
        QCOMPARE(paneOf<ResultsPane>(w)->scrollMode(), ScrollMode::Age);
        QCOMPARE(paneOf<ResultsPane>(w)->widgets().view->topRow(), top);
        w.selectTab(TabAccounts);
        QVERIFY(paneOf<AccountsPane>(w)->widgets().withdrawalOrderBox->isChecked());
    }

    // With hide_welcome set in the layout file, the window starts with the welcome done, its first
    // tab labelled Summary, and TabWelcome as the current tab.
    void theWelcomePreferenceIsHonoured() {
        QTemporaryDir work;
        LayoutBlock l;
        l.window_left = 20;
        l.window_top = 20;
        l.window_width = 800;
        l.window_height = 600;
        l.hide_welcome = 1;
        QVERIFY(writeLayoutFile(path(work) / "prefinf.dat", l));
        Session s(path(work));
        QVERIFY(s.window.welcomeDone());
        QCOMPARE(s.window.tabLabels().value(0), QString("Summary"));
        QCOMPARE(s.window.currentTab(), int(TabWelcome));
    }

    void saveAsAndRunWriteWhatTheyShould() {
        LaunchDir launch;
        QTemporaryDir work;
        Session s(path(work));
        MainWindow& w = s.window;
        w.selectTab(TabResults);
        QPointer<QWidget> before = w.currentPane();
        // The name has no extension, so Save As must write copy.RET, make it the scenario path and
        // the top recent file, and switch to the scenario tab.
        s.files.names = {work.filePath("copy")};
        w.dispatch(cmd::SaveAs);
        QVERIFY(QFile::exists(work.filePath("copy.RET")));
        QCOMPARE(qs(w.scenario().scenarioPath), work.filePath("copy.RET"));
        QCOMPARE(qs(w.recentFiles()[0]), work.filePath("copy.RET"));
        QCOMPARE(w.currentTab(), int(TabScenario));
        // Posting deferred deletes lets the old results pane be destroyed, so the QPointer to it
        // turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before);
        QVERIFY(!w.scenario().resultsStale);

        // Run writes the named results.sch and also ptmpsch.dat into the work directory, and
        // nothing into the launch directory.
        s.files.names = {work.filePath("results")};
        w.dispatch(cmd::Run);
        QVERIFY(QFile::exists(work.filePath("results.sch")));
        QVERIFY(QFile::exists(work.filePath("ptmpsch.dat")));
        QVERIFY2(launch.entries().isEmpty(), qPrintable(launch.entries().join(' ')));
    }

    // Opens the "Cabin upkeep" event for editing and accepts the dialog unchanged; all six event
    // descriptions must come back the same and in the same order.
    void editingAnEventInTheWindowKeepsEveryOtherEvent() {
        QTemporaryDir work;
        Session s(path(work));
        MainWindow& w = s.window;
        w.selectTab(TabScenario);
        auto* events = paneOf<EventListPane>(w);
        QVERIFY(events);
        auto descriptions = [&w] {
            QStringList out;
            for (int i = 0; i < w.scenario().event_count; ++i)
                out << qs(w.scenario().events[i].description.str());
            return out;
        };
        const QStringList before = descriptions();
        QCOMPARE(before.size(), 6);
        int row = -1;
        for (int r = 0; r < events->model()->rowCount() && row < 0; ++r)
            if (events->model()->index(r, 0).data(EventListModel::LineRole).toString().contains("Cabin upkeep"))
                row = r;
        // The row must be found, and must not be the first row.
        QVERIFY(row > 0);
        {
            // The handler accepts whatever dialog opens and ends with its scope, before the
            // descriptions are compared; openEvent must return the row it opened.
            OnModal ok([](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); });
            QCOMPARE(events->openEvent(row, kOpenEdit), row);
        }
        QCOMPARE(descriptions(), before);
    }

    // While the add-event chooser is open, a tab change is refused and the scenario tab stays;
    // after OK, the same change goes through.
    void theAddEventChooserHoldsTheTabs() {
        QTemporaryDir work;
        Session s(path(work));
        MainWindow& w = s.window;
        w.show();
        w.selectTab(TabScenario);
        auto* events = paneOf<EventListPane>(w);
        QVERIFY(events);
        QTest::mouseClick(events->widgets().addButton, Qt::LeftButton);
        AddEventChooser* chooser = AddEventChooser::find(&w);
        QVERIFY(chooser && chooser->isVisible());
        w.selectTab(TabAccounts);
        QCOMPARE(w.currentTab(), int(TabScenario));
        chooser->okButton()->click();
        w.selectTab(TabAccounts);
        QCOMPARE(w.currentTab(), int(TabAccounts));
    }
};

QTEST_MAIN(TestFirstUse)
#include "test_first_use.moc"
