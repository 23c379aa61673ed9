#pragma once
// The answers of the guided plan as a JSON file (described in docs/guide-answers.md). Every key is
// known: a misspelt one is refused with its path rather than left out, and a number given as text
// ("72,000") is refused rather than read some other way.

#include "core/guide/guide_answers.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ovalune {

// The answers in `text`, or the refusal naming the first key that is wrong (its path as in the
// answers' other refusals). Values the file leaves out keep their defaults; range checks are
// checkGuideAnswers's.
struct GuideJsonResult {
    std::optional<GuideAnswers> answers;
    Refusal refusal;
};
GuideJsonResult guideAnswersFromJson(std::string_view text);
GuideJsonResult readGuideAnswersFile(const std::filesystem::path& file);

// The answers as a JSON text the reader takes back unchanged.
std::string guideAnswersToJson(const GuideAnswers& a);

} // namespace ovalune
