#include "core/output/schedule_rules.h"

#include "core/text/format.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>

namespace ovalune {

const std::array<const char*, kScheduleListColumns> kScheduleListTitles = {
    "Age", "Investment", "Tax-Free", "Retirement", "Asset", "Equity", "Liabilities", "Net Worth"};

namespace {

constexpr std::string_view kWarningTexts[] = {
    "Red flags",        "you must select a",  "withdrawal was not made",      "penalty was imposed",
    "Penalties Paid =", "A penalty was paid", "Minimum age for withdrawal",   "were depleted",
    "not transferred",  "insufficient funds", "Your net worth went negative",
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isDigit1To9(char c) {
    return c >= '1' && c <= '9';
}

int wholeAge(double age) {
    if (!std::isfinite(age))
        return -1;
    return static_cast<int>(std::trunc(std::clamp(age, -1.0e6, 1.0e6)));
}

template <std::size_t N> std::array<int, N> partsOf(const std::array<int, N>& parts, int whole, int width) {
    std::array<int, N> w{};
    const long long total = std::max(0, width);
    for (std::size_t i = 0; i < N; ++i)
        w[i] = static_cast<int>(parts[i] * total / whole);
    return w;
}

} // namespace

std::array<int, kScheduleListColumns> scheduleColumnWidths(int width) {
    return partsOf(kScheduleColumnParts, kScheduleWidthParts, width);
}

std::array<int, 10> mortgageColumnWidths(int width) {
    return partsOf(kMortgageColumnParts, kMortgageWidthParts, width);
}

bool isWarningLine(std::string_view text) {
    for (std::string_view w : kWarningTexts)
        if (contains(text, w))
            return true;
    if (contains(text, "withdrawal account") && contains(text, "depleted"))
        return true;
    // Indented lines name amounts that were moved, not balances: a "$-" there is no warning.
    const bool indented = !text.empty() && (text.front() == ' ' || text.front() == '-');
    return !indented && contains(text, "$-");
}

bool isYearLine(std::string_view text) {
    return !text.empty() && isDigit1To9(text.front());
}

std::array<std::string, kScheduleListColumns> yearLineTokens(std::string_view text) {
    std::array<std::string, kScheduleListColumns> tokens;
    std::size_t pos = 0;
    for (std::string& token : tokens) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        const std::size_t begin = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t')
            ++pos;
        token.assign(text.substr(begin, pos - begin));
    }
    return tokens;
}

AgeSpan ageSpanOf(float startAge, float endAge) {
    return {wholeAge(static_cast<double>(startAge)), wholeAge(static_cast<double>(endAge))};
}

SchedulePosition positionSchedule(ScrollMode mode, int goToAge, AgeSpan span,
                                  std::span<const int32_t> lineOfAge, int rowCount) {
    if (rowCount <= 0)
        return {};
    const int last = rowCount - 1;
    switch (mode) {
    case ScrollMode::End:
        return {last, -1};
    case ScrollMode::Top:
        return {0, -1};
    case ScrollMode::Age:
        break;
    }
    if (goToAge < 0 || goToAge > 120)
        return {};
    if (goToAge > span.end)
        return {last, -1};
    if (goToAge < span.start)
        return {last, 0};
    if (static_cast<std::size_t>(goToAge) >= lineOfAge.size())
        return {last, -1};
    const int line = lineOfAge[static_cast<std::size_t>(goToAge)];
    if (line < 0 || line > last)
        return {last, -1};
    return {last, line};
}

GoToEntry readGoToAge(std::string_view text) {
    const FieldCheck c = check_field(text, kGoToAgeLimits);
    GoToEntry e;
    e.ok = c.ok;
    if (c.ok)
        e.age = wholeAge(static_cast<double>(c.value));
    else
        e.refusal = c.refusal;
    return e;
}

std::string goToText(int age) {
    return strFormat("%3d", age);
}

RowAction doubleClickAction(std::string_view text, int row, int tag, AgeSpan span, int eventCount) {
    const bool ageLine = (!text.empty() && isDigit(text[0])) || (text.size() > 1 && isDigit1To9(text[1]));
    if (ageLine) {
        // An age line starts with its age; the rest of the line is the schedule's text, not part of it.
        const std::size_t from = text.find_first_not_of(' ');
        const std::string_view rest = from == std::string_view::npos ? std::string_view() : text.substr(from);
        const int age = wholeAge(readReal(rest.substr(0, rest.find_first_of(" \t"))));
        if (span.contains(age))
            return {RowAction::GoToAge, age};
        return {};
    }
    if (row >= 0 && row < kTaggedLines && tag >= 0 && tag < kMaxEvents && tag < eventCount)
        return {RowAction::OpenEvent, tag};
    return {};
}

bool sameEventOrder(std::span<const ScenarioEvent> atRun, std::span<const ScenarioEvent> now) {
    if (atRun.size() != now.size())
        return false;
    for (std::size_t i = 0; i < atRun.size(); ++i) {
        ScenarioEvent a = atRun[i];
        ScenarioEvent b = now[i];
        a.list_row = b.list_row = 0;
        if (!(a == b))
            return false;
    }
    return true;
}

} // namespace ovalune
