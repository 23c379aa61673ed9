#include "app/analysis/seed_field.h"

#include <QLineEdit>

namespace ovalune::app {

std::optional<std::uint64_t> readSeed(QLineEdit* edit, Prompt& prompt) {
    bool ok = false;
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
