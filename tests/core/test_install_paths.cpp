// The shipped files are found beside a build tree's program and under an installed prefix alike.
#include "core/model/install_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using ovalune::findDataFile;

namespace {

// Each case gets its own directory under the system temp folder, named by the run's random seed
// and the test name; the destructor deletes it again.
struct TempTree {
    TempTree() {
        root = fs::temp_directory_path() /
               ("ovalune-install-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything already left under that name, so a case starts from an empty tree.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~TempTree() { fs::remove_all(root); }
    // Makes the parent directories, then writes one byte so the file exists; returns its full
    // path.
    fs::path touch(const fs::path& relative) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "x";
        return root / relative;
    }
    fs::path root;
};

} // namespace

// A directory holding CMakeCache.txt marks a build tree, whose examples or data folder wins over
// share/ovalune beside it. Without that cache the examples folder is ignored, and a directory at
// the expected path does not count as the file.
TEST(InstallPaths, FindsEachFileWhereThatLayoutKeepsIt) {
    struct Case {
        const char* what;
        std::vector<const char*> files; // relative to the tree's root
        const char* programDir;
        const char* name;
        const char* expected; // relative to the root; "" when not found
    } cases[] = {
        {"installed example", {"usr/share/ovalune/EXAMPLE1.RET"}, "usr/bin", "EXAMPLE1.RET",
         "usr/share/ovalune/EXAMPLE1.RET"},
        {"installed data table", {"usr/share/ovalune/returns.csv"}, "usr/bin", "returns.csv",
         "usr/share/ovalune/returns.csv"},
        {"build tree example", {"build/CMakeCache.txt", "build/examples/EXAMPLE1.RET"}, "build/app", "EXAMPLE1.RET",
         "build/examples/EXAMPLE1.RET"},
        {"build tree data table", {"build/CMakeCache.txt", "build/data/returns.csv"}, "build/tests", "returns.csv",
         "build/data/returns.csv"},
        {"program at the build tree's top", {"build/CMakeCache.txt", "build/examples/EXAMPLE2.RET"}, "build",
         "EXAMPLE2.RET", "build/examples/EXAMPLE2.RET"},
        {"the build tree wins over an install beside it",
         {"build/CMakeCache.txt", "build/examples/EXAMPLE1.RET", "build/share/ovalune/EXAMPLE1.RET"}, "build/app",
         "EXAMPLE1.RET", "build/examples/EXAMPLE1.RET"},
        {"a build tree without the file falls back to share",
         {"build/CMakeCache.txt", "build/share/ovalune/EXAMPLE1.RET"}, "build/app", "EXAMPLE1.RET",
         "build/share/ovalune/EXAMPLE1.RET"},
        {"an examples folder without a build cache is not a build tree", {"usr/examples/EXAMPLE1.RET"}, "usr/bin",
         "EXAMPLE1.RET", ""},
        {"a directory of that name is not a file", {"usr/share/ovalune/EXAMPLE1.RET/inside"}, "usr/bin",
         "EXAMPLE1.RET", ""},
        {"nothing shipped", {}, "usr/bin", "EXAMPLE1.RET", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree per case keeps one case's files out of the next.
        TempTree t;
        for (const char* f : c.files)
            t.touch(f);
        // The program directory must exist even when a case places nothing in it.
        fs::create_directories(t.root / c.programDir);
        const fs::path found = findDataFile(t.root / c.programDir, c.name);
        // Both sides go through weakly_canonical so two spellings of one path compare equal; an
        // empty expected string requires an empty result.
        if (*c.expected)
            EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(t.root / c.expected));
        else
            EXPECT_TRUE(found.empty()) << found;
    }
}
