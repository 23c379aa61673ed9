// Saved projections overlaid on one chart: the ages they share, one curve per file, any series.
#include "core/graphs/graph_compare.h"

#include <gtest/gtest.h>

using namespace ovalune::graphs;

namespace {

// A projection from `first` to `last` whose net worth (column 6) is age x `scale` and whose one
// account, `account`, holds age x 10.
GraphData run(int first, int last, float scale, const std::string& account) {
    GraphData g;
    g.account_names = {account};
    for (int age = first; age <= last; ++age) {
        GraphRow r{};
        r[0] = static_cast<float>(age);
        r[6] = static_cast<float>(age) * scale;
        g.rows.push_back(r);
        g.balances.push_back({static_cast<float>(age) * 10});
    }
    return g;
}

} // namespace

TEST(GraphCompare, SharedAgesOneCurvePerFileNamedByFile) {
    const std::vector<ComparedFile> files = {{"a.KVP", run(58, 70, 1, "Savings")},
                                             {"b.KVP", run(60, 80, 2, "IRA")}};
    const GraphData g = compareGraphData(files, compareSeriesChoices(files)[0]);
    EXPECT_EQ(g.account_names, (std::vector<std::string>{"a.KVP", "b.KVP"}));
    ASSERT_EQ(g.rows.size(), 11u); // ages 60..70
    EXPECT_EQ(g.rows.front()[0], 60.0f);
    EXPECT_EQ(g.rows.back()[0], 70.0f);
    EXPECT_EQ(g.balances[0], (std::vector<float>{60.0f, 120.0f}));
    EXPECT_FALSE(g.curves_title.empty());
    EXPECT_EQ(g.header[0], "Net Worth");
}

TEST(GraphCompare, AccountsOfAnyFileCanBeCompared) {
    const std::vector<ComparedFile> files = {{"a.KVP", run(58, 60, 1, "Savings")},
                                             {"b.KVP", run(58, 60, 2, "IRA")}};
    const std::vector<CompareSeries> choices = compareSeriesChoices(files);
    ASSERT_EQ(choices.back().account, "IRA");
    EXPECT_EQ(choices[choices.size() - 2].account, "Savings");
    // The file without the account gives 0 for it.
    const GraphData g = compareGraphData(files, choices.back());
    EXPECT_EQ(g.balances[1], (std::vector<float>{0.0f, 590.0f}));
}

TEST(GraphCompare, NoSharedAgeDrawsNothing) {
    const std::vector<ComparedFile> files = {{"a.KVP", run(30, 40, 1, "A")}, {"b.KVP", run(50, 60, 1, "B")}};
    EXPECT_TRUE(compareGraphData(files, compareSeriesChoices(files)[0]).rows.empty());
}
