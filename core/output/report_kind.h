#pragma once
// The eight tabular reports and the command numbers the shell knows them by. A report's command is
// its kind above one base, so the menus and the report builders cannot disagree on which is which.

namespace ovalune {

enum class ReportKind : int {
    NetWorth = 1,
    Incoming = 2,
    Outgoing = 3,
    Accounts = 4,
    Group = 5,
    // 6 is left out: the shell's command of that number prints the current graph.
    IncomingEvents = 7,
    OutgoingEvents = 8,
    AccountsInOut = 9,
};

inline constexpr int kReportCommandBase = 890;
constexpr int reportCommand(ReportKind k) { return kReportCommandBase + static_cast<int>(k); }

inline constexpr int kNetWorthReport = reportCommand(ReportKind::NetWorth);
inline constexpr int kIncomingReport = reportCommand(ReportKind::Incoming);
inline constexpr int kOutgoingReport = reportCommand(ReportKind::Outgoing);
inline constexpr int kAccountsReport = reportCommand(ReportKind::Accounts);
inline constexpr int kGroupReport = reportCommand(ReportKind::Group);
inline constexpr int kIncomingEventsReport = reportCommand(ReportKind::IncomingEvents);
inline constexpr int kOutgoingEventsReport = reportCommand(ReportKind::OutgoingEvents);
inline constexpr int kAccountsInOutReport = reportCommand(ReportKind::AccountsInOut);

// What a printout is laid out as: its column grid and its title. The eight reports come first in their
// menu order, so a report's print type is not its command less the base (the graph's command sits
// between its events reports).
enum class PrintType : int {
    Results = 0,
    NetWorth,
    Incoming,
    Outgoing,
    Accounts,
    Groups,
    IncomingEvents,
    OutgoingEvents,
    AccountsInOut,
    SelectedAgeIncoming, // the two breakdown pages of one row of the accounts in/out report
    SelectedAgeOutgoing,
    Budget,
    MortgageSchedule,
};
inline constexpr int kPrintTypeCount = static_cast<int>(PrintType::MortgageSchedule) + 1;
constexpr int printType(PrintType t) { return static_cast<int>(t); }

// The kinds BuildYearTable builds: the first three reports, numbered as their print types.
inline constexpr int kNetWorthTable = printType(PrintType::NetWorth);
inline constexpr int kIncomingTable = printType(PrintType::Incoming);
inline constexpr int kOutgoingTable = printType(PrintType::Outgoing);
static_assert(kNetWorthTable == static_cast<int>(ReportKind::NetWorth) &&
                  kIncomingTable == static_cast<int>(ReportKind::Incoming) &&
                  kOutgoingTable == static_cast<int>(ReportKind::Outgoing),
              "the year tables are numbered as their reports");

} // namespace ovalune
