/*
 * Runs a year-by-year money projection of a scenario's accounts and events, filling in-memory
 * result tables and, by option, a schedule text, a plot file and item files. runProjection
 * attaches the scenario and options, calls setUpProjection to check input, open files and order
 * events and accounts, then calls oneAge once per whole age from the loop start up to the end age;
 * finishRun adds the closing row and commits the files. Each age loads the opening balances at the
 * record start age, opens a result row, processes the due events, then growAccounts applies
 * interest, appreciation, property growth and the year's taxes, and closeAge records the flows.
 * The pools in st_ hold per-kind totals that addToBalance and the growth steps change together
 * with the account balances. writeLogLine routes each line to the schedule file or to the numbered
 * list, depending on the output mode.
 */
#include "core/engine/projection.h"

#include "core/engine/run_files.h"
#include "core/model/event_order.h"
#include "core/model/scenario_check.h"
#include "core/text/format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <sstream>

namespace ovalune {

namespace {

// Widens a float so it can be passed to printf-style %f formats and to appendFixed.
double d(float v) { return static_cast<double>(v); }

// Case-insensitive text order of the access-order fields.
bool accessOrderBefore(const Account& a, const Account& b) {
    // Compares character by character after tolower. For example, "abc" against "ABD" differs at
    // the third character, c < d, so the result is true.
    const std::string x = a.access_order.str();
    const std::string y = b.access_order.str();
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int cx = std::tolower(static_cast<unsigned char>(x[i]));
        const int cy = std::tolower(static_cast<unsigned char>(y[i]));
        if (cx != cy)
            return cx < cy;
    }
    // When one string is a prefix of the other, the shorter one sorts first, so "ab" comes before
    // "abc". Equal strings return false, which lets stable_sort keep their file order.
    return x.size() < y.size();
}

// Snaps values strictly between -1 and 1 to exactly 0, so 0.4 and -0.99 become 0 and 1.0 stays
// 1.0. A NaN fails both comparisons and is left as it is.
void zeroSmall(float& v) {
    if (v > -1.0f && v < 1.0f)
        v = 0.0f;
}

} // namespace

// Shows an error prompt and returns false for the first age rule that fails. The start-before-end
// check comes first, so only one message is shown.
bool checkProjectionAges(const Scenario& s, Prompt& prompt) {
    const float start = s.header.start_age;
    const float end = s.header.end_age;
    // Written as a negated less-than, so a NaN in either age is refused as well.
    if (!(start < end)) {
        prompt.message("The Start Age must be less than the End Age.", "START AGE ERROR", Icon::Error);
        return false;
    }
    // 100 result rows hold the recorded ages and the closing row; the per-age tables end at 120.
    if (!(start >= 0.0f) || !(end <= 120.0f) || std::ceil(end - std::trunc(start)) > 99.0f) {
        prompt.message("The End Age must be at most 120 and less than 100 years after the Start Age.",
                       "END AGE ERROR", Icon::Error);
        return false;
    }
    return true;
}

// The ages are checked first, so their specific message wins over the general value refusal.
bool checkProjectionInput(const Scenario& s, Prompt& prompt) {
    if (!checkProjectionAges(s, prompt))
        return false;
    // A value no arithmetic can use would print "nan" or "inf" in every total after it, or index past
    // a table; the run is refused before anything is written.
    if (const MaybeRefusal refusal = checkScenarioValues(s)) {
        showRefusal(*refusal, prompt);
        return false;
    }
    return true;
}

// Seeds rng_, which gives the random rates whenever no draw_value callback supplies them. The run
// owns its RunFiles instance through the unique_ptr.
ProjectionRun::ProjectionRun(uint32_t seed) : rng_(seed), files_(std::make_unique<RunFiles>()) {}
ProjectionRun::~ProjectionRun() = default;

// Truncates toward zero, so 45.7 gives 45. The result indexes the per-age tables and is passed to
// the rate and inflation callbacks.
int ProjectionRun::wholeAge() const { return static_cast<int>(std::trunc(st_.age)); }

// Maps an account kind to the pool that totals it, so balance changes can be mirrored in the pool.
float& ProjectionRun::poolOf(int16_t kind) {
    switch (static_cast<AccountKind>(kind)) {
    case AccountKind::InvestmentSavings: return st_.investment_pool;
    case AccountKind::TaxFreeSavings: return st_.tax_free_pool;
    case AccountKind::RetirementSavings: return st_.retirement_pool;
    case AccountKind::Equity: return st_.equity_pool;
    case AccountKind::Asset: return st_.asset_pool;
    }
    // Any other kind gets scratch_pool_, zeroed on each call, so an addition to it changes no real
    // total.
    scratch_pool_ = 0;
    return scratch_pool_;
}

// Keeps an account's balance and its kind's pool in step. Callers that change a balance without
// this call would let the two drift apart.
void ProjectionRun::addToBalance(int index, float amount) {
    Account& a = s_->accounts.records[static_cast<std::size_t>(index)];
    a.balance += amount;
    poolOf(a.kind) += amount;
    // A deposit resets savings_scan_from_ to 0, so any scan that starts from it begins again at
    // the first savings position.
    if (amount > 0.0f)
        savings_scan_from_ = 0;
}

void ProjectionRun::attach(Scenario& s, const RunOptions& options) {
    s_ = &s;
    opt_ = options;
    // A null prompt is replaced with the run's own fallback, so later code can dereference
    // opt_.prompt without checking.
    if (!opt_.prompt)
        opt_.prompt = &fallback_prompt_;
    if (opt_.numbers_only) {
        // The switches below choose lines and files only; none of them changes a number.
        opt_.output_mode = kOutputList;
        opt_.list = nullptr;
        opt_.results_stream = nullptr;
        opt_.narrative = nullptr;
        opt_.keep_log = false;
        opt_.work_files = false;
        opt_.show_details = false;
        opt_.show_accounts = false;
        opt_.summary_switch = false;
    }
    // These arrays start from their "none" values for every run: no account reserved, -1 for no
    // refinance source, infinity for no take-over age.
    inflation_overridden_ = false;
    st_.random_mode = opt_.random_mode;
    reserved_.fill(false);
    refinanced_from_.fill(-1);
    taken_over_at_.fill(std::numeric_limits<float>::infinity());
    const bool fileMode = opt_.output_mode == kOutputResultsFile || opt_.output_mode == kOutputPrintWorkFile;
    // Logging needs a run that is not silent and at least one place for the lines: a file mode, a
    // list, or keep_log.
    log_on_ = !opt_.silent_run && (fileMode || opt_.list != nullptr || opt_.keep_log);
    // Item texts are built only when they are logged or written to the work files.
    texts_ = log_on_ || opt_.work_files;
    // The scenario may differ from the one last attached, so the id table is rebuilt here.
    indexAccounts();
}

// Logs that an event names an account ID no account has, tagged with the event's index, so the
// list can lead back to the event.
void ProjectionRun::missingAccount(int eventIndex, const char* role) {
    const ScenarioEvent& e = s_->events[static_cast<std::size_t>(eventIndex)];
    OVALUNE_LOG(strFormat("  %s - No account has the %s account ID of this event; that step was skipped.",
                           e.description.str().c_str(), role),
                 eventIndex);
}

// ---------------------------------------------------------------------------------------------------
// The schedule sink.

void ProjectionRun::writeLogLine(const std::string& text, int tag) {
    // With logging off, nothing is written, counted or kept.
    if (!log_on_)
        return;
    // Lines of ages before the start age are never shown or stored; the set-up's lines come before
    // the loop and always pass.
    const bool heldBack = in_loop_ && st_.age < st_.record_start_age;
    // In both file modes, lines go to the schedule file and to results_.log. The list numbering,
    // line_of_age and event_of_line are left untouched.
    if (opt_.output_mode == kOutputResultsFile || opt_.output_mode == kOutputPrintWorkFile) {
        if (text.starts_with("??") && files_->scheduleOpen()) {
            files_->scheduleWrite("\n\n");
            results_.log.push_back({"", tag});
            results_.log.push_back({"", tag});
        }
        // Held-back lines, and all lines while no schedule is open, are dropped in file modes.
        if (heldBack || !files_->scheduleOpen())
            return;
        files_->scheduleWrite(text);
        files_->scheduleWrite("\n");
        results_.log.push_back({text, tag});
        return;
    }
    if (text.find("------") != std::string::npos || text.starts_with("??") || heldBack)
        return;
    // A dot within the first four characters marks an age line, such as "45.0\t..." (dot at index
    // 2) or "100.0" (index 3). That age's list line number is then stored.
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos && dot < 4) {
        const int w = wholeAge();
        if (w >= 0 && w < kAgeSlots)
            results_.line_of_age[static_cast<std::size_t>(w)] = results_.line_count;
    }
    // Only the first kTaggedLines lines keep an event tag; later lines are still listed and
    // logged.
    if (results_.line_count < kTaggedLines)
        results_.event_of_line[static_cast<std::size_t>(results_.line_count)] = tag;
    if (opt_.list)
        opt_.list->addLine(results_.line_count, text, tag);
    results_.log.push_back({text, tag});
    // line_count advances only for lines that were listed, so it stays equal to the list's line
    // numbers.
    results_.line_count += 1;
}

// ---------------------------------------------------------------------------------------------------
// Set-up.

void ProjectionRun::sortAccounts() {
    // Only the first accountCount records are sorted. Being stable, the sort keeps the file order
    // of accounts with equal access-order text.
    const int n = s_->accountCount();
    std::stable_sort(s_->accounts.records.begin(), s_->accounts.records.begin() + n, accessOrderBefore);
    // Sorting moves records, so the id table and savings positions must be rebuilt, or they would
    // point at the old places.
    indexAccounts();
}

// Builds three views of the current account order: an ID-to-position table, the positions of
// savings-kind accounts in order, and the first investment-savings account.
void ProjectionRun::indexAccounts() {
    position_by_id_.fill(-1);
    savings_count_ = 0;
    first_investment_ = -1;
    savings_scan_from_ = 0;
    const int n = s_->accountCount();
    for (int i = 0; i < n; ++i) {
        const Account& a = s_->accounts.records[static_cast<std::size_t>(i)];
        // The table is keyed by the ID's low byte, so IDs 5 and 261 share a slot and the later
        // position wins. positionOf checks for this.
        position_by_id_[static_cast<uint8_t>(a.account_id)] = static_cast<int8_t>(i);
        if (isSavingsKind(a.kind))
            savings_positions_[static_cast<std::size_t>(savings_count_++)] = static_cast<int8_t>(i);
        // first_investment_ stays -1 when no account has the investment-savings kind.
        if (first_investment_ < 0 && a.kind == static_cast<int16_t>(AccountKind::InvestmentSavings))
            first_investment_ = i;
    }
}

// The table lookup is used only when the record at that position still carries the asked-for ID.
int ProjectionRun::positionOf(int accountId) const {
    const int k = position_by_id_[static_cast<uint8_t>(accountId)];
    // Two IDs with the same low byte, or a caller driving single steps that changed the table since it
    // was indexed, fall back to the search.
    if (k >= 0 && k < s_->accountCount() && s_->accounts.records[static_cast<std::size_t>(k)].account_id == accountId)
        return k;
    // find_account's result covers every case the table cannot answer.
    return s_->find_account(accountId);
}

// Writes one line per account, tagged as account rates, then the header's tax, inflation and
// appreciation rates, tagged as initial rates.
void ProjectionRun::writeInitialRates() {
    OVALUNE_LOG("Initial Rates:", 0);
    const int n = s_->accountCount();
    for (int i = 0; i < n; ++i) {
        const Account& a = s_->accounts.records[static_cast<std::size_t>(i)];
        OVALUNE_LOG(formatRate(" " + a.name.str() + " = ", a.initial_rate), kTagAccountRates);
    }
    OVALUNE_LOG(formatRate(" Tax = ", s_->header.tax_rate), kTagInitialRates);
    OVALUNE_LOG(formatRate(" Inflation = ", s_->header.inflation_rate), kTagInitialRates);
    OVALUNE_LOG(formatRate(" Appreciation = ", s_->header.equity_rate), kTagInitialRates);
}

// Returns 1 when the run can start. It returns 0 after a refused input or a file that cannot be
// opened; runProjection then closes both files.
int ProjectionRun::setUpProjection() {
    Scenario& s = *s_;
    Prompt& prompt = *opt_.prompt;
    // input_checked lets a caller that has already checked the scenario skip the prompts a second
    // time.
    if (!opt_.input_checked && !checkProjectionInput(s, prompt))
        return 0;

    // Start from a clean run state with the scenario's tax and inflation rates.
    st_ = ProjectionState{};
    closed_flows_ = YearResult{};
    // Resetting st_ clears the random mode, so it is copied again from the options.
    st_.random_mode = opt_.random_mode;
    st_.tax_rate = s.header.tax_rate;
    st_.inflation_rate = s.header.inflation_rate;
    in_loop_ = false;

    amortisation_.fill(AmortisationCursor{});

    // Every event starts from its stored values.
    s.resetEventRunState();
    const int nEvents = s.eventCount();

    // Open the schedule file of output modes 1 and 2, headed by the narrative.
    files_->closeSchedule();
    // A supplied results stream takes precedence over results_path in results-file mode.
    if (opt_.output_mode == kOutputResultsFile && opt_.results_stream) {
        files_->useScheduleStream(opt_.results_stream);
    } else if (opt_.output_mode == kOutputResultsFile) {
        // An empty results path refuses the run without a message.
        if (opt_.results_path.empty())
            return 0;
        if (!files_->openResultsFile(opt_.results_path)) {
            prompt.message("Cannot open " + opt_.results_path.string(), "FILE ERROR", Icon::Error);
            return 0;
        }
    } else if (opt_.output_mode == kOutputPrintWorkFile) {
        if (!files_->openSchedule(opt_.workdir / kPrintWorkFile)) {
            prompt.message("Cannot open temporary print file", "FILE ERROR", Icon::Error);
            return 0;
        }
    }
    // The narrative is written only to an open schedule, in a run that is not silent and has a
    // narrative callback.
    if (files_->scheduleOpen() && !opt_.silent_run && opt_.narrative) {
        std::ostringstream text;
        opt_.narrative(s, text);
        const std::string t = text.str();
        files_->scheduleWrite(t);
        // The narrative's lines are part of what the file holds.
        std::size_t from = 0;
        // Splits on '\n' with no trailing empty entry. "A\nB\n" gives "A" and "B", and so does
        // "A\nB", because a missing final newline takes the end of the text.
        while (from < t.size()) {
            std::size_t nl = t.find('\n', from);
            if (nl == std::string::npos)
                nl = t.size();
            results_.log.push_back({t.substr(from, nl - from), 0});
            from = nl + 1;
        }
    }

    // Open the plot-information file and write its head.
    files_->closePlot();
    // The plot file is made only for runs that are not silent and write work files.
    const bool plotting = !opt_.silent_run && opt_.work_files;
    if (plotting) {
        if (!files_->openPlot(opt_.workdir)) {
            prompt.message("Cannot open plot file.", "FILE ERROR", Icon::Error);
            // When the plot file fails, the schedule is closed too, so a run never leaves only one
            // of the two.
            files_->closeSchedule();
            return 0;
        }
        const ReportOptions& ro = s.report_options;
        // A use_title of 1 picks the scenario's own title for that line; any other value picks the
        // file name, date or time line.
        const std::string line1 = ro.use_title[0] == 1 ? ro.titles[0].str() : "File: " + s.scenarioPath;
        const std::string line2 = ro.use_title[1] == 1 ? ro.titles[1].str() : "Date: " + dateText(opt_.today);
        const std::string line3 = ro.use_title[2] == 1 ? ro.titles[2].str() : "Time: " + timeText(opt_.now);
        // One block per recorded age plus the closing row.
        const float firstRecorded = std::trunc(s.header.start_age);
        // Example: start 30.4 and end 65.5 give 36 recorded ages (30 through 65) plus the closing
        // row, so 37 blocks.
        const float blocks = std::ceil(s.header.end_age - firstRecorded) + 1.0f;
        // The head holds the graph kind, three title lines, the block count with two decimals and
        // the account count. The account names follow at the end of set-up.
        files_->plotWrite(strFormat("%d\n%s\n%s\n%s\n%.2f\n%d\n", opt_.graph_kind, line1.c_str(), line2.c_str(),
                                    line3.c_str(), d(blocks), s.accountCount()));
    }

    // The initial rates, and the print work file's "??" marker.
    if (opt_.show_details)
        writeInitialRates();
    if (opt_.output_mode != kOutputResultsFile && !opt_.saving_results)
        OVALUNE_LOG("??", 0);

    // Process the events by kind.
    sortEventsForRun(s);
    linkRefinances();
    // No debt before the first age.
    st_.debt_total = 0;
    // Find the first age of the loop: events that begin before the start age are run from their own
    // (whole) start.
    st_.loop_start_age = std::trunc(s.header.start_age);
    st_.end_age = s.header.end_age;
    // m starts at the whole end age and drops to the whole start of any earlier non-empty event.
    // For example, start 40 with an event at 35.6 gives a loop start of 35.
    float m = std::trunc(st_.end_age);
    for (int i = 0; i < nEvents; ++i) {
        const ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        if (e.kind == EventKind::Empty)
            continue;
        // The untruncated start is compared, so with m at 60 an event at 59.5 lowers m to 59.
        if (e.start_age < m)
            m = std::trunc(e.start_age);
    }
    // An age below 0 (or not a number) in a file would run the loop through ages no table can hold.
    if (!(m >= 0.0f))
        m = 0.0f;
    // This only ever lowers the loop start. An m at or past the start age leaves the truncated
    // start age in place.
    if (m < s.header.start_age)
        st_.loop_start_age = m;
    // Loans and mortgages are not yet paid out; each card starts with its whole balance.
    for (int i = 0; i < nEvents; ++i) {
        ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        // growProperties reads one_time 0 as the state that chooses how a mortgage's work2 is
        // derived.
        if (e.kind == EventKind::Loan || e.kind == EventKind::Mortgage)
            e.one_time = 0;
        if (e.isCreditCard())
            e.work_amount = e.amount;
    }
    // Clear the year's totals and take the opening net worth.
    st_.clearYearTotals();
    // The debt was just zeroed, so this net worth is the pools' total after the state reset.
    st_.net_worth = st_.poolsTotal() - st_.debt_total;
    // Put the accounts in access order.
    sortAccounts();
    // The cards, and the withdrawals and cards that take from a chosen account, in run order: each age
    // looks at these alone.
    card_count_ = chosen_count_ = 0;
    for (int i = 0; i < nEvents; ++i) {
        const ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        if (e.isCreditCard())
            card_events_[static_cast<std::size_t>(card_count_++)] = static_cast<int16_t>(i);
        // A withdrawal or card whose years field equals kChosenAccountMarker draws from a chosen
        // account. markReservedAccounts scans only this list.
        if ((e.kind == EventKind::Withdrawal || e.isCreditCard()) && e.years == kChosenAccountMarker)
            chosen_events_[static_cast<std::size_t>(chosen_count_++)] = static_cast<int16_t>(i);
    }

    const int nAcc = s.accountCount();
    // The names are written in the sorted order, which matches the order of the per-row balances
    // that openRow writes.
    if (plotting)
        for (int i = 0; i < nAcc; ++i)
            files_->plotWrite(s.accounts.records[static_cast<std::size_t>(i)].name.str() + "\n");
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// The driver.

int ProjectionRun::runProjection(Scenario& s, const RunOptions& options) {
    // attach copies the options, so changes made to them here (such as numbers_only) never reach
    // the caller's copy.
    attach(s, options);
    results_.red_flags = RedFlags{};
    results_.line_count = 0;
    results_.log.clear();
    // A refused set-up closes both files, so none is left half-written.
    if (!setUpProjection()) {
        files_->closeSchedule();
        files_->closePlot();
        return 0;
    }
    if (opt_.silent_run) {
        // A silent run leaves the print work file empty, as after a printout; a results file it never makes.
        files_->emptySchedule(*opt_.prompt);
        return 0;
    }
    // The account order must be final before the names, kinds and groups are copied into the
    // results.
    sortAccounts();

    ScenarioHeader& h = s.header;
    // The header's start age is rewritten here. With the birthday option, start 40 and a fraction
    // of 0.25 give 40.25; otherwise the age is truncated to 40.
    if (h.use_birthday == 1)
        h.start_age = std::trunc(h.start_age) + fractionSinceBirthday(opt_.today, h.birth_month, h.birth_day);
    else
        h.start_age = std::trunc(h.start_age);
    // record_start_age is the whole age at which the pools and balances are loaded and rows are
    // recorded.
    st_.record_start_age = std::trunc(h.start_age);
    // The row starts at -1, so the first recorded age increments it to row 0.
    st_.row = -1;

    const int nAcc = s.accountCount();
    for (int i = 0; i < nAcc; ++i) {
        Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        a.rnd_count = 0;
        a.rnd_sum = 0;
        // The seen minimum starts at the maximum bound and the seen maximum at the minimum bound,
        // so the first counted draw replaces both.
        a.rnd_min_seen = a.random_max_rate;
        a.rnd_max_seen = a.random_min_rate;
    }
    st_.group_rate_count.fill(0);
    st_.group_rate_sum.fill(0);
    // The group minimum starts at 100 and the maximum at -100, so any draw inside that band
    // replaces them.
    st_.group_rate_min.fill(100.0f);
    st_.group_rate_max.fill(-100.0f);

    results_.account_count = nAcc;
    // Every one of the kMaxAccounts slots is written, so unused slots are blanked and no names or
    // kinds from an earlier run remain. The records must hold that many entries.
    for (int i = 0; i < kMaxAccounts; ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        const bool used = i < nAcc;
        results_.account_names[static_cast<std::size_t>(i)] = used ? a.name.str() : std::string();
        results_.account_kinds[static_cast<std::size_t>(i)] = used ? a.kind : int16_t{0};
        results_.account_groups[static_cast<std::size_t>(i)] = used ? a.group : int16_t{0};
    }
    results_.start_age = h.start_age;
    results_.record_start_age = st_.record_start_age;
    results_.end_age = h.end_age;
    results_.last_row = -1;

    // The item files get the account count and the names in sorted order before any age writes to
    // them.
    if (opt_.work_files) {
        files_->openItemFiles(opt_.workdir, *opt_.prompt);
        files_->inWrite(strFormat("%d\n", nAcc));
        for (int i = 0; i < nAcc; ++i)
            files_->inWrite(s.accounts.records[static_cast<std::size_t>(i)].name.str() + "\n");
    }

    // in_loop_ lets writeLogLine hold back lines of ages before the record start age.
    in_loop_ = true;
    // Steps in whole years while below the end age. A loop start of 35 with an end of 65.5 runs
    // ages 35 through 65.
    for (st_.age = st_.loop_start_age; st_.age < st_.end_age; st_.age += 1.0f) {
        oneAge();
        if (amountsOutOfReach()) {
            // Rates that are each allowed can still compound past what a 32-bit amount holds over a long
            // plan; the figures from here on would print as "$" or "inf", so the run stops before them.
            in_loop_ = false;
            opt_.prompt->message(strFormat("At age %.0f the projected amounts pass %s, more than the program "
                                           "can hold. Check the rates and amounts of the scenario.",
                                           d(std::trunc(st_.age)),
                                           formatMoney(strFormat("%.2f", kMaxProjectedAmount)).c_str()),
                                 "AMOUNT ERROR", Icon::Error);
            files_->closeSchedule();
            files_->closePlot();
            return 0;
        }
    }
    // Returns 1 only when every file was committed.
    return finishRun() ? 1 : 0;
}

// Checks the pools, the debt, the net worth, the current and last closed flows, and every account
// balance against kMaxProjectedAmount.
bool ProjectionRun::amountsOutOfReach() const {
    // The negated comparison also counts NaN as out of reach.
    auto outOfReach = [](float v) { return !(std::fabs(static_cast<double>(v)) <= kMaxProjectedAmount); };
    const ProjectionState& t = st_;
    for (float v : {t.investment_pool, t.tax_free_pool, t.retirement_pool, t.equity_pool, t.asset_pool, t.debt_total,
                    t.poolsTotal() - t.debt_total})
        if (outOfReach(v))
            return true;
    for (const YearResult& flows : {flowsNow(), closed_flows_})
        for (float v : flows.v)
            if (outOfReach(v))
                return true;
    const int nAcc = s_->accountCount();
    for (int i = 0; i < nAcc; ++i)
        if (outOfReach(s_->accounts.records[static_cast<std::size_t>(i)].balance))
            return true;
    return false;
}

void ProjectionRun::openRow() {
    Scenario& s = *s_;
    // The row shows the same position as the age line below it (pools within a unit of 0 are 0).
    zeroSmall(st_.investment_pool);
    zeroSmall(st_.tax_free_pool);
    zeroSmall(st_.retirement_pool);
    zeroSmall(st_.asset_pool);
    zeroSmall(st_.equity_pool);
    zeroSmall(st_.debt_total);
    // Rows outside the table still get the pools snapped to 0, but nothing is recorded.
    if (st_.row < 0 || st_.row >= kResultRows)
        return;
    YearResult& r = results_.year_results[static_cast<std::size_t>(st_.row)];
    const int nAcc = s.accountCount();
    // This column sums only asset-kind account balances, not asset_pool.
    float assetAccounts = 0;
    for (int i = 0; i < nAcc; ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        if (a.kind == static_cast<int16_t>(AccountKind::Asset))
            assetAccounts += a.balance;
    }
    r[col_age] = st_.age;
    r[col_investment] = st_.investment_pool;
    r[col_tax_free] = st_.tax_free_pool;
    r[col_retirement] = st_.retirement_pool;
    r[col_asset_accounts] = assetAccounts;
    r[col_equity] = st_.equity_pool;
    r[col_net_worth] = st_.poolsTotal() - st_.debt_total;
    auto& bal = results_.account_balances[static_cast<std::size_t>(st_.row)];
    // The balances row is cleared first, so slots past the account count read as 0.
    bal.fill(0);
    for (int i = 0; i < nAcc; ++i)
        bal[static_cast<std::size_t>(i)] = s.accounts.records[static_cast<std::size_t>(i)].balance;
    results_.last_row = st_.row;

    // The block is one balance per line, then the age with one decimal and the position columns,
    // each followed by a space. recordFlows writes the rest of that line.
    if (files_->plotOpen()) {
        std::string block;
        for (int i = 0; i < nAcc; ++i) {
            appendFixed(block, d(bal[static_cast<std::size_t>(i)]), 2);
            block.push_back('\n');
        }
        // The first age of a scenario counted from the birthday carries its fraction.
        const float shownAge =
            (s.header.use_birthday == 1 && st_.age == st_.record_start_age) ? s.header.start_age : st_.age;
        appendFixed(block, d(shownAge), 1);
        block.push_back(' ');
        for (int c = col_investment; c <= col_net_worth; ++c) {
            appendFixed(block, d(r[c]), 2);
            block.push_back(' ');
        }
        files_->plotWrite(block);
    }
}

// Stores the pools by whole age. A second write for the same whole age overwrites the first, and
// ages outside the tables are skipped.
void ProjectionRun::writePerAgeArrays() {
    const int w = wholeAge();
    if (w < 0 || w >= kAgeSlots)
        return;
    const auto k = static_cast<std::size_t>(w);
    results_.investment_by_age[k] = st_.investment_pool;
    results_.tax_free_by_age[k] = st_.tax_free_pool;
    results_.retirement_by_age[k] = st_.retirement_pool;
    results_.assets_by_age[k] = st_.asset_pool;
    results_.equity_by_age[k] = st_.equity_pool;
    results_.debt_by_age[k] = st_.debt_total;
}

void ProjectionRun::writeAgeBlock(bool closing) {
    zeroSmall(st_.investment_pool);
    zeroSmall(st_.tax_free_pool);
    zeroSmall(st_.retirement_pool);
    zeroSmall(st_.asset_pool);
    zeroSmall(st_.equity_pool);
    zeroSmall(st_.debt_total);
    // Without logging, only the per-age arrays are filled.
    if (!logging()) {
        writePerAgeArrays();
        return;
    }
    const float netWorth = st_.poolsTotal() - st_.debt_total;
    // The closing row never shows the birthday fraction. Only the first recorded age carries it.
    const float shownAge = (!closing && s_->header.use_birthday == 1 && st_.age == st_.record_start_age)
                               ? s_->header.start_age
                               : st_.age;
    // In list mode, these dash lines are dropped by writeLogLine's "------" rule.
    OVALUNE_LOG(std::string(closing ? 175 : 184, '-'), kTagDriver);
    // The "%-5.1f" age puts a dot within the first four characters, which is how writeLogLine
    // recognises the age line.
    OVALUNE_LOG(strFormat("%-5.1f\t%15s\t%15s\t%15s\t%15s\t%15s\t%15s\t%15s", d(shownAge),
                           money13(st_.investment_pool).c_str(), money13(st_.tax_free_pool).c_str(),
                           money13(st_.retirement_pool).c_str(), money13(st_.asset_pool).c_str(),
                           money13(st_.equity_pool).c_str(), money13(st_.debt_total).c_str(),
                           money13(netWorth).c_str()),
                 kTagDriver);
    OVALUNE_LOG(std::string(closing ? 175 : 185, '-'), kTagDriver);
    if (!closing)
        OVALUNE_LOG("Financial Events:", kTagDriver);
    writePerAgeArrays();
}

void ProjectionRun::oneAge() {
    Scenario& s = *s_;
    ScenarioHeader& h = s.header;
    // Clear the year's totals; the first age counts only the part of the year after the birthday.
    st_.year_deposit_taxes = 0;
    // Example: a start of 40.25 with a record start of 40 gives 0.75 for age 40 and 1 for every
    // other age, including the ages before the record start.
    st_.year_fraction = st_.age == st_.record_start_age ? 1.0f - (h.start_age - st_.record_start_age) : 1.0f;
    st_.clearYearTotals();
    if (opt_.inflation_rate) {
        const float r = opt_.inflation_rate(wholeAge());
        // A NaN from the callback leaves the rate in effect unchanged, which may be an override
        // from an earlier age.
        inflation_overridden_ = !std::isnan(r);
        if (inflation_overridden_)
            st_.inflation_rate = r;
    }
    const int nAcc = s.accountCount();
    const int nEvents = s.eventCount();
    // Load the pools and the accounts' opening balances and rates at the start age.
    if (st_.age == st_.record_start_age) {
        st_.investment_pool = h.investment_total;
        st_.tax_free_pool = h.tax_free_total;
        st_.retirement_pool = h.retirement_total;
        // The equity and asset pools are added to rather than replaced, because growProperties may
        // already have added mortgage growth to equity at earlier loop ages.
        st_.equity_pool += h.equity_total;
        st_.asset_pool += h.asset_total;
        for (int i = 0; i < nAcc; ++i) {
            Account& a = s.accounts.records[static_cast<std::size_t>(i)];
            a.balance = a.initial_amount;
            a.cur_rate = a.initial_rate;
            savings_scan_from_ = 0;
            // Clears the first penalty age of each account's slot. writeRedFlags reads these
            // values at the end.
            s.distribution.first_penalty_age[static_cast<std::size_t>(s.slotOf(i))] = 0;
        }
    }
    if (recording()) {
        // A card's balance becomes debt at its start; a card that a file dates before the start
        // age becomes debt at the start age, since it is not run before then.
        for (int c = 0; c < card_count_; ++c) {
            const ScenarioEvent& e = s.events[static_cast<std::size_t>(card_events_[static_cast<std::size_t>(c)])];
            const float ws = std::trunc(e.start_age);
            // Example: a card starting at 52.6 adds its balance at age 52. A card dated 35 with a
            // record start of 40 adds it at age 40.
            if (ws == std::trunc(st_.age) || (st_.age == st_.record_start_age && ws < st_.record_start_age))
                st_.debt_total += e.work_amount;
        }
        // Open the age's result row.
        st_.row += 1;
        openRow();
    }
    // Write the age block and take the net worth.
    writeAgeBlock(false);
    st_.net_worth = st_.poolsTotal() - st_.debt_total;
    // Before the start age the pools are not yet loaded, so their sum says nothing about the person.
    if (recording() && st_.net_worth < 0.0f && !results_.red_flags.net_worth_negative) {
        results_.red_flags.net_worth_negative = true;
        results_.red_flags.net_worth_negative_age = std::trunc(st_.age);
    }
    // Process every event of this age.
    markReservedAccounts();
    for (int i = 0; i < nEvents; ++i) {
        ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        // An event that has ended, or is not yet due, has nothing to do this age.
        if (e.work_flag == 2 || (e.work_flag == 0 && !(e.start_age <= st_.age)))
            continue;
        processEvent(i);
        // A running event past its end age is marked ended after it has been processed. Loans and
        // mortgages are never marked ended here.
        if (e.work_flag == 1 && e.end_age < st_.age && e.kind != EventKind::Loan && e.kind != EventKind::Mortgage)
            e.work_flag = 2;
    }
    // Grow the accounts and settle the year.
    growAccounts();
    // Debt below 1, including a negative total, is cleared to 0.
    if (st_.debt_total < 1.0f)
        st_.debt_total = 0;
}

void ProjectionRun::markReservedAccounts() {
    // An account chosen by a withdrawal or card that is still running is kept for that event: the
    // events' ages and accounts do not change within an age, so this holds for the whole age.
    const Scenario& s = *s_;
    const int nAcc = s.accountCount();
    reserved_.fill(false);
    for (int c = 0; c < chosen_count_; ++c) {
        const ScenarioEvent& e = s.events[static_cast<std::size_t>(chosen_events_[static_cast<std::size_t>(c)])];
        // An event with an end age at or after the current age counts as running. A NaN end age
        // does not.
        if (!(e.end_age >= st_.age))
            continue;
        // Every account with the event's ID is reserved, not just the first one found.
        for (int i = 0; i < nAcc; ++i)
            if (s.accounts.records[static_cast<std::size_t>(i)].account_id == e.account_id)
                reserved_[static_cast<std::size_t>(i)] = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Yearly growth.

float ProjectionRun::drawRandomRate(float minRate, float maxRate) { return drawRateFor(minRate, maxRate, -1, -1); }

// Draws a whole-number rate from min to min plus the truncated span. With min 2 and max 7.5 the
// span is 5, value % 6 is added, and the rate falls between 2 and 7.
float ProjectionRun::drawRateFor(float minRate, float maxRate, int accountId, int group) {
    const float spanF = std::trunc(maxRate - minRate);
    // A negative, NaN or over-large span returns the minimum without drawing, so rng_ does not
    // advance.
    if (!(spanF >= 0.0f) || spanF > 1.0e6f)
        return minRate;
    const auto span = static_cast<uint32_t>(spanF);
    // The callback is used only when it is set and an account or group is named.
    const uint32_t value = (opt_.draw_value && (accountId >= 0 || group >= 0))
                               ? opt_.draw_value(accountId, group, wholeAge())
                               : static_cast<uint32_t>(rng_());
    return minRate + static_cast<float>(value % (span + 1u));
}

// The order matters: group rates are drawn before any account reads them, and taxes are settled
// after all growth. The lines are written before closeYear clears the year's taxes.
void ProjectionRun::growAccounts() {
    clearYearGrowth();
    drawGroupRates();
    // The age and year fraction are read once: every step below grows by the same part of the year.
    const float yf = st_.year_fraction;
    const float age = st_.age;
    // Account balances grow only while recording; properties grow at every loop age.
    if (recording())
        growAccountBalances(age, yf);
    growProperties(age, yf);
    settleYearTaxes(age);
    writeYearLines();
    closeYear();
}

void ProjectionRun::clearYearGrowth() {
    st_.year_interest_tax = 0;
    st_.year_appreciation = 0;
    st_.year_depreciation = 0;
}

// A group rate of -1000 means no rate. Each group with a nonzero bound gets a draw every year,
// whatever the random mode.
void ProjectionRun::drawGroupRates() {
    const Scenario& s = *s_;
    for (int g = 0; g < kMaxGroups; ++g) {
        const auto k = static_cast<std::size_t>(g);
        st_.group_rate_shown[k] = 0;
        st_.group_rate[k] = -1000.0f;
        if (s.groups.group_min_rate[k] != 0.0f || s.groups.group_max_rate[k] != 0.0f)
            st_.group_rate[k] = drawRateFor(s.groups.group_min_rate[k], s.groups.group_max_rate[k], -1, g);
    }
}

void ProjectionRun::growAccountBalances(float age, float yf) {
    Scenario& s = *s_;
    if (opt_.show_details && st_.random_mode == RandomMode::PerAccount)
        OVALUNE_LOG("  Account random interest rates in effect.", kTagDriver);
    if (opt_.show_details && st_.random_mode == RandomMode::PerGroup)
        OVALUNE_LOG("  Group random interest rates in effect.", kTagDriver);
    // These sums collect the year's random and given rates for judgeLowRateYear.
    random_sum_ = fixed_sum_ = 0;
    random_count_ = 0;
    const int nAcc = s.accountCount();
    for (int i = 0; i < nAcc; ++i)
        growAccount(i, age, yf);
    judgeLowRateYear();
}

void ProjectionRun::growAccount(int i, float age, float yf) {
    Account& a = s_->accounts.records[static_cast<std::size_t>(i)];
    // A group index outside 0..kMaxGroups-1 becomes -1, so no group table is read for this
    // account.
    const int g = (a.group >= 0 && a.group < kMaxGroups) ? a.group : -1;
    // The rate is worked out for every account before its kind is checked, so per-account draws
    // and on_rate calls happen even for kinds that neither earn nor appreciate.
    const YearRate r = rateThisYear(a, g);
    if (opt_.on_rate)
        opt_.on_rate(age, i, r.rate);
    if (isSavingsKind(a.kind))
        earnInterest(a, g, r, yf);
    else if (a.kind == static_cast<int16_t>(AccountKind::Asset) ||
             a.kind == static_cast<int16_t>(AccountKind::Equity))
        appreciate(a, r.rate, yf);
}

ProjectionRun::YearRate ProjectionRun::rateThisYear(Account& a, int g) {
    const Scenario& s = *s_;
    // The account's rate this year: its own, or its group's or its own random draw.
    YearRate r{a.cur_rate, false, false};
    if (st_.random_mode == RandomMode::PerGroup) {
        if (g >= 0 && (s.groups.group_min_rate[static_cast<std::size_t>(g)] != 0.0f ||
                       s.groups.group_max_rate[static_cast<std::size_t>(g)] != 0.0f)) {
            r.rate = st_.group_rate[static_cast<std::size_t>(g)];
            r.random = true;
        }
    } else if (st_.random_mode == RandomMode::PerAccount) {
        if (a.random_min_rate != 0.0f || a.random_max_rate != 0.0f) {
            r.rate = drawRateFor(a.random_min_rate, a.random_max_rate, a.account_id, -1);
            r.random = true;
            // The random-rate statistics count only years in which the account holds a positive
            // balance.
            if (a.balance > 0.0f) {
                a.rnd_count = static_cast<int16_t>(a.rnd_count + 1);
                a.rnd_sum += r.rate;
                a.rnd_min_seen = std::min(a.rnd_min_seen, r.rate);
                a.rnd_max_seen = std::max(a.rnd_max_seen, r.rate);
            }
        }
    }
    // A rate given for this run (a historical year's return) takes the place of all of these.
    if (opt_.account_rate) {
        const float given = opt_.account_rate(a.account_id, wholeAge());
        if (!std::isnan(given)) {
            r.rate = given;
            r.given = true;
            r.random = false;
        }
    }
    return r;
}

void ProjectionRun::earnInterest(Account& a, int g, const YearRate& r, float yf) {
    // Savings earn interest on a positive balance.
    if (a.balance <= 0.0f)
        return;
    const float rate = r.rate;
    // The year's interest is scaled by the year fraction, so a first age of 0.75 earns three
    // quarters of a year.
    const float interest = interestFor(a.balance, rate) * yf;
    if (r.given) {
        // A given rate below the account's own is a low-rate year for the smart withdrawal, as a random
        // one is.
        random_sum_ += rate;
        fixed_sum_ += a.cur_rate;
        random_count_ += 1;
    }
    // rateThisYear clears random whenever a rate is given, so a rate is added to the sums only
    // once.
    if (r.random) {
        random_sum_ += rate;
        fixed_sum_ += a.cur_rate;
        random_count_ += 1;
        if (opt_.show_details)
            noteRandomRate(a, g, rate);
    }
    // Example: 500 of investment interest at a 20 tax rate adds 100 to both the interest tax and
    // the year's taxes. settleYearTaxes pays it.
    if (a.kind == static_cast<int16_t>(AccountKind::InvestmentSavings) && interest > 0.0f) {
        const float tax = interest * st_.tax_rate * 0.01f;
        st_.year_interest_tax += tax;
        st_.year_taxes += tax;
    }
    // The balance and its pool get the same interest, keeping the pool equal to the sum of its
    // accounts.
    a.balance += interest;
    poolOf(a.kind) += interest;
    st_.year_incoming += interest;
    if (a.kind == static_cast<int16_t>(AccountKind::InvestmentSavings))
        st_.year_taxable_income += interest;
    else
        st_.year_non_taxable_income += interest;
    if (texts())
        itemIn(a.name.str(), interest);
}

void ProjectionRun::noteRandomRate(const Account& a, int g, float rate) {
    // In per-account mode each draw is logged. In per-group mode only the first account of each
    // group logs the rate.
    if (st_.random_mode == RandomMode::PerAccount) {
        OVALUNE_LOG("      " + a.name.str() + formatRate(" rate=", rate), kTagAccountRates);
    } else if (g >= 0 && st_.group_rate_shown[static_cast<std::size_t>(g)] == 0) {
        // A group's rate is told, and counted for its statistics, once a year however many accounts share it.
        const auto k = static_cast<std::size_t>(g);
        st_.group_rate_shown[k] = 1;
        OVALUNE_LOG("      " + s_->groups.names[k].str() + formatRate(" rate=", rate), kTagAccountRates);
        st_.group_rate_count[k] += 1.0f;
        st_.group_rate_sum[k] += rate;
        st_.group_rate_min[k] = std::min(st_.group_rate_min[k], rate);
        st_.group_rate_max[k] = std::max(st_.group_rate_max[k], rate);
    }
}

void ProjectionRun::appreciate(Account& a, float rate, float yf) {
    // Assets and equity appreciate or depreciate.
    if (a.balance <= 0.0f)
        return;
    // Example: a balance of 10000 at a rate of 3 over a year fraction of 0.5 changes by 150.
    const float change = a.balance * rate * 0.01f * yf;
    if (rate > 0.0f) {
        st_.year_appreciation += change;
        st_.year_incoming += change;
    } else if (rate < 0.0f) {
        // Depreciation collects as a negative total. The summary and flowsNow take its absolute
        // value.
        st_.year_depreciation += change;
    }
    // When texts are off, no item is written; the balance still changes below.
    if (!texts()) {
    } else if (a.kind == static_cast<int16_t>(AccountKind::Asset)) {
        if (change > 0.0f)
            itemIn(a.name.str(), change);
        else if (change < 0.0f)
            itemOut(a.name.str(), -change);
    } else {
        // Equity changes are always written as incoming, whatever their sign.
        itemIn(a.name.str(), change);
    }
    poolOf(a.kind) += change;
    // Multiplying the balance gives the same amount as adding the change computed above.
    a.balance = a.balance * (1.0f + rate * 0.01f * yf);
}

void ProjectionRun::judgeLowRateYear() {
    // Compare the random rates with the fixed ones: a low-rate year when they fell short.
    if (st_.random_mode == RandomMode::None && !opt_.account_rate)
        return;
    float r = random_sum_, f = fixed_sum_;
    // With no counted rates both sums are 0, so the year is not a low-rate year and the streak
    // resets.
    if (random_count_ > 0) {
        r /= static_cast<float>(random_count_);
        f /= static_cast<float>(random_count_);
    }
    // Example: an average random rate of 3 against a fixed average of 5 gives a shortfall of 2 and
    // extends the streak. A year at or above the fixed rates resets all three values.
    if (f <= r) {
        st_.low_rate_year = 0;
        st_.rate_shortfall = 0;
        st_.low_rate_years = 0;
    } else {
        st_.low_rate_year = 1;
        st_.rate_shortfall = f - r;
        st_.low_rate_years += 1;
    }
}

void ProjectionRun::growProperties(float age, float yf) {
    // Properties grow at every loop age, before the start age too.
    Scenario& s = *s_;
    const int nEvents = s.eventCount();
    for (int i = 0; i < nEvents; ++i) {
        ScenarioEvent& e = s.events[static_cast<std::size_t>(i)];
        if (!(e.start_age <= age))
            continue;
        // A non-card loan on an asset or equity account compounds at that account's current rate
        // for a full year, not scaled by the year fraction.
        if (e.kind == EventKind::Loan && !e.isCreditCard()) {
            const Account* acc = accountWithId(e.account_id);
            if (acc && (acc->kind == static_cast<int16_t>(AccountKind::Asset) ||
                        acc->kind == static_cast<int16_t>(AccountKind::Equity)))
                e.work_amount = e.work_amount * (1.0f + acc->cur_rate * 0.01f);
        } else if (e.kind == EventKind::Mortgage) {
            // A mortgage's property grows at rate2 percent of its value, scaled by the year
            // fraction, and the change goes straight into the equity pool.
            const float change = e.rate2 * 0.01f * e.work_amount * yf;
            st_.equity_pool += change;
            if (change > 0.0f) {
                st_.year_appreciation += change;
                st_.year_incoming += change;
            } else if (change < 0.0f) {
                st_.year_depreciation += change;
            }
            e.work_amount += change;
            // While one_time is 0, work2 is the value less the part of amount not covered by
            // amount2, plus work3. Otherwise it is the value itself.
            e.work2 = e.one_time == 0 ? e.work_amount - (e.amount - e.amount2) + e.work3 : e.work_amount;
        }
    }
}

// The interest tax, withdrawal taxes and penalties are logged and taken from savings through
// settle. Deposit taxes are only logged.
void ProjectionRun::settleYearTaxes(float age) {
    if (st_.year_interest_tax > 0.0f)
        settle("  Pay %s Tax On Savings Interest", st_.year_interest_tax, Purpose::Ordinary);
    if (st_.year_withdrawal_taxes > 0.0f)
        settle("  Withdrawal Taxes = %s", st_.year_withdrawal_taxes, Purpose::WithdrawalTax);
    if (st_.year_penalties > 0.0f) {
        // Only the first age with a penalty is kept as the red-flag age.
        if (recording() && !results_.red_flags.penalty_paid) {
            results_.red_flags.penalty_paid = true;
            results_.red_flags.penalty_age = std::trunc(age);
        }
        settle("  Penalties Paid = %s", st_.year_penalties, Purpose::Penalty);
    }
    if (st_.year_deposit_taxes > 0.0f)
        OVALUNE_LOG(strFormat("  Deposit Taxes = %s", money13(st_.year_deposit_taxes).c_str()), kTagDriver);
}

void ProjectionRun::writeYearLines() {
    if ((opt_.show_details || opt_.summary_switch) && logging())
        writeSummaryLines();
    if (opt_.show_accounts && logging())
        writeAccountLines();
}

void ProjectionRun::closeYear() {
    // Close the age: its flows, result columns and red flags; then the year's taxes start again from 0.
    closeAge();
    st_.year_withdrawal_taxes = 0;
    st_.year_property_taxes = 0;
    st_.year_interest_tax = 0;
    st_.year_taxes = 0;
    st_.year_closing_costs = 0;
}

// Logs the amount when logging is on, then always takes it from savings through
// withdrawFromSavings.
void ProjectionRun::settle(const char* fmt, float amount, Purpose purpose) {
    if (logging())
        OVALUNE_LOG(strFormat(fmt, money13(amount).c_str()), kTagDriver);
    withdrawFromSavings(amount, kTagDriver, purpose);
}

void ProjectionRun::writeSummaryLines() {
    const ProjectionState& t = st_;
    auto line = [&](const char* fmt, float v) { OVALUNE_LOG(strFormat(fmt, money13(v).c_str()), kTagDriver); };
    // The two totals are always printed; each part appears only when it is positive.
    auto lineIf = [&](const char* fmt, float v) {
        if (v > 0.0f)
            line(fmt, v);
    };
    OVALUNE_LOG("Summary:", kTagDriver);
    line("    Total Incoming=%s", t.year_incoming);
    lineIf("       Deposits=%s", t.year_deposits);
    lineIf("       Taxable Income=%s", t.year_taxable_income);
    lineIf("       Non Taxable Income=%s", t.year_non_taxable_income);
    lineIf("       Loans=%s", t.year_loans);
    lineIf("       Selling Assets/Property=%s", t.year_property_sales);
    lineIf("       Appreciation=%s", t.year_appreciation);
    const float depreciation = std::fabs(t.year_depreciation);
    // Here the outgoing total adds the tax parts one by one, while flowsNow uses the single
    // year_taxes total.
    line("    Total Outgoing=%s", t.year_withdrawals + t.year_interest_tax + t.year_interest_paid + t.year_penalties +
                                      t.year_property_taxes + t.year_withdrawal_taxes + t.year_closing_costs +
                                      depreciation);
    lineIf("       Withdrawals=%s", t.year_withdrawals);
    lineIf("       Interest Paid=%s", t.year_interest_paid);
    lineIf("       Taxes on withdrawals=%s", t.year_withdrawal_taxes);
    lineIf("       Taxes on savings interest=%s", t.year_interest_tax);
    lineIf("       Property taxes=%s", t.year_property_taxes);
    lineIf("       Closing costs=%s", t.year_closing_costs);
    lineIf("       Penalties Paid=%s", t.year_penalties);
    lineIf("       Depreciation=%s", depreciation);
}

void ProjectionRun::writeAccountLines() {
    OVALUNE_LOG("End Of Year Account Summary:", kTagDriver);
    const int nAcc = s_->accountCount();
    for (int i = 0; i < nAcc; ++i) {
        const Account& a = s_->accounts.records[static_cast<std::size_t>(i)];
        OVALUNE_LOG(strFormat("  %s=%-20s", a.name.str().c_str(), money13(a.balance).c_str()), kTagDriver);
    }
}

// Builds the flow columns from the year's running totals. It works on a copy, so it can be called
// at any point without changing the state.
YearResult ProjectionRun::flowsNow() const {
    const ProjectionState& t = st_;
    YearResult f;
    const float depreciation = std::fabs(t.year_depreciation);
    f[col_incoming] = t.year_incoming;
    f[col_deposits] = t.year_deposits;
    f[col_taxable_income] = t.year_taxable_income;
    f[col_non_taxable_income] = t.year_non_taxable_income;
    f[col_outgoing] = t.year_withdrawals + t.year_taxes + t.year_interest_paid + t.year_penalties + depreciation +
                      t.year_closing_costs;
    f[col_withdrawals] = t.year_withdrawals;
    f[col_taxes] = t.year_taxes;
    f[col_interest_paid] = t.year_interest_paid;
    f[col_penalties] = t.year_penalties;
    f[col_loans] = t.year_loans;
    f[col_property_sales] = t.year_property_sales;
    f[col_appreciation] = t.year_appreciation;
    // Depreciation and closing costs share one column.
    f[col_depreciation_and_closing] = depreciation + t.year_closing_costs;
    return f;
}

void ProjectionRun::itemBig(const std::string& name, int code, float amount) {
    // Item lines are written only with work files and only while recording.
    if (opt_.work_files && recording())
        files_->bigItem(st_.age, name, code, amount);
}
void ProjectionRun::itemIn(const std::string& name, float amount) {
    if (opt_.work_files && recording())
        files_->inItem(st_.age, name, amount);
}
void ProjectionRun::itemOut(const std::string& name, float amount) {
    if (opt_.work_files && recording())
        files_->outItem(st_.age, name, amount);
}

// The flow columns of the current row and the tail of its plot-file line.
void ProjectionRun::recordFlows(const YearResult& f) {
    // When a graph range is in force, the flows are kept out of the table, but the plot line is
    // still finished.
    if (!opt_.graph_range_in_force && st_.row >= 0 && st_.row < kResultRows) {
        YearResult& r = results_.year_results[static_cast<std::size_t>(st_.row)];
        for (int c = col_incoming; c <= col_depreciation_and_closing; ++c)
            r[c] = f[c];
    }
    if (files_->plotOpen()) {
        std::string tail;
        for (int c = col_incoming; c <= col_depreciation_and_closing; ++c) {
            appendFixed(tail, d(f[c]), 2);
            // Each value is followed by a space, and the last one by a newline, which closes the
            // line openRow began.
            tail.push_back(c == col_depreciation_and_closing ? '\n' : ' ');
        }
        files_->plotWrite(tail);
    }
}

void ProjectionRun::closeAge() {
    const ProjectionState& t = st_;
    const YearResult f = flowsNow();
    // The flows are kept even before recording, so amountsOutOfReach always has the last closed
    // year to check.
    closed_flows_ = f;
    if (!recording())
        return;
    recordFlows(f);
    // The yearly category lines of the events reports.
    const float age = st_.age;
    // These category lines are passed to files_ for every recorded age, whatever the item
    // switches.
    files_->bigItem(age, "Interest Earned", EventKind::Deposit, t.year_taxable_income + t.year_non_taxable_income);
    files_->bigItem(age, "Equity", EventKind::Deposit, t.year_property_sales);
    files_->bigItem(age, "Appreciation", EventKind::Deposit, t.year_appreciation);
    files_->bigItem(age, "Taxes", EventKind::Withdrawal, t.year_taxes);
    files_->bigItem(age, "Interest Paid", EventKind::Withdrawal, t.year_interest_paid);
    files_->bigItem(age, "Penalties", EventKind::Withdrawal, t.year_penalties);
}

// ---------------------------------------------------------------------------------------------------
// The end of a run.

void ProjectionRun::writeRateStatistics() {
    if (!opt_.show_details || st_.random_mode == RandomMode::None)
        return;
    OVALUNE_LOG("Rate Statistics:", kTagAccountRates);
    if (st_.random_mode == RandomMode::PerAccount) {
        const int nAcc = s_->accountCount();
        for (int i = 0; i < nAcc; ++i) {
            const Account& a = s_->accounts.records[static_cast<std::size_t>(i)];
            // Accounts with no counted draw are skipped, so no average divides by zero.
            if (a.rnd_count <= 0)
                continue;
            OVALUNE_LOG(strFormat("Average %s Rate = %-6.2f Number = %-3d Min = %-6.2f Max = %-6.2f",
                                   a.name.str().c_str(), d(a.rnd_sum / static_cast<float>(a.rnd_count)),
                                   static_cast<int>(a.rnd_count), d(a.rnd_min_seen), d(a.rnd_max_seen)),
                         kTagAccountRates);
        }
    } else {
        for (int g = 0; g < kMaxGroups; ++g) {
            const auto k = static_cast<std::size_t>(g);
            if (st_.group_rate_count[k] <= 0.0f)
                continue;
            OVALUNE_LOG(strFormat("Average %s Rate    = %-6.2f Number = %-3d Min = %-6.2f Max = %-6.2f",
                                   s_->groups.names[k].str().c_str(),
                                   d(st_.group_rate_sum[k] / st_.group_rate_count[k]),
                                   static_cast<int>(st_.group_rate_count[k]), d(st_.group_rate_min[k]),
                                   d(st_.group_rate_max[k])),
                         kTagAccountRates);
        }
    }
}

void ProjectionRun::writeRedFlags() {
    RedFlags& f = results_.red_flags;
    const Scenario& s = *s_;
    const int nAcc = s.accountCount();
    for (int i = 0; i < nAcc; ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        // The flag is set when a retirement account with a non-negative balance has a first
        // penalty age that is set and at most 72.
        const int first = s.distribution.first_penalty_age[static_cast<std::size_t>(s.slotOf(i))];
        if (a.kind == static_cast<int16_t>(AccountKind::RetirementSavings) && a.balance >= 0.0f && first != 0 &&
            first <= 72)
            f.retirement_withdrawal_age = true;
    }
    if (f.penalty_paid || f.liquid_depleted || f.withdrawal_account_depleted || f.transfers_not_completed > 0 ||
        f.net_worth_negative || f.mrd_no_divisor)
        OVALUNE_LOG("Red flags at age(s):", kTagDriver);
    if (f.penalty_paid)
        OVALUNE_LOG(strFormat(" %-5.1f  A penalty was paid starting at this age.", d(f.penalty_age)), kTagDriver);
    if (f.retirement_withdrawal_age)
        OVALUNE_LOG(" 72.0  Minimum age for withdrawal from Retirement Accounts reached. Please check your "
                     "withdrawal requirements.",
                     kTagDriver);
    if (f.liquid_depleted)
        OVALUNE_LOG(strFormat(" %-5.1f  Liquid accounts were depleted.", d(f.liquid_depleted_age)), kTagDriver);
    if (f.withdrawal_account_depleted)
        OVALUNE_LOG(strFormat(" %-5.1f  A withdrawal account was depleted.", d(f.withdrawal_account_depleted_age)),
                     kTagDriver);
    if (f.mrd_depleted)
        OVALUNE_LOG(strFormat(" %-5.1f  MRD accounts were depleted.", d(f.mrd_depleted_age)), kTagDriver);
    if (f.mrd_no_divisor)
        OVALUNE_LOG(strFormat(" %-5.1f  MRD table %d (%s) has no life-expectancy divisor for this age; no minimum "
                               "distribution was taken.",
                               d(f.mrd_no_divisor_age), f.mrd_no_divisor_table, f.mrd_no_divisor_name.c_str()),
                     kTagDriver);
    if (f.transfers_not_completed > 0)
        OVALUNE_LOG(strFormat(" %-5.1f  There were %d transfer(s) not completed due to insufficient funds starting "
                               "at this age.",
                               d(f.transfers_not_completed_age), f.transfers_not_completed),
                     kTagDriver);
    if (f.net_worth_negative)
        OVALUNE_LOG(strFormat(" %-5.1f  Your net worth went negative.", d(f.net_worth_negative_age)), kTagDriver);
}

bool ProjectionRun::finishRun() {
    // The closing row: the end position, and the last age's flows as they stand after its growth step
    // (its settled taxes and closing costs already cleared).
    const YearResult lastFlows = flowsNow();
    // The closing row is the row after the last age, showing the end position.
    st_.row += 1;
    openRow();
    writeAgeBlock(true);
    // The last age's flows go into the closing row as they stood after the growth step.
    if (st_.row >= 0 && st_.row < kResultRows)
        recordFlows(lastFlows);
    st_.clearYearTotals();
    writeRateStatistics();
    writeRedFlags();
    // The lines written after this point are never held back.
    in_loop_ = false;

    // Every file is finished even after one failed, so each failure is told; the run then counts as
    // not made, as its files are not all there to read.
    bool written = files_->commitSchedule(*opt_.prompt);
    // The call sits before the && so it runs even after the schedule has failed.
    written = files_->finishItemFiles(*opt_.prompt) && written;
    // The plot trailer lists every group name, then each account's group in account order, and
    // ends with "Done".
    if (files_->plotOpen()) {
        std::string trailer;
        for (int g = 0; g < kMaxGroups; ++g)
            trailer += s_->groups.names[static_cast<std::size_t>(g)].str() + "\n";
        const int nAcc = s_->accountCount();
        for (int i = 0; i < nAcc; ++i)
            trailer += strFormat("%d\n", s_->accounts.records[static_cast<std::size_t>(i)].group);
        trailer += "Done\n";
        files_->plotWrite(trailer);
        written = files_->commitPlot(*opt_.prompt) && written;
    }
    return written;
}

} // namespace ovalune
