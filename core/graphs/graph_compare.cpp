#include "core/graphs/graph_compare.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ovalune::graphs {

namespace {

constexpr const char* kCompareTitle = "COMPARE";

// The columns in the order and with the names the charts give them.
const CompareSeries kColumns[] = {
    {"Net Worth", 6, {}},          {"Investment Accounts", 1, {}}, {"Tax-free Accounts", 2, {}},
    {"Retirement Accounts", 3, {}}, {"Asset Accounts", 4, {}},     {"Equity", 5, {}},
    {"Total Incoming", 7, {}},     {"Deposits", 8, {}},            {"Taxable Income", 9, {}},
    {"Non Taxable Income", 10, {}}, {"Loans", 16, {}},             {"Income From Assets", 18, {}},
    {"Income From Equity", 17, {}}, {"Total Outgoing", 11, {}},    {"Withdrawals", 12, {}},
    {"Interest Paid", 14, {}},     {"Other/Loan/Mortgage", 19, {}}, {"Taxes Paid", 13, {}},
    {"Penalties Paid", 15, {}},
};

// Whole age -> the first row of that age. Ages far outside any life are left out rather than cast.
std::map<int, std::size_t> rowsByAge(const GraphData& g) {
    std::map<int, std::size_t> out;
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
        const float age = g.rows[r][0];
        if (!(std::fabs(age) < 1.0e6f))
            continue;
        out.emplace(static_cast<int>(std::trunc(age)), r);
    }
    return out;
}

float valueOf(const GraphData& g, std::size_t row, const CompareSeries& s) {
    if (s.account.empty())
        return s.column >= 1 && s.column < kGraphColumns ? g.rows[row][static_cast<std::size_t>(s.column)] : 0.0f;
    for (std::size_t a = 0; a < g.account_names.size(); ++a)
        if (g.account_names[a] == s.account && row < g.balances.size() && a < g.balances[row].size())
            return g.balances[row][a];
    return 0.0f;
}

} // namespace

std::vector<CompareSeries> compareSeriesChoices(const std::vector<ComparedFile>& files) {
    std::vector<CompareSeries> out(std::begin(kColumns), std::end(kColumns));
    for (const ComparedFile& f : files)
        for (const std::string& name : f.data.account_names)
            if (std::none_of(out.begin(), out.end(), [&](const CompareSeries& s) { return s.account == name; }))
                out.push_back({name, 0, name});
    return out;
}

GraphData compareGraphData(const std::vector<ComparedFile>& files, const CompareSeries& series) {
    GraphData g;
    g.curves_title = kCompareTitle;
    g.header = {series.label, "", ""};
    const std::size_t n = std::min(files.size(), static_cast<std::size_t>(kMaxComparedFiles));
    if (n == 0)
        return g;
    std::vector<std::map<int, std::size_t>> byAge;
    for (std::size_t f = 0; f < n; ++f) {
        byAge.push_back(rowsByAge(files[f].data));
        g.account_names.push_back(files[f].name);
        g.account_groups.push_back(0);
    }
    for (const auto& [age, row] : byAge[0]) {
        (void)row;
        if (std::any_of(byAge.begin(), byAge.end(), [age = age](const auto& m) { return !m.contains(age); }))
            continue;
        GraphRow r{};
        r[0] = static_cast<float>(age);
        std::vector<float> values;
        for (std::size_t f = 0; f < n; ++f)
            values.push_back(valueOf(files[f].data, byAge[f].at(age), series));
        g.rows.push_back(r);
        g.balances.push_back(std::move(values));
    }
    g.end_age = g.rows.empty() ? 0.0f : g.rows.back()[0];
    return g;
}

} // namespace ovalune::graphs
