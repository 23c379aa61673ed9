// Files that are not what their name says, and a disk that is full. Every reader refuses a pipe, a
// device or a folder at once, naming it; every writer of a work file replaces a link planted at its
// name instead of writing through it; and a write that fails, for want of room or because the name is
// taken by a folder, ends the command with the file named, exit status 2 and nothing half-written left.

#include "core/calculators/refinance.h"
#include "core/calculators/trade_off.h"
#include "core/interaction/prompt.h"
#include "core/model/budget_rules.h"
#include "core/model/json_form.h"
#include "core/model/preferences.h"
#include "core/model/scenario_file.h"
#include "full_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace ovalune {
namespace {

namespace fs = std::filesystem;
using test::ChildResult;

enum class Odd { Fifo, Device, Directory, PlantedLink, FullDisk };

const char* oddName(Odd o) {
    switch (o) {
    case Odd::Fifo: return "a pipe";
    case Odd::Device: return "a device";
    case Odd::Directory: return "a folder";
    case Odd::PlantedLink: return "a link planted at a work file";
    case Odd::FullDisk: return "a full disk";
    }
    return "";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string messagesOf(const RecordingPrompt& p) {
    std::string out;
    for (const auto& c : p.calls)
        out += c.caption + ": " + c.text + "\n";
    return out;
}

// One reader or writer: a command line ({D} the test folder, {W} the working folder), or a reader or
// writer of the program itself run on the working folder, giving its exit status and messages.
struct Subject {
    const char* what;
    // The input a reader reads (in {D}), or the work file a writer writes (in {W}); empty for a writer
    // whose only file is the output it was given.
    const char* file;
    std::string args;
    std::function<std::pair<int, std::string>(const fs::path& work)> inProcess;
};

std::pair<int, std::string> tradeOffGraph(const fs::path& work) {
    TradeOffOptions o;
    o.names = {"Rent", "Buy", ""};
    o.periods = 10;
    const MaybeRefusal r = writeTradeOffGraph(o, 0.0f, work);
    return {r ? 2 : 0, r ? r->caption + ": " + r->message : std::string()};
}

std::pair<int, std::string> refinanceGraph(const fs::path& work) {
    RefinanceResult result;
    result.months_plotted = 2;
    result.points = {{1, 1000, 1100}, {2, 1010, 1120}};
    const MaybeRefusal r = writeRefinanceGraph(result, work);
    return {r ? 2 : 0, r ? r->caption + ": " + r->message : std::string()};
}

std::pair<int, std::string> budgetCopy(const fs::path& work) {
    Budget b;
    b.name.set("Household");
    RecordingPrompt p;
    const bool ok = writeBudgetFile(b, work / kBudgetCopyFile, p);
    return {ok ? 0 : 2, messagesOf(p)};
}

std::pair<int, std::string> startFile(const fs::path& work) {
    StartFile sf;
    RecordingPrompt p;
    read_start_file(sf, work, &p);
    return {p.calls.empty() ? 0 : 2, messagesOf(p)};
}

std::pair<int, std::string> layoutFile(const fs::path& work) {
    LayoutBlock layout;
    RecordingPrompt p;
    return {readLayoutFile(work / "prefinf.dat", layout, &p) ? 0 : 2, messagesOf(p)};
}

std::pair<int, std::string> budgetPaste(const fs::path& work) {
    Budget b;
    RecordingPrompt p;
    return {readBudgetFile(b, work / kBudgetCopyFile, p) ? 0 : 2, messagesOf(p)};
}

class OddFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("ovalune_odd_files_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Probed before any case forks, and told: which full disk the cases below meet.
        std::cout << "[ INFO     ] " << test::describe(test::fullDiskHere()) << std::endl;
        RecordProperty("full_disk", test::describe(test::fullDiskHere()));
    }
    void TearDown() override { fs::remove_all(root); }

    // A fresh test folder with the inputs every subject reads, and its empty working folder.
    void prepare(const fs::path& d, const fs::path& w) {
        fs::remove_all(d);
        fs::create_directories(w);
        fs::copy_file(fs::path(OVALUNE_EXAMPLES_DIR) / "EXAMPLE2.RET", d / "plan.RET"); // a mortgage at event 5
        fs::copy_file(fs::path(OVALUNE_EXAMPLES_DIR) / "EXAMPLE3.RET", d / "budget.RET"); // a budget with items
        std::ofstream(d / "statement.csv") << "Checking,1000.00\nSavings,2000.00\n";
        Scenario s;
        RecordingPrompt p;
        ASSERT_TRUE(read_scenario(s, d / "plan.RET", p));
        std::string error;
        ASSERT_TRUE(writeScenarioJsonFile(d / "plan.json", s, error)) << error;
        std::ofstream(w / kBudgetCopyFile) << "1\nHousehold\n50\n60\nFood\t100.0\t1\t0\t3.0\nDooone\n";
        std::ofstream(w / "finance.dat") << "\n  1.00   0.00   0.00   0.00   0.00   0.00   0.00   0.00 0\n";
    }

    // Runs a subject in a child process, so a reader that waits on a pipe is caught (and killed) rather
    // than holding the suite, and a full disk stays the child's own.
    ChildResult run(const Subject& s, const fs::path& d, const fs::path& w, bool fullDisk) {
        auto prepareChild = [&]() { return !fullDisk || test::makeFull(w); };
        // Leftovers are looked for in the child: a full tmpfs is seen only there.
        auto leftovers = [&](std::pair<int, std::string> out) {
            for (const fs::path& dir : {d, w})
                for (const auto& e : fs::directory_iterator(dir))
                    if (e.path().filename().string().find(".saving-") != std::string::npos)
                        out.second += "\nLEFT BEHIND: " + e.path().string();
            return out;
        };
        if (s.inProcess)
            return test::inChild(prepareChild, [&] { return leftovers(s.inProcess(w)); }, 20);
        const std::string args = replaceAll(replaceAll(s.args, "{D}", d.string()), "{W}", w.string());
        const std::string cmd = "cd '" + d.string() + "' && '" OVALUNE_CLI "' --workdir '" + w.string() + "' " + args +
                                " 2>&1 >/dev/null";
        return test::inChild(prepareChild, [&] {
            std::string out;
            FILE* pipe = ::popen(cmd.c_str(), "r");
            if (!pipe)
                return std::make_pair(126, std::string("popen failed"));
            std::array<char, 4096> buf{};
            std::size_t n;
            while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
                out.append(buf.data(), n);
            const int status = ::pclose(pipe);
            return leftovers(std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out));
        }, 20);
    }

    fs::path root;
};

TEST_F(OddFilesTest, EveryReaderAndWriterMeetsOddFilesAndAFullDisk) {
    const std::vector<Subject> readers = {
        {"narrative", "plan.RET", "narrative plan.RET", {}},
        {"project", "plan.RET", "project plan.RET", {}},
        {"report", "plan.RET", "report plan.RET networth", {}},
        {"compare", "plan.RET", "compare plan.RET budget.RET", {}},
        {"graph", "plan.RET", "graph plan.RET networth --png {D}/out.png", {}},
        {"convert from JSON", "plan.json", "convert plan.json {D}/out.RET", {}},
        {"accounts-import", "statement.csv", "accounts-import statement.csv {D}/out.ret --csv", {}},
        {"accounts-update", "statement.csv", "accounts-update plan.RET statement.csv --csv", {}},
        {"the start file", "finance.dat", "", startFile},
        {"the window placement file", "prefinf.dat", "", layoutFile},
        {"Paste All of a budget", kBudgetCopyFile, "", budgetPaste},
    };
    const std::vector<Subject> writers = {
        {"project", "plotinf01.tmp", "project plan.RET", {}},
        {"report", "spage1", "report plan.RET networth", {}},
        {"report --print", "rpage2", "report plan.RET networth --print", {}},
        {"print results: its work file", "ptmpsch.dat", "print plan.RET results --pdf {D}/out.pdf", {}},
        {"print results: its pages", "page1", "print plan.RET results --pdf {D}/out.pdf", {}},
        {"print a report", "infile.tmp", "print plan.RET networth --pdf {D}/out.pdf", {}},
        {"mortgage-schedule --print", "psched.tmp", "mortgage-schedule plan.RET 5 --print", {}},
        {"print a mortgage schedule", "rpage1", "print plan.RET mortgage-schedule 5 --pdf {D}/out.pdf", {}},
        {"print a budget", "pbudout.tmp", "print budget.RET budget 1 --pdf {D}/out.pdf", {}},
        {"accounts-import", "csvout.tmp", "accounts-import statement.csv {W}/imp.ret --csv", {}},
        {"export", "outfile.tmp", "export plan.RET --csv {W}/out.csv", {}},
        {"trade-off graph", "trade.tmp", "", tradeOffGraph},
        {"refinance graph", "ref.tmp", "", refinanceGraph},
        {"Copy All of a budget", kBudgetCopyFile, "", budgetCopy},
        {"graph", "", "graph plan.RET networth --png {W}/out.png", {}},
        {"convert to JSON", "", "convert plan.RET {W}/out.json", {}},
        {"analyze --csv", "", "analyze plan.RET --runs 20 --csv {W}/out.csv", {}},
        {"refinance", "", "refinance plan.RET 5 --age 60 --new-rate 5 --new-years 15 {W}/out.RET", {}},
    };
    struct Case {
        const Subject* subject;
        Odd odd;
    };
    std::vector<Case> cases;
    for (const Subject& s : readers)
        for (Odd o : {Odd::Fifo, Odd::Device, Odd::Directory})
            cases.push_back({&s, o});
    for (const Subject& s : writers) {
        if (*s.file)
            for (Odd o : {Odd::PlantedLink, Odd::Directory})
                cases.push_back({&s, o});
        cases.push_back({&s, Odd::FullDisk});
    }

    const fs::path d = root / "d";
    const fs::path w = d / "w";
    for (const Case& c : cases) {
        const Subject& s = *c.subject;
        const bool reader = std::any_of(readers.begin(), readers.end(), [&](const Subject& r) { return &r == &s; });
        SCOPED_TRACE(std::string(reader ? "reader " : "writer ") + s.what + ", " + oddName(c.odd) +
                     (*s.file ? std::string(" at ") + s.file : std::string()));
        prepare(d, w);
        // A reader's input lies in the test folder, the program's own files in the working folder.
        const fs::path odd = (reader && !s.inProcess ? d : w) / s.file;
        switch (c.odd) {
        case Odd::Fifo:
            fs::remove(odd);
            ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
            break;
        case Odd::Device:
            fs::remove(odd);
            // A zero device of the test's own where it may make one: a writer that wrongly replaced the
            // device under the name must not take the machine's /dev/zero with it.
            if (::mknod(odd.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) != 0)
                fs::create_symlink("/dev/zero", odd);
            break;
        case Odd::Directory:
            fs::remove(odd);
            fs::create_directories(odd / "inside");
            break;
        case Odd::PlantedLink:
            std::ofstream(d / "victim") << "keep";
            fs::remove(odd);
            fs::create_symlink(d / "victim", odd);
            break;
        case Odd::FullDisk:
            break;
        }

        const ChildResult r = run(s, d, w, c.odd == Odd::FullDisk);
        ASSERT_TRUE(r.finished) << "it hung";
        ASSERT_NE(r.code, 125) << "the full disk could not be made";
        switch (c.odd) {
        case Odd::Fifo:
        case Odd::Device:
        case Odd::Directory:
            if (reader) {
                EXPECT_EQ(r.code, 2) << r.text;
                EXPECT_NE(r.text.find(std::string(s.file) + " is not a file that can be read."), std::string::npos)
                    << r.text;
            } else {
                // The name is taken by a folder: the work file cannot be put in place.
                EXPECT_EQ(r.code, 2) << r.text;
                EXPECT_NE(r.text.find("FILE ERROR: Cannot write " + (w / s.file).string() + ": Is a directory."),
                          std::string::npos)
                    << r.text;
                EXPECT_TRUE(fs::is_directory(odd / "inside"));
                EXPECT_FALSE(fs::exists(d / "out.pdf")) << "no PDF of pages never written";
            }
            break;
        case Odd::PlantedLink:
            EXPECT_EQ(r.code, 0) << r.text;
            EXPECT_EQ(readAll(d / "victim"), "keep");
            EXPECT_FALSE(fs::is_symlink(odd));
            EXPECT_TRUE(fs::is_regular_file(odd));
            break;
        case Odd::FullDisk:
            EXPECT_EQ(r.code, 2) << r.text;
            EXPECT_NE(r.text.find(test::fullDiskReason()), std::string::npos) << r.text;
            EXPECT_FALSE(fs::exists(d / "out.pdf")) << "no blank PDF";
            break;
        }
        // Whatever happened, no temporary file of a save is left behind.
        EXPECT_EQ(r.text.find("LEFT BEHIND"), std::string::npos) << r.text;
    }
}

} // namespace
} // namespace ovalune
