// calc KIND --field value ...: the calculators of the Tools menu, one result per line.

#include "cli/cli.h"
#include "core/calculators/credit_card.h"
#include "core/calculators/mortgage_calculator.h"
#include "core/calculators/rate_calculators.h"
#include "core/calculators/refinance.h"
#include "core/calculators/trade_off.h"
#include "core/model/scenario.h"
#include "core/validation/number_text.h"

#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace ovalune::cli {
namespace {

struct Option {
    std::string name; // without the leading dashes
    std::string help;
    bool flag = false; // a check box or radio button: takes no value
};

// The options given on the command line, by name.
struct Given {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    bool has(const std::string& name) const { return values.count(name) != 0; }
    bool flag(const std::string& name) const { return flags.count(name) != 0; }
    // The typed text, or `fallback` (the dialog's remembered text) when the option is absent.
    std::string text(const std::string& name, const std::string& fallback = {}) const {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
};

struct Kind {
    std::string name;
    std::string title; // the dialog's caption
    std::vector<Option> options;
    std::function<int(Context&, const Given&)> run;
};

std::string trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

void printLines(const std::vector<ResultLine>& lines) {
    for (const ResultLine& l : lines)
        std::cout << l.label << ": " << trimmed(l.text) << '\n';
}

int refuse(Context& ctx, const Refusal& m) {
    showRefusal(m, ctx.prompt);
    return kExitFailure;
}

template <class R> bool refused(Context& ctx, const CalcOutcome<R>& out) {
    if (out.ok())
        return false;
    showRefusal(*out.refusal, ctx.prompt);
    return true;
}

// The calculators keep no inputs between runs of the command line; the dialogs' first-opening values
// stand in for what they would remember.
int runMortgage(Context& ctx, const Given& g) {
    const MortgageCalcInputs d;
    const MortgageCalcInputs in{g.text("amount", d.amount), g.text("down-payment", d.down_payment),
                                g.text("rate", d.rate), g.text("no-of-years", d.years)};
    const auto out = calculateMortgage(in);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(out.result.lines());
    return kExitOk;
}

int runAccelerated(Context& ctx, const Given& g) {
    const Scenario fresh;
    const AcceleratedInputs opening = acceleratedOpening(AcceleratedInputs{}, fresh.header);
    AcceleratedInputs in;
    in.loan_amount = g.text("loan-amount", opening.loan_amount);
    in.years = g.text("number-of-years", opening.years);
    in.years_left = g.text("years-left", opening.years_left);
    in.rate = g.text("rate", opening.rate);
    in.additional_payment = g.text("additional-monthly-payment", opening.additional_payment);
    in.investment_rate = g.text("investment-rate", opening.investment_rate);
    in.tax_rate = g.text("tax-rate", opening.tax_rate);
    in.inflation_rate = g.text("inflation-rate", opening.inflation_rate);
    const auto out = analyseAcceleratedPayment(in);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(out.result.lines());
    return kExitOk;
}

int runRefinance(Context& ctx, const Given& g) {
    RefinanceInputs in;
    in.start_age = g.text("start-age-of-mortgage");
    in.amount = g.text("amount");
    in.rate = g.text("rate");
    in.years = g.text("no-of-years");
    in.refinancing_age = g.text("age-at-refinancing");
    in.cash_out = g.text("cash-out", in.cash_out);
    in.cash_out_as_savings = g.flag("use-cash-out-as-savings");
    in.new_rate = g.text("refinanced-rate");
    in.new_years = g.text("refinanced-no-of-years");
    in.closing_costs = g.text("closing-costs", in.closing_costs);
    in.include_closing_costs = g.flag("include-closing-costs-in-mortgage");
    in.points = g.text("mortgage-points", in.points);
    in.include_points = g.flag("include-points-in-mortgage");
    in.tax_rate = g.text("effective-tax-rate", in.tax_rate);
    in.savings_rate = g.text("savings-rate", in.savings_rate);
    const auto out = analyseRefinance(in);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(out.result.lines());
    if (g.flag("details")) {
        for (std::size_t c = 0; c < kRefinanceColumns.size(); ++c)
            std::cout << (c ? "\t" : "") << kRefinanceColumns[c];
        std::cout << '\n';
        for (const RefinanceRow& row : out.result.rows) {
            std::cout << row.label();
            for (int c = 1; c <= 9; ++c)
                std::cout << '\t' << trimmed(row.cellText(c));
            std::cout << '\n';
        }
    }
    if (g.flag("graph"))
        if (auto m = writeRefinanceGraph(out.result, ctx.workdir))
            return refuse(ctx, *m);
    return kExitOk;
}

int runInflation(Context& ctx, const Given& g) {
    const InflationInputs d;
    const InflationInputs in{g.text("start-age", d.start_age), g.text("end-age", d.end_age),
                             g.text("start-age-amount", d.amount), g.text("inflation-rate", d.rate)};
    const auto out = calculateInflation(in);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(out.result.lines());
    return kExitOk;
}

int runEffective(Context& ctx, const Given& g) {
    EffectiveRateInputs in;
    in.nominal_rate = g.text("nominal-rate");
    int chosen = 0;
    const std::pair<const char*, Compounding> buttons[] = {{"daily", Compounding::Daily},
                                                           {"monthly", Compounding::Monthly},
                                                           {"quarterly", Compounding::Quarterly},
                                                           {"semiannually", Compounding::Semiannually}};
    for (const auto& [name, c] : buttons)
        if (g.flag(name)) {
            in.compounding = c;
            ++chosen;
        }
    if (g.has("other")) {
        in.compounding = Compounding::Other;
        in.other_count = g.text("other");
        ++chosen;
    }
    if (chosen > 1) {
        std::cerr << "ovalune-cli calc effective: choose one of --daily, --monthly, --quarterly, --semiannually, "
                     "--other\n";
        return kExitUsage;
    }
    const auto out = calculateEffectiveRate(in);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(out.result.lines());
    return kExitOk;
}

int runTaxInflation(Context& ctx, const Given& g) {
    TaxInflationInputs in;
    in.amount = g.text("amount-invested", in.amount);
    in.years = g.text("number-of-years-amount-is-invested", in.years);
    in.rate_of_return = g.text("effective-yearly-rate-of-return-on-investment", in.rate_of_return);
    in.tax_rate = g.text("rate-at-which-investment-is-taxed", in.tax_rate);
    in.inflation_rate = g.text("estimated-yearly-inflation-rate", in.inflation_rate);
    const auto out = analyseTaxInflation(in);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(out.result.lines());
    return kExitOk;
}

int runTradeOff(Context& ctx, const Given& g) {
    // Like the program, start from the inputs remembered in the working directory.
    TradeOffOptions o = readTradeOffOptions(ctx.workdir);
    for (int j = 0; j < kTradeOffOptions; ++j) {
        const auto i = static_cast<std::size_t>(j);
        const std::string n = std::to_string(j + 1);
        if (g.has("option-name-" + n))
            o.setName(j, g.text("option-name-" + n));
        auto number = [&](const std::string& name, float& field) {
            if (g.has(name + "-" + n))
                field = static_cast<float>(readReal(g.text(name + "-" + n)));
        };
        number("fixed-cost", o.fixed_cost[i]);
        number("cost-per-period", o.cost_per_period[i]);
        number("fixed-amount", o.fixed_amount[i]);
        number("income-per-period", o.income_per_period[i]);
    }
    // The dialog's spin box holds whole periods from 0 to 100.
    if (g.has("no-of-periods")) {
        const auto periods = wholeArgument("--no-of-periods", g.text("no-of-periods"), 0, 100);
        if (!periods)
            return kExitUsage;
        o.periods = static_cast<float>(*periods);
    }
    if (g.flag("use-initial-values-tax-rate"))
        o.use_tax_rate = 1.0f;
    if (g.flag("no-use-initial-values-tax-rate"))
        o.use_tax_rate = 0.0f;
    const float taxRate = static_cast<float>(readReal(g.text("tax-rate", formatFixed(Scenario().header.tax_rate, 2))));
    const auto out = computeTradeOff(o, taxRate);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(out.result.lines(o));
    if (g.flag("graph"))
        if (auto m = writeTradeOffGraph(o, taxRate, ctx.workdir))
            return refuse(ctx, *m);
    if (g.flag("save"))
        if (auto m = writeTradeOffOptions(o, ctx.workdir))
            return refuse(ctx, *m);
    return kExitOk;
}

int runCreditCard(Context& ctx, const Given& g) {
    const CreditCardFields d;
    const CreditCardFields in{g.text("balance", d.balance), g.text("rate", d.rate),
                              g.text("monthly-payments", d.monthly_payments),
                              g.text("monthly-purchases", d.monthly_purchases)};
    const auto out = creditCardPayoffTool(in);
    if (refused(ctx, out))
        return kExitFailure;
    printLines(creditCardPayoffLines(out.result));
    return kExitOk;
}

std::vector<Option> tradeOffOptions() {
    std::vector<Option> o;
    for (int j = 1; j <= kTradeOffOptions; ++j) {
        const std::string n = std::to_string(j);
        o.push_back({"option-name-" + n, "Option Name of option " + n});
        o.push_back({"fixed-cost-" + n, "Fixed Cost"});
        o.push_back({"cost-per-period-" + n, "Cost per Period"});
        o.push_back({"fixed-amount-" + n, "Fixed Amount"});
        o.push_back({"income-per-period-" + n, "Income per Period"});
    }
    o.push_back({"no-of-periods", "No of Periods"});
    o.push_back({"use-initial-values-tax-rate", "tick Use Initial Values Tax Rate", true});
    o.push_back({"no-use-initial-values-tax-rate", "clear Use Initial Values Tax Rate", true});
    o.push_back({"tax-rate", "the scenario's tax rate % (default 15.00)"});
    o.push_back({"graph", "write trade.tmp into the working directory", true});
    o.push_back({"save", "remember the inputs in tradeinf.dat (OK)", true});
    return o;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"mortgage",
         "Mortgage Calculator",
         {{"amount", "Amount"}, {"down-payment", "Down Payment"}, {"rate", "Rate %"}, {"no-of-years", "No Of Years"}},
         runMortgage},
        {"accelerated",
         "Accelerated Mortgage Payment Analysis",
         {{"loan-amount", "Loan Amount"},
          {"number-of-years", "Number of Years (default 30)"},
          {"years-left", "Years Left (default 30)"},
          {"rate", "Rate %"},
          {"additional-monthly-payment", "Additional Monthly Payment"},
          {"investment-rate", "investment rate % (default 5.00)"},
          {"tax-rate", "tax rate % (default 15.00)"},
          {"inflation-rate", "inflation rate % (default 4.00)"}},
         runAccelerated},
        {"refinance",
         "Refinance Analysis",
         {{"start-age-of-mortgage", "Start Age of Mortgage"},
          {"amount", "Amount of the existing mortgage"},
          {"rate", "Rate % of the existing mortgage"},
          {"no-of-years", "No of Years of the existing mortgage"},
          {"age-at-refinancing", "Age at Refinancing"},
          {"cash-out", "Cash Out (default 0)"},
          {"use-cash-out-as-savings", "tick Use Cash Out as savings", true},
          {"refinanced-rate", "Rate % of the refinanced mortgage"},
          {"refinanced-no-of-years", "No of Years of the refinanced mortgage"},
          {"closing-costs", "Closing Costs (default 0)"},
          {"include-closing-costs-in-mortgage", "tick Include closing costs in mortgage", true},
          {"mortgage-points", "Mortgage Points % (default 0)"},
          {"include-points-in-mortgage", "tick Include points in mortgage", true},
          {"effective-tax-rate", "Effective Tax Rate % (default 15.00)"},
          {"savings-rate", "Savings Rate % (default 5.00)"},
          {"details", "also print the schedule rows", true},
          {"graph", "write ref.tmp into the working directory", true}},
         runRefinance},
        {"inflation",
         "Inflation Calculator",
         {{"start-age", "Start Age"},
          {"end-age", "End Age"},
          {"start-age-amount", "Start Age Amount"},
          {"inflation-rate", "Inflation Rate %"}},
         runInflation},
        {"effective",
         "Calculate Effective Yearly Rate",
         {{"nominal-rate", "Nominal Rate %"},
          {"daily", "Interest Compounded Daily", true},
          {"monthly", "Interest Compounded Monthly", true},
          {"quarterly", "Interest Compounded Quarterly", true},
          {"semiannually", "Interest Compounded Semiannually", true},
          {"other", "Other - enter number of compoundings per year"}},
         runEffective},
        {"taxinf",
         "Taxes, Inflation and Your Investment",
         {{"amount-invested", "Amount invested"},
          {"number-of-years-amount-is-invested", "Number of years amount is invested (default 1)"},
          {"effective-yearly-rate-of-return-on-investment", "Effective yearly rate of return on investment %"},
          {"rate-at-which-investment-is-taxed", "Rate at which investment is taxed %"},
          {"estimated-yearly-inflation-rate", "Estimated yearly inflation rate % (default 0)"}},
         runTaxInflation},
        {"tradeoff", "Trade-Off Analysis", tradeOffOptions(), runTradeOff},
        {"creditcard",
         "Calculate Credit Card Debt Payoff",
         {{"balance", "Balance"},
          {"rate", "Rate %"},
          {"monthly-payments", "Monthly Payments"},
          {"monthly-purchases", "Monthly Purchases"}},
         runCreditCard},
    };
    return k;
}

void kindHelp(std::ostream& os, const Kind& k) {
    os << "usage: ovalune-cli calc " << k.name << " [options]   (" << k.title << ")\n";
    for (const Option& o : k.options)
        os << "  --" << o.name << (o.flag ? "" : " VALUE") << "   " << o.help << '\n';
}

void calcHelp(std::ostream& os) {
    os << "usage: ovalune-cli calc KIND [--FIELD VALUE ...]\n"
          "Prints one \"Label: text\" line per result. A value that is no number (\"abc\", \"12abc\", \"$5\",\n"
          "\"5%\"; grouping commas as in 1,000 are allowed) is a usage error (exit 1). An input the calculator\n"
          "refuses, or a result that would be infinite or too large to show, prints \"CAPTION: message\" on\n"
          "stderr and exits 2.\n\n";
    for (const Kind& k : kinds()) {
        kindHelp(os, k);
        os << '\n';
    }
}

int runCalc(Context& ctx, const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        calcHelp(args.empty() ? std::cerr : std::cout);
        return args.empty() ? kExitUsage : kExitOk;
    }
    const Kind* kind = nullptr;
    for (const Kind& k : kinds())
        if (k.name == args[0])
            kind = &k;
    if (!kind) {
        std::cerr << "ovalune-cli calc: unknown calculator '" << args[0] << "'\n";
        calcHelp(std::cerr);
        return kExitUsage;
    }
    Given given;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            kindHelp(std::cout, *kind);
            return kExitOk;
        }
        const Option* opt = nullptr;
        if (a.rfind("--", 0) == 0)
            for (const Option& o : kind->options)
                if (a.compare(2, std::string::npos, o.name) == 0)
                    opt = &o;
        if (!opt) {
            std::cerr << "ovalune-cli calc " << kind->name << ": unknown option '" << a << "'\n";
            kindHelp(std::cerr, *kind);
            return kExitUsage;
        }
        if (opt->flag) {
            given.flags.insert(opt->name);
            continue;
        }
        if (i + 1 >= args.size()) {
            std::cerr << "ovalune-cli calc " << kind->name << ": " << a << " needs a value\n";
            return kExitUsage;
        }
        // Every value but a name is a number as the dialog's field reads it; its range is the calculator's.
        if (!opt->name.starts_with("option-name-") && !numberArgument(a, args[i + 1]))
            return kExitUsage;
        given.values[opt->name] = args[++i];
    }
    return kind->run(ctx, given);
}

const bool reg = registerCommand(
    {"calc", "calc KIND [--FIELD VALUE ...]       a calculator: mortgage, accelerated, refinance, inflation, "
             "effective, taxinf, tradeoff, creditcard (calc --help)",
     runCalc});

} // namespace
} // namespace ovalune::cli
