// The shipped example scenarios project cleanly: no failure, no missing account, no table problem,
// no red flag heading.

#include "core/engine/projection.h"
#include "core/model/scenario_file.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ovalune;
namespace fs = std::filesystem;

TEST(EngineExamples, EachExampleProjectsWithoutWarnings) {
    for (int i = 1; i <= 6; ++i) {
        const fs::path file = fs::path(OVALUNE_EXAMPLES_DIR) / ("EXAMPLE" + std::to_string(i) + ".RET");
        SCOPED_TRACE(file.string());
        if (!fs::exists(file))
            GTEST_SKIP() << "examples not built";
        Scenario s;
        RecordingPrompt prompt;
        ASSERT_TRUE(read_scenario(s, file, prompt));
        s.recompute_summary();
        ProjectionRun run;
        RunOptions o;
        o.prompt = &prompt;
        o.work_files = false;
        o.show_details = true;
        ASSERT_EQ(run.runProjection(s, o), 1);
        EXPECT_TRUE(prompt.calls.empty());
        for (const LogLine& l : run.results().log) {
            EXPECT_EQ(l.text.find("No account has"), std::string::npos) << l.text;
            EXPECT_EQ(l.text.find("Detected a possible problem"), std::string::npos) << l.text;
            EXPECT_EQ(l.text.find("Red flags at age(s):"), std::string::npos) << l.text;
            EXPECT_EQ(l.text.find("not transferred"), std::string::npos) << l.text;
        }
    }
}
