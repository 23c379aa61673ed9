/*
 * Tests how a guide's answers become a scenario. Two builders give typical answers for one person
 * or for a couple. Each test either builds a Scenario with buildGuideScenario and checks its
 * events, accounts, distributions, projection and encoded bytes, or runs the checks and questions
 * that come before building: checkGuideAnswers refusals, guideDoubts questions and typed-field
 * reading. guideScenario joins these steps and speaks through a RecordingPrompt, so the tests can
 * count its prompt calls and set its answers. Events and accounts are looked up by their built
 * names, so those names are part of what is tested.
 */
#include "core/guide/guide_answers.h"

#include "core/engine/projection.h"
#include "core/model/scenario_check.h"
#include "core/model/scenario_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ovalune;

namespace {

// One person of 60 with some of everything a plan needs and nothing more.
GuideAnswers alone() {
    GuideAnswers a;
    // Name, age today, stop-work age and plan-until age; the built scenario runs from 60 to 90,
    // savings stop at 64 and spending starts at 65.
    a.you = {"Alex", 60, 65, 90};
    // savings[0] is the cash slot (its refusals use the path savings.cash), and savings[2] builds
    // the account and event named Tax-deferred retirement.
    a.savings[0].amount = 20000;
    a.savings[2].amount = 300000;
    a.savings[2].yearly_saving = 10000;
    a.spending = 40000;
    return a;
}

// The couple of the shipped example: 58 and 56.
GuideAnswers couple() {
    GuideAnswers a;
    // Pat is two years younger, so each of Pat's ages lands two later on Sam's clock: Pat's 60 is
    // 62, a pension at 65 starts at 67, and a plan until 95 ends at 97.
    a.you = {"Sam", 58, 62, 95};
    a.partner = GuidePerson{"Pat", 56, 60, 95};
    a.savings[0].amount = 25000;
    a.savings[1].amount = 90000;
    a.savings[2].amount = 420000;
    a.spending = 72000;
    return a;
}

// Linear scan returning the first event with that description, or nullptr, so callers can
// ASSERT_NE before they dereference it.
const ScenarioEvent* eventNamed(const Scenario& s, const std::string& description) {
    for (int i = 0; i < s.eventCount(); ++i)
        if (s.events[static_cast<std::size_t>(i)].description.str() == description)
            return &s.events[static_cast<std::size_t>(i)];
    return nullptr;
}

// Same scan over the account records, matched by name; nullptr also serves to check that an
// account was not built.
const Account* accountNamed(const Scenario& s, const std::string& name) {
    for (int i = 0; i < s.accountCount(); ++i)
        if (s.accounts.records[static_cast<std::size_t>(i)].name.str() == name)
            return &s.accounts.records[static_cast<std::size_t>(i)];
    return nullptr;
}

// Compounds today's money at 3 % a year. The power is taken in double and the product in float,
// e.g. grown(40000, 5) = 40000 x 1.159274 ≈ 46,370.96.
float grown(float amount, int years) { return amount * static_cast<float>(std::pow(1.03, years)); }

} // namespace

// Each case: answers, and what the scenario built from them must hold. Amounts in today's money reach
// a later age by 3 % inflation a year.
TEST(GuideAnswers, AnswersBecomeTheScenario) {
    // Answers come from a function, so each case builds a fresh copy; check then runs on the
    // scenario built from it.
    struct Case {
        const char* name;
        std::function<GuideAnswers()> answers;
        std::function<void(const Scenario&)> check;
    };
    const Case cases[] = {
        {"a person alone: savings until work stops, spending from then",
         alone,
         [](const Scenario& s) {
             EXPECT_EQ(s.header.start_age, 60);
             EXPECT_EQ(s.header.end_age, 90);
             // The yearly saving becomes a deposit from age 60 through 64, the last year before
             // work stops at 65.
             const ScenarioEvent* save = eventNamed(s, "Alex's savings to Tax-deferred retirement");
             ASSERT_NE(save, nullptr);
             EXPECT_EQ(save->kind, EventKind::Deposit);
             EXPECT_EQ(save->start_age, 60);
             EXPECT_EQ(save->end_age, 64);
             EXPECT_EQ(save->amount, 10000);
             EXPECT_EQ(save->inflate, 1);
             const ScenarioEvent* spend = eventNamed(s, "Spending in retirement");
             ASSERT_NE(spend, nullptr);
             EXPECT_EQ(spend->start_age, 65);
             EXPECT_EQ(spend->end_age, 90);
             // Spending is given in today's money and moved forward five years, from 60 to the
             // first retirement age, 65.
             EXPECT_NEAR(spend->amount, grown(40000, 5), 0.01);
             EXPECT_EQ(spend->inflate, 1);
             EXPECT_EQ(s.report_options.titles[0].str(), "Retirement plan of Alex");
         }},
        {"a couple stopping work in different years: the partner's ages on the first person's clock",
         [] {
             GuideAnswers a = couple();
             // Sam stops at 62 and Pat now at 65 on Sam's clock; spending starts at 65, the later
             // of the two, and so grows by 65 - 58 = 7 years.
             a.partner->stop_work_age = 63; // Sam's 65
             a.savings[2].partner_yearly_saving = 6000;
             return a;
         },
         [](const Scenario& s) {
             EXPECT_EQ(s.header.start_age, 58);
             EXPECT_EQ(s.header.end_age, 97); // Pat reaches 95 when Sam is 97
             const ScenarioEvent* save = eventNamed(s, "Pat's savings to Tax-deferred retirement");
             ASSERT_NE(save, nullptr);
             // Pat's savings end the year before Pat stops work, which is 64 on Sam's clock.
             EXPECT_EQ(save->end_age, 64);
             const ScenarioEvent* spend = eventNamed(s, "Spending in retirement");
             ASSERT_NE(spend, nullptr);
             EXPECT_EQ(spend->start_age, 65);
             EXPECT_NEAR(spend->amount, grown(72000, 7), 0.01);
         }},
        {"an existing mortgage: the balance owed, no down payment taken, the standard payment",
         [] {
             GuideAnswers a = couple();
             a.home.value = 380000;
             // Balance owed, rate in percent and years left, matching the paths
             // home.mortgage.balance, rate and years_left.
             a.home.mortgage = {140000, 4.5f, 12};
             return a;
         },
         [](const Scenario& s) {
             const ScenarioEvent* m = eventNamed(s, "Home mortgage");
             ASSERT_NE(m, nullptr);
             EXPECT_EQ(m->kind, EventKind::Mortgage);
             EXPECT_EQ(m->start_age, 58);
             // The gap between the event's two amounts is the balance owed, 140,000, not the
             // 380,000 value of the home.
             EXPECT_EQ(m->amount - m->amount2, 140000);
             EXPECT_EQ(m->account_id, 1); // the rest of the price is equity, not withdrawn
             EXPECT_EQ(m->years, 12);
             EXPECT_NEAR(m->monthly_payment, 1260.01, 0.01); // 140,000 at 0.375 % a month over 144 months
             const ScenarioEvent* pay = eventNamed(s, "Pay covers Home mortgage while working");
             ASSERT_NE(pay, nullptr);
             // Pay covers the mortgage until 61, the year before Sam stops work at 62, and each
             // year that cover is twelve monthly payments.
             EXPECT_EQ(pay->end_age, 61);
             EXPECT_FLOAT_EQ(pay->amount, m->monthly_payment * 12);
             EXPECT_EQ(accountNamed(s, "Home"), nullptr); // the home is the mortgage's property
         }},
        {"a pension with inflation, given in today's money",
         [] {
             GuideAnswers a = couple();
             // A pension owned by the partner with no name of its own, 20,000 a year from Pat's
             // 65, with inflation and taxed; the built name becomes "Pat's pension".
             a.income.push_back({IncomeKind::Pension, Owner::Partner, "", 20000, 65, 0, true, true});
             return a;
         },
         [](const Scenario& s) {
             const ScenarioEvent* p = eventNamed(s, "Pat's pension");
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->kind, EventKind::Deposit);
             EXPECT_EQ(p->start_age, 67);
             EXPECT_EQ(p->end_age, 97);
             // Pat's 65 is Sam's 67, so today's 20,000 grows for 67 - 58 = 9 years.
             EXPECT_NEAR(p->amount, grown(20000, 9), 0.01);
             EXPECT_EQ(p->inflate, 1);
             EXPECT_EQ(p->option, 1); // taxed
         }},
        {"a pension without inflation pays the same amount every year",
         [] {
             GuideAnswers a = couple();
             // Without inflation the amount stays as typed and neither the inflate flag nor the
             // adjust rate is set; a given name is put after the owner's name.
             a.income.push_back({IncomeKind::Pension, Owner::You, "Railway pension", 15000, 65, 0, false, true});
             return a;
         },
         [](const Scenario& s) {
             const ScenarioEvent* p = eventNamed(s, "Sam's Railway pension");
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->start_age, 65);
             EXPECT_EQ(p->amount, 15000);
             EXPECT_EQ(p->inflate, 0);
             EXPECT_EQ(p->adjust_rate, 0);
         }},
        {"a one-off goal at the partner's age",
         [] {
             GuideAnswers a = couple();
             // A one-off goal at Pat's age 60: it is Sam's 62 and grows four years, and its
             // description gets the owner and age added in brackets.
             a.goals.push_back({"Help for Robin", Owner::Partner, 60, 30000});
             return a;
         },
         [](const Scenario& s) {
             const ScenarioEvent* g = eventNamed(s, "Help for Robin (Pat 60)");
             ASSERT_NE(g, nullptr);
             EXPECT_EQ(g->kind, EventKind::Withdrawal);
             EXPECT_EQ(g->one_time, 1);
             EXPECT_EQ(g->start_age, 62);
             EXPECT_NEAR(g->amount, grown(30000, 4), 0.01);
         }},
        {"required distributions by the 2022 table from 73, into taxable investments",
         couple,
         [](const Scenario& s) {
             EXPECT_EQ(s.distribution.mrd_start_age1, 73);
             // The first divisor of the table, for age 73, is 26.5; the code expected for the
             // deferred account's slot is 10, as the builder sets it.
             EXPECT_FLOAT_EQ(s.distribution.mrd_table[0][0], 26.5f); // the table's divisor at 73
             const Account* deferred = accountNamed(s, "Tax-deferred retirement");
             ASSERT_NE(deferred, nullptr);
             EXPECT_EQ(s.distribution.mrd_code[static_cast<std::size_t>(deferred->slot)], 10);
             EXPECT_EQ(s.distribution.mrd_target_account_id, accountNamed(s, "Taxable investments")->account_id);
             bool event = false;
             for (int i = 0; i < s.eventCount(); ++i)
                 event = event || (s.events[static_cast<std::size_t>(i)].kind == EventKind::Mrd &&
                                   s.events[static_cast<std::size_t>(i)].start_age == 73);
             EXPECT_TRUE(event);
         }},
    };
    // Every case must pass checkGuideAnswers first; the streamed message is only evaluated when
    // the assertion fails, which is when a refusal exists to dereference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuideAnswers a = c.answers();
        ASSERT_FALSE(checkGuideAnswers(a)) << checkGuideAnswers(a)->message;
        const Scenario s = buildGuideScenario(a);
        // A built scenario must also pass the scenario value checks; on failure the path of the
        // refused field is printed.
        EXPECT_FALSE(checkScenarioValues(s)) << checkScenarioValues(s)->path;
        c.check(s);
    }
}

// The documented table: the planned rate is 1928-2024's compound return of the class rounded down to a
// half point, the random range has the class's mean and spread.
TEST(GuideAnswers, EveryInvestmentChoiceSetsItsRateRangeAndClass) {
    // A planned rate, the low and high ends of the random range in percent, and the text of the
    // history class this choice maps to.
    struct Row {
        Investment choice;
        float rate, min, max;
        const char* history;
    };
    const Row rows[] = {
        {Investment::Cash, 3.0f, 0, 6, "bills"},      {Investment::Bonds, 4.5f, -9, 18, "bonds"},
        {Investment::Mix40, 7.0f, -8, 23, "mix:40"},  {Investment::Mix60, 8.0f, -12, 30, "mix:60"},
        {Investment::Mix80, 9.0f, -17, 38, "mix:80"}, {Investment::Stocks, 9.5f, -22, 45, "stocks"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(investmentTerms(r.choice).key);
        GuideAnswers a = alone();
        // Only the tax-free slot changes: 50,000, no yearly savings and the investment choice
        // under test.
        a.savings[3] = {50000, 0, 0, r.choice};
        const Scenario s = buildGuideScenario(a);
        const Account* acc = accountNamed(s, "Tax-free retirement");
        ASSERT_NE(acc, nullptr);
        EXPECT_EQ(acc->kind, static_cast<int16_t>(AccountKind::TaxFreeSavings));
        EXPECT_EQ(acc->initial_rate, r.rate);
        EXPECT_EQ(acc->random_min_rate, r.min);
        EXPECT_EQ(acc->random_max_rate, r.max);
        std::string history;
        // guideAccountClasses pairs account ids with classes; only the tax-free account's class is
        // kept, and if none matches the text stays empty and the check fails.
        for (const auto& [id, c] : guideAccountClasses(a, s))
            if (id == acc->account_id)
                history = classChoiceText(c);
        EXPECT_EQ(history, r.history);
    }
}

TEST(GuideAnswers, RefusalsNameTheirField) {
    struct Case {
        const char* path;
        std::function<void(GuideAnswers&)> change;
        const char* says;
    };
    // Each case starts from couple() and breaks one field. Expected are the refusal's path and a
    // part of its message, which often quotes the limit, such as Pat's age 56 for an income
    // starting at Pat's 54.
    const Case cases[] = {
        {"you.age", [](GuideAnswers& a) { a.you.age = 17; }, "Your age must be from 18 to 100."},
        {"you.age", [](GuideAnswers& a) { a.you.age = 58.5f; }, "Your age must be a whole number of years."},
        {"you.stop_work_age", [](GuideAnswers& a) { a.you.stop_work_age = 55; }, "is before your age today (58)"},
        {"partner.plan_until", [](GuideAnswers& a) { a.partner->plan_until = 50; }, "Pat's plan-until age must be"},
        {"income[0].start_age",
         [](GuideAnswers& a) { a.income.push_back({IncomeKind::Pension, Owner::Partner, "", 9000, 54, 0, true, true}); },
         "is before Pat's age today (56)"},
        {"income[0].who",
         [](GuideAnswers& a) {
             // With no partner, an income owned by the partner is refused on its who field rather
             // than being given to the first person.
             a.partner.reset();
             a.income.push_back({IncomeKind::SocialSecurity, Owner::Partner, "", 20000, 67, 0, true, true});
         },
         "the plan has no partner"},
        {"home.mortgage.balance",
         [](GuideAnswers& a) {
             a.home.value = 100000;
             a.home.mortgage = {140000, 4.5f, 12};
         },
         "is above the home's value"},
        {"home.mortgage.rate",
         [](GuideAnswers& a) {
             a.home.value = 300000;
             a.home.mortgage = {140000, 0.5f, 12};
         },
         "The mortgage rate must be from 1 % to 30 %."},
        {"savings.cash.amount", [](GuideAnswers& a) { a.savings[0].amount = -5; }, "Cash: amount must be from $0"},
        {"cards[0].monthly_payment",
         [](GuideAnswers& a) { a.cards.push_back({"Visa", 5000, 24, 50}); },
         "more than a month's interest ($98.63)"},
        {"goals[0].age", [](GuideAnswers& a) { a.goals.push_back({"Car", Owner::You, 120, 30000}); },
         "is after the plan's end (95)"},
        {"rates.inflation", [](GuideAnswers& a) { a.inflation = 30; }, "The inflation rate must be from 0 % to 15 %."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GuideAnswers a = couple();
        c.change(a);
        const MaybeRefusal r = checkGuideAnswers(a);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->path, c.path);
        EXPECT_NE(r->message.find(c.says), std::string::npos) << r->message;
        // A refused answer also makes guideScenario return nothing, after exactly one prompt that
        // shows the same message.
        RecordingPrompt prompt;
        EXPECT_FALSE(guideScenario(a, prompt));
        ASSERT_EQ(prompt.calls.size(), 1u);
        EXPECT_EQ(prompt.calls[0].text, r->message);
    }
}

// A yearly amount that looks like a month's is asked about once, and never multiplied behind the
// person's back: No sends them back to the field, Yes keeps the amount as typed.
TEST(GuideAnswers, AMonthlyLookingAmountIsAskedAboutOnce) {
    GuideAnswers a = couple();
    // Both amounts are small enough to look monthly; 2,400 x 12 = 28,800 is the yearly figure the
    // question offers.
    a.spending = 6000;
    a.income.push_back({IncomeKind::SocialSecurity, Owner::You, "", 2400, 67, 0, true, true});
    const std::vector<GuideDoubt> doubts = guideDoubts(a);
    ASSERT_EQ(doubts.size(), 2u);
    EXPECT_EQ(doubts[0].path, "spending");
    EXPECT_NE(doubts[0].question.find("Is $6,000 what you spend in a whole year?"), std::string::npos);
    EXPECT_EQ(doubts[1].path, "income[0].yearly");
    EXPECT_NE(doubts[1].question.find("$2,400 a month would be $28,800 a year"), std::string::npos);

    // A No to the first question ends the run with no scenario.
    RecordingPrompt no;
    no.setNextAnswer(Answer::No);
    EXPECT_FALSE(guideScenario(a, no));

    RecordingPrompt yes;
    // With Yes as the fallback both doubts are asked, and spending is kept at 6,000, grown four
    // years to Sam's stop age of 62.
    yes.fallback = Answer::Yes;
    const std::optional<Scenario> s = guideScenario(a, yes);
    ASSERT_TRUE(s);
    EXPECT_EQ(yes.calls.size(), 2u);
    EXPECT_NEAR(eventNamed(*s, "Spending in retirement")->amount, grown(6000, 4), 0.01);

    // Paths listed as confirmed are not asked about again.
    a.confirmed = {"spending", "income[0].yearly"};
    EXPECT_TRUE(guideDoubts(a).empty());
}

// The plan owes the mortgage balance from the first age and pays it down by the schedule of that
// balance alone; savings lose no down payment.
TEST(GuideAnswers, AnExistingMortgageOwesItsBalanceFromTheStart) {
    GuideAnswers a = couple();
    a.home.value = 380000;
    a.home.mortgage = {140000, 4.5f, 12};
    Scenario s = buildGuideScenario(a);
    ProjectionRun run;
    RecordingPrompt prompt;
    RunOptions o;
    o.numbers_only = true;
    o.prompt = &prompt;
    // numbers_only with a recording prompt runs the projection without display; a result of 1 is
    // what a finished run is expected to give here.
    ASSERT_EQ(run.runProjection(s, o), 1);
    const ProjectionResults& r = run.results();
    // A year of payments on 140,000 at 4.5 % repays 9,004.44 of principal (the standard schedule).
    EXPECT_NEAR(r.debt_by_age[59], 140000 - 9004.44, 1.0);
    // Twelve years left from age 58 clear the balance by 70.
    EXPECT_NEAR(r.debt_by_age[70], 0, 1.0);
    // Assets and home equity together are the home's 380,000 after one year at 3 %.
    EXPECT_NEAR(r.assets_by_age[59] + r.equity_by_age[59], 380000 * 1.03, 1.0);
    // While both work, pay covers the payment: cash only grows by its interest, less its tax.
    EXPECT_NEAR(r.investment_by_age[59], 25000 * 1.03 + 90000 * 1.08 - (750 + 7200) * 0.15, 1.0);
}

TEST(GuideAnswers, TheSameAnswersGiveTheSameBytes) {
    // Answers with one of each kind of item: mortgage, loan, card, pension and goal. Two builds
    // must encode to the same bytes and pass the value checks.
    GuideAnswers a = couple();
    a.home.value = 380000;
    a.home.mortgage = {140000, 4.5f, 12};
    a.loans.push_back({"Car loan", 18000, 6.9f, 4});
    a.cards.push_back({"Visa", 3000, 22, 150});
    a.income.push_back({IncomeKind::Pension, Owner::Partner, "", 20000, 65, 0, true, true});
    a.goals.push_back({"New car", Owner::You, 70, 35000});
    const std::vector<uint8_t> first = encodeScenarioFile(buildGuideScenario(a));
    const std::vector<uint8_t> second = encodeScenarioFile(buildGuideScenario(a));
    EXPECT_EQ(first, second);
    EXPECT_FALSE(checkScenarioValues(buildGuideScenario(a)));
}

// What the wizard's fields read: a blank is none, grouping commas are allowed, and anything else is
// refused with the field's name instead of being read as 0.
TEST(GuideAnswers, TypedFieldsAreNumbersOrRefused) {
    struct Case {
        const char* typed;
        bool ok;
        float value;
    };
    // Blanks read as 0 without a refusal and grouping commas are dropped; a suffix, a currency
    // sign or a unit is refused, not read as a partial number.
    const Case cases[] = {{"", true, 0}, {"  ", true, 0}, {"72,000", true, 72000}, {"4.5", true, 4.5f},
                          {"72k", false, 0}, {"$72000", false, 0}, {"6000/month", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // v starts at -1, so a blank that reads as none must still write 0 into it.
        float v = -1;
        const MaybeRefusal r = readGuideField(c.typed, "spending", "Yearly spending", v);
        EXPECT_EQ(!r, c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        } else {
            EXPECT_EQ(r->path, "spending");
            EXPECT_EQ(r->message, "Yearly spending must be a number, such as 72,000.");
        }
    }
    // The example fits what the field holds: a person asked for an age is not shown an amount.
    const std::pair<const char*, const char*> examples[] = {
        {"you.age", "such as 58"},          {"partner.stop_work_age", "such as 58"},
        {"you.plan_until", "such as 58"},   {"home.mortgage.years_left", "such as 12"},
        {"home.mortgage.rate", "such as 4.5"}, {"rates.inflation", "such as 4.5"},
        {"savings.cash.amount", "such as 72,000"}, {"spending", "such as 72,000"}};
    for (const auto& [path, example] : examples)
        EXPECT_STREQ(guideFieldExample(path), example) << path;
}
