// The mortgage schedule. Figures are checked against an amortisation computed here in double precision,
// month by month from the level payment P r / (1 - (1 + r)^-n), independently of the shared loan code.

#include "core/interaction/prompt.h"
#include "core/model/scenario.h"
#include "core/output/mortgage_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ovalune;
namespace fs = std::filesystem;

namespace {

struct Year {
    double principal = 0;
    double interest = 0;
};

// Yearly principal and interest of a level-payment loan with `extra` added to every payment from month
// `extraFrom` on; the last payment is whatever balance is left.
std::vector<Year> referenceYears(double principal, double yearlyPercent, int years, double extra = 0,
                                 int extraFrom = 0) {
    const double r = yearlyPercent / 100.0 / 12.0;
    const int n = years * 12;
    const double payment = principal * r / (1 - std::pow(1 + r, -n));
    std::vector<Year> out(static_cast<std::size_t>(years));
    double balance = principal;
    for (int m = 0; m < n && balance > 0; ++m) {
        const double interest = balance * r;
        double paid = payment - interest + (m >= extraFrom ? extra : 0);
        if (balance < paid)
            paid = balance;
        balance -= paid;
        out[static_cast<std::size_t>(m / 12)].principal += paid;
        out[static_cast<std::size_t>(m / 12)].interest += interest;
    }
    return out;
}

ScenarioEvent mortgage(float start, float amount, float down, float rate, int years) {
    ScenarioEvent e;
    e.kind = EventKind::Mortgage;
    e.start_age = start;
    e.amount = amount;
    e.amount2 = down;
    e.rate = rate;
    e.years = static_cast<int16_t>(years);
    return e;
}

class CollectList : public MortgageScheduleList {
public:
    void addRow(int row, const std::array<std::string, kScheduleColumns>& cells) override {
        EXPECT_EQ(row, static_cast<int>(rows.size()));
        rows.push_back(cells);
    }
    std::vector<std::array<std::string, kScheduleColumns>> rows;
};

class TempDir {
public:
    TempDir() {
        path = fs::temp_directory_path() /
               ("ovalune_msched_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string read(const std::string& name) const {
        std::ifstream f(path / name);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    fs::path path;
};

// 200000 with 40000 down at 6 % for 30 years: 160000 at 0.5 % a month over 360 months, 959.28 a month.
TEST(MortgageSchedule, ThirtyYearsAgainstIndependentAmortisation) {
    const ScenarioEvent e = mortgage(40, 200000, 40000, 6, 30);
    const std::vector<MortgageScheduleRow> rows = mortgageScheduleRows(e, 30);
    const std::vector<Year> ref = referenceYears(160000, 6, 30);

    ASSERT_EQ(rows.size(), 31u); // the opening row at 40, then ages 41..70
    EXPECT_EQ(rows[0].age, 40);
    EXPECT_EQ(rows[0].principal, 0);
    EXPECT_EQ(rows[0].owed, 160000);
    EXPECT_EQ(rows[0].equity, 40000);
    // The first year, as the loan's figures are usually quoted: about 1965 principal and 9546 interest.
    EXPECT_NEAR(rows[1].principal, 1965, 1);
    EXPECT_NEAR(rows[1].interest, 9546, 1);

    double principalToDate = 0;
    double interestToDate = 0;
    for (int y = 0; y < 30; ++y) {
        SCOPED_TRACE(y);
        const MortgageScheduleRow& r = rows[static_cast<std::size_t>(y + 1)];
        principalToDate += ref[static_cast<std::size_t>(y)].principal;
        interestToDate += ref[static_cast<std::size_t>(y)].interest;
        EXPECT_EQ(r.age, 41 + y);
        // Single-precision balances near 1e5 carry about a cent of rounding per month.
        EXPECT_NEAR(r.principal, ref[static_cast<std::size_t>(y)].principal, 0.5);
        EXPECT_NEAR(r.interest, ref[static_cast<std::size_t>(y)].interest, 0.5);
        EXPECT_NEAR(r.principal_to_date, principalToDate, 2.0);
        EXPECT_NEAR(r.interest_to_date, interestToDate, 2.0);
        EXPECT_NEAR(r.paid_to_date, principalToDate + interestToDate, 3.0);
        EXPECT_NEAR(r.equity, 40000 + principalToDate, 2.0);
        EXPECT_NEAR(r.owed, std::max(0.0, 160000 - principalToDate), 2.0);
        EXPECT_EQ(r.value, 200000); // no appreciation
    }
    // Paid off at the end of the term, up to the float rounding of 200000 - (40000 + 159999.9x).
    EXPECT_NEAR(rows.back().owed, 0, 0.5);
    // All the interest is what the 360 level payments pay beyond the principal.
    const double payment = 160000 * 0.005 / (1 - std::pow(1.005, -360));
    EXPECT_NEAR(rows.back().interest_to_date, 360 * payment - 160000, 3.0);
}

TEST(MortgageSchedule, AppreciationAndAcceleratedPayments) {
    ScenarioEvent e = mortgage(40, 200000, 40000, 6, 30);
    e.rate2 = 3;
    e.subtype = 2;
    e.accel_payment = 100;
    // Scenario starts at 45: the extra 100 a month is paid from month 60 on, not before.
    const std::vector<MortgageScheduleRow> rows = mortgageScheduleRows(e, 45);
    const std::vector<Year> ref = referenceYears(160000, 6, 30, 100, 60);
    ASSERT_GE(rows.size(), 8u);
    for (int y = 0; y < 7; ++y) {
        SCOPED_TRACE(y);
        const MortgageScheduleRow& r = rows[static_cast<std::size_t>(y + 1)];
        EXPECT_NEAR(r.principal, ref[static_cast<std::size_t>(y)].principal, 0.5);
        const double value = 200000 * std::pow(1.03, y + 1);
        EXPECT_NEAR(r.value, value, value * 1e-5);
        EXPECT_NEAR(r.inflated_equity, r.equity + r.value - 200000, 0.05);
    }
    // Before age 45 the loan runs as without the extra; year 6 (age 45 to 46) repays the 12 x 100 extra
    // on top, plus the interest those payments save within the year.
    const std::vector<Year> plain = referenceYears(160000, 6, 30);
    for (int y = 0; y < 5; ++y)
        EXPECT_NEAR(rows[static_cast<std::size_t>(y + 1)].principal, plain[static_cast<std::size_t>(y)].principal, 0.5);
    EXPECT_GT(rows[6].principal - plain[5].principal, 1200);
    // The extra shortens the loan: the balance is gone before the 30 years are up.
    int paidOffAge = 0;
    for (const MortgageScheduleRow& r : rows)
        if (r.owed == 0 && paidOffAge == 0)
            paidOffAge = r.age;
    EXPECT_GT(paidOffAge, 0);
    EXPECT_LT(paidOffAge, 70);
}

TEST(MortgageSchedule, SaleAndPayoffEndTheTable) {
    ScenarioEvent sold = mortgage(40, 200000, 40000, 6, 30);
    sold.adjust_rate = 50;
    sold.end_age = 60; // after the sale: the sale governs
    std::vector<MortgageScheduleRow> rows = mortgageScheduleRows(sold, 30);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.back().age, 50);
    EXPECT_FALSE(rows.back().closing);

    ScenarioEvent paid = mortgage(40, 200000, 40000, 6, 30);
    paid.end_age = 45;
    rows = mortgageScheduleRows(paid, 30);
    ASSERT_EQ(rows.size(), 6u); // 40 .. 44 and the closing row at 45
    const MortgageScheduleRow& c = rows.back();
    EXPECT_TRUE(c.closing);
    EXPECT_EQ(c.age, 45);
    EXPECT_EQ(c.principal, rows[4].principal); // the last yearly figures repeated
    EXPECT_EQ(c.interest, rows[4].interest);
    EXPECT_EQ(c.principal_to_date, rows[4].principal_to_date);
    EXPECT_EQ(c.equity, 200000);
    const std::array<std::string, kScheduleColumns> cells = scheduleCells(c);
    EXPECT_EQ(cells[6], "       200000.00");
    EXPECT_EQ(cells[7], "");
    EXPECT_EQ(cells[9], "");
    const std::string closingLine = scheduleFileLine(c);
    EXPECT_EQ(std::count(closingLine.begin(), closingLine.end(), '\t'), 7);

    // Paid off when bought: only the opening row.
    ScenarioEvent atStart = mortgage(40, 200000, 40000, 6, 30);
    atStart.end_age = 40;
    EXPECT_EQ(mortgageScheduleRows(atStart, 30).size(), 1u);
}

TEST(MortgageSchedule, InvalidMortgagesShowNothing) {
    struct Bad {
        const char* what;
        void (*spoil)(ScenarioEvent&);
    } const cases[] = {
        {"start age 0", [](ScenarioEvent& e) { e.start_age = 0; }},
        {"start age 121", [](ScenarioEvent& e) { e.start_age = 121; }},
        {"payoff before start", [](ScenarioEvent& e) { e.end_age = 39; }},
        {"sale before start", [](ScenarioEvent& e) { e.adjust_rate = 39; }},
        {"nothing borrowed", [](ScenarioEvent& e) { e.amount2 = e.amount; }},
        {"negative rate", [](ScenarioEvent& e) { e.rate = -1; }},
        {"rate over 100", [](ScenarioEvent& e) { e.rate = 100.5f; }},
        {"no years", [](ScenarioEvent& e) { e.years = 0; }},
        {"101 years", [](ScenarioEvent& e) { e.years = 101; }},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.what);
        ScenarioEvent e = mortgage(40, 200000, 40000, 6, 30);
        b.spoil(e);
        EXPECT_TRUE(mortgageScheduleRows(e, 30).empty());
    }
    // A zero rate is allowed and repays in equal parts.
    const std::vector<MortgageScheduleRow> zero = mortgageScheduleRows(mortgage(40, 1200, 0, 0, 1), 30);
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_NEAR(zero[1].principal, 1200, 0.01);
}

TEST(MortgageSchedule, ScratchSlotListAndFiles) {
    TempDir dir;
    RecordingPrompt prompt;
    Scenario s;
    s.event_count = 0;
    s.events[0] = mortgage(40, 200000, 40000, 6, 30);
    CollectList list;
    ASSERT_EQ(writeMortgageSchedule(s, &list, dir.path, prompt), 31);
    EXPECT_TRUE(prompt.calls.empty());
    ASSERT_EQ(list.rows.size(), 31u);
    const std::string z14 = "          0.00";
    const std::string z16 = "            0.00";
    const std::array<std::string, kScheduleColumns> first = {
        " 40", z14, z14, z16, z16, z16, "        40000.00", "        40000.00", "       200000.00", "       160000.00"};
    EXPECT_EQ(list.rows[0], first);

    const std::string titles = "Age\tPrincipal\tInterest\tTotal Principal\tTotal Interest\tTotal Payment\tEquity\t"
                               "Inflated Equity\tProperty Value\tProperty Liability\t\n";
    const std::string file = dir.read("psched.tmp");
    std::string expectedStart = titles;
    for (const std::string& c : first)
        expectedStart += c + "\t";
    expectedStart += "\n";
    EXPECT_EQ(file.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(file.substr(file.size() - 7), "\nDooone");

    // 31 rows fit one printed page (56 rows from counter 4 to 60).
    ASSERT_EQ(buildMortgageSchedulePages(dir.path, prompt), 1);
    const std::string page = dir.read("rpage1");
    EXPECT_EQ(page.rfind(titles + "-----------------------\n", 0), 0u);
    EXPECT_NE(page.find("\n        40.00\t         0.00\t"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 7), "Dooone\n");

    // With every slot in use there is no scratch slot to schedule.
    s.event_count = kMaxEvents;
    EXPECT_EQ(showMortgageSchedule(s, nullptr, nullptr), 0);
}

TEST(MortgageSchedule, PrintedPagesHold56Rows) {
    TempDir dir;
    RecordingPrompt prompt;
    // 100 years: 101 rows -> 56 on the first page, 45 on the second.
    ASSERT_EQ(writeMortgageSchedule(mortgage(20, 100000, 0, 5, 100), 20, nullptr, dir.path, prompt), 101);
    ASSERT_EQ(buildMortgageSchedulePages(dir.path, prompt), 2);
    auto dataRows = [](const std::string& page) {
        std::istringstream in(page);
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            if (!line.empty() && line.find("Dooone") == std::string::npos && line[0] != '-' &&
                line.rfind("Age", 0) != 0)
                ++n;
        return n;
    };
    const std::string p1 = dir.read("rpage1");
    const std::string p2 = dir.read("rpage2");
    EXPECT_EQ(dataRows(p1), 56);
    EXPECT_EQ(dataRows(p2), 45);
    EXPECT_EQ(p2.rfind("Age\tPrincipal\t", 0), 0u); // the heading is repeated
    EXPECT_EQ(p1.substr(p1.size() - 7), "Dooone\n");
}

TEST(MortgageSchedule, UncreatableWorkFileLeavesTheListEmpty) {
    RecordingPrompt prompt;
    Scenario s;
    s.events[0] = mortgage(40, 200000, 40000, 6, 30);
    CollectList list;
    EXPECT_EQ(writeMortgageSchedule(s, &list, "/nonexistent/ovalune", prompt), -1);
    EXPECT_TRUE(list.rows.empty());
    ASSERT_EQ(prompt.calls.size(), 1u);
    EXPECT_EQ(prompt.calls[0].text, "Cannot open temporary print file - psched.tmp");
    EXPECT_EQ(prompt.calls[0].caption, "FILE OPEN ERROR");
}

} // namespace
