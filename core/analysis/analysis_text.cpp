/*
 * Turns the outcome of a plan analysis, made of many projection runs with random or historical
 * rates, into English text: the mode line, the success rule, the success rate with its margin,
 * outcome and rate-gap sentences, and the plain-text report analysisReport builds from those same
 * pieces. It also chooses a default asset class for a savings account from its kind and
 * lower-cased name, which applyDefaultClasses fills in for accounts with no class of their own or
 * of their group. Amounts go through analysisMoney.
 */
#include "core/analysis/analysis_text.h"

#include "core/engine/deflator.h"

#include "core/text/format.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ovalune {

namespace {

std::string lower(std::string s) {
    // Each char is cast to unsigned char before tolower, because a negative char value would be
    // undefined behaviour there.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Whole words only for the short ones, so "Record" is not a CD and "Incomes" still an income fund.
bool hasWord(const std::string& name, std::string_view word) {
    // The search restarts one past each hit, so every occurrence is tried. Example: "cd" in "abcd
    // cd" first matches at 2, which a letter precedes, then at 5, which a blank and the string's
    // end surround, so it returns true.
    for (std::size_t at = name.find(word); at != std::string::npos; at = name.find(word, at + 1)) {
        const bool before = at == 0 || !std::isalpha(static_cast<unsigned char>(name[at - 1]));
        const std::size_t end = at + word.size();
        const bool after = end >= name.size() || !std::isalpha(static_cast<unsigned char>(name[end]));
        if (before && after)
            return true;
    }
    return false;
}

// A plain substring test, so "equit" matches both "equity" and "equities". The caller lower-cases
// the name beforehand.
bool hasAny(const std::string& name, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view p) { return name.find(p) != std::string::npos; });
}

bool isSavings(int16_t kind) {
    return kind == static_cast<int16_t>(AccountKind::InvestmentSavings) ||
           kind == static_cast<int16_t>(AccountKind::TaxFreeSavings) ||
           kind == static_cast<int16_t>(AccountKind::RetirementSavings);
}

// Groups the digits of a run count through groupedDollars and drops that text's first character.
std::string count(long long n) { return groupedDollars(std::to_string(n), std::to_string(n).size()).substr(1); }

// A share of 0.1234 gives "12.3 %" with the default one decimal, and "12 %" with decimals 0.
std::string percent(double share, int decimals = 1) { return strFormat("%.*f %%", decimals, share * 100.0); }

std::string modeLine(const AnalysisResult& r, const AnalysisOptions& options) {
    if (r.mode == AnalysisMode::Historical)
        return strFormat("Historical sequences: %d start years, %d to %d, with ", r.runs, r.first_start_year,
                         r.last_start_year) +
               inflationUsedText(options);
    // Any mode that is neither historical nor RandomAccounts is named "group".
    return strFormat("Random %s rates: %s runs, seed %llu, %d thread(s)",
                     r.mode == AnalysisMode::RandomAccounts ? "account" : "group", count(r.runs).c_str(),
                     static_cast<unsigned long long>(r.seed), options.threads);
}

} // namespace

std::string inflationUsedText(const AnalysisOptions& options) {
    return options.historical_inflation ? "each start year's own inflation" : "the plan's own inflation";
}

// Explains, for display, the same order and word lists that defaultClassFor applies, so the two
// need to change together.
const char* const kDefaultClassRule =
    "An account given no class, in a group given none, follows a class by its kind and name: savings named "
    "like cash (cash, savings, money market, checking, deposit, CD, certificate) follow Treasury bills; "
    "savings named for bonds (bond, treasury, income) follow bonds, and for stocks (stock, equity, index, "
    "S&P, growth) stocks; any other savings account follows a mix of 60 % stocks and 40 % bonds. Assets "
    "and equity (a house, a car) keep their own rate.";

// The checks run in order, bonds, then stocks, then cash, then mix. Example: "Money Market CD"
// matches no bond or stock word and becomes Bills, while "Brokerage" matches nothing and becomes a
// Mix with 60, the 60 % stocks of kDefaultClassRule. Accounts that are not savings get Fixed with
// 0.
ClassChoice defaultClassFor(const Account& a) {
    if (!isSavings(a.kind))
        return {AssetClass::Fixed, 0};
    const std::string name = lower(a.name.str());
    // Bonds and stocks first: "Bond Savings Fund" is a bond fund, "Stock Savings Plan" a stock one.
    if (hasAny(name, {"bond", "treasur", "income"}))
        return {AssetClass::Bonds, 0};
    if (hasAny(name, {"stock", "equit", "index", "s&p", "growth"}))
        return {AssetClass::Stocks, 0};
    // Only "cd" and "cds" must stand as whole words; "saving" also matches "savings".
    if (hasAny(name, {"cash", "saving", "money market", "checking", "deposit", "certificate"}) || hasWord(name, "cd") ||
        hasWord(name, "cds"))
        return {AssetClass::Bills, 0};
    return {AssetClass::Mix, 60};
}

void applyDefaultClasses(const Scenario& s, AnalysisOptions& options) {
    for (int i = 0; i < s.accountCount(); ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        // An account's own class wins. A group's class counts only when that group is in use, so
        // an account in an unused group still gets a default.
        if (options.account_class.contains(a.account_id) ||
            (s.groups.inUse(a.group) && options.group_class.contains(a.group)))
            continue;
        // The default is stored under the account's id, so a second call sees it as set and leaves
        // it alone.
        options.account_class[a.account_id] = defaultClassFor(a);
    }
}

std::string analysisMoney(float v) {
    if (!std::isfinite(v))
        return "-";
    // Rounds to whole dollars before grouping; infinities and NaN have already become "-".
    const std::string digits = strFormat("%.0f", static_cast<double>(v));
    return groupedDollars(digits, digits.size());
}

// Ends mid-sentence on purpose: successDefinition appends the end age and the full stop.
const char* const kSuccessRule =
    "A run succeeds when its savings accounts can always pay what is drawn on them (no account has to be "
    "overdrawn because every savings account is empty) and its net worth is at or above $0 at every age through";

std::string successDefinition(float endAge) {
    // The age is truncated toward zero, so an end age of 95.5 reads "through 95.".
    return strFormat("%s %d.", kSuccessRule, static_cast<int>(endAge));
}

// Returns an empty string whenever the runs vary. Both random modes return from the switch; only
// historical falls through to the last sentence.
std::string noVariationText(const AnalysisResult& r) {
    if (r.runs_vary)
        return {};
    const std::string outcome =
        r.planned_verdict.success
            ? strFormat("it lasts through age %d", static_cast<int>(r.end_age))
            : strFormat("it runs out at age %d", static_cast<int>(r.planned_verdict.failure_age));
    switch (r.mode) {
    case AnalysisMode::RandomAccounts:
        return "No account has a random range, so every run is the plan as entered: " + outcome +
               ". Give accounts random ranges in Account Information, or use historical sequences.";
    case AnalysisMode::RandomGroups:
        return "No account is in a group with a random range, so every run is the plan as entered: " + outcome +
               ". Give groups random ranges in Account Groups, or use random account rates or historical "
               "sequences.";
    case AnalysisMode::Historical:
        break;
    }
    return "No account follows a historical class and inflation is the plan's own, so every start year is the "
           "plan as entered: " +
           outcome + ". Give accounts classes (stocks, bonds, bills or a mix), or replay historical inflation.";
}

std::string successRateText(const AnalysisResult& r) {
    // With no variation there is no rate to give.
    if (!r.runs_vary)
        return "No rate";
    const double p = r.successRate();
    if (r.mode == AnalysisMode::Historical)
        return percent(p);
    // With all or no runs succeeding the standard error is zero, so a whole percent is shown with
    // no margin.
    if (r.successes == 0 || r.successes == r.runs)
        return percent(p, 0);
    // The margin is two binomial standard errors. Example: p=0.9 over 1000 runs gives
    // se=sqrt(0.09/1000)=0.0095, printed as 90.0 with a margin of 1.9.
    const double se = std::sqrt(p * (1.0 - p) / static_cast<double>(r.runs));
    return strFormat("%.1f %% \xC2\xB1 %.1f", p * 100.0, 2.0 * se * 100.0);
}

std::string successRateDetail(const AnalysisResult& r) {
    if (!r.runs_vary)
        return noVariationText(r);
    if (r.mode == AnalysisMode::Historical)
        return strFormat("%d of %d start years (%d to %d) succeeded. The years overlap, so they are not "
                         "independent draws and no sampling error is given.",
                         r.successes, r.runs, r.first_start_year, r.last_start_year);
    // With no failure among n runs, a failure rate above 3/n would have shown one 95 times in 100.
    const double bound = 300.0 / r.runs;
    if (r.successes == r.runs)
        return strFormat("All %s runs succeeded; with this many runs the rate is above %.2f %% (95 %% "
                         "confidence).",
                         count(r.runs).c_str(), std::max(0.0, 100.0 - bound));
    if (r.successes == 0)
        return strFormat("None of %s runs succeeded; with this many runs the rate is below %.2f %% (95 %% "
                         "confidence).",
                         count(r.runs).c_str(), std::min(100.0, bound));
    return strFormat("%s of %s runs succeeded. The \xC2\xB1 is two standard errors: another analysis with as many "
                     "runs lands within it about 95 times in 100.",
                     count(r.successes).c_str(), count(r.runs).c_str());
}

std::vector<std::string> outcomeLines(const AnalysisResult& r) {
    std::vector<std::string> out;
    if (!r.runs_vary)
        return out;
    // Amounts divided into the start age's dollars say so in the sentence itself.
    const std::string dollars = r.todays_dollars ? " " + dollarsLabel(true, r.dollars_age) : std::string();
    // Index 2 of ending_net_worth is the band this sentence calls the median.
    out.push_back(strFormat("Median net worth at the end age (%d): %s", static_cast<int>(r.end_age),
                            analysisMoney(r.ending_net_worth[2]).c_str()) +
                  dollars);
    const int failing = r.runs - r.successes;
    // The sentence says "all" only when every failing run had a shortfall; otherwise it gives the
    // count among the failing runs.
    if (r.shortfall_runs > 0)
        out.push_back((r.shortfall_runs == failing
                           ? "In all " + count(failing) + " failing runs"
                           : "In " + count(r.shortfall_runs) + " of the " + count(failing) + " failing runs") +
                      strFormat(" the savings could not pay; the median of what they could not pay through the "
                                "end age: %s",
                                analysisMoney(r.median_shortfall).c_str()) +
                      dollars + ".");
    return out;
}

std::string openedRunText(const ProjectionResults& run) {
    // The run is judged before its rows are checked; a last_row below zero means it produced no
    // row to read the end age from.
    const RunVerdict v = judgeRun(run);
    if (run.last_row < 0)
        return "This run could not be made again.";
    const YearResult& end = run.year_results[static_cast<std::size_t>(run.last_row)];
    if (v.success)
        return strFormat("This run succeeded: net worth at age %d is %s.", static_cast<int>(end[col_age]),
                         analysisMoney(end[col_net_worth]).c_str());
    return strFormat("This run failed: the money ran out at age %d. The schedule below shows each year's rates "
                     "and what was drawn from which account.",
                     static_cast<int>(v.failure_age));
}

std::string rateGapNote(const AnalysisResult& r) {
    if (r.rate_gaps.empty() || !r.runs_vary)
        return {};
    int above = 0;
    // A planned rate equal to the mean counts as below. Example: two gaps above and one below read
    // "2 accounts are planned above and 1 account is planned below".
    for (const RateGap& g : r.rate_gaps)
        above += g.planned > g.mean;
    const int below = static_cast<int>(r.rate_gaps.size()) - above;
    const auto part = [](int n, const char* where) {
        return strFormat("%d account%s planned %s", n, n == 1 ? " is" : "s are", where);
    };
    std::string text = "The plan as entered is not a typical run: ";
    if (above > 0)
        text += part(above, "above");
    if (above > 0 && below > 0)
        text += " and ";
    if (below > 0)
        text += part(below, "below");
    return text + " what the runs give on average (see Planned rates).";
}

std::vector<std::string> rateGapLines(const AnalysisResult& r) {
    std::vector<std::string> out;
    for (const RateGap& g : r.rate_gaps)
        out.push_back(strFormat("%s: planned %.2f %%, the runs average %.2f %% (%s)", g.account.c_str(),
                                static_cast<double>(g.planned), static_cast<double>(g.mean), g.source.c_str()));
    return out;
}

std::string classesText(const AnalysisResult& r, const AnalysisOptions& options) {
    std::string text;
    // Names and classes are paired only up to the shorter of the two lists.
    for (std::size_t i = 0; i < r.account_names.size() && i < r.account_classes.size(); ++i)
        text += (i ? ", " : "") + r.account_names[i] + "=" + classChoiceText(r.account_classes[i]);
    (void)options;
    return text;
}

// Example: {{65,3},{70,1}} gives "65 (3), 70 (1)".
std::string agesText(const std::vector<std::pair<int, int>>& ages) {
    std::string text;
    for (const auto& [age, n] : ages)
        text += strFormat("%s%d (%d)", text.empty() ? "" : ", ", age, n);
    return text;
}

std::string eventsText(const std::vector<std::pair<std::string, int>>& events, std::size_t most) {
    std::string text;
    for (std::size_t k = 0; k < events.size(); ++k) {
        // At most `most` names are shown. With 7 events and most 5, five names are followed by "
        // and 2 more"; with exactly 5 events no suffix is added.
        if (k == most) {
            text += strFormat(" and %d more", static_cast<int>(events.size() - most));
            break;
        }
        text += strFormat("%s%s (%d)", k ? ", " : "", events[k].first.c_str(), events[k].second);
    }
    return text;
}

std::string analysisReport(const std::string& file, const AnalysisResult& r, const AnalysisOptions& options) {
    std::string os = "Plan analysis of " + file + "\n" + modeLine(r, options) + "\n";
    if (r.todays_dollars)
        os += "Every amount " + dollarsLabel(true, r.dollars_age) +
              (r.mode == AnalysisMode::Historical && options.historical_inflation
                   ? ": each start year's divided by the prices of its own years.\n"
                   : ": divided by the plan's own inflation from the start age.\n");
    if (r.mode == AnalysisMode::Historical)
        os += "Account classes: " + classesText(r, options) +
              "\n(an account given no class, in a group given none, follows the default for its kind and name)\n";
    os += successDefinition(r.end_age) + "\n\n";
    // Without variation the report stops after the explanation, with no rate, table or failure
    // sections.
    if (!r.runs_vary) {
        os += noVariationText(r) + "\n";
        return os;
    }
    os += "Success rate: " + successRateText(r) + "\n" + successRateDetail(r) + "\n";
    const int failing = r.runs - r.successes;
    for (const std::string& line : outcomeLines(r))
        os += line + "\n";
    if (const std::vector<std::string> gaps = rateGapLines(r); !gaps.empty()) {
        os += "\nPlanned rates that differ from what the runs give on average (why the plan as entered sits "
              "apart from the bands):\n";
        for (const std::string& g : gaps)
            os += "  " + g + "\n";
    }

    // The heading says how the percentiles were read, exactly or from a histogram, so it always
    // matches how they were computed.
    os += r.exact_percentiles ? "\nNet worth by age, percentiles over all runs (interpolated between closest ranks),"
                              : "\nNet worth by age, percentiles over all runs (read from a histogram of each age, "
                                "to within 0.4 %),";
    os += "\nthe plan as entered, and the share of runs still funded at that age:\n";
    // Tab-separated columns: age, one per kBandPercents entry, the plan as entered, then the
    // funded share.
    os += strFormat("%-6s", "Age");
    for (int p : kBandPercents)
        os += strFormat("\t%15s", strFormat("%d%%", p).c_str());
    os += strFormat("\t%15s\t%8s\n", "Plan as entered", "Funded");
    for (std::size_t row = 0; row < r.ages.size(); ++row) {
        os += strFormat("%-6.1f", static_cast<double>(r.ages[row]));
        for (float v : r.net_worth_bands[row])
            os += strFormat("\t%15s", money13(v).c_str());
        os += strFormat("\t%15s\t%8s\n", money13(r.planned_net_worth[row]).c_str(),
                        percent(r.funded_share[row]).c_str());
    }
    os += strFormat("\nEnding net worth (age %.1f):", static_cast<double>(r.end_age));
    for (std::size_t k = 0; k < kBandPercents.size(); ++k)
        os += strFormat(" %d%% %s", kBandPercents[k], analysisMoney(r.ending_net_worth[k]).c_str());
    os += "\n";

    // The failure sections appear only when some run failed; otherwise one sentence replaces them.
    if (failing == 0) {
        os += "\nNo run ran out of money.\n";
    } else {
        os += "\nAge at which money ran out (failing runs):\n";
        for (const auto& [age, n] : r.failure_ages)
            os += strFormat("  %3d  %d run(s), %s of all runs\n", age, n,
                            percent(static_cast<double>(n) / r.runs).c_str());
        os += "\nWhat ended the failing runs, at the age each failed (a run may name more than one):\n";
        for (const FailureCause& c : r.failure_causes) {
            os += strFormat("  %s: %s run(s)\n    at age: %s\n", failureCauseText(c).c_str(), count(c.runs).c_str(),
                            agesText(c.ages).c_str());
            if (!c.events.empty())
                os += "    drawing on it that year: " + eventsText(c.events, 5) + "\n";
        }
        os += "\nFirst savings account emptied on the way to each failure (often years before it):\n";
        for (const AccountAttribution& a : r.attribution) {
            os += strFormat("  %s: %s run(s)\n", a.name.c_str(), count(a.runs).c_str());
            if (!a.ages.empty())
                os += "    emptied at age: " + agesText(a.ages) + "\n    drawing on it that year: " +
                      eventsText(a.events, 5) + "\n";
        }
    }
    if (r.mode == AnalysisMode::Historical) {
        os += "\nEvery start year, worst first:\n";
        os += strFormat("  %-5s  %-22s  %15s  %15s\n", "Year", "Outcome", "Lowest", "Ending");
        // Outcomes are listed worst first, but run index i is labelled as start year
        // first_start_year + i, so the start years are read in run order.
        for (int i : r.runsWorstFirst()) {
            const RunOutcome& o = r.run_outcomes[static_cast<std::size_t>(i)];
            const std::string outcome = o.verdict.success
                                            ? std::string("succeeded")
                                            : strFormat("ran out at age %d", static_cast<int>(o.verdict.failure_age));
            os += strFormat("  %-5d  %-22s  %15s  %15s\n", r.first_start_year + i, outcome.c_str(),
                            analysisMoney(o.lowest_net_worth).c_str(), analysisMoney(o.ending_net_worth).c_str());
        }
    }
    return os;
}

} // namespace ovalune
