// The command line's files: a refused command writes nothing, and no reader is taken down by an input
// that never ends or is far too large.

#include "cli_runner.h"
#include "core/model/scenario_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

namespace ovalune {
namespace {

namespace fs = std::filesystem;
using test::runCli;

class CliFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ovalune_cli_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A scenario whose projection is refused: its start age is after its end age.
    void writeRefusedScenario(const std::string& name) {
        Scenario s;
        s.reset_scenario();
        s.header.start_age = 60;
        s.header.end_age = 50;
        s.scenarioPath = (dir / name).string();
        RecordingPrompt prompt;
        ASSERT_TRUE(write_scenario(s, prompt));
    }
    fs::path dir;
};

TEST_F(CliFilesTest, ARefusedExportLeavesTheFilesAsTheyWere) {
    writeRefusedScenario("BAD.RET");
    std::ofstream(dir / "keep.csv") << "keep\n";
    const std::vector<std::string> before = names();
    for (const char* args : {"--yes export BAD.RET --csv keep.csv", "export BAD.RET --csv new.csv",
                                    "--yes export BAD.RET --tab new.kve"}) {
        SCOPED_TRACE(args);
        const auto r = runCli(args, dir);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("START AGE ERROR: The Start Age must be less than the End Age."), std::string::npos)
            << r.err;
        EXPECT_EQ(read("keep.csv"), "keep\n");
        EXPECT_EQ(names(), before);
    }
}

TEST_F(CliFilesTest, EndlessAndHugeInputsAreRefusedAtOnce) {
    fs::create_symlink("/dev/zero", dir / "zero.ret");
    fs::create_symlink("/dev/zero", dir / "zero.csv");
    {
        // Many well-formed statement lines, far more than any bank statement holds.
        std::ofstream big(dir / "big.csv");
        for (int i = 0; i < 200000; ++i)
            big << "Account number " << i << ",1000.00\n";
    }
    // A device is no file to read; a huge file is refused at the cap.
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"convert zero.ret out.json", "FILE ERROR: zero.ret is not a file that can be read."},
        {"narrative zero.ret", "FILE ERROR: zero.ret is not a file that can be read."},
        {"accounts-import zero.csv out.ret --csv", "FILE ERROR: zero.csv is not a file that can be read."},
        {"accounts-import big.csv out.ret --csv", "FILE ERROR: big.csv is too large to be read."},
    };
    const std::vector<std::string> before = names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = runCli(c.args, dir);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(names(), before);
    }
}

// A run killed half-way leaves its work files' temporary copies; the next run clears those of dead
// processes, and nothing else.
TEST_F(CliFilesTest, TheNextRunClearsWhatAKilledRunLeftBehind) {
    fs::copy_file(fs::path(OVALUNE_EXAMPLES_DIR) / "EXAMPLE1.RET", dir / "plan.RET");
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0); // its PID is now no process
    const std::string dead = std::to_string(child);
    for (const std::string& name : {"bigfile.tmp.saving-" + dead + "-0", "spage1.saving-" + dead + "-12",
                                    "notes.saving-" + dead + "-draft", std::string("plotinf01.tmp.saving-1-0")})
        std::ofstream(dir / name) << "half";
    const auto r = runCli("report plan.RET networth", dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / ("bigfile.tmp.saving-" + dead + "-0")));
    EXPECT_FALSE(fs::exists(dir / ("spage1.saving-" + dead + "-12")));
    EXPECT_TRUE(fs::exists(dir / ("notes.saving-" + dead + "-draft"))) << "not a temporary name";
    EXPECT_TRUE(fs::exists(dir / "plotinf01.tmp.saving-1-0")) << "process 1 is alive";
}

} // namespace
} // namespace ovalune
