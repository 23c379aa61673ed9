#include "core/guide/guide_outcome.h"

#include "core/analysis/plan_analysis.h"
#include "core/analysis/spending_solver.h"
#include "core/engine/projection.h"
#include "core/model/settings_forms.h"
#include "core/text/format.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>

namespace ovalune {

namespace {

std::string money(float v) { return guideMoney(v); }
std::string age(float v) { return formatFixed(v, 0); }
std::string percent(double share) { return formatFixed(share * 100.0, 0) + " %"; }
std::string rate(float r) { return formatFixed(r, 1) + " %"; }

// Quietly counts what a run would have said: the runs made to search for a figure must not speak.
class QuietPrompt : public Prompt {
public:
    void message(const std::string&, const std::string&, Icon) override {}
    Answer question(const std::string&, const std::string&, Buttons, Icon) override { return Answer::No; }
};

float inflationFactor(const GuideAnswers& a, float planAge) {
    double f = 1;
    for (int k = 0; k < static_cast<int>(planAge - a.you.age); ++k)
        f *= 1.0 + a.inflation * 0.01;
    return static_cast<float>(f);
}

struct Planned {
    bool ran = false;
    RunVerdict verdict;
    float savings_left = 0;
};

Planned projectPlanned(const GuideAnswers& a, const GuideOutcomeOptions& options, Prompt& prompt) {
    Scenario s = buildGuideScenario(a);
    ProjectionRun run;
    RunOptions o;
    o.numbers_only = true;
    o.prompt = &prompt;
    o.today = options.today;
    Planned p;
    if (run.runProjection(s, o) != 1)
        return p;
    p.ran = true;
    const ProjectionResults& r = run.results();
    p.verdict = judgeRun(r);
    if (r.last_row >= 0) {
        const YearResult& y = r.year_results[static_cast<std::size_t>(r.last_row)];
        p.savings_left = y[col_investment] + y[col_tax_free] + y[col_retirement];
    }
    return p;
}

// The share of historical start years in which the plan of `a` lasts; nothing when it cannot be run.
AnalysisOptions historicalOptions(const GuideAnswers& a, const Scenario& s, const GuideOutcomeOptions& options) {
    AnalysisOptions o;
    o.mode = AnalysisMode::Historical;
    o.returns = options.returns;
    o.historical_inflation = true;
    o.threads = std::max(1, options.threads);
    o.today = options.today;
    for (const auto& [id, c] : guideAccountClasses(a, s))
        o.account_class[id] = c;
    return o;
}

std::optional<AnalysisResult> historical(const GuideAnswers& a, const GuideOutcomeOptions& options, Prompt& prompt) {
    const Scenario s = buildGuideScenario(a);
    return runAnalysis(s, historicalOptions(a, s, options), prompt);
}

bool meetsTarget(const GuideAnswers& a, const GuideOutcomeOptions& options) {
    QuietPrompt quiet;
    const std::optional<AnalysisResult> r = historical(a, options, quiet);
    return r && r->runs > 0 && r->successRate() >= options.target_rate;
}

// The spending that lasts in the target share of start years: the planned spending times the largest
// multiplier of the plan's withdrawals that still reaches the target (the solver Plan Analysis uses;
// one-off goals are withdrawals too, and move with it). Not rounded: the figure is the one Plan Analysis
// shows for the saved plan, and a rounded one could not be checked against it.
std::optional<float> spendingAtTarget(const GuideAnswers& a, const GuideOutcomeOptions& options, bool& unbounded) {
    if (a.spending <= 0)
        return std::nullopt;
    const Scenario s = buildGuideScenario(a);
    QuietPrompt quiet;
    const std::optional<SpendingSolution> sol =
        solveSpending(s, historicalOptions(a, s, options), options.target_rate, quiet);
    if (!sol || sol->outcome == SpendingOutcome::Unreachable)
        return std::nullopt;
    unbounded = sol->outcome == SpendingOutcome::Unbounded;
    return static_cast<float>(a.spending * sol->multiplier);
}

// The earliest stop-work age of the first person (the partner's moving with it by the same years) that
// meets the target, from today on.
std::optional<float> earliestStop(const GuideAnswers& a, const GuideOutcomeOptions& options, float& partnerStop) {
    for (float shift = a.you.age - a.you.stop_work_age;; shift += 1) {
        GuideAnswers t = a;
        t.you.stop_work_age = a.you.stop_work_age + shift;
        if (t.you.stop_work_age > t.you.plan_until)
            return std::nullopt;
        if (t.partner)
            t.partner->stop_work_age =
                std::clamp(a.partner->stop_work_age + shift, a.partner->age, a.partner->plan_until);
        if (meetsTarget(t, options)) {
            partnerStop = t.partner ? t.partner->stop_work_age : 0;
            return t.you.stop_work_age;
        }
    }
}

std::string defaultMark(bool isDefault) { return isDefault ? " (the guide's default)" : ""; }

} // namespace

std::vector<std::string> guideAssumptions(const GuideAnswers& a) {
    std::vector<std::string> out;
    std::string end = "The plan runs to your age " + age(planEndAge(a));
    if (a.partner)
        end += " (" + ownerName(a, Owner::Partner) + " " + age(planEndAge(a) - (a.you.age - a.partner->age)) + ")";
    out.push_back(end + (a.partner ? ", and both of you live to its end: pensions and Social Security are paid "
                                     "in full throughout."
                                   : "."));
    out.push_back("Inflation " + rate(a.inflation) + " a year" + defaultMark(a.inflation == kDefaultInflation) +
                  "; amounts in today's money rise with it from today.");
    out.push_back("Tax " + rate(a.tax) + defaultMark(a.tax == kDefaultTax) +
                  " on interest of taxable savings, on withdrawals from tax-deferred accounts and on taxed income.");
    static constexpr std::array<const char*, kSavingsKinds> kLabels{"Cash", "Taxable investments",
                                                                    "Tax-deferred retirement", "Tax-free retirement"};
    for (int k = 0; k < kSavingsKinds; ++k) {
        const GuideSavings& s = a.savings[static_cast<std::size_t>(k)];
        if (k != 0 && s.amount <= 0 && s.yearly_saving <= 0 && s.partner_yearly_saving <= 0)
            continue;
        const InvestmentTerms& t = investmentTerms(s.invested);
        out.push_back(std::string(kLabels[static_cast<std::size_t>(k)]) + ", invested as " + t.label + ": " +
                      rate(t.rate) + " a year as planned (the 1928-2024 compound average, rounded down to a half "
                      "point); random rates from " + rate(t.random_min) + " to " + rate(t.random_max) +
                      "; history replays " + classChoiceText(t.history) + ".");
    }
    out.push_back("Savings are spent in this order: cash, taxable investments, tax-deferred, then tax-free "
                  "accounts; withdrawals from retirement accounts before age 59 pay a 10 % penalty.");
    bool saves = false;
    for (const GuideSavings& s : a.savings)
        saves = saves || s.yearly_saving > 0 || s.partner_yearly_saving > 0;
    if (saves)
        out.push_back("Yearly savings rise with inflation and stop the year work stops.");
    if (a.spending > 0)
        out.push_back("Spending is drawn from savings from your age " + age(householdStopAge(a)) +
                      (a.partner ? ", when both of you have stopped working" : ", when you stop working") +
                      "; until then pay covers it. It does not include the debt payments, which the plan makes "
                      "beside it.");
    if (a.home.value > 0)
        out.push_back("The home's value changes by " + rate(a.home.growth) + " a year" +
                      defaultMark(a.home.growth == kDefaultHomeGrowth) + " and is never sold.");
    if ((a.home.value > 0 && a.home.mortgage.balance > 0) || !a.loans.empty())
        out.push_back("While anyone still works, pay covers the mortgage and loan payments (shown as deposits "
                      "beside them); afterwards savings pay them.");
    if (!a.loans.empty())
        out.push_back("A car bought with a loan is counted at the loan's balance today and loses " +
                      rate(-kCarValueChange) + " of its value a year.");
    if (!a.cards.empty())
        out.push_back("Card balances are paid from savings at the monthly payment given, with no new purchases.");
    if (!a.income.empty())
        out.push_back("Income is taxed at the plan's tax rate unless marked untaxed; income with inflation is "
                      "given in today's money, income without it in the money of its first year.");
    if (a.mrd && a.savings[static_cast<std::size_t>(SavingsKind::TaxDeferred)].amount +
                         a.savings[static_cast<std::size_t>(SavingsKind::TaxDeferred)].yearly_saving +
                         a.savings[static_cast<std::size_t>(SavingsKind::TaxDeferred)].partner_yearly_saving >
                     0)
        out.push_back("Required minimum distributions from tax-deferred accounts from your age " +
                      age(a.mrd_start_age) + defaultMark(a.mrd_start_age == kDefaultMrdStartAge) +
                      ", by the 2022 Uniform Lifetime table, on your age, moved to taxable investments.");
    return out;
}

std::optional<GuideOutcome> answerGuide(const GuideAnswers& a, const GuideOutcomeOptions& options, Prompt& prompt) {
    GuideOutcome out;
    out.start_age = a.you.age;
    out.end_age = planEndAge(a);
    out.target_rate = options.target_rate;
    const Planned planned = projectPlanned(a, options, prompt);
    if (!planned.ran)
        return std::nullopt;
    out.lasts = planned.verdict.success;
    out.runs_out_age = planned.verdict.failure_age;
    out.savings_left = planned.savings_left;
    out.savings_left_today = planned.savings_left / inflationFactor(a, out.end_age);
    out.assumptions = guideAssumptions(a);
    out.headline = out.lasts ? "Yes: as planned, the money lasts." : "No: as planned, the money runs out.";

    const std::string endText =
        "age " + age(out.end_age) +
        (a.partner ? " (" + ownerName(a, Owner::Partner) + " " + age(out.end_age - (a.you.age - a.partner->age)) + ")"
                   : std::string());
    if (out.lasts)
        out.sentences.push_back("As planned, at the planned rates, the money lasts to " + endText + ", with " +
                                money(out.savings_left) + " of savings left (" + money(out.savings_left_today) +
                                " in today's money).");
    else
        out.sentences.push_back("As planned, at the planned rates, the savings run out at your age " +
                                age(out.runs_out_age) + ", before the plan's end at " + endText + ".");

    if (options.returns) {
        const std::optional<AnalysisResult> h = historical(a, options, prompt);
        if (!h)
            return std::nullopt;
        out.historical = true;
        out.start_years = h->runs;
        out.lasted_years = h->successes;
        out.first_year = h->first_start_year;
        out.last_year = h->last_start_year;
        out.sentences.push_back("Replaying the returns and inflation of history, it would have lasted in " +
                                std::to_string(out.lasted_years) + " of " + std::to_string(out.start_years) +
                                " start years from " + std::to_string(out.first_year) + " to " +
                                std::to_string(out.last_year) + " (" + percent(out.share()) + ").");
        if (!options.searches)
            return out;
        bool unbounded = false;
        out.spending_at_target = spendingAtTarget(a, options, unbounded);
        if (out.spending_at_target)
            out.sentences.push_back("Spending of " + std::string(unbounded ? "more than " : "") +
                                    money(*out.spending_at_target) + " a year in today's money" +
                                    (a.goals.empty() ? "" : ", with the goals scaled alike,") +
                                    " would have lasted in " + percent(options.target_rate) +
                                    " of those years (you plan " + money(a.spending) + ").");
        else if (a.spending > 0)
            out.sentences.push_back("Even without any spending the plan would not have lasted in " +
                                    percent(options.target_rate) + " of those years.");
        float partnerStop = 0;
        out.earliest_stop_age = earliestStop(a, options, partnerStop);
        if (out.earliest_stop_age) {
            if (a.partner)
                out.earliest_partner_stop_age = partnerStop;
            out.sentences.push_back(
                "The earliest age to stop working that lasts in " + percent(options.target_rate) +
                " of those years is " + age(*out.earliest_stop_age) +
                (a.partner ? " (" + ownerName(a, Owner::Partner) + " " + age(partnerStop) + ")" : std::string()) +
                "; you plan " + age(a.you.stop_work_age) + ".");
        } else {
            out.sentences.push_back("No age to stop working lasts in " + percent(options.target_rate) +
                                    " of those years with this spending.");
        }
    }
    return out;
}

} // namespace ovalune
