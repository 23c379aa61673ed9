// The shared file helpers: how a save replaces a file (links, modes, leftovers of a crash) and how far
// a reader reads.

#include "core/model/file_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ovalune;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so bytes such as a carriage return are compared exactly as
// written.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is a temporary, so it is flushed and closed at the end of this statement and the file
// is complete before the next call reads or replaces it.
void writeRaw(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Masks with 07777 to keep the permission bits plus setuid, setgid and sticky and to drop the
// file-type bits, so the result compares directly with values like 0600; if stat fails the zeroed
// struct gives 0 after the recorded failure.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Sorted so that the exact listings compared in the tests do not depend on the order the directory
// yields its entries; subfolders and symlinks are listed by name like files.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test works in its own folder named after the test, so files left by one test never show up
// in another's exact listing.
class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ovalune_file_util_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears whatever an aborted earlier run left in the same folder before the listing checks
        // begin.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FileUtilTest, SavingThroughASymlinkReplacesItsTargetAndKeepsTheLink) {
    fs::create_directories(dir / "real");
    writeRaw(dir / "real" / "plan.ret", "old");
    // The target is relative and resolves against the link's own folder, so the new contents must
    // land in real/plan.ret rather than turn the link into a plain file.
    fs::create_symlink("real/plan.ret", dir / "plan.ret");
    ASSERT_TRUE(writeTextAtomically(dir / "plan.ret", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "plan.ret"));
    // read_symlink returns the link's stored text, so this shows the link itself was not
    // rewritten, only its target.
    EXPECT_EQ(fs::read_symlink(dir / "plan.ret"), "real/plan.ret");
    EXPECT_EQ(readAll(dir / "real" / "plan.ret"), "new");
    // The temporary file was written beside the real file, and nothing is left of it.
    EXPECT_EQ(namesIn(dir / "real"), std::vector<std::string>{"plan.ret"});
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"plan.ret", "real"}));
}

TEST_F(FileUtilTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    // A mask of 027 gives a new file 0640, which differs from both 0666 and the modes of the
    // existing files, so a wrong source for the mode shows.
    const mode_t oldMask = ::umask(027);
    struct Case {
        const char* name;
        int existingMode; // -1: no file yet
        mode_t expected;
    } cases[] = {
        {"private.ret", 0600, 0600},
        {"shared.ret", 0664, 0664},
        {"readonly.ret", 0444, 0444},
        {"new.ret", -1, 0640}, // 0666 less the umask 027
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir / c.name;
        // An existingMode of -1 creates nothing, so that case saves a file that did not exist.
        if (c.existingMode >= 0) {
            writeRaw(p, "old");
            ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        // The 0444 case expects a file without write permission to be replaced and to stay 0444.
        ASSERT_TRUE(writeTextAtomically(p, "new"));
        EXPECT_EQ(readAll(p), "new");
        EXPECT_EQ(modeOf(p), c.expected);
    }
    ::umask(oldMask);
}

TEST_F(FileUtilTest, TheTemporaryFileIsPrivateUntilCommitted) {
    const fs::path p = dir / "plan.ret";
    writeRaw(p, "old");
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    AtomicFile f;
    ASSERT_TRUE(f.open(p));
    f.write("new");
    std::vector<std::string> names = namesIn(dir);
    // The original plus one temporary; because a name sorts before any longer name it prefixes,
    // names[1] is the temporary.
    ASSERT_EQ(names.size(), 2u);
    // rfind with position 0 only matches at the start, so this is a starts-with check on the
    // temporary's name.
    EXPECT_EQ(names[1].rfind("plan.ret.saving-", 0), 0u) << names[1];
    // The temporary is 0600 while the target is 0644, and after commit the target reads 0644
    // again, so the old mode is applied only when committing.
    EXPECT_EQ(modeOf(dir / names[1]), 0600u);
    // Until commit the target still holds its old contents.
    EXPECT_EQ(readAll(p), "old");
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readAll(p), "new");
    EXPECT_EQ(modeOf(p), 0644u);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"plan.ret"});
}

TEST_F(FileUtilTest, AnExportNeverCommittedLeavesNothingBehind) {
    const fs::path p = dir / "out.csv";
    writeRaw(p, "keep");
    {
        // f goes out of scope without commit, and the checks below expect its temporary to be gone
        // and out.csv to keep its old text.
        AtomicFile f;
        ASSERT_TRUE(f.open(p));
        f.write("half a file");
    }
    AtomicFile g;
    ASSERT_TRUE(g.open(dir / "fresh.csv"));
    g.write("x");
    // fresh.csv did not exist before, so discarding must not leave either it or its temporary
    // behind.
    g.discard();
    EXPECT_EQ(readAll(p), "keep");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.csv"});
}

TEST_F(FileUtilTest, ASuccessfulSaveRemovesTheLeftoversOfACrashedOne) {
    // A process that has ended: a child that exited at once.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    // Reaping the child means its pid names a process that has ended, which the save treats as the
    // owner of a crashed save.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    // The parent process stays alive while the test runs, so its pid stands for a save that may
    // still be in progress.
    const std::string live = std::to_string(::getppid());

    writeRaw(dir / "plan.ret", "old");
    // Two leftovers with counters 0 and 12 both go, so the counter after the pid does not matter.
    writeRaw(dir / ("plan.ret.saving-" + dead + "-0"), "half");
    writeRaw(dir / ("plan.ret.saving-" + dead + "-12"), "half");
    // Another live process may be saving the same file right now; another file's leftovers are not
    // this save's business.
    writeRaw(dir / ("plan.ret.saving-" + live + "-3"), "busy");
    // Leftovers from the ended process but for a different file name must survive the save of
    // plan.ret.
    writeRaw(dir / ("other.ret.saving-" + dead + "-0"), "other");
    ASSERT_TRUE(writeTextAtomically(dir / "plan.ret", "new"));
    EXPECT_EQ(readAll(dir / "plan.ret"), "new");
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"other.ret.saving-" + dead + "-0", "plan.ret",
                                                      "plan.ret.saving-" + live + "-3"}));
}

TEST_F(FileUtilTest, AFailedSaveLeavesThePreviousFile) {
    // No temporary file can be created in a folder that does not exist; a folder cannot be replaced.
    EXPECT_FALSE(writeTextAtomically(dir / "missing" / "plan.ret", "new"));
    fs::create_directories(dir / "folder.ret");
    EXPECT_FALSE(writeTextAtomically(dir / "folder.ret", "new"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.ret"));
    // Neither failure leaves a temporary in the folder.
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"folder.ret"});
}

TEST_F(FileUtilTest, CappedReadsStopAtTheCap) {
    writeRaw(dir / "ten", "0123456789");
    std::string out;
    // A 10-byte file with a cap of 10 is Ok, so the cap is inclusive.
    EXPECT_EQ(readFileCapped(dir / "ten", out, 10), ReadStatus::Ok);
    EXPECT_EQ(out, "0123456789");
    EXPECT_EQ(readFileCapped(dir / "ten", out, 9), ReadStatus::TooLarge);
    // out held the ten digits from the previous read; a refused read leaves it empty.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(readFileCapped(dir / "none", out, 9), ReadStatus::CannotOpen);
    // A directory gives NotAFile, distinct from a missing path's CannotOpen.
    EXPECT_EQ(readFileCapped(dir, out, 9), ReadStatus::NotAFile);
    // A huge file is refused after one byte past the cap (sparse: no disk is used); a device that never
    // ends is no file to read at all.
    writeRaw(dir / "huge", "");
    // Extending with resize_file fills with zeros without writing data, so the 100 MB file costs
    // no disk.
    fs::resize_file(dir / "huge", 100'000'000);
    EXPECT_EQ(readFileCapped(dir / "huge", out, 1 << 20), ReadStatus::TooLarge);
    // /dev/zero is a character device, not a regular file.
    EXPECT_EQ(readFileCapped("/dev/zero", out, 1 << 20), ReadStatus::NotAFile);
}

TEST_F(FileUtilTest, TextLinesAreReadUpToTheirCountOrTheCap) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxLines, maxChars, maxBytes;
        ReadStatus status;
        std::vector<std::string> lines;
    } cases[] = {
        {"line ends and a last line without one", "ab\r\ncd\n\nef", 10, 10, 100, ReadStatus::Ok,
         {"ab", "cd", "", "ef"}},
        {"long lines are cut", "abcdef\ngh\n", 10, 3, 100, ReadStatus::Ok, {"abc", "gh"}},
        {"the lines wanted end before the cap", "a\nb\n" + std::string(500, 'x'), 2, 10, 10, ReadStatus::Ok,
         {"a", "b"}},
        {"a file exactly at the cap", "a\nb\n", 10, 10, 4, ReadStatus::Ok, {"a", "b"}},
        {"one byte past the cap", "a\nb\nc", 10, 10, 4, ReadStatus::TooLarge, {}},
        {"one endless line", std::string(5000, 'x'), 10, 10, 4096, ReadStatus::TooLarge, {}},
        {"an empty file", "", 10, 10, 4, ReadStatus::Ok, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(dir / "t.txt", c.text);
        // Seeding with "stale" checks that each read replaces the vector rather than appending,
        // and that a TooLarge result leaves it empty.
        std::vector<std::string> lines{"stale"};
        EXPECT_EQ(readTextLines(dir / "t.txt", lines, c.maxLines, c.maxChars, c.maxBytes), c.status);
        EXPECT_EQ(lines, c.lines);
    }
    std::vector<std::string> lines;
    writeRaw(dir / "huge", "");
    fs::resize_file(dir / "huge", 100'000'000);
    // 8 lines of 263 characters fit far below the 64 KiB cap, yet the file is refused for its
    // size.
    EXPECT_EQ(readTextLines(dir / "huge", lines, 8, 263, 64 * 1024), ReadStatus::TooLarge);
    // The four-argument form gives a result tested as true or false, and for this file it is
    // false.
    EXPECT_FALSE(readTextLines(dir / "huge", lines, 8, 263));
    EXPECT_EQ(readTextLines("/dev/zero", lines, 8, 263, 64 * 1024), ReadStatus::NotAFile);
    // A missing file gives CannotOpen even with a cap as small as 64 bytes.
    EXPECT_EQ(readTextLines(dir / "none", lines, 8, 263, 64), ReadStatus::CannotOpen);
}

// Any name the file system takes can be saved, though "NAME.saving-PID-N" would pass its 255 bytes.
TEST_F(FileUtilTest, NamesUpTo255BytesAreSaved) {
    const std::string euro = "\xE2\x82\xAC"; // three bytes, so a cut can fall inside it
    struct Case {
        const char* what;
        std::string name;
    } cases[] = {
        {"226 bytes, with room for the suffix", std::string(222, 'a') + ".ret"},
        {"241 bytes", std::string(237, 'b') + ".ret"},
        {"255 bytes", std::string(251, 'c') + ".ret"},
        {"255 bytes of three-byte characters", [&] {
             std::string n;
             // Adds euros while three more bytes fit in 251: 83 of them make 249 bytes, then 2 x's
             // make 251, and ".ret" brings the name to 255 bytes.
             while (n.size() + 3 <= 251)
                 n += euro;
             return n + std::string(251 - n.size(), 'x') + ".ret";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the arithmetic of the names above: none may pass the 255-byte limit.
        ASSERT_LE(c.name.size(), 255u);
        const fs::path file = dir / c.name;
        ASSERT_TRUE(writeTextAtomically(file, "first"));
        // The second save replaces an existing file of the same long name.
        ASSERT_TRUE(writeTextAtomically(file, "second")) << "replacing it goes through the temporary name too";
        EXPECT_EQ(readAll(file), "second");
        std::string work = c.name;
        // Changing only the last character keeps the same length while giving a name distinct from
        // the saved file.
        work.back() = 'w';
        int error = 0;
        ASSERT_TRUE(writeWorkFile(dir / work, "work", error)) << error;
        // Exactly the saved file and the work file remain.
        EXPECT_EQ(namesIn(dir).size(), 2u) << "no temporary file is left";
        // Empties the folder so the next case's count of two starts from nothing.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

} // namespace
