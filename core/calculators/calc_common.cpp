#include "core/calculators/calc_common.h"

#include "core/model/file_util.h"
#include "core/text/format.h"
#include "core/validation/number_text.h"

#include <cmath>

namespace ovalune {

float repeatedPower(float base, int n) {
    float p = base;
    for (int i = 1; i < n; ++i) {
        const float next = p * base;
        // Once a product no longer changes (0, infinity, a base of 1, or too small a step to show) every
        // further one is the same: stop, so that a huge count cannot keep the program busy.
        if (next == p)
            break;
        p = next;
    }
    return p;
}

bool fitsResultField(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestShownResult; }

Refusal resultTooLarge() { return warning(kResultTooLargeText, kResultErrorCaption); }

std::string moneyText(float value) { return formatMoney(formatFixed(value, 2, 13)); }

MaybeRefusal writeGraphWorkFile(const std::filesystem::path& file, std::string_view text) {
    removeDeadSaves(file);
    WorkFile f;
    if (!f.open(file))
        return makeRefusal("Cannot open " + file.filename().string() + " for writing!", "FILE ERROR");
    f.write(text);
    if (!f.commit())
        return makeRefusal(writeFailureText(file, f.error()), "FILE ERROR");
    return std::nullopt;
}

} // namespace ovalune
