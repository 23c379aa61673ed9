/*
 * Gives each command a fixed int in one unnamed enum, grouped in separate numeric ranges. Some
 * handlers compute a command by adding a chooser's index to the first member of a group. For those
 * groups the members must stay consecutive and in order.
 */
#pragma once
// Command numbers: every menu item, toolbar button and accelerator produces one, and the main
// window's dispatcher turns it into an action. The reports' numbers are the core's, which builds them by
// number.

#include "core/output/report_kind.h"

namespace ovalune::app::cmd {

// The enum is unnamed, so its values convert to int implicitly for CommandTable::add and
// QAction::setData.
enum : int {
    New = 1,
    Open = 2,
    Save = 3,
    SaveAs = 4,
    Exit = 5,
    About = 6,
    InitialValues = 7,
    SaveAccounts = 8,
    ReadAccounts = 9,
    AddEvent = 10,
    SaveGraphs = 11,
    ExportAccountResults = 12,
    ImportAccountData = 13,
    ReIndexAccounts = 14,

    AddWithdrawal = 101,
    GroupNames = 102,
    HelpContents = 104,
    HelpOnHelp = 105,
    AddDeposit = 106,
    AddLoan = 107,
    AddMortgage = 108,
    AddTransfer = 109,
    AddFundamentals = 110,
    Preferences = 111,
    Font1 = 112,
    Font2 = 113,
    Font3 = 114,

    InflationCalculator = 177,
    CompareScenarios = 178,
    TradeOffAnalysis = 179,
    TaxInflationInvestment = 180,

    AddAccount = 200,

    PrintResults = 401,
    PrinterSetup = 402,
    PrintCurrentGraph = 403,
    PrintCurrentGraph2 = 404,
    ReportOptions = 405,
    PageSetup = 406,

    // New runs CreateFromTabFile + choice for choices 0..2. For example, choice 1 gives 442,
    // CreateFromCsvFile, and choice 2 gives CreateByHand.
    CreateFromTabFile = 441,
    CreateFromCsvFile = 442,
    CreateByHand = 443,
    // ImportAccountData runs UpdateFromTabFile + 0 or 1, so the CSV variant must follow directly.
    UpdateFromTabFile = 444,
    UpdateFromCsvFile = 445,
    // ExportAccountResults runs ExportTabFile + 0 or 1, so ExportCsvFile must be 447.
    ExportTabFile = 446,
    ExportCsvFile = 447,

    Budget1 = 461, // .. 465
    AddCreditCard = 466,
    CreditCardPayoff = 467,

    GraphWindow = 501,
    CompareGraphFiles = 502,
    TodaysDollars = 503,

    // Recent6 does not follow Recent5 by one, so the file commands list all six by name rather
    // than by offset.
    Recent1 = 602,
    Recent2 = 603,
    Recent3 = 604,
    Recent4 = 605,
    Recent5 = 606,
    RecentSeparator = 607,
    Recent6 = 609,

    ManualPdf = 671,

    QuickTipFirst = 776, // .. 786

    MortgageCalculator = 881,
    RefinanceCalculator = 882,
    AcceleratedCalculator = 883,
    DesktopCalculator = 884,
    EffectiveRateCalculator = 886,
    MailSupport = 887,
    AssetAllocationOptions = 888,
    MrdOptions = 889,

    // These take their values from the core. They must differ from every other number here,
    // because the command table keys handlers by number and a later add() replaces an earlier one.
    NetWorthReport = kNetWorthReport,
    IncomingReport = kIncomingReport,
    OutgoingReport = kOutgoingReport,
    AccountReport = kAccountsReport,
    GroupReport = kGroupReport,
    PrintCurrentGraph3 = 896,
    IncomingEventsReport = kIncomingEventsReport,
    OutgoingEventsReport = kOutgoingEventsReport,
    AccountsInOutReport = kAccountsInOutReport,

    DarkerBanding = 901,
    SummaryOnly = 902,
    ToggleToolbar = 922,

    PlanAnalysis = 990,
    GuidedPlan = 991,

    SelectWelcome = 9001,
    Run = 5000,
};

} // namespace ovalune::app::cmd
