/*
 * Turns the typed text of the settings dialogs into stored scenario values. Each store function
 * checks its fields before writing anything, and some work on a copy of their target. On failure
 * it returns the first refusal tagged with its field. SettingsOutcome functions also return
 * warnings for values that are stored anyway. applyInitialValues runs storeInitialValues and then
 * takes every total and rate from recompute_summary. The font helpers read and write fixed byte
 * offsets of a FontRecord and convert between pixels and points at 96 dots per inch.
 */
#include "core/model/settings_forms.h"

#include "core/model/date_time.h"
#include "core/model/scenario_check.h"
#include "core/text/format.h"
#include "core/validation/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ovalune {

namespace {

// Tags a refusal with the field the dialog should focus; the enum is stored as a plain int.
Refusal withField(Refusal r, SettingsField field) {
    r.field = static_cast<int>(field);
    return r;
}

// Runs check_field into `out` so the caller keeps the parsed value; returns a field-tagged refusal
// on failure and nullopt on success, which callers test as false inside an if.
MaybeRefusal checked(const std::string& text, const FieldLimits& limits, SettingsField field, FieldCheck& out) {
    out = check_field(text, limits);
    if (!out.ok)
        return withField(out.refusal, field);
    return std::nullopt;
}

} // namespace

// ---- Initial Values ------------------------------------------------------------------------------

float shownStartAge(float start_age, bool use_birthday, int birth_month, int birth_day, const Date& today) {
    // Without the birthday the typed age is kept unchanged, fraction and all.
    if (!use_birthday)
        return start_age;
    // Only the whole years of the typed age survive: 64.7 becomes 64 plus the part of a year since
    // the last birth month and day as of `today`.
    return std::trunc(start_age) + fractionSinceBirthday(today, birth_month, birth_day);
}

// Starts from the form's mark so that a refusal reports the mark as it was.
BirthdayToggle toggleUseBirthday(const InitialValuesForm& f, const Date& today) {
    BirthdayToggle t;
    t.use_birthday = f.use_birthday;
    FieldCheck start, month, day;
    // The start age is checked first, on both paths.
    if ((t.refusal = checked(f.start_age, kInitialStartAgeLimits, SettingsField::StartAge, start)))
        return t;
    // Turning the mark off shows the parsed age as typed; nothing strips a fraction added earlier.
    t.shown_start_age = start.value;
    if (f.use_birthday) {
        t.use_birthday = false;
        return t;
    }
    // Only turning the mark on needs a month and a day, checked month first.
    if ((t.refusal = checked(f.birth_month, kBirthMonthLimits, SettingsField::BirthMonth, month)))
        return t;
    if ((t.refusal = checked(f.birth_day, kBirthDayLimits, SettingsField::BirthDay, day)))
        return t;
    t.use_birthday = true;
    t.shown_start_age = shownStartAge(start.value, true, month.whole, day.whole, today);
    return t;
}

// Everything is written to `out` and `h` is assigned only at the end, so any refusal leaves the
// header untouched.
MaybeRefusal storeInitialValues(ScenarioHeader& h, const InitialValuesForm& f, const Date& today) {
    ScenarioHeader out = h;
    // Month and day are parsed up front because, with the birthday off, a valid pair is still kept
    // and an invalid one is ignored without a refusal.
    FieldCheck month = check_field(f.birth_month, kBirthMonthLimits);
    FieldCheck day = check_field(f.birth_day, kBirthDayLimits);
    if (f.use_birthday) {
        if (!month.ok)
            return withField(month.refusal, SettingsField::BirthMonth);
        if (!day.ok)
            return withField(day.refusal, SettingsField::BirthDay);
    }
    // Both must pass to be stored; a valid month with a bad day leaves the old pair in place.
    if (month.ok && day.ok) {
        out.birth_month = static_cast<int16_t>(month.whole);
        out.birth_day = static_cast<int16_t>(day.whole);
    }
    FieldCheck start, end, inflation, tax;
    if (auto r = checked(f.start_age, kInitialStartAgeLimits, SettingsField::StartAge, start))
        return r;
    if (auto r = checked(f.end_age, kInitialEndAgeLimits, SettingsField::EndAge, end))
        return r;
    // Whole years only: a start of 20 with an end of 120 gives 100 and is refused, while an end of
    // 119 passes.
    const int range = wholeYears(end.value) - wholeYears(start.value);
    if (range >= 100)
        return withField(makeRefusal(kAgeRangeText, kAgeRangeCaption), SettingsField::EndAge);
    // A range that ends before it starts projects nothing at all.
    if (range < 0)
        return withField(makeRefusal("The end age must not be below the start age.", kInitialEndAgeLimits.caption),
                         SettingsField::EndAge);
    if (auto r = checked(f.inflation_rate, kInitialInflationLimits, SettingsField::InflationRate, inflation))
        return r;
    if (auto r = checked(f.tax_rate, kInitialTaxLimits, SettingsField::TaxRate, tax))
        return r;
    out.inflation_rate = inflation.value;
    out.tax_rate = tax.value;
    out.end_age = end.value;
    out.use_birthday = f.use_birthday ? 1 : 0;
    // Takes month and day from `out`, which hold the old pair when the form's pair was invalid and
    // the birthday is off.
    out.start_age = shownStartAge(start.value, f.use_birthday, out.birth_month, out.birth_day, today);
    h = out;
    return std::nullopt;
}

// recompute_summary runs on a copy so that showing the totals never changes the scenario.
AccountTotals accountTotals(const Scenario& s) {
    Scenario copy = s;
    copy.recompute_summary();
    const ScenarioHeader& h = copy.header;
    AccountTotals t;
    t.money = {h.investment_total, h.tax_free_total, h.retirement_total, h.equity_total, h.asset_total};
    t.rates = {h.investment_rate, h.tax_free_rate, h.retirement_rate, h.equity_rate, h.asset_rate};
    // Sums the five kinds in the fixed order investment, tax free, retirement, equity, assets.
    t.total = t.money[0] + t.money[1] + t.money[2] + t.money[3] + t.money[4];
    return t;
}

MaybeRefusal applyInitialValues(Scenario& s, const InitialValuesForm& f, const Date& today) {
    ScenarioHeader h = s.header;
    // Checked first, so a refusal returns before recompute_summary touches s.header.
    if (MaybeRefusal r = storeInitialValues(h, f, today))
        return r;
    // The totals come from the accounts, never from the form: the header keeps the edited ages and
    // rates and takes every total and average the summary works out.
    s.recompute_summary();
    // recompute_summary wrote its results into s.header; they are copied out of it before the
    // whole header is replaced by h.
    const ScenarioHeader& sum = s.header;
    h.reserved_total = sum.reserved_total;
    h.investment_total = sum.investment_total;
    h.tax_free_total = sum.tax_free_total;
    h.retirement_total = sum.retirement_total;
    h.equity_total = sum.equity_total;
    h.asset_total = sum.asset_total;
    h.investment_rate = sum.investment_rate;
    h.tax_free_rate = sum.tax_free_rate;
    h.retirement_rate = sum.retirement_rate;
    h.equity_rate = sum.equity_rate;
    h.asset_rate = sum.asset_rate;
    h.reserved_rate = sum.reserved_rate;
    s.header = h;
    return std::nullopt;
}

// ---- Asset allocation ----------------------------------------------------------------------------

int assetAllocationEvent(const Scenario& s) {
    // Linear search returning the first matching slot; any later asset-allocation event is not
    // looked at.
    for (int i = 0; i < s.eventCount(); ++i)
        if (s.events[static_cast<std::size_t>(i)].kind == EventKind::AssetAllocation)
            return i;
    return -1;
}

MaybeRefusal storeAssetAllocation(Scenario& s, const AssetAllocationForm& f) {
    const int existing = assetAllocationEvent(s);
    // A full table refuses only when a new event would be needed; an existing event can still be
    // edited.
    if (existing < 0 && s.eventCount() >= kMaxEvents)
        return makeRefusal(kEventTableFullText, kEventTableFullCaption);
    FieldCheck age;
    if (auto r = checked(f.start_age, kInitialStartAgeLimits, SettingsField::AllocationAge, age))
        return r;
    // The same text is checked again against 0..120; the accounts take this value and the event
    // takes the first one.
    const FieldCheck ageText = check_text(f.start_age, true, 0, 120, "AGE ERROR");
    if (!ageText.ok)
        return withField(ageText.refusal, SettingsField::AllocationAge);
    const FieldCheck amount = check_text(f.minimum, true, -100000000.0, 100000000.0, "AMOUNT ERROR");
    if (!amount.ok)
        return withField(amount.refusal, SettingsField::AllocationAmount);

    // appendEvent can still fail, so its slot is checked as well.
    const int slot = existing >= 0 ? existing : s.appendEvent();
    if (slot < 0)
        return makeRefusal(kEventTableFullText, kEventTableFullCaption);
    ScenarioEvent& e = s.events[static_cast<std::size_t>(slot)];
    // Any method other than 1 or 2 is stored as 0.
    s.accounts.aa_method = static_cast<int16_t>(f.method == 1 || f.method == 2 ? f.method : 0);
    s.accounts.aa_start_age = std::trunc(ageText.value);
    // The accounts hold the minimum truncated toward zero (1234.9 becomes 1234), the event holds
    // it as typed.
    s.accounts.aa_min_withdrawal = std::trunc(amount.value);
    e.amount = amount.value;
    e.description.set(kAssetAllocationDescription);
    // The event starts at whole years and runs to age 120.
    e.start_age = static_cast<float>(wholeYears(age.value));
    e.end_age = 120;
    e.kind = EventKind::AssetAllocation;
    return std::nullopt;
}

// ---- Distribution options ------------------------------------------------------------------------

SettingsOutcome storeDistributionOptions(Scenario& s, const DistributionForm& f) {
    SettingsOutcome out;
    const FieldCheck rate =
        check_field(f.penalty_rate, true, kSettingsFieldChars, 0.0, 100.0, kBoundsMessage, "RATE ERROR");
    if (!rate.ok) {
        out.refusal = withField(rate.refusal, SettingsField::PenaltyRate);
        return out;
    }
    // Any method other than 1 or 2, 0 included, becomes 3.
    s.accounts.mrd_method = static_cast<int16_t>(f.method == 1 || f.method == 2 ? f.method : 3);
    s.distribution.mrd_penalty_rate = rate.value;
    // The id is stored whether or not an account has it; only an account that is found can raise
    // the warning.
    s.distribution.mrd_target_account_id = static_cast<int16_t>(f.target_account_id);
    // A retirement or tax-free target only adds a warning; the settings above are already stored.
    if (const Account* a = s.accountById(f.target_account_id))
        if (a->kind == static_cast<int16_t>(AccountKind::RetirementSavings) ||
            a->kind == static_cast<int16_t>(AccountKind::TaxFreeSavings))
            out.warnings.push_back(makeRefusal(kMrdTargetText, kMrdTargetCaption, Icon::Warning));
    return out;
}

// ---- Life-expectancy tables ----------------------------------------------------------------------

SettingsOutcome storeLifeTable(DistributionSettings& d, int t, const LifeTableForm& f) {
    SettingsOutcome out;
    // t selects slot t-1 of mrd_name and mrd_table, so only 1..3 are valid.
    if (t < 1 || t > 3) {
        out.refusal = makeRefusal("There is no such life expectancy table.", kMrdValueCaption);
        return out;
    }
    const FieldCheck start = check_field(f.start_age, kTableStartAgeLimits);
    if (!start.ok) {
        out.refusal = withField(start.refusal, SettingsField::TableStartAge);
        return out;
    }
    // Zero-initialised, so rows skipped as empty read as 0.
    std::array<float, kMrdTableAges> values{};
    char text[160];
    for (int row = 0; row < kMrdTableAges; ++row) {
        const std::string& typed = f.divisors[static_cast<std::size_t>(row)];
        // A row left empty is a row not filled in, which the table keeps as 0 and which ends it.
        if (typed.find_first_not_of(" \t") == std::string::npos)
            continue;
        // check_text yields a value even when its range check fails, which is what lets an
        // out-of-range divisor be stored.
        const FieldCheck c = check_text(typed, true, 0, 50, kMrdValueCaption);
        // A value out of range is kept with a warning, but text that is no number has no value to keep.
        if (!holdsFloat(typed)) {
            out.refusal =
                withField(c.refusal, static_cast<SettingsField>(static_cast<int>(SettingsField::FirstDivisor) + row));
            return out;
        }
        // Stored before the range result is looked at, so a divisor of 60 is kept and only warned
        // about.
        values[static_cast<std::size_t>(row)] = c.value;
        if (!c.ok) {
            // snprintf into the 160-byte buffer cuts a longer message instead of overrunning it.
            // The age is the table start plus the row: start 72, row 3 gives 75.
            std::snprintf(text, sizeof text,
                          "The value %s for age %2d seems out of range. Please check your Life Expectancy Tables.",
                          formatFixed(c.value, 1, 4).c_str(), start.whole + row);
            out.warnings.push_back(
                withField(makeRefusal(text, kMrdValueCaption, Icon::Warning),
                          static_cast<SettingsField>(static_cast<int>(SettingsField::FirstDivisor) + row)));
        }
    }
    // A life expectancy falls with age; table 2 never repeats a value. Rows not filled in (0) end the
    // table and are not compared.
    for (int row = 0; row + 1 < kMrdTableAges; ++row) {
        const float here = values[static_cast<std::size_t>(row)];
        const float next = values[static_cast<std::size_t>(row + 1)];
        if (next == 0)
            continue;
        // A rise warns at the earlier row's age: 25.5 followed by 26.0 warns at the row holding
        // 25.5. In table 2 a repeat such as 25.5 then 25.5 warns as well.
        if (here < next || (t == 2 && here == next)) {
            std::snprintf(text, sizeof text,
                          "Possible incorrect value %s at age %2d.\nPlease check the IRS MRD Life Expectancy Tables.",
                          StripNumber(formatFixed(here, 1, 4)).c_str(), start.whole + row);
            out.warnings.push_back(
                withField(makeRefusal(text, kMrdValueCaption, Icon::Warning),
                          static_cast<SettingsField>(static_cast<int>(SettingsField::FirstDivisor) + row)));
        }
    }
    // The checks run on a copy, so a refusal from checkLifeTableValues leaves `d` as it was.
    DistributionSettings next = d;
    // The name is cut to kMaxTableNameChars.
    next.mrd_name[static_cast<std::size_t>(t - 1)].set(f.name, kMaxTableNameChars);
    next.setMrdStartAge(t, start.whole);
    next.mrd_table[static_cast<std::size_t>(t - 1)] = values;
    // A divisor past what a scenario file holds is refused rather than warned about: the table would be
    // stored, and then every save of a plan whose accounts use it refused.
    if (MaybeRefusal refusal = checkLifeTableValues(next, t)) {
        // The refusal's path ends in an index such as "[7]". The number after the last '[' picks
        // the divisor field, row 7 here. A path without '[' falls back to row 0.
        const std::size_t open = refusal->path.rfind('[');
        const int row = open == std::string::npos ? 0 : std::atoi(refusal->path.c_str() + open + 1);
        out.refusal = withField(std::move(*refusal),
                                static_cast<SettingsField>(static_cast<int>(SettingsField::FirstDivisor) + row));
        // The warnings are dropped because nothing was stored.
        out.warnings.clear();
        return out;
    }
    d = next;
    return out;
}

// ---- Report options ------------------------------------------------------------------------------

void storeReportOptions(ReportOptions& r, const ReportOptionsForm& f) {
    // Each of the three marks is stored as 1 or 0.
    for (std::size_t i = 0; i < 3; ++i) {
        r.use_title[i] = f.use_title[i] ? 1 : 0;
        if (f.use_title[i])
            r.titles[i].set(f.titles[i], kMaxReportTitleChars);
    }
}

// ---- Report styling and preferences (the layout block) --------------------------------------------

ReportMarksForm reportMarks(const LayoutBlock& l) {
    // Only a stored 1 reads as on; any other value reads as off.
    return {l.banding_reports == 1, l.report_boxing == 1, l.report_columns == 1};
}

void storeReportMarks(LayoutBlock& l, const ReportMarksForm& f) {
    l.banding_reports = f.banding ? 1 : 0;
    l.report_boxing = f.boxing ? 1 : 0;
    l.report_columns = f.columns ? 1 : 0;
}

PreferencesForm preferences(const LayoutBlock& l) {
    return {l.banding_lists == 1, l.hide_welcome == 1, l.default_fonts == 1};
}

void storePreferences(const PreferencesForm& f, LayoutBlock& inForce, LayoutBlock& scenarios) {
    // Both blocks get the same values, so the block in force and the scenario's block agree.
    for (LayoutBlock* l : {&inForce, &scenarios}) {
        l->banding_lists = f.list_banding ? 1 : 0;
        l->hide_welcome = f.hide_welcome ? 1 : 0;
        l->default_fonts = l->default_fonts_copy = f.default_fonts ? 1 : 0;
    }
}

// ---- Fonts ---------------------------------------------------------------------------------------

namespace {

// Byte offsets inside a FontRecord: a 4-byte height at 0, a 4-byte weight at 16, and one byte each
// for italic, underline and strikeout at 20, 21 and 22. The face name starts at kFontFaceOffset
// and spans kFaceChars bytes.
constexpr std::size_t kHeightAt = 0;
constexpr std::size_t kWeightAt = 16;
constexpr std::size_t kItalicAt = 20;
constexpr std::size_t kUnderlineAt = 21;
constexpr std::size_t kStrikeoutAt = 22;
constexpr std::size_t kFaceChars = 32;

// Assembles four bytes least significant first: F4 FF FF FF gives 0xFFFFFFF4, which reads as -12.
int32_t readI32(const FontRecord& r, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(r.bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// Writes the bytes in the same little-endian order that readI32 reads.
void writeI32(FontRecord& r, std::size_t at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        r.bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

FontChoice readFontRecord(const FontRecord& r) {
    FontChoice c;
    const auto* face = reinterpret_cast<const char*>(r.bytes.data() + kFontFaceOffset);
    std::size_t n = 0;
    // The face ends at the first zero byte or after 32 bytes, whichever comes first.
    while (n < kFaceChars && face[n] != 0)
        ++n;
    c.face.assign(face, n);
    const int32_t height = readI32(r, kHeightAt);
    // The sign is dropped, so -16 and 16 both read as 16 pixels.
    c.pixel_height = height < 0 ? -height : height;
    c.weight = readI32(r, kWeightAt);
    c.italic = r.bytes[kItalicAt] != 0;
    c.underline = r.bytes[kUnderlineAt] != 0;
    c.strikeout = r.bytes[kStrikeoutAt] != 0;
    return c;
}

void storeFontChoice(FontRecord& r, const FontChoice& c) {
    // A negative height asks for the character height rather than the cell height.
    writeI32(r, kHeightAt, -c.pixel_height);
    writeI32(r, kWeightAt, c.weight);
    r.bytes[kItalicAt] = c.italic ? 1 : 0;
    r.bytes[kUnderlineAt] = c.underline ? 1 : 0;
    r.bytes[kStrikeoutAt] = c.strikeout ? 1 : 0;
    // The whole face area is cleared first, so no bytes of a longer old name remain.
    for (std::size_t i = 0; i < kFaceChars; ++i)
        r.bytes[kFontFaceOffset + i] = 0;
    // At most 31 characters are copied, which keeps the last byte zero as the terminator.
    const std::size_t n = std::min(c.face.size(), kFaceChars - 1);
    for (std::size_t i = 0; i < n; ++i)
        r.bytes[kFontFaceOffset + i] = static_cast<uint8_t>(c.face[i]);
}

// Uses 72 points per inch over 96 pixels per inch, rounded half away from zero: 16 px gives 12
// points, and 13 px gives 9.75, so 10.
int fontPoints(int pixel_height) { return static_cast<int>(std::lround(pixel_height * 72.0 / 96.0)); }
// The inverse: 12 points give 16 px, and 10 points give 13.33, so 13.
int fontPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

float rowSpacingFor(int points, float current) {
    if (points >= 14)
        return 2.0f;
    if (points == 13)
        return 0.5f;
    return current;
}

} // namespace ovalune
