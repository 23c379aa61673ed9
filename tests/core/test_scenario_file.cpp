/*
 * Exercises the scenario file routines end to end, each test in its own temporary folder: encoded
 * sizes, save and read round trips, working copies that lack later blocks, refusal of damaged
 * files, repairs made on load, save safety, the start file finance.dat, and removal of temporary
 * files left by saves that died. ScenarioFileTest gives every test a fresh folder and a
 * RecordingPrompt whose calls list records every message shown. sample builds a scenario with
 * numbered deposit events and one named account. Tests write raw bytes with writeBytes to produce
 * files no writer would, then read them back with read_scenario.
 */
#include "core/model/file_util.h"
#include "core/model/json_form.h"
#include "core/model/preferences.h"
#include "core/model/record_codec.h"
#include "core/model/scenario_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace ovalune {
namespace {

namespace fs = std::filesystem;

class ScenarioFileTest : public ::testing::Test {
protected:
    // The folder is named after the running test so tests never share files; anything left by an
    // earlier run is removed first.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ovalune_sf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Event i starts at age 30 + i and is described as "Deposit i", in the slot appendEvent gives;
    // record 0 then gets a name and an id, so the account table is never empty.
    static Scenario sample(int events) {
        Scenario s;
        for (int i = 0; i < events; ++i) {
            const int slot = s.appendEvent();
            s.events[slot].kind = EventKind::Deposit;
            s.events[slot].start_age = static_cast<float>(30 + i);
            s.events[slot].description.set("Deposit " + std::to_string(i));
        }
        s.accounts.records[0].name.set("Savings");
        s.addAccountId();
        return s;
    }

    // Reads at most 1 << 20 bytes (1 MiB), ample for any file these tests write.
    static std::vector<uint8_t> bytesOf(const fs::path& p) {
        std::vector<uint8_t> b;
        readFileBytes(p, b, 1 << 20);
        return b;
    }
    static void writeBytes(const fs::path& p, const std::vector<uint8_t>& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                 static_cast<std::streamsize>(b.size()));
    }

    fs::path dir;
    // Shared by all steps of a test, so later checks count the calls made by earlier steps, as in
    // SaveAsAsksBeforeOverwriting.
    RecordingPrompt prompt;
};

TEST_F(ScenarioFileTest, FileAndWorkingCopySizesFollowTheEventCount) {
    for (int n : {0, 1, 150}) {
        SCOPED_TRACE(n);
        Scenario s = sample(n);
        // A full file is a fixed 14450 bytes plus 160 per event, so 150 events give 14450 + 24000
        // = 38450; a working copy has the same 160 per event on a fixed 4204.
        EXPECT_EQ(encodeScenarioFile(s).size(), 14450u + 160u * n);
        EXPECT_EQ(encodeWorkingCopy(s).size(), 4204u + 160u * n);
    }
}

TEST_F(ScenarioFileTest, SaveAndReadGiveBackTheSameScenario) {
    Scenario s = sample(3);
    s.groups.names[2].set("Stocks");
    s.groups.group_min_rate[2] = -5;
    s.groups.group_max_rate[2] = 12;
    s.budgets[1].name.set("Travel");
    s.budgets[1].active = 1;
    s.layout.margins = {750, 750, 750, 750};
    s.scenarioPath = (dir / "plan.ret").string();
    // A successful save clears scenarioModified.
    ASSERT_TRUE(write_scenario(s, prompt));
    EXPECT_FALSE(s.scenarioModified);

    Scenario back;
    // Reading a file just saved must show no message, and encoding what was read must give the
    // same bytes, so every field survives the round trip.
    ASSERT_TRUE(read_scenario(back, dir / "plan.ret", prompt));
    EXPECT_TRUE(prompt.calls.empty());
    EXPECT_EQ(back.event_count, 3);
    EXPECT_EQ(back.events[2].description.str(), "Deposit 2");
    EXPECT_EQ(back.groups, s.groups);
    EXPECT_EQ(back.budgets, s.budgets);
    EXPECT_EQ(back.layout, s.layout);
    // A loaded scenario always marks its results as stale.
    EXPECT_TRUE(back.resultsStale);
    EXPECT_EQ(encodeScenarioFile(back), encodeScenarioFile(s));
}

TEST_F(ScenarioFileTest, WorkingCopyLoadsWithTheDefaultsOfTheMissingBlocks) {
    Scenario s = sample(2);
    s.header.default_penalty_age = 55;
    s.header.default_penalty_rate = 25;
    s.accounts.records[0].slot = 17;
    // A working copy ends after the blocks it holds, so reading it must fill the rest from
    // defaults.
    writeBytes(dir / "short.ret", encodeWorkingCopy(s));

    Scenario back;
    // A title set before the read must be cleared, showing that missing blocks take defaults
    // rather than what the scenario held.
    back.report_options.titles[0].set("left over");
    ASSERT_TRUE(read_scenario(back, dir / "short.ret", prompt));
    EXPECT_TRUE(prompt.calls.empty());
    EXPECT_EQ(back.report_options.titles[0].str(), "");
    // Every slot reads back as its own index, record 0's 17 included, and each account's penalty
    // age and rate take the header defaults 55 and 25.
    for (int i = 0; i < kMaxAccounts; ++i) {
        EXPECT_EQ(back.accounts.records[i].slot, i);
        EXPECT_EQ(back.distribution.penalty_age[i], 55.0f);
        EXPECT_EQ(back.distribution.penalty_rate[i], 25.0f);
    }
    EXPECT_EQ(back.layout.margins, (std::array<int32_t, 4>{1000, 1000, 500, 1000}));
    EXPECT_EQ(back.layout.page_setup_default, 1);
    for (int b = 0; b < kMaxBudgets; ++b) {
        EXPECT_EQ(back.budgets[b].name.str(), "Budget " + std::to_string(b + 1));
        EXPECT_EQ(back.budgets[b].account_id, -1);
        EXPECT_EQ(back.budgets[b].item_count, 0);
    }
}

// Each damaged file must give exactly one FILE WARNING naming its path, and replace the five-event
// scenario with a fresh one: path tmp01.ret, no events, no accounts.
TEST_F(ScenarioFileTest, InvalidFilesAreRefusedAndLeaveAFreshScenario) {
    const std::vector<uint8_t> good = encodeScenarioFile(sample(2));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // 79 bytes, one short of the 80 that come before the first event.
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 79)});
    // sample(2) puts two 160-byte events after the 80-byte header, so 80 + 320 - 1 = 399 bytes
    // cuts the last event by one byte.
    cases.push_back({"last event one byte short", std::vector<uint8_t>(good.begin(), good.begin() + 80 + 320 - 1)});
    // 4204 + 320 = 4524 is the full size of a two-event working copy; one byte less leaves the
    // account table short.
    cases.push_back({"account table short", std::vector<uint8_t>(good.begin(), good.begin() + 4204 + 320 - 1)});
    // The event count is the file's first two bytes, low byte first: -1 is written as 0xFF 0xFF
    // and 151 as 0x97 0x00, one past the 150 events the size test encodes.
    for (int16_t count : {int16_t(-1), int16_t(151)}) {
        std::vector<uint8_t> b = good;
        b[0] = static_cast<uint8_t>(count & 0xFF);
        b[1] = static_cast<uint8_t>((count >> 8) & 0xFF);
        cases.push_back({"event count out of range", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir / "bad.ret", c.bytes);
        Scenario s = sample(5);
        RecordingPrompt p;
        EXPECT_FALSE(read_scenario(s, dir / "bad.ret", p));
        ASSERT_EQ(p.calls.size(), 1u);
        EXPECT_EQ(p.calls[0].text, (dir / "bad.ret").string() + " doesn't seem to be a valid K&V Ovalune file.");
        EXPECT_EQ(p.calls[0].caption, "FILE WARNING");
        EXPECT_EQ(s.scenarioPath, "tmp01.ret");
        EXPECT_EQ(s.event_count, 0);
        EXPECT_EQ(s.accounts.account_count, 0);
    }
}

// A file that cannot be opened shows no message and changes nothing, whereas a damaged file resets
// the scenario.
TEST_F(ScenarioFileTest, AFileThatCannotBeOpenedLeavesTheScenarioAsItWas) {
    Scenario s = sample(4);
    s.scenarioPath = "mine.ret";
    const std::vector<uint8_t> before = encodeScenarioFile(s);
    EXPECT_FALSE(read_scenario(s, dir / "missing.ret", prompt));
    EXPECT_TRUE(prompt.calls.empty());
    EXPECT_EQ(encodeScenarioFile(s), before);
    EXPECT_EQ(s.scenarioPath, "mine.ret");
}

// As the cases show, -50 and 100 are kept, values beyond them become 0, and a minimum above its
// maximum clears both; each case goes into its own group g.
TEST_F(ScenarioFileTest, GroupRatesOutsideTheirRangeAreClearedOnLoad) {
    struct Case {
        float min, max, wantMin, wantMax;
    } cases[] = {
        {150, 160, 0, 0},   // both above 100
        {-50, 100, -50, 100}, // the bounds themselves are kept
        {20, 10, 0, 0},     // minimum above maximum
        {-60, 5, 0, 5},     // only the bad one is cleared
    };
    Scenario s = sample(0);
    for (int g = 0; g < 4; ++g) {
        s.groups.group_min_rate[g] = cases[g].min;
        s.groups.group_max_rate[g] = cases[g].max;
    }
    writeBytes(dir / "groups.ret", encodeScenarioFile(s));
    Scenario back;
    ASSERT_TRUE(read_scenario(back, dir / "groups.ret", prompt));
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(back.groups.group_min_rate[g], cases[g].wantMin);
        EXPECT_EQ(back.groups.group_max_rate[g], cases[g].wantMax);
    }
}

TEST_F(ScenarioFileTest, TwoAccountsInOneSlotAreSeparatedOnLoad) {
    Scenario s = sample(0);
    s.accounts.records[3].slot = 1; // record 1 already holds slot 1
    writeBytes(dir / "slots.ret", encodeScenarioFile(s));
    Scenario back;
    ASSERT_TRUE(read_scenario(back, dir / "slots.ret", prompt));
    EXPECT_EQ(back.accounts.records[1].slot, 1);
    // Slot 3 is free again only after record 3 moved, so the search from 49 downward finds 49.
    EXPECT_EQ(back.accounts.records[3].slot, 49);
    // Counting records per slot shows that no slot is held twice after the repair.
    std::array<int, kMaxAccounts> seen{};
    for (const Account& a : back.accounts.records)
        seen[a.slot] += 1;
    for (int n : seen)
        EXPECT_LE(n, 1);
}

TEST_F(ScenarioFileTest, SavingFewerEventsReplacesTheWholeOlderFile) {
    Scenario s = sample(5);
    s.scenarioPath = (dir / "plan.ret").string();
    ASSERT_TRUE(write_scenario(s, prompt));
    // The five events stay in memory but only two are counted, and the file must shrink to 14450 +
    // 2 × 160 = 14770 bytes, with no tail left from the five-event file.
    s.event_count = 2;
    ASSERT_TRUE(write_scenario(s, prompt));
    EXPECT_EQ(fs::file_size(dir / "plan.ret"), 14450u + 320u);
    Scenario back;
    ASSERT_TRUE(read_scenario(back, dir / "plan.ret", prompt));
    EXPECT_EQ(back.event_count, 2);
}

TEST_F(ScenarioFileTest, AFailedSaveReportsAndKeepsThePreviousFile) {
    Scenario s = sample(1);
    // The folder does not exist, so the open fails; the error is shown once and the scenario stays
    // modified, so its changes are not marked as saved.
    s.scenarioPath = (dir / "no-such-folder" / "plan.ret").string();
    s.scenarioModified = true;
    EXPECT_FALSE(write_scenario(s, prompt));
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "Cannot open file!");
    EXPECT_EQ(prompt.calls[0].caption, "FILE ERROR");
    EXPECT_TRUE(s.scenarioModified);

    // A target that is a folder cannot be replaced; the folder and its content stay.
    fs::create_directories(dir / "taken.ret");
    writeBytes(dir / "taken.ret" / "inside", {1, 2, 3});
    s.scenarioPath = (dir / "taken.ret").string();
    EXPECT_FALSE(write_scenario(s, prompt));
    EXPECT_EQ(bytesOf(dir / "taken.ret" / "inside"), (std::vector<uint8_t>{1, 2, 3}));
    // No file with ".saving" in its name may remain in the folder after the failed save.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();
}

TEST_F(ScenarioFileTest, SaveAsAsksBeforeOverwriting) {
    Scenario s = sample(1);
    writeBytes(dir / "old.ret", {9, 9, 9});
    // Answering No leaves the existing file as it was and makes the call return false; the
    // question's text is compared word for word.
    prompt.setNextAnswer(Answer::No);
    EXPECT_FALSE(save_scenario_as(s, dir / "old.ret", prompt));
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, (dir / "old.ret").string() + " exits - Overwrite anyway?");
    EXPECT_EQ(prompt.calls[0].caption, "FILE WARNING");
    EXPECT_EQ(bytesOf(dir / "old.ret"), (std::vector<uint8_t>{9, 9, 9}));

    prompt.setNextAnswer(Answer::Yes);
    // With Yes the file is replaced by the one-event scenario, 14450 + 160 bytes, and becomes the
    // scenario's path.
    EXPECT_TRUE(save_scenario_as(s, dir / "old.ret", prompt));
    EXPECT_EQ(fs::file_size(dir / "old.ret"), 14450u + 160u);
    EXPECT_EQ(s.scenarioPath, (dir / "old.ret").string());

    // A new target asks nothing, so the count stays at the two questions asked above.
    EXPECT_TRUE(save_scenario_as(s, dir / "new.ret", prompt));
    EXPECT_EQ(prompt.calls.size(), 2u); // no question for a new file
}

TEST_F(ScenarioFileTest, AskToSaveOnlyAsksForAModifiedScenario) {
    Scenario s = sample(1);
    s.scenarioPath = (dir / "plan.ret").string();
    // An unmodified scenario is not asked about, and the answer returned is not Cancel.
    EXPECT_NE(ask_to_save(s, prompt), Answer::Cancel);
    EXPECT_TRUE(prompt.calls.empty());

    s.scenarioModified = true;
    // Cancel writes nothing; the following Yes saves to scenarioPath and clears scenarioModified.
    prompt.setNextAnswer(Answer::Cancel);
    EXPECT_EQ(ask_to_save(s, prompt), Answer::Cancel);
    EXPECT_EQ(prompt.calls.back().text, "Do you wish to save the file " + s.scenarioPath + "?");
    EXPECT_EQ(prompt.calls.back().caption, "K&V Ovalune -- Pro");
    EXPECT_FALSE(fs::exists(dir / "plan.ret"));

    prompt.setNextAnswer(Answer::Yes);
    EXPECT_EQ(ask_to_save(s, prompt), Answer::Yes);
    EXPECT_TRUE(fs::exists(dir / "plan.ret"));
    EXPECT_FALSE(s.scenarioModified);
}

TEST_F(ScenarioFileTest, NewScenarioWritesItsWorkingCopy) {
    StartFile sf;
    // With numbers[0] at 3 the working copy is temp31.ret; it holds no events, so its size is the
    // bare 4204 bytes.
    sf.numbers[0] = 3;
    Scenario s = sample(4);
    s.scenarioModified = true;
    s.distribution.mrd_code[0] = 21;
    // The four-event scenario is replaced: events emptied, MRD codes back to 0, the second start
    // age 70 and the table names reset.
    ASSERT_TRUE(new_scenario(s, sf, dir, prompt));
    EXPECT_EQ(s.scenarioPath, (dir / "temp31.ret").string());
    EXPECT_EQ(fs::file_size(dir / "temp31.ret"), 4204u);
    EXPECT_EQ(s.event_count, 0);
    EXPECT_FALSE(s.scenarioModified);
    EXPECT_EQ(s.distribution.mrd_code[0], 0);
    EXPECT_EQ(s.distribution.mrd_start_age2, 70);
    EXPECT_EQ(s.distribution.mrd_name[2].str(), "IRA 3");
    EXPECT_EQ(s.events[0].kind, EventKind::Empty);
}

TEST_F(ScenarioFileTest, AStartFileFarTooLargeIsReportedAndReplaced) {
    // A start file of about 100 KB is refused by size and reported once; no start-up name is kept
    // and the file is rewritten to under 100 bytes.
    writeTextAtomically(dir / "finance.dat", "plan.ret\n" + std::string(100000, 'x'));
    StartFile sf;
    EXPECT_EQ(read_start_file(sf, dir, &prompt), 0);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, (dir / "finance.dat").string() + " is too large to be read.");
    EXPECT_EQ(prompt.calls[0].caption, "FILE ERROR");
    EXPECT_EQ(sf.startup_name, "");
    EXPECT_LT(fs::file_size(dir / "finance.dat"), 100u);
}

TEST_F(ScenarioFileTest, StartFileCountsStartsAndWrapsAfterNine) {
    StartFile sf;
    // With no finance.dat, read_start_file returns 0 and writes a fresh eight-line file: an empty
    // start-up name, then the numbers line with the counter at 1.00.
    EXPECT_EQ(read_start_file(sf, dir), 0);
    std::vector<std::string> lines;
    ASSERT_TRUE(readTextLines(dir / "finance.dat", lines, 20, 300));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "  1.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00 0");

    // Reading an existing file returns 1 and advances the stored counter to 2.00.
    EXPECT_EQ(read_start_file(sf, dir), 1);
    EXPECT_EQ(sf.startCounter(), 1);
    ASSERT_TRUE(readTextLines(dir / "finance.dat", lines, 20, 300));
    EXPECT_EQ(lines[1].substr(0, 6), "  2.00");

    // A counter of 9.00 wraps: it is stored as 1.00 and startCounter reads 0, while the other
    // numbers and the recent list are kept; the working copy is then temp01.ret.
    writeTextAtomically(dir / "finance.dat", "plan.ret\n  9.00   1.50   0.00   0.00   0.00   0.00   0.00   7.25 1\na.ret\n");
    EXPECT_EQ(read_start_file(sf, dir), 1);
    EXPECT_EQ(sf.startCounter(), 0);
    EXPECT_EQ(sf.startup_name, "plan.ret");
    EXPECT_EQ(sf.recent[0], "a.ret");
    EXPECT_EQ(sf.recent[1], "");
    ASSERT_TRUE(readTextLines(dir / "finance.dat", lines, 20, 300));
    EXPECT_EQ(lines[1], "  1.00   1.50   0.00   0.00   0.00   0.00   0.00   7.25 1");
    EXPECT_EQ(workingCopyPath(sf, dir), dir / "temp01.ret");
}

TEST_F(ScenarioFileTest, StartFileAtExitAndWhenSeedingExamples) {
    StartFile sf;
    sf.numbers[0] = 4;
    sf.recent = {"b.ret", "", "x", "c.ret", "", ""};
    // Blank recent entries and "x" are not written, leaving "b.ret" and "c.ret" after the start-up
    // name and the numbers line.
    ASSERT_TRUE(write_start_file(sf, "b.ret", 0, dir));
    std::vector<std::string> lines;
    ASSERT_TRUE(readTextLines(dir / "finance.dat", lines, 20, 300));
    EXPECT_EQ(lines, (std::vector<std::string>{"b.ret", "  4.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00 0",
                                               "b.ret", "c.ret"}));

    // An empty name with 1 as the second argument writes the example files: EXAMPLE6.RET as
    // start-up name and last recent entry, EXAMPLE1.RET first in the list.
    ASSERT_TRUE(write_start_file(sf, "", 1, dir));
    ASSERT_TRUE(readTextLines(dir / "finance.dat", lines, 20, 300));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "EXAMPLE6.RET");
    EXPECT_EQ(lines[2], "EXAMPLE1.RET");
    EXPECT_EQ(lines[7], "EXAMPLE6.RET");
}

// A path as long as the system allows, and one with a line break: finance.dat keeps the first whole and
// never stores the second, which would shift every line after it.
TEST_F(ScenarioFileTest, StartFileKeepsWholePathsAndNoLineBreak) {
    // Four long folder names give a path of 963 characters, far past 263, which must read back
    // whole as start-up name and first recent file.
    const std::string longPath = "/" + std::string(200, 'd') + "/" + std::string(250, 'e') + "/" +
                                 std::string(250, 'f') + "/" + std::string(250, 'g') + "/plan.RET";
    ASSERT_GT(longPath.size(), 263u);
    StartFile sf;
    sf.numbers[0] = 3;
    sf.recent = {longPath, "two\nlines.RET", "c.ret", "", "", ""};
    // The name with a line break is not stored in the recent list, so "c.ret" moves up to second
    // place.
    ASSERT_TRUE(write_start_file(sf, longPath, 0, dir));
    StartFile back;
    ASSERT_EQ(read_start_file(back, dir), 1);
    EXPECT_EQ(back.startup_name, longPath);
    EXPECT_EQ(back.numbers[0], 3.0f);
    EXPECT_EQ(back.recent[0], longPath);
    EXPECT_EQ(back.recent[1], "c.ret");

    // As a start-up name it is not stored either: the read gives an empty name, while the numbers
    // and the recent list still line up.
    ASSERT_TRUE(write_start_file(sf, "two\nlines.RET", 0, dir));
    ASSERT_EQ(read_start_file(back, dir), 1);
    EXPECT_EQ(back.startup_name, "");
    EXPECT_EQ(back.numbers[0], 3.0f);
    EXPECT_EQ(back.recent[0], longPath);

    // Such a name is not taken into the recent list in the first place, and the user is told.
    RecentFiles recent{};
    EXPECT_FALSE(addRecent(recent, "two\nlines.RET"));
    EXPECT_EQ(recent, RecentFiles{});
    EXPECT_EQ(lineBreakNameText("a\nb.RET"), "a\nb.RET has a line break in its name, so it is not kept among the recent files.");
}

// The temporary file of a save killed before its rename stays until the file is next saved or opened.
TEST_F(ScenarioFileTest, OpeningAFileRemovesTheLeftoversOfSavesThatDied) {
    // The child exits at once; once it is reaped, its PID names no process, so a suffix with it
    // marks a save that died, while the test process's parent is still running.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0); // its PID is now no process
    const std::string dead = ".saving-" + std::to_string(child) + "-0";
    const std::string alive = ".saving-" + std::to_string(::getppid()) + "-0";

    Scenario s = sample(2);
    s.scenarioPath = (dir / "plan.RET").string();
    ASSERT_TRUE(write_scenario(s, prompt));
    std::string error;
    ASSERT_TRUE(writeScenarioJsonFile(dir / "plan.json", s, error)) << error;
    // Each of the three files gets two leftovers beside it, one with the dead suffix and one with
    // the live suffix.
    for (const char* name : {"plan.RET", "plan.json", "finance.dat"}) {
        std::ofstream(dir / (name + dead)) << "half";
        std::ofstream(dir / (name + alive)) << "being saved";
    }
    Scenario read;
    // Opening each kind of file must remove only its leftovers from the dead process.
    ASSERT_TRUE(read_scenario(read, dir / "plan.RET", prompt));
    ASSERT_TRUE(readScenarioJsonFile(dir / "plan.json", read, error)) << error;
    StartFile sf;
    read_start_file(sf, dir);
    for (const char* name : {"plan.RET", "plan.json", "finance.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::exists(dir / (name + dead)));
        EXPECT_TRUE(fs::exists(dir / (name + alive))) << "a live process may be saving it now";
    }
}

} // namespace
} // namespace ovalune
