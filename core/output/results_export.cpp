#include "core/output/results_export.h"

#include "core/engine/projection.h"
#include "core/interaction/prompt.h"
#include "core/model/scenario.h"

#include <string>
#include <system_error>

namespace ovalune {

ResultsExport::~ResultsExport() { close(); }

bool ResultsExport::open(const std::filesystem::path& path, Delimiter d, Prompt& prompt) {
    close();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const Answer a =
            prompt.question(path.string() + " exits - Overwrite anyway?", "FILE WARNING", Buttons::YesNo, Icon::Warning);
        if (a != Answer::Yes)
            return false;
    }
    f_ = std::fopen(path.string().c_str(), "w");
    if (!f_) {
        prompt.message("Cannot open export file", "FILE ERROR", Icon::Error);
        return false;
    }
    sep_ = d == Delimiter::Tab ? '\t' : ',';
    heading_ = false;
    return true;
}

void ResultsExport::writeHeading(const Scenario& s) {
    if (!f_)
        return;
    std::fprintf(f_, "Age%c", sep_);
    const int n = s.accountCount();
    for (int i = 0; i < n; ++i)
        std::fprintf(f_, "%s%c", s.accounts.records[i].name.str().c_str(), sep_);
    std::fprintf(f_, "Equity%cTotal\n", sep_);
    heading_ = true;
}

void ResultsExport::writeRow(float age, const float* balances, int count, float equityPool) {
    if (!f_)
        return;
    std::fprintf(f_, "%.2f%c", static_cast<double>(age), sep_);
    float total = 0;
    for (int i = 0; i < count; ++i) {
        std::fprintf(f_, "%.2f%c", static_cast<double>(balances[i]), sep_);
        total += balances[i];
    }
    total += equityPool;
    std::fprintf(f_, "%.2f%c%.2f\n", static_cast<double>(equityPool), sep_, static_cast<double>(total));
}

void ResultsExport::close() {
    if (f_)
        std::fclose(f_);
    f_ = nullptr;
}

bool exportResults(Scenario& s, const std::filesystem::path& path, ResultsExport::Delimiter d, ProjectionRun& run,
                   RunOptions options) {
    if (!options.prompt)
        return false;
    ResultsExport ex;
    if (!ex.open(path, d, *options.prompt))
        return false;
    options.outputMode = kOutputList;
    options.export_file = &ex;
    // The heading is written by the run once the accounts are in the order their balances follow.
    const int ran = run.runProjection(s, options);
    if (ex.isOpen() && !ex.headingWritten())
        ex.writeHeading(s);
    ex.close();
    return ran == 1;
}

} // namespace ovalune
