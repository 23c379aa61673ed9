// ovalune-cli graph: an image of the requested size for an example, usage errors and refusals that
// leave no file behind.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using ovalune::test::runCli;

namespace {

// Each test works in a directory named after itself, emptied in SetUp and deleted in TearDown.
class GraphCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("ovalune_gcli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Width and height from a PNG's header chunk.
    static bool pngSize(const fs::path& file, uint32_t& w, uint32_t& h) {
        std::ifstream in(file, std::ios::binary);
        unsigned char b[24] = {};
        if (!in.read(reinterpret_cast<char*>(b), 24) || b[1] != 'P' || b[2] != 'N' || b[3] != 'G')
            return false;
        // Big-endian: the bytes 00 00 02 80 give 0x280, which is 640.
        w = (uint32_t{b[16]} << 24) | (uint32_t{b[17]} << 16) | (uint32_t{b[18]} << 8) | b[19];
        h = (uint32_t{b[20]} << 24) | (uint32_t{b[21]} << 16) | (uint32_t{b[22]} << 8) | b[23];
        return true;
    }

    // An absolute path, so the command finds the example whatever its working directory.
    static std::string example(int n) {
        return std::string(OVALUNE_EXAMPLES_DIR) + "/EXAMPLE" + std::to_string(n) + ".RET";
    }

    fs::path dir;
};

TEST_F(GraphCli, WritesAnImageOfTheRequestedSize) {
    const struct {
        const char* args;
        uint32_t w, h;
    } cases[] = {{"networth --style bar3d --size 640x400", 640, 400},
                 {"summary", 1024, 640},
                 {"accounts 1 --style bar", 1024, 640},
                 {"pie --age 70 --size 500x500", 500, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path out = dir / "chart.png";
        // Removes the previous case's chart, so a stale file cannot pass the size check.
        fs::remove(out);
        const auto r = runCli("graph '" + example(3) + "' " + c.args + " --png chart.png", dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(pngSize(out, w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    const auto svg = runCli("graph '" + example(2) + "' incoming-outgoing --svg chart.svg", dir);
    EXPECT_EQ(svg.exitCode, 0) << svg.err;
    std::ifstream in(dir / "chart.svg");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<svg"), std::string::npos);
}

// --real says so on every kind of chart, the pie and the summary's panel included, and only with --real.
TEST_F(GraphCli, RealLabelsEveryKindOfChart) {
    for (const char* kind : {"networth", "incoming --style bar", "pie --age 70", "networth --age 70", "summary"}) {
        for (bool real : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (real ? " --real" : ""));
            const auto r = runCli("graph '" + example(3) + "' " + kind + (real ? " --real" : "") + " --svg chart.svg", dir);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            std::ifstream in(dir / "chart.svg");
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The today's-dollars label appears exactly when --real is given.
            EXPECT_EQ(text.find("dollars (age ") != std::string::npos, real);
        }
    }
}

TEST_F(GraphCli, UsageErrorsExitOne) {
    // The usage errors here are: an unknown chart kind, no output file, both --png and --svg, an
    // unknown style, accounts without a number, and a size too small.
    for (const char* args :
         {"bogus --png x.png", "networth", "networth --png a.png --svg b.svg",
          "networth --style pies --png x.png", "accounts --png x.png", "networth --size 10x10 --png x.png"}) {
        SCOPED_TRACE(args);
        const auto r = runCli("graph '" + example(1) + "' " + args, dir);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.err.empty());
        // No usage error may create the image.
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
}

TEST_F(GraphCli, RefusalsExitTwoAndWriteNothing) {
    std::ofstream(dir / "broken.ret") << "not a scenario";
    const auto unreadable = runCli("graph broken.ret networth --png out.png", dir);
    EXPECT_EQ(unreadable.exitCode, 2);
    const auto missing = runCli("graph nothere.ret networth --png out.png", dir);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("FILE ERROR"), std::string::npos);
    const auto noAge = runCli("graph '" + example(3) + "' pie --age 3 --png out.png", dir);
    // Age 3 is outside the scenario's span, so there is no pie to draw.
    EXPECT_EQ(noAge.exitCode, 2);
    // 50 accounts fit a scenario, but this one has fewer (51 is no account number at all: a usage error).
    const auto noAccount = runCli("graph '" + example(3) + "' accounts 50 --png out.png", dir);
    EXPECT_EQ(noAccount.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    // Nothing but the inputs is left in the directory: no temporary file of a write never made.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    // Only broken.ret should remain. Every refused write left nothing behind, not even a temporary
    // file.
    EXPECT_EQ(files, 1);
}

} // namespace
