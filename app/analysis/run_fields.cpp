/*
 * Makes and reads the runs and seed fields that the analysis and the comparison share: a bounded
 * spin box for runs, and a seed field whose text readSeed turns into an unsigned 64-bit number or
 * refuses through the prompt.
 */
#include "app/analysis/run_fields.h"

#include "core/analysis/plan_analysis.h"

#include <QLineEdit>
#include <QSpinBox>

namespace ovalune::app {

QSpinBox* makeRunsBox(int runs, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(1, kMaxAnalysisRuns);
    box->setValue(runs);
    box->setGroupSeparatorShown(true);
    return box;
}

QLineEdit* makeSeedEdit(const QString& toolTip, QWidget* parent) {
    auto* edit = new QLineEdit("1", parent);
    // Eighteen digits keep any typed value below 10^18, within the range of a 64-bit unsigned
    // seed.
    edit->setMaxLength(18);
    // Wide enough for twelve zeros plus 16 pixels of padding; longer seeds scroll inside the
    // field.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("000000000000") + 16);
    edit->setToolTip(toolTip);
    return edit;
}

std::optional<std::uint64_t> readSeed(QLineEdit* edit, Prompt& prompt) {
    bool ok = false;
    // Surrounding spaces are dropped, and empty text fails to convert.
    const QString text = edit->text().trimmed();
    const qulonglong seed = text.toULongLong(&ok);
    // toULongLong takes a sign, which would turn "-1" into the largest seed.
    if (!ok || text.startsWith('+') || text.startsWith('-')) {
        prompt.message("The seed must be a whole number.", "ANALYSIS ERROR", Icon::Error);
        edit->setFocus();
        edit->selectAll();
        return std::nullopt;
    }
    return seed;
}

} // namespace ovalune::app
