// A 100-page results printout written as a PDF: laying out, painting and writing every page, the title
// page included. The pages come from the paginator over a work file of age blocks like a projection's.
#include "core/interaction/prompt.h"
#include "core/output/pagination.h"
#include "core/output/print_layout.h"
#include "render/gui_session.h"
#include "render/print/pdf_print.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace ovalune;
namespace fs = std::filesystem;

constexpr int kPages = 100;

PrintJob hundredPages(const fs::path& dir) {
    std::ofstream work(dir / "ptmpsch.dat");
    for (int i = 0; i < 40; ++i)
        work << " 45.0 Deposit number " << i
             << " - Deposit $1,000.00/yr. after taxes to Savings until age 98.00.\n";
    const std::string rule(184, '-');
    for (int age = 0; age < 700; ++age) {
        work << "\n\n??\n"
             << rule << "\n"
             << 30 + age % 70 << ".0 \t    $190,000.00\t    $110,000.00\t    $790,000.00\t"
             << "    $310,000.00\t          $0.00\t          $0.00\t  $1,400,000.00\n"
             << rule << "-\nFinancial Events:\n"
             << "  Social Security - Deposit $31,000.00 to Money Market\n"
             << "  Budget - Retirement Budget - Withdraw $42,860.00\n"
             << "  Pay $1,553.41 Tax On Savings Interest\n";
    }
    work.close();
    RecordingPrompt prompt;
    const int pages = PaginateResults(dir, prompt);
    PrintJob job;
    job.file_line = "File: bench.ret";
    job.date_line = "March 5, 2024";
    job.time_line = "3:07:09 PM ";
    job.banding = job.boxing = true;
    readPrintPages(job, dir, std::min(pages, kPages));
    return job;
}

void BM_ResultsPrintoutToPdf(benchmark::State& state) {
    const render::GuiSession session;
    const fs::path dir = fs::temp_directory_path() / "ovalune_bench_print";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const PrintJob job = hundredPages(dir);
    if (job.pageCount() != kPages) {
        state.SkipWithError("the work file did not make 100 pages");
        return;
    }
    RecordingPrompt prompt;
    for (auto _ : state) {
        const auto r = render::printToPdf(job, dir / "out.pdf", prompt);
        benchmark::DoNotOptimize(r);
    }
    state.counters["pdf_bytes"] = static_cast<double>(fs::file_size(dir / "out.pdf"));
    fs::remove_all(dir);
}
BENCHMARK(BM_ResultsPrintoutToPdf)->Unit(benchmark::kMillisecond);

} // namespace
