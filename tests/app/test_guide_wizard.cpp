// The New Plan Guide driven without a display: the newcomer's answers typed into its fields, refusals
// shown in their own field, and the plan put in place of the scenario.
#include "app/guide/guide_wizard.h"
#include "app/frame/commands.h"
#include "app/frame/help_window.h"
#include "app/qt/text.h"
#include "core/analysis/analysis_text.h"
#include "core/analysis/spending_solver.h"
#include "core/model/install_paths.h"
#include "core/model/scenario_file.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <unistd.h>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// The couple of the shipped example, as typed: 58 and 56, stopping work in the same year.
void typeTheCouple(GuideWizard& w) {
    const std::pair<const char*, const char*> typed[] = {
        {"you.name", "Sam"},
        {"you.age", "58"},
        {"you.stop_work_age", "62"},
        {"partner.name", "Pat"},
        {"partner.age", "56"},
        {"partner.stop_work_age", "60"},
        {"savings.cash.amount", "25,000"},
        {"savings.taxable.amount", "90000"},
        {"savings.tax_deferred.amount", "420000"},
        {"home.value", "380000"},
        {"home.mortgage.balance", "140000"},
        {"home.mortgage.rate", "4.5"},
        {"home.mortgage.years_left", "12"},
        {"spending", "72000"},
    };
    w.partnerBox()->setChecked(true);
    for (const auto& [path, text] : typed)
        w.field(path)->setText(text);
}

// Walks from the first page to the answer page, checking that each Next went on.
void walkToTheAnswer(GuideWizard& w) {
    for (int page = 0; page < GuideWizard::kPages - 1; ++page) {
        QCOMPARE(w.currentId(), page);
        w.next();
    }
    QCOMPARE(w.currentId(), GuideWizard::kPages - 1);
}

// The first whole number after `before` in `text` (grouping commas dropped), or -1.
double numberAfter(const QString& text, const QString& before) {
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(before) + R"(\$?([0-9][0-9,]*(\.[0-9]+)?))").match(text);
    return m.hasMatch() ? m.captured(1).remove(',').toDouble() : -1;
}

const ScenarioEvent* eventNamed(const Scenario& s, const std::string& description) {
    for (int i = 0; i < s.eventCount(); ++i)
        if (s.events[static_cast<std::size_t>(i)].description.str() == description)
            return &s.events[static_cast<std::size_t>(i)];
    return nullptr;
}

} // namespace

class TestGuideWizard : public QObject {
    Q_OBJECT
private slots:
    void theNewcomersAnswersReachTheAnswerPage();
    void everyPageFitsASmallScreen_data();
    void everyPageFitsASmallScreen();
    void rowsAddedToTheListsBecomeMoreDebtsAndGoals();
    void everyPageHasHelp();
    void theAnswerIsWhatAnalyzeSaysOfTheSavedPlan();
    void aRefusalGoesBackToItsField();
    void aMonthlyLookingSpendingIsAskedAboutOnce();
    void finishingPutsThePlanInPlaceAndShowsTheEvents();
};

void TestGuideWizard::theNewcomersAnswersReachTheAnswerPage() {
    TestShell shell;
    GuideWizard w(shell, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeTheCouple(w);
    for (int page = 0; page < GuideWizard::kPages - 1; ++page) {
        QCOMPARE(w.currentId(), page);
        w.next();
    }
    QCOMPARE(w.currentId(), GuideWizard::kPages - 1);
    QVERIFY(shell.prompt_.calls.empty());
    QVERIFY(w.answerText().contains("No: as planned, the money runs out."));
    QVERIFY(w.answerText().contains("Assumed, not given in the answers"));
    QVERIFY(w.scenario());
    const ScenarioEvent* m = eventNamed(*w.scenario(), "Home mortgage");
    QVERIFY(m);
    QCOMPARE(m->amount - m->amount2, 140000.0f);
    QVERIFY(std::abs(m->monthly_payment - 1260.01f) < 0.015f);
    const ScenarioEvent* spend = eventNamed(*w.scenario(), "Spending in retirement");
    QVERIFY(spend);
    QCOMPARE(spend->start_age, 62.0f);
}

// Every page fits a small screen with a partner and every row that can be shown: nothing scrolls, and
// every label, field and button lies wholly inside the window at no less than its own least width (a cut
// label or figure is a wrong one).
void TestGuideWizard::everyPageFitsASmallScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("fontPixels");
    // The test platform's 12-pixel font, and the 16 pixels a desktop with a larger font gives.
    QTest::addColumn<bool>("ownSize");
    // The wizard made as small as such a screen leaves room for, and at the size it takes by itself on
    // the test platform's 800x600 screen.
    QTest::newRow("640x480") << QSize(640, 480) << 12 << false;
    QTest::newRow("640x480, larger font") << QSize(640, 480) << 16 << false;
    QTest::newRow("800x600, larger font, own size") << QSize(800, 600) << 16 << true;
}

void TestGuideWizard::everyPageFitsASmallScreen() {
    QFETCH(QSize, screen);
    QFETCH(int, fontPixels);
    QFETCH(bool, ownSize);
    // What a window manager's title bar and borders take.
    const QSize room = screen - QSize(16, 40);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPixelSize(fontPixels);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    TestShell shell;
    GuideWizard w(shell, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeTheCouple(w);
    for (const char* add : {"add.loans", "add.cards", "add.goals"})
        w.findChild<QPushButton*>(add)->click();
    w.field("row.work.yearly")->setText("12000");
    w.field("row.work.start_age")->setText("62");
    w.field("row.work.end_age")->setText("65");
    // Qt's wizard keeps its least size as a minimum size, not as a hint.
    const QSize least = w.minimumSize().expandedTo(w.minimumSizeHint());
    QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
             qPrintable(QString("least size %1x%2").arg(least.width()).arg(least.height())));
    QCoreApplication::processEvents(); // the wizard grows for the partner's column and the added rows
    if (ownSize)
        QVERIFY(w.width() <= room.width() && w.height() <= room.height());
    else
        w.resize(room);
    const QSize size = w.size();
    for (int page = 0; page < GuideWizard::kPages; ++page) {
        QCOMPARE(w.currentId(), page);
        QCoreApplication::processEvents();
        if (page == GuideWizard::kPages - 1) {
            // The answer page grows the wizard to show the answer whole, as far as the screen allows.
            QVERIFY(w.width() == size.width() && w.height() >= size.height());
            QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
            w.resize(size);
            QCoreApplication::processEvents();
        }
        QCOMPARE(w.size(), size);
        const QString where = QString("page %1").arg(page + 1);
        const QWidget* shown = w.currentPage();
        for (const QScrollArea* scroll : shown->findChildren<QScrollArea*>())
            QVERIFY2(!scroll->horizontalScrollBar()->isVisible() &&
                         (page == GuideWizard::kPages - 1 || !scroll->verticalScrollBar()->isVisible()),
                     qPrintable(where + " scrolls"));
        for (const QWidget* c : w.findChildren<QWidget*>()) {
            if (!c->isVisible() || !(qobject_cast<const QLabel*>(c) || qobject_cast<const QLineEdit*>(c) ||
                                     qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QComboBox*>(c)))
                continue;
            // The answer wraps in its own scroll area, beyond whose edge it may run.
            if (qobject_cast<const QScrollArea*>(c->parentWidget() ? c->parentWidget()->parentWidget() : nullptr))
                continue;
            const QRect at(c->mapTo(&w, QPoint(0, 0)), c->size());
            const QString what = where + ": " + c->metaObject()->className() + " '" + c->objectName() + "' " +
                                 (qobject_cast<const QLabel*>(c) ? qobject_cast<const QLabel*>(c)->text() : "");
            QVERIFY2(w.rect().contains(at), qPrintable(what + " is outside the window"));
            if (!(qobject_cast<const QLabel*>(c) && qobject_cast<const QLabel*>(c)->wordWrap()))
                QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(what + " is cut"));
        }
        if (page < GuideWizard::kPages - 1)
            w.next();
    }
}

// The car loans, cards and goals take as many rows as are added; a blank row is none, and a refusal of
// a later row goes to that row's field.
void TestGuideWizard::rowsAddedToTheListsBecomeMoreDebtsAndGoals() {
    TestShell shell;
    GuideWizard w(shell, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeTheCouple(w);
    for (const char* add : {"add.loans", "add.loans", "add.cards", "add.goals"})
        w.findChild<QPushButton*>(add)->click();
    // The first car loan row left blank: the second and third are loans[0] and loans[1].
    const std::pair<const char*, const char*> typed[] = {
        {"loans[1].balance", "12000"}, {"loans[1].rate", "6"},  {"loans[1].years_left", "4"},
        {"loans[2].balance", "8000"},  {"loans[2].rate", "45"}, {"loans[2].years_left", "3"},
        {"cards[0].balance", "3000"},  {"cards[0].rate", "22"}, {"cards[0].monthly_payment", "150"},
        {"cards[1].balance", "1500"},  {"cards[1].rate", "19"}, {"cards[1].monthly_payment", "100"},
        {"goals[0].name", "New roof"}, {"goals[0].amount", "20000"}, {"goals[0].age", "65"},
        {"goals[1].name", "Trip"},     {"goals[1].amount", "15000"}, {"goals[1].age", "63"},
    };
    for (const auto& [path, text] : typed) {
        QVERIFY2(w.field(path), path);
        w.field(path)->setText(text);
    }
    w.next();
    w.next();
    w.next(); // the third car loan's rate is out of range: back in that row's field
    QCOMPARE(w.currentId(), 2);
    QCOMPARE(QApplication::focusWidget(), w.field("loans[2].rate"));
    QCOMPARE(shell.prompt_.calls.size(), std::size_t(1));
    w.field("loans[2].rate")->setText("5");
    while (w.currentId() < GuideWizard::kPages - 1) {
        const int was = w.currentId();
        w.next();
        QVERIFY(w.currentId() == was + 1);
    }
    QVERIFY(shell.prompt_.calls.size() == 1);
    const Scenario& s = *w.scenario();
    auto named = [&s](const char* text) {
        for (int i = 0; i < s.eventCount(); ++i)
            if (s.events[static_cast<std::size_t>(i)].description.str().find(text) != std::string::npos)
                return true;
        return false;
    };
    for (const char* name : {"Car loan 2", "Car loan 3", "Card balance", "Card 2 balance", "New roof", "Trip"})
        QVERIFY2(named(name), name);
    QVERIFY(!eventNamed(s, "Car loan"));
}

void TestGuideWizard::everyPageHasHelp() {
    TestShell shell;
    GuideWizard w(shell, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeTheCouple(w);
    for (int page = 0; page < GuideWizard::kPages; ++page) {
        QAbstractButton* help = w.button(QWizard::HelpButton);
        QVERIFY(help && help->isVisible());
        help->click();
        QVERIFY(helpWindow());
        QCOMPARE(helpWindow()->currentContext(), help_context::NewPlanGuide);
        helpWindow()->close();
        if (page < GuideWizard::kPages - 1)
            w.next();
    }
}

// The answer page's figures are those Plan Analysis gives the saved plan, as `ovalune-cli analyze
// --random historical --historical-inflation [--solve-spending 90]` makes them: the same start years
// with the inflation of history, each account's class by its kind and name.
void TestGuideWizard::theAnswerIsWhatAnalyzeSaysOfTheSavedPlan() {
    RecordingPrompt quiet;
    const std::filesystem::path returnsFile =
        findDataFile(pathBytes(QCoreApplication::applicationDirPath()), kReturnsFileName);
    QVERIFY(!returnsFile.empty());
    const std::optional<ReturnsTable> table = readReturnsTable(returnsFile, quiet);
    QVERIFY(table);

    TestShell shell;
    registerGuideCommands(shell.commands(), shell, nullptr);
    QString answer;
    OnModalOf<GuideWizard> act([&answer](GuideWizard* w) {
        typeTheCouple(*w);
        walkToTheAnswer(*w);
        answer = w->answerText();
        w->accept();
    });
    shell.commands().run(cmd::GuidedPlan);
    QVERIFY(act.acted());
    const std::string saved =
        (std::filesystem::temp_directory_path() / ("guide-answer-" + std::to_string(getpid()) + ".ret")).string();
    QVERIFY(shell.document().saveAs(saved, 800));

    Scenario s;
    QVERIFY(read_scenario(s, saved, quiet));
    std::filesystem::remove(saved);
    AnalysisOptions o;
    o.mode = AnalysisMode::Historical;
    o.returns = &*table;
    o.historical_inflation = true;
    o.threads = 2;
    const QDate d = QDate::currentDate();
    o.today = Date{d.year(), d.month(), d.day()};
    applyDefaultClasses(s, o);
    const std::optional<AnalysisResult> r = runAnalysis(s, o, quiet);
    QVERIFY(r);
    const std::optional<SpendingSolution> spend = solveSpending(s, o, 0.9, quiet);
    QVERIFY(spend && spend->outcome == SpendingOutcome::Found);
    QVERIFY(quiet.calls.empty());

    // The plan as entered.
    QVERIFY(!r->planned_verdict.success);
    QCOMPARE(numberAfter(answer, "the savings run out at your age "), double(r->planned_verdict.failure_age));
    // The share of start years.
    QCOMPARE(numberAfter(answer, "it would have lasted in "), double(r->successes));
    QCOMPARE(numberAfter(answer, QString("%1 of ").arg(r->successes)), double(r->runs));
    QCOMPARE(numberAfter(answer, QString("start years from ")), double(r->first_start_year));
    // The spending that lasts in 90 % of them, as the solver's lines give it in today's dollars.
    QString lines;
    for (const std::string& l : spendingSolutionLines(*spend))
        lines += QString::fromStdString(l) + "\n";
    const double cli = numberAfter(lines, "First retirement year's spending (age 62): ");
    QVERIFY2(cli > 0, qPrintable(lines));
    QCOMPARE(numberAfter(answer, "Spending of "), cli);
}

void TestGuideWizard::aRefusalGoesBackToItsField() {
    TestShell shell;
    GuideWizard w(shell, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeTheCouple(w);
    w.field("you.stop_work_age")->setText("55"); // before today
    w.field("savings.cash.amount")->setText("25k");
    w.next();
    QCOMPARE(w.currentId(), 0);
    QCOMPARE(shell.prompt_.calls.size(), std::size_t(1));
    QVERIFY(shell.prompt_.calls[0].text.find("is before your age today (58)") != std::string::npos);
    QCOMPARE(QApplication::focusWidget(), w.field("you.stop_work_age"));
    w.field("you.stop_work_age")->setText("62");
    w.next();
    QCOMPARE(w.currentId(), 1);
    w.next(); // letters in the cash amount: refused with its own words, never read as 0
    QCOMPARE(w.currentId(), 1);
    QCOMPARE(shell.prompt_.calls.back().text, std::string("Cash: savings today must be a number, such as 72,000."));
    QCOMPARE(QApplication::focusWidget(), w.field("savings.cash.amount"));
}

void TestGuideWizard::aMonthlyLookingSpendingIsAskedAboutOnce() {
    TestShell shell;
    GuideWizard w(shell, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    typeTheCouple(w);
    w.field("spending")->setText("6000");
    shell.prompt_.setNextAnswer(Answer::No);
    for (int page = 0; page < GuideWizard::kPages - 1; ++page)
        w.next();
    QCOMPARE(w.currentId(), 4); // back on the spending page, the cursor in the amount
    QCOMPARE(QApplication::focusWidget(), w.field("spending"));
    QVERIFY(shell.prompt_.calls.back().is_question);
    w.field("spending")->setText("72000");
    w.next();
    w.next();
    QCOMPARE(w.currentId(), GuideWizard::kPages - 1);
}

void TestGuideWizard::finishingPutsThePlanInPlaceAndShowsTheEvents() {
    TestShell shell;
    shell.session_.projectForReal = true;
    registerGuideCommands(shell.commands(), shell, nullptr);
    OnModalOf<GuideWizard> act([](GuideWizard* w) {
        typeTheCouple(*w);
        for (int page = 0; page < GuideWizard::kPages - 1; ++page)
            w->next();
        w->findChild<QPushButton*>("Show the &Results")->click();
    });
    shell.commands().run(cmd::GuidedPlan);
    QVERIFY(act.acted());
    const Scenario& s = shell.scenario();
    QCOMPARE(s.header.start_age, 58.0f);
    QCOMPARE(s.accountCount(), 3);
    QVERIFY(eventNamed(s, "Home mortgage"));
    QVERIFY(s.scenarioModified);
    QCOMPARE(shell.projections, 1);
    QCOMPARE(shell.tabs.back(), int(TabResults));
}

QTEST_MAIN(TestGuideWizard)
#include "test_guide_wizard.moc"
