/*
 * Tests of the model's preference helpers: which layout fields `copyPrintSettings` carries, how
 * `addRecent` orders the six-entry recent-file list, how `clampStoredEdge` bounds a stored window
 * edge, and how `writeLayoutFile` and `readLayoutFile` store a layout block. The layout test
 * builds a scenario block and an in-force block and checks the copy in both directions. The file
 * test writes a block, reads it back, then shortens the file and expects the read to fail.
 */
#include "core/model/preferences.h"

#include <unistd.h>
#include <gtest/gtest.h>

namespace ovalune {
namespace {

// The printing half of the layout block goes with a scenario both ways; the window's own half stays.
TEST(PrintSettings, OnlyTheMarginsAndReportStylingTravel) {
    LayoutBlock scenarioLayout;
    scenarioLayout.margins = {500, 600, 700, 800};
    scenarioLayout.page_setup_default = 1;
    scenarioLayout.report_boxing = 1;
    scenarioLayout.banding_reports = 1;
    scenarioLayout.report_columns = 2;
    scenarioLayout.window_left = 40;
    scenarioLayout.window_width = 900;
    scenarioLayout.banding_lists = 1;

    LayoutBlock inForce;
    inForce.window_left = 12;
    inForce.window_width = 700;
    // Printing fields come from the scenario's block; window position, size and list banding keep
    // the in-force values.
    copyPrintSettings(inForce, scenarioLayout);
    EXPECT_EQ(inForce.margins, scenarioLayout.margins);
    EXPECT_EQ(inForce.page_setup_default, 1);
    EXPECT_EQ(inForce.report_boxing, 1);
    EXPECT_EQ(inForce.banding_reports, 1);
    EXPECT_EQ(inForce.report_columns, 2);
    EXPECT_EQ(inForce.window_left, 12);
    EXPECT_EQ(inForce.window_width, 700);
    EXPECT_EQ(inForce.banding_lists, 0);

    // Copying from `inForce` into a default block gives the same as copying straight from the
    // scenario, so `copyPrintSettings` moves the same printing fields every time and nothing else.
    LayoutBlock saved;
    copyPrintSettings(saved, inForce);
    LayoutBlock expected;
    copyPrintSettings(expected, scenarioLayout);
    EXPECT_EQ(saved, expected);
}

TEST(RecentFiles, ReopeningMovesToTheTopIgnoringCase) {
    // Six slots, with empty strings for unused ones.
    RecentFiles r = {"a.ret", "b.ret", "c.ret", "", "", ""};
    // "B.RET" matches "b.ret" regardless of case; that entry moves to the top with the new
    // spelling and the others shift down.
    addRecent(r, "B.RET");
    EXPECT_EQ(r, (RecentFiles{"B.RET", "a.ret", "c.ret", "", "", ""}));
}

TEST(RecentFiles, ASeventhFileDropsTheOldest) {
    RecentFiles r;
    for (const char* p : {"1.ret", "2.ret", "3.ret", "4.ret", "5.ret", "6.ret", "7.ret"})
        addRecent(r, p);
    // Newest first: after seven additions "1.ret" has dropped off the end.
    EXPECT_EQ(r, (RecentFiles{"7.ret", "6.ret", "5.ret", "4.ret", "3.ret", "2.ret"}));
}

TEST(RecentFiles, ShortPathsAreNotRemembered) {
    RecentFiles r = {"a.ret", "", "", "", "", ""};
    // A three-character path is not added, so the list stays as it was.
    addRecent(r, "x.r");
    EXPECT_EQ(r[0], "a.ret");
}

TEST(Placement, StoredEdgesOutsideTheScreenAreaBecomeTen) {
    struct {
        int in, out;
    } cases[] = {{5, 10}, {10, 10}, {300, 300}, {301, 10}, {400, 10}, {-20, 10}, {120, 120}};
    for (auto c : cases)
        EXPECT_EQ(clampStoredEdge(c.in), c.out) << c.in;
}

TEST(Placement, LayoutFileRoundTripAndShortFile) {
    const auto file = std::filesystem::temp_directory_path() / ("ovalune_prefinf_test-" + std::to_string(::getpid()) + ".dat");
    LayoutBlock l;
    l.window_left = 5;
    l.window_top = 400;
    l.window_width = 900;
    l.margins = {1000, 1000, 500, 1000};
    ASSERT_TRUE(writeLayoutFile(file, l));
    // The layout file has a fixed size of 152 bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 152u);
    LayoutBlock back;
    ASSERT_TRUE(readLayoutFile(file, back));
    EXPECT_EQ(back, l);
    // Cut to 100 bytes, the file is too short to hold a block: the read must fail and leave the
    // target at its default values.
    std::filesystem::resize_file(file, 100);
    LayoutBlock untouched;
    EXPECT_FALSE(readLayoutFile(file, untouched));
    EXPECT_EQ(untouched, LayoutBlock{});
    std::filesystem::remove(file);
}

} // namespace
} // namespace ovalune
