// Printed pages keep every text whole: each printout kind, made by the program from an example
// scenario and then given the widest figures a projection can reach, measured on Letter and A4 in both
// orientations with the fonts and the rule the painter draws by.

#include "core/output/print_layout.h"
#include "core/text/format.h"
#include "render/gui_session.h"
#include "render/print/page_painter.h"
#include "tests/core/cli_runner.h"

#include <unistd.h>
#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace ovalune;
namespace fs = std::filesystem;

namespace {

// A money figure of the results printout for about ten billion dollars, negative: the widest the
// schedule's columns receive.
const std::string kWidestMoney = "$-10,000,000,000.00";
// The same size as a report, budget or schedule cell ("%13.2f").
const std::string kWidestCell = strFormat("%13.2f", -1e10);

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        cells.push_back(line.substr(from, tab - from));
    cells.push_back(line.substr(from));
    return cells;
}

std::string joined(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i > 0 ? "\t" : "") + cells[i];
    return line;
}

bool isFigure(const std::string& cell) {
    const std::size_t b = cell.find_first_not_of(' ');
    if (b == std::string::npos)
        return false;
    char* end = nullptr;
    std::strtod(cell.c_str() + b, &end);
    return end != cell.c_str() + b && std::string(end).find_first_not_of(" \n") == std::string::npos;
}

// Every figure of a page's rows, the age or name that opens a row aside, becomes the widest one.
void widenFigures(PrintJob& job) {
    for (auto& page : job.pages) {
        ASSERT_TRUE(page.has_value());
        std::vector<std::string>& lines = *page;
        const bool opensWithTitles = lines.size() > 1 && lines[1].find("-----") != std::string::npos;
        for (std::size_t n = opensWithTitles ? 1 : 0; n < lines.size(); ++n) {
            std::vector<std::string> cells = cellsOf(lines[n]);
            if (cells.size() < 2)
                continue;
            const bool yearLine = job.print_type == kResultsPrintType && lines[n].size() > 10 &&
                                  lines[n][10] >= '1' && lines[n][10] <= '9';
            for (std::size_t c = 1; c < cells.size(); ++c) {
                if (yearLine && !cells[c].empty())
                    cells[c] = kWidestMoney;
                else if (job.print_type != kResultsPrintType && isFigure(cells[c]))
                    cells[c] = kWidestCell;
            }
            lines[n] = joined(cells);
        }
    }
}

struct Kind {
    const char* name;
    const char* args; // after "print", before "--pdf"
    int print_type;
    int selected_age = 0;
};

const Kind kKinds[] = {
    {"results", "EXAMPLE2.RET results", kResultsPrintType},
    {"net worth", "EXAMPLE2.RET networth", 1},
    {"incoming", "EXAMPLE2.RET incoming", 2},
    {"outgoing", "EXAMPLE2.RET outgoing", 3},
    {"accounts", "EXAMPLE2.RET accounts", 4},
    {"groups", "EXAMPLE2.RET groups", 5},
    {"incoming events", "EXAMPLE2.RET incoming-events", 6},
    {"outgoing events", "EXAMPLE2.RET outgoing-events", 7},
    {"accounts in/out", "EXAMPLE2.RET accounts-io", 8},
    {"selected age, incoming", "EXAMPLE2.RET accounts-io --selected-age 65-I", 9, 65},
    {"selected age, outgoing", "EXAMPLE2.RET accounts-io --selected-age 65-O", 10, 65},
    {"budget", "EXAMPLE3.RET budget 1", kBudgetPrintType},
    {"mortgage schedule", "EXAMPLE2.RET mortgage-schedule 5", kMortgagePrintType},
};

struct Paper {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
};

const Paper kPapers[] = {
    {"Letter portrait", QPageSize::Letter, QPageLayout::Portrait},
    {"Letter landscape", QPageSize::Letter, QPageLayout::Landscape},
    {"A4 portrait", QPageSize::A4, QPageLayout::Portrait},
    {"A4 landscape", QPageSize::A4, QPageLayout::Landscape},
};

class PrintedPages : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ovalune_printed_pages-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* name : {"EXAMPLE2.RET", "EXAMPLE3.RET"})
            fs::copy_file(fs::path(OVALUNE_EXAMPLES_DIR) / name, dir / name);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The page files the program prints for `kind`, read as the printer reads them.
    PrintJob pagesOf(const Kind& kind) const {
        const test::CliResult r = test::runCli(std::string("print ") + kind.args + " --pdf out.pdf", dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::size_t at = r.err.find("a title page and ");
        const int pages = at == std::string::npos ? 0 : std::atoi(r.err.c_str() + at + 17);
        EXPECT_GT(pages, 0) << r.err;
        PrintJob job;
        job.print_type = kind.print_type;
        job.selected_age = kind.selected_age;
        job.title = "Printout title";
        job.file_line = "File: " + (dir / "EXAMPLE2.RET").string();
        job.date_line = "September 30, 2026";
        job.time_line = "12:59:59 PM ";
        readPrintPages(job, dir, pages);
        return job;
    }

    fs::path dir;
};

TEST_F(PrintedPages, EveryTextIsWholeInEveryKindOnLetterAndA4InBothOrientations) {
    const render::GuiSession session;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        PrintJob job = pagesOf(kind);
        widenFigures(job);
        for (const Paper& paper : kPapers) {
            SCOPED_TRACE(paper.name);
            // The page as the PDF printout sets it up: the whole sheet at 300 dots per inch.
            QBuffer sink;
            sink.open(QIODevice::WriteOnly);
            QPdfWriter writer(&sink);
            writer.setResolution(300);
            writer.setPageLayout(
                QPageLayout(QPageSize(paper.size), paper.orientation, QMarginsF(0, 0, 0, 0)));
            const PageDevice device{writer.width(), writer.height(), writer.logicalDpiX(),
                                    writer.logicalDpiY()};
            const PrintLayout layout(job, device);
            const render::PrintFonts fonts = render::PrintFonts::forJob(layout, job.pageCount(), &writer);
            int texts = 0;
            std::vector<std::string> cut;
            for (int p = 0; p <= job.pageCount(); ++p) {
                PageScene scene;
                ASSERT_TRUE(layout.layoutPage(p, scene));
                for (const PageOp& op : scene.ops) {
                    if (op.kind != PageOp::Kind::Text)
                        continue;
                    ++texts;
                    if (!render::textFits(op, fonts.font(op.font), &writer))
                        cut.push_back("page " + std::to_string(p) + ": " + op.text);
                }
            }
            EXPECT_GT(texts, 10);
            EXPECT_TRUE(cut.empty()) << cut.size() << " cut, first: " << cut.front();
        }
    }
}

} // namespace
