// The program used as a person plans with it: start, add events through their dialogs from the menu and
// the "Add Event" chooser, read them in the results, change one from the schedule and from the event
// list, save, open again.
#include "app/editors/add_event_chooser.h"
#include "app/editors/cash_flow_editors.h"
#include "app/editors/debt_editors.h"
#include "app/editors/event_list_pane.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "app/results/results_pane.h"
#include "app/frame/schedule_model.h"
#include "core/model/scenario_file.h"
#include "test_shell.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <set>
#include <tuple>

using namespace ovalune;
using namespace ovalune::app;

namespace {

struct Fixture {
    // Members are initialized in declaration order, so dir, prompt and files already exist when
    // the window, declared last, is built from them. In reverse, the window is destroyed before
    // the temporary directory is removed.
    Fixture() : window(std::filesystem::path(dir.path().toStdString()), {}, &prompt, &files) {
        window.startUp();
    }
    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window;

    QStringList scheduleLines() {
        QStringList l;
        for (const std::string& s : window.schedule().lines())
            l << QString::fromLatin1(s.c_str());
        return l;
    }
};

using EventKey = std::tuple<int, std::string, float, float>;

// A multiset compares events without regard to their order while still counting duplicates; kind
// is stored as an int.
std::multiset<EventKey> eventsOf(const Scenario& s) {
    std::multiset<EventKey> out;
    for (int i = 0; i < s.eventCount(); ++i)
        out.emplace(s.events[i].kind, s.events[i].description.str(), s.events[i].start_age,
                    s.events[i].amount);
    return out;
}

// Index of the first line containing text as a substring, or -1 when no line does.
int rowContaining(const QStringList& lines, const QString& text) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

} // namespace

class TestTypicalUse : public QObject {
    Q_OBJECT
private slots:
    void startAddReadSaveReopen();
    void timingsOnAFullScenario();
};

void TestTypicalUse::startAddReadSaveReopen() {
    Fixture f;
    Scenario& s = f.window.scenario();
    QVERIFY(s.accountCount() > 0);
    const int before = s.event_count;
    const float start = s.header.start_age;

    // A deposit from the Edit menu.
    qint64 openMs = -1;
    // The timer runs from just before the dispatch until the dialog shows, which gives openMs.
    QElapsedTimer timer;
    {
        timer.start();
        // The watcher must exist before dispatch, because the dialog's exec() blocks the dispatch
        // until the dialog closes; the callback runs inside that modal loop. A failed QVERIFY in
        // it returns from the lambda only.
        OnModal modal([&](QWidget* w) {
            openMs = timer.elapsed();
            auto* d = qobject_cast<DepositDialog*>(w);
            QVERIFY(d);
            d->binder().edit(EventField::Description)->setText("Inheritance");
            d->binder().edit(EventField::StartAge)->setText(QString::number(start + 2));
            d->oneTimeBox()->setChecked(true);
            d->amountEdit()->setText("25000");
            d->applyRateEdit()->setText("0");
            d->accountList()->setCurrentRow(0);
            d->accept();
        });
        f.window.dispatch(cmd::AddDeposit);
        QVERIFY(modal.acted());
    }
    // A withdrawal from the "Add Event" chooser.
    f.window.dispatch(cmd::AddEvent);
    AddEventChooser* chooser = AddEventChooser::find(&f.window);
    QVERIFY(chooser);
    {
        OnModal modal([&](QWidget* w) {
            auto* d = qobject_cast<WithdrawalDialog*>(w);
            QVERIFY(d);
            d->binder().edit(EventField::Description)->setText("New Roof");
            d->binder().edit(EventField::StartAge)->setText(QString::number(start + 3));
            d->oneTimeBox()->setChecked(true);
            d->amountEdit()->setText("12000");
            d->applyRateEdit()->setText("0");
            d->accountList()->setCurrentRow(0); // "No Selection": the usual order of withdrawal
            d->accept();
        });
        // The chooser's first button opens the withdrawal dialog.
        chooser->editorButtons()[0]->click();
        QVERIFY(modal.acted());
    }
    // A mortgage from the same chooser (its fifth button).
    {
        OnModal modal([&](QWidget* w) {
            auto* d = qobject_cast<MortgageDialog*>(w);
            QVERIFY(d);
            // Field and text pairs for the mortgage dialog, with ages counted from the scenario's
            // start age: bought at start+5, paid off at start+35, sold at start+40.
            const std::pair<DebtField, QString> fields[] = {
                {DebtField::Description, "Lake House"}, {DebtField::StartAge, QString::number(start + 5)},
                {DebtField::PayoffAge, QString::number(start + 35)}, {DebtField::Amount, "300000"},
                {DebtField::DownPayment, "60000"}, {DebtField::Rate, "6"}, {DebtField::Years, "30"},
                {DebtField::AppreciationRate, "3"}, {DebtField::SellAge, QString::number(start + 40)},
                {DebtField::ClosingCosts, "4000"}, {DebtField::SellingPct, "6"}, {DebtField::Taxes, "3000"},
                {DebtField::AccelPayment, "0"}};
            for (const auto& [field, text] : fields)
                d->edit(field)->setText(text);
            d->accept();
        });
        // The '&' marks the keyboard mnemonic and is stripped before the label is compared.
        QCOMPARE(chooser->editorButtons()[4]->text().remove('&'), QString("Mortgage"));
        chooser->editorButtons()[4]->click();
        QVERIFY(modal.acted());
    }
    chooser->okButton()->click();
    // Processing events lets queued work from the chooser's OK finish before the prompt and the
    // event count are checked.
    QApplication::processEvents();
    // On failure, the first message shown is reported.
    QVERIFY2(f.prompt.calls.empty(), f.prompt.calls.empty() ? "" : f.prompt.calls[0].text.c_str());
    QCOMPARE(s.event_count, before + 3);

    // The results follow: both events have their lines.
    f.window.selectTab(TabResults);
    QStringList lines = f.scheduleLines();
    const int depositRow = rowContaining(lines, "Inheritance");
    // On failure, up to 3000 characters of the schedule are printed.
    QVERIFY2(depositRow >= 0, qPrintable(lines.join('\n').left(3000)));
    QVERIFY(rowContaining(lines, "New Roof") >= 0);
    QVERIFY(rowContaining(lines, "Lake House") >= 0);

    // A double-click on the deposit's line opens it; OK re-projects and the list shows the change.
    auto* results = qobject_cast<ResultsPane*>(f.window.currentPane());
    QVERIFY(results);
    qint64 okMs = -1;
    {
        OnModal modal([&](QWidget* w) {
            auto* d = qobject_cast<DepositDialog*>(w);
            QVERIFY(d);
            QCOMPARE(d->binder().edit(EventField::Description)->text(), QString("Inheritance"));
            d->binder().edit(EventField::Description)->setText("Inheritance from Aunt");
            // The timer restarts just before accept, so okMs covers the accept, the re-projection
            // and the refresh up to the moment activateRow returns.
            timer.restart();
            d->accept();
        });
        // activateRow blocks while the dialog is modal and returns after the callback has accepted
        // it.
        results->activateRow(depositRow);
        okMs = timer.elapsed();
        QVERIFY(modal.acted());
    }
    lines = f.scheduleLines();
    QVERIFY(rowContaining(lines, "Inheritance from Aunt") >= 0);
    qInfo("deposit dialog opened in %lld ms; OK to re-projected list in %lld ms", openMs, okMs);

    // The event list opens the withdrawal on a double-click.
    f.window.selectTab(TabScenario);
    auto* list = qobject_cast<EventListPane*>(f.window.currentPane());
    QVERIFY(list);
    // The row is looked up in the event list's own model lines, not in the schedule.
    const int roofRow = rowContaining(
        [&] {
            QStringList l;
            for (const std::string& t : list->model()->lines())
                l << QString::fromLatin1(t.c_str());
            return l;
        }(),
        "New Roof");
    QVERIFY(roofRow > 0);
    {
        OnModal modal([](QWidget* w) {
            auto* d = qobject_cast<WithdrawalDialog*>(w);
            QVERIFY(d);
            // The list opens the event with its amount shown to two decimals; reject leaves the
            // event unchanged.
            QCOMPARE(d->amountEdit()->text(), QString("12000.00"));
            d->reject();
        });
        // The view's doubleClicked signal is emitted directly, with column 0 of the found row.
        emit list->widgets().view->doubleClicked(list->model()->index(roofRow, 0));
        QVERIFY(modal.acted());
    }

    // Save, open again: the same events.
    const std::multiset<EventKey> saved = eventsOf(s);
    const std::string path = s.scenarioPath;
    f.window.dispatch(cmd::Save);
    QVERIFY(!s.scenarioModified);
    Scenario reopened;
    QVERIFY(read_scenario(reopened, path, f.prompt));
    QVERIFY(eventsOf(reopened) == saved);
    // Reopening through the first recent-file command must load the same events into the window,
    // again with no message shown.
    f.window.dispatch(cmd::Recent1);
    QVERIFY(eventsOf(f.window.scenario()) == saved);
    QVERIFY(f.prompt.calls.empty());
}

void TestTypicalUse::timingsOnAFullScenario() {
    Fixture f;
    Scenario& s = f.window.scenario();
    // Filled to the last of its 150 events with yearly deposits into its first account.
    for (int k = 0; s.event_count < kMaxEvents; ++k) {
        ScenarioEvent& e = s.events[static_cast<std::size_t>(s.event_count++)];
        e = ScenarioEvent{};
        e.kind = EventKind::Deposit;
        e.description.set("Filler " + std::to_string(k));
        e.start_age = s.header.start_age + static_cast<float>(k % 20);
        e.end_age = e.start_age + 10;
        e.amount = 100;
        e.account_id = s.accounts.records[0].account_id;
    }
    // Because the array was written directly, scenarioEdited is called to mark the scenario
    // changed before the results tab projects it.
    f.window.scenarioEdited();
    f.window.selectTab(TabResults);
    auto* results = qobject_cast<ResultsPane*>(f.window.currentPane());
    QVERIFY(results);
    const int row = rowContaining(f.scheduleLines(), "Filler 7");
    QVERIFY(row >= 0);

    QElapsedTimer timer;
    qint64 openMs = -1;
    qint64 okMs = -1;
    OnModal modal([&](QWidget* w) {
        openMs = timer.elapsed();
        auto* d = qobject_cast<DepositDialog*>(w);
        QVERIFY(d);
        d->amountEdit()->setText("150");
        timer.restart();
        d->accept();
    });
    // Started just before activateRow, so openMs is the time until the dialog shows.
    timer.start();
    results->activateRow(row);
    okMs = timer.elapsed();
    QVERIFY(modal.acted());
    // The OK must leave results re-projected rather than stale.
    QVERIFY(!s.resultsStale);
    QVERIFY(f.prompt.calls.empty());
    qInfo("150 events: dialog opened in %lld ms; OK to re-projected, refreshed list in %lld ms", openMs,
          okMs);
    // The times are told, not bounded: a loaded machine is no fault of the program. What must hold is
    // that the OK left a list of the scenario as it now stands, the new amount in it.
    int filler = -1;
    // Exact description match; if several events matched, the last index would be kept.
    for (int i = 0; i < s.event_count; ++i)
        if (s.events[static_cast<std::size_t>(i)].description.str() == "Filler 7")
            filler = i;
    QVERIFY(filler >= 0);
    QCOMPARE(s.events[static_cast<std::size_t>(filler)].amount, 150.0f);
    bool shown = false;
    for (const QString& line : f.scheduleLines())
        shown = shown || (line.contains("Filler 7 ") && line.contains("$150.00"));
    QVERIFY(shown);
}

// Runs each private slot of TestTypicalUse as a test under a QApplication.
QTEST_MAIN(TestTypicalUse)
#include "test_typical_use.moc"
