#pragma once
// What a projection run leaves behind for the schedule, the reports, the graphs and the exports.
// A ProjectionResults lives in the run object that filled it and keeps its contents until that
// object's next run overwrites them.

#include "core/model/records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ovalune {

inline constexpr int kResultRows = 100;    // recorded ages plus the closing row
inline constexpr int kResultColumns = 20;
inline constexpr int kBalanceColumns = 51; // 50 accounts, one spare as stored
// Whole ages 0..120: a scenario may end at 120 and its closing values belong to whole age 120.
inline constexpr int kAgeSlots = 121;
inline constexpr int kTaggedLines = 6000;

// Event-log tags besides the event index 0..149.
inline constexpr int kTagDriver = -1;
inline constexpr int kTagInitialRates = 7000; // tax, inflation and appreciation of the initial rates
inline constexpr int kTagAccountRates = 8000; // account rates, random-rate and rate-statistics lines

// Column indices of a year_results row.
enum YearColumn : int {
    col_age = 0,
    col_investment = 1,
    col_tax_free = 2,
    col_retirement = 3,
    col_asset_accounts = 4,
    col_equity = 5,
    col_net_worth = 6,
    col_incoming = 7,
    col_deposits = 8,
    col_taxable_income = 9,
    col_non_taxable_income = 10,
    col_outgoing = 11,
    col_withdrawals = 12,
    col_taxes = 13,
    col_interest_paid = 14,
    col_penalties = 15,
    col_loans = 16,
    col_property_sales = 17,
    col_appreciation = 18,
    col_depreciation_and_closing = 19,
};

// Columns 0..6 are the opening position of an age, 7..19 the flows of that age.
struct YearResult {
    std::array<float, kResultColumns> v{};
    float& operator[](int c) { return v[static_cast<std::size_t>(c)]; }
    float operator[](int c) const { return v[static_cast<std::size_t>(c)]; }
};

struct RedFlags {
    bool penalty_paid = false;
    float penalty_age = 0;
    bool retirement_withdrawal_age = false;
    bool liquid_depleted = false;
    float liquid_depleted_age = 0;
    bool withdrawal_account_depleted = false;
    float withdrawal_account_depleted_age = 0;
    bool mrd_depleted = false;
    float mrd_depleted_age = 0;
    // A distribution table with no divisor for an age: nothing was distributed, whatever the accounts held.
    bool mrd_no_divisor = false;
    float mrd_no_divisor_age = 0;
    int mrd_no_divisor_table = 0;
    std::string mrd_no_divisor_name;
    int transfers_not_completed = 0;
    float transfers_not_completed_age = 0;
    bool net_worth_negative = false;
    float net_worth_negative_age = 0;
};

// One line of the schedule as its destination received it, with the tag of the step that wrote it.
struct LogLine {
    std::string text;
    int tag = kTagDriver;
};

struct ProjectionResults {
    std::array<YearResult, kResultRows> year_results{};
    // [row][i]: balance of account i (in the run's access order) at the top of the row's age.
    std::array<std::array<float, kBalanceColumns>, kResultRows> account_balances{};
    // Index of the last row written (the closing row after a complete run); -1 before any.
    int last_row = -1;

    // Per whole age, after pools between -1 and 1 were set to 0.
    std::array<float, kAgeSlots> investment_by_age{};
    std::array<float, kAgeSlots> tax_free_by_age{};
    std::array<float, kAgeSlots> retirement_by_age{};
    std::array<float, kAgeSlots> assets_by_age{};
    std::array<float, kAgeSlots> equity_by_age{};
    std::array<float, kAgeSlots> debt_by_age{};

    // Schedule-list bookkeeping (output mode 0 only): the tag of each of the first 6000 lines, the first
    // line of each whole age's block, and the lines listed so far.
    std::array<int32_t, kTaggedLines> event_of_line{};
    std::array<int32_t, kAgeSlots> line_of_age{};
    int32_t line_count = 0;

    // Every line the run's destination received (list, results file or print work file), in order.
    std::vector<LogLine> log;

    RedFlags red_flags;

    // The accounts as the run ordered them (the order of account_balances), copied at the start.
    int account_count = 0;
    std::array<std::string, kMaxAccounts> account_names{};
    std::array<int16_t, kMaxAccounts> account_kinds{};
    std::array<int16_t, kMaxAccounts> account_groups{};

    // The header's start age as the run used it (with its birthday fraction) and its whole part.
    float start_age = 0;
    float record_start_age = 0;
    float end_age = 0;
};

} // namespace ovalune
