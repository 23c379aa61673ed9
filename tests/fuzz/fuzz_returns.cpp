// Any text given as the table of historical returns. A table that is accepted holds consecutive years
// with finite figures in the documented range, and every class's rate of every year is a number
// (Fixed excepted, which keeps the account's own rate).
#include "core/analysis/returns_table.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovalune;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<ReturnsTable> t = parseReturnsTable(text, error);
    if (!t) {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    const ClassChoice classes[] = {{AssetClass::Stocks, 0}, {AssetClass::Bonds, 0}, {AssetClass::Bills, 0},
                                   {AssetClass::Mix, 60}};
    for (std::size_t i = 0; i < t->years.size(); ++i) {
        const ReturnYear& y = t->years[i];
        if (i > 0 && y.year != t->years[i - 1].year + 1)
            __builtin_trap();
        for (float v : {y.stocks, y.bills, y.bonds, y.inflation})
            if (!std::isfinite(v) || v < -100 || v > 1000)
                __builtin_trap();
        for (const ClassChoice& c : classes)
            if (!std::isfinite(t->rateOf(c, i)))
                __builtin_trap();
        if (!std::isnan(t->rateOf({AssetClass::Fixed, 0}, i)))
            __builtin_trap();
    }
    return 0;
}
