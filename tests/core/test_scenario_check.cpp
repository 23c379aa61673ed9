// Values no projection can use — not a number, infinities, absurd magnitudes, kinds and counts outside
// their tables — are refused by every reader of outside files and by the projection, naming the field.

#include "cli_runner.h"
#include "test_engine_fixture.h"

#include "core/model/accounts_file.h"
#include "core/model/json_form.h"
#include "core/model/record_codec.h"
#include "core/model/scenario_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>

using namespace ovalune;
using namespace ovalune::test;
namespace fs = std::filesystem;

namespace {

// Quiet NaN and positive infinity, used by the poison cases to corrupt float fields; negative
// infinity is written as -kInf.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A saver with a retirement account under MRD table 1, a deposit, the MRD event and a one-item budget.
Scenario validScenario() {
    // The fixture must pass every reader, every writer and the projection, as the first test
    // checks, so that each poison case is refused only for the one field it breaks.
    Scenario s = makeScenario(60, 90);
    const int brokerage = addAccount(s, "Brokerage", AccountKind::InvestmentSavings, 5000, 6.5f, "1");
    const int ira = addAccount(s, "IRA", AccountKind::RetirementSavings, 200000, 5, "2");
    // mrd_code is indexed by the account's slot, not by its record index, so the IRA's record
    // index goes through slotOf before the code is set.
    s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(indexOf(s, ira)))] = 10;
    s.distribution.mrd_start_age1 = 70;
    s.distribution.mrd_table[0].fill(20.0f);
    // The MRD target is the brokerage's account id, narrowed to the int16_t the field holds.
    s.distribution.mrd_target_account_id = static_cast<int16_t>(brokerage);
    ScenarioEvent& dep = addEvent(s, EventKind::Deposit, 60, 65, 6000, "Savings plan");
    dep.account_id = static_cast<int16_t>(brokerage);
    // option names the MRD table; the poison case that sets it to 4 reaches this event as
    // events[1], so it must stay the second event added.
    ScenarioEvent& mrd = addEvent(s, EventKind::Mrd, 70, 120, 0, "Minimum distributions");
    mrd.option = 1;
    // One budget item whose amount, yearly amount and the budget's yearly total all agree at 1000.
    s.budgets[0].item_count = 1;
    s.budgets[0].item_name[0].set("Rent");
    s.budgets[0].item_amount[0] = 1000;
    s.budgets[0].item_yearly[0] = 1000;
    s.budgets[0].yearly_total = 1000;
    return s;
}

// One corruption of the valid fixture, with the JSON path of the field it breaks and the caption
// its refusal carries; tests match messages on fieldName(field), so each path must end in the name
// the messages use.
struct Poison {
    const char* what;
    std::function<void(Scenario&)> apply;
    const char* field;   // as the JSON form names it
    const char* caption; // of the refusal the projection and the scenario file reader show
    bool accounts;       // an accounts file carries it
};

// Both accessors rely on validScenario's order: the deposit is added as the first event and the
// brokerage as the first account record.
ScenarioEvent& deposit(Scenario& s) { return s.events[0]; }
Account& brokerage(Scenario& s) { return s.accounts.records[0]; }

// Each case breaks one field of the valid fixture. Cases whose accounts flag is true are also fed
// to the accounts file reader and writer, so they may only touch the account table or the
// distribution. Values such as 1e30 are finite floats and are still refused.
const Poison kPoisons[] = {
    {"amount NaN", [](Scenario& s) { brokerage(s).initial_amount = kNan; }, "accounts.records[0].initial_amount",
     "AMOUNT ERROR", true},
    {"amount 1e30", [](Scenario& s) { brokerage(s).initial_amount = 1e30f; }, "accounts.records[0].initial_amount",
     "AMOUNT ERROR", true},
    {"rate inf", [](Scenario& s) { brokerage(s).initial_rate = kInf; }, "accounts.records[0].initial_rate",
     "RATE ERROR", true},
    {"random rate -inf", [](Scenario& s) { brokerage(s).random_max_rate = -kInf; },
     "accounts.records[0].random_max_rate", "RATE ERROR", true},
    {"account kind 5", [](Scenario& s) { brokerage(s).kind = 5; }, "accounts.records[0].kind", "ACCOUNT ERROR",
     true},
    {"account count 51", [](Scenario& s) { s.accounts.account_count = 51; }, "accounts.account_count",
     "ACCOUNT ERROR", true},
    {"penalty rate NaN", [](Scenario& s) { s.distribution.penalty_rate[1] = kNan; }, "accounts.records[1].penalty_rate",
     "RATE ERROR", true},
    {"tax rate inf", [](Scenario& s) { s.header.tax_rate = kInf; }, "header.tax_rate", "TAX RATE ERROR", false},
    {"inflation NaN", [](Scenario& s) { s.header.inflation_rate = kNan; }, "header.inflation_rate",
     "INFLATION RATE ERROR", false},
    {"total NaN", [](Scenario& s) { s.header.investment_total = kNan; }, "header.investment_total", "AMOUNT ERROR",
     false},
    {"event amount NaN", [](Scenario& s) { deposit(s).amount = kNan; }, "events[0].amount", "AMOUNT ERROR", false},
    {"event amount 1e30", [](Scenario& s) { deposit(s).amount = 1e30f; }, "events[0].amount", "AMOUNT ERROR", false},
    {"event start age 1e30", [](Scenario& s) { deposit(s).start_age = 1e30f; }, "events[0].start_age",
     "START AGE ERROR", false},
    {"new tax rate 420000", [](Scenario& s) { deposit(s).kind = EventKind::Fundamentals; deposit(s).amount = 420000; },
     "events[0].amount", "TAX RATE ERROR", false},
    {"new inflation 84000", [](Scenario& s) { deposit(s).kind = EventKind::Fundamentals; deposit(s).amount = 20; deposit(s).amount2 = 84000; },
     "events[0].amount2", "INFLATION RATE ERROR", false},
    {"event kind 8", [](Scenario& s) { deposit(s).kind = 8; }, "events[0].kind", "EVENT ERROR", false},
    {"MRD table 4", [](Scenario& s) { s.events[1].option = 4; }, "events[1].option", "EVENT ERROR", false},
    {"MRD start age INT_MIN", [](Scenario& s) { s.distribution.mrd_start_age1 = INT_MIN; },
     "distribution.mrd_start_age1", "AGE ERROR", false},
    {"start age 701 of a table only an account uses", [](Scenario& s) {
         // Sets slot 0's MRD code and then the start age of table 2; the case touches the
         // distribution as well, which is why its accounts flag is true.
         s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(0))] = 20;
         s.distribution.setMrdStartAge(2, 701);
     },
     "distribution.mrd_start_age2", "AGE ERROR", true},
    {"life expectancy inf", [](Scenario& s) { s.distribution.mrd_table[0][3] = kInf; },
     "distribution.mrd_table1[3]", "LIFE EXPECTANCY ERROR", false},
    {"budget item NaN", [](Scenario& s) { s.budgets[0].item_amount[0] = kNan; }, "budgets[0].items[0].item_amount",
     "AMOUNT ERROR", false},
    {"budget items 31", [](Scenario& s) { s.budgets[0].item_count = 31; }, "budgets[0].item_count", "BUDGET ERROR",
     false},
};

// Scratch folder named with the process id so separate test processes never share it; a leftover
// from an earlier run is removed first, and the destructor removes the folder even when an
// assertion fails.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name) {
        path = fs::temp_directory_path() / ("ovalune_check_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Writes the bytes exactly as given and truncates any older file at that path.
void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// True when any recorded call has exactly this caption and contains text anywhere in its message,
// so other messages shown before or after do not matter.
bool saidWith(const RecordingPrompt& p, const std::string& caption, const std::string& text) {
    for (const auto& c : p.calls)
        if (c.caption == caption && c.text.find(text) != std::string::npos)
            return true;
    return false;
}

// An accounts file as a damaged disk or another program could leave it (the writer refuses such values).
std::vector<uint8_t> accountsFileBytes(const Scenario& s) {
    // Encodes the two blocks directly through the codec, the account table first and the
    // distribution right after it, filling exactly kAccountsFileBytes. Skipping
    // write_accounts_file is what lets poisoned values reach the disk.
    std::vector<uint8_t> bytes(kAccountsFileBytes);
    encodeAccountTable(s.accounts, std::span(bytes).subspan(0, kAccountTableBytes));
    encodeDistribution(s.distribution, std::span(bytes).subspan(kAccountTableBytes, kDistributionBytes));
    return bytes;
}

// Reads the whole file as raw bytes; if the file cannot be opened, the result is an empty string.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The field's own name, the part after the last dot: what the messages name.
std::string fieldName(const std::string& path) { return path.substr(path.rfind('.') + 1); }

} // namespace

// The valid fixture must pass the binary reader, the JSON reader and a projection without a single
// message; otherwise the refusals below would not show that one field alone was refused.
TEST(ScenarioCheck, TheValidFixtureLoadsAndProjectsEverywhere) {
    TempDir dir("valid");
    const Scenario s = validScenario();
    writeBytes(dir.path / "plan.ret", encodeScenarioFile(s));
    Scenario back;
    RecordingPrompt prompt;
    ASSERT_TRUE(read_scenario(back, dir.path / "plan.ret", prompt));
    std::string error;
    std::ofstream(dir.path / "plan.json") << scenarioToJsonText(s);
    ASSERT_TRUE(readScenarioJsonFile(dir.path / "plan.json", back, error)) << error;
    // s is const, so the run gets its own copy; a return of 1 marks a run that went through, while
    // the refusals below return 0.
    Scenario run = s;
    ProjectionRun projection;
    EXPECT_EQ(runQuiet(projection, run, prompt), 1);
    EXPECT_TRUE(prompt.calls.empty());
}

TEST(ScenarioCheck, TheScenarioFileReaderRefusesAsInvalid) {
    TempDir dir("ret");
    // encodeScenarioFile writes the poisoned value as it stands, so the reader meets it on disk.
    for (const Poison& p : kPoisons) {
        SCOPED_TRACE(p.what);
        Scenario bad = validScenario();
        p.apply(bad);
        writeBytes(dir.path / "bad.ret", encodeScenarioFile(bad));
        Scenario s;
        // A path other than the fresh scenario's tmp01.ret shows that a refusal resets the
        // scenario rather than leaving it untouched.
        s.scenarioPath = "before.ret";
        RecordingPrompt prompt;
        EXPECT_FALSE(read_scenario(s, dir.path / "bad.ret", prompt));
        EXPECT_TRUE(saidWith(prompt, "FILE WARNING", "bad.ret doesn't seem to be a valid K&V Ovalune file."));
        // Two messages are expected: the general file warning, and one under the poison's own
        // caption that names the field.
        EXPECT_TRUE(saidWith(prompt, p.caption, fieldName(p.field))) << prompt.calls.size() << " messages";
        EXPECT_EQ(s.scenarioPath, "tmp01.ret");
        EXPECT_EQ(s.accountCount(), 0) << "a refused file leaves the empty scenario";
    }
}

TEST(ScenarioCheck, TheJsonFileReaderRefusesWithTheFieldsPlace) {
    TempDir dir("json");
    for (const Poison& p : kPoisons) {
        SCOPED_TRACE(p.what);
        Scenario bad = validScenario();
        p.apply(bad);
        std::ofstream(dir.path / "bad.json") << scenarioToJsonText(bad);
        Scenario s;
        // 33 serves only as a marker: a refused JSON file must not be partly applied, so the value
        // has to survive.
        s.header.tax_rate = 33;
        std::string error;
        EXPECT_FALSE(readScenarioJsonFile(dir.path / "bad.json", s, error));
        // The JSON reader starts its message with the full field path and a colon, for example
        // "events[0].amount: ".
        EXPECT_NE(error.find(std::string(p.field) + ": "), std::string::npos) << error;
        EXPECT_EQ(s.header.tax_rate, 33) << "a refused file must leave the scenario as it was";
    }
}

TEST(ScenarioCheck, TheProjectionRefusesBeforeWritingAnything) {
    for (const Poison& p : kPoisons) {
        SCOPED_TRACE(p.what);
        Scenario s = validScenario();
        p.apply(s);
        std::ostringstream results;
        RecordingPrompt prompt;
        RunOptions o;
        o.prompt = &prompt;
        // Work files are off and results go to a string stream, so checking that nothing was
        // written only needs results.str().
        o.work_files = false;
        o.output_mode = kOutputResultsFile;
        o.saving_results = true;
        o.results_stream = &results;
        ProjectionRun run;
        EXPECT_EQ(run.runProjection(s, o), 0);
        // Unlike the readers, the projection shows exactly one message, the error with the error
        // icon, and it comes before any result line is written.
        ASSERT_EQ(prompt.calls.size(), 1u);
        EXPECT_EQ(prompt.calls[0].caption, p.caption);
        EXPECT_EQ(prompt.calls[0].icon, Icon::Error);
        EXPECT_NE(prompt.calls[0].text.find(fieldName(p.field)), std::string::npos) << prompt.calls[0].text;
        EXPECT_EQ(results.str(), "");
    }
    // Group rates outside what the scenario file reader keeps can only reach a run from memory.
    Scenario s = validScenario();
    // Group 2's maximum rate has no entry in kPoisons, so it is checked here on its own, by the
    // field name alone.
    s.groups.group_max_rate[2] = kNan;
    RecordingPrompt prompt;
    ProjectionRun run;
    EXPECT_EQ(runQuiet(run, s, prompt), 0);
    EXPECT_TRUE(saidWith(prompt, "RATE ERROR", "group_max_rate"));
}

// Every writer of a scenario or its accounts refuses what its reader would refuse, with the field's
// message, and leaves the file it would have replaced as it was.
TEST(ScenarioCheck, EveryWriterRefusesWhatItsReaderWouldAndKeepsTheOldFile) {
    TempDir dir("writers");
    // The same StartFile names the working copy the writer produces and the path the test checks,
    // so the two always agree.
    const StartFile start;
    struct Writer {
        const char* what;
        fs::path file;
        std::function<bool(Scenario&, RecordingPrompt&)> write;
        bool accountsOnly;
    };
    // file is where each writer would write, so known content can be put there first and checked
    // after a refusal; accountsOnly limits the writer to poisons the accounts file carries.
    const Writer writers[] = {
        {"Save", dir.path / "plan.ret",
         [&](Scenario& s, RecordingPrompt& p) {
             s.scenarioPath = (dir.path / "plan.ret").string();
             return write_scenario(s, p);
         },
         false},
        {"Save As over a file", dir.path / "other.ret",
         [&](Scenario& s, RecordingPrompt& p) {
             // The target already holds the user's file, so Yes is queued for the overwrite
             // question.
             p.setNextAnswer(Answer::Yes);
             return save_scenario_as(s, dir.path / "other.ret", p);
         },
         false},
        {"Save on quitting", dir.path / "plan.ret",
         [&](Scenario& s, RecordingPrompt& p) {
             // A known path and the modified flag make ask_to_save ask, and the queued Yes makes
             // it save to plan.ret.
             s.scenarioPath = (dir.path / "plan.ret").string();
             s.scenarioModified = true;
             p.setNextAnswer(Answer::Yes);
             // Cancel keeps the program open with the changes.
             return ask_to_save(s, p) != Answer::Cancel;
         },
         false},
        {"working copy", workingCopyPath(start, dir.path),
         [&](Scenario& s, RecordingPrompt& p) { return write_working_copy(s, start, dir.path, p); }, false},
        {"JSON", dir.path / "plan.json",
         [&](Scenario& s, RecordingPrompt& p) {
             std::string error;
             const bool ok = writeScenarioJsonFile(dir.path / "plan.json", s, error);
             // The JSON writer returns its message as a string; it is shown here as a FILE ERROR
             // prompt so the same saidWith check covers every writer, which is why FILE ERROR is
             // the caption expected for JSON.
             if (!ok)
                 p.message(error, "FILE ERROR", Icon::Error);
             return ok;
         },
         false},
        {"accounts file", dir.path / "plan.acc",
         [&](Scenario& s, RecordingPrompt& p) {
             p.setNextAnswer(Answer::Yes);
             return write_accounts_file(s, dir.path / "plan.acc", p);
         },
         true},
    };
    for (const Writer& w : writers) {
        // The valid fixture is written by every writer.
        Scenario good = validScenario();
        RecordingPrompt fine;
        // Seeding the target first means the valid write also shows that each writer replaces an
        // existing file.
        std::ofstream(w.file) << "the user's file";
        EXPECT_TRUE(w.write(good, fine)) << w.what;
        for (const Poison& p : kPoisons) {
            // The accounts file holds only the account table and the distribution, so poisons
            // outside them are not tried against it.
            if (w.accountsOnly && !p.accounts)
                continue;
            SCOPED_TRACE(std::string(w.what) + ": " + p.what);
            std::ofstream(w.file) << "the user's file";
            Scenario bad = validScenario();
            p.apply(bad);
            RecordingPrompt prompt;
            EXPECT_FALSE(w.write(bad, prompt));
            EXPECT_TRUE(saidWith(prompt, std::string(w.what) == "JSON" ? "FILE ERROR" : p.caption,
                                 fieldName(p.field)));
            // After a refusal the old content must still be there byte for byte.
            EXPECT_EQ(readText(w.file), "the user's file");
        }
    }
}

TEST(ScenarioCheck, TheAccountsFileReaderRefusesAndKeepsTheAccounts) {
    TempDir dir("acc");
    for (const Poison& p : kPoisons) {
        if (!p.accounts)
            continue;
        SCOPED_TRACE(p.what);
        Scenario bad = validScenario();
        p.apply(bad);
        // The poisoned file comes from accountsFileBytes, which skips the writer that would refuse
        // it.
        writeBytes(dir.path / "bad.acc", accountsFileBytes(bad));
        Scenario s = validScenario();
        // The whole account table is copied before the read so the refusal can be shown to have
        // changed none of it.
        const AccountTable before = s.accounts;
        RecordingPrompt prompt;
        EXPECT_FALSE(read_accounts_file(s, dir.path / "bad.acc", prompt));
        EXPECT_TRUE(saidWith(prompt, "FILE WARNING", "does not appear to be a valid accounts file!"));
        EXPECT_TRUE(saidWith(prompt, p.caption, fieldName(p.field)));
        EXPECT_EQ(s.accounts, before);
    }
}

TEST(ScenarioCheck, DelimitedAmountsBeyondAnAccountAreRefused) {
    TempDir dir("delimited");
    // 40 nines overflow a float to infinity; 2e9 is a number but no account's amount.
    const char* const amounts[] = {"9999999999999999999999999999999999999999.00", "2000000000.00"};
    for (const char* amount : amounts) {
        SCOPED_TRACE(amount);
        const fs::path file = dir.path / "bank.kvi";
        // Tab-separated name and amount, one account per line; only the Brokerage line is bad, yet
        // the whole update must be refused.
        std::ofstream(file) << "Brokerage\t" << amount << "\nIRA\t1500.00\n";

        Scenario s = validScenario();
        const AccountTable before = s.accounts;
        RecordingPrompt prompt;
        prompt.setNextAnswer(Answer::Yes); // update 2 out of 2 accounts
        ConfirmEveryAccount confirm;
        EXPECT_FALSE(update_accounts_from(s, file, false, dir.path, prompt, confirm, {}));
        EXPECT_TRUE(saidWith(prompt, "AMOUNT ERROR", "Account \"Brokerage\": initial_amount"));
        EXPECT_EQ(s.accounts, before) << "nothing is updated from a refused file";

        // Creating accounts from the same file must refuse as well and leave the fresh scenario
        // with no account.
        Scenario fresh;
        RecordingPrompt created;
        EXPECT_FALSE(create_accounts_from(fresh, file, false, dir.path, created, confirm));
        EXPECT_TRUE(saidWith(created, "AMOUNT ERROR", "initial_amount"));
        EXPECT_EQ(fresh.accountCount(), 0);
    }
}

TEST(ScenarioCheck, MrdStartAgeAtTheEndsOfItsRangeNeverOverflows) {
    // The engine takes the difference of the whole age and the table's start age; at INT_MIN and
    // INT_MAX that difference is beyond int. Reached directly, with no reader in between.
    for (const int32_t startAge : {INT_MIN, INT_MAX}) {
        SCOPED_TRACE(startAge);
        Scenario s = validScenario();
        s.distribution.mrd_start_age1 = startAge;
        ProjectionRun run;
        RecordingPrompt prompt;
        // atAge prepares the run at age 75, and distributeMinimum is then called with the
        // out-of-range start age in place.
        atAge(run, s, prompt, 75);
        run.distributeMinimum(75, 1, 1);
        // INT_MIN is logged as a possible problem with the end age and INT_MAX as one with the
        // start age; either way the result is a log line.
        const std::string expected = startAge < 0 ? "end age" : "start age";
        EXPECT_TRUE(std::any_of(run.results().log.begin(), run.results().log.end(), [&](const LogLine& l) {
            return l.text.find("possible problem with the " + expected) != std::string::npos;
        }));
    }
}

TEST(ScenarioCheck, TheCommandLineWritesNothingForAPoisonedScenario) {
    TempDir dir("cli");
    Scenario bad = validScenario();
    brokerage(bad).initial_amount = kNan;
    std::ofstream(dir.path / "bad.json") << scenarioToJsonText(bad);
    writeBytes(dir.path / "bad.ret", encodeScenarioFile(bad));

    // Exit code 2 marks a refused input; the message carries the JSON path and then the account's
    // name.
    const CliResult convert = runCli("convert bad.json out.ret", dir.path);
    EXPECT_EQ(convert.exitCode, 2);
    EXPECT_NE(convert.err.find("accounts.records[0].initial_amount: Account \"Brokerage\""), std::string::npos)
        << convert.err;
    EXPECT_FALSE(fs::exists(dir.path / "out.ret"));

    // The binary reader's refusal reaches stderr under its FILE WARNING caption, and no JSON file
    // is written.
    const CliResult back = runCli("convert bad.ret out.json", dir.path);
    EXPECT_EQ(back.exitCode, 2);
    EXPECT_NE(back.err.find("FILE WARNING"), std::string::npos) << back.err;
    EXPECT_FALSE(fs::exists(dir.path / "out.json"));

    // A refused projection prints nothing to stdout and leaves no plot file in the folder.
    const CliResult project = runCli("project bad.ret", dir.path);
    EXPECT_EQ(project.exitCode, 2);
    EXPECT_EQ(project.out, "");
    EXPECT_NE(project.err.find("AMOUNT ERROR: Account \"Brokerage\": initial_amount is nan"), std::string::npos)
        << project.err;
    EXPECT_FALSE(fs::exists(dir.path / "plotinf01.tmp"));
}
