#include "app/shell/shell_rules.h"

#include "app/shell/commands.h"

#include <algorithm>

namespace ovalune::app {

QStringList accountTabLabels(int accountCount) {
    QStringList labels;
    const int n = std::clamp(accountCount, 0, 50);
    for (int block = 0; block < 5 && block * 10 < n; ++block) {
        const int first = block * 10 + 1;
        const int last = std::min(n, first + 9);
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
    const int h = std::min({(256 - b) % 256, (256 - g) % 256, (256 - r) % 256});
    if (h == 0)
        return base;
    const int up = (h - 1) / 3;
    return QColor(r + up, g + up, b + up);
}

const std::vector<ToolbarItem>& toolbarItems() {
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

} // namespace ovalune::app
