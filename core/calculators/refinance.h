#pragma once
// The refinance analysis: keeping a mortgage against refinancing it, compared year by year on the same
// monthly budget (the larger of the two payments), with the months it takes the refinancing to pay for
// itself, the chart file for the external chart program and the refinanced mortgage as a new event.

#include "core/calculators/calc_common.h"
#include "core/model/scenario.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ovalune {

struct RefinanceInputs {
    // The existing mortgage.
    std::string start_age; // whole years
    std::string amount;
    std::string rate;
    std::string years;
    // The refinanced mortgage.
    std::string refinancing_age;
    // The optional costs start at "0" rather than blank: a blank field is no number and is refused.
    std::string cash_out = "0";
    bool cash_out_as_savings = false;
    std::string new_rate;
    std::string new_years;
    std::string closing_costs = "0";
    bool include_closing_costs = false;
    std::string points = "0"; // percent of the refinanced amount
    bool include_points = false;
    // The comparison.
    std::string tax_rate = "15.00";
    std::string savings_rate = "5.00";
};

// The existing mortgage's fields as the analysis shows them for a mortgage event being edited:
// its start age, its amount less its down payment, its rate and its term; the rest stay as remembered.
RefinanceInputs refinanceInputsFor(const ScenarioEvent& mortgage, RefinanceInputs remembered);

// The ten columns of the schedule window.
inline constexpr std::array<const char*, 10> kRefinanceColumns = {
    "Age",          "Net Worth",  "Savings",   "Equity",           "+Diff. in Mon. Pay.",
    "+Principal",   "-Interest",  "+Tax Savings", "+Savings Interest", "-Tax on Interest"};

struct RefinanceRow {
    int age = 0;
    bool refinanced = false;        // "R" row, else "O"
    std::array<float, 9> values{}; // the nine number columns, in column order
    std::string label() const;      // "%3d O" / "%3d R"
    std::string cellText(int column) const; // column 1..9, "%16.2f"
};

struct RefinanceGraphPoint {
    int month = 0; // months since the refinancing
    float existing_net_worth = 0;
    float refinanced_net_worth = 0;
};

struct RefinanceResult {
    float refinanced_amount = 0; // the existing balance at the refinancing plus the cash out
    float existing_payment = 0;
    float mortgage_amount = 0; // the refinanced amount with the costs rolled in as chosen
    float costs = 0;
    float refinanced_payment = 0;
    int months_to_break_even = 0;
    std::vector<RefinanceRow> rows; // the starting pair, then an O and an R row per year
    float months_plotted = 0;
    std::vector<RefinanceGraphPoint> points; // month 0, then every fourth month
    int first_refinanced_age = 0; // the whole age the refinanced mortgage starts at

    std::vector<ResultLine> lines() const;
};

// The refinanced amount, as shown when "Age at Refinancing" or "Cash Out" loses the focus: those two are
// checked, the existing mortgage is read as typed.
CalcOutcome<float> refinancedAmountFor(const RefinanceInputs& in);

// Do Analysis / Show Details / Graph: every check in the dialog's order, then the year-by-year comparison.
CalcOutcome<RefinanceResult> analyseRefinance(const RefinanceInputs& in);

// Writes "ref.tmp" into `workdir` for the external chart program; a refusal when it cannot be created.
MaybeRefusal writeRefinanceGraph(const RefinanceResult& result, const std::filesystem::path& workdir);

// "Create This Refinance Event": appends a copy of the mortgage in `editedSlot` as the refinanced mortgage
// ("RF-" and its name, the link the projection follows: refinance_link.h) and returns the new slot. The
// copy starts at the refinancing age with the new rate and term; its amount is the new loan (nothing
// down), its closing costs are all the refinancing costs (rolled in or not), its property taxes are the
// original's grown to the refinancing age when they grow with inflation. Refuses when the inputs are
// invalid, when the slot holds no mortgage, when the event table is full, or when the new event would
// hold a value outside what a scenario file holds (scenario_check.h); the scenario is then as it was.
CalcOutcome<int> createRefinanceEvent(Scenario& scenario, int editedSlot, const RefinanceInputs& in);

} // namespace ovalune
