/*
 * Tests how the guide turns a couple's answers into an outcome and a list of assumptions. The
 * first test runs the planned projection alone, with no returns table given. The second replays
 * history from the shipped returns table and checks that the spending and stop-work ages it names
 * really meet the 90 % target when the guide is run again with them. The helpers build the couple,
 * load the table, and reduce a guide run to its historical share.
 */
#include "core/guide/guide_outcome.h"

#include "core/analysis/plan_analysis.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ovalune;

namespace {

// Looks for the table in the data folder three directory levels above OVALUNE_TEST_DATA; a failed
// read gives an empty table, which the historical test's non-empty check then reports.
ReturnsTable shippedReturns() {
    RecordingPrompt prompt;
    const std::filesystem::path file =
        std::filesystem::path(OVALUNE_TEST_DATA).parent_path().parent_path().parent_path() / "data" / kReturnsFileName;
    std::optional<ReturnsTable> t = readReturnsTable(file, prompt);
    return t ? *t : ReturnsTable{};
}

// The shipped couple: 58 and 56, $535,000 saved, spending $72,000 a year from 62.
GuideAnswers couple() {
    GuideAnswers a;
    a.you = {"Sam", 58, 62, 95};
    a.partner = GuidePerson{"Pat", 56, 60, 95};
    a.savings[0].amount = 25000;
    a.savings[1].amount = 90000;
    a.savings[2].amount = 420000;
    a.home.value = 380000;
    a.home.mortgage = {140000, 4.5f, 12};
    a.spending = 72000;
    return a;
}

// Searches are off, so only the share of historical starts is computed; -1 stands for no outcome
// and fails every at-least-0.9 check.
double historicalShare(const GuideAnswers& a, const ReturnsTable& t) {
    GuideOutcomeOptions o;
    o.returns = &t;
    o.searches = false;
    RecordingPrompt prompt;
    const std::optional<GuideOutcome> out = answerGuide(a, o, prompt);
    return out ? out->share() : -1;
}

} // namespace

TEST(GuideOutcome, ThePlannedProjectionSaysWhetherTheMoneyLasts) {
    RecordingPrompt prompt;
    GuideAnswers a = couple();
    // Default options carry no returns table, so only the planned projection runs.
    std::optional<GuideOutcome> out = answerGuide(a, {}, prompt);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->lasts);
    EXPECT_GT(out->runs_out_age, 62);
    EXPECT_LT(out->runs_out_age, 97);
    EXPECT_FALSE(out->historical); // no table given: no historical figures, and none claimed
    ASSERT_EQ(out->sentences.size(), 1u);
    EXPECT_NE(out->sentences[0].find("the savings run out at your age"), std::string::npos);

    // At 12000 a year the savings last; the partner is two years younger, so Pat's 95 falls at
    // your 97.
    a.spending = 12000;
    out = answerGuide(a, {}, prompt);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->lasts);
    EXPECT_GT(out->savings_left, out->savings_left_today); // future money shown beside today's
    EXPECT_NE(out->sentences[0].find("the money lasts to age 97 (Pat 95)"), std::string::npos) << out->sentences[0];
    // Neither run may raise a question or warning through the prompt.
    EXPECT_TRUE(prompt.calls.empty());
}

// The spending and stop-work ages it names really reach the target, and a little more does not.
TEST(GuideOutcome, TheFiguresAtNinetyPercentHoldWhenRunAgain) {
    const ReturnsTable t = shippedReturns();
    ASSERT_FALSE(t.years.empty());
    const GuideAnswers a = couple();
    RecordingPrompt prompt;
    // With searches on, the outcome names the spending and the stop-work ages that reach the 0.9
    // share.
    const std::optional<GuideOutcome> out = answerGuide(a, GuideOutcomeOptions{&t, 0.9, 2, {}, true}, prompt);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->historical);
    EXPECT_EQ(out->first_year, 1928);
    // Every year from 1928 to the table's last year serves as a start year.
    EXPECT_EQ(out->start_years, out->last_year - out->first_year + 1);
    ASSERT_TRUE(out->spending_at_target);
    ASSERT_TRUE(out->earliest_stop_age);

    GuideAnswers spend = a;
    spend.spending = *out->spending_at_target;
    EXPECT_GE(historicalShare(spend, t), 0.9);
    // Spending 5 % more must fall below the target, so the named figure sits at the edge.
    spend.spending = *out->spending_at_target * 1.05f;
    EXPECT_LT(historicalShare(spend, t), 0.9);

    GuideAnswers stop = a;
    stop.you.stop_work_age = *out->earliest_stop_age;
    stop.partner->stop_work_age = *out->earliest_partner_stop_age;
    EXPECT_GE(historicalShare(stop, t), 0.9);
    // Stopping one year earlier, for both people, must miss the target.
    stop.you.stop_work_age -= 1;
    stop.partner->stop_work_age -= 1;
    EXPECT_LT(historicalShare(stop, t), 0.9);
}

TEST(GuideOutcome, EveryAssumptionIsListed) {
    GuideAnswers a = couple();
    // A fourth savings entry, invested in stocks, must get its own rate line.
    a.savings[3] = {10000, 0, 0, Investment::Stocks};
    a.inflation = 2.5f;
    const std::vector<std::string> list = guideAssumptions(a);
    auto has = [&](const std::string& text) {
        for (const std::string& line : list)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("The plan runs to your age 97 (Pat 95)"));
    // Inflation was typed, so it lacks the default mark that the untouched tax rate carries.
    EXPECT_TRUE(has("Inflation 2.5 % a year;")); // typed: not marked as the guide's default
    EXPECT_TRUE(has("Tax 15.0 % (the guide's default)"));
    EXPECT_TRUE(has("Cash, invested as cash: 3.0 % a year"));
    EXPECT_TRUE(has("Tax-deferred retirement, invested as 60 % stocks, 40 % bonds: 8.0 % a year"));
    EXPECT_TRUE(has("Tax-free retirement, invested as stocks: 9.5 % a year"));
    EXPECT_TRUE(has("random rates from -22.0 % to 45.0 %; history replays stocks"));
    EXPECT_TRUE(has("The home's value changes by 3.0 % a year (the guide's default)"));
    EXPECT_TRUE(has("from your age 73 (the guide's default), by the 2022 Uniform Lifetime table"));
}
