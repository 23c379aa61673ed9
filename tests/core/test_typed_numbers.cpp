// What people mistype into the number fields of the editors and calculators: every form refuses text
// that is no number with the field's own message and names the field, exactly as it refuses a number out
// of range; whole-year fields refuse a fraction the same way. Nothing typed is stored or used as 0.

#include "core/calculators/credit_card.h"
#include "core/calculators/debt_events.h"
#include "core/calculators/mortgage_calculator.h"
#include "core/calculators/rate_calculators.h"
#include "core/calculators/refinance.h"
#include "core/calculators/trade_off.h"
#include "core/model/account_rules.h"
#include "core/model/budget_rules.h"
#include "core/model/cash_flow_forms.h"
#include "core/model/settings_forms.h"
#include "core/output/schedule_rules.h"
#include "core/validation/number_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovalune {
namespace {

// Stores a valid form with one field replaced by `typed`; the refusal, or nothing when stored.
using Store = std::function<MaybeRefusal(const std::string& typed)>;

template <class R> MaybeRefusal refusalOf(const CalcOutcome<R>& out) { return out.refusal; }

constexpr int kNoField = Refusal::kNoField;

struct FieldCase {
    const char* what;
    Store store;
    const char* good;     // a value the field takes, so the refusal below is about the typed text
    std::string message;  // the field's range message
    int field;            // the field the cursor goes to
    bool whole = false;   // a count of whole years: a fraction is refused too
    bool blankIsUnused = false; // an empty field stands for a row not filled in, and is taken
};

InitialValuesForm initialValues() {
    InitialValuesForm f;
    f.start_age = "60";
    f.end_age = "90";
    f.birth_month = "3";
    f.birth_day = "5";
    f.tax_rate = "20";
    f.inflation_rate = "3";
    return f;
}

AccountForm account() {
    AccountForm f;
    f.name = "Brokerage";
    f.amount = "2500";
    f.rate = "6";
    f.random_min = "-3";
    f.random_max = "12";
    f.access_order = "1";
    f.penalty_rate = "10";
    f.penalty_age = "59.5";
    f.kind = static_cast<int16_t>(AccountKind::InvestmentSavings);
    return f;
}

WithdrawalForm withdrawal() {
    WithdrawalForm f;
    f.description = "Car";
    f.start_age = "65";
    f.end_age = "70";
    f.amount = "1000";
    f.apply_rate = "2";
    f.minimum_smart = "0";
    return f;
}

MortgageForm mortgage() {
    MortgageForm f;
    f.description = "House";
    f.start_age = "40";
    f.payoff_age = "70";
    f.amount = "200000";
    f.down_payment = "20000";
    f.rate = "6";
    f.years = "30";
    f.appreciation_rate = "3";
    f.sell_age = "0";
    f.closing_costs = "0";
    f.selling_pct = "6";
    f.taxes = "2000";
    f.accel_payment = "0";
    return f;
}

RefinanceInputs refinance() {
    RefinanceInputs in;
    in.start_age = "40";
    in.amount = "200000";
    in.rate = "7";
    in.years = "30";
    in.refinancing_age = "45";
    in.new_rate = "5";
    in.new_years = "30";
    return in;
}

template <class Form> Store formStore(Form base, std::string Form::*field, std::function<MaybeRefusal(const Form&)> store) {
    return [=](const std::string& typed) {
        Form f = base;
        f.*field = typed;
        return store(f);
    };
}

std::vector<FieldCase> fieldCases() {
    const Date today{2026, 6, 1};
    auto initial = [today](const InitialValuesForm& f) {
        ScenarioHeader h;
        return storeInitialValues(h, f, today);
    };
    auto storeAccount = [](const AccountForm& f) {
        Scenario s;
        s.accounts.records[0].name.set("Old");
        s.addAccountId();
        return storeAccountForm(s, 0, f, true);
    };
    auto storeWithdrawalForm = [](const WithdrawalForm& f) {
        const Scenario s;
        ScenarioEvent e;
        return storeWithdrawal(s, e, f);
    };
    auto storeMortgage = [](const MortgageForm& f) {
        const Scenario s;
        ScenarioEvent e;
        return storeMortgageForm(s, e, f, DebtStep::Calculate);
    };
    auto budgetItem = [](const BudgetItemForm& f) {
        Budget b;
        return enterBudgetItem(b, f).refusal;
    };
    BudgetItemForm item;
    item.name = "Food";
    item.amount = "300";
    item.inflation = "2";
    auto lifeTable = [](const std::string& typed) {
        LifeTableForm f;
        f.name = "Uniform";
        f.start_age = "72";
        for (int i = 0; i < kMrdTableAges; ++i)
            f.divisors[static_cast<std::size_t>(i)] = std::to_string(27.4f - static_cast<float>(i) * 0.7f);
        f.divisors[3] = typed;
        DistributionSettings d;
        return storeLifeTable(d, 1, f).refusal;
    };
    auto inflation = [](const InflationInputs& in) { return refusalOf(calculateInflation(in)); };
    auto taxInflation = [](const TaxInflationInputs& in) { return refusalOf(analyseTaxInflation(in)); };
    auto mortgageCalc = [](const MortgageCalcInputs& in) { return refusalOf(calculateMortgage(in)); };
    auto accelerated = [](const AcceleratedInputs& in) { return refusalOf(analyseAcceleratedPayment(in)); };
    auto refinanceAnalysis = [](const RefinanceInputs& in) { return refusalOf(analyseRefinance(in)); };
    auto creditCard = [](const CreditCardFields& in) { return refusalOf(creditCardPayoffTool(in)); };
    const InflationInputs inflationIn{"40", "50", "1000", "3"};
    TaxInflationInputs taxIn;
    taxIn.amount = "1000";
    taxIn.years = "10";
    taxIn.rate_of_return = "5";
    taxIn.tax_rate = "20";
    AcceleratedInputs accel;
    accel.loan_amount = "100000";
    accel.rate = "6";
    accel.tax_rate = "15";
    accel.inflation_rate = "3";
    const CreditCardFields card{"5000", "18", "200", "0"};
    const std::string amountText(validationText(2));
    const int settingsTax = static_cast<int>(SettingsField::TaxRate);
    InitialValuesForm withBirthday = initialValues();
    withBirthday.use_birthday = true;

    return {
        {"Initial Values tax rate", formStore<InitialValuesForm>(initialValues(), &InitialValuesForm::tax_rate, initial),
         "25", std::string(validationText(4)), settingsTax},
        {"Initial Values birth month (birthday in use)",
         formStore<InitialValuesForm>(withBirthday, &InitialValuesForm::birth_month, initial),
         "12", std::string(validationText(9)), static_cast<int>(SettingsField::BirthMonth), true},
        {"account amount", formStore<AccountForm>(account(), &AccountForm::amount, storeAccount), "1,000",
         "This amount must be greater than -100000000.00 and less than 100000000.00.",
         static_cast<int>(AccountField::Amount)},
        {"withdrawal amount", formStore<WithdrawalForm>(withdrawal(), &WithdrawalForm::amount, storeWithdrawalForm),
         "1,500.50", amountText, static_cast<int>(EventField::Amount)},
        {"withdrawal smart minimum", formStore<WithdrawalForm>(withdrawal(), &WithdrawalForm::minimum_smart,
                                                               storeWithdrawalForm),
         "10", kNotANumberText, static_cast<int>(EventField::MinimumSmart)},
        {"mortgage years", formStore<MortgageForm>(mortgage(), &MortgageForm::years, storeMortgage), "15",
         std::string(validationText(5)), static_cast<int>(DebtField::Years), true},
        {"mortgage accelerated payment", formStore<MortgageForm>(mortgage(), &MortgageForm::accel_payment, storeMortgage),
         "100", kAccelPaymentText, static_cast<int>(DebtField::AccelPayment)},
        {"budget item amount", formStore<BudgetItemForm>(item, &BudgetItemForm::amount, budgetItem), "1,200",
         kNotANumberText, static_cast<int>(BudgetField::ItemAmount)},
        {"budget item inflation", formStore<BudgetItemForm>(item, &BudgetItemForm::inflation, budgetItem), "3",
         kNotANumberText, static_cast<int>(BudgetField::ItemInflation)},
        {"life-expectancy divisor", lifeTable, "25.0", "This amount must be greater than 0.00 and less than 50.00.",
         static_cast<int>(SettingsField::FirstDivisor) + 3, false, true},
        {"go to age", [](const std::string& t) {
             const GoToEntry e = readGoToAge(t);
             return e.ok ? MaybeRefusal() : MaybeRefusal(e.refusal);
         }, "65",
         std::string(validationText(7)), kNoField},
        {"inflation calculator rate", formStore<InflationInputs>(inflationIn, &InflationInputs::rate, inflation), "3",
         "Inflation Rate must be a value from -100 - 100.", kNoField},
        {"taxes/inflation years", formStore<TaxInflationInputs>(taxIn, &TaxInflationInputs::years, taxInflation), "3",
         "The number of years be greater than 0.", kNoField, true},
        {"taxes/inflation tax rate", formStore<TaxInflationInputs>(taxIn, &TaxInflationInputs::tax_rate, taxInflation),
         "30", kNotANumberText, kNoField},
        {"mortgage calculator years",
         formStore<MortgageCalcInputs>({"100000", "0", "6", "30"}, &MortgageCalcInputs::years, mortgageCalc), "2",
         std::string(validationText(5)), kNoField, true},
        {"mortgage calculator down payment",
         formStore<MortgageCalcInputs>({"100000", "0", "6", "30"}, &MortgageCalcInputs::down_payment, mortgageCalc),
         "10,000", amountText, kNoField},
        {"accelerated years", formStore<AcceleratedInputs>(accel, &AcceleratedInputs::years, accelerated), "30",
         "The number of years must be greater than 0 and less than 50.", kNoField, true},
        {"refinance closing costs",
         formStore<RefinanceInputs>(refinance(), &RefinanceInputs::closing_costs, refinanceAnalysis), "2,000",
         amountText, kNoField},
        {"refinance new years", formStore<RefinanceInputs>(refinance(), &RefinanceInputs::new_years, refinanceAnalysis),
         "15", "The number of years be greater than 0.", kNoField, true},
        {"credit card payments",
         formStore<CreditCardFields>(card, &CreditCardFields::monthly_payments, creditCard), "250", amountText,
         kNoField},
        {"trade-off number", [](const std::string& t) { return checkTradeOffNumber(t); }, "-1,000.5",
         kNotANumberText, kNoField},
    };
}

TEST(TypedNumbers, EveryFieldRefusesTextThatIsNoNumberWithItsOwnMessage) {
    // Letters, a number with something after it, a blank field, a misplaced grouping comma, currency and
    // percent signs, and words a conversion might take for a number.
    const char* const notNumbers[] = {"abc", "12abc", "", "   ", "1,00", "$5", "5%", "nan", "0x10", "1e"};
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.store(c.good).has_value()) << c.good;
        std::vector<std::string> typed;
        for (const char* t : notNumbers)
            if (!c.blankIsUnused || std::string(t).find_first_not_of(' ') != std::string::npos)
                typed.push_back(t);
        if (c.blankIsUnused) {
            EXPECT_FALSE(c.store("").has_value());
        }
        if (c.whole)
            typed.push_back("2.5");
        for (const std::string& t : typed) {
            SCOPED_TRACE("typed \"" + t + "\"");
            const MaybeRefusal r = c.store(t);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->message, c.message);
            if (c.field != kNoField) {
                EXPECT_EQ(r->field, c.field);
            }
        }
    }
}

TEST(TypedNumbers, TheFieldsReadTheWholeText) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1000", 1000},      {" -12.5 ", -12.5},   {"+3", 3},           {"1,000", 1000},   {"12,345,678.9", 12345678.9},
        {".5", 0.5},         {"5.", 5},            {"1e3", 1000},       {"0", 0},          {"-0.0", 0},
        {"1,00", {}},        {"1,0000", {}},       {",100", {}},        {"1,,000", {}},    {"1000,", {}},
        {"1.000,5", {}},     {"abc", {}},          {"12abc", {}},       {"", {}},          {".", {}},
        {"$5", {}},          {"5%", {}},           {"inf", {}},         {"- 5", {}},       {"1e+", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseReal(c.text), c.value);
    }
    EXPECT_EQ(readWhole("30"), 30);
    EXPECT_EQ(readWhole("30.0"), 30);
    EXPECT_EQ(readWhole("2.5"), std::nullopt);
    EXPECT_EQ(readTruncated("65.9"), 65);
    EXPECT_EQ(readTruncated("abc"), std::nullopt);
}

} // namespace
} // namespace ovalune
