// Whole runs against reviewed expected files: the results file (.SCH), the export and the item files.

#include "test_engine_fixture.h"

#include "core/output/narrative.h"
#include "core/output/results_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovalune;
using namespace ovalune::test;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("ovalune_golden_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Compares with tests/core/data/engine/<name>; the actual text is left beside the temporary outputs.
void expectGolden(const fs::path& actual, const std::string& name) {
    const fs::path golden = fs::path(OVALUNE_TEST_DATA) / "engine" / name;
    ASSERT_TRUE(fs::exists(golden)) << "missing " << golden << "; actual output in " << actual;
    EXPECT_EQ(readFile(actual), readFile(golden)) << "differs: " << actual << " vs " << golden;
}

// Retirement at 60: a pension coming in, living costs going out, a home that appreciates.
Scenario retirementScenario() {
    Scenario s = makeScenario(60, 63, 15, 3);
    s.scenarioPath = "retire.ret";
    const int brokerage = addAccount(s, "Brokerage", AccountKind::InvestmentSavings, 50000, 5, "1");
    const int ira = addAccount(s, "IRA", AccountKind::RetirementSavings, 100000, 6, "2");
    addAccount(s, "Home", AccountKind::Equity, 200000, 2, "3");
    s.accountById(ira)->penalty = 1;
    ScenarioEvent& pension = addEvent(s, EventKind::Deposit, 60, 62, 12000, "Pension");
    pension.account_id = static_cast<int16_t>(brokerage);
    pension.inflate = 1;
    addEvent(s, EventKind::Withdrawal, 60, 62, 60000, "Living");
    return s;
}

RunOptions goldenOptions(const fs::path& dir, Prompt& prompt) {
    RunOptions o;
    o.workdir = dir;
    o.prompt = &prompt;
    o.show_details = true;
    o.show_accounts = true;
    o.today = Date{2024, 6, 1};
    o.now = TimeOfDay{14, 5, 9};
    o.narrative = [](Scenario& sc, std::ostream& os) { WriteScenarioNarrative(sc, os); };
    return o;
}

} // namespace

TEST(EngineGolden, RetirementResultsFileAndItemFiles) {
    const fs::path dir = freshDir("retire");
    Scenario s = retirementScenario();
    RecordingPrompt prompt;
    RunOptions o = goldenOptions(dir, prompt);
    o.outputMode = kOutputResultsFile;
    o.saving_results = true;
    o.results_path = dir / "retire.sch";
    ProjectionRun run;
    ASSERT_EQ(run.runProjection(s, o), 1);
    EXPECT_TRUE(prompt.calls.empty());
    expectGolden(dir / "retire.sch", "retire.sch");
    expectGolden(dir / "bigfile.tmp", "retire.bigfile.tmp");
    expectGolden(dir / "infile.tmp", "retire.infile.tmp");
    expectGolden(dir / "outfile.tmp", "retire.outfile.tmp");
    expectGolden(dir / "plotinf01.tmp", "retire.plotinf01.tmp");
    if (!HasFailure())
        fs::remove_all(dir);
}

TEST(EngineGolden, RetirementExportTabAndComma) {
    const fs::path dir = freshDir("export");
    for (const auto& [d, name] : {std::pair{ResultsExport::Delimiter::Tab, std::string("retire.kve")},
                                  std::pair{ResultsExport::Delimiter::Comma, std::string("retire.csv")}}) {
        Scenario s = retirementScenario();
        RecordingPrompt prompt;
        ProjectionRun run;
        ASSERT_TRUE(exportResults(s, dir / name, d, run, goldenOptions(dir, prompt)));
        expectGolden(dir / name, name);
    }
    if (!HasFailure())
        fs::remove_all(dir);
}
