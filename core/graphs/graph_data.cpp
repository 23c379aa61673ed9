#include "core/graphs/graph_data.h"

#include <algorithm>

namespace ovalune::graphs {

std::array<std::string, 3> graphHeaderLines(const Scenario& s, const Date& today, const TimeOfDay& now) {
    const ReportOptions& ro = s.report_options;
    return {ro.use_title[0] == 1 ? ro.titles[0].str() : "File: " + s.scenarioPath,
            ro.use_title[1] == 1 ? ro.titles[1].str() : "Date: " + dateText(today),
            ro.use_title[2] == 1 ? ro.titles[2].str() : "Time: " + timeText(now)};
}

GraphData graphDataFromResults(const ProjectionResults& r, const Scenario& s,
                               const std::array<std::string, 3>& header) {
    GraphData g;
    g.header = header;
    const int rows = std::clamp(r.last_row + 1, 0, kResultRows);
    const int accounts = std::clamp(r.account_count, 0, kMaxAccounts);
    g.rows.resize(static_cast<std::size_t>(rows));
    g.balances.assign(static_cast<std::size_t>(rows), std::vector<float>(static_cast<std::size_t>(accounts)));
    for (int i = 0; i < rows; ++i) {
        const auto ri = static_cast<std::size_t>(i);
        std::copy(r.year_results[ri].v.begin(), r.year_results[ri].v.end(), g.rows[ri].begin());
        for (int a = 0; a < accounts; ++a)
            g.balances[ri][static_cast<std::size_t>(a)] = r.account_balances[ri][static_cast<std::size_t>(a)];
    }
    for (int a = 0; a < accounts; ++a) {
        g.account_names.push_back(r.account_names[static_cast<std::size_t>(a)]);
        g.account_groups.push_back(r.account_groups[static_cast<std::size_t>(a)]);
    }
    for (int i = 0; i < kGraphGroups; ++i)
        g.group_names[static_cast<std::size_t>(i)] = s.groups.names[static_cast<std::size_t>(i)].str();
    g.end_age = r.end_age;
    auto copy = [](const std::array<float, kAgeSlots>& from, std::vector<float>& to) {
        to.assign(from.begin(), from.end());
    };
    copy(r.investment_by_age, g.by_age.investment);
    copy(r.tax_free_by_age, g.by_age.tax_free);
    copy(r.retirement_by_age, g.by_age.retirement);
    copy(r.assets_by_age, g.by_age.assets);
    copy(r.equity_by_age, g.by_age.equity);
    copy(r.debt_by_age, g.by_age.debt);
    return g;
}

void toTodaysDollars(GraphData& data, const Deflator& deflator) {
    for (std::size_t r = 0; r < data.rows.size(); ++r) {
        GraphRow& row = data.rows[r];
        const float age = row[0];
        for (std::size_t c = 1; c < row.size(); ++c)
            row[c] = deflator.today(row[c], age);
        if (r < data.balances.size())
            for (float& b : data.balances[r])
                b = deflator.today(b, age);
    }
    for (std::vector<float>* v : {&data.by_age.investment, &data.by_age.tax_free, &data.by_age.retirement,
                                  &data.by_age.assets, &data.by_age.equity, &data.by_age.debt})
        for (std::size_t a = 0; a < v->size(); ++a)
            (*v)[a] = deflator.today((*v)[a], static_cast<float>(a));
    data.amounts_label = dollarsLabel(true, deflator.startAge());
}

GraphData inDollars(GraphData data, bool todays, const Deflator* deflator) {
    if (!todays || !data.curves_title.empty())
        return data;
    if (deflator)
        toTodaysDollars(data, *deflator);
    else
        data.amounts_label = dollarsLabel(false, 0);
    return data;
}

} // namespace ovalune::graphs
