// Results that are no results: a calculator whose figures would be infinite, not a number, or wider than
// its fields refuses with a message saying why instead of showing "inf", "nan" or a cut-off figure.

#include "core/calculators/credit_card.h"
#include "core/calculators/rate_calculators.h"
#include "core/calculators/refinance.h"
#include "core/calculators/trade_off.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace ovalune {
namespace {

template <class R> MaybeRefusal refusalOf(const CalcOutcome<R>& out) { return out.refusal; }

TradeOffOptions nearFloatLimits() {
    TradeOffOptions o = defaultTradeOffOptions();
    o.fixed_amount = {3e38f, -3e38f, 0};
    o.income_per_period = {3e38f, 0, 0};
    o.periods = 10;
    return o;
}

TEST(CalculatorResults, ResultsThatAreNoResultsAreRefusedWithTheReason) {
    const auto dir = std::filesystem::temp_directory_path() / ("ovalune-calc-results-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A trade-off file holding numbers near a float's limit, as a hand-edited file might: fixed amounts
    // 3e38 and -3e38, an income of 3e38 per period, 10 periods.
    std::ofstream(dir / "tradeinf.dat") << "A\nB\nC\n0\n0\n0\n0\n0\n0\n3e38\n-3e38\n0\n3e38\n0\n0\n10\n0\n0\n";

    TaxInflationInputs thousandYears;
    thousandYears.amount = "1000";
    thousandYears.years = "1000";
    thousandYears.rate_of_return = "5";
    RefinanceInputs savingsRun;
    savingsRun.start_age = "30";
    savingsRun.amount = "100000000";
    savingsRun.rate = "7";
    savingsRun.years = "50";
    savingsRun.refinancing_age = "31";
    savingsRun.new_rate = "5";
    savingsRun.new_years = "50";
    savingsRun.savings_rate = "200";

    const struct {
        const char* what;
        std::function<MaybeRefusal()> run;
        std::string message;
    } cases[] = {
        {"trade-off amounts near a float's limit overflow to inf and nan",
         [] { return refusalOf(computeTradeOff(nearFloatLimits(), 0)); }, kResultTooLargeText},
        {"the same numbers read from tradeinf.dat",
         [&] { return refusalOf(computeTradeOff(readTradeOffOptions(dir), 15)); }, kResultTooLargeText},
        {"the trade-off graph of them", [&] { return writeTradeOffGraph(nearFloatLimits(), 0, dir); },
         kResultTooLargeText},
        {"a card whose payment never covers the interest",
         [] { return refusalOf(creditCardPayoffTool({"10000", "24", "100", "0"})); }, kCreditCardNeverPaidText},
        {"a card whose purchases outrun the payment",
         [] { return refusalOf(creditCardPayoffTool({"1000", "10", "100", "150"})); }, kCreditCardNeverPaidText},
        {"1000 years of taxes and inflation",
         [&] { return refusalOf(analyseTaxInflation(thousandYears)); }, kResultTooLargeText},
        {"100% inflation over 100 years",
         [] { return refusalOf(calculateInflation({"1", "101", "99999999", "100"})); }, kResultTooLargeText},
        {"savings at 200% for 50 years", [&] { return refusalOf(analyseRefinance(savingsRun)); },
         kResultTooLargeText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MaybeRefusal r = c.run();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(r->icon, Icon::Warning);
    }
    std::filesystem::remove_all(dir);
}

TEST(CalculatorResults, ACardThatIsPaidOffStillGivesItsFigures) {
    const auto out = creditCardPayoffTool({"5000", "18", "200", "0"});
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out.result.paid_off);
    EXPECT_GT(out.result.months, 24);
    EXPECT_LT(out.result.months, 36);
}

} // namespace
} // namespace ovalune
