#pragma once
// The guided plan: a few answers about a person (or a couple), their savings, home, debts, income and
// spending, turned into an ordinary scenario of accounts and events that every window and report reads
// as if it had been entered by hand.
//
// A couple shares one plan whose clock is the first person's age: every age given for the partner is
// moved onto that clock by the difference of their ages, and the events say whose they are.

#include "core/analysis/returns_table.h"
#include "core/interaction/prompt.h"
#include "core/model/scenario.h"
#include "core/validation/refusal.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ovalune {

// ---- How money is invested ---------------------------------------------------------------------

enum class Investment { Cash, Bonds, Mix40, Mix60, Mix80, Stocks };
inline constexpr int kInvestmentChoices = 6;

// What one choice means for an account: its planned yearly rate, the range random rates are drawn from
// and the class its historical returns are read from. The planned rate is the compound yearly return of
// the class over 1928-2024 (data/us-annual-returns-1928-2024.csv), rounded down to a half point. The
// random range has the class's arithmetic mean and its spread (a uniform draw as wide as the yearly
// returns' standard deviation times the square root of 12), in whole points as the engine draws them.
struct InvestmentTerms {
    Investment choice;
    const char* key;   // in the answers file
    const char* label; // as the assumptions list says it
    const char* short_label; // as the wizard's list offers it, short enough to sit in a row of figures
    float rate;
    float random_min;
    float random_max;
    ClassChoice history;
};
inline constexpr std::array<InvestmentTerms, kInvestmentChoices> kInvestmentTerms{{
    {Investment::Cash, "cash", "cash", "cash", 3.0f, 0.0f, 6.0f, {AssetClass::Bills, 0}},
    {Investment::Bonds, "bonds", "bonds", "bonds", 4.5f, -9.0f, 18.0f, {AssetClass::Bonds, 0}},
    {Investment::Mix40, "mix40", "40 % stocks, 60 % bonds", "40/60 stocks/bonds", 7.0f, -8.0f, 23.0f, {AssetClass::Mix, 40}},
    {Investment::Mix60, "mix60", "60 % stocks, 40 % bonds", "60/40 stocks/bonds", 8.0f, -12.0f, 30.0f, {AssetClass::Mix, 60}},
    {Investment::Mix80, "mix80", "80 % stocks, 20 % bonds", "80/20 stocks/bonds", 9.0f, -17.0f, 38.0f, {AssetClass::Mix, 80}},
    {Investment::Stocks, "stocks", "stocks", "stocks", 9.5f, -22.0f, 45.0f, {AssetClass::Stocks, 0}},
}};
const InvestmentTerms& investmentTerms(Investment i);
std::optional<Investment> investmentByKey(std::string_view key);

// ---- The answers -------------------------------------------------------------------------------

inline constexpr float kDefaultPlanUntil = 95;
inline constexpr float kDefaultInflation = 3;
inline constexpr float kDefaultTax = 15;
inline constexpr float kDefaultHomeGrowth = 3;
inline constexpr float kCarValueChange = -15; // a car bought with a loan loses this much of its value a year
inline constexpr float kDefaultMrdStartAge = 73;

struct GuidePerson {
    std::string name;
    float age = 0;
    float stop_work_age = 0;
    float plan_until = kDefaultPlanUntil;
};

enum class SavingsKind { Cash, Taxable, TaxDeferred, TaxFree };
inline constexpr int kSavingsKinds = 4;

struct GuideSavings {
    float amount = 0;
    float yearly_saving = 0;         // by you, until you stop working, in today's money
    float partner_yearly_saving = 0; // by the partner, until they stop working
    Investment invested = Investment::Cash;
};

struct GuideMortgage {
    float balance = 0; // still owed today; 0: no mortgage
    float rate = 0;    // yearly percent
    float years_left = 0;
};

struct GuideHome {
    float value = 0; // 0: no home
    float growth = kDefaultHomeGrowth;
    GuideMortgage mortgage;
};

struct GuideLoan {
    std::string name;
    float balance = 0;
    float rate = 0;
    float years_left = 0;
};

struct GuideCard {
    std::string name;
    float balance = 0;
    float rate = 0;
    float monthly_payment = 0;
};

enum class Owner { You, Partner };
enum class IncomeKind { Pension, SocialSecurity, Annuity, Work, Other };

struct GuideIncome {
    IncomeKind kind = IncomeKind::Pension;
    Owner who = Owner::You;
    std::string name;           // optional: the event is named after its kind when empty
    float yearly = 0;           // with inflation: in today's money; without: what the first year pays
    float start_age = 0;        // the owner's age
    float end_age = 0;          // the owner's age of the last payment; 0: for the rest of the plan
    bool with_inflation = true;
    bool taxed = true;
};

struct GuideGoal {
    std::string name;
    Owner who = Owner::You;
    float age = 0;
    float amount = 0; // in today's money
};

struct GuideAnswers {
    GuidePerson you;
    std::optional<GuidePerson> partner;
    std::array<GuideSavings, kSavingsKinds> savings{};
    GuideHome home;
    std::vector<GuideLoan> loans;
    std::vector<GuideCard> cards;
    std::vector<GuideIncome> income;
    float spending = 0; // yearly, in today's money, from the time nobody works any more
    std::vector<GuideGoal> goals;
    float inflation = kDefaultInflation;
    float tax = kDefaultTax;
    bool mrd = true;
    float mrd_start_age = kDefaultMrdStartAge;
    // Answers whose doubt (see guideDoubts) the person has settled: "yes, that is the yearly amount".
    std::set<std::string> confirmed;

    GuideAnswers();
};

// Where each answer lives, as the answers file names it ("partner.age", "income[1].start_age"): the
// path of every refusal and doubt, so the wizard puts the cursor in that field and the command line
// names it.
std::string savingsKey(SavingsKind k);
std::string_view incomeKindKey(IncomeKind k);
std::string_view incomeKindLabel(IncomeKind k);

inline constexpr const char* kGuideCaption = "GUIDED PLAN";

// The first answer out of range or at odds with another, with its path; nothing when all hold.
MaybeRefusal checkGuideAnswers(const GuideAnswers& a);

// Amounts that look like a month's where a year's is asked (spending or income under 10,000 a year
// beside savings of 250,000 or more, a pension or Social Security under 10,000), each asked once: the
// path, and the question the wizard shows. Settled paths (GuideAnswers::confirmed) are left out.
struct GuideDoubt {
    std::string path;
    std::string question;
};
std::vector<GuideDoubt> guideDoubts(const GuideAnswers& a);

// The scenario the answers describe. Checks the answers first and asks every unsettled doubt through
// `prompt` (Yes keeps the amount as a yearly one; No refuses, naming the field, so it can be corrected);
// a refusal is shown through `prompt` and nothing is returned. The same answers always give the same
// scenario, byte for byte.
std::optional<Scenario> guideScenario(const GuideAnswers& a, Prompt& prompt);

// The scenario of answers that passed checkGuideAnswers (no doubts asked).
Scenario buildGuideScenario(const GuideAnswers& a);

// The partner's ages on the plan's clock (the first person's age).
float onPlanClock(const GuideAnswers& a, Owner who, float age);
// The age at which nobody works any more, on the plan's clock: spending is drawn from savings from then.
float householdStopAge(const GuideAnswers& a);
// The plan's last age: when the last of the two reaches their plan-until age.
float planEndAge(const GuideAnswers& a);
// Who is who, for texts: "you" / the names.
std::string ownerName(const GuideAnswers& a, Owner who);

// A number typed into one of the guide's fields (grouping commas allowed): a blank field is none (0);
// anything else that is no number is refused with the field's label and path, never read as 0.
// The example a refusal of the field at `path` gives, by what the field holds: "such as 58" for an age,
// "such as 12" for years, "such as 4.5" for a rate, "such as 72,000" for an amount.
const char* guideFieldExample(std::string_view path);
MaybeRefusal readGuideField(std::string_view text, const std::string& path, const std::string& label, float& out);

// Puts the records of a built plan into `into` (a new scenario the program already holds), keeping
// what belongs to the program rather than the plan: its fonts, layout and file name.
void adoptGuideScenario(Scenario& into, const Scenario& built);

// An amount in whole dollars as the guide's texts show it: "$72,000".
std::string guideMoney(float v);

// The historical class of every account the guide made, by account ID (savings only; the home and cars
// keep their own rates).
std::vector<std::pair<int, ClassChoice>> guideAccountClasses(const GuideAnswers& a, const Scenario& s);

} // namespace ovalune
