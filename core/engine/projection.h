#pragma once
// The projection: walks a scenario age by age and leaves its results, schedule and work files.
//
// A ProjectionRun owns everything one projection needs besides the scenario: the run state, the
// results, the open output files and the random generator. Runs on separate Scenario copies with
// separate ProjectionRun objects may go on at the same time on different threads.

#include "core/calculators/loan_math.h"
#include "core/engine/projection_state.h"
#include "core/engine/results.h"
#include "core/interaction/prompt.h"
#include "core/model/date_time.h"
#include "core/model/scenario.h"
#include "core/engine/schedule_sink.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

// Writes a schedule line only when a line can go somewhere, so that a run without schedule skips the
// formatting of its arguments, which costs more than the arithmetic of the age. For the engine's own
// sources.
#define OVALUNE_LOG(...)                                                                                    \
    do {                                                                                                   \
        if (log_on_)                                                                                       \
            writeLogLine(__VA_ARGS__);                                                                     \
    } while (0)

namespace ovalune {

class RunFiles;

// One amount taken out of an account during a run.
struct TakeNote {
    float age = 0;
    int event = kTagDriver; // position in the run's event order; kTagDriver for the year's taxes and penalties
    int account = 0;        // position in the run's account order
    float amount = 0;
    float balance_after = 0;
};

// What the caller chooses for one run.
struct RunOptions {
    int output_mode = kOutputList;
    // Output mode 1: the results file the user chose; empty when the save dialog was cancelled.
    std::filesystem::path results_path;
    // Output mode 1 into a stream instead of a file (the command line prints the results file).
    std::ostream* results_stream = nullptr;
    // Working directory of the item files, plotinf01.tmp and ptmpsch.dat.
    std::filesystem::path workdir;
    // Output mode 0: the schedule list; may be null when only `results().log` is wanted.
    ScheduleSink* list = nullptr;
    // Output modes 1 and 2: the scenario narrative at the head of the file.
    NarrativeWriter narrative;
    // Receives every failure the user must hear about. Required.
    Prompt* prompt = nullptr;

    bool show_details = false;   // "Show detailed results"
    bool show_accounts = false;  // "Show accounts"
    bool summary_switch = false; // "SUMMARY" on the program's command line
    RandomMode random_mode = RandomMode::None;
    bool silent_run = false;
    bool saving_results = false;
    // Item files and plot-information file; off only where nothing but the in-memory results is wanted.
    bool work_files = true;
    // Keep the schedule lines in results().log when no list or file receives them. Runs that only need
    // the numbers (many random-rate runs) turn it off and skip the formatting.
    bool keep_log = true;
    // Only the numbers: no schedule line is built, no file written and no narrative asked for, whatever
    // the options above say. results() then holds the rows, balances, per-age arrays and red flags a full
    // run leaves, bit for bit; its log and line bookkeeping stay empty. For many runs of one plan.
    bool numbers_only = false;
    // The caller has already put this very scenario through checkProjectionInput (many runs of one
    // checked plan, each on an unchanged copy); the run skips checking it again.
    bool input_checked = false;
    // Rates that replace the scenario's own for one run (historical sequences). account_rate(accountId,
    // wholeAge) is the rate in percent the account earns or appreciates by in that age's growth step, in
    // place of its rate in force or a random draw; NaN keeps the account's own. inflation_rate(wholeAge) is
    // the inflation rate in force through that age, and a rate-change event then leaves inflation alone;
    // NaN keeps the scenario's. Without them a run is exactly as before.
    std::function<float(int accountId, int wholeAge)> account_rate;
    std::function<float(int wholeAge)> inflation_rate;
    // Told of every amount a run takes out of an account (withdrawals, payments, transfers out,
    // distributions, the year's taxes and penalties, an overdraft of the last resort). Failure
    // attribution reads it.
    std::function<void(const TakeNote&)> on_take;
    // Random draws keyed by what they are for instead of taken in the generator's sequence: given the
    // account's ID (or -1) and the group (or -1) a rate is drawn for and the whole age, the 32-bit number
    // that stands for the generator's next. Plans set side by side then draw alike for accounts of one name.
    std::function<uint32_t(int accountId, int group, int wholeAge)> draw_value;
    // Told, in each recorded age's growth step, the rate in percent each account (by position) grows by:
    // its own, a random draw, its group's draw or a given rate. The analysis' export of drawn rates reads it.
    std::function<void(float age, int accountPosition, float rate)> on_rate;
    // A graph age range is in force: the flow columns of the result rows are left as they were.
    bool graph_range_in_force = false;
    // The chart kind shown at the run, by its number (graphs::GraphKind; 0 for none): the plot file
    // starts with it.
    int graph_kind = 0;

    // Today, for the birthday fraction and the graph header lines.
    Date today;
    TimeOfDay now;
};

// The largest amount a run carries on with. No personal plan comes near it (a 32-bit float holds it only
// to the nearest 67 million), and past it compounding soon reaches infinity.
inline constexpr double kMaxProjectedAmount = 1.0e15;

class ProjectionRun {
public:
    // The generator is seeded once; successive runs continue its sequence.
    explicit ProjectionRun(uint32_t seed = 1);
    // Starts the generator's sequence again from `seed` (one object serves many seeded runs).
    void reseed(uint32_t seed) { rng_.seed(seed); }
    ~ProjectionRun();
    ProjectionRun(const ProjectionRun&) = delete;
    ProjectionRun& operator=(const ProjectionRun&) = delete;

    // Runs one projection of `s`. Returns 1 when it ran to the end, 0 when the set-up failed, a file of
    // the run could not be written whole or the run was silent. The scenario keeps its sorted tables and the run's working values afterwards.
    int runProjection(Scenario& s, const RunOptions& options);

    const ProjectionResults& results() const { return results_; }
    const ProjectionState& state() const { return st_; }

    // ---- The steps of a run, public so that each can be exercised on its own. ----
    // Binds the run to a scenario and options without running (for driving single steps).
    void attach(Scenario& s, const RunOptions& options);
    ProjectionState& state() { return st_; }
    ProjectionResults& mutableResults() { return results_; }

    int setUpProjection();
    void processEvent(int eventIndex);
    void growAccounts();
    void closeAge();
    float drawRandomRate(float minRate, float maxRate);
    // A draw for an account (by ID) or a group: through RunOptions::draw_value when given, else the generator.
    float drawRateFor(float minRate, float maxRate, int accountId, int group);

    enum class Purpose { Ordinary, WithdrawalTax, Penalty };
    void withdrawFromSavings(float amount, int eventIndex, Purpose purpose = Purpose::Ordinary);
    float withdrawFromChosenAccount(float amount, int eventIndex, int accountId);
    float withdrawByAllocation(float amount, int eventIndex, Purpose purpose = Purpose::Ordinary);
    void transferFunds(int eventIndex, float amount);
    void distributeMinimum(int wholeAge, int eventIndex, int table);
    float mrdBalances(int table);

    // The single writer of schedule lines.
    void writeLogLine(const std::string& text, int tag);

private:
    struct Take {
        float taken = 0;
        bool full = false;
    };
    Take takeFrom(int index, float amount, int eventIndex, Purpose purpose, bool fromSavings);
    void addToBalance(int index, float amount);
    float& poolOf(int16_t kind);
    void oneAge();
    void openRow();
    void writeAgeBlock(bool closing);
    void writePerAgeArrays();
    // False when a file of the run could not be written whole (the user was told which).
    bool finishRun();
    // True when a pool, the debt, an account balance or a flow of the year is no longer a finite amount
    // within kMaxProjectedAmount.
    bool amountsOutOfReach() const;
    void writeInitialRates();
    void writeSummaryLines();
    void writeAccountLines();
    void writeRateStatistics();
    void writeRedFlags();
    // The steps of growAccounts, in the order it takes them.
    struct YearRate {
        float rate = 0;
        bool random = false; // drawn for this year
        bool given = false;  // given by the run's options (a historical year's return)
    };
    void clearYearGrowth();
    void drawGroupRates();
    void growAccountBalances(float age, float yf);
    void growAccount(int i, float age, float yf);
    YearRate rateThisYear(Account& a, int g);
    void earnInterest(Account& a, int g, const YearRate& r, float yf);
    void noteRandomRate(const Account& a, int g, float rate);
    void appreciate(Account& a, float rate, float yf);
    void judgeLowRateYear();
    void growProperties(float age, float yf);
    void settleYearTaxes(float age);
    void writeYearLines();
    void closeYear();
    void settle(const char* fmt, float amount, Purpose purpose);
    void processDeposit(int i);
    void processTransfer(int i);
    void processWithdrawal(int i);
    void openDebt(int i);
    void processDebt(int i);
    // What processDebt reads once from a debt event and the age, and its steps in the order it takes them.
    struct DebtTerms {
        std::string desc;
        float age = 0;
        float yf = 0;
        bool card = false;
        bool mortgage = false;
        float principalTotal = 0;
        float monthlyRate = 0;
        int months = 0;
        float sellAge = 0;
        bool payChosen = false;
        int payAccount = 0;
    };
    DebtTerms debtTermsOf(const ScenarioEvent& e) const;
    void payCardYear(int i, const DebtTerms& t);
    void payLoanYear(int i, const DebtTerms& t, int extraFromMonth);
    void payPropertyTax(int i, const DebtTerms& t);
    void payOffAtEndAge(int i, const DebtTerms& t, bool assetLoan);
    void sellProperty(int i, const DebtTerms& t, bool assetLoan, bool equityLoan);
    void payFromChosenThenSavings(int i, float amount, int accountId, bool chosen);
    void depositSaleProceeds(int i, float amount);
    // Refinances: which mortgage each one takes over, and from which age a mortgage is taken over.
    void linkRefinances();
    void openRefinance(int i);
    float purchasePrice(int i) const;
    void missingAccount(int eventIndex, const char* role);
    void sortAccounts();
    // Where each account ID sits in the table, by the ID's low byte (IDs are handed out in sequence, so
    // they rarely share one): finding an account by its ID is done for most events at every age.
    std::array<int8_t, 256> position_by_id_{};
    // The positions of the savings accounts in access order, and of the first investment savings
    // account (-1 for none): what paying out of savings walks. Account kinds stay as they are for a run.
    std::array<int8_t, kMaxAccounts> savings_positions_{};
    int savings_count_ = 0;
    int first_investment_ = -1;
    // Every savings account before this place in savings_positions_ holds nothing (a balance of 0 or
    // less), so paying out of savings starts here. Money only leaves such an account, except through
    // addToBalance and the start age's opening balances, which move it back to 0.
    int savings_scan_from_ = 0;
    void indexAccounts();
    int positionOf(int accountId) const;
    Account* accountWithId(int accountId) {
        const int k = positionOf(accountId);
        return k < 0 ? nullptr : &s_->accounts.records[static_cast<std::size_t>(k)];
    }
    bool timingAllows(ScenarioEvent& e, bool isDeposit);
    bool recording() const { return st_.age >= st_.record_start_age; }
    // Whether a schedule line written now goes anywhere; callers skip formatting it otherwise.
    bool logging() const { return log_on_ && !(in_loop_ && st_.age < st_.record_start_age); }
    int wholeAge() const;
    // Whether a schedule line or an item-file line may be wanted at all in this run.
    bool texts() const { return texts_; }
    bool texts_ = true;
    // The inflation rate of this age comes from RunOptions::inflation_rate.
    bool inflation_overridden_ = false;
    void tookFrom(int eventIndex, int accountPosition, float amount) {
        if (opt_.on_take && amount != 0.0f)
            opt_.on_take({st_.age, eventIndex, accountPosition, amount,
                          s_->accounts.records[static_cast<std::size_t>(accountPosition)].balance});
    }
    YearResult flowsNow() const;
    // The flows of the age that closed last: the year's totals are cleared as it closes, before the
    // run checks its amounts.
    YearResult closed_flows_;
    void recordFlows(const YearResult& f);
    // Item-file lines; none are written for ages before the start age, which change no result.
    void itemBig(const std::string& name, int code, float amount);
    void itemIn(const std::string& name, float amount);
    void itemOut(const std::string& name, float amount);

    Scenario* s_ = nullptr;
    RunOptions opt_;
    ProjectionState st_;
    ProjectionResults results_;
    std::mt19937 rng_;
    RecordingPrompt fallback_prompt_; // used when the caller gives no prompt
    float scratch_pool_ = 0;          // the "pool" of an account whose kind is none of the five
    std::unique_ptr<RunFiles> files_;
    // Each loan's schedule replay, carried from one year's window to the next.
    std::array<AmortisationCursor, kMaxEvents> amortisation_{};
    // By event position after the run's sort: the mortgage a refinance takes over (-1 for none), and the
    // age from which a mortgage's refinance holds its property and balance (infinite when never).
    std::array<int16_t, kMaxEvents> refinanced_from_{};
    std::array<float, kMaxEvents> taken_over_at_{};
    bool in_loop_ = false;
    bool log_on_ = true;
    // Sums for the low-rate test of the growth step.
    float random_sum_ = 0, fixed_sum_ = 0;
    // Accounts (by position) kept this age for a withdrawal or card that takes from its chosen account.
    std::array<bool, kMaxAccounts> reserved_{};
    void markReservedAccounts();
    // Set up with the run's event order (setUpProjection).
    std::array<int16_t, kMaxEvents> card_events_{}, chosen_events_{};
    int card_count_ = 0, chosen_count_ = 0;
    int random_count_ = 0;
};

inline bool isSavingsKind(int16_t kind) {
    return kind == static_cast<int16_t>(AccountKind::InvestmentSavings) ||
           kind == static_cast<int16_t>(AccountKind::TaxFreeSavings) ||
           kind == static_cast<int16_t>(AccountKind::RetirementSavings);
}

// interestFor(balance, rate) = balance x rate x 0.01.
inline float interestFor(float balance, float rate) { return balance * rate * 0.01f; }

// Start and end age a run can hold in its 100 result rows: start below end, at most 99 ages apart.
// Reports the problem through `prompt` and returns false otherwise.
bool checkProjectionAges(const Scenario& s, Prompt& prompt);
// checkProjectionAges, then every value the run reads (scenario_check.h): a value that is not a number,
// is infinite or lies outside its field's range is reported, naming the field and its account or event.
bool checkProjectionInput(const Scenario& s, Prompt& prompt);

} // namespace ovalune
