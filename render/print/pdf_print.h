#pragma once
// A printout written as a PDF file, for callers without Qt (the command line). The file appears only
// when every page was drawn: it is written beside the target and renamed over it at the end, so a
// cancelled or failed print leaves no partial file and an existing one untouched.

#include "core/output/print_layout.h"

#include <filesystem>
#include <functional>

namespace ovalune {
class Prompt;
}

namespace ovalune::render {

struct PdfPageSetup {
    bool landscape = false;
    bool a4 = false;      // US Letter otherwise
    int resolution = 300; // device pixels per inch the pages are laid out in
};

enum class PrintResult { Written, Cancelled, Failed };

// Prints every page of `job` (the title page, then pages 1..N) to `out`. `cancelled(pagesDone)` is
// asked between pages; true abandons the job. A cancelled job or a page that cannot be drawn is
// reported as "Cannot print page!" (Print Error), a file that cannot be written by its name (FILE ERROR).
PrintResult printToPdf(const PrintJob& job, const std::filesystem::path& out, Prompt& prompt,
                       const std::function<bool(int)>& cancelled = {}, const PdfPageSetup& setup = {});

} // namespace ovalune::render
