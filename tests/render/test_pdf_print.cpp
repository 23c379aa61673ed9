// PDF output of a printout: the file appears only when every page was drawn, a cancelled or failed job
// leaves the directory as it was, and the stored fonts are matched by character.

#include "core/interaction/prompt.h"
#include "render/gui_session.h"
#include "render/print/page_painter.h"
#include "render/print/pdf_print.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovalune;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> page(int n) {
    return {"          Financial Scenario:", "           45.0 Deposit number " + std::to_string(n),
            "Dooooone"};
}

PrintJob fourPages() {
    PrintJob job;
    job.file_line = "File: plan.ret";
    for (int p = 1; p <= 4; ++p)
        job.pages.emplace_back(page(p));
    return job;
}

class PdfPrintTest : public ::testing::Test {
protected:
    // Each test gets its own directory named after the test, and it is cleared before being
    // created, so files left by an earlier run cannot show up in names().
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ovalune_pdf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Lists only the top-level entries of dir, so the tests can check that no temporary or partial
    // file is left beside the target.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        return out;
    }
    fs::path dir;
};

TEST_F(PdfPrintTest, AllPagesDrawnMakeTheFile) {
    RecordingPrompt prompt;
    std::vector<int> asked;
    // The callback gets the number of sheets finished so far; returning false lets printing go on.
    const auto r = render::printToPdf(fourPages(), dir / "out.pdf", prompt, [&](int done) {
        asked.push_back(done);
        return false;
    });
    ASSERT_EQ(r, render::PrintResult::Written);
    EXPECT_TRUE(prompt.calls.empty());
    EXPECT_EQ(read(dir / "out.pdf").substr(0, 5), "%PDF-");
    // Asked between the five sheets (the title page and four pages), never after the last.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(names(), std::vector<std::string>{"out.pdf"});
}

TEST_F(PdfPrintTest, CancelOrAFailedPageLeavesNoFileAndTheOldOneUntouched) {
    const struct {
        const char* name;
        bool existing;
        bool missingPage;
        render::PrintResult result;
    } cases[] = {
        {"cancelled, new target", false, false, render::PrintResult::Cancelled},
        {"cancelled, existing target", true, false, render::PrintResult::Cancelled},
        {"page file missing, existing target", true, true, render::PrintResult::Failed},
    };
    // The directory is rebuilt for each case, so an out.pdf left by the previous case cannot be
    // mistaken for this case's existing target.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.existing)
            std::ofstream(dir / "out.pdf") << "the previous printout";
        PrintJob job = fourPages();
        // Index 2 is the third page; resetting it leaves that page empty. In this case the
        // callback never cancels, so Failed can only come from the missing page.
        if (c.missingPage)
            job.pages[2].reset();
        RecordingPrompt prompt;
        // The user cancels once page 2 has been drawn (the title page and page 1).
        const auto r = render::printToPdf(job, dir / "out.pdf", prompt,
                                          [&](int done) { return !c.missingPage && done == 2; });
        EXPECT_EQ(r, c.result);
        // Both a cancel and a failed page are expected to raise the same single "Cannot print
        // page!" prompt.
        ASSERT_EQ(prompt.calls.size(), 1u);
        EXPECT_EQ(prompt.calls[0].text, "Cannot print page!");
        EXPECT_EQ(prompt.calls[0].caption, "Print Error");
        if (c.existing) {
            EXPECT_EQ(read(dir / "out.pdf"), "the previous printout");
            EXPECT_EQ(names(), std::vector<std::string>{"out.pdf"});
        } else {
            EXPECT_TRUE(names().empty());
        }
    }
}

TEST_F(PdfPrintTest, ADirectoryThatCannotBeWrittenIsReported) {
    RecordingPrompt prompt;
    // The parent directory does not exist, so the file cannot be opened; this call passes no
    // progress callback.
    const auto r = render::printToPdf(fourPages(), dir / "no-such-dir" / "out.pdf", prompt);
    EXPECT_EQ(r, render::PrintResult::Failed);
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].caption, "FILE ERROR");
}

TEST(PrintFonts, AFaceThatIsNotInstalledIsMatchedByItsCharacter) {
    // Fonts need a live session; this plain TEST is not part of the fixture, so it creates its
    // own.
    const render::GuiSession session;
    // The face name is not installed, so the result must come from the requested character, here a
    // fixed pitch.
    QFont fixed(render::printFamily(FontCharacter::FixedPitch, "No Such Face Console"));
    EXPECT_TRUE(QFontInfo(fixed).fixedPitch());
    QFont sans(render::printFamily(FontCharacter::Sans, "Lucida"));
    EXPECT_FALSE(QFontInfo(sans).fixedPitch());
}

} // namespace
