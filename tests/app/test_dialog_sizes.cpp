// Every calculator and event editor fits the screens people have: an 800x600 screen at the usual font
// and a 1024x768 screen at 12 points, each less a window frame and a task bar. A dialog wider than its
// screen hides its right-hand fields and its OK, Cancel and Help buttons.
#include "app/calculators/effective_rate_dialog.h"
#include "app/calculators/mortgage_calculators.h"
#include "app/calculators/rate_calculator_dialogs.h"
#include "app/editors/account_dialog.h"
#include "app/editors/budget_editor.h"
#include "app/editors/cash_flow_editors.h"
#include "app/editors/debt_editors.h"
#include "app/editors/groups_dialog.h"
#include "app/editors/settings_editors.h"
#include "app/qt/on_screen.h"
#include "test_shell.h"

#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ovalune;
using namespace ovalune::app;

// Qt test object; QTEST_MAIN below runs each private slot in turn as one test case.
class TestDialogSizes : public QObject {
    Q_OBJECT
private slots:
    // Builds every listed dialog once under each screen's font and measures what it needs.
    // Failures go into one list and are reported together, so a single run names every dialog that
    // is too large rather than stopping at the first.
    void everyDialogFitsItsScreen() {
        // One screen to test: the font point size to apply and the room a dialog may use.
        struct Screen {
            int points;
            QSize room;
        };
        const QFont usual = QApplication::font();
        // Room is the screen less 20 px for a window frame and 60 px for a task bar, so 800x600
        // gives 780x540 and 1024x768 gives 1004x708. The first screen keeps the application's own
        // point size.
        const Screen screens[] = {{usual.pointSize(), QSize(800, 600) - QSize(20, 60)},
                                  {12, QSize(1024, 768) - QSize(20, 60)}};
        // Lives for the whole test because the Effective Rate factory captures it by reference and
        // hands the dialog its address.
        QLineEdit target;
        // A fixed clock so the Initial Values dialog is built the same way on every run.
        const FixedClock clock(Date{2026, 12, 13});
        DistributionSettings distribution;
        using Make = std::function<QDialog*(TestShell&, CalculatorMemory&)>;
        // Each entry pairs the name used in failure messages with a factory. Factories that take
        // no calculator memory ignore that argument. Each returns a new dialog, which the loop
        // takes over.
        const std::pair<const char*, Make> dialogs[] = {
            {"Mortgage Calculator", [](TestShell& s, CalculatorMemory& m) { return new MortgageCalculatorDialog(s, m); }},
            {"Accelerated Mortgage",
             [](TestShell& s, CalculatorMemory& m) { return new AcceleratedDialog(s, m, std::nullopt); }},
            {"Refinance Mortgage", [](TestShell& s, CalculatorMemory& m) { return new RefinanceDialog(s, m, -1); }},
            {"Inflation", [](TestShell& s, CalculatorMemory& m) { return new InflationDialog(s, m); }},
            {"Tax/Inflation", [](TestShell& s, CalculatorMemory& m) { return new TaxInflationDialog(s, m); }},
            {"Trade-Off", [](TestShell& s, CalculatorMemory& m) { return new TradeOffDialog(s, m); }},
            {"Withdrawal", [](TestShell& s, CalculatorMemory&) { return new WithdrawalDialog(s, EditTarget{}); }},
            {"Deposit", [](TestShell& s, CalculatorMemory&) { return new DepositDialog(s, EditTarget{}); }},
            {"Transfer", [](TestShell& s, CalculatorMemory&) { return new TransferDialog(s, EditTarget{}); }},
            {"Fundamentals", [](TestShell& s, CalculatorMemory&) { return new FundamentalsDialog(s, EditTarget{}); }},
            {"Mortgage", [](TestShell& s, CalculatorMemory& m) { return new MortgageDialog(s, EditTarget{}, m); }},
            {"Loan", [](TestShell& s, CalculatorMemory&) { return new LoanDialog(s, EditTarget{}); }},
            {"Credit Card", [](TestShell& s, CalculatorMemory& m) { return new CreditCardDialog(s, EditTarget{}, m, false); }},
            {"Groups", [](TestShell& s, CalculatorMemory&) { return new GroupsDialog(s); }},
            {"Asset Allocation", [](TestShell& s, CalculatorMemory&) { return new AssetAllocationDialog(s); }},
            {"Distribution Options", [](TestShell& s, CalculatorMemory&) { return new DistributionOptionsDialog(s); }},
            {"Budget", [](TestShell& s, CalculatorMemory&) { return new BudgetDialog(s, 0, nullptr); }},
            {"Effective Rate", [&target](TestShell& s, CalculatorMemory&) { return new EffectiveRateDialog(s, &target); }},
            {"Account", [](TestShell& s, CalculatorMemory&) {
                 // The Account dialog is given the shell's own scenario, so it must not outlive
                 // that shell.
                 return new AccountDialog(s, s.scenario_, 0, AccountDialog::Mode::New);
             }},
            {"Initial Values", [&clock](TestShell& s, CalculatorMemory&) { return new InitialValuesDialog(s, clock); }},
            {"Life Table", [&distribution](TestShell& s, CalculatorMemory&) {
                 // The Life Table dialog refers to the distribution settings declared above, which
                 // outlive every dialog.
                 return new LifeTableDialog(s, distribution, 1);
             }},
            {"Report Options", [](TestShell& s, CalculatorMemory&) { return new ReportOptionsDialog(s, s.printSettings); }},
            {"Preferences", [](TestShell& s, CalculatorMemory&) { return new PreferencesDialog(s, s.printSettings); }},
        };
        // One line per dialog and screen that does not fit.
        QStringList tooLarge;
        for (const Screen& screen : screens) {
            // The font is set before the dialogs are built, so each layout is computed at that
            // screen's point size.
            QFont font = usual;
            font.setPointSize(screen.points);
            QApplication::setFont(font);
            for (const auto& [name, make] : dialogs) {
                // A fresh shell and memory for each dialog, so none sees state that another left
                // behind.
                TestShell shell;
                CalculatorMemory memory;
                // Declared after the shell and the memory, so the dialog is destroyed first, while
                // the objects it was given still exist.
                const std::unique_ptr<QDialog> d(make(shell, memory));
                // The larger of the layout's hint and any fixed minimum in each dimension: a hint
                // of 600x400 with a minimum of 700x300 gives 700x400.
                const QSize need = d->minimumSizeHint().expandedTo(d->minimumSize());
                // Either dimension over the room fails, giving a line such as "Budget at 12 points
                // needs 1100x650".
                if (need.width() > screen.room.width() || need.height() > screen.room.height())
                    tooLarge << QString("%1 at %2 points needs %3x%4").arg(name).arg(screen.points)
                                    .arg(need.width()).arg(need.height());
            }
        }
        // The usual font comes back before the check, because a failing QVERIFY2 returns at once
        // and later tests would otherwise run at 12 points.
        QApplication::setFont(usual);
        QVERIFY2(tooLarge.isEmpty(), qPrintable(tooLarge.join('\n')));
    }

    // A tool window must not open over its opener's menus, and one the program placed stays put.
    void aToolWindowOpensCascadedFromItsOpener() {
        // The opener's top-left corner, (30, 40), is the point the first case cascades from.
        QWidget opener;
        opener.setGeometry(30, 40, 500, 400);
        opener.show();
        // Whether the program moved the tool itself before keepOnScreen, and where the tool should
        // end up.
        struct Case {
            bool placedBefore;
            QPoint expected;
        };
        // An unplaced tool must land where cascadedFrom puts it for the opener's corner; a placed
        // one must stay at (5, 6).
        for (const Case& c : {Case{false, cascadedFrom(QPoint(30, 40))}, Case{true, QPoint(5, 6)}}) {
            // A child that is still its own top-level window, destroyed at the end of each pass.
            QWidget tool(&opener, Qt::Window);
            tool.resize(200, 100);
            if (c.placedBefore)
                tool.move(5, 6);
            // Called before the first show, which is when placement is decided.
            keepOnScreen(&tool);
            tool.show();
            QCOMPARE(tool.pos(), c.expected);
            // At least 40 px below the opener's top edge.
            if (!c.placedBefore) // below a menu bar and a tool bar
                QVERIFY(tool.y() >= opener.y() + 40);
            // Hiding and showing again must not move the window a second time, in either case.
            tool.hide();
            tool.show(); // a second showing keeps where the person left it
            QCOMPARE(tool.pos(), c.expected);
        }
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestDialogSizes)
#include "test_dialog_sizes.moc"
