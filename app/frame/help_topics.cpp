/*
 * Keeps the help book as one fixed table of pages in reading order and answers lookups on it: by
 * context number, by page file, and from a help address back to its number. Pages are read as
 * UTF-8 from the resource folder, and the manual and support placeholders in them are replaced
 * with the addresses from supportAddresses. Those start from the defaults and take each
 * environment variable only when it holds more than whitespace. Lookups scan the table and return
 * the first match, so a repeated number or file hides every later entry with it. helpTopicUrl
 * falls back to the contents page, which the table holds, so it always names an existing entry.
 */
#include "app/frame/help_topics.h"

#include <QFile>

#include <array>

namespace ovalune::app {
namespace {

namespace hc = help_context;

// Entries share these chapter names; the help window's topic list starts a new heading whenever
// the chapter text changes from one entry to the next, so the pages of a chapter must stay next to
// each other in kTopics.
constexpr const char* kGettingStarted = "Getting Started";
constexpr const char* kAccounts = "Accounts";
constexpr const char* kEvents = "Scenario and Events";
constexpr const char* kSettings = "Settings";
constexpr const char* kResults = "Results and Graphs";
constexpr const char* kReports = "Reports and Printing";
constexpr const char* kCalculators = "Calculators";
constexpr const char* kQuickTips = "Quick Tips";
constexpr const char* kHelp = "Help and Support";

// Book order: the topic list shows the pages in this order and the PDF manual prints them so.
constexpr std::array kTopics{
    HelpTopic{hc::Contents, "contents.html", "Contents", ""},

    HelpTopic{hc::GettingStarted, "getting_started.html", "Getting Started", kGettingStarted},
    HelpTopic{hc::MainWindow, "main_window.html", "The Main Window", kGettingStarted},
    HelpTopic{hc::MenuCommands, "menus.html", "Menu Commands", kGettingStarted},
    HelpTopic{hc::ScenarioFiles, "scenario_files.html", "Scenario Files", kGettingStarted},
    HelpTopic{hc::HowProjectionWorks, "projection.html", "How the Projection Works", kGettingStarted},
    HelpTopic{hc::NewPlanGuide, "new_plan_guide.html", "New Plan Guide", kGettingStarted},
    HelpTopic{hc::PlanningAsACouple, "couples.html", "Planning as a Couple", kGettingStarted},
    HelpTopic{hc::IncomeInRetirement, "retirement_income.html", "Income in Retirement", kGettingStarted},

    HelpTopic{hc::AccountsTab, "accounts_tab.html", "The Accounts Tab", kAccounts},
    HelpTopic{hc::AccountInformation, "account_information.html", "Account Information", kAccounts},
    HelpTopic{hc::Groups, "groups.html", "Groups", kAccounts},
    HelpTopic{hc::AccountsFiles, "accounts_files.html", "Accounts Files", kAccounts},
    HelpTopic{hc::ImportingAccounts, "import_accounts.html", "Importing Account Data From Delimited Files",
              kAccounts},

    HelpTopic{hc::ScenarioTab, "scenario_tab.html", "The Scenario Tab", kEvents},
    HelpTopic{hc::Withdrawal, "event_withdrawal.html", "Withdrawal", kEvents},
    HelpTopic{hc::Deposit, "event_deposit.html", "Deposit", kEvents},
    HelpTopic{hc::Transfer, "event_transfer.html", "Transfer", kEvents},
    HelpTopic{hc::Fundamentals, "event_fundamentals.html", "Fundamentals", kEvents},
    HelpTopic{hc::Loan, "event_loan.html", "Loan", kEvents},
    HelpTopic{hc::CreditCardDebt, "event_credit_card.html", "Credit Card Debt", kEvents},
    HelpTopic{hc::Mortgage, "event_mortgage.html", "Mortgage", kEvents},
    HelpTopic{hc::Budgets, "budgets.html", "Budgets", kEvents},
    HelpTopic{hc::AssetAllocationWithdrawals, "asset_allocation.html", "Asset Allocation Withdrawals", kEvents},
    HelpTopic{hc::AssetAllocationOptions, "asset_allocation_options.html", "Asset Allocation Withdrawal Options",
              kEvents},
    HelpTopic{hc::MinimumDistributions, "mrd.html", "Minimum Required Distributions", kEvents},
    HelpTopic{hc::LifeExpectancyTables, "life_expectancy.html", "Life Expectancy Tables", kEvents},

    HelpTopic{hc::InitialValues, "initial_values.html", "Initial Values", kSettings},
    HelpTopic{hc::PreferencesAndDistribution, "preferences.html", "Preferences and Distribution Options",
              kSettings},
    HelpTopic{hc::ReportOptions, "report_options.html", "Report Options", kSettings},

    HelpTopic{hc::SummaryTab, "summary_tab.html", "The Summary Tab", kResults},
    HelpTopic{hc::ResultsTab, "results_tab.html", "Reading the Results Tab", kResults},
    HelpTopic{hc::ResultsPane, "results_pane.html", "Working in the Results Tab", kResults},
    HelpTopic{hc::RedFlags, "red_flags.html", "Red Flags", kResults},
    HelpTopic{hc::Graphs, "graphs.html", "Graph Functionality", kResults},
    HelpTopic{hc::ExportingResults, "export_results.html", "Exporting Results to Delimited Files", kResults},
    HelpTopic{hc::PlanAnalysis, "plan_analysis.html", "Plan Analysis", kResults},
    HelpTopic{hc::CompareScenarios, "compare_scenarios.html", "Compare Scenarios", kResults},

    HelpTopic{hc::Reports, "reports.html", "Reports", kReports},
    HelpTopic{hc::PrintingReports, "printing.html", "Printing Reports", kReports},

    HelpTopic{hc::Calculators, "calculators.html", "Calculators", kCalculators},
    HelpTopic{hc::MortgageCalculator, "calc_mortgage.html", "Mortgage Calculator", kCalculators},
    HelpTopic{hc::AcceleratedPayment, "calc_accelerated.html", "Accelerated Mortgage Payment Analysis",
              kCalculators},
    HelpTopic{hc::RefinanceAnalysis, "calc_refinance.html", "Refinance Analysis", kCalculators},
    HelpTopic{hc::InflationCalculator, "calc_inflation.html", "Inflation Calculator", kCalculators},
    HelpTopic{hc::EffectiveRate, "calc_effective_rate.html", "Effective Yearly Rate Calculator", kCalculators},
    HelpTopic{hc::TaxesInflationInvestment, "calc_taxes_inflation.html", "Taxes, Inflation and Your Investment",
              kCalculators},
    HelpTopic{hc::TradeOffAnalysis, "calc_tradeoff.html", "Trade-Off Analysis", kCalculators},

    HelpTopic{hc::CollegePlan529, "college_529.html", "Section 529 College Investment Plans", kQuickTips},
    HelpTopic{hc::LighterBanding, "banding.html", "Lighter Banding", kQuickTips},

    HelpTopic{hc::UsingHelp, "using_help.html", "Using the Help Window", kHelp},
    HelpTopic{hc::Support, "support.html", "Getting Support", kHelp},
};

// The one folder that both page files and the style sheet are read from; helpTopicUrl and
// contextOfUrl use the same folder in their qrc addresses.
const QString kResourceDir = QStringLiteral(":/help/");

} // namespace

// The span views a static array, so callers may keep it for the whole run of the program.
std::span<const HelpTopic> helpTopics() { return kTopics; }

// No entry has context 0, so findHelpTopic(0) returns nullptr; sourceChanged in the help window
// relies on that for addresses outside the help.
const HelpTopic* findHelpTopic(int context) {
    for (const HelpTopic& t : kTopics)
        if (t.context == context)
            return &t;
    return nullptr;
}

// Compares the bare file name without its folder, e.g. "groups.html", and is case-sensitive, so
// "Groups.html" finds nothing.
const HelpTopic* findHelpTopicByFile(const QString& file) {
    for (const HelpTopic& t : kTopics)
        if (file == QLatin1String(t.file))
            return &t;
    return nullptr;
}

QUrl helpTopicUrl(int context) {
    const HelpTopic* t = findHelpTopic(context);
    // A number with no page, e.g. 9999, gives the contents page's address instead of an address
    // without a page.
    if (!t)
        t = findHelpTopic(help_context::Contents);
    return QUrl(QStringLiteral("qrc:/help/") + QLatin1String(t->file));
}

int contextOfUrl(const QUrl& url) {
    // Only qrc addresses under the help folder count; a local file or a web address gives 0.
    if (url.scheme() != QLatin1String("qrc") || !url.path().startsWith(QLatin1String("/help/")))
        return 0;
    // mid(6) drops the six characters of "/help/", so the path "/help/groups.html" is looked up as
    // "groups.html"; a file not in the table also gives 0.
    const HelpTopic* t = findHelpTopicByFile(url.path().mid(6));
    return t ? t->context : 0;
}

// Returns the address as text, not the page's HTML.
QString helpOnHelpTopic() { return helpTopicUrl(help_context::UsingHelp).toString(); }

QString helpTopicHtml(const QString& file) {
    QFile f(kResourceDir + file);
    // A file missing from the resources gives the empty string promised for an unknown file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString html = QString::fromUtf8(f.readAll());
    // The addresses are read again on every page load, so a changed environment variable shows up
    // on the next page opened.
    const SupportAddresses a = supportAddresses();
    // Each value is HTML-escaped before it goes in, so an address holding & or < cannot break the
    // page's markup; every occurrence of a placeholder is replaced, not only the first.
    html.replace(QLatin1String("{{SUPPORT_MAIL}}"), a.supportMail.toHtmlEscaped());
    html.replace(QLatin1String("{{MANUAL_URL}}"), a.manualUrl.toHtmlEscaped());
    return html;
}

QString helpStyleSheet() {
    QFile f(kResourceDir + QStringLiteral("help.css"));
    // A missing sheet gives an empty string, which leaves pages unstyled rather than failing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

SupportAddresses defaultSupportAddresses() {
    // Aggregate order follows the struct: manual address first, then support mail.
    return {QStringLiteral("https://ovalune.example/manual.pdf"), QStringLiteral("support@ovalune.example")};
}

SupportAddresses supportAddresses() {
    SupportAddresses a = defaultSupportAddresses();
    // trimmed so that a variable set to spaces only counts as unset and the default stays.
    const QString url = qEnvironmentVariable("OVALUNE_MANUAL_URL").trimmed();
    const QString mail = qEnvironmentVariable("OVALUNE_SUPPORT_MAIL").trimmed();
    if (!url.isEmpty())
        a.manualUrl = url;
    if (!mail.isEmpty())
        a.supportMail = mail;
    return a;
}

} // namespace ovalune::app
