/*
 * Converts a Scenario to and from a JSON text form, and reads and writes that form as a file. Each
 * record type has one field list that both a writer and a reader walk: the writer leaves out any
 * field equal to the default the reader starts from, and the reader rebuilds those defaults in the
 * same order (accounts before the header, items before a budget's totals). Text is parsed by a
 * builder that limits nesting and refuses repeated keys. Every problem is raised as a FormError
 * carrying a path such as "accounts.records[2].kind", and the public functions turn it into error
 * text. Files are read through openRegularFile with a size limit, checked with
 * checkScenarioValues, and written through AtomicFile.
 */
#include "core/model/json_form.h"

#include "core/model/file_util.h"
#include "core/model/scenario_check.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ovalune {
namespace {

using J = ScenarioJson;

// Raised only inside this file; the public functions turn it into their error text, so nothing is
// ever thrown at a caller.
struct FormError {
    // The complete message, path included, that the catching function hands back as its error
    // text.
    std::string text;
};

// Joins the path and the problem with ": ". For example, a path of "events[3]" gives "events[3]:
// ...", while an empty path (the top-level object) gives the problem alone.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw FormError{where.empty() ? what : where + ": " + what};
}

// Paths grow as the reader descends: at("", "header") is "header", at("header", "tax_rate") is
// "header.tax_rate", and the index overload gives "events[3]" for at("events", 3).
std::string at(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }
std::string at(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

// Input quoted in a message is cut to its start: a mistaken value may be a megabyte long or nested
// thousands deep, and its message must stay one readable line.
constexpr std::size_t kExcerptBytes = 60;

// The first bytes of `text`, at most n, never ending inside a UTF-8 sequence.
std::string_view head(std::string_view text, std::size_t n) {
    // A text that is short enough comes back whole. Otherwise n steps back while text[n] is a
    // continuation byte (10xxxxxx), so the cut falls before the lead byte of the character it
    // would split. Example: with n = 60 and a two-byte character at bytes 59 and 60, the result is
    // the first 59 bytes.
    if (text.size() <= n)
        return text;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// `text` as it is when short, else its start followed by "...".
std::string cut(std::string_view text) {
    const std::string_view start = head(text, kExcerptBytes);
    // A 100-byte text becomes its first 60 bytes plus "...", while a text of 60 bytes or fewer
    // comes back unchanged; the dots appear only when something was dropped.
    return start.size() < text.size() ? std::string(start) + "..." : std::string(text);
}

// The start of a value's compact JSON text. Writing stops once the excerpt is full, so neither a
// huge value nor a deep one is ever written out whole; each level adds a character before it goes
// deeper, which also bounds the recursion. Texts are quoted from a few bytes more than fit, so a
// long one still shows as cut.
void appendExcerpt(std::string& out, const J& v) {
    // The string is cut before quoting and quoted through the library's dump, so any escapes in
    // the excerpt stay valid JSON.
    const auto quote = [&](const std::string& s) { out += J(std::string(head(s, kExcerptBytes + 4))).dump(); };
    // Each call checks the length first, so once a sibling has filled the excerpt, later values
    // add nothing; the loops below make the same check before each entry.
    if (out.size() > kExcerptBytes)
        return;
    if (v.is_string()) {
        quote(v.get_ref<const std::string&>());
    } else if (v.is_array()) {
        out += '[';
        for (auto it = v.begin(); it != v.end() && out.size() <= kExcerptBytes; ++it) {
            if (it != v.begin())
                out += ',';
            appendExcerpt(out, *it);
        }
        // The closing bracket is written even after an early stop; whatever runs past the excerpt
        // length is trimmed by cut() afterwards.
        out += ']';
    } else if (v.is_object()) {
        out += '{';
        for (auto it = v.begin(); it != v.end() && out.size() <= kExcerptBytes; ++it) {
            if (it != v.begin())
                out += ',';
            quote(it.key());
            out += ':';
            appendExcerpt(out, it.value());
        }
        out += '}';
    } else {
        // Numbers, booleans and null are short, so they are written whole.
        out += v.dump();
    }
}

// Example: a list of a thousand numbers stops after a little over 60 characters of "[1,2,3,...",
// and comes back as its first 60 bytes followed by "...".
std::string excerpt(const J& v) {
    std::string out;
    appendExcerpt(out, v);
    return cut(out);
}

// ---------------------------------------------------------------------------------------------
// Values

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// The bit pattern written as plain "nan"; fromJ turns "nan" back into exactly this pattern, while
// every other NaN travels in "nan:XXXXXXXX" form.
constexpr uint32_t kQuietNan = 0x7FC00000u;

J toJ(int16_t v) { return v; }
J toJ(int32_t v) { return v; }

J toJ(float f) {
    if (std::isnan(f)) {
        if (bitsOf(f) == kQuietNan)
            return "nan";
        // Any other NaN keeps its exact bits, so even a damaged value survives a round trip.
        char buf[24];
        std::snprintf(buf, sizeof buf, "nan:%08x", static_cast<unsigned>(bitsOf(f)));
        return buf;
    }
    if (std::isinf(f))
        return f > 0 ? "inf" : "-inf";
    // Whole values below 1e15 are written as JSON integers, so 3.0f becomes 3 rather than 3.0.
    // Negative zero is excluded because an integer 0 would lose its sign; it goes through the text
    // path below instead, which yields -0.0 and keeps the sign.
    if (f == std::trunc(f) && std::fabs(f) < 1e15f && !(f == 0.0f && std::signbit(f)))
        return static_cast<int64_t>(f);
    // The shortest text that reads back as this float ("0.1", not "0.100000001"). JSON numbers are
    // doubles, so the text is stored as the double nearest to it; should that double ever round to
    // a different float, the float's own exact value is stored instead.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    // The round trip is checked on the bits. A text that would come back as a neighbouring float
    // is replaced by the float's exact widened value, and casting that double back to float
    // restores the original bits.
    if (bitsOf(static_cast<float>(d)) != bitsOf(f))
        d = static_cast<double>(f);
    return d;
}

// Example: the byte 0xE9 becomes 0xC3 0xA9, where the lead byte takes the top two bits (0xC0 | 3)
// and the continuation byte the low six (0x80 | 0x29). Copying stops at the first zero byte or
// after N bytes.
template <std::size_t N> J toJ(const FixedText<N>& t) {
    // Single-byte text: bytes 0x80-0xFF become U+0080-U+00FF, which keeps every byte in valid UTF-8.
    std::string out;
    for (std::size_t i = 0; i < N && t.bytes[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(t.bytes[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Each byte becomes two lowercase hex digits, high nibble first, so 16 bytes give a 32-character
// text, which the hex fromJ below reads back.
template <std::size_t N> J toJ(const std::array<uint8_t, N>& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    out.reserve(2 * N);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// Other fixed arrays become JSON lists, each element converted by its matching toJ overload.
template <class T, std::size_t N> J toJ(const std::array<T, N>& a) {
    J out = J::array();
    for (const T& v : a)
        out.push_back(toJ(v));
    return out;
}

// FieldWriter uses these comparisons to decide whether a field differs from its default, so each
// field type needs a same overload here alongside its toJ and fromJ.
bool same(uint8_t a, uint8_t b) { return a == b; }
bool same(int16_t a, int16_t b) { return a == b; }
bool same(int32_t a, int32_t b) { return a == b; }
// Bit for bit: -0 differs from 0 and a NaN equals itself, as in the stored bytes.
bool same(float a, float b) { return bitsOf(a) == bitsOf(b); }
// Bytes after the terminator are not part of the text and are not kept.
template <std::size_t N> bool same(const FixedText<N>& a, const FixedText<N>& b) { return a.str() == b.str(); }
// Compares element by element through the overloads above, so a float array is compared bit for
// bit as well.
template <class T, std::size_t N> bool same(const std::array<T, N>& a, const std::array<T, N>& b) {
    for (std::size_t i = 0; i < N; ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

// The unsigned branch comes first because the library reports an unsigned value as an integer too;
// comparing it as uint64_t refuses a value above int64_t's range with its own digits. Example:
// 40000 for an int16_t field fails with "the value 40000 is out of range (-32768 to 32767)", and
// 2.5 fails as not a whole number.
template <class I> void fromJ(const J& v, I& out, const std::string& where)
    requires std::is_integral_v<I>
{
    constexpr auto lo = std::numeric_limits<I>::min();
    constexpr auto hi = std::numeric_limits<I>::max();
    auto range = [&] { return " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")"; };
    if (v.is_number_unsigned()) {
        const auto x = v.get<uint64_t>();
        if (x > static_cast<uint64_t>(hi))
            fail(where, "the value " + std::to_string(x) + " is out of range" + range());
        out = static_cast<I>(x);
    } else if (v.is_number_integer()) {
        const auto x = v.get<int64_t>();
        if (x < lo || x > hi)
            fail(where, "the value " + std::to_string(x) + " is out of range" + range());
        out = static_cast<I>(x);
    } else {
        fail(where, "expected a whole number, found " + excerpt(v));
    }
}

void fromJ(const J& v, float& out, const std::string& where) {
    // A JSON integer is converted to the nearest float, so 16777217 reads as 16777216.
    if (v.is_number_integer()) {
        out = v.is_number_unsigned() ? static_cast<float>(v.get<uint64_t>()) : static_cast<float>(v.get<int64_t>());
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        const float f = static_cast<float>(d);
        // Only a finite double that overflows is refused, such as 1e39. A value too small for a
        // float rounds to a subnormal or to zero without complaint.
        if (std::isfinite(d) && !std::isfinite(f))
            fail(where, "the value " + excerpt(v) + " is too large for a 32-bit number");
        out = f;
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "nan") {
            out = std::bit_cast<float>(kQuietNan);
        } else if (s == "inf") {
            out = std::numeric_limits<float>::infinity();
        } else if (s == "-inf") {
            out = -std::numeric_limits<float>::infinity();
        } else {
            uint32_t bits = 0;
            const char* end = s.data() + s.size();
            // The bits form is accepted only at exactly 12 characters, "nan:" plus eight hex
            // digits; anything else gets an error result so the check below refuses it. The bits
            // must themselves be a NaN, so "nan:00000001" is refused rather than read as an
            // ordinary number.
            const auto r = s.size() == 12 && s.compare(0, 4, "nan:") == 0
                               ? std::from_chars(s.data() + 4, end, bits, 16)
                               : std::from_chars_result{s.data(), std::errc::invalid_argument};
            if (r.ec != std::errc() || r.ptr != end || !std::isnan(std::bit_cast<float>(bits)))
                fail(where, "expected a number, \"nan\", \"inf\" or \"-inf\", found " + excerpt(v));
            out = std::bit_cast<float>(bits);
        }
    } else {
        fail(where, "expected a number, found " + excerpt(v));
    }
}

// The reverse of the FixedText toJ: one-byte characters are copied, a two-byte sequence is decoded
// to its code point, and any longer sequence stands for a point above U+00FF and is refused.
// Example: 0xC3 0xA9 decodes to (0x03 << 6) | 0x29 = 0xE9, stored as the single byte 0xE9.
template <std::size_t N> void fromJ(const J& v, FixedText<N>& out, const std::string& where) {
    if (!v.is_string())
        fail(where, "expected a text, found " + excerpt(v));
    const std::string& s = v.get_ref<const std::string&>();
    // The buffer is zero-filled, so the bytes after the text are zero and nothing of the field's
    // old contents remains. out is assigned only after the whole text has passed every check.
    std::array<char, N> bytes{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            cp = 0x800; // three or more bytes: beyond what one byte holds
        }
        if (cp == 0)
            fail(where, "a text cannot hold the character U+0000");
        if (cp > 0xFF)
            fail(where, "holds a character outside U+0001..U+00FF, which a single-byte text cannot store");
        // The check comes before storing, so a text of exactly N characters fits and fills the
        // field with no zero byte after it.
        if (n == N)
            fail(where, "the text is longer than the " + std::to_string(N) + " characters its field holds");
        bytes[n++] = static_cast<char>(cp);
    }
    out.bytes = bytes;
}

// Accepts both upper and lower case, although toJ writes lower case.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <std::size_t N> void fromJ(const J& v, std::array<uint8_t, N>& out, const std::string& where) {
    if (!v.is_string())
        fail(where, "expected a hex text, found " + excerpt(v));
    const std::string& s = v.get_ref<const std::string&>();
    // An empty text stands for all-zero bytes. The writer puts "" for an all-zero font that sits
    // before a non-zero one, which keeps the fonts' positions.
    if (s.empty()) {
        out.fill(0);
        return;
    }
    // Example: a 4-byte field needs exactly 8 digits, so "abc" fails with "expected 8 hex digits
    // (4 bytes), found 3".
    if (s.size() != 2 * N)
        fail(where, "expected " + std::to_string(2 * N) + " hex digits (" + std::to_string(N) + " bytes), found " +
                        std::to_string(s.size()));
    for (std::size_t i = 0; i < N; ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0)
            fail(where, "\"" + s.substr(2 * i, 2) + "\" is not a hex byte");
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
}

// A list with fewer entries than N fills only the first elements, and the rest keep the values out
// already had, which are the reader's defaults. A list with more than N entries is refused.
template <class T, std::size_t N> void fromJ(const J& v, std::array<T, N>& out, const std::string& where) {
    if (!v.is_array())
        fail(where, "expected a list, found " + excerpt(v));
    if (v.size() > N)
        fail(where, "the list has " + std::to_string(v.size()) + " entries, the field holds " + std::to_string(N));
    for (std::size_t i = 0; i < v.size(); ++i)
        fromJ(v[i], out[i], at(where, i));
}

// ---------------------------------------------------------------------------------------------
// Objects

// Reads the members of one JSON object by name and refuses, at the end, any member nobody asked
// for: a misspelt field must not vanish silently and leave its default in place.
class ObjectReader {
public:
    // Refuses anything but an object at once, so every get and find below can rely on one. The
    // reader keeps a reference to obj, which must outlive it.
    ObjectReader(const J& obj, std::string where) : obj_(obj), where_(std::move(where)) {
        if (!obj_.is_object())
            fail(where_, "expected an object, found " + excerpt(obj_));
    }
    // The key counts as known even when it is absent, so finish() accepts exactly the keys some
    // get or find asked for. An absent key leaves out untouched and returns false; a present one
    // is converted, and a bad value throws with the path where.key.
    template <class T> bool get(const std::string& key, T& out) {
        known_.insert(key);
        const auto it = obj_.find(key);
        if (it == obj_.end())
            return false;
        fromJ(*it, out, at(where_, key));
        return true;
    }
    const J* find(const std::string& key) {
        known_.insert(key);
        const auto it = obj_.find(key);
        return it == obj_.end() ? nullptr : &*it;
    }
    // Unlike get and find, has() does not mark the key as known: it tells whether a key was given
    // without claiming it.
    bool has(const std::string& key) const { return obj_.contains(key); }
    // Called once all reading is done. The first member that no get or find named fails the whole
    // read, with its key cut to an excerpt.
    void finish() const {
        for (auto it = obj_.begin(); it != obj_.end(); ++it)
            if (!known_.contains(it.key()))
                fail(where_, "unknown field \"" + cut(it.key()) + "\"");
    }
    const std::string& where() const { return where_; }

private:
    const J& obj_;
    std::string where_;
    // Every key asked for, whether present or not.
    std::set<std::string> known_;
};

// The field lists below are walked by both directions, so a field cannot be written without also
// being read. A writer emits a field only when it differs from the value the reader would start from.
// Fields named in `always` are written even when they hold their default, where leaving them out
// would make the text harder to read (an event's account 0, an account's ID 0).
template <class R> class FieldWriter {
public:
    // The record, its default and the output are held by reference; a writer lives only inside
    // writeFields, while they are all alive.
    FieldWriter(const R& rec, const R& def, J& out, std::initializer_list<std::string_view> always)
        : rec_(rec), def_(def), out_(out), always_(always) {}
    // access returns a reference to the field, so the same lambda picks it out of both the record
    // and its default. A field equal to its default and absent from always is left out, so a
    // record equal to its default, with an empty always list, writes {}.
    template <class Access> void field(const char* key, Access access) {
        if (!same(access(rec_), access(def_)) || std::find(always_.begin(), always_.end(), key) != always_.end())
            out_[key] = toJ(access(rec_));
    }

private:
    const R& rec_;
    const R& def_;
    J& out_;
    std::initializer_list<std::string_view> always_;
};

template <class R> class FieldReader {
public:
    FieldReader(ObjectReader& in, R& rec) : in_(in), rec_(rec) {}
    // Reads the field when its key is present and leaves the record's starting value when it is
    // absent, which is why each caller first sets the record to the writer's default.
    template <class Access> void field(const char* key, Access access) { in_.get(key, access(rec_)); }

private:
    ObjectReader& in_;
    R& rec_;
};

// Runs a field list in the writing direction; members are inserted in the order the list calls
// them.
template <class R, class Fields>
void writeFields(const R& rec, const R& def, J& out, Fields fields,
                 std::initializer_list<std::string_view> always = {}) {
    FieldWriter<R> w(rec, def, out, always);
    fields(w);
}

// Runs a field list in the reading direction against an ObjectReader, marking each of the list's
// keys as known.
template <class R, class Fields> void readFields(ObjectReader& in, R& rec, Fields fields) {
    FieldReader<R> r(in, rec);
    fields(r);
}

// The lambda takes auto& and returns a reference to the member, so one list serves a const record
// for writing and a mutable one for reading. OV_FIELD uses the member's own name as the key;
// OV_FIELD_AS takes a given key and any member expression, such as an array element.
#define OV_FIELD(name) v.field(#name, [](auto& r) -> auto& { return r.name; })
#define OV_FIELD_AS(key, expr) v.field(key, [](auto& r) -> auto& { return r.expr; })

// event_count is the length of the "events" list, not a field of its own.
const auto headerFields = [](auto& v) {
    // The summary totals and rates in this list are left out when they equal what
    // recompute_summary gives for the accounts (see headerDefaults).
    OV_FIELD(start_age);
    OV_FIELD(end_age);
    OV_FIELD(use_birthday);
    OV_FIELD(birth_month);
    OV_FIELD(birth_day);
    OV_FIELD(inflation_rate);
    OV_FIELD(tax_rate);
    OV_FIELD(default_penalty_age);
    OV_FIELD(default_penalty_rate);
    OV_FIELD(investment_total);
    OV_FIELD(tax_free_total);
    OV_FIELD(retirement_total);
    OV_FIELD(equity_total);
    OV_FIELD(asset_total);
    OV_FIELD(investment_rate);
    OV_FIELD(tax_free_rate);
    OV_FIELD(retirement_rate);
    OV_FIELD(equity_rate);
    OV_FIELD(asset_rate);
    OV_FIELD(reserved_total);
    OV_FIELD(reserved_rate);
};

// What the user enters first, then the computed figures, then the projection's working values.
const auto eventFields = [](auto& v) {
    OV_FIELD(kind);
    OV_FIELD(description);
    OV_FIELD(start_age);
    OV_FIELD(end_age);
    OV_FIELD(one_time);
    OV_FIELD(amount);
    OV_FIELD(adjust_rate);
    OV_FIELD(inflate);
    OV_FIELD(option);
    OV_FIELD(account_id);
    OV_FIELD(years);
    OV_FIELD(amount2);
    OV_FIELD(rate);
    OV_FIELD(rate2);
    OV_FIELD(monthly_payment);
    OV_FIELD(extra);
    OV_FIELD(closing_costs);
    OV_FIELD(selling_pct);
    OV_FIELD(accel_payment);
    OV_FIELD(subtype);
    OV_FIELD(budget_no);
    OV_FIELD(all_funds);
    OV_FIELD(pay_mode);
    OV_FIELD(payment_account_id);
    OV_FIELD(list_row);
    OV_FIELD(work_flag);
    OV_FIELD(work_amount);
    OV_FIELD(work2);
    OV_FIELD(work3);
    OV_FIELD(work4);
    OV_FIELD(sold_flag);
    OV_FIELD(reserved150);
};

const auto accountFields = [](auto& v) {
    // balance and cur_rate default to initial_amount and initial_rate (see accountDefaults), so a
    // record whose working values still equal its initial ones writes neither of them.
    OV_FIELD(name);
    OV_FIELD(kind);
    OV_FIELD(account_id);
    OV_FIELD(access_order);
    OV_FIELD(initial_amount);
    OV_FIELD(initial_rate);
    OV_FIELD(random_min_rate);
    OV_FIELD(random_max_rate);
    OV_FIELD(penalty);
    OV_FIELD(group);
    OV_FIELD(slot);
    OV_FIELD(balance);
    OV_FIELD(cur_rate);
    OV_FIELD(rnd_min_seen);
    OV_FIELD(rnd_max_seen);
    OV_FIELD(rnd_sum);
    OV_FIELD(rnd_count);
};

// The per-account settings kept in DistributionSettings, addressed by the account's slot.
struct SlotSettings {
    // The values a slot's settings are compared against: a slot's settings are written only where
    // they differ from these.
    float penalty_age = 59;
    float penalty_rate = 10;
    int16_t in_asset_allocation = 0;
    int16_t mrd_code = 0;
    int16_t first_penalty_age = 0;
};

const auto slotFields = [](auto& v) {
    OV_FIELD(penalty_age);
    OV_FIELD(penalty_rate);
    OV_FIELD(in_asset_allocation);
    OV_FIELD(mrd_code);
    OV_FIELD(first_penalty_age);
};

// Gathers one slot's settings from the parallel arrays of DistributionSettings. s must be within 0
// to kMaxAccounts-1, which every caller either checks or takes from slotOwners.
SlotSettings slotSettings(const DistributionSettings& d, int s) {
    return {d.penalty_age[s], d.penalty_rate[s], d.in_asset_allocation[s], d.mrd_code[s], d.first_penalty_age[s]};
}

// The inverse of slotSettings, writing all five arrays at index s.
void storeSlotSettings(DistributionSettings& d, int s, const SlotSettings& v) {
    d.penalty_age[s] = v.penalty_age;
    d.penalty_rate[s] = v.penalty_rate;
    d.in_asset_allocation[s] = v.in_asset_allocation;
    d.mrd_code[s] = v.mrd_code;
    d.first_penalty_age[s] = v.first_penalty_age;
}

// account_count and the records are written separately.
const auto accountTableFields = [](auto& v) {
    // next_account_id is compared against nextAccountIdDefault rather than a fixed value; both
    // accountsToJson and readAccounts set that default before this list is walked.
    OV_FIELD(next_account_id);
    OV_FIELD(mrd_method);
    OV_FIELD(aa_method);
    OV_FIELD(aa_start_age);
    OV_FIELD(aa_min_withdrawal);
    OV_FIELD(reserved4114);
    OV_FIELD(reserved4120);
};

// One entry of the groups' parallel arrays as a record, so the field machinery can handle it; its
// defaults are an empty name and zero rates.
struct GroupRow {
    FixedText<21> name;
    float group_min_rate = 0;
    float group_max_rate = 0;
};

const auto groupFields = [](auto& v) {
    OV_FIELD(name);
    OV_FIELD(group_min_rate);
    OV_FIELD(group_max_rate);
};

const auto reportOptionFields = [](auto& v) {
    OV_FIELD(titles);
    OV_FIELD(use_title);
    OV_FIELD(reserved186);
};

// The per-account arrays are written on the accounts that own the slots.
const auto distributionFields = [](auto& v) {
    OV_FIELD(mrd_penalty_rate);
    OV_FIELD(mrd_target_account_id);
    // Keys number the three sets 1, 2 and 3, while their arrays are indexed from 0.
    OV_FIELD_AS("mrd_name1", mrd_name[0]);
    OV_FIELD(mrd_start_age1);
    OV_FIELD_AS("mrd_table1", mrd_table[0]);
    OV_FIELD_AS("mrd_name2", mrd_name[1]);
    OV_FIELD(mrd_start_age2);
    OV_FIELD_AS("mrd_table2", mrd_table[1]);
    OV_FIELD_AS("mrd_name3", mrd_name[2]);
    OV_FIELD(mrd_start_age3);
    OV_FIELD_AS("mrd_table3", mrd_table[2]);
    OV_FIELD(reserved_per_account);
    OV_FIELD(reserved400);
    OV_FIELD(reserved904);
    OV_FIELD(reserved918);
    OV_FIELD(reserved1706);
    OV_FIELD(reserved1834);
};

const auto layoutFields = [](auto& v) {
    OV_FIELD(window_left);
    OV_FIELD(window_top);
    OV_FIELD(window_width);
    OV_FIELD(window_height);
    OV_FIELD(report_columns);
    OV_FIELD(banding_lists);
    OV_FIELD(banding_reports);
    OV_FIELD(hide_welcome);
    OV_FIELD(report_boxing);
    OV_FIELD(default_fonts);
    OV_FIELD(default_fonts_copy);
    OV_FIELD(custom_font);
    OV_FIELD(row_spacing);
    OV_FIELD(margins);
    OV_FIELD(page_setup_default);
    OV_FIELD(reserved44);
};

// item_count and the items are written separately.
const auto budgetFields = [](auto& v) {
    OV_FIELD(name);
    OV_FIELD(start_age);
    OV_FIELD(end_age);
    OV_FIELD(active);
    OV_FIELD(account_id);
    OV_FIELD(yearly_total);
    OV_FIELD(reserved1206);
};

// One row of a budget's parallel item arrays, handled the same way as GroupRow.
struct BudgetItem {
    FixedText<21> item_name;
    float item_amount = 0;
    int16_t item_monthly = 0;
    float item_inflation = 0;
    int16_t item_tracked = 0;
    float item_yearly = 0;
    float item_current = 0;
};

const auto budgetItemFields = [](auto& v) {
    OV_FIELD(item_name);
    OV_FIELD(item_amount);
    OV_FIELD(item_monthly);
    OV_FIELD(item_inflation);
    OV_FIELD(item_tracked);
    OV_FIELD(item_yearly);
    OV_FIELD(item_current);
};

#undef OV_FIELD
#undef OV_FIELD_AS

BudgetItem budgetItem(const Budget& b, int i) {
    return {b.item_name[i],  b.item_amount[i], b.item_monthly[i], b.item_inflation[i],
            b.item_tracked[i], b.item_yearly[i], b.item_current[i]};
}

void storeBudgetItem(Budget& b, int i, const BudgetItem& it) {
    b.item_name[i] = it.item_name;
    b.item_amount[i] = it.item_amount;
    b.item_monthly[i] = it.item_monthly;
    b.item_inflation[i] = it.item_inflation;
    b.item_tracked[i] = it.item_tracked;
    b.item_yearly[i] = it.item_yearly;
    b.item_current[i] = it.item_current;
}

// ---------------------------------------------------------------------------------------------
// Defaults that depend on other fields: what the editors would have put there.

// An unused account record of a new scenario.
Account emptyAccount(int index) {
    Account a;
    a.access_order.set(" ");
    // The slot equals the index, so by default each record holds its own slot.
    a.slot = static_cast<int16_t>(index);
    return a;
}

// The record as read, with the working balance and rate a projection would start from.
Account accountDefaults(int index, const Account& rec) {
    Account d = emptyAccount(index);
    // Taking these values from rec lets the writer omit balance and cur_rate while they still
    // equal the initial values; readAccounts fills them the same way when they are absent.
    d.balance = rec.initial_amount;
    d.cur_rate = rec.initial_rate;
    return d;
}

// A stored account_count may lie outside the table and is clamped, so -3 gives 0 and a count above
// kMaxAccounts gives kMaxAccounts.
int usedAccounts(const AccountTable& t) { return std::clamp<int>(t.account_count, 0, kMaxAccounts); }

// The next ID the accounts editor would hand out after the accounts in use.
int32_t nextAccountIdDefault(const AccountTable& t) {
    // Example: accounts in use with IDs 3, 7 and 5 give 8, and no accounts in use give 0. Records
    // past the count take no part.
    const int n = usedAccounts(t);
    if (n == 0)
        return 0;
    int32_t highest = t.records[0].account_id;
    for (int i = 1; i < n; ++i)
        highest = std::max<int32_t>(highest, t.records[i].account_id);
    return highest + 1;
}

// A new scenario's header, with the summary of the accounts when there are any.
ScenarioHeader headerDefaults(const AccountTable& accounts) {
    // With no accounts the header's own defaults stand. Otherwise a scratch scenario holding only
    // these accounts is summarised, and its totals and rates become the defaults, so a header
    // whose summary matches its accounts writes only the figures that differ.
    ScenarioHeader h;
    if (usedAccounts(accounts) == 0)
        return h;
    Scenario tmp;
    tmp.accounts = accounts;
    tmp.recompute_summary();
    const ScenarioHeader& r = tmp.header;
    h.reserved_total = r.reserved_total;
    h.investment_total = r.investment_total;
    h.tax_free_total = r.tax_free_total;
    h.retirement_total = r.retirement_total;
    h.equity_total = r.equity_total;
    h.asset_total = r.asset_total;
    h.investment_rate = r.investment_rate;
    h.tax_free_rate = r.tax_free_rate;
    h.retirement_rate = r.retirement_rate;
    h.equity_rate = r.equity_rate;
    h.asset_rate = r.asset_rate;
    h.reserved_rate = r.reserved_rate;
    return h;
}

Budget emptyBudget(int b) {
    Budget d;
    // Example: index 0 gives "Budget 1". The account_id of -1 is the starting value the writer
    // compares against and the reader begins from.
    d.name.set("Budget " + std::to_string(b + 1));
    d.account_id = -1;
    return d;
}

// The yearly amount the budget editor computes from the amount and the monthly mark.
BudgetItem itemDefaults(const BudgetItem& it) {
    BudgetItem d;
    // Example: a monthly amount of 100 gives 1200 a year, and a yearly one gives 100. item_current
    // is compared with the item's own item_yearly, so it is written only where the two differ.
    d.item_yearly = it.item_monthly != 0 ? 12.0f * it.item_amount : it.item_amount;
    d.item_current = it.item_yearly;
    return d;
}

// The comparison is bit for bit, so an amount of -0 makes the item count as used, and it is
// written.
bool isZeroItem(const BudgetItem& it) {
    return it.item_name.str().empty() && bitsOf(it.item_amount) == 0 && it.item_monthly == 0 &&
           bitsOf(it.item_inflation) == 0 && it.item_tracked == 0 && bitsOf(it.item_yearly) == 0 &&
           bitsOf(it.item_current) == 0;
}

int usedItems(const Budget& b) { return std::clamp<int>(b.item_count, 0, kBudgetItems); }

// The total defaults to the sum of item_yearly over the used items. readBudgets computes it after
// reading the items and item_count, so both directions sum the same entries.
Budget budgetDefaults(int index, const Budget& rec) {
    Budget d = emptyBudget(index);
    float total = 0;
    for (int i = 0; i < usedItems(rec); ++i)
        total += rec.item_yearly[i];
    d.yearly_total = total;
    return d;
}

bool allZero(const FontRecord& f) {
    for (uint8_t b : f.bytes)
        if (b != 0)
            return false;
    return true;
}

// Index of the first record that holds each slot, or -1; settings of a slot travel on that record.
std::array<int, kMaxAccounts> slotOwners(const AccountTable& t) {
    // Records past account_count take part too, since they keep their slots in the table. Example:
    // if records 0 and 4 both hold slot 2, owner[2] = 0, and record 4 carries no settings for slot
    // 2.
    std::array<int, kMaxAccounts> owner;
    owner.fill(-1);
    for (int i = 0; i < kMaxAccounts; ++i) {
        const int s = t.records[i].slot;
        if (s >= 0 && s < kMaxAccounts && owner[s] < 0)
            owner[s] = i;
    }
    return owner;
}

// ---------------------------------------------------------------------------------------------
// Writing

J accountToJson(const Scenario& s, int i, bool ownsSlot, std::initializer_list<std::string_view> always = {}) {
    const Account& a = s.accounts.records[i];
    J o = J::object();
    writeFields(a, accountDefaults(i, a), o, accountFields, always);
    // The slot's settings are merged into the account's own object, and only when this record owns
    // the slot.
    if (ownsSlot)
        writeFields(slotSettings(s.distribution, a.slot), SlotSettings{}, o, slotFields);
    return o;
}

J accountsToJson(const Scenario& s) {
    const AccountTable& t = s.accounts;
    const int n = usedAccounts(t);
    const auto owner = slotOwners(t);
    auto owns = [&](int i) {
        const int sl = t.records[i].slot;
        return sl >= 0 && sl < kMaxAccounts && owner[sl] == i;
    };

    J o = J::object();
    // A stored count outside 0 to kMaxAccounts cannot be told from the length of the records list,
    // so it is written out explicitly.
    if (t.account_count != n)
        o["account_count"] = t.account_count;
    AccountTable def;
    def.next_account_id = nextAccountIdDefault(t);
    writeFields(t, def, o, accountTableFields);

    J records = J::array();
    for (int i = 0; i < n; ++i) {
        // Records in use always show name, kind and account_id, even at their defaults, so every
        // entry of the list is a non-empty object.
        records.push_back(accountToJson(s, i, owns(i), {"name", "kind", "account_id"}));
    }
    if (!records.empty())
        o["records"] = std::move(records);

    // Records beyond the count are written only when they differ from an empty record or carry
    // slot settings. Each one carries its index, because records left out leave gaps.
    J unused = J::array();
    for (int i = n; i < kMaxAccounts; ++i) {
        J a = accountToJson(s, i, owns(i));
        if (a.empty())
            continue;
        J rec = J::object();
        rec["index"] = i;
        rec.update(a);
        unused.push_back(std::move(rec));
    }
    if (!unused.empty())
        o["unused_records"] = std::move(unused);
    return o;
}

J distributionToJson(const Scenario& s) {
    J o = J::object();
    writeFields(s.distribution, DistributionSettings{}, o, distributionFields);
    const auto owner = slotOwners(s.accounts);
    J unowned = J::array();
    // Settings of slots that no record holds would otherwise be lost, so they are listed with
    // their slot number whenever they are not all default.
    for (int sl = 0; sl < kMaxAccounts; ++sl) {
        if (owner[sl] >= 0)
            continue;
        J row = J::object();
        writeFields(slotSettings(s.distribution, sl), SlotSettings{}, row, slotFields);
        if (row.empty())
            continue;
        J withSlot = J::object();
        withSlot["slot"] = sl;
        withSlot.update(row);
        unowned.push_back(std::move(withSlot));
    }
    if (!unowned.empty())
        o["unowned_slots"] = std::move(unowned);
    return o;
}

J budgetToJson(const Budget& b, int index) {
    J o = J::object();
    writeFields(b, budgetDefaults(index, b), o, budgetFields);
    // The items listed run past item_count up to the last item that is not all zero. Example: with
    // item_count 3 and a non-zero item at index 5, 6 items are listed and item_count 3 is written,
    // so the reader restores both the count and the extra items.
    int listed = usedItems(b);
    for (int i = kBudgetItems - 1; i >= listed; --i)
        if (!isZeroItem(budgetItem(b, i))) {
            listed = i + 1;
            break;
        }
    // Written only when the count differs from the length of the list, which readBudgets takes as
    // the default count.
    if (b.item_count != listed)
        o["item_count"] = b.item_count;
    J items = J::array();
    for (int i = 0; i < listed; ++i) {
        const BudgetItem it = budgetItem(b, i);
        J row = J::object();
        // An item equal to its defaults is written as {}, which keeps its position in the list.
        writeFields(it, itemDefaults(it), row, budgetItemFields);
        items.push_back(std::move(row));
    }
    if (!items.empty())
        o["items"] = std::move(items);
    return o;
}

// ---------------------------------------------------------------------------------------------
// Reading

void readAccounts(const J& j, Scenario& s) {
    ObjectReader in(j, "accounts");
    AccountTable& t = s.accounts;
    // listed marks the record positions the text gives, and source points at each one's JSON;
    // positions that are not listed become empty records.
    std::array<bool, kMaxAccounts> listed{};
    std::array<const J*, kMaxAccounts> source{};

    int inList = 0;
    if (const J* records = in.find("records")) {
        if (!records->is_array())
            fail("accounts.records", "expected a list, found " + excerpt(*records));
        // Checked before any entry is read, so an oversized list is refused without being walked.
        if (records->size() > static_cast<std::size_t>(kMaxAccounts))
            fail("accounts.records", "a scenario holds at most 50 accounts");
        inList = static_cast<int>(records->size());
        for (int i = 0; i < inList; ++i) {
            listed[i] = true;
            source[i] = &(*records)[i];
        }
    }
    if (const J* unused = in.find("unused_records")) {
        if (!unused->is_array())
            fail("accounts.unused_records", "expected a list, found " + excerpt(*unused));
        // Indexes must rise strictly and start past the records list. Example: with 3 records,
        // unused indexes 5 then 9 are accepted, while 2 is refused, and so is 9 followed by 5.
        int previous = inList - 1;
        for (std::size_t k = 0; k < unused->size(); ++k) {
            const std::string where = at("accounts.unused_records", k);
            const J& rec = (*unused)[k];
            if (!rec.is_object() || !rec.contains("index"))
                fail(where, "each unused record needs its \"index\"");
            int16_t index = 0;
            fromJ(rec["index"], index, at(where, "index"));
            if (index <= previous || index >= kMaxAccounts)
                fail(at(where, "index"), "expected an index from " + std::to_string(previous + 1) +
                                             " to 49, after the records listed before it");
            previous = index;
            listed[index] = true;
            source[index] = &rec;
        }
    }
    // The count defaults to the length of the records list and is replaced when the text gives
    // account_count.
    t.account_count = static_cast<int16_t>(inList);
    in.get("account_count", t.account_count);

    // Records first, so every slot is known before the settings that travel on them are placed.
    std::array<std::optional<ObjectReader>, kMaxAccounts> readers;
    for (int i = 0; i < kMaxAccounts; ++i) {
        // Every record is reset, so records the text does not list end up empty whatever the
        // scenario held before.
        t.records[i] = emptyAccount(i);
        if (!listed[i])
            continue;
        // Readers stay alive in readers, so the second pass below continues with the same known
        // keys, and finish() refuses only keys that neither pass read.
        ObjectReader& rec = readers[i].emplace(
            *source[i], i < inList ? at("accounts.records", static_cast<std::size_t>(i))
                                   : "accounts.unused_records(index " + std::to_string(i) + ")");
        if (i >= inList)
            rec.find("index");
        Account& a = t.records[i];
        readFields(rec, a, accountFields);
        if (!rec.has("balance"))
            a.balance = a.initial_amount;
        if (!rec.has("cur_rate"))
            a.cur_rate = a.initial_rate;
    }
    for (int i = 0; i < kMaxAccounts; ++i) {
        if (!readers[i])
            continue;
        ObjectReader& rec = *readers[i];
        const int sl = t.records[i].slot;
        const bool inRange = sl >= 0 && sl < kMaxAccounts;
        // Settings start from what the slot already holds, so a record that does not own its slot,
        // and whose settings were therefore not written, stores them back unchanged. A record
        // whose slot is out of range reads into a throwaway copy and is refused if it gave any
        // slot setting.
        SlotSettings v = inRange ? slotSettings(s.distribution, sl) : SlotSettings{};
        readFields(rec, v, slotFields);
        if (inRange)
            storeSlotSettings(s.distribution, sl, v);
        else if (rec.has("penalty_age") || rec.has("penalty_rate") || rec.has("in_asset_allocation") ||
                 rec.has("mrd_code") || rec.has("first_penalty_age"))
            fail(rec.where(), "per-account settings need a slot from 0 to 49");
        rec.finish();
    }

    // The default is computed from the records just read, matching the default accountsToJson
    // compared against.
    t.next_account_id = nextAccountIdDefault(t);
    readFields(in, t, accountTableFields);
    in.finish();
}

void readDistribution(const J& j, Scenario& s) {
    ObjectReader in(j, "distribution");
    // The per-slot arrays are not in this list: they arrived with the accounts, which readScenario
    // reads before this, and only slots without an owner appear here.
    readFields(in, s.distribution, distributionFields);
    if (const J* unowned = in.find("unowned_slots")) {
        if (!unowned->is_array())
            fail("distribution.unowned_slots", "expected a list, found " + excerpt(*unowned));
        for (std::size_t k = 0; k < unowned->size(); ++k) {
            ObjectReader row((*unowned)[k], at("distribution.unowned_slots", k));
            int16_t sl = -1;
            if (!row.get("slot", sl) || sl < 0 || sl >= kMaxAccounts)
                fail(row.where(), "expected a \"slot\" from 0 to 49");
            // Starts from the slot's current values, so any field the row leaves out keeps the
            // value the slot already had.
            SlotSettings v = slotSettings(s.distribution, sl);
            readFields(row, v, slotFields);
            storeSlotSettings(s.distribution, sl, v);
            row.finish();
        }
    }
    in.finish();
}

void readEvents(const J& j, Scenario& s) {
    if (!j.is_array())
        fail("events", "expected a list, found " + excerpt(j));
    if (j.size() > static_cast<std::size_t>(kMaxEvents))
        fail("events", "a scenario holds at most 150 events, found " + std::to_string(j.size()));
    const int n = static_cast<int>(j.size());
    for (int i = 0; i < n; ++i) {
        ObjectReader in(j[i], at("events", static_cast<std::size_t>(i)));
        // Each event starts from the default the writer compared against, so fields the text
        // leaves out take that default.
        s.events[i] = ScenarioEvent{};
        readFields(in, s.events[i], eventFields);
        in.finish();
    }
    // Both counts are set to the list's length; events past it keep the values of the scenario
    // being read into.
    s.event_count = n;
    s.header.event_count = static_cast<int16_t>(n);
}

void readGroups(const J& j, Scenario& s) {
    if (!j.is_array())
        fail("groups", "expected a list, found " + excerpt(j));
    if (j.size() > static_cast<std::size_t>(kMaxGroups))
        fail("groups", "a scenario holds at most 10 groups, found " + std::to_string(j.size()));
    // Groups past the list keep their defaults. The writer keeps empty groups that come before the
    // last non-empty one as {}, so positions line up.
    for (std::size_t g = 0; g < j.size(); ++g) {
        ObjectReader in(j[g], at("groups", g));
        GroupRow row;
        readFields(in, row, groupFields);
        in.finish();
        s.groups.names[g] = row.name;
        s.groups.group_min_rate[g] = row.group_min_rate;
        s.groups.group_max_rate[g] = row.group_max_rate;
    }
}

void readBudgets(const J& j, Scenario& s) {
    if (!j.is_array())
        fail("budgets", "expected a list, found " + excerpt(j));
    if (j.size() > static_cast<std::size_t>(kMaxBudgets))
        fail("budgets", "a scenario holds 5 budgets, found " + std::to_string(j.size()));
    for (std::size_t k = 0; k < j.size(); ++k) {
        const int b = static_cast<int>(k);
        ObjectReader in(j[k], at("budgets", k));
        Budget& budget = s.budgets[b];
        // The budget starts from emptyBudget, which is also the starting point of budgetDefaults
        // on the writing side.
        budget = emptyBudget(b);
        int listed = 0;
        if (const J* items = in.find("items")) {
            if (!items->is_array())
                fail(at(in.where(), "items"), "expected a list, found " + excerpt(*items));
            if (items->size() > static_cast<std::size_t>(kBudgetItems))
                fail(at(in.where(), "items"), "a budget holds at most 30 items");
            listed = static_cast<int>(items->size());
            for (int i = 0; i < listed; ++i) {
                ObjectReader row((*items)[i], at(at(in.where(), "items"), static_cast<std::size_t>(i)));
                BudgetItem it;
                readFields(row, it, budgetItemFields);
                // Absent computed fields are filled as itemDefaults gives them, with yearly first,
                // because item_current defaults to the yearly amount.
                if (!row.has("item_yearly"))
                    it.item_yearly = itemDefaults(it).item_yearly;
                if (!row.has("item_current"))
                    it.item_current = it.item_yearly;
                row.finish();
                storeBudgetItem(budget, i, it);
            }
        }
        budget.item_count = static_cast<int16_t>(listed);
        in.get("item_count", budget.item_count);
        // The yearly total's default depends on item_count, so it is computed only after the count
        // is settled; budgetFields may then override it.
        budget.yearly_total = budgetDefaults(b, budget).yearly_total;
        readFields(in, budget, budgetFields);
        in.finish();
    }
}

void readFonts(const J& j, Scenario& s) {
    if (!j.is_array())
        fail("fonts", "expected a list, found " + excerpt(j));
    // fonts.size() bounds the list, and fonts past its end keep the bytes of the scenario being
    // read into.
    if (j.size() > s.fonts.size())
        fail("fonts", "a scenario holds 3 fonts, found " + std::to_string(j.size()));
    for (std::size_t f = 0; f < j.size(); ++f)
        fromJ(j[f], s.fonts[f].bytes, at("fonts", f));
}

// Reads into s, which scenarioFromJson passes as a fresh scenario, so whatever the text leaves out
// keeps its default. A missing version is accepted; a different one is refused before anything
// else is read.
void readScenario(const J& j, Scenario& s) {
    ObjectReader top(j, "");
    if (const J* v = top.find("version")) {
        int32_t version = 0;
        fromJ(*v, version, "version");
        if (version != kScenarioJsonVersion)
            fail("version", "this program reads version " + std::to_string(kScenarioJsonVersion) +
                                " of the scenario form, not " + std::to_string(version));
    }
    // Accounts before the header: the header's summary defaults come from them.
    if (const J* v = top.find("accounts"))
        readAccounts(*v, s);
    s.header = headerDefaults(s.accounts);
    if (const J* v = top.find("header")) {
        ObjectReader in(*v, "header");
        readFields(in, s.header, headerFields);
        in.finish();
    }
    // event_count is not in headerFields, so both counts start at 0 and only readEvents sets them.
    s.event_count = 0;
    s.header.event_count = 0;
    if (const J* v = top.find("events"))
        readEvents(*v, s);
    if (const J* v = top.find("groups"))
        readGroups(*v, s);
    // This array is a top-level member of its own, not part of the groups list.
    top.get("groups_reserved290", s.groups.reserved290);
    if (const J* v = top.find("report_options")) {
        ObjectReader in(*v, "report_options");
        readFields(in, s.report_options, reportOptionFields);
        in.finish();
    }
    if (const J* v = top.find("distribution"))
        readDistribution(*v, s);
    if (const J* v = top.find("fonts"))
        readFonts(*v, s);
    if (const J* v = top.find("layout")) {
        ObjectReader in(*v, "layout");
        readFields(in, s.layout, layoutFields);
        in.finish();
    }
    if (const J* v = top.find("budgets"))
        readBudgets(*v, s);
    // Comes last, after every known top-level key has been claimed by find or get.
    top.finish();
}

// "[json.exception.parse_error.101] parse error at line 1, ..." without the library's tag.
std::string libraryMessage(const std::exception& e) {
    // Example: a message beginning "[json.exception.type_error.302] " loses that tag and keeps the
    // rest; a message without the tag, or without "] ", is returned whole.
    std::string m = e.what();
    if (m.rfind("[json.exception.", 0) == 0) {
        const auto close = m.find("] ");
        if (close != std::string::npos)
            m.erase(0, close + 2);
    }
    return m;
}

bool isPlain(const J& v) { return !v.is_object() && !v.is_array(); }

// Pretty-prints with two spaces per level. An empty object or list stays on one line, and so does
// a list holding only plain values, such as [1, 2, 3], which keeps long number arrays compact.
// Keys go through dump() so they are escaped as JSON.
void appendText(std::string& out, const J& v, int indent) {
    const auto pad = [&](int n) { out.append(static_cast<std::size_t>(n), ' '); };
    if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ",\n";
            first = false;
            pad(indent + 2);
            out += J(it.key()).dump();
            out += ": ";
            appendText(out, it.value(), indent + 2);
        }
        out += "\n";
        pad(indent);
        out += "}";
    } else if (v.is_array()) {
        if (v.empty()) {
            out += "[]";
            return;
        }
        if (std::all_of(v.begin(), v.end(), isPlain)) {
            out += "[";
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i > 0)
                    out += ", ";
                out += v[i].dump();
            }
            out += "]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0)
                out += ",\n";
            pad(indent + 2);
            appendText(out, v[i], indent + 2);
        }
        out += "\n";
        pad(indent);
        out += "]";
    } else {
        out += v.dump();
    }
}

// Builds the value as the library's own parser would, with what a text from outside needs on top:
// nesting stops at kMaxScenarioJsonDepth, before anything downstream recurses into it; a repeated
// key is caught, where the library would keep one of the two silently; and each member is appended
// in constant time. The library's builder searches an ordered object for the key of every new
// member and, with a callback, rescans the enclosing list after every value, which made large
// texts take time growing with the square of their size.
class ScenarioJsonBuilder final : public nlohmann::json_sax<J> {
public:
    // While building, scalars are placed at once; after a repeated key they are only accepted, so
    // the parser can go on checking the rest of the text.
    bool null() override { return put(J(nullptr)); }
    bool boolean(bool value) override { return put(J(value)); }
    bool number_integer(number_integer_t value) override { return put(J(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(J(value)); }
    bool number_float(number_float_t value, const string_t&) override { return put(J(value)); }
    bool string(string_t& value) override { return put(J(std::move(value))); }
    bool binary(binary_t& value) override { return put(J::binary(std::move(value))); }

    // A key set is opened for each object only while building, and end_object pops one only then;
    // once building stops, keys_ is no longer used.
    bool start_object(std::size_t) override {
        if (!open(J::object()))
            return false;
        if (building_)
            keys_.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        if (!building_)
            return true;
        // Each open object has its own set, so the same key may appear in sibling or nested
        // objects; only a repeat within one object is refused.
        if (!keys_.back().insert(name).second) {
            // Refused once the whole text is known to parse; the rest only needs checking, not building.
            repeated_ = std::move(name);
            building_ = false;
            return true;
        }
        // ordered_map is a vector of members; appending to it skips the search for an equal key,
        // which the check above has already made.
        auto& members = static_cast<J::object_t::Container&>(open_.back()->get_ref<J::object_t&>());
        // member_ points at the new member's value, which the next value event fills; in valid
        // JSON each key is followed by exactly one value.
        members.emplace_back(std::move(name), nullptr);
        member_ = &members.back().second;
        return true;
    }
    bool end_object() override {
        if (building_)
            keys_.pop_back();
        return close();
    }
    bool start_array(std::size_t) override { return open(J::array()); }
    bool end_array() override { return close(); }

    // Example: a 10,000-digit number quoted in the message is replaced by its first 60 bytes and
    // "...". The text is kept for result(), and returning false stops the parse.
    bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& e) override {
        error_ = libraryMessage(e);
        // The library quotes the token it stopped in, which can be a whole long text or number.
        if (lastToken.size() > kExcerptBytes) {
            const std::string quoted = "'" + lastToken + "'";
            const auto pos = error_.rfind(quoted);
            if (pos != std::string::npos)
                error_.replace(pos, quoted.size(), "'" + cut(lastToken) + "'");
        }
        return false;
    }

    // After a parse: the value, or false with the message a refusal gives.
    bool result(bool parsed, J& value, std::string& error) {
        // Depth is reported first, because the parse was stopped on purpose in that case. A
        // repeated key is reported only once the whole text has parsed, so a later syntax error
        // takes precedence over it.
        if (too_deep_)
            error = "lists and objects are nested more than " + std::to_string(kMaxScenarioJsonDepth) +
                    " deep; a scenario's JSON form nests at most 5";
        else if (!parsed)
            error = error_;
        else if (building_)
            value = std::move(root_);
        else
            error = "the field \"" + cut(repeated_) + "\" appears twice in one object";
        return parsed && building_ && !too_deep_;
    }

private:
    // Places a value where the text puts it: the root, the next entry of a list, or the member
    // whose key came last.
    J* place(J&& value) {
        // The first value of the text becomes the root; every later value goes into the innermost
        // open container.
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        if (open_.back()->is_array()) {
            auto& entries = open_.back()->get_ref<J::array_t&>();
            entries.push_back(std::move(value));
            return &entries.back();
        }
        *member_ = std::move(value);
        return member_;
    }
    bool put(J&& value) {
        if (building_)
            place(std::move(value));
        return true;
    }
    // A container stays where it was placed while it is open: its parent gains no entry until it
    // is closed, so the pointers on the stack stay valid.
    bool open(J&& container) {
        // depth_ counts containers whether or not building goes on, so the limit still holds after
        // a repeated key. The first container past kMaxScenarioJsonDepth levels stops the parse by
        // returning false.
        if (++depth_ > kMaxScenarioJsonDepth) {
            too_deep_ = true;
            return false;
        }
        if (building_)
            open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        --depth_;
        if (building_)
            open_.pop_back();
        return true;
    }

    J root_;
    std::vector<J*> open_;                             // the lists and objects being filled, innermost last
    std::vector<std::unordered_set<std::string>> keys_; // the keys of each open object
    // Where the value of the member whose key came last is placed; it stays valid until that value
    // arrives.
    J* member_ = nullptr;
    std::size_t depth_ = 0;
    bool building_ = true; // false once a key repeats
    bool too_deep_ = false;
    // The first repeated key, quoted in the refusal.
    std::string repeated_;
    std::string error_;
};

std::string tooLongMessage() {
    // The MiB figure is the byte limit divided by 1024 * 1024, rounded down.
    return "the JSON text is longer than " + std::to_string(kMaxScenarioJsonBytes) + " bytes (" +
           std::to_string(kMaxScenarioJsonBytes / (1024 * 1024)) + " MiB), more than any scenario needs";
}

} // namespace

ScenarioJson scenarioToJson(const Scenario& s) {
    J j = J::object();
    // The version is always written, and readScenario refuses any other version; each section
    // below is added only when it holds something.
    j["version"] = kScenarioJsonVersion;

    J header = J::object();
    writeFields(s.header, headerDefaults(s.accounts), header, headerFields);
    if (!header.empty())
        j["header"] = std::move(header);

    J events = J::array();
    const int n = s.eventCount();
    for (int i = 0; i < n; ++i) {
        J e = J::object();
        // An event always shows its kind, description, ages and account, even at their default
        // values, so each entry stays readable and non-empty.
        writeFields(s.events[i], ScenarioEvent{}, e, eventFields,
                    {"kind", "description", "start_age", "end_age", "account_id"});
        events.push_back(std::move(e));
    }
    if (!events.empty())
        j["events"] = std::move(events);

    J accounts = accountsToJson(s);
    if (!accounts.empty())
        j["accounts"] = std::move(accounts);

    J groups = J::array();
    int lastGroup = -1;
    // All groups are built, and the list is then cut after the last non-empty one; empty groups
    // before it stay as {} placeholders.
    for (int g = 0; g < kMaxGroups; ++g) {
        const GroupRow row{s.groups.names[g], s.groups.group_min_rate[g], s.groups.group_max_rate[g]};
        J o = J::object();
        writeFields(row, GroupRow{}, o, groupFields);
        if (!o.empty())
            lastGroup = g;
        groups.push_back(std::move(o));
    }
    if (lastGroup >= 0) {
        groups.erase(groups.begin() + (lastGroup + 1), groups.end());
        j["groups"] = std::move(groups);
    }
    if (!same(s.groups.reserved290, Reserved<450>{}))
        j["groups_reserved290"] = toJ(s.groups.reserved290);

    J options = J::object();
    writeFields(s.report_options, ReportOptions{}, options, reportOptionFields);
    if (!options.empty())
        j["report_options"] = std::move(options);

    J distribution = distributionToJson(s);
    if (!distribution.empty())
        j["distribution"] = std::move(distribution);

    int lastFont = -1;
    // Trailing all-zero fonts are left out, and one that comes before a used font is written as ""
    // to keep positions.
    for (int f = 0; f < 3; ++f)
        if (!allZero(s.fonts[f]))
            lastFont = f;
    if (lastFont >= 0) {
        J fonts = J::array();
        for (int f = 0; f <= lastFont; ++f)
            fonts.push_back(allZero(s.fonts[f]) ? J("") : toJ(s.fonts[f].bytes));
        j["fonts"] = std::move(fonts);
    }

    J layout = J::object();
    writeFields(s.layout, LayoutBlock{}, layout, layoutFields);
    if (!layout.empty())
        j["layout"] = std::move(layout);

    J budgets = J::array();
    int lastBudget = -1;
    for (int b = 0; b < kMaxBudgets; ++b) {
        J o = budgetToJson(s.budgets[b], b);
        if (!o.empty())
            lastBudget = b;
        budgets.push_back(std::move(o));
    }
    if (lastBudget >= 0) {
        budgets.erase(budgets.begin() + (lastBudget + 1), budgets.end());
        j["budgets"] = std::move(budgets);
    }
    return j;
}

// The whole scenario is read into a fresh one and copied to s only on success, so a refused text
// leaves s as it was. The copy keeps the file path, counts as unmodified and has its results
// marked stale. Library errors, such as a value of the wrong type, arrive as std::exception and
// are reported without the library's tag.
bool scenarioFromJson(const ScenarioJson& j, Scenario& s, std::string& error) {
    try {
        Scenario fresh;
        readScenario(j, fresh);
        fresh.scenarioPath = s.scenarioPath;
        fresh.scenarioModified = false;
        fresh.resultsStale = true;
        s = fresh;
        return true;
    } catch (const FormError& e) {
        error = e.text;
    } catch (const std::exception& e) {
        error = libraryMessage(e);
    }
    return false;
}

std::string scenarioToJsonText(const Scenario& s) {
    std::string out;
    appendText(out, scenarioToJson(s), 0);
    // The text ends with a newline after the closing brace.
    out += "\n";
    return out;
}

bool scenarioFromJsonText(std::string_view text, Scenario& s, std::string& error) {
    // The length is checked before parsing, so an oversized text costs no parse. The builder, not
    // the library's own DOM builder, builds the value; a syntax error comes back through
    // parse_error and a false result, and any exception the library throws becomes the error text.
    if (text.size() > kMaxScenarioJsonBytes) {
        error = tooLongMessage();
        return false;
    }
    try {
        ScenarioJsonBuilder builder;
        const bool parsed = J::sax_parse(text.begin(), text.end(), &builder);
        J j;
        if (!builder.result(parsed, j, error))
            return false;
        return scenarioFromJson(j, s, error);
    } catch (const std::exception& e) {
        error = libraryMessage(e);
    }
    return false;
}

namespace {
// A file is for projecting: values no projection can use are refused here, while the text form itself
// stays lossless for round trips.
bool acceptedValues(const Scenario& s, std::string& error) {
    const MaybeRefusal refusal = checkScenarioValues(s);
    // A MaybeRefusal tests true when there is a refusal, and its path and message form the error
    // text.
    if (refusal)
        error = refusal->path + ": " + refusal->message;
    return !refusal;
}
} // namespace

bool readScenarioJsonFile(const std::filesystem::path& file, Scenario& s, std::string& error) {
    // Clears temporary files left by saves of this file whose process is gone, before reading it.
    removeDeadSaves(file);
    // One byte past the limit tells a text that is too long, however long it is, without holding more
    // of it; the parser then says so.
    std::string text;
    ReadStatus status = ReadStatus::CannotOpen;
    std::FILE* f = openRegularFile(file, status);
    if (!f) {
        error = status == ReadStatus::NotAFile ? notAFileText(file) : "Cannot open " + file.string() + "!";
        return false;
    }
    char chunk[65536];
    // Reading stops after a short chunk (end of file or an error), or once more than
    // kMaxScenarioJsonBytes bytes are held; scenarioFromJsonText then refuses any text over the
    // limit.
    while (text.size() <= kMaxScenarioJsonBytes) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        text.append(chunk, n);
        if (n < sizeof chunk)
            break;
    }
    // The error flag is read before fclose, which releases the stream that holds it.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "Cannot read " + file.string() + "!";
        return false;
    }
    // Starting from a copy of s carries its scenarioPath into the result. s is replaced only when
    // both the parse and acceptedValues pass.
    Scenario read = s;
    if (!scenarioFromJsonText(text, read, error) || !acceptedValues(read, error)) {
        // Every refusal is prefixed with the file name, for example "plan.json:
        // events[2].start_age: expected a number, found ...".
        error = file.string() + ": " + error;
        return false;
    }
    // The one name the scenario file reader gives: an empty budget name is "Budget N" there, so it is
    // here too, and what is converted to a scenario file reads back as it was written.
    for (int b = 0; b < kMaxBudgets; ++b)
        if (read.budgets[static_cast<std::size_t>(b)].name.empty())
            read.budgets[static_cast<std::size_t>(b)].name.set("Budget " + std::to_string(b + 1));
    s = std::move(read);
    return true;
}

bool writeScenarioJsonFile(const std::filesystem::path& file, const Scenario& s, std::string& error) {
    // What the reader would refuse is not written: the file stays as it was.
    if (!acceptedValues(s, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    // AtomicFile writes beside the file and renames over it only on commit, so a failed save
    // leaves the old file in place. A failed open reports no system reason, while a failed commit
    // names one through writeFailureText.
    AtomicFile out;
    if (!out.open(file)) {
        error = "Cannot open " + file.string() + "!";
        return false;
    }
    // The whole text is built in memory and handed over in one call; AtomicFile remembers a failed
    // write, and it surfaces in commit().
    out.write(scenarioToJsonText(s));
    if (!out.commit()) {
        error = writeFailureText(file, out.error());
        return false;
    }
    return true;
}

} // namespace ovalune
