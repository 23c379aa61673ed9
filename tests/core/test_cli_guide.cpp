// ovalune-cli guide: a plan from the answers file, and its answer.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovalune::test;
namespace fs = std::filesystem;

namespace {

// The examples directory sits three levels above the test data directory. The path is built once,
// when the program loads.
const fs::path kCoupleAnswers =
    fs::path(OVALUNE_TEST_DATA).parent_path().parent_path().parent_path() / "examples" / "guide-couple.json";

// A scratch directory named after the process id, so every Dir in one test process has the same
// path. A second Dir alive at the same time would wipe the first one's files when it is
// constructed.
struct Dir {
    fs::path path = fs::temp_directory_path() / ("ovalune_cli_guide_" + std::to_string(::getpid()));
    Dir() {
        // Clearing first removes whatever an earlier run with the same process id left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Dir() { fs::remove_all(path); }
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before runCli can read the file.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
};

std::string readFile(const fs::path& p) {
    // Binary mode keeps the bytes exact for the equality check. A file that cannot be opened reads
    // as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The block of one age in a projection's printed results: from its age line to the next.
std::string ageBlock(const std::string& results, const std::string& age) {
    // The leading newline anchors the match to the start of a line, so "61.0" cannot match the
    // tail of a longer number.
    const std::size_t at = results.find("\n" + age + " \t");
    if (at == std::string::npos)
        return "";
    // The block ends at the first "---" line after the age's "Financial Events:" heading. If
    // neither is found, both finds give npos and the block runs to the end of the text.
    const std::size_t next = results.find("\n---", results.find("Financial Events:", at));
    return results.substr(at, next - at);
}

} // namespace

// The newcomer's question: 58 and 56, $535,000 saved, a $380,000 house with $140,000 left at 4.5 % for
// 12 years, spending $72,000 a year from 62.
TEST(CliGuide, TheCoupleOwesTheBalanceAndSpendsFromSixtyTwo) {
    Dir d;
    // guide writes plan.RET into d.path. The project run below reads that same file, so it depends
    // on this run succeeding.
    const CliResult r = runCli("guide '" + kCoupleAnswers.string() + "' plan.RET --threads 1", d.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 140,000 at 0.375 % a month over 144 months: 1,260.01 (the engine's single-precision payment is
    // within a cent of it).
    EXPECT_NE(r.out.find("Home mortgage: owes $140,000.00 from age 58, pays $1,260.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Spending in retirement: $72,000 a year in today's money from age 62 ($81,037 that year)"),
              std::string::npos);
    EXPECT_NE(r.out.find("start years from 1928 to"), std::string::npos);
    EXPECT_NE(r.out.find("Assumed, not given in the answers"), std::string::npos);

    const CliResult p = runCli("project plan.RET", d.path);
    ASSERT_EQ(p.exitCode, 0) << p.err;
    EXPECT_NE(p.out.find("Home mortgage - $140,000.00 at 4.50% for 12 yrs."), std::string::npos);
    // The $380,000 house less the $140,000 still owed leaves $240,000 of equity.
    EXPECT_NE(p.out.find("$240,000.00 to equity -- no withdrawal."), std::string::npos);
    EXPECT_EQ(ageBlock(p.out, "61.0").find("Spending in retirement"), std::string::npos);
    // 72,000 of today's money four years on at 3 %: 81,036.63.
    EXPECT_NE(ageBlock(p.out, "62.0").find("Spending in retirement - Withdraw $81,036.6"), std::string::npos)
        << ageBlock(p.out, "62.0");
}

TEST(CliGuide, TheSameAnswersWriteTheSameFile) {
    Dir d;
    ASSERT_EQ(runCli("guide '" + kCoupleAnswers.string() + "' a.RET --no-answer", d.path).exitCode, 0);
    ASSERT_EQ(runCli("guide '" + kCoupleAnswers.string() + "' b.RET --no-answer", d.path).exitCode, 0);
    const std::string a = readFile(d.path / "a.RET");
    EXPECT_FALSE(a.empty());
    // Two runs from the same answers must match byte for byte, so the file holds nothing that
    // changes from run to run.
    EXPECT_EQ(a, readFile(d.path / "b.RET"));
}

TEST(CliGuide, RefusalsNameTheAnswerAndWriteNothing) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {R"({"you": {"age": 58.5, "stop_work_age": 62}})", "Your age must be a whole number of years. (you.age)"},
        {R"({"you": {"age": 58, "stop_work_age": 62}, "spendng": {"yearly": 50000}})",
         "\"spendng\" is not a known answer. (spendng)"},
        {R"({"you": {"age": 58, "stop_work_age": 62}, "spending": {"yearly": "72,000"}})",
         "spending.yearly must be a number (no quotes, no commas). (spending.yearly)"},
        {R"({"you": {"age": 58, "stop_work_age": 62}, "savings": {"cash": {"invested": "gold"}}})",
         "savings.cash.invested must be one of cash, bonds, mix40, mix60, mix80, stocks."},
        {R"({"you": {"age": 58, "stop_work_age": 50}})", "is before your age today (58)"},
        // Looks like a month's spending beside half a million: the question is answered No without --yes.
        {R"({"you": {"age": 58, "stop_work_age": 62}, "savings": {"tax_deferred": {"amount": 500000}},
             "spending": {"yearly": 6000}})",
         "Please give the yearly amount (spending)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Dir d;
        d.write("answers.json", c.json);
        // Each case gets a fresh directory, so an out.RET from an earlier case cannot hide one
        // written by this case.
        const CliResult r = runCli("guide answers.json out.RET --no-answer", d.path);
        // Exit 2 is a refusal of the answers. Exit 1 is kept for wrong usage of the command line.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(d.path / "out.RET"));
    }
    Dir d;
    // cases[5] is the spending that looks like a month's worth. With --yes placed before the
    // command, the question is answered Yes and the same answers succeed.
    d.write("answers.json", cases[5].json);
    EXPECT_EQ(runCli("--yes guide answers.json out.RET --no-answer", d.path).exitCode, 0);
}
