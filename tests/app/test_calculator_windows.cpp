// The calculator windows of the Tools menu: their figures, what they remember while the program runs, the
// files their Graph and OK buttons write, and the commands that open them.
#include "app/calculators/mortgage_calculators.h"
#include "app/calculators/rate_calculator_dialogs.h"
#include "app/graphs/chart_widget.h"
#include "app/graphs/graph_window.h"
#include "app/frame/commands.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sstream>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Counts the lines std::getline yields, so a last line without a newline still counts; a file that
// cannot be opened gives 0 because the stream fails before the first read.
int lineCount(const std::filesystem::path& p) {
    std::ifstream in(p);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

} // namespace

// Each slot builds its own TestShell and CalculatorMemory, so what one test types or remembers
// never reaches another; only the shared memory passed between dialogs inside one test carries
// values.
class TestCalculatorWindows : public QObject {
    Q_OBJECT
private slots:
    void toolsCommandsAreRegistered();
    void inflationAndTaxesStartAtZero();
    void inflationIsRememberedUntilTheProgramEnds();
    void inflationRefusesAnEndAgeEqualToTheStart();
    void calculatorsRefuseTypingMistakesAndResultsTheyCannotShow();
    void taxInflationReadsAsASentence();
    void acceleratedTakesTheScenariosRates();
    void tradeOffFollowsTheSpinControlAndKeepsItsFile();
    void tradeOffGraphWritesItsFileAndShowsItsCurves();
    void refinanceGraphWritesItsFileAndShowsItsCurves();
    void refinanceFromTheMenuCreatesNoEvent();
    void aRefinanceNoFileHoldsIsRefusedAndTheDialogStays();
    void screenshots();
};

void TestCalculatorWindows::toolsCommandsAreRegistered() {
    TestShell shell;
    // A fresh shared CalculatorMemory is enough here because only registration and the opening of
    // one window are checked; the QVERIFY2 message prints the number of any command found
    // unhandled.
    registerCalculatorCommands(shell.commands(), shell, nullptr, std::make_shared<CalculatorMemory>());
    for (int c : {cmd::MortgageCalculator, cmd::RefinanceCalculator, cmd::AcceleratedCalculator,
                  cmd::InflationCalculator, cmd::TaxInflationInvestment, cmd::TradeOffAnalysis, cmd::CreditCardPayoff})
        QVERIFY2(shell.commands().handles(c), qPrintable(QString::number(c)));
    // Through the command, the window opens modally and Esc closes it.
    OnModal close([](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("Inflation Calculator"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The OnModal guard must exist before run() opens the modal window, since its callback is what
    // presses Esc; acted() then proves a modal window really opened, as a command that showed
    // nothing would leave it false.
    shell.commands().run(cmd::InflationCalculator);
    QVERIFY(close.acted());
}

// Before anything was typed each field shows 0, the years invested 1 and the inflated amount the 0.00
// those inputs give: a blank field would be no number and refused.
void TestCalculatorWindows::inflationAndTaxesStartAtZero() {
    TestShell shell;
    CalculatorMemory memory;
    InflationDialog inflation(shell, memory);
    TaxInflationDialog taxes(shell, memory);
    // Both dialogs share one fresh memory, so every text here is an opening default and not a
    // remembered value; taxes input 1 is the years invested.
    const std::pair<QLineEdit*, const char*> fields[] = {
        {inflation.startAgeEdit(), "0"}, {inflation.endAgeEdit(), "0"}, {inflation.amountEdit(), "0"},
        {inflation.rateEdit(), "0"},     {inflation.resultEdit(), "0.00"}, {taxes.input(0), "0"},
        {taxes.input(1), "1"},           {taxes.input(2), "0"},           {taxes.input(3), "0"},
        {taxes.input(4), "0"}};
    for (const auto& [field, shown] : fields)
        QCOMPARE(field->text(), QString(shown));
}

void TestCalculatorWindows::inflationIsRememberedUntilTheProgramEnds() {
    TestShell shell;
    CalculatorMemory memory;
    {
        // The dialog lives only inside this block, so the second dialog built below can show these
        // values only through the shared CalculatorMemory, not through any widget that survived.
        InflationDialog d(shell, memory);
        // The fractional ages 40.9 and 50.2 count as whole years 40 and 50, which gives the ten
        // years of growth behind 1343.92.
        d.startAgeEdit()->setText("40.9");
        d.endAgeEdit()->setText("50.2");
        d.amountEdit()->setText("1000");
        d.rateEdit()->setText("3");
        QVERIFY(d.calculate());
        QCOMPARE(d.resultEdit()->text(), QString("1343.92")); // 1000 x 1.03^10 over whole years 40..49
        // Enter is OK.
        d.show();
        QTest::keyClick(d.rateEdit(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    // Built after the first dialog was destroyed, with the same memory: both the typed start age
    // and the computed result reappear.
    InflationDialog again(shell, memory);
    QCOMPARE(again.startAgeEdit()->text(), QString("40.9"));
    QCOMPARE(again.resultEdit()->text(), QString("1343.92"));
}

void TestCalculatorWindows::inflationRefusesAnEndAgeEqualToTheStart() {
    TestShell shell;
    CalculatorMemory memory;
    InflationDialog d(shell, memory);
    d.startAgeEdit()->setText("50");
    d.endAgeEdit()->setText("50");
    d.amountEdit()->setText("1000");
    d.rateEdit()->setText("3");
    // The result text is captured before the refused calculation so the check below proves a
    // refusal leaves the earlier result in place.
    const QString before = d.resultEdit()->text();
    QVERIFY(!d.calculate());
    // shownTexts gathers every prompt text; comparing the whole vector proves exactly one message
    // was shown, word for word as the dialog has it.
    QCOMPARE(shell.shownTexts(), std::vector<std::string>{"End Age must be greater the Start Age."});
    QCOMPARE(shell.prompt_.calls[0].caption, std::string("End Age Error!"));
    QCOMPARE(d.resultEdit()->text(), before); // no new result
}

void TestCalculatorWindows::taxInflationReadsAsASentence() {
    TestShell shell;
    CalculatorMemory memory;
    TaxInflationDialog d(shell, memory);
    QCOMPARE(d.input(1)->text(), QString("1")); // years start at 1
    // As opened here, the tax and inflation dialog keeps its effective-rate button disabled.
    QVERIFY(!d.effectiveRateButton()->isEnabled());
    d.input(0)->setText("10000");
    d.input(1)->setText("10");
    d.input(2)->setText("6");
    d.input(3)->setText("0");
    d.input(4)->setText("0");
    // With 10000 for 10 years at 6 % and 0 tax and 0 inflation, result 0 echoes the 10 years and
    // results 2 and 4 must agree.
    QVERIFY(d.calculate());
    QCOMPARE(d.result(0)->text(), QString("10"));
    // Untaxed and uninflated, the two worths are the same figure.
    QVERIFY(!d.result(2)->text().isEmpty());
    QCOMPARE(d.result(4)->text(), d.result(2)->text());

    // A zero investment is refused through the prompt; back() picks the newest message because
    // earlier calls may have shown others.
    d.input(0)->setText("0");
    QVERIFY(!d.calculate());
    QCOMPARE(shell.shownTexts().back(), std::string("The investment amount must be greater than $0.00."));
}

void TestCalculatorWindows::acceleratedTakesTheScenariosRates() {
    TestShell shell;
    // The scenario header's tax and inflation rates fill inputs 6 and 7; startsWith is used so the
    // check does not depend on how many decimals are shown.
    shell.scenario().header.tax_rate = 22;
    shell.scenario().header.inflation_rate = 2.5f;
    CalculatorMemory memory;
    // Memory holds 9 for investment_rate, yet input 5 is expected to read 5.00 when the dialog
    // opens.
    memory.accelerated.investment_rate = "9";
    AcceleratedDialog d(shell, memory, std::nullopt);
    QCOMPARE(d.input(5)->text(), QString("5.00"));
    QVERIFY(d.input(6)->text().startsWith("22"));
    QVERIFY(d.input(7)->text().startsWith("2.5"));
    d.input(0)->setText("100000");
    d.input(1)->setText("51");
    // 51 years is refused with its own caption before any payment is computed; 30 is then
    // accepted.
    QVERIFY(!d.calculate());
    QCOMPARE(shell.prompt_.calls.back().caption, std::string("Number of Years Error!"));
    d.input(1)->setText("30");
    d.input(2)->setText("30");
    d.input(3)->setText("6");
    d.input(4)->setText("0");
    QVERIFY(d.calculate());
    // Monthly rate 0.06 / 12 = 0.005 over 360 months: 100000 x 0.005 / (1 - 1.005^-360) is about
    // 599.55, so contains avoids pinning the formatting.
    QVERIFY(d.result(0)->text().contains("599.5")); // the level payment of 100000 at 6 % over 30 years
}

void TestCalculatorWindows::calculatorsRefuseTypingMistakesAndResultsTheyCannotShow() {
    TestShell shell;
    CalculatorMemory memory;
    // The fields start at 0, not blank; a rate of "abc" is refused, not calculated as 0 %.
    InflationDialog inflation(shell, memory);
    QCOMPARE(inflation.rateEdit()->text(), QString("0"));
    inflation.startAgeEdit()->setText("40");
    inflation.endAgeEdit()->setText("50");
    // The amount "1,000" with a grouping comma is accepted as 1000, since the same fields give
    // 1343.92 once the rate becomes a number.
    inflation.amountEdit()->setText("1,000");
    inflation.rateEdit()->setText("abc");
    QVERIFY(!inflation.calculate());
    QCOMPARE(shell.shownTexts().back(), std::string("Inflation Rate must be a value from -100 - 100."));
    // The refused rate left the opening 0.00 result, not a result computed with 0 %.
    QCOMPARE(inflation.resultEdit()->text(), QString("0.00")); // still the opening result
    inflation.rateEdit()->setText("3");
    QVERIFY(inflation.calculate());
    QCOMPARE(inflation.resultEdit()->text(), QString("1343.92"));

    // Amounts near a float's limit give end amounts of inf and nan: refused through the prompt.
    TradeOffDialog tradeOff(shell, memory);
    // 3e38 is close to the largest float (about 3.4e38), so ten periods of these amounts overflow
    // to inf, and adding +inf and -inf gives nan.
    tradeOff.numberEdit(2, 0)->setText("3e38");
    tradeOff.numberEdit(2, 1)->setText("-3e38");
    tradeOff.numberEdit(3, 0)->setText("3e38");
    tradeOff.periodsBox()->setValue(10);
    QVERIFY(!tradeOff.calculate());
    QCOMPARE(shell.shownTexts().back(), std::string(kResultTooLargeText));
    // The end amount field must never display "inf" even though the calculation overflowed.
    QVERIFY(!tradeOff.endAmountEdit(0)->text().contains("inf"));
}

void TestCalculatorWindows::tradeOffFollowsTheSpinControlAndKeepsItsFile() {
    QTemporaryDir dir;
    TestShell shell;
    // Pointing workdir_ at a temporary directory keeps the trade-off file out of real folders and
    // starts with no file present.
    shell.workdir_ = dir.path().toStdString();
    shell.scenario().header.tax_rate = 15.5f;
    auto memory = std::make_shared<CalculatorMemory>();
    // With no file in the new workdir, registration leaves the default option names in memory,
    // such as "Option 1".
    registerCalculatorCommands(shell.commands(), shell, nullptr, memory); // reads the (missing) file
    QCOMPARE(memory->trade_off.names[0], std::string("Option 1"));
    {
        TradeOffDialog d(shell, *memory);
        d.nameEdit(0)->setText("Rent");
        d.nameEdit(1)->setText("Buy");
        d.numberEdit(3, 0)->setText("100"); // income per period
        d.numberEdit(1, 1)->setText("40");  // cost per period
        // The figures update as the spin box changes, with no calculate call: income 100 x 10
        // periods = 1000.00, cost 40 x 10 = -400.00, and their difference 1000 - (-400) = 1400.00.
        d.periodsBox()->setValue(10);
        QCOMPARE(d.endAmountEdit(0)->text(), QString("1000.00"));
        QCOMPARE(d.endAmountEdit(1)->text(), QString("-400.00"));
        QCOMPARE(d.differenceEdit(0)->text(), QString("1400.00"));
        // Clicking the tax box applies the scenario's 15.5 % to the income: 1000 x (1 - 0.155) =
        // 845.00.
        d.useTaxRateBox()->click();
        QCOMPARE(d.endAmountEdit(0)->text(), QString("845.00"));
        // A "nan" in any number field makes calculate refuse; setting it back to 0 lets OK
        // succeed.
        d.numberEdit(0, 2)->setText("nan");
        QVERIFY(!d.calculate());
        d.numberEdit(0, 2)->setText("0");
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    // Reading the file back proves accept wrote it: names, the 10 periods stored as a float, and
    // the tax-rate choice.
    const TradeOffOptions kept = readTradeOffOptions(shell.workdir_);
    QCOMPARE(kept.names[1], std::string("Buy"));
    QCOMPARE(kept.periods, 10.0f);
    QVERIFY(kept.usesTaxRate());
    // A new dialog on the same memory reopens with the spin box at 10 and the first name "Rent".
    TradeOffDialog again(shell, *memory);
    QCOMPARE(again.periodsBox()->value(), 10);
    QCOMPARE(again.nameEdit(0)->text(), QString("Rent"));
}

void TestCalculatorWindows::tradeOffGraphWritesItsFileAndShowsItsCurves() {
    QTemporaryDir dir;
    TestShell shell;
    shell.workdir_ = dir.path().toStdString();
    CalculatorMemory memory;
    TradeOffDialog d(shell, memory);
    d.periodsBox()->setValue(2);
    // With only 2 periods the graph is refused through the prompt and no trade.tmp is written.
    d.graph();
    QCOMPARE(shell.shownTexts().back(), std::string("Not enough periods.\nPlease try again."));
    QVERIFY(!std::filesystem::exists(shell.workdir_ / "trade.tmp"));
    d.periodsBox()->setValue(100);
    d.graph();
    QVERIFY(std::filesystem::exists(shell.workdir_ / "trade.tmp"));
    // Its curves open in a graph window beside the dialog, usable while the dialog is open.
    auto* chart = d.findChild<GraphWindow*>();
    QVERIFY(chart && chart->isWindow());
    QCOMPARE(chart->chart()->data().curves_title, std::string("Trade-Off Analysis"));
    // 100 periods give 102 chart rows, the same 102 points the file holds.
    QCOMPARE(chart->chart()->data().rows.size(), std::size_t(102));
    // Three named options: header lines, then 102 points of 3 "0.0" lines and one figure line, then "Done" twice.
    QCOMPARE(lineCount(shell.workdir_ / "trade.tmp"), 6 + 3 + 102 * 4 + 2);
}

void TestCalculatorWindows::refinanceGraphWritesItsFileAndShowsItsCurves() {
    QTemporaryDir dir;
    TestShell shell;
    shell.workdir_ = dir.path().toStdString();
    CalculatorMemory memory;
    // An index of -1 opens the analysis without an event to refinance, which keeps the create
    // button disabled.
    RefinanceDialog d(shell, memory, -1);
    QVERIFY(!d.createButton()->isEnabled());
    const std::pair<int, const char*> values[] = {
        {RefinanceDialog::StartAge, "40"},     {RefinanceDialog::Amount, "200000"},  {RefinanceDialog::Rate, "7"},
        {RefinanceDialog::Years, "30"},        {RefinanceDialog::RefinancingAge, "45"}, {RefinanceDialog::CashOut, "0"},
        {RefinanceDialog::NewRate, "5"},       {RefinanceDialog::NewYears, "30"},    {RefinanceDialog::ClosingCosts, "2000"},
        {RefinanceDialog::Points, "0"}};
    for (const auto& [id, v] : values)
        d.field(id)->setText(v);
    // Graph both writes ref.tmp into the workdir and opens a chart with two named accounts; it
    // also fills the break-even field.
    d.graph();
    QVERIFY(std::filesystem::exists(shell.workdir_ / "ref.tmp"));
    auto* chart = d.findChild<GraphWindow*>();
    QVERIFY(chart && chart->isWindow());
    QCOMPARE(chart->chart()->data().curves_title, std::string("Refinance"));
    QCOMPARE(chart->chart()->data().account_names.size(), std::size_t(2));
    QVERIFY(!d.field(RefinanceDialog::BreakEven)->text().isEmpty());
    // Remembered on OK, not on Cancel; the chart stays open after the dialog.
    const QPointer<GraphWindow> kept(chart);
    d.accept();
    QVERIFY(kept && kept->parent() == d.parent());
    // The test deletes the surviving chart itself because it no longer belongs to the dialog.
    delete kept.data();
    QCOMPARE(memory.refinance.new_rate, std::string("5"));
    RefinanceDialog again(shell, memory, -1);
    again.field(RefinanceDialog::NewRate)->setText("9");
    // The 9 typed before Cancel never reaches memory; the 5 kept on OK stays.
    again.reject();
    QCOMPARE(memory.refinance.new_rate, std::string("5"));
}

void TestCalculatorWindows::refinanceFromTheMenuCreatesNoEvent() {
    TestShell shell;
    CalculatorMemory memory;
    RefinanceDialog d(shell, memory, -1);
    // With no event behind the dialog, createEvent refuses and the scenario gains no event.
    QVERIFY(!d.createEvent());
    QCOMPARE(shell.scenario().eventCount(), 0);
}

// Closing costs rolled into the loan carry its amount past what a scenario file holds: the event is
// refused with its field's message before it joins the plan, and the analysis stays open to correct.
void TestCalculatorWindows::aRefinanceNoFileHoldsIsRefusedAndTheDialogStays() {
    TestShell shell;
    CalculatorMemory memory;
    Scenario& s = shell.scenario();
    // appendEvent returns the new slot's index; the mortgage filled there gives the refinance
    // dialog an event to work from.
    ScenarioEvent& m = s.events[static_cast<std::size_t>(s.appendEvent())];
    m.kind = EventKind::Mortgage;
    m.description.set("House");
    m.start_age = 40;
    m.end_age = 70;
    m.amount = 250000;
    m.amount2 = 50000;
    m.rate = 8;
    m.years = 30;
    // Index 0 names the mortgage just added, which enables the create button.
    RefinanceDialog d(shell, memory, 0);
    QVERIFY(d.createButton()->isEnabled());
    d.field(RefinanceDialog::RefinancingAge)->setText("45");
    d.field(RefinanceDialog::NewRate)->setText("6");
    d.field(RefinanceDialog::NewYears)->setText("25");
    // A huge closing cost, rolled into the loan by the check box below, makes the new event's
    // amount too large for the file.
    d.field(RefinanceDialog::ClosingCosts)->setText("999999999999");
    d.binder().check(RefinanceDialog::IncludeClosing)->setChecked(true);
    QVERIFY(!d.createEvent());
    // A result of 0 means the dialog neither accepted nor rejected, so it is still open for
    // correction.
    QCOMPARE(d.result(), 0);
    QCOMPARE(s.eventCount(), 1);
    QVERIFY(!shell.prompt_.calls.empty());
    QCOMPARE(shell.prompt_.calls.back().caption, std::string("AMOUNT ERROR"));
    // The message names the would-be second event, whose description is "RF-" followed by the
    // mortgage's "House".
    QVERIFY(shell.prompt_.calls.back().text.starts_with("Event 2 \"RF-House\": amount is "));
}

void TestCalculatorWindows::screenshots() {
    // Screenshots are written only when OVALUNE_SCREENSHOTS names a directory; otherwise the slot
    // is skipped.
    const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("OVALUNE_SCREENSHOTS is not set");
    const QDir dir(QString::fromLocal8Bit(out));
    QTemporaryDir work;
    TestShell shell;
    shell.workdir_ = work.path().toStdString();
    CalculatorMemory memory;
    InflationDialog i(shell, memory);
    i.startAgeEdit()->setText("40");
    i.endAgeEdit()->setText("50");
    i.amountEdit()->setText("1000");
    i.rateEdit()->setText("3");
    QVERIFY(i.calculate());
    // Each dialog is shown before grab so it has laid out at its real size.
    i.show();
    QVERIFY(i.grab().save(dir.filePath("dialog-inflation.png")));
    TaxInflationDialog t(shell, memory);
    const char* inputs[] = {"10000", "10", "6", "25", "3"};
    for (int k = 0; k < 5; ++k)
        t.input(k)->setText(inputs[k]);
    QVERIFY(t.calculate());
    t.show();
    QVERIFY(t.grab().save(dir.filePath("dialog-taxes-inflation.png")));
    TradeOffDialog o(shell, memory);
    o.nameEdit(0)->setText("Rent");
    o.nameEdit(1)->setText("Buy");
    o.nameEdit(2)->setText("Lease");
    o.numberEdit(1, 0)->setText("1200");
    o.numberEdit(0, 1)->setText("30000");
    o.numberEdit(1, 1)->setText("800");
    o.numberEdit(2, 1)->setText("25000");
    o.numberEdit(1, 2)->setText("1000");
    o.periodsBox()->setValue(12);
    o.show();
    QVERIFY(o.grab().save(dir.filePath("dialog-trade-off.png")));
}

QTEST_MAIN(TestCalculatorWindows)
#include "test_calculator_windows.moc"
