// The trade-off analysis: end amounts, the chart file and the remembered inputs.

#include "core/calculators/trade_off.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ovalune;

namespace {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("ovalune_trade_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

std::vector<std::string> fileLines(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(f, l))
        lines.push_back(l);
    return lines;
}

// Rent or buy: option 1 pays 1000 up front and earns 50 a period; option 2 costs 20 a period.
TradeOffOptions rentOrBuy() {
    TradeOffOptions o;
    o.names = {"Buy", "Rent", ""};
    o.fixed_cost = {1000, 0, 0};
    o.fixed_amount = {1000, 0, 0};
    o.income_per_period = {50, 0, 0};
    o.cost_per_period = {0, 20, 0};
    o.periods = 10;
    return o;
}

} // namespace

TEST(TradeOff, EndAmountsByHand) {
    const TradeOffOptions o = rentOrBuy();
    const TradeOffResult r = computeTradeOff(o, 15.0f).result;
    // Untaxed: Buy 1000 - 1000 + 10 x 50 = 500; Rent 0 - 0 + 10 x (0 - 20) = -200; the third 0.
    EXPECT_EQ(r.k, 1.0f);
    EXPECT_EQ(r.end_amount[0], 500.0f);
    EXPECT_EQ(r.end_amount[1], -200.0f);
    EXPECT_EQ(r.end_amount[2], 0.0f);
    EXPECT_EQ(r.difference_12, 700.0f);
    EXPECT_EQ(r.difference_23, 200.0f);
    EXPECT_EQ(r.difference_13, 500.0f);
    const auto lines = r.lines(o);
    EXPECT_EQ(lines[0].label, "End Amount (Buy)");
    EXPECT_EQ(lines[0].text, "500.00    ");
    EXPECT_EQ(lines[1].text, "-200.00   ");
    EXPECT_EQ(lines[2].label, "End Amount (Option 3)");

    // Periods are whole: 10.9 counts as 10.
    TradeOffOptions fractional = o;
    fractional.periods = 10.9f;
    EXPECT_EQ(computeTradeOff(fractional, 0).result.end_amount[0], 500.0f);
}

TEST(TradeOff, EqualEndAmountsDifferByNothing) {
    TradeOffOptions o = rentOrBuy();
    o.fixed_amount[1] = 700; // Rent ends at 700 - 200 = 500, like Buy
    const TradeOffResult r = computeTradeOff(o, 0).result;
    EXPECT_EQ(r.difference_12, 0.0f);
    EXPECT_EQ(r.lines(o)[3].text, "0.00      ");
}

TEST(TradeOff, DialogTaxesWithTheRateChartWithItsWholePercent) {
    // A tax rate of 15.5 %: k = 1 - 0.155 = 0.845 in the dialog, k' = 1 - 0.15 = 0.85 in trade.tmp.
    TempDir dir;
    TradeOffOptions o;
    o.names = {"Only", "", ""};
    o.fixed_amount = {1000, 0, 0};
    o.periods = 3;
    o.use_tax_rate = 1;
    const TradeOffResult r = computeTradeOff(o, 15.5f).result;
    EXPECT_FLOAT_EQ(r.k, 0.845f);
    EXPECT_FLOAT_EQ(r.end_amount[0], 845.0f);
    ASSERT_FALSE(writeTradeOffGraph(o, 15.5f, dir.path).has_value());
    const auto lines = fileLines(dir.path / "trade.tmp");
    // 1, three Dummy, periods + 2, one name, the name; then per point one "0.0" and the values.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[7], "0.0");
    EXPECT_EQ(lines[8], "0.000000 850.000000 ");
}

TEST(TradeOff, ChartFileLayoutLeavesUnnamedOptionsOut) {
    TempDir dir;
    TradeOffOptions o = rentOrBuy();
    o.periods = 3;
    ASSERT_FALSE(writeTradeOffGraph(o, 0, dir.path).has_value());
    const auto lines = fileLines(dir.path / "trade.tmp");
    const std::vector<std::string> expected = {
        "1", "Dummy", "Dummy", "Dummy",
        "5.000000", // periods + 2
        "2", "Buy", "Rent",
        // p = 0 .. 4: Buy 1000 - 1000 + 50 p, Rent -20 p
        "0.0", "0.0", "0.000000 0.000000 0.000000 ",
        "0.0", "0.0", "1.000000 50.000000 -20.000000 ",
        "0.0", "0.0", "2.000000 100.000000 -40.000000 ",
        "0.0", "0.0", "3.000000 150.000000 -60.000000 ",
        "0.0", "0.0", "4.000000 200.000000 -80.000000 ",
        "Done", "Done"};
    EXPECT_EQ(lines, expected);
}

TEST(TradeOff, ChartPeriodLimits) {
    TempDir dir;
    TradeOffOptions o = rentOrBuy();
    o.periods = 2;
    auto refused = writeTradeOffGraph(o, 0, dir.path);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, "Not enough periods.\nPlease try again.");
    EXPECT_EQ(refused->caption, "FILE ERROR");
    o.periods = 101;
    refused = writeTradeOffGraph(o, 0, dir.path);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, "The number of periods cannot exceed 100.");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "trade.tmp"));

    o.periods = 100;
    ASSERT_FALSE(writeTradeOffGraph(o, 0, dir.path).has_value());
    const auto lines = fileLines(dir.path / "trade.tmp");
    // 8 heading lines, 102 points (p = 0..101) of two "0.0" lines and a value line, 2 end lines.
    EXPECT_EQ(lines[4], "102.000000");
    EXPECT_EQ(lines.size(), 8u + 102u * 3u + 2u);
    EXPECT_EQ(lines[lines.size() - 3], "101.000000 5050.000000 -2020.000000 ");

    refused = writeTradeOffGraph(o, 0, "/nonexistent/ovalune/dir");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, "Cannot open trade.tmp for writing!");
}

TEST(TradeOffFile, DefaultsWithoutAFile) {
    TempDir dir;
    const TradeOffOptions o = readTradeOffOptions(dir.path);
    EXPECT_EQ(o.names[0], "Option 1");
    EXPECT_EQ(o.names[2], "Option 3");
    EXPECT_EQ(o.periods, 0.0f);
    EXPECT_EQ(o.fixed_cost[1], 0.0f);
}

TEST(TradeOffFile, WrittenAndReadBack) {
    TempDir dir;
    TradeOffOptions o = rentOrBuy();
    o.setName(2, "A name far longer than twenty characters");
    o.use_tax_rate = 1;
    o.spare = 7.5f;
    ASSERT_FALSE(writeTradeOffOptions(o, dir.path).has_value());
    const auto lines = fileLines(dir.path / "tradeinf.dat");
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Buy");
    EXPECT_EQ(lines[2], "A name far longer th"); // the field takes 20 characters
    EXPECT_EQ(lines[3], "1000.000000");         // fixed cost 1
    EXPECT_EQ(lines[16], "1.000000");           // the tax-rate flag
    EXPECT_EQ(lines[17], "7.500000");

    const TradeOffOptions back = readTradeOffOptions(dir.path);
    EXPECT_EQ(back.names, o.names);
    EXPECT_EQ(back.fixed_cost, o.fixed_cost);
    EXPECT_EQ(back.cost_per_period, o.cost_per_period);
    EXPECT_EQ(back.fixed_amount, o.fixed_amount);
    EXPECT_EQ(back.income_per_period, o.income_per_period);
    EXPECT_EQ(back.periods, 10.0f);
    EXPECT_EQ(back.use_tax_rate, 1.0f);
    EXPECT_EQ(back.spare, 7.5f);
}

TEST(TradeOffFile, LongNameLinesDoNotShiftTheNumbers) {
    // A hand-edited file: a name line of 40 characters is cut to 29 and the numbers still line up.
    TempDir dir;
    {
        std::ofstream f(dir.path / "tradeinf.dat");
        f << "0123456789012345678901234567890123456789\r\n\nThird\n";
        for (int i = 1; i <= 15; ++i)
            f << i << ".5\n";
    }
    const TradeOffOptions o = readTradeOffOptions(dir.path);
    EXPECT_EQ(o.names[0], "01234567890123456789012345678");
    EXPECT_EQ(o.names[1], "");
    EXPECT_EQ(o.names[2], "Third");
    EXPECT_EQ(o.fixed_cost[0], 1.5f);
    EXPECT_EQ(o.periods, 13.5f);
    EXPECT_EQ(o.spare, 15.5f);
}

TEST(TradeOffFile, AnEndlessFileReadsAsNoFile) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir.path / "tradeinf.dat");
    const TradeOffOptions o = readTradeOffOptions(dir.path);
    EXPECT_EQ(o.names[0], "Option 1");
    EXPECT_EQ(o.periods, 0.0f);
}

TEST(TradeOffFile, CannotWrite) {
    const auto refused = writeTradeOffOptions(rentOrBuy(), "/nonexistent/ovalune/dir");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, "Cannot open tradeinf.dat for writing!");
    EXPECT_EQ(refused->caption, "FILE ERROR");
}
