#include "core/model/record_codec.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace ovalune {
namespace {

// Writes values at explicit offsets; every put names the offset the stored layout gives, so a
// misplaced field shows up as a wrong number in one line rather than a shifted struct.
class Out {
public:
    explicit Out(std::span<uint8_t> b) : buf_(b) {}
    void i16(std::size_t off, int16_t v) { u(off, static_cast<uint16_t>(v), 2); }
    void i32(std::size_t off, int32_t v) { u(off, static_cast<uint32_t>(v), 4); }
    void f32(std::size_t off, float v) { u(off, std::bit_cast<uint32_t>(v), 4); }
    template <std::size_t N> void text(std::size_t off, const FixedText<N>& t) {
        std::memcpy(&buf_[off], t.bytes.data(), N);
    }
    template <std::size_t N> void raw(std::size_t off, const Reserved<N>& r) {
        std::memcpy(&buf_[off], r.data(), N);
    }
    template <std::size_t N> void f32s(std::size_t off, const std::array<float, N>& a) {
        for (std::size_t i = 0; i < N; ++i)
            f32(off + 4 * i, a[i]);
    }
    template <std::size_t N> void i16s(std::size_t off, const std::array<int16_t, N>& a) {
        for (std::size_t i = 0; i < N; ++i)
            i16(off + 2 * i, a[i]);
    }

private:
    void u(std::size_t off, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            buf_[off + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::span<uint8_t> buf_;
};

class In {
public:
    explicit In(std::span<const uint8_t> b) : buf_(b) {}
    int16_t i16(std::size_t off) const { return static_cast<int16_t>(u(off, 2)); }
    int32_t i32(std::size_t off) const { return static_cast<int32_t>(u(off, 4)); }
    float f32(std::size_t off) const { return std::bit_cast<float>(u(off, 4)); }
    template <std::size_t N> void text(std::size_t off, FixedText<N>& t) const {
        std::memcpy(t.bytes.data(), &buf_[off], N);
    }
    template <std::size_t N> void raw(std::size_t off, Reserved<N>& r) const {
        std::memcpy(r.data(), &buf_[off], N);
    }
    template <std::size_t N> void f32s(std::size_t off, std::array<float, N>& a) const {
        for (std::size_t i = 0; i < N; ++i)
            a[i] = f32(off + 4 * i);
    }
    template <std::size_t N> void i16s(std::size_t off, std::array<int16_t, N>& a) const {
        for (std::size_t i = 0; i < N; ++i)
            a[i] = i16(off + 2 * i);
    }

private:
    uint32_t u(std::size_t off, int bytes) const {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint32_t>(buf_[off + i]) << (8 * i);
        return v;
    }
    std::span<const uint8_t> buf_;
};

} // namespace

void encodeHeader(const ScenarioHeader& r, std::span<uint8_t> out) {
    assert(out.size() >= kHeaderBytes);
    Out o(out);
    o.i16(0, r.event_count);
    o.f32(2, r.reserved_total);
    o.f32(6, r.investment_total);
    o.f32(10, r.tax_free_total);
    o.f32(14, r.retirement_total);
    o.f32(18, r.equity_total);
    o.f32(22, r.asset_total);
    o.f32(26, r.start_age);
    o.f32(30, r.end_age);
    o.i16(34, r.use_birthday);
    o.f32(36, r.inflation_rate);
    o.f32(40, r.equity_rate);
    o.f32(44, r.asset_rate);
    o.f32(48, r.tax_rate);
    o.f32(52, r.reserved_rate);
    o.f32(56, r.investment_rate);
    o.f32(60, r.tax_free_rate);
    o.f32(64, r.retirement_rate);
    o.f32(68, r.default_penalty_age);
    o.f32(72, r.default_penalty_rate);
    o.i16(76, r.birth_month);
    o.i16(78, r.birth_day);
}

void decodeHeader(std::span<const uint8_t> in, ScenarioHeader& r) {
    assert(in.size() >= kHeaderBytes);
    In i(in);
    r.event_count = i.i16(0);
    r.reserved_total = i.f32(2);
    r.investment_total = i.f32(6);
    r.tax_free_total = i.f32(10);
    r.retirement_total = i.f32(14);
    r.equity_total = i.f32(18);
    r.asset_total = i.f32(22);
    r.start_age = i.f32(26);
    r.end_age = i.f32(30);
    r.use_birthday = i.i16(34);
    r.inflation_rate = i.f32(36);
    r.equity_rate = i.f32(40);
    r.asset_rate = i.f32(44);
    r.tax_rate = i.f32(48);
    r.reserved_rate = i.f32(52);
    r.investment_rate = i.f32(56);
    r.tax_free_rate = i.f32(60);
    r.retirement_rate = i.f32(64);
    r.default_penalty_age = i.f32(68);
    r.default_penalty_rate = i.f32(72);
    r.birth_month = i.i16(76);
    r.birth_day = i.i16(78);
}

void encodeEvent(const ScenarioEvent& r, std::span<uint8_t> out) {
    assert(out.size() >= kEventBytes);
    Out o(out);
    o.i16(0, r.list_row);
    o.f32(2, r.start_age);
    o.f32(6, r.end_age);
    o.f32(10, r.adjust_rate);
    o.i16(14, r.one_time);
    o.i16(16, r.kind);
    o.f32(18, r.amount);
    o.i16(22, r.option);
    o.i16(24, r.account_id);
    o.i16(26, r.inflate);
    o.f32(28, r.work_amount);
    o.f32(32, r.amount2);
    o.f32(36, r.monthly_payment);
    o.f32(40, r.rate);
    o.i16(44, r.years);
    o.f32(46, r.work2);
    o.f32(50, r.work3);
    o.f32(54, r.work4);
    o.i16(58, r.pay_mode);
    o.f32(60, r.rate2);
    o.i16(64, r.budget_no);
    o.i16(66, r.all_funds);
    o.i16(68, r.work_flag);
    o.text(70, r.description);
    o.f32(134, r.extra);
    o.f32(138, r.closing_costs);
    o.f32(142, r.selling_pct);
    o.f32(146, r.accel_payment);
    o.raw(150, r.reserved150);
    o.i16(154, r.sold_flag);
    o.i16(156, r.subtype);
    o.i16(158, r.payment_account_id);
}

void decodeEvent(std::span<const uint8_t> in, ScenarioEvent& r) {
    assert(in.size() >= kEventBytes);
    In i(in);
    r.list_row = i.i16(0);
    r.start_age = i.f32(2);
    r.end_age = i.f32(6);
    r.adjust_rate = i.f32(10);
    r.one_time = i.i16(14);
    r.kind = i.i16(16);
    r.amount = i.f32(18);
    r.option = i.i16(22);
    r.account_id = i.i16(24);
    r.inflate = i.i16(26);
    r.work_amount = i.f32(28);
    r.amount2 = i.f32(32);
    r.monthly_payment = i.f32(36);
    r.rate = i.f32(40);
    r.years = i.i16(44);
    r.work2 = i.f32(46);
    r.work3 = i.f32(50);
    r.work4 = i.f32(54);
    r.pay_mode = i.i16(58);
    r.rate2 = i.f32(60);
    r.budget_no = i.i16(64);
    r.all_funds = i.i16(66);
    r.work_flag = i.i16(68);
    i.text(70, r.description);
    r.extra = i.f32(134);
    r.closing_costs = i.f32(138);
    r.selling_pct = i.f32(142);
    r.accel_payment = i.f32(146);
    i.raw(150, r.reserved150);
    r.sold_flag = i.i16(154);
    r.subtype = i.i16(156);
    r.payment_account_id = i.i16(158);
}

void encodeAccount(const Account& r, std::span<uint8_t> out) {
    assert(out.size() >= kAccountBytes);
    Out o(out);
    o.text(0, r.name);
    o.text(30, r.access_order);
    o.f32(34, r.balance);
    o.f32(38, r.cur_rate);
    o.f32(42, r.initial_amount);
    o.f32(46, r.initial_rate);
    o.i16(50, r.kind);
    o.f32(52, r.random_min_rate);
    o.f32(56, r.random_max_rate);
    o.i16(60, r.account_id);
    o.i16(62, r.penalty);
    o.f32(64, r.rnd_min_seen);
    o.f32(68, r.rnd_max_seen);
    o.f32(72, r.rnd_sum);
    o.i16(76, r.rnd_count);
    o.i16(78, r.group);
    o.i16(80, r.slot);
}

void decodeAccount(std::span<const uint8_t> in, Account& r) {
    assert(in.size() >= kAccountBytes);
    In i(in);
    i.text(0, r.name);
    i.text(30, r.access_order);
    r.balance = i.f32(34);
    r.cur_rate = i.f32(38);
    r.initial_amount = i.f32(42);
    r.initial_rate = i.f32(46);
    r.kind = i.i16(50);
    r.random_min_rate = i.f32(52);
    r.random_max_rate = i.f32(56);
    r.account_id = i.i16(60);
    r.penalty = i.i16(62);
    r.rnd_min_seen = i.f32(64);
    r.rnd_max_seen = i.f32(68);
    r.rnd_sum = i.f32(72);
    r.rnd_count = i.i16(76);
    r.group = i.i16(78);
    r.slot = i.i16(80);
}

void encodeAccountTable(const AccountTable& r, std::span<uint8_t> out) {
    assert(out.size() >= kAccountTableBytes);
    Out o(out);
    o.i16(0, r.account_count);
    for (int a = 0; a < kMaxAccounts; ++a)
        encodeAccount(r.records[a], out.subspan(2 + kAccountBytes * a, kAccountBytes));
    o.i32(4102, r.next_account_id);
    o.f32(4106, r.aa_min_withdrawal);
    o.f32(4110, r.aa_start_age);
    o.raw(4114, r.reserved4114);
    o.i16(4118, r.mrd_method);
    o.raw(4120, r.reserved4120);
    o.i16(4122, r.aa_method);
}

void decodeAccountTable(std::span<const uint8_t> in, AccountTable& r) {
    assert(in.size() >= kAccountTableBytes);
    In i(in);
    r.account_count = i.i16(0);
    for (int a = 0; a < kMaxAccounts; ++a)
        decodeAccount(in.subspan(2 + kAccountBytes * a, kAccountBytes), r.records[a]);
    r.next_account_id = i.i32(4102);
    r.aa_min_withdrawal = i.f32(4106);
    r.aa_start_age = i.f32(4110);
    i.raw(4114, r.reserved4114);
    r.mrd_method = i.i16(4118);
    i.raw(4120, r.reserved4120);
    r.aa_method = i.i16(4122);
}

void encodeGroupTable(const GroupTable& r, std::span<uint8_t> out) {
    assert(out.size() >= kGroupTableBytes);
    Out o(out);
    for (int g = 0; g < kMaxGroups; ++g)
        o.text(21 * g, r.names[g]);
    o.f32s(210, r.group_min_rate);
    o.f32s(250, r.group_max_rate);
    o.raw(290, r.reserved290);
}

void decodeGroupTable(std::span<const uint8_t> in, GroupTable& r) {
    assert(in.size() >= kGroupTableBytes);
    In i(in);
    for (int g = 0; g < kMaxGroups; ++g)
        i.text(21 * g, r.names[g]);
    i.f32s(210, r.group_min_rate);
    i.f32s(250, r.group_max_rate);
    i.raw(290, r.reserved290);
}

void encodeReportOptions(const ReportOptions& r, std::span<uint8_t> out) {
    assert(out.size() >= kReportOptionsBytes);
    Out o(out);
    for (int t = 0; t < 3; ++t)
        o.text(60 * t, r.titles[t]);
    o.i16s(180, r.use_title);
    o.raw(186, r.reserved186);
}

void decodeReportOptions(std::span<const uint8_t> in, ReportOptions& r) {
    assert(in.size() >= kReportOptionsBytes);
    In i(in);
    for (int t = 0; t < 3; ++t)
        i.text(60 * t, r.titles[t]);
    i.i16s(180, r.use_title);
    i.raw(186, r.reserved186);
}

void encodeDistribution(const DistributionSettings& r, std::span<uint8_t> out) {
    assert(out.size() >= kDistributionBytes);
    Out o(out);
    o.f32s(0, r.penalty_age);
    o.f32s(200, r.penalty_rate);
    o.raw(400, r.reserved400);
    o.i16s(600, r.in_asset_allocation);
    o.i16s(700, r.first_penalty_age);
    o.i16s(800, r.mrd_code);
    o.i32(900, r.mrd_start_age1);
    o.raw(904, r.reserved904);
    o.f32(912, r.mrd_penalty_rate);
    o.i16(916, r.mrd_target_account_id);
    o.raw(918, r.reserved918);
    for (int k = 0; k < 3; ++k)
        o.i16s(1038 + 100 * k, r.reserved_per_account[k]);
    for (int t = 0; t < 3; ++t)
        o.f32s(1338 + 120 * t, r.mrd_table[t]);
    o.i32(1698, r.mrd_start_age2);
    o.i32(1702, r.mrd_start_age3);
    o.raw(1706, r.reserved1706);
    for (int t = 0; t < 3; ++t)
        o.text(1738 + 32 * t, r.mrd_name[t]);
    o.raw(1834, r.reserved1834);
}

void decodeDistribution(std::span<const uint8_t> in, DistributionSettings& r) {
    assert(in.size() >= kDistributionBytes);
    In i(in);
    i.f32s(0, r.penalty_age);
    i.f32s(200, r.penalty_rate);
    i.raw(400, r.reserved400);
    i.i16s(600, r.in_asset_allocation);
    i.i16s(700, r.first_penalty_age);
    i.i16s(800, r.mrd_code);
    r.mrd_start_age1 = i.i32(900);
    i.raw(904, r.reserved904);
    r.mrd_penalty_rate = i.f32(912);
    r.mrd_target_account_id = i.i16(916);
    i.raw(918, r.reserved918);
    for (int k = 0; k < 3; ++k)
        i.i16s(1038 + 100 * k, r.reserved_per_account[k]);
    for (int t = 0; t < 3; ++t)
        i.f32s(1338 + 120 * t, r.mrd_table[t]);
    r.mrd_start_age2 = i.i32(1698);
    r.mrd_start_age3 = i.i32(1702);
    i.raw(1706, r.reserved1706);
    for (int t = 0; t < 3; ++t)
        i.text(1738 + 32 * t, r.mrd_name[t]);
    i.raw(1834, r.reserved1834);
}

void encodeLayout(const LayoutBlock& r, std::span<uint8_t> out) {
    assert(out.size() >= kLayoutBytes);
    Out o(out);
    o.i32(0, r.window_left);
    o.i32(4, r.window_top);
    o.i32(8, r.report_columns);
    o.i32(12, r.banding_lists);
    o.i32(16, r.banding_reports);
    o.i32(20, r.hide_welcome);
    o.i32(24, r.report_boxing);
    o.i32(28, r.default_fonts);
    o.i32(32, r.default_fonts_copy);
    o.i32(36, r.custom_font);
    o.f32(40, r.row_spacing);
    o.raw(44, r.reserved44);
    o.i32(124, r.window_width);
    o.i32(128, r.window_height);
    for (int m = 0; m < 4; ++m)
        o.i32(132 + 4 * m, r.margins[m]);
    o.i32(148, r.page_setup_default);
}

void decodeLayout(std::span<const uint8_t> in, LayoutBlock& r) {
    assert(in.size() >= kLayoutBytes);
    In i(in);
    r.window_left = i.i32(0);
    r.window_top = i.i32(4);
    r.report_columns = i.i32(8);
    r.banding_lists = i.i32(12);
    r.banding_reports = i.i32(16);
    r.hide_welcome = i.i32(20);
    r.report_boxing = i.i32(24);
    r.default_fonts = i.i32(28);
    r.default_fonts_copy = i.i32(32);
    r.custom_font = i.i32(36);
    r.row_spacing = i.f32(40);
    i.raw(44, r.reserved44);
    r.window_width = i.i32(124);
    r.window_height = i.i32(128);
    for (int m = 0; m < 4; ++m)
        r.margins[m] = i.i32(132 + 4 * m);
    r.page_setup_default = i.i32(148);
}

void encodeBudget(const Budget& r, std::span<uint8_t> out) {
    assert(out.size() >= kBudgetBytes);
    Out o(out);
    o.text(0, r.name);
    o.i16(30, r.item_count);
    o.i16(32, r.start_age);
    o.i16(34, r.end_age);
    for (int k = 0; k < kBudgetItems; ++k)
        o.text(36 + 21 * k, r.item_name[k]);
    o.f32s(666, r.item_yearly);
    o.f32s(786, r.item_amount);
    o.f32s(906, r.item_current);
    o.f32s(1026, r.item_inflation);
    o.i16s(1146, r.item_monthly);
    o.raw(1206, r.reserved1206);
    o.i16s(1326, r.item_tracked);
    o.f32(1386, r.yearly_total);
    o.i32(1390, r.active);
    o.i32(1394, r.account_id);
}

void decodeBudget(std::span<const uint8_t> in, Budget& r) {
    assert(in.size() >= kBudgetBytes);
    In i(in);
    i.text(0, r.name);
    r.item_count = i.i16(30);
    r.start_age = i.i16(32);
    r.end_age = i.i16(34);
    for (int k = 0; k < kBudgetItems; ++k)
        i.text(36 + 21 * k, r.item_name[k]);
    i.f32s(666, r.item_yearly);
    i.f32s(786, r.item_amount);
    i.f32s(906, r.item_current);
    i.f32s(1026, r.item_inflation);
    i.i16s(1146, r.item_monthly);
    i.raw(1206, r.reserved1206);
    i.i16s(1326, r.item_tracked);
    r.yearly_total = i.f32(1386);
    r.active = i.i32(1390);
    r.account_id = i.i32(1394);
}

} // namespace ovalune
