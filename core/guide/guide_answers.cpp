/*
 * Checks the guide's answers, questions the ones that look like monthly amounts, and builds a
 * scenario from them. checkGuideAnswers tests the fields in a fixed order and returns only the
 * first failure, as a refusal carrying the field's path. guideDoubts lists suspicious amounts
 * whose path is not yet confirmed, and guideScenario runs the checks, then the doubts through the
 * prompt, before calling buildGuideScenario. The Builder fills a fresh Scenario step by step:
 * accounts come first because later events use the account ids it records. A partner's ages are
 * moved onto the first person's clock with onPlanClock before they become event ages.
 */
#include "core/guide/guide_answers.h"

#include "core/calculators/credit_card.h"
#include "core/calculators/debt_events.h"
#include "core/calculators/loan_math.h"
#include "core/model/cash_flow_forms.h"
#include "core/model/settings_forms.h"
#include "core/model/system_events.h"
#include "core/text/format.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>

namespace ovalune {

namespace {

constexpr float kMaxAmount = 1.0e8f;       // what an amount field of a scenario holds
// Upper bound for yearly amounts, and also for the balances of car loans and cards.
constexpr float kMaxYearly = 1.0e7f;
constexpr float kLowYearly = 10000.0f;     // below it a yearly amount may well be a month's
constexpr float kLargeSavings = 250000.0f; // savings beside which such spending looks like a month's
constexpr std::size_t kMaxPersonNameChars = 20;  // leaves room for "'s Social Security" in a description

constexpr std::array<const char*, kSavingsKinds> kSavingsKeys{"cash", "taxable", "tax_deferred", "tax_free"};
// The labels become the savings accounts' names, and guideAccountClasses finds those accounts
// again by comparing names with these labels. The three arrays are indexed together by the same k,
// so they must stay in SavingsKind order.
constexpr std::array<const char*, kSavingsKinds> kSavingsLabels{"Cash", "Taxable investments",
                                                                "Tax-deferred retirement", "Tax-free retirement"};
// Cash and taxable both map to InvestmentSavings, so addAccount sets the withdrawal penalty only
// on the last two kinds.
constexpr std::array<AccountKind, kSavingsKinds> kSavingsAccountKinds{
    AccountKind::InvestmentSavings, AccountKind::InvestmentSavings, AccountKind::RetirementSavings,
    AccountKind::TaxFreeSavings};
// Names of the two non-savings accounts: home equity when there is no mortgage, and the car value
// behind car loans.
constexpr const char* kHomeAccount = "Home";
constexpr const char* kCarsAccount = "Cars";

std::string money(float v) { return guideMoney(v); }

// Ages and years are whole numbers, so they print with no decimals: 58.0 gives "58". The same text
// also fills debt form fields.
std::string ageText(float v) { return formatFixed(v, 0); }

// The path names the answer field, such as "loans[1].rate", so the caller can point at the field
// that was refused.
Refusal refuse(std::string path, std::string message) {
    Refusal r = makeRefusal(std::move(message), kGuideCaption);
    r.path = std::move(path);
    return r;
}

// isfinite is tested first, so NaN and infinity are never counted as whole.
bool whole(float v) { return std::isfinite(v) && std::trunc(v) == v; }

// A number of the answers in [low, high]; the refusal says what the field is and what it takes.
MaybeRefusal inRange(const std::string& path, const std::string& label, float v, float low, float high,
                     const char* unit = nullptr) {
    // NaN fails this test and is refused. With unit " %", inRange on a growth of 12 in [-10, 10]
    // reads "...must be from -10 % to 10 %."; with unit "" an age reads "from 18 to 100"; with no
    // unit the bounds print as money.
    if (std::isfinite(v) && v >= low && v <= high)
        return std::nullopt;
    // No unit: an amount of money; else a plain number followed by its unit ("" for ages).
    auto bound = [unit](float b) { return unit ? formatFixed(b, 0) + unit : guideMoney(b); };
    return refuse(path, label + " must be from " + bound(low) + " to " + bound(high) + ".");
}

// Wholeness is tested before the range, so 58.5 gets the whole-years message rather than a range
// message.
MaybeRefusal wholeAge(const std::string& path, const std::string& label, float v, float low, float high) {
    if (!whole(v))
        return refuse(path, label + " must be a whole number of years.");
    return inRange(path, label, v, low, high, "");
}

// size() counts bytes, so a name in multi-byte UTF-8 reaches the 20 limit sooner than its letter
// count suggests. Only bytes below 0x20 and 0x7f are refused; bytes from 0x80 up pass.
MaybeRefusal nameOk(const std::string& path, const std::string& label, const std::string& name) {
    if (name.size() > kMaxPersonNameChars)
        return refuse(path, label + " must be at most " + std::to_string(kMaxPersonNameChars) + " characters long.");
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return refuse(path, label + " must not hold control characters.");
    return std::nullopt;
}

std::string possessive(const std::string& name) { return name + "'s"; }

// "Your" for a first person without a name, else the name's possessive.
std::string whose(const GuideAnswers& a, Owner who) {
    // An unnamed partner still gets a possessive, "Partner's", through ownerName's fallback.
    if (who == Owner::You && a.you.name.empty())
        return "Your";
    return possessive(ownerName(a, who));
}

// Unlike whose, the first person is always "Your" here, even when named; field labels address the
// user directly.
std::string personLabel(const GuideAnswers& a, Owner who) {
    if (who == Owner::You)
        return "Your";
    return possessive(ownerName(a, Owner::Partner));
}



// When Partner is asked for and the plan has none, the first person is returned, so the caller
// must check a.partner wherever that matters.
const GuidePerson& personOf(const GuideAnswers& a, Owner who) {
    return who == Owner::Partner && a.partner ? *a.partner : a.you;
}

// Sums only the balances held today, not the yearly savings; guideDoubts compares this total with
// kLargeSavings.
float totalSavings(const GuideAnswers& a) {
    float t = 0;
    for (const GuideSavings& s : a.savings)
        t += s.amount;
    return t;
}

// The order matters: plan_until is checked against age + 1 only after age is known to be valid.
// stop_work_age must lie between today's age and plan_until, both on this person's own clock. For
// example, age 60 with stop age 58 is refused with the hint to give today's age.
MaybeRefusal checkPerson(const GuideAnswers& a, Owner who) {
    const GuidePerson& p = personOf(a, who);
    const std::string key = who == Owner::You ? "you" : "partner";
    const std::string label = personLabel(a, who);
    if (auto r = nameOk(key + ".name", label + " name", p.name))
        return r;
    if (auto r = wholeAge(key + ".age", label + " age", p.age, 18, 100))
        return r;
    if (!whole(p.stop_work_age))
        return refuse(key + ".stop_work_age", label + " age on stopping work must be a whole number of years.");
    if (p.stop_work_age < p.age)
        return refuse(key + ".stop_work_age",
                      label + " age on stopping work (" + ageText(p.stop_work_age) + ") is before " +
                          (who == Owner::You ? "your" : "their") + " age today (" + ageText(p.age) +
                          "). If work has already stopped, give today's age.");
    if (auto r = wholeAge(key + ".plan_until", label + " plan-until age", p.plan_until, p.age + 1, 120))
        return r;
    if (p.stop_work_age > p.plan_until)
        return refuse(key + ".stop_work_age",
                      label + " age on stopping work must not be after the plan's end (" + ageText(p.plan_until) +
                          ").");
    return std::nullopt;
}

// An age of `who` that must lie between their age today and their plan-until age.
MaybeRefusal ownersAge(const GuideAnswers& a, Owner who, const std::string& path, const std::string& label,
                       float age) {
    // The age is on this person's own clock and is compared with their own age today and their own
    // plan-until age; income() and goals() move it to the plan clock later.
    const GuidePerson& p = personOf(a, who);
    if (!whole(age))
        return refuse(path, label + " must be a whole number of years.");
    if (age < p.age)
        return refuse(path, label + " (" + ageText(age) + ") is before " +
                                (who == Owner::You ? std::string("your") : possessive(ownerName(a, who))) + " age today (" +
                                ageText(p.age) + "). If it has already begun, give today's age.");
    if (age > p.plan_until)
        return refuse(path, label + " (" + ageText(age) + ") is after the plan's end (" + ageText(p.plan_until) +
                                ").");
    return std::nullopt;
}

// Builds the field path of a list item: indexed("loans", 2) gives "loans[2]".
std::string indexed(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// The whole start of the plan and today's money taken to a later age of the plan by its inflation.
float inflatedTo(const GuideAnswers& a, float amount, float planAge) {
    // Years are counted on the first person's clock and truncated to whole years, and an age
    // before today gives 0 years. Growth is done in double. Example: you 60, inflation 3, planAge
    // 65 gives 5 years, so 10000 becomes 10000 × 1.03^5 ≈ 11592.74.
    const int years = std::max(0, static_cast<int>(planAge - a.you.age));
    double v = amount;
    for (int k = 0; k < years; ++k)
        v *= 1.0 + a.inflation * 0.01;
    return static_cast<float>(v);
}

std::string incomeName(const GuideAnswers& a, const GuideIncome& in) {
    // Gives, for instance, "Your Social Security", or "Partner's pension" for an unnamed partner;
    // a given income name replaces the kind's label.
    const std::string what = in.name.empty() ? std::string(incomeKindLabel(in.kind)) : in.name;
    return whose(a, in.who) + " " + what;
}

} // namespace

GuideAnswers::GuideAnswers() {
    // Cash is held as cash; the three other kinds default to the Mix60 investment until the
    // answers change them.
    savings[0].invested = Investment::Cash;
    savings[1].invested = Investment::Mix60;
    savings[2].invested = Investment::Mix60;
    savings[3].invested = Investment::Mix60;
}

// A choice missing from kInvestmentTerms falls back to the first entry instead of failing.
const InvestmentTerms& investmentTerms(Investment i) {
    for (const InvestmentTerms& t : kInvestmentTerms)
        if (t.choice == i)
            return t;
    return kInvestmentTerms[0];
}

// Unknown keys give nullopt so the caller can refuse them; the lookup is exact and case-sensitive.
std::optional<Investment> investmentByKey(std::string_view key) {
    for (const InvestmentTerms& t : kInvestmentTerms)
        if (key == t.key)
            return t.choice;
    return std::nullopt;
}

// The enum value is used as the index, so SavingsKind must run 0..3 in the same order as
// kSavingsKeys.
std::string savingsKey(SavingsKind k) { return kSavingsKeys[static_cast<std::size_t>(k)]; }

std::string_view incomeKindKey(IncomeKind k) {
    // The keys name the kinds in stored answers, while incomeKindLabel gives the wording shown in
    // messages and event descriptions. An enum value outside the cases falls through to "other" or
    // "income".
    switch (k) {
    case IncomeKind::Pension: return "pension";
    case IncomeKind::SocialSecurity: return "social_security";
    case IncomeKind::Annuity: return "annuity";
    case IncomeKind::Work: return "work";
    case IncomeKind::Other: return "other";
    }
    return "other";
}

std::string_view incomeKindLabel(IncomeKind k) {
    switch (k) {
    case IncomeKind::Pension: return "pension";
    case IncomeKind::SocialSecurity: return "Social Security";
    case IncomeKind::Annuity: return "annuity";
    case IncomeKind::Work: return "part-time work";
    case IncomeKind::Other: return "income";
    }
    return "income";
}

std::string ownerName(const GuideAnswers& a, Owner who) {
    // A name left empty falls back to "You" or "Partner", so messages and descriptions never show
    // an empty name.
    const GuidePerson& p = personOf(a, who);
    if (!p.name.empty())
        return p.name;
    return who == Owner::You ? "You" : "Partner";
}

// Turns the partner's age into the first person's age at the same moment. With you 60 and the
// partner 57, the partner's age 65 becomes 68. The first person's ages pass through unchanged, and
// so does everything when there is no partner.
float onPlanClock(const GuideAnswers& a, Owner who, float age) {
    if (who == Owner::You || !a.partner)
        return age;
    return age + (a.you.age - a.partner->age);
}

// The later of the two stop-work ages on the plan clock: until then someone still works.
float householdStopAge(const GuideAnswers& a) {
    float r = a.you.stop_work_age;
    if (a.partner)
        r = std::max(r, onPlanClock(a, Owner::Partner, a.partner->stop_work_age));
    return r;
}

// The plan runs until the later of the two plan-until ages on the plan clock, and the scenario's
// end age is set from this.
float planEndAge(const GuideAnswers& a) {
    float e = a.you.plan_until;
    if (a.partner)
        e = std::max(e, onPlanClock(a, Owner::Partner, a.partner->plan_until));
    return e;
}

// Each check returns at the first failure, so the user fixes one field at a time, and the order
// below decides which refusal is shown first.
MaybeRefusal checkGuideAnswers(const GuideAnswers& a) {
    if (auto r = checkPerson(a, Owner::You))
        return r;
    if (a.partner) {
        if (auto r = checkPerson(a, Owner::Partner))
            return r;
        // The plan runs on the first person's clock, which the engine keeps from 1 to 120 and under 100
        // years long.
        const float end = onPlanClock(a, Owner::Partner, a.partner->plan_until);
        // Example: you 100, partner 18 with plan-until 120 gives 202 on your clock, which is
        // refused. With you 60, partner 50 and plan-until 95, the end is 105, which is under 120
        // and 45 years away, so it is accepted.
        if (end > 120 || end - a.you.age >= 100)
            return refuse("partner.plan_until",
                          personLabel(a, Owner::Partner) + " plan-until age reaches beyond what one plan holds: " +
                              "it must end within 99 years of today and before your age 120.");
    }
    // This also covers the case without a partner: you 18 with plan-until 120 spans 102 years and
    // is refused.
    if (planEndAge(a) - a.you.age >= 100)
        return refuse("you.plan_until", "The plan must end within 99 years of today.");
    for (int k = 0; k < kSavingsKinds; ++k) {
        const GuideSavings& s = a.savings[static_cast<std::size_t>(k)];
        const std::string key = "savings." + std::string(kSavingsKeys[static_cast<std::size_t>(k)]);
        const std::string label = kSavingsLabels[static_cast<std::size_t>(k)];
        if (auto r = inRange(key + ".amount", label + ": amount", s.amount, 0, kMaxAmount))
            return r;
        if (auto r = inRange(key + ".yearly_saving", label + ": your yearly saving", s.yearly_saving, 0, kMaxYearly))
            return r;
        if (auto r = inRange(key + ".partner_yearly_saving", label + ": the partner's yearly saving",
                             s.partner_yearly_saving, 0, kMaxYearly))
            return r;
        // The range check comes first, so here the amount is known to be finite and not negative.
        if (s.partner_yearly_saving > 0 && !a.partner)
            return refuse(key + ".partner_yearly_saving",
                          label + ": a partner's yearly saving needs a partner in the plan.");
    }
    const GuideHome& h = a.home;
    if (auto r = inRange("home.value", "The home's value", h.value, 0, kMaxAmount))
        return r;
    if (auto r = inRange("home.growth", "The home's yearly change in value", h.growth, -10, 10, " %"))
        return r;
    const GuideMortgage& m = h.mortgage;
    if (auto r = inRange("home.mortgage.balance", "The mortgage balance", m.balance, 0, kMaxAmount))
        return r;
    // The rate and years-left fields are checked only when a balance is given; with no balance
    // they are ignored.
    if (m.balance > 0) {
        if (h.value <= 0)
            return refuse("home.value", "A mortgage needs the home's value.");
        if (m.balance > h.value)
            return refuse("home.mortgage.balance",
                          "The mortgage balance (" + money(m.balance) + ") is above the home's value (" +
                              money(h.value) + "); this guide cannot plan a home worth less than its mortgage.");
        // The mortgage editor takes no rate below 1 %: a plan it could not open again is not made here.
        if (auto r = inRange("home.mortgage.rate", "The mortgage rate", m.rate, 1, 30, " %"))
            return r;
        if (auto r = wholeAge("home.mortgage.years_left", "The mortgage's years left", m.years_left, 1, 40))
            return r;
        // The term is counted from your age on the plan clock. For example, you 60 with 30 years
        // left reaches 90, which is refused when the plan ends at 85.
        if (a.you.age + m.years_left > planEndAge(a))
            return refuse("home.mortgage.years_left", "The mortgage's years left run past the plan's end.");
    }
    for (std::size_t i = 0; i < a.loans.size(); ++i) {
        const GuideLoan& l = a.loans[i];
        const std::string key = indexed("loans", i);
        const std::string label = "Car loan " + std::to_string(i + 1);
        if (auto r = nameOk(key + ".name", label + ": name", l.name))
            return r;
        // The lower bound of 1 means a loan row with no balance is refused rather than skipped.
        if (auto r = inRange(key + ".balance", label + ": balance", l.balance, 1, kMaxYearly))
            return r;
        if (auto r = inRange(key + ".rate", label + ": rate", l.rate, 1, 30, " %"))
            return r;
        if (auto r = wholeAge(key + ".years_left", label + ": years left", l.years_left, 1, 30))
            return r;
        if (a.you.age + l.years_left > planEndAge(a))
            return refuse(key + ".years_left", label + ": the years left run past the plan's end.");
    }
    for (std::size_t i = 0; i < a.cards.size(); ++i) {
        const GuideCard& c = a.cards[i];
        const std::string key = indexed("cards", i);
        const std::string label = "Card " + std::to_string(i + 1);
        if (auto r = nameOk(key + ".name", label + ": name", c.name))
            return r;
        if (auto r = inRange(key + ".balance", label + ": balance", c.balance, 1, kMaxYearly))
            return r;
        if (auto r = inRange(key + ".rate", label + ": rate", c.rate, 1, 40, " %"))
            return r;
        // A payment at or below a month's interest never pays the card off.
        const float interest = c.balance * c.rate * 0.01f * 30.0f / 365.0f;
        if (!(c.monthly_payment > interest) || c.monthly_payment > c.balance + interest)
            return refuse(key + ".monthly_payment",
                          label + ": the monthly payment must be more than a month's interest (" +
                              formatMoney(formatFixed(interest, 2)) + ") and at most the balance with it.");
    }
    for (std::size_t i = 0; i < a.income.size(); ++i) {
        const GuideIncome& in = a.income[i];
        const std::string key = indexed("income", i);
        // This is tested before the label is built, because incomeName would otherwise name a
        // partner the plan lacks.
        if (in.who == Owner::Partner && !a.partner)
            return refuse(key + ".who", "Income " + std::to_string(i + 1) + " is the partner's, but the plan has no partner.");
        const std::string label = "Income " + std::to_string(i + 1) + " (" + incomeName(a, in) + ")";
        if (auto r = nameOk(key + ".name", label + ": name", in.name))
            return r;
        if (auto r = inRange(key + ".yearly", label + ": yearly amount", in.yearly, 1, kMaxYearly))
            return r;
        if (auto r = ownersAge(a, in.who, key + ".start_age", label + ": start age", in.start_age))
            return r;
        // An end age of 0 means the income runs to the plan's end, as in Builder::income; a blank
        // field reads as 0 in readGuideField.
        if (in.end_age != 0) {
            if (auto r = ownersAge(a, in.who, key + ".end_age", label + ": end age", in.end_age))
                return r;
            if (in.end_age < in.start_age)
                return refuse(key + ".end_age", label + ": the end age must not be before the start age.");
        }
    }
    // Spending of 0 is allowed; Builder::spending then adds no withdrawal.
    if (auto r = inRange("spending", "Yearly spending", a.spending, 0, kMaxYearly))
        return r;
    for (std::size_t i = 0; i < a.goals.size(); ++i) {
        const GuideGoal& g = a.goals[i];
        const std::string key = indexed("goals", i);
        if (g.who == Owner::Partner && !a.partner)
            return refuse(key + ".who", "Goal " + std::to_string(i + 1) + " is the partner's, but the plan has no partner.");
        const std::string label = "Goal " + std::to_string(i + 1);
        if (auto r = nameOk(key + ".name", label + ": name", g.name))
            return r;
        if (auto r = inRange(key + ".amount", label + ": amount", g.amount, 1, kMaxAmount))
            return r;
        if (auto r = ownersAge(a, g.who, key + ".age", label + ": age", g.age))
            return r;
    }
    if (auto r = inRange("rates.inflation", "The inflation rate", a.inflation, 0, 15, " %"))
        return r;
    if (auto r = inRange("rates.tax", "The tax rate", a.tax, 0, 60, " %"))
        return r;
    // The start age of required distributions is checked only when they are asked for; otherwise
    // it is ignored.
    if (a.mrd)
        if (auto r = wholeAge("mrd.start_age", "The age of the first required distribution", a.mrd_start_age, 72, 75))
            return r;
    return std::nullopt;
}

// Questions are asked only for paths not in a.confirmed, and the path doubles as the confirmation
// key. Example: spending 6000 beside savings of 300000 is asked about. Pensions, Social Security
// and annuities under 10000 are always asked about; other income only beside large savings.
std::vector<GuideDoubt> guideDoubts(const GuideAnswers& a) {
    std::vector<GuideDoubt> out;
    auto ask = [&](const std::string& path, std::string question) {
        if (!a.confirmed.contains(path))
            out.push_back({path, std::move(question)});
    };
    const float savings = totalSavings(a);
    if (a.spending > 0 && a.spending < kLowYearly && savings >= kLargeSavings)
        ask("spending", "You spend " + money(a.spending) + " a year, beside savings of " + money(savings) +
                            ". That is what many households spend in a month.\n\nIs " + money(a.spending) +
                            " what you spend in a whole year?");
    for (std::size_t i = 0; i < a.income.size(); ++i) {
        const GuideIncome& in = a.income[i];
        const bool quotedMonthly = in.kind == IncomeKind::Pension || in.kind == IncomeKind::SocialSecurity ||
                                   in.kind == IncomeKind::Annuity;
        if (in.yearly < kLowYearly && (quotedMonthly || savings >= kLargeSavings))
            ask(indexed("income", i) + ".yearly",
                incomeName(a, in) + " is " + money(in.yearly) + " a year. Pensions and Social Security are " +
                    "often quoted by the month, and " + money(in.yearly) + " a month would be " +
                    money(in.yearly * 12) + " a year.\n\nIs " + money(in.yearly) + " the amount for a whole year?");
    }
    return out;
}

// Every path that does not reach the build returns nullopt after telling the user why. The doubts
// are asked in order, and the first answer other than Yes stops the build with a message naming
// the field's path.
std::optional<Scenario> guideScenario(const GuideAnswers& a, Prompt& prompt) {
    if (MaybeRefusal r = checkGuideAnswers(a)) {
        showRefusal(*r, prompt);
        return std::nullopt;
    }
    for (const GuideDoubt& d : guideDoubts(a))
        if (prompt.question(d.question, kGuideCaption, Buttons::YesNo) != Answer::Yes) {
            prompt.message("Please give the yearly amount (" + d.path + "): twelve times the monthly one.",
                           kGuideCaption, Icon::Information);
            return std::nullopt;
        }
    return buildGuideScenario(a);
}

// ---- Building the scenario ---------------------------------------------------------------------

namespace {

// Used once per build: build() returns a copy of s_, which it fills from the answers held by
// reference.
class Builder {
public:
    explicit Builder(const GuideAnswers& a) : a_(a) {}

    // The steps run in this order because accounts() records the ids that later steps use (cash
    // for pay, income and card costs, Cars for loans, tax-deferred for distributions). The summary
    // is recomputed and both flags set only after every event exists.
    Scenario build() {
        header();
        accounts();
        home();
        loans();
        cards();
        savingsDeposits();
        income();
        spending();
        goals();
        distributions();
        titles();
        s_.recompute_summary();
        s_.scenarioModified = true;
        s_.resultsStale = true;
        return s_;
    }

private:
    const GuideAnswers& a_;
    Scenario s_;
    // -1 marks a savings kind without an account. Cash, at index 0, is always created, so cashId()
    // is always valid.
    std::array<int, kSavingsKinds> savingsId_{-1, -1, -1, -1};
    int carsId_ = -1;

    float start() const { return a_.you.age; }
    float end() const { return planEndAge(a_); }

    // Birthdays are not used, and the birth date stays at the first of January, so ages advance by
    // whole plan years.
    void header() {
        ScenarioHeader& h = s_.header;
        h.start_age = start();
        h.end_age = end();
        h.use_birthday = 0;
        h.birth_month = 1;
        h.birth_day = 1;
        h.inflation_rate = a_.inflation;
        h.tax_rate = a_.tax;
    }

    // Fills the record at position account_count, reset to defaults but keeping its slot field. No
    // bound is checked here; accounts() adds at most six accounts: four savings, Home and Cars.
    int addAccount(const std::string& name, AccountKind kind, float amount, float rate, const char* order) {
        const int index = s_.accounts.account_count;
        Account& acc = s_.accounts.records[static_cast<std::size_t>(index)];
        const int16_t slot = acc.slot;
        acc = Account{};
        acc.slot = slot;
        acc.name.set(name, kMaxNameChars);
        acc.access_order.set(order);
        acc.kind = static_cast<int16_t>(kind);
        acc.initial_amount = amount;
        acc.balance = amount;
        acc.initial_rate = rate;
        acc.cur_rate = rate;
        const int id = s_.addAccountId();
        acc.account_id = static_cast<int16_t>(id);
        // Withdrawals before the penalty age cost the penalty on retirement accounts, as the law has it.
        acc.penalty = kind == AccountKind::RetirementSavings || kind == AccountKind::TaxFreeSavings ? 1 : 0;
        return id;
    }

    void accounts() {
        // The access order ranks the savings accounts in kind order, cash first; Home and Cars get
        // a blank order.
        static constexpr std::array<const char*, kSavingsKinds> kOrder{"1", "2", "3", "4"};
        for (int k = 0; k < kSavingsKinds; ++k) {
            const GuideSavings& sv = a_.savings[static_cast<std::size_t>(k)];
            // Cash is always there: the engine overdraws the first investment account when every saving
            // is spent, and that is how running out shows.
            if (k != 0 && sv.amount <= 0 && sv.yearly_saving <= 0 && sv.partner_yearly_saving <= 0)
                continue;
            const InvestmentTerms& t = investmentTerms(sv.invested);
            const int id = addAccount(kSavingsLabels[static_cast<std::size_t>(k)],
                                      kSavingsAccountKinds[static_cast<std::size_t>(k)], sv.amount, t.rate,
                                      kOrder[static_cast<std::size_t>(k)]);
            Account& acc = *s_.accountById(id);
            acc.random_min_rate = t.random_min;
            acc.random_max_rate = t.random_max;
            savingsId_[static_cast<std::size_t>(k)] = id;
        }
        // With a mortgage the home enters through the mortgage form instead (see home()), so it is
        // not added twice.
        if (a_.home.value > 0 && a_.home.mortgage.balance <= 0)
            addAccount(kHomeAccount, AccountKind::Equity, a_.home.value, a_.home.growth, " ");
        // The Cars account starts at 0 and is filled by the car loans' amounts, which loans()
        // sends to carsId_.
        if (!a_.loans.empty())
            carsId_ = addAccount(kCarsAccount, AccountKind::Asset, 0, kCarValueChange, " ");
    }

    int cashId() const { return savingsId_[0]; }

    // When appendEvent gives a negative slot, the event is dropped without notice.
    void add(const ScenarioEvent& e) {
        const int slot = s_.appendEvent();
        if (slot >= 0)
            s_.events[static_cast<std::size_t>(slot)] = e;
    }

    ScenarioEvent blank() const { return emptiedEvent(ScenarioEvent{}); }

    // Debt forms take their numbers as text, so amounts and rates are written with two decimals.
    static std::string fixed(float v) { return formatFixed(v, 2); }

    // Before the last of them stops working, their pay covers a debt's payments: the plan shows that as
    // a deposit beside the debt, so savings are drawn only once nobody works.
    void payCovers(const std::string& debt, float yearly, float lastPaymentAge) {
        // Example: the household stops at 65, you are 60 and the mortgage has 20 years left, so
        // the last payment is at 79. Then until = min(64, 79) = 64, and pay deposits cover ages 60
        // to 64. When work has already stopped, until falls before start and nothing is added.
        const float until = std::min(householdStopAge(a_) - 1, lastPaymentAge);
        if (until < start() || yearly <= 0)
            return;
        // The deposit is neither inflated nor taxed, because it only has to match the fixed
        // payment it stands beside.
        deposit("Pay covers " + debt + " while working", start(), until, yearly, false, false, cashId());
    }

    // The option field carries the taxed flag of a deposit.
    void deposit(const std::string& description, float from, float to, float amount, bool inflate, bool taxed,
                 int account) {
        ScenarioEvent e = blank();
        e.kind = EventKind::Deposit;
        e.description.set(description, kMaxEventDescriptionChars);
        e.start_age = from;
        e.end_age = to;
        e.amount = amount;
        e.inflate = inflate ? 1 : 0;
        e.option = taxed ? 1 : 0;
        e.account_id = static_cast<int16_t>(account);
        add(e);
    }

    // account_id -1 leaves the choice of account to the engine's access order. Recurring
    // withdrawals follow inflation; one-time ones are already inflated by the caller.
    void withdrawal(const std::string& description, float from, float to, float amount, bool oneTime) {
        ScenarioEvent e = blank();
        e.kind = EventKind::Withdrawal;
        e.description.set(description, kMaxEventDescriptionChars);
        e.start_age = from;
        e.end_age = to;
        e.amount = amount;
        e.one_time = oneTime ? 1 : 0;
        e.inflate = oneTime ? 0 : 1;
        e.account_id = -1;
        e.years = 0;
        add(e);
    }

    // An existing mortgage is the purchase of the home at today's value with everything but the balance
    // already paid (kept as equity, not withdrawn): the plan then owes exactly the balance and pays the
    // standard payment of that balance over the years left.
    void home() {
        const GuideMortgage& m = a_.home.mortgage;
        if (a_.home.value <= 0 || m.balance <= 0)
            return;
        ScenarioEvent e = blank();
        MortgageForm f;
        f.description = "Home mortgage";
        f.start_age = ageText(start());
        f.payoff_age = ageText(start() + m.years_left);
        f.amount = fixed(a_.home.value);
        // Example: a value of 400000 with a balance of 150000 gives a down payment of 250000, kept
        // as equity, so the plan owes exactly 150000.
        f.down_payment = fixed(a_.home.value - m.balance);
        f.rate = fixed(m.rate);
        f.years = ageText(m.years_left);
        f.appreciation_rate = fixed(a_.home.growth);
        f.sell_age = "0";
        f.closing_costs = "0";
        f.selling_pct = "0";
        f.taxes = "0";
        f.accel_payment = "0";
        f.keep_down_payment = true;
        // The event is added only when storeMortgageForm returns a false value; otherwise the
        // mortgage is left out of the scenario.
        if (!storeMortgageForm(s_, e, f, DebtStep::Ok))
            add(e);
        // storeMortgageForm sets monthly_payment on the event, and twelve of those make the yearly
        // amount that pay covers.
        payCovers("Home mortgage", e.monthly_payment * 12, start() + m.years_left - 1);
    }

    // A car loan is paid into the Cars account (the car, counted at the loan's balance today), so the
    // plan owes the balance without receiving it as cash.
    void loans() {
        for (const GuideLoan& l : a_.loans) {
            ScenarioEvent e = blank();
            LoanForm f;
            f.description = l.name.empty() ? "Car loan" : l.name;
            f.start_age = ageText(start());
            f.payoff_age = ageText(start() + l.years_left);
            f.sell_age = "0";
            f.amount = fixed(l.balance);
            f.down_payment = "0";
            f.rate = fixed(l.rate);
            f.years = ageText(l.years_left);
            // Set whenever there are loans, because accounts() creates Cars whenever the loan list
            // is not empty.
            f.deposit_account_id = carsId_;
            if (!storeLoanForm(s_, e, f, DebtStep::Ok))
                add(e);
            payCovers(f.description, e.monthly_payment * 12, start() + l.years_left - 1);
        }
    }

    void cards() {
        for (const GuideCard& c : a_.cards) {
            ScenarioEvent e = blank();
            CreditCardForm f;
            f.company = c.name.empty() ? "Card balance" : c.name;
            f.balance = fixed(c.balance);
            f.rate = fixed(c.rate);
            f.start_age = ageText(start());
            // The card runs to the plan's end; the payments checked in checkGuideAnswers exceed
            // the interest, so the balance falls.
            f.payoff_age = ageText(end());
            f.monthly_payments = fixed(c.monthly_payment);
            f.monthly_purchases = "0";
            if (!storeCreditCardForm(s_, e, f, DebtStep::Ok))
                add(e);
        }
    }

    void savingsDeposits() {
        // Each person saves until the year before their own stop age, on the plan clock, into the
        // kind's account, and the amounts follow inflation.
        for (Owner who : {Owner::You, Owner::Partner}) {
            if (who == Owner::Partner && !a_.partner)
                continue;
            const float stop = onPlanClock(a_, who, who == Owner::You ? a_.you.stop_work_age : a_.partner->stop_work_age);
            // Someone who has already stopped working adds no savings deposits.
            if (stop - 1 < start())
                continue;
            for (int k = 0; k < kSavingsKinds; ++k) {
                const GuideSavings& sv = a_.savings[static_cast<std::size_t>(k)];
                const float yearly = who == Owner::You ? sv.yearly_saving : sv.partner_yearly_saving;
                if (yearly <= 0)
                    continue;
                deposit(whose(a_, who) + " savings to " + kSavingsLabels[static_cast<std::size_t>(k)],
                        start(), stop - 1, yearly, true, false, savingsId_[static_cast<std::size_t>(k)]);
            }
        }
    }

    void income() {
        for (const GuideIncome& in : a_.income) {
            const float from = onPlanClock(a_, in.who, in.start_age);
            // An end age of 0 means the income lasts until the plan ends.
            const float to = in.end_age == 0 ? end() : onPlanClock(a_, in.who, in.end_age);
            // Today's money is carried to the first year by the plan's inflation; an amount that does not
            // follow inflation is what the first year pays.
            const float amount = in.with_inflation ? inflatedTo(a_, in.yearly, from) : in.yearly;
            // Example: 20000 of Social Security starting at your 67 while you are 62 with 2 %
            // inflation becomes 20000 × 1.02^5 ≈ 22081.62 in its first year. Income is paid into
            // cash.
            deposit(incomeName(a_, in), from, to, amount, in.with_inflation, in.taxed, cashId());
        }
    }

    void spending() {
        if (a_.spending <= 0)
            return;
        // Spending starts once the last person stops working, or today when both have already
        // stopped, and is inflated to that year.
        const float from = std::max(householdStopAge(a_), start());
        withdrawal("Spending in retirement", from, end(), inflatedTo(a_, a_.spending, from), false);
    }

    void goals() {
        for (const GuideGoal& g : a_.goals) {
            // A goal's age is on its owner's clock; it becomes a one-time withdrawal at that plan
            // age, inflated to that year.
            const float at = onPlanClock(a_, g.who, g.age);
            const std::string name = g.name.empty() ? "Goal" : g.name;
            // With a partner the description names whose age is meant, as in "Trip (Partner 70)";
            // alone it is just the goal's name.
            const std::string whose = a_.partner ? " (" + ownerName(a_, g.who) + " " + ageText(g.age) + ")" : "";
            withdrawal(name + whose, at, at, inflatedTo(a_, g.amount, at), true);
        }
    }

    // Required distributions from the tax-deferred accounts by the 2022 Uniform Lifetime table, from the
    // first required age: the table starts there, and its last divisor stands for the ages after it, as
    // the engine reads any table past its end.
    void distributions() {
        const int deferred = savingsId_[static_cast<std::size_t>(SavingsKind::TaxDeferred)];
        // Nothing is set up unless distributions are asked for and a tax-deferred account exists.
        if (!a_.mrd || deferred < 0)
            return;
        DistributionSettings& d = s_.distribution;
        // skip shifts the table so its entry 0 is the first required age. Entries that would run
        // past the table repeat its last divisor through the min below.
        const int skip = static_cast<int>(a_.mrd_start_age) - kUniformLifetimeStartAge;
        for (int k = 0; k < kMrdTableAges; ++k)
            d.mrd_table[0][static_cast<std::size_t>(k)] =
                kUniformLifetimeTable[static_cast<std::size_t>(std::min(k + skip, kMrdTableAges - 1))];
        d.mrd_start_age1 = static_cast<int32_t>(a_.mrd_start_age);
        d.mrd_name[0].set("Uniform 2022"); // short enough for the event's description to hold its sentence
        const int taxable = savingsId_[static_cast<std::size_t>(SavingsKind::Taxable)];
        // Distributions go to taxable investments when that account exists, else to cash.
        d.mrd_target_account_id = static_cast<int16_t>(taxable >= 0 ? taxable : cashId());
        s_.accounts.mrd_method = 1;
        const int index = s_.find_account(deferred);
        // The code is stored by the account's slot, found from its id through find_account and
        // then slotOf.
        d.mrd_code[static_cast<std::size_t>(s_.slotOf(index))] = 10;
        // Runs after the distribution settings are in place, so the system events are derived from
        // them.
        syncSystemEvents(s_);
    }

    void titles() {
        std::string who = ownerName(a_, Owner::You);
        if (a_.partner)
            who += " and " + ownerName(a_, Owner::Partner);
        // A title the report options hold whole, or none: a name is never cut short.
        const std::string title = "Retirement plan of " + who;
        // 39 characters is the longest title stored here; a longer one is left out rather than
        // shortened.
        if (title.size() > 39)
            return;
        s_.report_options.titles[0].set(title);
        s_.report_options.use_title[0] = 1;
    }
};

} // namespace

Scenario buildGuideScenario(const GuideAnswers& a) { return Builder(a).build(); }

const char* guideFieldExample(std::string_view path) {
    // Only the last path segment decides: "you.stop_work_age" and "mrd.start_age" end in "age",
    // while "loans[0].balance" gets the money example.
    const std::size_t dot = path.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
    if (last.ends_with("age") || last == "plan_until")
        return "such as 58";
    if (last == "years_left")
        return "such as 12";
    if (last == "rate" || last == "growth" || last == "inflation" || last == "tax")
        return "such as 4.5";
    return "such as 72,000";
}

// A blank field reads as 0, which the checks treat as "none" where that applies (an income's end
// age, a mortgage balance).
MaybeRefusal readGuideField(std::string_view text, const std::string& path, const std::string& label, float& out) {
    if (stripBlanks(text).empty()) {
        out = 0;
        return std::nullopt;
    }
    const std::optional<double> v = parseReal(text);
    // Values of magnitude 1e30 or more are refused, which also refuses infinity and NaN and keeps
    // the float cast finite.
    if (!v || !(std::fabs(*v) < 1e30)) {
        Refusal r = makeRefusal(label + " must be a number, " + guideFieldExample(path) + ".", kGuideCaption);
        r.path = path;
        return r;
    }
    out = static_cast<float>(*v);
    return std::nullopt;
}

// Only the listed parts are replaced; any other member of `into` keeps its value.
void adoptGuideScenario(Scenario& into, const Scenario& built) {
    into.header = built.header;
    into.events = built.events;
    into.event_count = built.event_count;
    into.accounts = built.accounts;
    into.groups = built.groups;
    into.report_options = built.report_options;
    into.distribution = built.distribution;
    into.budgets = built.budgets;
    into.recompute_summary();
    into.scenarioModified = true;
    into.resultsStale = true;
}

std::string guideMoney(float v) {
    // Rounds to whole units and drops the ".00", so 1234.6 shows as the money text of 1235 without
    // cents.
    std::string t = formatMoney(formatFixed(std::round(static_cast<double>(v)), 2));
    if (t.ends_with(".00"))
        t.resize(t.size() - 3);
    return t;
}

// Each savings account is matched to its kind by name and paired with the history of the chosen
// investment. Home and Cars never match, and neither does an account renamed away from its label.
std::vector<std::pair<int, ClassChoice>> guideAccountClasses(const GuideAnswers& a, const Scenario& s) {
    std::vector<std::pair<int, ClassChoice>> out;
    for (int i = 0; i < s.accountCount(); ++i) {
        const Account& acc = s.accounts.records[static_cast<std::size_t>(i)];
        for (int k = 0; k < kSavingsKinds; ++k)
            if (acc.name.str() == kSavingsLabels[static_cast<std::size_t>(k)])
                out.emplace_back(acc.account_id,
                                 investmentTerms(a.savings[static_cast<std::size_t>(k)].invested).history);
    }
    return out;
}

} // namespace ovalune
