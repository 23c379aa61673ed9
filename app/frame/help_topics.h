#pragma once
// The help book: which context number opens which page, the order of the pages in the book, and the
// support addresses the pages and the Help menu show. No widgets here, so tests and the PDF writer
// can read the book without a window.

#include <QString>
#include <QUrl>

#include <span>

namespace ovalune::app {

// Context numbers. Dialogs and menu commands open their page with these; the numbers below 1600 are
// the ones the program's commands and dialogs have always used, 1600 and up belong to pages that
// had no number of their own.
namespace help_context {
inline constexpr int ResultsPane = 515;
inline constexpr int InitialValues = 517;
inline constexpr int MortgageCalculator = 1536;
inline constexpr int RefinanceAnalysis = 1537;
inline constexpr int TradeOffAnalysis = 1540;
inline constexpr int ImportingAccounts = 1542;
inline constexpr int ExportingResults = 1543;
inline constexpr int Graphs = 1544;
inline constexpr int AccountsTab = 1553;
inline constexpr int ResultsTab = 1554;
inline constexpr int AcceleratedPayment = 1555;
inline constexpr int TaxesInflationInvestment = 1556;
inline constexpr int SummaryTab = 1557;
inline constexpr int EffectiveRate = 1558;
inline constexpr int ReportOptions = 1559;
inline constexpr int AssetAllocationOptions = 1571;
inline constexpr int PreferencesAndDistribution = 1572;
inline constexpr int LifeExpectancyTables = 1573;
inline constexpr int MinimumDistributions = 1574;
inline constexpr int PrintingReports = 1575;
inline constexpr int AssetAllocationWithdrawals = 1576;
inline constexpr int CollegePlan529 = 1577;
inline constexpr int LighterBanding = 1584;
inline constexpr int Budgets = 1585;

inline constexpr int Contents = 1600;
inline constexpr int UsingHelp = 1601;
inline constexpr int GettingStarted = 1602;
inline constexpr int MainWindow = 1603;
inline constexpr int ScenarioFiles = 1604;
inline constexpr int ScenarioTab = 1605;
inline constexpr int Withdrawal = 1606;
inline constexpr int Deposit = 1607;
inline constexpr int Transfer = 1608;
inline constexpr int Fundamentals = 1609;
inline constexpr int Loan = 1610;
inline constexpr int CreditCardDebt = 1611;
inline constexpr int Mortgage = 1612;
inline constexpr int AccountInformation = 1613;
inline constexpr int Groups = 1614;
inline constexpr int AccountsFiles = 1615;
inline constexpr int HowProjectionWorks = 1616;
inline constexpr int RedFlags = 1617;
inline constexpr int Reports = 1618;
inline constexpr int InflationCalculator = 1619;
inline constexpr int Calculators = 1620;
inline constexpr int MenuCommands = 1621;
inline constexpr int Support = 1622;
inline constexpr int PlanAnalysis = 1623;
inline constexpr int CompareScenarios = 1624;
inline constexpr int NewPlanGuide = 1625;
inline constexpr int PlanningAsACouple = 1626;
inline constexpr int IncomeInRetirement = 1627;
} // namespace help_context

struct HelpTopic {
    int context;         // the number dialogs and commands ask for
    const char* file;    // page inside the help resources
    const char* title;   // the page's <title> and heading
    const char* chapter; // where the page sits in the topic list and the PDF manual
};

// Every page, in book order (the order of the topic list and of the PDF manual).
std::span<const HelpTopic> helpTopics();

// The page for a context number, or nullptr when no page has that number.
const HelpTopic* findHelpTopic(int context);
const HelpTopic* findHelpTopicByFile(const QString& file);

// The page a context number opens: its own, or the contents for a number without a page.
QUrl helpTopicUrl(int context);
int contextOfUrl(const QUrl& url); // 0 when the address is not a help page

// Command 105's page: how to use the help window (its address, as helpTopicUrl gives it).
QString helpOnHelpTopic();

// A page's HTML with the configured addresses filled in; empty for an unknown file.
QString helpTopicHtml(const QString& file);
QString helpStyleSheet();

// Where users find the manual on the web and whom they write to. Defaults belong to the project;
// OVALUNE_MANUAL_URL and OVALUNE_SUPPORT_MAIL override them for a site's own installation.
struct SupportAddresses {
    QString manualUrl;
    QString supportMail;
};
SupportAddresses defaultSupportAddresses();
SupportAddresses supportAddresses();

} // namespace ovalune::app
