// The printed page as numbers: margins, print order, font characters and where a page's texts land.
// Positions are worked by hand on a 1000 x 1300 device at 100 dots per inch.

#include "core/output/print_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ovalune;

namespace {

const PageDevice kDevice{1000, 1300, 100, 100};

// A results page as the paginator writes one: the heading block, then one age block.
std::vector<std::string> resultsPage() {
    const std::string indent(10, ' ');
    return {
        "?BO",
        indent + std::string(184, '-'),
        "          \t      Investment\t       Tax-Free\t      Retirement\t           Asset\t          Equity",
        "          Age\t       Accounts\t       Accounts\t       Accounts\t       Accounts\t       Accounts\t"
        "    Liabilities\t       Net Worth",
        indent + std::string(184, '-'),
        "?Bo",
        indent + "45.0 \t    $1,000.00\t      $0.00\t      $0.00\t      $0.00\t      $0.00\t      $0.00\t    "
                 "$1,000.00",
        indent + std::string(185, '-'),
        indent + "Financial Events:",
        indent + "  Deposit $1,000.00",
        "Dooooone"};
}

PrintJob resultsJob(std::array<std::int32_t, 4> margins = {1000, 1000, 500, 1000}) {
    PrintJob job;
    job.margins = margins;
    job.file_line = "File: plan.ret";
    job.date_line = "March 5, 2024";
    job.time_line = "3:07:09 PM ";
    job.pages = {resultsPage(), resultsPage()};
    return job;
}

const PageOp* findText(const PageScene& s, const std::string& text) {
    for (const PageOp& op : s.ops)
        if (op.kind == PageOp::Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

TEST(PrintLayout, MarginsInPixelsUseEachAxisResolution) {
    const PageMargins m = marginPixels({1000, 1000, 500, 1000}, 600, 300);
    EXPECT_EQ(m.left, 600);
    EXPECT_EQ(m.top, 300);
    EXPECT_EQ(m.right, 300);
    EXPECT_EQ(m.bottom, 300);
    // Truncated, never rounded: 0.999 inch at 100 dpi is 99 pixels.
    EXPECT_EQ(marginPixels({999, 0, 0, 0}, 100, 100).left, 99);
}

TEST(PrintLayout, PrintOrderFollowsRangeCopiesAndCollate) {
    const struct {
        int from, to, copies;
        bool collate;
        std::vector<int> pages;
    } cases[] = {
        {2, 3, 1, true, {2, 3}},             // neither the title page nor pages 1, 4, 5
        {1, 2, 2, true, {1, 2, 1, 2}},       // collated copies
        {1, 2, 2, false, {1, 1, 2, 2}},      // every copy of a page before the next
        {0, 9, 1, true, {0, 1, 2, 3, 4, 5}}, // a range past the end stops at the last page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(printSequence(5, c.from, c.to, c.copies, c.collate), c.pages);
    }
}

TEST(PrintLayout, StoredFaceIsMatchedByItsCharacter) {
    const struct {
        const char* face;
        std::uint8_t pitchAndFamily;
        FontCharacter expected;
    } cases[] = {
        {"Lucida", 0, FontCharacter::Sans},
        {"Lucida Console", 0, FontCharacter::FixedPitch},
        {"Courier New", 0, FontCharacter::FixedPitch},
        {"Times New Roman", 0, FontCharacter::Serif},
        {"Tms Rmn", 0, FontCharacter::Serif},
        {"MS Sans Serif", 0, FontCharacter::Sans},
        {"Frobnitz", 0x31, FontCharacter::FixedPitch}, // fixed pitch, modern family
        {"Frobnitz", 0x12, FontCharacter::Serif},      // variable pitch, roman family
        {"", 0, FontCharacter::Sans},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(fontCharacterOf(c.face, c.pitchAndFamily), c.expected);
    }
}

TEST(PrintLayout, ResultsPageHasItsFrameAndYearLineInColumns) {
    PrintJob job = resultsJob();
    job.banding = true;
    job.boxing = true;
    PageScene s;
    ASSERT_TRUE(layoutPrintPage(job, kDevice, 2, s));
    // Printable area: 100 .. 950 wide (850), 100 .. 1200 high (1100); a cell is 850/118 = 7 wide.
    EXPECT_EQ(s.fonts[static_cast<int>(PageFontRole::Body)].char_width, 7);
    EXPECT_EQ(s.fonts[static_cast<int>(PageFontRole::Heading)].weight, 800);
    EXPECT_EQ(s.fonts[static_cast<int>(PageFontRole::TitleBody)].char_width, 21);

    const PageOp* page = findText(s, "Page 2 of 2");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->align, TextAlign::Right);
    EXPECT_EQ(page->box.top, 100);
    const PageOp* title = findText(s, "Financial Schedule");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font, PageFontRole::Heading);
    ASSERT_NE(findText(s, "File: plan.ret"), nullptr);
    ASSERT_NE(findText(s, "March 5, 2024"), nullptr);
    // The band is filled and boxed, four lines high from the top margin.
    ASSERT_FALSE(s.ops.empty());
    EXPECT_EQ(s.ops[0].kind, PageOp::Kind::Band);
    EXPECT_TRUE(s.ops[0].fill && s.ops[0].frame);
    EXPECT_EQ(s.ops[0].box.left, 100);
    EXPECT_EQ(s.ops[0].box.right, 950);

    // Age column: 6 cells + 10 pixels from the margin (100 + 42 + 10 = 152); the money columns share
    // the remaining 798 pixels, 114 each, texts right-aligned half a cell in from their right edge.
    const PageOp* age = findText(s, "45.0");
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(age->box.right, 152);
    const PageOp* netWorth = nullptr;
    for (const PageOp& op : s.ops)
        if (op.text == "$1,000.00" && (netWorth == nullptr || op.box.right > netWorth->box.right))
            netWorth = &op;
    ASSERT_NE(netWorth, nullptr);
    EXPECT_EQ(netWorth->box.right, 152 + 7 * 114 - 3);
    EXPECT_EQ(netWorth->align, TextAlign::Right);
    EXPECT_EQ(netWorth->box.top, age->box.top);
    // Headings are indented by two cells; an event line keeps its own indent as cells.
    EXPECT_EQ(findText(s, "Financial Events:")->box.left, 100 + 2 * 7);
    EXPECT_EQ(findText(s, "Deposit $1,000.00")->box.left, 100 + 2 * 7);
    // Separators are not printed.
    for (const PageOp& op : s.ops)
        EXPECT_EQ(op.text.find("-----"), std::string::npos);
}

TEST(PrintLayout, TitlePageHasNoFooterAndLargerFonts) {
    PageScene s;
    ASSERT_TRUE(layoutPrintPage(resultsJob(), kDevice, 0, s));
    const PageOp* title = findText(s, "Financial Schedule");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font, PageFontRole::TitleHeading);
    EXPECT_EQ(findText(s, "File: plan.ret")->font, PageFontRole::TitleBody);
    for (const PageOp& op : s.ops)
        EXPECT_EQ(op.text.find("Page "), std::string::npos);
}

TEST(PrintLayout, MarginsMoveEveryText) {
    PageScene narrow, wide;
    ASSERT_TRUE(layoutPrintPage(resultsJob({1000, 1000, 500, 1000}), kDevice, 1, narrow));
    ASSERT_TRUE(layoutPrintPage(resultsJob({2000, 1500, 500, 1000}), kDevice, 1, wide));
    const PageOp* a = findText(narrow, "File: plan.ret");
    const PageOp* b = findText(wide, "File: plan.ret");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The file line stands a cell in from the left margin, on the band's second line; the cell itself
    // is a share of the printable width (850 / 118 = 7, 750 / 118 = 6).
    EXPECT_EQ(a->box.left, 100 + 7);
    EXPECT_EQ(b->box.left, 200 + 6);
    EXPECT_EQ(a->box.top, 100 + narrow.fonts[0].cell_height);
    EXPECT_EQ(b->box.top, 150 + wide.fonts[0].cell_height);
    for (const PageOp& op : wide.ops) {
        EXPECT_GE(op.box.left, 200);
        EXPECT_LE(op.box.right, 950);
    }
}

TEST(PrintLayout, AFullPageStaysAboveTheBottomMargin) {
    // An events page: 52 rows after the heading, more than 55 lines of the printable height hold.
    PrintJob job;
    job.print_type = 6;
    std::vector<std::string> lines = {"Age\t         Salary \t", "---------------------------", ""};
    for (int i = 0; i < 52; ++i)
        lines.push_back(std::to_string(30 + i) + ".0\t1000.00 \t");
    lines.push_back("");
    lines.push_back("Dooooone");
    job.pages = {lines};
    PageScene s;
    ASSERT_TRUE(layoutPrintPage(job, kDevice, 1, s));
    int lowest = 0;
    for (const PageOp& op : s.ops)
        lowest = std::max(lowest, op.box.bottom);
    EXPECT_LE(lowest, 1200 - s.fonts[0].cell_height); // a free line above the bottom margin
    EXPECT_NE(findText(s, "81.0"), nullptr);
}

TEST(PrintLayout, ReportColumnsFollowThePrintTypeGrid) {
    const struct {
        int type;
        int columnWidth; // (850 - first column) / columns
    } cases[] = {
        {1, (850 - 8 * 7) / 7}, // 118 cells across, a first column of 8, 7 columns
        {3, (850 - 8 * 8) / 6}, // 103 cells: a cell is 8
        {11, (850 - 8 * 7) / 8},
        {12, 850 / 10}, // no first column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        PrintJob job;
        job.print_type = c.type;
        job.title = "Plan";
        job.pages = {
            std::vector<std::string>{"Age\tA\tB", "-----------------------", "40.0\t1.00\t2.00", "Dooone"}};
        PageScene s;
        ASSERT_TRUE(layoutPrintPage(job, kDevice, 1, s));
        const PageOp* a = findText(s, "1.00");
        const PageOp* b = findText(s, "2.00");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->box.right - a->box.right, c.columnWidth);
        EXPECT_EQ(findText(s, "B")->box.right, b->box.right); // titles stand over their columns
    }
}

TEST(PrintLayout, LongColumnTitleWrapsOntoTwoLines) {
    PrintJob job;
    job.print_type = 2;
    job.pages = {std::vector<std::string>{" Age\tTotal Incoming\tInterest From Non Taxable\n", "------", "",
                                          "40.0\t1.00\t2.00", "Dooooone"}};
    PageScene s;
    ASSERT_TRUE(layoutPrintPage(job, kDevice, 1, s));
    const PageOp* first = findText(s, "Interest From");
    const PageOp* second = findText(s, "Non Taxable");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(first->box.top, second->box.top);
    // Every title ends on the heading's last line.
    EXPECT_EQ(findText(s, "Age")->box.top, second->box.top);
}

TEST(PrintLayout, APageWhoseFileWasNotReadCannotBePrinted) {
    PrintJob job = resultsJob();
    job.pages[1].reset();
    PageScene s;
    EXPECT_TRUE(layoutPrintPage(job, kDevice, 1, s));
    EXPECT_FALSE(layoutPrintPage(job, kDevice, 2, s));
    EXPECT_FALSE(layoutPrintPage(job, kDevice, 3, s));
}

} // namespace
