// The text helpers every page builder and item-file reader shares.

#include "core/output/report_pages.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace ovalune;

namespace {

// The fast cell formatter must print exactly what printf prints; printf is the reference here.
TEST(ReportPages, AppendFixed2MatchesPrintf) {
    std::vector<float> values = {0.0f,   -0.0f,   0.005f,  0.125f,   0.375f,     2.5f,    -0.001f, -0.005f,
                                 999.995f, 1234567.5f, -1234567.5f, 1e14f, 1e15f, 3e20f, -7.25e18f, 1e-30f,
                                 std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()};
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> money(-2e6f, 2e6f);
    std::uniform_int_distribution<int> cents(-100000000, 100000000);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(money(rng));
        values.push_back(static_cast<float>(cents(rng)) / 100.0f); // near the rounding ties
    }
    for (float v : values) {
        for (int width : {13, 5}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%*.2f", width, static_cast<double>(v));
            std::string got = "x";
            appendFixed2(got, v, width);
            ASSERT_EQ(got, "x" + std::string(expected)) << v;
        }
    }
}

TEST(ReportPages, FieldsAndTrimming) {
    EXPECT_EQ(splitFields("45.0\tInterest Earned\t2\t   12.50"),
              (std::vector<std::string>{"45.0 ", "Interest Earned ", "2 ", "   12.50 "}));
    EXPECT_EQ(splitFields("a\t\tb\n"), (std::vector<std::string>{"a ", " ", "b "}));
    std::vector<std::string_view> v;
    splitViews("a\tb\tc\td", v, 3);
    EXPECT_EQ(v, (std::vector<std::string_view>{"a", "b", "c\td"}));

    const struct {
        const char* in;
        const char* out;
    } trims[] = {
        {"  Savings ,*\t\r\n", "Savings"}, {"\"Roth IRA\"", "Roth IRA"}, {" \"Quoted\" ", "Quoted"},
        {"\tTab first", "\tTab first"},     {"", ""},                    {"*,", ""},
    };
    for (const auto& t : trims)
        EXPECT_EQ(TrimField(t.in), t.out) << t.in;

    EXPECT_TRUE(isTerminatorLine("Dooone"));
    EXPECT_TRUE(isTerminatorLine("\tDooooone"));
    EXPECT_FALSE(isTerminatorLine("Done"));
}

TEST(ReportPages, LineReaderCutsLongLinesWithoutSplittingThem) {
    const auto path = std::filesystem::temp_directory_path() / ("ovalune_linereader-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream f(path, std::ios::binary);
        f << std::string(300, 'x') << "\nshort\r\n\nlast";
    }
    LineReader in(path, 240);
    ASSERT_TRUE(in.isOpen());
    std::string line;
    std::vector<std::string> lines;
    while (in.next(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(240, 'x'), "short", "", "last"}));
    in.rewind();
    ASSERT_TRUE(in.next(line));
    EXPECT_EQ(line.size(), 240u);
    std::filesystem::remove(path);
    EXPECT_FALSE(LineReader(path, 10).isOpen());
}

TEST(ReportPages, AnEndlessItemFileIsNotRead) {
    // Read whole, a file that never ends would exhaust memory; it is refused at the cap instead.
    EXPECT_FALSE(LineReader("/dev/zero", 240).isOpen());
}

} // namespace
