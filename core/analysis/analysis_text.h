#pragma once
// What the plan analysis assumes and what its figures say, in words: the default asset class of each
// account for historical sequences, the rule a run is judged by, the success rate with its sampling
// error (or why there is no rate), and the whole text the command line prints. The window shows the
// same sentences. The texts are UTF-8 (the one character past ASCII is the sign ±).

#include "core/analysis/plan_analysis.h"

#include <string>
#include <vector>

namespace ovalune {

// The class an account follows in a historical analysis when neither it nor its group was given one:
// cash-like savings (a name with "cash", "savings", "money market", "checking", "deposit", "CD" or
// "certificate") follow bills; savings named for bonds ("bond", "treasury", "income") follow bonds, and
// for stocks ("stock", "equity", "index", "S&P", "growth") stocks; any other savings account a mix of
// 60 % stocks and 40 % bonds. Assets and equity keep their own rate. Names are matched without regard to case.
ClassChoice defaultClassFor(const Account& a);
// The rule above, for the help and the window.
extern const char* const kDefaultClassRule;
// Gives every account that has no class of its own and whose group has none its default class.
void applyDefaultClasses(const Scenario& s, AnalysisOptions& options);

// Whole dollars with "," between groups: "$1,234,567", "$-12,345". Every amount of the analysis' texts
// goes through it, so one place decides how they read.
std::string analysisMoney(float v);

// "A run succeeds when ... through" and the plan's end age, as judgeRun decides it.
extern const char* const kSuccessRule;
std::string successDefinition(float endAge);

// When the runs could not differ: what the analysis is instead ("No account has a random range, so every
// run is the plan as entered: it lasts through age 95. ..."). Empty when the runs varied.
std::string noVariationText(const AnalysisResult& r);

// The success rate as a figure that says how sure it is: "86.3 % ± 0.7" (two standard errors) for
// random runs, the bare rate when every run or none succeeded or for history (the detail says more).
std::string successRateText(const AnalysisResult& r);
// The line under it: how many runs, and what ± means.
std::string successRateDetail(const AnalysisResult& r);

// What the runs ended with: the median net worth at the end age and, over the failing runs whose savings
// could not pay, the median of what they could not pay. Nothing when the runs did not vary.
std::vector<std::string> outcomeLines(const AnalysisResult& r);

// How one opened run ended: "This run succeeded: net worth at age 95 is $2,284,594." or "This run failed:
// the money ran out at age 82. ..."
std::string openedRunText(const ProjectionResults& run);

// Under the bands: why the plan as entered can lie apart from them ("... 4 accounts are planned above what
// the runs give on average ..."). Empty when no account is.
std::string rateGapNote(const AnalysisResult& r);

// One line per account whose planned rate is more than half a point from the runs' mean rate.
std::vector<std::string> rateGapLines(const AnalysisResult& r);

// "High-Yield Savings=bills (default), Stock Fund=stocks" ...
std::string classesText(const AnalysisResult& r, const AnalysisOptions& options);
// Which inflation a historical analysis replays: "each start year's own inflation" or "the plan's own
// inflation" (a random analysis always keeps the plan's).
std::string inflationUsedText(const AnalysisOptions& options);

// The "(age, runs)" lists of the failure tables: "89 (34), 90 (31)".
std::string agesText(const std::vector<std::pair<int, int>>& ages);
std::string eventsText(const std::vector<std::pair<std::string, int>>& events, std::size_t most);

// The whole report the command line prints.
std::string analysisReport(const std::string& file, const AnalysisResult& r, const AnalysisOptions& options);

} // namespace ovalune
