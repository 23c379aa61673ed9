#pragma once
// The rules of the settings dialogs: "Initial Values", "Asset Allocation Withdrawal Options",
// "Minimum Required Distribution Options" and the life-expectancy tables. Each dialog copies its fields
// as typed into a form; storing it changes nothing until every check has passed, and the first refusal
// comes back with its field. Warnings that let the dialog close come back beside the result.

#include "core/model/date_time.h"
#include "core/model/scenario.h"
#include "core/validation/field_checks.h"

#include <array>
#include <string>
#include <vector>

namespace ovalune {

// The fields of the settings dialogs, as their refusals name them. A life-expectancy divisor is
// SettingsField::FirstDivisor + its row.
enum class SettingsField {
    None = Refusal::kNoField,
    StartAge = 0,
    EndAge,
    BirthMonth,
    BirthDay,
    TaxRate,
    InflationRate,
    AllocationAge,
    AllocationAmount,
    PenaltyRate,
    TableName,
    TableStartAge,
    FirstDivisor = 100,
};

inline constexpr int kSettingsFieldChars = 32;

inline constexpr FieldLimits kInitialStartAgeLimits{true, kSettingsFieldChars, 1.0, 120.0, 7, "START AGE ERROR"};
inline constexpr FieldLimits kInitialEndAgeLimits{true, kSettingsFieldChars, 1.0, 120.0, 7, "END AGE ERROR"};
inline constexpr FieldLimits kBirthMonthLimits{false, kSettingsFieldChars, 1.0, 12.0, 9, "BIRTH MONTH ERROR", true};
inline constexpr FieldLimits kBirthDayLimits{false, kSettingsFieldChars, 1.0, 31.0, 10, "BIRTH DAY ERROR", true};
inline constexpr FieldLimits kInitialInflationLimits{true, kSettingsFieldChars, -20.0, 20.0, 4, "INFLATION RATE ERROR"};
inline constexpr FieldLimits kInitialTaxLimits{true, kSettingsFieldChars, 0.0, 1000.0, 4, "TAX RATE ERROR"};
inline constexpr const char* kAgeRangeText = "The age range must be less than 100!";
inline constexpr const char* kAgeRangeCaption = "Age Range Error!";

// ---- Initial Values ------------------------------------------------------------------------------

struct InitialValuesForm {
    std::string start_age;
    std::string end_age;
    std::string birth_month;
    std::string birth_day;
    std::string tax_rate;
    std::string inflation_rate;
    bool use_birthday = false;
};

// The start age as the dialog shows it: with the birthday in use, its whole part plus the part of a
// year since the last birthday on `today`.
float shownStartAge(float start_age, bool use_birthday, int birth_month, int birth_day, const Date& today);

// "Use Birthday" pressed: the start age must be an age; turning the mark on needs a birth month and
// day. `shown_start_age` is what the start field shows afterwards.
struct BirthdayToggle {
    MaybeRefusal refusal;
    bool use_birthday = false;
    float shown_start_age = 0;
};
BirthdayToggle toggleUseBirthday(const InitialValuesForm& f, const Date& today);

// OK: stores the ages, birthday and rates into `h` (with the birthday in use, the start age carries
// the fraction of `today`). The birth month and day are only required while the birthday is in use;
// otherwise they are kept when they hold a month and a day, and left as they were when they do not.
MaybeRefusal storeInitialValues(ScenarioHeader& h, const InitialValuesForm& f, const Date& today);

// What the dialog shows beside its fields: the five kinds' initial totals and average rates as the
// accounts stand, and the sum of the totals. Worked out on a copy, so showing them changes nothing.
struct AccountTotals {
    std::array<float, 5> money{}; // investment, tax free, retirement, equity, assets
    std::array<float, 5> rates{}; // the average rate of the same kinds
    float total = 0;
};
AccountTotals accountTotals(const Scenario& s);

// OK: the form stored into the header as storeInitialValues does, the header's totals and rates
// brought up to date with the accounts. A refusal changes nothing.
MaybeRefusal applyInitialValues(Scenario& s, const InitialValuesForm& f, const Date& today);

// ---- Asset allocation ----------------------------------------------------------------------------

inline constexpr const char* kAssetAllocationDescription = "Asset allocation withdrawal option in effect.";

struct AssetAllocationForm {
    int method = 0; // 0 none, 1 proportional, 2 equal
    std::string start_age;
    std::string minimum;
};
// The slot the dialog edits: the scenario's asset-allocation event, or -1 for a new one.
int assetAllocationEvent(const Scenario& s);
// Stores the option and its event (a new one after the last event). A full table refuses a new event.
// A method of 0 still writes the event; the next sync of the system events removes it.
MaybeRefusal storeAssetAllocation(Scenario& s, const AssetAllocationForm& f);

// ---- Distribution options ------------------------------------------------------------------------

inline constexpr const char* kMrdTargetText =
    "You probably cannot transfer MRD funds to another Tax Free or Retirement account.\n"
    "Please check the MRD regulations.";
inline constexpr const char* kMrdTargetCaption = "Probable MRD Account Error";

struct DistributionForm {
    int method = 3; // 1 proportional, 2 equal, 3 account order (also for 0)
    std::string penalty_rate;
    int target_account_id = -1;
};
struct SettingsOutcome {
    MaybeRefusal refusal;          // nothing was stored
    std::vector<Refusal> warnings; // stored, and the user is told
};
SettingsOutcome storeDistributionOptions(Scenario& s, const DistributionForm& f);

// ---- Life-expectancy tables ----------------------------------------------------------------------

inline constexpr int kMaxTableNameChars = 29;
// The first age of a table, whole years; the editor's age labels follow it only while it passes.
inline constexpr FieldLimits kTableStartAgeLimits{false, kSettingsFieldChars, 1.0, 120.0, 7, "AGE ERROR"};
inline constexpr const char* kMrdValueCaption = "Probable MRD Value Error";

struct LifeTableForm {
    std::string name;
    std::string start_age;
    std::array<std::string, kMrdTableAges> divisors;
};
// The IRS Uniform Lifetime Table (Publication 590-B, Appendix B, Table III, in force from 2022:
// 26 CFR 1.401(a)(9)-9(c) as amended by T.D. 9930), ages 72 to 101: the distribution periods the
// table editor offers to fill in. The user may still change every value.
inline constexpr int kUniformLifetimeStartAge = 72;
inline constexpr std::array<float, kMrdTableAges> kUniformLifetimeTable{
    27.4f, 26.5f, 25.5f, 24.6f, 23.7f, 22.9f, 22.0f, 21.1f, 20.2f, 19.4f, 18.5f, 17.7f, 16.8f, 16.0f, 15.2f,
    14.4f, 13.7f, 12.9f, 12.2f, 11.5f, 10.8f, 10.1f, 9.5f,  8.9f,  8.4f,  7.8f,  7.3f,  6.8f,  6.4f,  6.0f};

// Table t (1..3). A divisor outside 0..50 is stored all the same, with a warning; so is a table that
// does not fall with age (table 2 must fall strictly; rows left at 0 are not compared). A divisor that is
// no number or lies beyond what a scenario file holds (scenario_check.h) is refused with its field; a
// row left empty is a row not filled in (0).
SettingsOutcome storeLifeTable(DistributionSettings& d, int t, const LifeTableForm& f);

// ---- Report options ------------------------------------------------------------------------------

inline constexpr int kMaxReportTitleChars = 39;

struct ReportOptionsForm {
    std::array<bool, 3> use_title{};
    std::array<std::string, 3> titles;
};
// A checked title is stored and used; an unchecked one is no longer used and keeps its text.
void storeReportOptions(ReportOptions& r, const ReportOptionsForm& f);

// ---- Report styling and preferences (the layout block) --------------------------------------------

// "Reports Options"' marks. They style every report and go into the layout block in force, which a saved
// scenario carries.
struct ReportMarksForm {
    bool banding = false;
    bool boxing = false;
    bool columns = false;
};
ReportMarksForm reportMarks(const LayoutBlock& l);
void storeReportMarks(LayoutBlock& l, const ReportMarksForm& f);

// "Preferences": list banding, the welcome folder and the default fonts. They go into the block in force
// and into the scenario's own block alike; "default fonts" sets its copy too.
struct PreferencesForm {
    bool list_banding = false;
    bool hide_welcome = false;
    bool default_fonts = false;
};
PreferencesForm preferences(const LayoutBlock& l);
void storePreferences(const PreferencesForm& f, LayoutBlock& inForce, LayoutBlock& scenarios);

// ---- Fonts ---------------------------------------------------------------------------------------

// What the font chooser sets in a stored font record. The record's other bytes (width, angles,
// character set, precision, quality, pitch and family) are kept as they were.
struct FontChoice {
    std::string face;
    int pixel_height = 0; // character height in pixels at 96 dots per inch
    int weight = 400;     // 100..900, 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};
FontChoice readFontRecord(const FontRecord& r);
void storeFontChoice(FontRecord& r, const FontChoice& c);
// Points of a pixel height at 96 dots per inch, and back.
int fontPoints(int pixel_height);
int fontPixels(int points);
// The row spacing a font of `points` asks for in the layout block: 0.5 at 13 points, 2.0 from 14;
// smaller fonts keep what was set.
float rowSpacingFor(int points, float current);

} // namespace ovalune
