#pragma once
// The seed field the analysis and the comparison share: the same seed gives the same runs in both.

#include "core/interaction/prompt.h"

#include <cstdint>
#include <optional>

class QLineEdit;

namespace ovalune::app {

// The whole number typed in `edit`, without a sign; otherwise nothing, after saying so through `prompt`
// with the field selected for the correction.
std::optional<std::uint64_t> readSeed(QLineEdit* edit, Prompt& prompt);

} // namespace ovalune::app
