#pragma once
// The year-by-year amortisation table of one mortgage: what the mortgage editor's and the mortgage
// calculator's "Schedule" shows, kept in psched.tmp for printing.

#include <array>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace ovalune {

struct Scenario;
struct ScenarioEvent;
class Prompt;

inline constexpr int kScheduleColumns = 10;

// One row. A closing row (the mortgage paid off inside its term) carries only the first seven values.
struct MortgageScheduleRow {
    int age = 0;
    float principal = 0;      // repaid this year
    float interest = 0;       // paid this year
    float principal_to_date = 0;
    float interest_to_date = 0;
    float paid_to_date = 0;
    float equity = 0;          // down payment + principal to date (the purchase price on a closing row)
    float inflated_equity = 0; // equity + the value's growth over the purchase price
    float value = 0;           // the property's appreciated value
    float owed = 0;            // principal still owed, never below 0
    bool closing = false;
};

// The mortgage schedule window's list.
class MortgageScheduleList {
public:
    virtual ~MortgageScheduleList() = default;
    virtual void addRow(int row, const std::array<std::string, kScheduleColumns>& cells) = 0;
};

// The column titles of the window, psched.tmp and the printed pages.
extern const std::array<const char*, kScheduleColumns> kScheduleTitles;

// The rows for `e`; empty when the mortgage cannot be scheduled (start age outside 1..120, a payoff or
// sell age before the start, nothing borrowed, a rate outside 0..100 or a term outside 1..100 years).
// `scenarioStartAge` places an accelerated payment that starts at the scenario's start age.
std::vector<MortgageScheduleRow> mortgageScheduleRows(const ScenarioEvent& e, float scenarioStartAge);

// The list cells of a row ("%3d", "%14.2f" twice, "%16.2f" seven times; a closing row leaves the last
// three empty) and its psched.tmp line (each cell followed by a tab, then the line end).
std::array<std::string, kScheduleColumns> scheduleCells(const MortgageScheduleRow& r);
std::string scheduleFileLine(const MortgageScheduleRow& r);

// Writes the rows of the mortgage held in the slot after the last event to `list` and `file` (either may
// be null). Returns the number of rows; 0 when there is no such slot or the mortgage cannot be scheduled.
int showMortgageSchedule(const Scenario& s, MortgageScheduleList* list, std::ostream* file);

// The window's build: psched.tmp in `workdir` with its heading line, the rows and "Dooone"; the list
// gets the same rows. Returns the number of rows, -1 when psched.tmp cannot be created (the list then
// stays empty).
int writeMortgageSchedule(const Scenario& s, MortgageScheduleList* list, const std::filesystem::path& workdir,
                          Prompt& prompt);
// The same for a mortgage that is not in the scenario's scratch slot (the command line's).
int writeMortgageSchedule(const ScenarioEvent& e, float scenarioStartAge, MortgageScheduleList* list,
                          const std::filesystem::path& workdir, Prompt& prompt);

// Turns psched.tmp into the printer pages rpage1, rpage2, ... (60 line units a page, heading
// repeated). Returns the number of pages, 0 on failure.
int buildMortgageSchedulePages(const std::filesystem::path& workdir, Prompt& prompt);

} // namespace ovalune
