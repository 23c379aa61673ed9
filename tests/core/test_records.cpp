#include "core/model/record_codec.h"
#include "core/model/scenario.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace ovalune {
namespace {

TEST(Records, EventFieldsLandAtTheirOffsets) {
    ScenarioEvent e;
    e.kind = EventKind::Mortgage;
    e.amount = 1.0f;
    e.account_id = -1;
    e.description.set("House");
    e.payment_account_id = 0x1234;
    std::vector<uint8_t> b(kEventBytes);
    encodeEvent(e, b);
    EXPECT_EQ(b[16], 4);
    EXPECT_EQ(b[17], 0);
    // 1.0f is 0x3F800000, little-endian.
    EXPECT_EQ(b[18], 0x00);
    EXPECT_EQ(b[21], 0x3F);
    EXPECT_EQ(b[24], 0xFF);
    EXPECT_EQ(b[25], 0xFF);
    EXPECT_EQ(b[70], 'H');
    EXPECT_EQ(b[75], 0);
    EXPECT_EQ(b[158], 0x34);
    EXPECT_EQ(b[159], 0x12);
    ScenarioEvent back;
    decodeEvent(b, back);
    EXPECT_EQ(back, e);
}

TEST(Records, AccountTableTailOffsets) {
    AccountTable t;
    t.account_count = 2;
    t.records[1].slot = 7;
    t.next_account_id = 0x01020304;
    t.mrd_method = 2;
    t.aa_method = 1;
    std::vector<uint8_t> b(kAccountTableBytes);
    encodeAccountTable(t, b);
    EXPECT_EQ(b[2 + 82 + 80], 7);
    EXPECT_EQ(b[4102], 4);
    EXPECT_EQ(b[4105], 1);
    EXPECT_EQ(b[4118], 2);
    EXPECT_EQ(b[4122], 1);
    AccountTable back;
    decodeAccountTable(b, back);
    EXPECT_EQ(back, t);
}

// Hands out field values that differ from one another and from every default a record starts
// with: each byte comes from a running count over 1..251, so no byte is 0x00 or 0xFF (every default
// -- 0, -1, 30.0f, kind 99 -- holds one of those), and a field read from anywhere but its own offset
// reads bytes of another field. A float's top byte keeps it a finite number, so == compares it.
class Distinct {
public:
    template <class... T> void operator()(T&... fields) { (set(fields), ...); }

private:
    uint8_t byte() { return n_ = static_cast<uint8_t>(n_ % 251 + 1); }
    uint32_t bytes(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    void set(uint8_t& v) { v = byte(); }
    void set(int16_t& v) { v = static_cast<int16_t>(bytes(2)); }
    void set(int32_t& v) { v = static_cast<int32_t>(bytes(4)); }
    void set(float& v) {
        const uint32_t low = bytes(3);
        const uint32_t top = 0x40u + byte() % 15 + 1;
        v = std::bit_cast<float>(low | top << 24);
    }
    template <std::size_t N> void set(FixedText<N>& t) {
        for (char& c : t.bytes)
            c = static_cast<char>(byte());
    }
    template <class T, std::size_t N> void set(std::array<T, N>& a) {
        for (T& v : a)
            set(v);
    }
    uint8_t n_ = 0;
};

// Every field of each record, listed here on their own so that a field the codec skips still gets
// a value the round trip must bring back.
void fill(ScenarioHeader& h, Distinct& d) {
    d(h.event_count, h.reserved_total, h.investment_total, h.tax_free_total, h.retirement_total,
      h.equity_total, h.asset_total, h.start_age, h.end_age, h.use_birthday, h.inflation_rate, h.equity_rate,
      h.asset_rate, h.tax_rate, h.reserved_rate, h.investment_rate, h.tax_free_rate, h.retirement_rate,
      h.default_penalty_age, h.default_penalty_rate, h.birth_month, h.birth_day);
}

void fill(ScenarioEvent& e, Distinct& d) {
    d(e.list_row, e.start_age, e.end_age, e.adjust_rate, e.one_time, e.kind, e.amount, e.option, e.account_id,
      e.inflate, e.work_amount, e.amount2, e.monthly_payment, e.rate, e.years, e.work2, e.work3, e.work4,
      e.pay_mode, e.rate2, e.budget_no, e.all_funds, e.work_flag, e.description, e.extra, e.closing_costs,
      e.selling_pct, e.accel_payment, e.reserved150, e.sold_flag, e.subtype, e.payment_account_id);
}

void fill(Account& a, Distinct& d) {
    d(a.name, a.access_order, a.balance, a.cur_rate, a.initial_amount, a.initial_rate, a.kind,
      a.random_min_rate, a.random_max_rate, a.account_id, a.penalty, a.rnd_min_seen, a.rnd_max_seen,
      a.rnd_sum, a.rnd_count, a.group, a.slot);
}

void fill(AccountTable& t, Distinct& d) {
    d(t.account_count);
    for (Account& a : t.records)
        fill(a, d);
    d(t.next_account_id, t.aa_min_withdrawal, t.aa_start_age, t.reserved4114, t.mrd_method, t.reserved4120,
      t.aa_method);
}

void fill(GroupTable& g, Distinct& d) {
    d(g.names, g.group_min_rate, g.group_max_rate, g.reserved290);
}

void fill(ReportOptions& o, Distinct& d) {
    d(o.titles, o.use_title, o.reserved186);
}

void fill(DistributionSettings& s, Distinct& d) {
    d(s.penalty_age, s.penalty_rate, s.reserved400, s.in_asset_allocation, s.first_penalty_age, s.mrd_code,
      s.mrd_start_age1, s.reserved904, s.mrd_penalty_rate, s.mrd_target_account_id, s.reserved918,
      s.reserved_per_account, s.mrd_table, s.mrd_start_age2, s.mrd_start_age3, s.reserved1706, s.mrd_name,
      s.reserved1834);
}

void fill(LayoutBlock& l, Distinct& d) {
    d(l.window_left, l.window_top, l.report_columns, l.banding_lists, l.banding_reports, l.hide_welcome,
      l.report_boxing, l.default_fonts, l.default_fonts_copy, l.custom_font, l.row_spacing, l.reserved44,
      l.window_width, l.window_height, l.margins, l.page_setup_default);
}

void fill(Budget& b, Distinct& d) {
    d(b.name, b.item_count, b.start_age, b.end_age, b.item_name, b.item_yearly, b.item_amount, b.item_current,
      b.item_inflation, b.item_monthly, b.reserved1206, b.item_tracked, b.yearly_total, b.active,
      b.account_id);
}

// The bytes a field must be stored as: integers and floats low byte first, texts and reserved
// bytes as they are.
std::vector<uint8_t> stored(uint32_t bits, int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return out;
}
std::vector<uint8_t> stored(int16_t v) {
    return stored(static_cast<uint16_t>(v), 2);
}
std::vector<uint8_t> stored(int32_t v) {
    return stored(static_cast<uint32_t>(v), 4);
}
std::vector<uint8_t> stored(float v) {
    return stored(std::bit_cast<uint32_t>(v), 4);
}
template <std::size_t N> std::vector<uint8_t> stored(const FixedText<N>& t) {
    return {t.bytes.begin(), t.bytes.end()};
}
template <std::size_t N> std::vector<uint8_t> stored(const Reserved<N>& r) {
    return {r.begin(), r.end()};
}

// A field at the offset the stored layout gives it.
struct Spot {
    std::size_t offset;
    std::vector<uint8_t> bytes;
};

struct RecordCase {
    std::string name;
    std::function<void()> check;
};
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

// Fills a record, encodes it into zeroed bytes, checks the known offsets and that every byte was
// written with a filled value, then decodes and compares every field.
template <class R>
RecordCase recordCase(std::string name, std::size_t size, void (*encode)(const R&, std::span<uint8_t>),
                      void (*decode)(std::span<const uint8_t>, R&),
                      std::type_identity_t<std::vector<Spot> (*)(const R&)> spots) {
    return {std::move(name), [=] {
                const auto r = std::make_unique<R>();
                Distinct d;
                fill(*r, d);
                std::vector<uint8_t> b(size);
                encode(*r, b);
                for (std::size_t i = 0; i < size; ++i)
                    EXPECT_TRUE(b[i] != 0x00 && b[i] != 0xFF) << "byte " << i << " holds no filled value";
                for (const Spot& s : spots(*r)) {
                    SCOPED_TRACE("offset " + std::to_string(s.offset));
                    ASSERT_LE(s.offset + s.bytes.size(), size);
                    EXPECT_EQ(
                        std::vector<uint8_t>(b.begin() + s.offset, b.begin() + s.offset + s.bytes.size()),
                        s.bytes);
                }
                const auto back = std::make_unique<R>();
                decode(b, *back);
                EXPECT_TRUE(*back == *r);
            }};
}

std::vector<RecordCase> recordCases() {
    return {
        recordCase("Header", kHeaderBytes, encodeHeader, decodeHeader,
                   [](const ScenarioHeader& h) -> std::vector<Spot> {
                       return {{0, stored(h.event_count)},
                               {26, stored(h.start_age)},
                               {34, stored(h.use_birthday)},
                               {72, stored(h.default_penalty_rate)},
                               {78, stored(h.birth_day)}};
                   }),
        recordCase("Event", kEventBytes, encodeEvent, decodeEvent,
                   [](const ScenarioEvent& e) -> std::vector<Spot> {
                       return {{16, stored(e.kind)},         {18, stored(e.amount)},
                               {44, stored(e.years)},        {70, stored(e.description)},
                               {150, stored(e.reserved150)}, {158, stored(e.payment_account_id)}};
                   }),
        recordCase("Account", kAccountBytes, encodeAccount, decodeAccount,
                   [](const Account& a) -> std::vector<Spot> {
                       return {{0, stored(a.name)},
                               {30, stored(a.access_order)},
                               {50, stored(a.kind)},
                               {64, stored(a.rnd_min_seen)},
                               {80, stored(a.slot)}};
                   }),
        recordCase("AccountTable", kAccountTableBytes, encodeAccountTable, decodeAccountTable,
                   [](const AccountTable& t) -> std::vector<Spot> {
                       return {{0, stored(t.account_count)},
                               {2 + 82 + 80, stored(t.records[1].slot)},
                               {2 + 82 * 49, stored(t.records[49].name)},
                               {4102, stored(t.next_account_id)},
                               {4110, stored(t.aa_start_age)},
                               {4118, stored(t.mrd_method)},
                               {4122, stored(t.aa_method)}};
                   }),
        recordCase("GroupTable", kGroupTableBytes, encodeGroupTable, decodeGroupTable,
                   [](const GroupTable& g) -> std::vector<Spot> {
                       return {{21 * 3, stored(g.names[3])},
                               {210, stored(g.group_min_rate[0])},
                               {250 + 4 * 9, stored(g.group_max_rate[9])},
                               {290, stored(g.reserved290)}};
                   }),
        recordCase("ReportOptions", kReportOptionsBytes, encodeReportOptions, decodeReportOptions,
                   [](const ReportOptions& o) -> std::vector<Spot> {
                       return {{60, stored(o.titles[1])},
                               {182, stored(o.use_title[1])},
                               {186, stored(o.reserved186)}};
                   }),
        recordCase("Distribution", kDistributionBytes, encodeDistribution, decodeDistribution,
                   [](const DistributionSettings& s) -> std::vector<Spot> {
                       return {{200, stored(s.penalty_rate[0])},       {800 + 2 * 49, stored(s.mrd_code[49])},
                               {900, stored(s.mrd_start_age1)},        {912, stored(s.mrd_penalty_rate)},
                               {916, stored(s.mrd_target_account_id)}, {1458, stored(s.mrd_table[1][0])},
                               {1702, stored(s.mrd_start_age3)},       {1770, stored(s.mrd_name[1])}};
                   }),
        recordCase("Layout", kLayoutBytes, encodeLayout, decodeLayout,
                   [](const LayoutBlock& l) -> std::vector<Spot> {
                       return {{0, stored(l.window_left)},
                               {40, stored(l.row_spacing)},
                               {124, stored(l.window_width)},
                               {136, stored(l.margins[1])},
                               {148, stored(l.page_setup_default)}};
                   }),
        recordCase("Budget", kBudgetBytes, encodeBudget, decodeBudget,
                   [](const Budget& b) -> std::vector<Spot> {
                       return {{0, stored(b.name)},
                               {30, stored(b.item_count)},
                               {36 + 21 * 2, stored(b.item_name[2])},
                               {786, stored(b.item_amount[0])},
                               {1326, stored(b.item_tracked[0])},
                               {1386, stored(b.yearly_total)},
                               {1394, stored(b.account_id)}};
                   }),
    };
}

class RecordLayout : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordLayout, EveryFieldAtItsOffsetAndBack) {
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Records, RecordLayout, ::testing::ValuesIn(recordCases()),
                         [](const auto& param) { return param.param.name; });

} // namespace
} // namespace ovalune
