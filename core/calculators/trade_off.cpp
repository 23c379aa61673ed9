/*
 * Values three options after a number of periods and writes the chart and the saved inputs. Each
 * option's running amount is k times its fixed amount, less its fixed cost, plus the periods times
 * k times its income less its cost per period; k is the share left after tax. computeTradeOff and
 * the chart writer both use that formula: the first evaluates it at the truncated period count,
 * the second at every period from 0 through one past it. The inputs are saved in "tradeinf.dat" as
 * three name lines then fifteen numbers, and reader and writer must list them in the same order.
 */
#include "core/calculators/trade_off.h"

#include "core/model/file_util.h"
#include "core/validation/number_text.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace ovalune {

namespace {

// Copies at most maxChars characters and stops there, so a long name is cut rather than wrapped.
std::string oneLine(std::string_view text, std::size_t maxChars) {
    std::string out;
    for (char c : text) {
        if (out.size() >= maxChars)
            break;
        // A line break inside a name would shift every later line of the file.
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

// The fixed cost is not scaled by k. Example: k 0.85, fixed amount 1000, fixed cost 200, income 50
// and cost 10 per period, 4 periods: 850 - 200 + 4 * 0.85 * 40 = 786.
float runningAmount(const TradeOffOptions& o, int j, float k, float periods) {
    const auto i = static_cast<std::size_t>(j);
    return k * o.fixed_amount[i] - o.fixed_cost[i] + periods * k * (o.income_per_period[i] - o.cost_per_period[i]);
}

} // namespace

// An option outside 0..2 is ignored without a refusal.
void TradeOffOptions::setName(int option, std::string_view text) {
    if (option >= 0 && option < kTradeOffOptions)
        names[static_cast<std::size_t>(option)] = oneLine(text, kTradeOffNameChars);
}

TradeOffOptions defaultTradeOffOptions() {
    TradeOffOptions o;
    o.names = {"Option 1", "Option 2", "Option 3"};
    return o;
}

// A blank name is shown as "Option" and its 1-based number, so every one of the three lines is
// labelled.
std::vector<ResultLine> TradeOffResult::lines(const TradeOffOptions& options) const {
    std::vector<ResultLine> out;
    for (int j = 0; j < kTradeOffOptions; ++j) {
        const auto i = static_cast<std::size_t>(j);
        const std::string name = options.names[i].empty() ? "Option " + std::to_string(j + 1) : options.names[i];
        out.push_back({"End Amount (" + name + ")", formatFixed(end_amount[i], 2, 10, true)});
    }
    out.push_back({"Difference 1-2", formatFixed(difference_12, 2, 10, true)});
    out.push_back({"Difference 2-3", formatFixed(difference_23, 2, 10, true)});
    out.push_back({"Difference 1-3", formatFixed(difference_13, 2, 10, true)});
    return out;
}

CalcOutcome<TradeOffResult> computeTradeOff(const TradeOffOptions& options, float taxRate) {
    CalcOutcome<TradeOffResult> out;
    TradeOffResult& r = out.result;
    // The exact percent is used here, so a tax rate of 15.5 gives k = 0.845.
    r.k = options.usesTaxRate() ? 1.0f - 0.01f * taxRate : 1.0f;
    // A fractional count is cut down, so 4.9 periods counts as 4.
    const float periods = std::trunc(options.periods);
    for (int j = 0; j < kTradeOffOptions; ++j)
        r.end_amount[static_cast<std::size_t>(j)] = runningAmount(options, j, r.k, periods);
    r.difference_12 = std::fabs(r.end_amount[0] - r.end_amount[1]);
    r.difference_23 = std::fabs(r.end_amount[1] - r.end_amount[2]);
    r.difference_13 = std::fabs(r.end_amount[0] - r.end_amount[2]);
    // Numbers near a float's limit (typed, or from the file) overflow here into "inf" and "nan".
    for (float v : {r.end_amount[0], r.end_amount[1], r.end_amount[2], r.difference_12, r.difference_23,
                    r.difference_13})
        if (!fitsResultField(v))
            return {resultTooLarge(), {}};
    return out;
}

MaybeRefusal writeTradeOffGraph(const TradeOffOptions& options, float taxRate,
                                                const std::filesystem::path& workdir) {
    // The upper bound is checked first; the negated lower test also refuses a periods value that
    // is NaN.
    if (options.periods > 100.0f)
        return makeRefusal("The number of periods cannot exceed 100.", "FILE ERROR");
    if (!(options.periods >= 3.0f))
        return makeRefusal("Not enough periods.\nPlease try again.", "FILE ERROR");
    // The chart's tax share uses the whole percent, unlike the end amounts in the dialog.
    const float kChart = options.usesTaxRate() ? 1.0f - 0.01f * std::trunc(taxRate) : 1.0f;
    const int periods = static_cast<int>(std::trunc(options.periods));
    // The amount is linear in the period, so the largest magnitude lies at period 0 or at periods
    // + 1, and checking those two bounds every point written.
    for (int j = 0; j < kTradeOffOptions; ++j)
        for (int p : {0, periods + 1})
            if (!fitsResultField(runningAmount(options, j, kChart, static_cast<float>(p))))
                return resultTooLarge();

    // The layout is "1", three "Dummy" lines, the point count (periods + 2), the count of named
    // options, their names, then per period one "0.0" per named option, the period and each named
    // option's amount, and two "Done" lines.
    std::ostringstream f;
    // Options with a blank name are left out of the chart altogether, both their name and their
    // column.
    int named = 0;
    for (const std::string& n : options.names)
        if (!n.empty())
            ++named;
    f << "1\n" << "Dummy\n" << "Dummy\n" << "Dummy\n";
    f << formatFixed(periods + 2, 6) << '\n';
    f << named << '\n';
    for (const std::string& n : options.names)
        if (!n.empty())
            f << oneLine(n, kTradeOffNameRead) << '\n';
    for (int p = 0; p <= periods + 1; ++p) {
        for (int c = 0; c < named; ++c)
            f << "0.0\n";
        f << formatFixed(p, 6) << ' ';
        for (int j = 0; j < kTradeOffOptions; ++j)
            if (!options.names[static_cast<std::size_t>(j)].empty())
                f << formatFixed(runningAmount(options, j, kChart, static_cast<float>(p)), 6) << ' ';
        f << '\n';
    }
    f << "Done\n" << "Done\n";
    return writeGraphWorkFile(workdir / "trade.tmp", f.str());
}

TradeOffOptions readTradeOffOptions(const std::filesystem::path& workdir) {
    // Three names and fifteen numbers; a file far past that size is not the dialog's and is ignored.
    constexpr std::size_t kLines = kTradeOffOptions + 15;
    std::vector<std::string> lines;
    if (readTextLines(workdir / "tradeinf.dat", lines, kLines, 4096, 64 * 1024) != ReadStatus::Ok)
        return defaultTradeOffOptions();
    std::size_t next = 0;
    TradeOffOptions o;
    std::string line;
    auto getLine = [&] {
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    };
    // A file cut short leaves the names and numbers not reached blank and 0, not the
    // defaultTradeOffOptions names.
    for (std::string& name : o.names) {
        if (!getLine())
            break;
        // Dropping a carriage return makes a file with CRLF line ends read like one with LF ends.
        const std::size_t cr = line.find('\r');
        if (cr != std::string::npos)
            line.resize(cr);
        // Up to 29 characters are taken, more than the 20 the name field accepts.
        name = line.substr(0, kTradeOffNameRead);
    }
    // This order must match the one in writeTradeOffOptions, or every later number lands in the
    // wrong field.
    std::array<float*, 15> numbers = {
        &o.fixed_cost[0],        &o.fixed_cost[1],        &o.fixed_cost[2],   &o.cost_per_period[0],
        &o.cost_per_period[1],   &o.cost_per_period[2],   &o.fixed_amount[0], &o.fixed_amount[1],
        &o.fixed_amount[2],      &o.income_per_period[0], &o.income_per_period[1], &o.income_per_period[2],
        &o.periods,              &o.use_tax_rate,         &o.spare};
    for (float* n : numbers) {
        if (!getLine())
            break;
        // A line that reads as infinite, NaN or beyond ±3.0e38 is stored as 0 rather than
        // overflowing the float.
        const double v = readReal(line);
        // A number no float can hold is no number the dialog could have written.
        *n = std::isfinite(v) && std::fabs(v) <= 3.0e38 ? static_cast<float>(v) : 0.0f;
    }
    return o;
}

MaybeRefusal writeTradeOffOptions(const TradeOffOptions& o, const std::filesystem::path& workdir) {
    // Kept from one session to the next: replaced whole, so a crash never leaves half a set of inputs.
    std::ostringstream f;
    // Each name is flattened to one line and cut to 29 characters, so the fifteen numbers always
    // start on the fourth line.
    for (const std::string& name : o.names)
        f << oneLine(name, kTradeOffNameRead) << '\n';
    const std::array<float, 15> numbers = {
        o.fixed_cost[0],        o.fixed_cost[1],        o.fixed_cost[2],        o.cost_per_period[0],
        o.cost_per_period[1],   o.cost_per_period[2],   o.fixed_amount[0],      o.fixed_amount[1],
        o.fixed_amount[2],      o.income_per_period[0], o.income_per_period[1], o.income_per_period[2],
        o.periods,              o.use_tax_rate,         o.spare};
    // Each number is written with six decimals, one per line, in the order readTradeOffOptions
    // expects.
    for (float n : numbers)
        f << formatFixed(n, 6) << '\n';
    if (!writeTextAtomically(workdir / "tradeinf.dat", f.str()))
        return makeRefusal("Cannot open tradeinf.dat for writing!", "FILE ERROR");
    return std::nullopt;
}

// holdsFloat decides; any text it rejects gets the generic not-a-number refusal.
MaybeRefusal checkTradeOffNumber(std::string_view text) {
    if (holdsFloat(text))
        return std::nullopt;
    return makeRefusal(kNotANumberText, "AMOUNT ERROR");
}

} // namespace ovalune
