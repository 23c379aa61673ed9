#pragma once
// The key figures of one plan, for setting plans side by side.

#include "core/analysis/plan_analysis.h"
#include "core/engine/deflator.h"
#include "core/engine/results.h"
#include "core/interaction/prompt.h"
#include "core/model/date_time.h"
#include "core/model/scenario.h"

#include <optional>
#include <string>
#include <vector>

namespace ovalune {

struct KeyFigures {
    float start_age = 0;
    float start_net_worth = 0;
    // The first withdrawal-only year: the first recorded age whose deposits are 0 while its withdrawals
    // are above 0 (the plan lives on its savings from then on, or at least that year).
    bool has_withdrawal_only = false;
    float withdrawal_only_age = 0;
    float withdrawal_only_net_worth = 0; // at the top of that age
    float end_age = 0;
    float end_net_worth = 0;
    // The red flag raised at the earliest age (on a tie, the one the schedule lists first).
    bool has_red_flag = false;
    std::string first_red_flag;
    float first_red_flag_age = 0;
    // Summed over the projected ages (the closing row repeats the last age's flows and is left out).
    float total_taxes = 0;
    float total_penalties = 0;
    float total_interest_paid = 0;
    // The plan as entered, judged as each run of an analysis is (judgeRun): whether its money lasts
    // through the end age, or the age it runs out.
    bool lasts = true;
    float runs_out_age = 0;
};

// "lasts through 95" or "runs out at 82": the plan as entered, beside a success rate that may be of runs
// that never varied from it.
std::string plannedOutcomeText(const KeyFigures& k);

// With `d`, every amount in today's dollars: each divided by the deflator of its age (the totals year by year).
KeyFigures keyFigures(const ProjectionResults& r, const Deflator* d = nullptr);

// A plan projected for a side-by-side view: its key figures and its net worth by recorded age (each
// year's own dollars, for a chart that divides them itself).
struct ProjectedPlan {
    KeyFigures figures;
    std::vector<float> ages, net_worth;
};
// Projects `s` (a copy; numbers only), its key figures in today's dollars by the plan's own inflation when
// `todays`; a scenario the projection refuses is reported through `prompt`.
std::optional<ProjectedPlan> projectPlan(const Scenario& s, Date today, Prompt& prompt, bool todays = false);
// The key figures alone.
std::optional<KeyFigures> projectKeyFigures(const Scenario& s, Date today, Prompt& prompt, bool todays = false);

} // namespace ovalune
