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

} // namespace ovalune
