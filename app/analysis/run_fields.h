#pragma once
// The fields the analysis and the comparison share, so that both take and check runs and seeds alike:
// the same seed gives the same runs in both.

#include "core/interaction/prompt.h"

#include <cstdint>
#include <optional>

class QLineEdit;
class QSpinBox;
class QString;
class QWidget;

namespace ovalune::app {

// The number of runs: 1 to the most an analysis takes, `runs` to start, with thousands separators.
QSpinBox* makeRunsBox(int runs, QWidget* parent);

// The seed: 1 to start, room for a twelve-digit seed, at most 18 digits.
QLineEdit* makeSeedEdit(const QString& toolTip, QWidget* parent);

// The whole number typed in `edit`, without a sign; otherwise nothing, after saying so through `prompt`
// with the field selected for the correction.
std::optional<std::uint64_t> readSeed(QLineEdit* edit, Prompt& prompt);

} // namespace ovalune::app
