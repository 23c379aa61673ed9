#pragma once
// The scenario's fixed-size records. Each struct names the fields of one stored record; the byte
// layout lives only in record_codec.cpp, which reads and writes every field at its offset, so the
// in-memory structs are free to be ordinary C++ values.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ovalune {

inline constexpr int kMaxEvents = 150;
inline constexpr int kMaxAccounts = 50;
inline constexpr int kMaxGroups = 10;
inline constexpr int kMaxBudgets = 5;
inline constexpr int kBudgetItems = 30;
inline constexpr int kMrdTableAges = 30;
inline constexpr int kMaxNameChars = 29; // account names: a 30-byte field with its NUL

// Sizes of the stored records in bytes.
inline constexpr int kHeaderBytes = 80;
inline constexpr int kEventBytes = 160;
inline constexpr int kAccountBytes = 82;
inline constexpr int kAccountTableBytes = 4124;
inline constexpr int kGroupTableBytes = 740;
inline constexpr int kReportOptionsBytes = 246;
inline constexpr int kDistributionBytes = 1938;
inline constexpr int kFontBytes = 60;
inline constexpr int kLayoutBytes = 152;
inline constexpr int kBudgetBytes = 1398;

// Event kinds.
namespace EventKind {
inline constexpr int16_t BudgetLine = -2;
inline constexpr int16_t Mrd = -1;
// Written by no editor; syncing the system events removes an event of this kind.
inline constexpr int16_t Unused = 0;
inline constexpr int16_t Fundamentals = 1;
inline constexpr int16_t Deposit = 2;
inline constexpr int16_t Loan = 3; // credit card debt when inflate == kCreditCardMarker
inline constexpr int16_t Mortgage = 4;
inline constexpr int16_t Transfer = 5;
inline constexpr int16_t Withdrawal = 6;
inline constexpr int16_t AssetAllocation = 7;
inline constexpr int16_t Empty = 99;
} // namespace EventKind

inline constexpr int16_t kCreditCardMarker = -1000; // in ScenarioEvent::inflate
inline constexpr int16_t kChosenAccountMarker = 438; // in ScenarioEvent::years and pay_mode

// The whole years of an age held in a float. A file may hold any value there, and a float beyond the
// range of int has no defined conversion, so the age is bounded first (a NaN counts as far below).
inline int wholeYears(float age) {
    constexpr float kBound = 1.0e6f;
    if (age >= -kBound && age <= kBound)
        return static_cast<int>(age);
    return age > 0.0f ? static_cast<int>(kBound) : -static_cast<int>(kBound);
}

enum class AccountKind : int16_t {
    Asset = 0,
    Equity = 1,
    InvestmentSavings = 2,
    RetirementSavings = 3,
    TaxFreeSavings = 4,
};
// The kind texts in code order, as the editors list them.
const char* accountKindText(int16_t kind);

// A fixed text field: N bytes, NUL-terminated when shorter than N. Bytes after the terminator are
// kept as read so that a file round-trips unchanged.
template <std::size_t N> struct FixedText {
    std::array<char, N> bytes{};

    std::string str() const {
        std::size_t n = 0;
        while (n < N && bytes[n] != '\0')
            ++n;
        return std::string(bytes.data(), n);
    }
    // Stores at most N-1 characters (and at most maxChars when given) and zero-fills the rest.
    void set(std::string_view text, std::size_t maxChars = N - 1) {
        bytes.fill('\0');
        std::size_t n = std::min({text.size(), N - 1, maxChars});
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = text[i];
    }
    bool empty() const { return bytes[0] == '\0'; }
    std::size_t length() const { return str().size(); }
    bool operator==(const FixedText&) const = default;
};

template <std::size_t N> using Reserved = std::array<uint8_t, N>;

struct ScenarioHeader {
    int16_t event_count = 0;
    float reserved_total = 0;
    float investment_total = 0;
    float tax_free_total = 0;
    float retirement_total = 0;
    float equity_total = 0;
    float asset_total = 0;
    float start_age = 30;
    float end_age = 84;
    int16_t use_birthday = 0;
    float inflation_rate = 4;
    float equity_rate = 0;
    float asset_rate = 0;
    float tax_rate = 15;
    float reserved_rate = 3;
    float investment_rate = 9;
    float tax_free_rate = 6;
    float retirement_rate = 9;
    float default_penalty_age = 59;
    float default_penalty_rate = 10;
    int16_t birth_month = 0;
    int16_t birth_day = 0;
    bool operator==(const ScenarioHeader&) const = default;
};

struct ScenarioEvent {
    int16_t list_row = 0;
    float start_age = 0;
    float end_age = 0;
    float adjust_rate = 0;
    int16_t one_time = 0;
    int16_t kind = EventKind::Empty;
    float amount = 0;
    int16_t option = 0;
    int16_t account_id = 0;
    int16_t inflate = 0;
    float work_amount = 0;
    float amount2 = 0;
    float monthly_payment = 0;
    float rate = 0;
    int16_t years = 0;
    float work2 = 0;
    float work3 = 0;
    float work4 = 0;
    int16_t pay_mode = 0;
    float rate2 = 0;
    int16_t budget_no = 0;
    int16_t all_funds = 0;
    int16_t work_flag = 0;
    FixedText<64> description;
    float extra = 0;
    float closing_costs = 0;
    float selling_pct = 0;
    float accel_payment = 0;
    Reserved<4> reserved150{};
    int16_t sold_flag = 0;
    int16_t subtype = 0;
    int16_t payment_account_id = 0;

    bool isCreditCard() const { return kind == EventKind::Loan && inflate == kCreditCardMarker; }
    bool operator==(const ScenarioEvent&) const = default;
};

struct Account {
    FixedText<30> name;
    FixedText<4> access_order;
    float balance = 0;
    float cur_rate = 0;
    float initial_amount = 0;
    float initial_rate = 0;
    int16_t kind = 0;
    float random_min_rate = 0;
    float random_max_rate = 0;
    int16_t account_id = 0;
    int16_t penalty = 0;
    float rnd_min_seen = 0;
    float rnd_max_seen = 0;
    float rnd_sum = 0;
    int16_t rnd_count = 0;
    int16_t group = 0;
    int16_t slot = 0;
    bool operator==(const Account&) const = default;
};

struct AccountTable {
    int16_t account_count = 0;
    std::array<Account, kMaxAccounts> records{};
    int32_t next_account_id = 0;
    float aa_min_withdrawal = 0;
    float aa_start_age = 0;
    Reserved<4> reserved4114{};
    int16_t mrd_method = 0;
    Reserved<2> reserved4120{};
    int16_t aa_method = 0;
    bool operator==(const AccountTable&) const = default;
};

struct GroupTable {
    std::array<FixedText<21>, kMaxGroups> names{};
    std::array<float, kMaxGroups> group_min_rate{};
    std::array<float, kMaxGroups> group_max_rate{};
    Reserved<450> reserved290{};
    // A group is in use when its name has more than one character.
    bool inUse(int g) const { return g >= 0 && g < kMaxGroups && names[g].length() > 1; }
    bool operator==(const GroupTable&) const = default;
};

struct ReportOptions {
    std::array<FixedText<60>, 3> titles{};
    std::array<int16_t, 3> use_title{};
    Reserved<60> reserved186{};
    bool operator==(const ReportOptions&) const = default;
};

struct DistributionSettings {
    std::array<float, kMaxAccounts> penalty_age{};
    std::array<float, kMaxAccounts> penalty_rate{};
    Reserved<200> reserved400{};
    std::array<int16_t, kMaxAccounts> in_asset_allocation{};
    std::array<int16_t, kMaxAccounts> first_penalty_age{};
    std::array<int16_t, kMaxAccounts> mrd_code{};
    int32_t mrd_start_age1 = 0;
    Reserved<8> reserved904{};
    float mrd_penalty_rate = 0;
    int16_t mrd_target_account_id = 0;
    Reserved<120> reserved918{};
    std::array<std::array<int16_t, kMaxAccounts>, 3> reserved_per_account{};
    std::array<std::array<float, kMrdTableAges>, 3> mrd_table{};
    int32_t mrd_start_age2 = 0;
    int32_t mrd_start_age3 = 0;
    Reserved<32> reserved1706{};
    std::array<FixedText<32>, 3> mrd_name{};
    Reserved<104> reserved1834{};

    // Table t is 1..3.
    int32_t mrdStartAge(int t) const { return t == 1 ? mrd_start_age1 : t == 2 ? mrd_start_age2 : mrd_start_age3; }
    void setMrdStartAge(int t, int32_t age) {
        (t == 1 ? mrd_start_age1 : t == 2 ? mrd_start_age2 : mrd_start_age3) = age;
    }
    bool operator==(const DistributionSettings&) const = default;
};

// A report font, kept byte for byte as stored; the program reads the face name and height from it.
// The face name is a 32-byte text at this offset, after the height, width, angles, weight and flags.
inline constexpr int kFontFaceOffset = 28;
struct FontRecord {
    Reserved<kFontBytes> bytes{};
    bool operator==(const FontRecord&) const = default;
};

struct LayoutBlock {
    int32_t window_left = 0;
    int32_t window_top = 0;
    int32_t report_columns = 0;
    int32_t banding_lists = 0;
    int32_t banding_reports = 0;
    int32_t hide_welcome = 0;
    int32_t report_boxing = 0;
    int32_t default_fonts = 1;
    int32_t default_fonts_copy = 1;
    int32_t custom_font = 0;
    float row_spacing = 0;
    Reserved<80> reserved44{};
    int32_t window_width = 0;
    int32_t window_height = 0;
    // Page margins in thousandths of an inch: left, top, right, bottom.
    std::array<int32_t, 4> margins{};
    int32_t page_setup_default = 0;
    bool operator==(const LayoutBlock&) const = default;
};

struct Budget {
    FixedText<30> name;
    int16_t item_count = 0;
    int16_t start_age = 0;
    int16_t end_age = 0;
    std::array<FixedText<21>, kBudgetItems> item_name{};
    std::array<float, kBudgetItems> item_yearly{};
    std::array<float, kBudgetItems> item_amount{};
    std::array<float, kBudgetItems> item_current{};
    std::array<float, kBudgetItems> item_inflation{};
    std::array<int16_t, kBudgetItems> item_monthly{};
    Reserved<120> reserved1206{};
    std::array<int16_t, kBudgetItems> item_tracked{};
    float yearly_total = 0;
    int32_t active = 0;
    int32_t account_id = -1;
    bool operator==(const Budget&) const = default;
};

} // namespace ovalune
