#pragma once
// The working values of one projection run. Reset by every run; read by the event steps and the
// growth step while the run goes on.

#include "core/model/records.h"

#include <array>

namespace ovalune {

enum class RandomMode { None, PerAccount, PerGroup };

struct YearTotals {
    float year_withdrawals = 0;
    float year_incoming = 0;
    float year_deposits = 0;
    float year_taxable_income = 0;
    float year_non_taxable_income = 0;
    float year_loans = 0;
    float year_interest_paid = 0;
    float year_taxes = 0;
    float year_withdrawal_taxes = 0;
    float year_interest_tax = 0;
    float year_property_taxes = 0;
    float year_penalties = 0;
    float year_closing_costs = 0;
    float year_property_sales = 0;
    float year_appreciation = 0;
    float year_depreciation = 0; // a negative number
    float year_deposit_taxes = 0;
};

struct ProjectionState : YearTotals {
    // Ages and time.
    float age = 0;
    float loop_start_age = 0;
    float record_start_age = 0;
    float end_age = 0;
    float year_fraction = 1.0f;

    // Pools by account kind.
    float investment_pool = 0;
    float tax_free_pool = 0;
    float retirement_pool = 0;
    float equity_pool = 0;
    float asset_pool = 0;
    float debt_total = 0;
    float net_worth = 0;

    // Rates in force.
    float tax_rate = 0;
    float inflation_rate = 0;

    // Random rates.
    RandomMode random_mode = RandomMode::None;
    std::array<float, kMaxGroups> group_rate{};
    std::array<int, kMaxGroups> group_rate_shown{};
    std::array<float, kMaxGroups> group_rate_count{};
    std::array<float, kMaxGroups> group_rate_sum{};
    std::array<float, kMaxGroups> group_rate_min{};
    std::array<float, kMaxGroups> group_rate_max{};
    int low_rate_year = 0;
    float rate_shortfall = 0;
    int low_rate_years = 0;

    // Result row of the age being projected; -1 before the first recorded age.
    int row = -1;

    // Shares of one asset-allocation withdrawal and of one distribution, by account position.
    std::array<float, kMaxAccounts> allocation_share{};
    std::array<float, kMaxAccounts> mrd_share{};

    float poolsTotal() const {
        return investment_pool + tax_free_pool + retirement_pool + equity_pool + asset_pool;
    }
    void clearYearTotals() { static_cast<YearTotals&>(*this) = YearTotals{}; }
};

} // namespace ovalune
