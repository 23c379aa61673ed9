/*
 * Holds the main window's fixed tables and small derivations that need no widget: tab labels, the
 * banded-row colour, and the rows for the toolbar, Quick Tips and menus. Each table is a
 * function-local static built on its first call and returned by reference, so every caller shares
 * one vector, and its order is the order the window shows. menuRows() draws on quickTips(),
 * reports() and kMaxBudgets, so its Quick Tips, Reports and Budgets rows follow their counts and
 * orders.
 */
#include "app/frame/shell_rules.h"

#include "app/frame/commands.h"
#include "app/frame/shell.h"
#include "core/engine/deflator.h"
#include "core/model/records.h"
#include "core/output/report.h"

#include <algorithm>

namespace ovalune::app {

const char* fixedTabLabel(int tab) {
    static const char* const labels[] = {"Accounts", "Scenario", "Results", "Net Worth", "Incoming/Outgoing",
                                         "Incoming", "Outgoing", "Groups"};
    // Tab numbers start at TabAccounts = 1, so tab 1 gives "Accounts" and TabGroups = 8 gives
    // "Groups"; only those eight tabs have an entry.
    return labels[tab - TabAccounts];
}

QStringList accountTabLabels(int accountCount) {
    QStringList labels;
    // There are at most five blocks of ten, so a count above 50 is cut to 50, and zero or a
    // negative count gives no labels.
    const int n = std::clamp(accountCount, 0, 50);
    // The loop stops at the first block whose first account is past n; for example, 23 accounts
    // give "Accounts 1-10", "Accounts 11-20" and "Accounts 21-23".
    for (int block = 0; block < 5 && block * 10 < n; ++block) {
        const int first = block * 10 + 1;
        const int last = std::min(n, first + 9);
        // A block holding one account, such as the 21st of 21, gets the singular label "Account
        // 21".
        if (last == first)
            labels << QString("Account %1").arg(first);
        else
            labels << QString("Accounts %1-%2").arg(first).arg(last);
    }
    return labels;
}

QColor bandColourFrom(QColor base, bool lighter) {
    if (!lighter)
        return base;
    const int r = base.red(), g = base.green(), b = base.blue();
    // (256 - x) % 256 is the room left above channel x, and h is the least of the three, so
    // raising every channel by up never passes 255.
    const int h = std::min({(256 - b) % 256, (256 - g) % 256, (256 - r) % 256});
    if (h == 0)
        return base;
    // For example, base (240,240,250) gives h = 6 and up = 1, so the result is (241,241,251); base
    // (240,240,240) gives up = 5 and (245,245,245).
    const int up = (h - 1) / 3;
    return QColor(r + up, g + up, b + up);
}

const std::vector<ToolbarItem>& toolbarItems() {
    // Image numbers index the toolbar's pictures, not positions, so they need not run in order; a
    // row of -1, 0 and no tooltip is a separator between groups.
    static const std::vector<ToolbarItem> items = {
        {0, cmd::New, "Create a New Scenario"},
        {1, cmd::Open, "Open a Scenario"},
        {2, cmd::Save, "Save the Scenario"},
        {3, cmd::SaveAs, "Save Scenario Under a Different Name"},
        {-1, 0, nullptr},
        {4, cmd::ImportAccountData, "Import Accounts"},
        {5, cmd::ExportAccountResults, "Export Accounts"},
        {6, cmd::SaveAccounts, "Write Accounts To a File"},
        {7, cmd::ReadAccounts, "Read Accounts From a File"},
        {-1, 0, nullptr},
        {8, cmd::PrintResults, "Print the Results"},
        {-1, 0, nullptr},
        {9, cmd::SaveGraphs, "Save Graphs To a File"},
        {10, cmd::PrintCurrentGraph, "Print Current Graph"},
        {11, cmd::GraphWindow, "Open A Graph Window"},
        {-1, 0, nullptr},
        {13, cmd::MortgageCalculator, "Mortgage Calculator"},
        {14, cmd::RefinanceCalculator, "Refinance Mortgage Calculator"},
        {15, cmd::AcceleratedCalculator, "Accelerated Mortgage Calculator"},
        {16, cmd::InflationCalculator, "Inflation Calculator"},
        {17, cmd::TaxInflationInvestment, "Tax/Inflation/Investment Analysis"},
        {18, cmd::TradeOffAnalysis, "Trade-off Analysis"},
        {19, cmd::CompareScenarios, "Compare Scenarios"},
        {22, cmd::EffectiveRateCalculator, "Effective Interest Rate Calculator"},
        {23, cmd::CreditCardPayoff, "Calculate Credit Card Debt Payoff"},
        {20, cmd::DesktopCalculator, "Open Window's Calculator"},
        {21, cmd::About, "About the Ovalune"},
        {-1, 0, nullptr},
        {12, cmd::HelpContents, "Help"},
    };
    return items;
}

const std::vector<QuickTip>& quickTips() {
    // A tip's place in this list fixes its command, cmd::QuickTipFirst plus its index, so
    // inserting a tip shifts the commands of every tip after it; the number is the help topic it
    // opens.
    static const std::vector<QuickTip> tips = {
        {"Importing Account Data From A Tab-Delimited File", 1542},
        {"Exporting Account Data To A Tab-Delimited File", 1543},
        {"Graph Functionality", 1544},
        {"Accounts Folder", 1553},
        {"Results Folder", 1554},
        {"Summary Folder", 1557},
        {"Asset Allocation Withdrawals", 1576},
        {"Minimum Required Distibution", 1574},
        {"Printing Reports", 1575},
        {"Revenue Code Section 529 (College Investment Plan)", 1577},
        {"Lighter Banding", 1584},
    };
    return tips;
}

const std::vector<MenuRow>& menuRows() {
    using K = QKeySequence;
    // A lambda builds the vector once, because the Budgets, Reports and Quick Tips rows are made
    // in loops between the fixed rows, and the result must still be a single static.
    static const std::vector<MenuRow> rows = [] {
        // Rows of one menu stay together and in the order shown; a row with command 0 and no text
        // is a separator, and cmd::RecentSeparator marks where the recent files are listed.
        std::vector<MenuRow> r = {
            {"&File", cmd::New, "&New", K::New},
            {"&File", cmd::Open, "&Open...", K::Open},
            {"&File", cmd::Save, "&Save", K::Save},
            {"&File", cmd::SaveAs, "Save &As...", K::SaveAs},
            {"&File", 0, nullptr},
            {"&File", cmd::PrintResults, "&Print Results...", K::Print},
            {"&File", cmd::RecentSeparator, nullptr},
            {"&File", cmd::SaveAccounts, "Save Accounts..."},
            {"&File", cmd::ReadAccounts, "Read Accounts..."},
            {"&File", cmd::ImportAccountData, "&Import Account Data..."},
            {"&File", cmd::ExportAccountResults, "&Export Account Results..."},
            {"&File", cmd::ReIndexAccounts, "Re-Index Accounts"},
            {"&File", 0, nullptr},
            {"&File", cmd::SaveGraphs, "Save &Graphs..."},
            {"&File", cmd::PageSetup, "Page Set&up..."},
            {"&File", cmd::PrinterSetup, "Printer Setup..."},
            {"&File", 0, nullptr},
            {"&File", cmd::Exit, "E&xit", K::Quit},

            {"&Edit", cmd::InitialValues, "Initial &Values"},
            {"&Edit", cmd::GroupNames, "Gro&up Names"},
            {"&Edit", cmd::AddAccount, "Add Account"},
            {"&Edit>Add Event To Scenario", cmd::AddWithdrawal, "Withdrawal"},
            {"&Edit>Add Event To Scenario", cmd::AddDeposit, "Deposit"},
            {"&Edit>Add Event To Scenario", cmd::AddLoan, "Loan"},
            {"&Edit>Add Event To Scenario", cmd::AddCreditCard, "Credit Card Debt"},
            {"&Edit>Add Event To Scenario", cmd::AddMortgage, "Mortgage"},
            {"&Edit>Add Event To Scenario", cmd::AddTransfer, "Transfer"},
            {"&Edit>Add Event To Scenario", cmd::AddFundamentals, "Fundamentals"},
        };
        // The budgets' names replace these texts once a scenario is open.
        static const char* const budgets[] = {"Budget 1", "Budget 2", "Budget 3", "Budget 4", "Budget 5"};
        // Keeps the default texts in step with kMaxBudgets: a different count fails the build
        // instead of reading past the array.
        static_assert(std::size(budgets) == kMaxBudgets);
        // Budget commands run consecutively from cmd::Budget1, and each row is checkable with no
        // shortcut.
        for (int b = 0; b < kMaxBudgets; ++b)
            r.push_back({"&Edit>Budgets", cmd::Budget1 + b, budgets[b], K::UnknownKey, 0, true});
        // The Run row below has no standard key, so it carries a plain F5 key in the key field
        // instead.
        r.insert(r.end(), {
            {"&Edit", cmd::AssetAllocationOptions, "Asset Allocation Wit&hdrawal Options"},
            {"&Edit", cmd::MrdOptions, "Minimum Re&quired Distribution"},
            {"&Edit", 0, nullptr},
            {"&Edit", cmd::Preferences, "&Preferences..."},
            {"&Edit", cmd::ReportOptions, "Report Option&s"},
            {"&Edit>Fonts", cmd::Font1, "Report and Printer Font..."},
            {"&Edit>Fonts", cmd::Font2, "Scenario and Results Font..."},
            {"&Edit>Fonts", cmd::Font3, "Results Value Font..."},
            {"&Edit", 0, nullptr},
            {"&Edit", cmd::DarkerBanding, "Darker Banding", K::UnknownKey, 0, true},
            {"&Edit", cmd::SummaryOnly, "Summary Only", K::UnknownKey, 0, true},
            {"&Edit", cmd::ToggleToolbar, "Toolbar", K::UnknownKey, 0, true},

            {"&Tools/Aids", cmd::MortgageCalculator, "Mortgage Calculator"},
            {"&Tools/Aids", cmd::RefinanceCalculator, "Refinance Mortgage Calculator"},
            {"&Tools/Aids", cmd::AcceleratedCalculator, "Accelerated Mortgage Calculator"},
            {"&Tools/Aids", cmd::InflationCalculator, "Inflation Calculator"},
            {"&Tools/Aids", cmd::EffectiveRateCalculator, "Effective Interest Rate Calculator"},
            {"&Tools/Aids", cmd::TaxInflationInvestment, "Tax/Inflation/Investment Analysis"},
            {"&Tools/Aids", cmd::TradeOffAnalysis, "Trade-off Analysis"},
            {"&Tools/Aids", cmd::CreditCardPayoff, "Calculate Credit Card Debt Payoff"},
            {"&Tools/Aids", 0, nullptr},
            {"&Tools/Aids", cmd::CompareScenarios, "Compare Scenarios..."},
            {"&Tools/Aids", cmd::DesktopCalculator, "Desktop Calculator"},
            {"&Tools/Aids", cmd::Run, "&Run the Scenario", K::UnknownKey, Qt::Key_F5},
        });
        // One Reports row per entry of reports(), in that order, each with the report's own
        // command and menu text.
        for (const ReportInfo& report : reports())
            r.push_back({"&Reports", report.command, report.menu_text});
        r.insert(r.end(), {
            {"&Reports", 0, nullptr},
            {"&Reports", cmd::PlanAnalysis, "Plan Analysis..."},

            {"&Graphs", cmd::GraphWindow, "Open A Graph Window"},
            {"&Graphs", cmd::SaveGraphs, "Save Graphs To a File..."},
            {"&Graphs", cmd::PrintCurrentGraph, "Print Current Graph"},
            {"&Graphs", 0, nullptr},
            {"&Graphs", cmd::CompareGraphFiles, "Compare Graph Files..."},
            {"&Graphs", 0, nullptr},
            {"&Graphs", cmd::TodaysDollars, "In &Today's Dollars", K::UnknownKey, 0, true, kTodaysDollarsViewNote},
        });
        // Commands and texts come from quickTips() itself, so the menu items and the help topics
        // they open agree index by index.
        for (std::size_t i = 0; i < quickTips().size(); ++i)
            r.push_back({"&Quick Tips", cmd::QuickTipFirst + static_cast<int>(i), quickTips()[i].text});
        r.insert(r.end(), {
            {"&Help", cmd::HelpContents, "&Contents", K::HelpContents},
            {"&Help", cmd::HelpOnHelp, "How to Use Help"},
            {"&Help", cmd::ManualPdf, "Manual (PDF)..."},
            {"&Help", cmd::MailSupport, "E-mail Support..."},
            {"&Help", 0, nullptr},
            {"&Help", cmd::About, "&About Ovalune"},
        });
        return r;
    }();
    return rows;
}

} // namespace ovalune::app
