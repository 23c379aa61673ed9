#include "core/output/results_export.h"

#include "core/engine/projection.h"
#include "core/interaction/prompt.h"
#include "core/model/scenario.h"
#include "core/text/format.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace ovalune {

ResultsExport::~ResultsExport() = default;

bool ResultsExport::open(const std::filesystem::path& path, Delimiter d, Prompt& prompt) {
    close();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const Answer a =
            prompt.question(path.string() + " exits - Overwrite anyway?", "FILE WARNING", Buttons::YesNo, Icon::Warning);
        if (a != Answer::Yes)
            return false;
    }
    // A file the user may not write stays refused, as when it was written in place.
    if ((std::filesystem::exists(path, ec) && !canOpenForWriting(path)) || !f_.open(path)) {
        prompt.message("Cannot open export file", "FILE ERROR", Icon::Error);
        return false;
    }
    sep_ = d == Delimiter::Tab ? '\t' : ',';
    return true;
}

void ResultsExport::write(const ProjectionResults& r) {
    if (!f_.isOpen())
        return;
    const int n = std::clamp(r.account_count, 0, kMaxAccounts);
    std::string text = "Age";
    text += sep_;
    for (int i = 0; i < n; ++i) {
        const std::string& name = r.account_names[static_cast<std::size_t>(i)];
        text += sep_ == ',' ? csvField(name) : tabField(name);
        text += sep_;
    }
    text += "Equity";
    text += sep_;
    text += "Total\n";
    for (int row = 0; row <= r.last_row && row < kResultRows; ++row) {
        const YearResult& y = r.year_results[static_cast<std::size_t>(row)];
        const auto& balances = r.account_balances[static_cast<std::size_t>(row)];
        appendFixed(text, y[col_age], 2);
        text += sep_;
        float total = 0;
        for (int i = 0; i < n; ++i) {
            appendFixed(text, balances[static_cast<std::size_t>(i)], 2);
            text += sep_;
            total += balances[static_cast<std::size_t>(i)];
        }
        total += y[col_equity];
        appendFixed(text, y[col_equity], 2);
        text += sep_;
        appendFixed(text, total, 2);
        text += '\n';
    }
    f_.write(text);
}

bool ResultsExport::commit() { return f_.commit(); }

int ResultsExport::error() const { return f_.error(); }

void ResultsExport::close() { f_.discard(); }

bool exportResults(Scenario& s, const std::filesystem::path& path, ResultsExport::Delimiter d, ProjectionRun& run,
                   RunOptions options) {
    if (!options.prompt)
        return false;
    ResultsExport ex;
    if (!ex.open(path, d, *options.prompt))
        return false;
    options.output_mode = kOutputList;
    if (run.runProjection(s, options) != 1) {
        ex.close();
        return false;
    }
    ex.write(run.results());
    if (!ex.commit()) {
        options.prompt->message(writeFailureText(path, ex.error()), "FILE ERROR", Icon::Error);
        return false;
    }
    return true;
}

} // namespace ovalune
