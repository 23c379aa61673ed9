/*
 * Works out the yearly amortisation table of a mortgage event and sends it to a list, a
 * tab-separated work file or printed pages. mortgageScheduleRows walks the loan year by year
 * through amortiseYear. It keeps running principal and interest totals and a property value that
 * grows each year. scheduleCells and scheduleFileLine format each row. writeMortgageSchedule
 * writes psched.tmp with titles, rows and a terminator line, and buildMortgageSchedulePages reads
 * that file back to fill rpage pages, so it must run after a write.
 */
#include "core/output/mortgage_schedule.h"

#include "core/calculators/loan_math.h"
#include "core/interaction/prompt.h"
#include "core/model/scenario.h"
#include "core/text/format.h"
#include "core/output/report_pages.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <ostream>

namespace ovalune {

// One title per column, in the order scheduleCells fills them; both the file heading and the page
// heading list them.
const std::array<const char*, kScheduleColumns> kScheduleTitles = {
    "Age",          "Principal", "Interest",        "Total Principal", "Total Interest",
    "Total Payment", "Equity",   "Inflated Equity", "Property Value",  "Property Liability"};

namespace {

constexpr const char* kPschedName = "psched.tmp";
constexpr const char* kPschedFailure = "Cannot open temporary print file - psched.tmp";
constexpr const char* kPageFailure = "Cannot temporary print file - rpage";

double d(float v) { return static_cast<double>(v); }

// Needs a positive borrowed part (amount minus amount2), a rate of 0..100 percent, a term of
// 1..100 years and a start age of 1..120. end_age and adjust_rate must each be 0 or not before the
// start. Otherwise no rows are produced.
bool schedulable(const ScenarioEvent& e) {
    const float borrowed = e.amount - e.amount2;
    return e.start_age >= 1 && e.start_age <= 120 && (e.end_age == 0 || e.end_age >= e.start_age) &&
           (e.adjust_rate == 0 || e.adjust_rate >= e.start_age) && borrowed > 0 && e.rate >= 0 && e.rate <= 100 &&
           e.years >= 1 && e.years <= 100;
}

} // namespace

std::vector<MortgageScheduleRow> mortgageScheduleRows(const ScenarioEvent& e, float scenarioStartAge) {
    std::vector<MortgageScheduleRow> rows;
    if (!schedulable(e))
        return rows;
    const float principal = e.amount - e.amount2;
    const float monthlyRate = monthlyRateOf(e.rate);
    const int months = e.years * 12;
    const float start = e.start_age;
    const float payoff = e.end_age;
    // adjust_rate is read as the age at which the property is sold; 0 means never.
    const float sell = e.adjust_rate;
    const int firstAge = wholeYears(start);
    const int scenarioStart = wholeYears(scenarioStartAge);
    // The month of the loan from which subtype-2 extra payments begin: bought at 50 with the
    // scenario starting at 55 gives 60; a scenario starting earlier gives 0.
    const int extraFromMonth = std::max(0, (scenarioStart - firstAge) * 12);

    float value = e.amount;
    float toDatePrincipal = 0;
    float toDateInterest = 0;
    int monthsDone = 0;

    // Captures the running totals by reference, so each row shows them as they stand when it is
    // built. Inflated equity adds the value's growth: amount 200000, amount2 40000, 10000 repaid
    // and a value of 210000 give 60000.
    auto row = [&](int age, float yearPrincipal, float yearInterest) {
        MortgageScheduleRow r;
        r.age = age;
        r.principal = yearPrincipal;
        r.interest = yearInterest;
        r.principal_to_date = toDatePrincipal;
        r.interest_to_date = toDateInterest;
        r.paid_to_date = toDatePrincipal + toDateInterest;
        r.equity = e.amount2 + toDatePrincipal;
        r.inflated_equity = e.amount2 + toDatePrincipal + value - e.amount;
        r.value = value;
        r.owed = std::max(0.0f, e.amount - (e.amount2 + toDatePrincipal));
        return r;
    };

    // The opening row at the purchase age shows nothing repaid yet.
    rows.push_back(row(firstAge, 0, 0));
    // A payoff age inside the term (after the start, before any sale) ends the table with a closing row.
    const bool payoffEnds = payoff > start && payoff < start + static_cast<float>(e.years) && (sell == 0 || payoff < sell);
    float lastPrincipal = 0;
    float lastInterest = 0;
    for (int y = firstAge; static_cast<float>(y) < start + static_cast<float>(e.years); ++y) {
        if (sell > 0 && static_cast<float>(y) >= sell)
            break;
        if (payoff > 0 && payoff <= start)
            break; // paid off when bought: nothing to amortise
        // The value grows by rate2 percent before the year's row is built, so the first year's row
        // already shows one year of growth.
        value = value * (1 + e.rate2 * 0.01f);
        if (payoffEnds && static_cast<float>(y + 1) >= payoff) {
            // The closing row repeats the previous year's principal and interest, shows the full
            // amount as equity and zeroes the value, inflated equity and amount owed.
            MortgageScheduleRow r = row(y + 1, lastPrincipal, lastInterest);
            r.equity = e.amount;
            r.inflated_equity = r.value = r.owed = 0;
            r.closing = true;
            rows.push_back(r);
            break;
        }
        float extra = 0;
        int extraFrom = 0;
        // Subtype 1 adds the extra payment from the first month; subtype 2 adds it only from the
        // year the scenario starts, and then from month extraFromMonth.
        if (e.subtype == 1) {
            extra = e.accel_payment;
        } else if (e.subtype == 2 && y >= scenarioStart) {
            extra = e.accel_payment;
            extraFrom = extraFromMonth;
        }
        const AmortisedWindow w =
            amortiseYear(principal, monthlyRate, months, monthsDone, monthsDone + 11, extra, extraFrom);
        monthsDone += 12;
        lastPrincipal = w.principal;
        lastInterest = w.interest;
        toDatePrincipal += w.principal;
        toDateInterest += w.interest;
        rows.push_back(row(y + 1, w.principal, w.interest));
    }
    return rows;
}

std::array<std::string, kScheduleColumns> scheduleCells(const MortgageScheduleRow& r) {
    std::array<std::string, kScheduleColumns> c;
    c[0] = strFormat("%3d", r.age);
    c[1] = strFormat("%14.2f", d(r.principal));
    c[2] = strFormat("%14.2f", d(r.interest));
    const float rest[7] = {r.principal_to_date, r.interest_to_date, r.paid_to_date, r.equity,
                           r.inflated_equity,   r.value,            r.owed};
    // A closing row fills columns 3..6 only; columns 7..9 stay empty strings.
    const int shown = r.closing ? 4 : 7;
    for (int i = 0; i < shown; ++i)
        c[static_cast<std::size_t>(3 + i)] = strFormat("%16.2f", d(rest[i]));
    return c;
}

std::string scheduleFileLine(const MortgageScheduleRow& r) {
    const std::array<std::string, kScheduleColumns> c = scheduleCells(r);
    // A closing row writes seven cells and an ordinary row all ten, each followed by a tab.
    const int shown = r.closing ? 7 : kScheduleColumns;
    std::string line;
    for (int i = 0; i < shown; ++i)
        line += c[static_cast<std::size_t>(i)] + "\t";
    line += "\n";
    return line;
}

namespace {

// Either sink may be null. The index passed to the list counts every row, and the returned count
// is the number of rows.
int emitRows(const std::vector<MortgageScheduleRow>& rows, MortgageScheduleList* list, std::ostream* file) {
    int n = 0;
    for (const MortgageScheduleRow& r : rows) {
        if (list != nullptr)
            list->addRow(n, scheduleCells(r));
        if (file != nullptr)
            *file << scheduleFileLine(r);
        ++n;
    }
    return n;
}

} // namespace

int showMortgageSchedule(const Scenario& s, MortgageScheduleList* list, std::ostream* file) {
    // The editors keep the mortgage being edited in the slot after the last event; a full table has none.
    if (s.event_count < 0 || s.event_count >= kMaxEvents)
        return 0;
    return emitRows(mortgageScheduleRows(s.events[static_cast<std::size_t>(s.event_count)], s.header.start_age),
                    list, file);
}

namespace {

int writeScheduleFile(const std::vector<MortgageScheduleRow>& rows, MortgageScheduleList* list,
                      const std::filesystem::path& workdir, Prompt& prompt) {
    // Old saves of the file are cleared before it is written anew.
    removeDeadSaves(workdir / kPschedName);
    WorkFile out;
    if (!out.open(workdir / kPschedName)) {
        prompt.message(kPschedFailure, kFileOpenError, Icon::Error);
        return -1;
    }
    // The whole file is built in memory and handed to WorkFile in one write.
    std::ostringstream f;
    for (const char* t : kScheduleTitles)
        f << t << '\t';
    f << '\n';
    const int n = emitRows(rows, list, &f);
    // The terminator line at which buildMortgageSchedulePages stops, written without a newline.
    f << "Dooone";
    out.write(f.str());
    // Returns the row count, or -1 when opening or finishing the file fails, after a message has
    // been shown.
    return finishWorkFile(out, prompt) ? n : -1;
}

} // namespace

int writeMortgageSchedule(const Scenario& s, MortgageScheduleList* list, const std::filesystem::path& workdir,
                          Prompt& prompt) {
    std::vector<MortgageScheduleRow> rows;
    // With the event table full there is no edited mortgage, and a file holding only titles and
    // the terminator is still written.
    if (s.event_count >= 0 && s.event_count < kMaxEvents)
        rows = mortgageScheduleRows(s.events[static_cast<std::size_t>(s.event_count)], s.header.start_age);
    return writeScheduleFile(rows, list, workdir, prompt);
}

int writeMortgageSchedule(const ScenarioEvent& e, float scenarioStartAge, MortgageScheduleList* list,
                          const std::filesystem::path& workdir, Prompt& prompt) {
    return writeScheduleFile(mortgageScheduleRows(e, scenarioStartAge), list, workdir, prompt);
}

int buildMortgageSchedulePages(const std::filesystem::path& workdir, Prompt& prompt) {
    LineReader in(workdir / kPschedName, 1000);
    if (!in.isOpen()) {
        prompt.message(kPschedFailure, kFileOpenError, Icon::Error);
        return 0;
    }
    PageLayout layout;
    for (const char* t : kScheduleTitles)
        layout.heading += std::string(t) + "\t";
    layout.heading += "\n-----------------------\n";
    layout.terminator = "Dooone\n";
    layout.first_counter = 4;
    layout.restart_counter = 4;
    layout.capacity = 60;
    PageWriter pages(workdir, "rpage", layout, prompt);
    if (!pages.beginBlock(kPageFailure))
        return 0;
    std::string line;
    // Skips the title line written by writeScheduleFile.
    in.next(line); // the heading line
    while (in.next(line)) {
        if (isTerminatorLine(line))
            break;
        const std::vector<std::string> fields = splitFields(line);
        // Blank lines make no row.
        if (fields.empty())
            continue;
        if (!pages.beginRow(1, kPageFailure))
            return 0;
        // A closing row has seven values; its last three cells stay empty rather than show a made-up 0.
        std::string row;
        for (int i = 0; i < kScheduleColumns; ++i) {
            const std::string cell =
                i < static_cast<int>(fields.size()) ? TrimField(fields[static_cast<std::size_t>(i)]) : std::string();
            if (cell.empty())
                row += "\t";
            else
                row += strFormat("%13.2f\t", std::strtod(cell.c_str(), nullptr));
        }
        row += "\n";
        std::fputs(row.c_str(), pages.out());
    }
    pages.endPage();
    // Returns the page count; every open or write failure above returns 0.
    return pages.pages();
}

} // namespace ovalune
