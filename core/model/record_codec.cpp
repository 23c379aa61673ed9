/*
 * Converts each fixed-size record of the scenario and settings files to and from its stored bytes.
 * Each record type's Layout lists its fields with their byte offsets. Walk visits that list and
 * either writes every field into the bytes or reads it back, depending on whether its span is
 * const, recursing into texts, arrays and nested records. Compile-time checks confirm that each
 * layout covers its record exactly. The macro-generated public encode/decode pairs only run the
 * walk over the first record-sized bytes of the caller's span.
 */
#include "core/model/record_codec.h"

#include <bit>
#include <cassert>
#include <limits>
#include <type_traits>

namespace ovalune {
namespace {

// Each record's fields are listed once, in offset order, by its Layout: `fields(r, at)` calls
// `at(offset, field)` for every field. The writer, the reader and the layout check below all walk
// that one list, so no field can be written without being read, nor read from a place other than
// the one it was written to. A field's C++ type is its stored type: int16_t is two bytes, int32_t
// and float four, FixedText<N> N bytes kept whole, std::array its elements one after another, and a
// record with a Layout of its own is nested at its offset.
template <class R> struct Layout;

// The gap to the next offset is the field's stored size, and fillsRecord enforces it: event_count
// takes bytes 0-1 because reserved_total starts at 2, and reserved_total takes four bytes because
// investment_total starts at 6.
template <> struct Layout<ScenarioHeader> {
    static constexpr std::size_t bytes = kHeaderBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        at(0, r.event_count);
        at(2, r.reserved_total);
        at(6, r.investment_total);
        at(10, r.tax_free_total);
        at(14, r.retirement_total);
        at(18, r.equity_total);
        at(22, r.asset_total);
        at(26, r.start_age);
        at(30, r.end_age);
        at(34, r.use_birthday);
        at(36, r.inflation_rate);
        at(40, r.equity_rate);
        at(44, r.asset_rate);
        at(48, r.tax_rate);
        at(52, r.reserved_rate);
        at(56, r.investment_rate);
        at(60, r.tax_free_rate);
        at(64, r.retirement_rate);
        at(68, r.default_penalty_age);
        at(72, r.default_penalty_rate);
        at(76, r.birth_month);
        at(78, r.birth_day);
    }
};

template <> struct Layout<ScenarioEvent> {
    static constexpr std::size_t bytes = kEventBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        at(0, r.list_row);
        at(2, r.start_age);
        at(6, r.end_age);
        at(10, r.adjust_rate);
        at(14, r.one_time);
        at(16, r.kind);
        at(18, r.amount);
        at(22, r.option);
        at(24, r.account_id);
        at(26, r.inflate);
        at(28, r.work_amount);
        at(32, r.amount2);
        at(36, r.monthly_payment);
        at(40, r.rate);
        at(44, r.years);
        at(46, r.work2);
        at(50, r.work3);
        at(54, r.work4);
        at(58, r.pay_mode);
        at(60, r.rate2);
        at(64, r.budget_no);
        at(66, r.all_funds);
        at(68, r.work_flag);
        // description occupies bytes 70-133, so its FixedText must be 64 bytes wide for extra to
        // start at 134.
        at(70, r.description);
        at(134, r.extra);
        at(138, r.closing_costs);
        at(142, r.selling_pct);
        at(146, r.accel_payment);
        at(150, r.reserved150);
        at(154, r.sold_flag);
        at(156, r.subtype);
        at(158, r.payment_account_id);
    }
};

template <> struct Layout<Account> {
    static constexpr std::size_t bytes = kAccountBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        at(0, r.name);
        at(30, r.access_order);
        at(34, r.balance);
        at(38, r.cur_rate);
        at(42, r.initial_amount);
        at(46, r.initial_rate);
        at(50, r.kind);
        at(52, r.random_min_rate);
        at(56, r.random_max_rate);
        at(60, r.account_id);
        at(62, r.penalty);
        at(64, r.rnd_min_seen);
        at(68, r.rnd_max_seen);
        at(72, r.rnd_sum);
        at(76, r.rnd_count);
        at(78, r.group);
        at(80, r.slot);
    }
};

template <> struct Layout<AccountTable> {
    static constexpr std::size_t bytes = kAccountTableBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        at(0, r.account_count);
        // records spans bytes 2-4101, 4100 bytes in all, so its element count times the account
        // record's stored size must equal 4100 or the build fails.
        at(2, r.records);
        at(4102, r.next_account_id);
        at(4106, r.aa_min_withdrawal);
        at(4110, r.aa_start_age);
        at(4114, r.reserved4114);
        at(4118, r.mrd_method);
        at(4120, r.reserved4120);
        at(4122, r.aa_method);
    }
};

template <> struct Layout<GroupTable> {
    static constexpr std::size_t bytes = kGroupTableBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        // names takes 210 bytes, and each rate array takes 40 (210-249 and 250-289).
        at(0, r.names);
        at(210, r.group_min_rate);
        at(250, r.group_max_rate);
        at(290, r.reserved290);
    }
};

template <> struct Layout<ReportOptions> {
    static constexpr std::size_t bytes = kReportOptionsBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        at(0, r.titles);
        at(180, r.use_title);
        at(186, r.reserved186);
    }
};

template <> struct Layout<DistributionSettings> {
    static constexpr std::size_t bytes = kDistributionBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        // Each of the first four arrays takes 200 or 100 bytes, as the offsets 0, 200, 400, 600
        // and 700 require.
        at(0, r.penalty_age);
        at(200, r.penalty_rate);
        at(400, r.reserved400);
        at(600, r.in_asset_allocation);
        at(700, r.first_penalty_age);
        at(800, r.mrd_code);
        at(900, r.mrd_start_age1);
        at(904, r.reserved904);
        at(912, r.mrd_penalty_rate);
        at(916, r.mrd_target_account_id);
        at(918, r.reserved918);
        at(1038, r.reserved_per_account);
        at(1338, r.mrd_table);
        at(1698, r.mrd_start_age2);
        at(1702, r.mrd_start_age3);
        at(1706, r.reserved1706);
        at(1738, r.mrd_name);
        at(1834, r.reserved1834);
    }
};

template <> struct Layout<LayoutBlock> {
    static constexpr std::size_t bytes = kLayoutBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        at(0, r.window_left);
        at(4, r.window_top);
        at(8, r.report_columns);
        at(12, r.banding_lists);
        at(16, r.banding_reports);
        at(20, r.hide_welcome);
        at(24, r.report_boxing);
        at(28, r.default_fonts);
        at(32, r.default_fonts_copy);
        at(36, r.custom_font);
        at(40, r.row_spacing);
        at(44, r.reserved44);
        at(124, r.window_width);
        at(128, r.window_height);
        // margins takes the 16 bytes 132-147, and page_setup_default the last 4 of the 152-byte
        // block.
        at(132, r.margins);
        at(148, r.page_setup_default);
    }
};

template <> struct Layout<Budget> {
    static constexpr std::size_t bytes = kBudgetBytes;
    template <class R, class At> static constexpr void fields(R& r, At&& at) {
        at(0, r.name);
        at(30, r.item_count);
        at(32, r.start_age);
        at(34, r.end_age);
        // item_name takes bytes 36-665, 630 in all; each per-item amount array that follows takes
        // 120.
        at(36, r.item_name);
        at(666, r.item_yearly);
        at(786, r.item_amount);
        at(906, r.item_current);
        at(1026, r.item_inflation);
        at(1146, r.item_monthly);
        at(1206, r.reserved1206);
        at(1326, r.item_tracked);
        at(1386, r.yearly_total);
        at(1390, r.active);
        at(1394, r.account_id);
    }
};

// These traits pick the branch in storedBytes and Walk; any other non-arithmetic type is treated
// as a record with its own Layout.
template <class T> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {};
template <class T> struct IsText : std::false_type {};
template <std::size_t N> struct IsText<FixedText<N>> : std::true_type {};

// Floats are stored by their bit pattern through bit_cast, so the bytes match another machine's
// only if both use 4-byte IEEE singles.
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559,
              "floats are stored as IEEE singles");

// Gives the size a type takes in the file, not sizeof, which may include padding. For example, a
// std::array of 50 int16_t gives 100, and a nested record gives its Layout's byte count.
template <class T> constexpr std::size_t storedBytes() {
    if constexpr (std::is_arithmetic_v<T>)
        return sizeof(T);
    else if constexpr (IsText<T>::value)
        return storedBytes<decltype(T::bytes)>();
    else if constexpr (IsArray<T>::value)
        return std::tuple_size_v<T> * storedBytes<typename T::value_type>();
    else
        return Layout<T>::bytes;
}

// Walks a layout in one direction: Byte is uint8_t to write the record's fields into the bytes, and
// const uint8_t to read them back. Scalars go byte by byte, low byte first, whatever the machine's
// own order; a text keeps all N bytes, those after its terminator too, so a file round-trips whole.
template <class Byte> class Walk {
public:
    explicit Walk(std::span<Byte> bytes) : bytes_(bytes) {}

    template <class T> void operator()(std::size_t off, T& field) {
        using V = std::remove_const_t<T>;
        if constexpr (std::is_arithmetic_v<V>) {
            scalar(off, field);
        } else if constexpr (IsText<V>::value) {
            (*this)(off, field.bytes);
        } else if constexpr (IsArray<V>::value) {
            constexpr std::size_t stride = storedBytes<typename V::value_type>();
            for (std::size_t i = 0; i < field.size(); ++i)
                (*this)(off + stride * i, field[i]);
        } else {
            // A nested record gets a span of exactly its own length, and its fields' offsets are
            // counted from the start of that span.
            Walk inner(bytes_.subspan(off, Layout<V>::bytes));
            Layout<V>::fields(field, inner);
        }
    }

private:
    // A non-const Byte means the walk writes into the bytes; a const one means it reads from them.
    static constexpr bool kWriting = !std::is_const_v<Byte>;

    template <class T> void scalar(std::size_t off, T& v) {
        using V = std::remove_const_t<T>;
        using U = std::conditional_t<sizeof(V) == 1, uint8_t,
                                     std::conditional_t<sizeof(V) == 2, uint16_t, uint32_t>>;
        static_assert(sizeof(V) == sizeof(U));
        if constexpr (kWriting) {
            // Widening to uint32_t lets one shift loop serve every width. For example, an int16_t
            // of -2 gives the pattern 0xFFFE and is stored as the bytes FE then FF.
            const uint32_t bits = std::bit_cast<U>(v);
            for (std::size_t i = 0; i < sizeof(U); ++i)
                bytes_[off + i] = static_cast<uint8_t>(bits >> (8 * i));
        } else {
            uint32_t bits = 0;
            for (std::size_t i = 0; i < sizeof(U); ++i)
                bits |= static_cast<uint32_t>(bytes_[off + i]) << (8 * i);
            // Narrowing to U before bit_cast restores the exact pattern, so FE FF reads back as
            // -2, not 65534.
            v = std::bit_cast<V>(static_cast<U>(bits));
        }
    }

    std::span<Byte> bytes_;
};

// A layout's fields follow one another in offset order with no gap and no overlap, and fill the
// record exactly; checked when this file compiles, so a mistyped offset or a field left out of a
// list does not build.
template <class R> constexpr bool fillsRecord() {
    R r{};
    std::size_t next = 0;
    bool ok = true;
    // Runs at compile time on a value-initialized record. next holds the end of the previous
    // field, and each field must start exactly there.
    Layout<R>::fields(r, [&](std::size_t off, auto& field) {
        ok = ok && off == next;
        next = off + storedBytes<std::remove_cvref_t<decltype(field)>>();
    });
    // The last field must end at the record's declared size, so a trailing field left out of the
    // list is caught too.
    return ok && next == Layout<R>::bytes;
}
static_assert(fillsRecord<ScenarioHeader>());
static_assert(fillsRecord<ScenarioEvent>());
static_assert(fillsRecord<Account>());
static_assert(fillsRecord<AccountTable>());
static_assert(fillsRecord<GroupTable>());
static_assert(fillsRecord<ReportOptions>());
static_assert(fillsRecord<DistributionSettings>());
static_assert(fillsRecord<LayoutBlock>());
static_assert(fillsRecord<Budget>());

template <class R> void encodeRecord(const R& r, std::span<uint8_t> out) {
    assert(out.size() >= Layout<R>::bytes);
    // The caller's span may be longer than the record; only its first Layout<R>::bytes are
    // touched. Passing a const record makes each visited field const, which the writing Walk only
    // reads.
    Layout<R>::fields(r, Walk<uint8_t>(out.first(Layout<R>::bytes)));
}

template <class R> void decodeRecord(std::span<const uint8_t> in, R& r) {
    assert(in.size() >= Layout<R>::bytes);
    // Writes every field of `r` from the bytes. Fields absent from the layout cannot exist,
    // because fillsRecord requires the list to fill the record.
    Layout<R>::fields(r, Walk<const uint8_t>(in.first(Layout<R>::bytes)));
}

} // namespace

// Every record's public pair does nothing but walk its one layout.
#define OV_RECORD_CODEC(Name, Record)                                                                        \
    void encode##Name(const Record& r, std::span<uint8_t> out) {                                             \
        encodeRecord(r, out);                                                                                \
    }                                                                                                        \
    void decode##Name(std::span<const uint8_t> in, Record& r) {                                              \
        decodeRecord(in, r);                                                                                 \
    }

// Each line defines one pair; for example, the Layout line yields encodeLayout and decodeLayout,
// which readLayoutFile and writeLayoutFile call.
OV_RECORD_CODEC(Header, ScenarioHeader)
OV_RECORD_CODEC(Event, ScenarioEvent)
OV_RECORD_CODEC(Account, Account)
OV_RECORD_CODEC(AccountTable, AccountTable)
OV_RECORD_CODEC(GroupTable, GroupTable)
OV_RECORD_CODEC(ReportOptions, ReportOptions)
OV_RECORD_CODEC(Distribution, DistributionSettings)
OV_RECORD_CODEC(Layout, LayoutBlock)
OV_RECORD_CODEC(Budget, Budget)

#undef OV_RECORD_CODEC

} // namespace ovalune
