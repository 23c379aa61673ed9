#include "core/interaction/overwrite.h"

#include "core/interaction/prompt.h"

#include <system_error>

namespace ovalune {

bool mayOverwrite(const std::filesystem::path& target, Prompt& prompt) {
    std::error_code ec;
    if (!std::filesystem::exists(target, ec))
        return true;
    return prompt.question(target.string() + " exists - Overwrite anyway?", "FILE WARNING", Buttons::YesNo,
                           Icon::Warning) == Answer::Yes;
}

} // namespace ovalune
