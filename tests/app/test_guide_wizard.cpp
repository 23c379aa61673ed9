// The New Plan Guide driven without a display: the newcomer's answers typed into its fields, refusals
// shown in their own field, and the plan put in place of the scenario.
#include "app/guide/guide_wizard.h"
#include "app/frame/commands.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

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
    QCOMPARE(shell.prompt_.calls.back().text, std::string("Cash: savings today must be a number, such as 72,000 or 4.5."));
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
