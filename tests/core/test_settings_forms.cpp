// The settings dialogs' rules: Initial Values, the asset-allocation option, the distribution options
// and the life-expectancy tables.
#include "core/model/settings_forms.h"
#include "core/model/system_events.h"
#include "core/validation/field_checks.h"

#include <gtest/gtest.h>

using namespace ovalune;

namespace {

InitialValuesForm initialForm(const char* start, const char* end) {
    InitialValuesForm f;
    f.start_age = start;
    f.end_age = end;
    f.birth_month = "3";
    f.birth_day = "5";
    f.tax_rate = "20";
    f.inflation_rate = "3";
    return f;
}

TEST(InitialValues, AgeRangesAreRefusedWithTheirMessages) {
    struct Case {
        const char* start;
        const char* end;
        const char* caption;
        std::string text;
    } cases[] = {
        {"30", "130", "END AGE ERROR", std::string(validationText(7))},
        {"20", "120", kAgeRangeCaption, kAgeRangeText},
        {"0", "80", "START AGE ERROR", std::string(validationText(7))},
        {"60", "50", "END AGE ERROR", "The end age must not be below the start age."},
    };
    for (const Case& c : cases) {
        ScenarioHeader h;
        const ScenarioHeader before = h;
        const MaybeRefusal r = storeInitialValues(h, initialForm(c.start, c.end), Date{2024, 6, 1});
        ASSERT_TRUE(r) << c.start << ".." << c.end;
        EXPECT_EQ(r->caption, c.caption);
        EXPECT_EQ(r->message, c.text);
        EXPECT_EQ(h, before);
    }
}

TEST(InitialValues, StoresAgesRatesAndBirthday) {
    ScenarioHeader h;
    InitialValuesForm f = initialForm("45.5", "95");
    ASSERT_FALSE(storeInitialValues(h, f, Date{2024, 6, 1}));
    EXPECT_FLOAT_EQ(h.start_age, 45.5f);
    EXPECT_FLOAT_EQ(h.end_age, 95);
    EXPECT_FLOAT_EQ(h.tax_rate, 20);
    EXPECT_FLOAT_EQ(h.inflation_rate, 3);
    EXPECT_EQ(h.birth_month, 3);
    EXPECT_EQ(h.use_birthday, 0);

    f.use_birthday = true;
    f.birth_month = "1";
    f.birth_day = "31";
    ASSERT_FALSE(storeInitialValues(h, f, Date{2024, 2, 1}));
    EXPECT_EQ(h.use_birthday, 1);
    EXPECT_FLOAT_EQ(h.start_age, 45 + 1.0f / 365);
}

TEST(InitialValues, TheBirthdayIsRequiredOnlyWhileItIsUsed) {
    ScenarioHeader h;
    InitialValuesForm f = initialForm("45", "90");
    f.birth_month = "13";
    ASSERT_FALSE(storeInitialValues(h, f, Date{2024, 2, 1}));
    EXPECT_EQ(h.birth_month, 0);
    f.use_birthday = true;
    const MaybeRefusal r = storeInitialValues(h, f, Date{2024, 2, 1});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->caption, "BIRTH MONTH ERROR");
    EXPECT_EQ(r->field, static_cast<int>(SettingsField::BirthMonth));
}

TEST(InitialValues, UseBirthdayShowsTheFractionOfTheDay) {
    struct Case {
        int month, day;
        Date today;
        float fraction;
    } cases[] = {
        {1, 31, {2024, 2, 1}, 1.0f / 365},
        {12, 31, {2025, 1, 1}, 1.0f / 365},
        {6, 15, {2024, 6, 15}, 0},
    };
    for (const Case& c : cases) {
        InitialValuesForm f = initialForm("40.9", "90");
        f.birth_month = std::to_string(c.month);
        f.birth_day = std::to_string(c.day);
        const BirthdayToggle t = toggleUseBirthday(f, c.today);
        ASSERT_FALSE(t.refusal);
        EXPECT_TRUE(t.use_birthday);
        EXPECT_FLOAT_EQ(t.shown_start_age, 40 + c.fraction) << c.month << "/" << c.day;
        f.use_birthday = true;
        EXPECT_FALSE(toggleUseBirthday(f, c.today).use_birthday);
    }
    InitialValuesForm bad = initialForm("40", "90");
    bad.birth_day = "32";
    const BirthdayToggle t = toggleUseBirthday(bad, Date{2024, 1, 1});
    ASSERT_TRUE(t.refusal);
    EXPECT_EQ(t.refusal->message, validationText(10));
    EXPECT_FALSE(t.use_birthday);
}

// Two retirement accounts at 4 % and 6 % and a house: the dialog's figures worked by hand.
TEST(InitialValues, TotalsComeFromTheAccountsAndOnlyOkStoresThem) {
    Scenario s;
    const struct {
        AccountKind kind;
        float amount;
        float rate;
    } accounts[] = {{AccountKind::RetirementSavings, 1000, 4}, {AccountKind::RetirementSavings, 3000, 6},
                    {AccountKind::Equity, 200000, 3}};
    for (const auto& a : accounts) {
        Account& r = s.accounts.records[s.accountCount()];
        r.kind = static_cast<int16_t>(a.kind);
        r.initial_amount = a.amount;
        r.initial_rate = a.rate;
        s.addAccountId();
    }
    const ScenarioHeader before = s.header;
    const AccountTotals t = accountTotals(s);
    EXPECT_EQ(s.header, before); // shown, not stored
    EXPECT_EQ(t.money, (std::array<float, 5>{0, 0, 4000, 200000, 0}));
    EXPECT_EQ(t.rates, (std::array<float, 5>{0, 0, 5, 3, 0}));
    EXPECT_EQ(t.total, 204000.0f);

    EXPECT_TRUE(applyInitialValues(s, initialForm("20", "130"), Date{2024, 6, 1}));
    EXPECT_EQ(s.header, before);

    ASSERT_FALSE(applyInitialValues(s, initialForm("40", "90"), Date{2024, 6, 1}));
    EXPECT_EQ(s.header.start_age, 40.0f);
    EXPECT_EQ(s.header.end_age, 90.0f);
    EXPECT_EQ(s.header.retirement_total, 4000.0f);
    EXPECT_EQ(s.header.retirement_rate, 5.0f);
    EXPECT_EQ(s.header.equity_total, 200000.0f);
}

TEST(AssetAllocation, WritesOneEventAndTheOffSwitchLeavesItToTheSync) {
    Scenario s;
    AssetAllocationForm f{1, "66.7", "1500.75"};
    ASSERT_FALSE(storeAssetAllocation(s, f));
    ASSERT_EQ(s.eventCount(), 1);
    const ScenarioEvent& e = s.events[0];
    EXPECT_EQ(e.kind, EventKind::AssetAllocation);
    EXPECT_EQ(e.description.str(), kAssetAllocationDescription);
    EXPECT_FLOAT_EQ(e.start_age, 66);
    EXPECT_FLOAT_EQ(e.end_age, 120);
    EXPECT_FLOAT_EQ(e.amount, 1500.75f);
    EXPECT_FLOAT_EQ(s.accounts.aa_min_withdrawal, 1500);
    EXPECT_FLOAT_EQ(s.accounts.aa_start_age, 66);
    EXPECT_EQ(s.accounts.aa_method, 1);

    f.method = 0;
    ASSERT_FALSE(storeAssetAllocation(s, f));
    EXPECT_EQ(s.eventCount(), 1); // edited in place
    syncSystemEvents(s);
    EXPECT_EQ(s.eventCount(), 0);
}

TEST(AssetAllocation, RefusalsAndAFullTableChangeNothing) {
    Scenario s;
    const Scenario before = s;
    AssetAllocationForm f{2, "0", "1000"};
    MaybeRefusal r = storeAssetAllocation(s, f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->caption, "START AGE ERROR");
    f.start_age = "65";
    f.minimum = "200000000";
    r = storeAssetAllocation(s, f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->caption, "AMOUNT ERROR");
    EXPECT_EQ(s.accounts, before.accounts);
    EXPECT_EQ(s.event_count, 0);

    for (int i = 0; i < kMaxEvents; ++i)
        s.events[static_cast<std::size_t>(s.appendEvent())].kind = EventKind::Deposit;
    f.minimum = "1000";
    r = storeAssetAllocation(s, f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, kEventTableFullText);
    EXPECT_EQ(s.accounts.aa_method, 0);
}

TEST(DistributionOptions, WarnsOfATaxShelteredTargetButKeepsIt) {
    Scenario s;
    auto add = [&](AccountKind kind) {
        const int index = s.accountCount();
        s.accounts.records[static_cast<std::size_t>(index)].kind = static_cast<int16_t>(kind);
        return static_cast<int>(s.addAccountId());
    };
    const int brokerage = add(AccountKind::InvestmentSavings);
    const int ira = add(AccountKind::RetirementSavings);
    SettingsOutcome o = storeDistributionOptions(s, {0, "50", brokerage});
    EXPECT_FALSE(o.refusal);
    EXPECT_TRUE(o.warnings.empty());
    EXPECT_EQ(s.accounts.mrd_method, 3);
    EXPECT_FLOAT_EQ(s.distribution.mrd_penalty_rate, 50);

    o = storeDistributionOptions(s, {2, "25", ira});
    ASSERT_EQ(o.warnings.size(), 1u);
    EXPECT_EQ(o.warnings[0].message, kMrdTargetText);
    EXPECT_EQ(o.warnings[0].caption, kMrdTargetCaption);
    EXPECT_EQ(s.distribution.mrd_target_account_id, ira);
    EXPECT_EQ(s.accounts.mrd_method, 2);

    o = storeDistributionOptions(s, {1, "101", brokerage});
    ASSERT_TRUE(o.refusal);
    EXPECT_EQ(o.refusal->caption, "RATE ERROR");
    EXPECT_EQ(s.accounts.mrd_method, 2);
}

LifeTableForm falling(float first) {
    LifeTableForm f;
    f.name = "Uniform";
    f.start_age = "70";
    for (int i = 0; i < kMrdTableAges; ++i)
        f.divisors[static_cast<std::size_t>(i)] = std::to_string(first - static_cast<float>(i) * 0.9f);
    return f;
}

TEST(LifeTables, EqualNeighboursWarnOnlyInTableTwo) {
    LifeTableForm f = falling(27.4f);
    f.divisors[5] = "22.9";
    f.divisors[6] = "22.9";
    for (int t : {1, 2, 3}) {
        DistributionSettings d;
        const SettingsOutcome o = storeLifeTable(d, t, f);
        EXPECT_FALSE(o.refusal);
        if (t == 2) {
            ASSERT_EQ(o.warnings.size(), 1u);
            EXPECT_EQ(o.warnings[0].message,
                      "Possible incorrect value 22.9 at age 75.\nPlease check the IRS MRD Life Expectancy Tables.");
            EXPECT_EQ(o.warnings[0].caption, kMrdValueCaption);
        } else {
            EXPECT_TRUE(o.warnings.empty()) << t;
        }
        EXPECT_EQ(d.mrdStartAge(t), 70);
        EXPECT_EQ(d.mrd_name[static_cast<std::size_t>(t - 1)].str(), "Uniform");
        EXPECT_FLOAT_EQ(d.mrd_table[static_cast<std::size_t>(t - 1)][6], 22.9f);
    }
}

TEST(LifeTables, RisingAndOutOfRangeValuesWarnAndAreStored) {
    LifeTableForm f = falling(27.4f);
    f.divisors[0] = "55";
    for (int i = 20; i < kMrdTableAges; ++i)
        f.divisors[static_cast<std::size_t>(i)] = "";
    f.divisors[3] = "26";
    DistributionSettings d;
    const SettingsOutcome o = storeLifeTable(d, 1, f);
    ASSERT_EQ(o.warnings.size(), 2u);
    EXPECT_EQ(o.warnings[0].message,
              "The value 55.0 for age 70 seems out of range. Please check your Life Expectancy Tables.");
    EXPECT_EQ(o.warnings[1].message,
              "Possible incorrect value 25.6 at age 72.\nPlease check the IRS MRD Life Expectancy Tables.");
    EXPECT_FLOAT_EQ(d.mrd_table[0][0], 55);
    EXPECT_FLOAT_EQ(d.mrd_table[0][25], 0);

    f.start_age = "121";
    DistributionSettings untouched;
    const SettingsOutcome refused = storeLifeTable(untouched, 1, f);
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->caption, "AGE ERROR");
    EXPECT_EQ(untouched, DistributionSettings{});
}

TEST(ReportOptions, UncheckedTitlesKeepTheirTexts) {
    ReportOptions r;
    r.titles[1].set("Old second title");
    ReportOptionsForm f;
    f.use_title = {true, false, true};
    f.titles = {"Retirement plan of the Smiths, revised in spring", "ignored", ""};
    storeReportOptions(r, f);
    EXPECT_EQ(r.use_title, (std::array<int16_t, 3>{1, 0, 1}));
    EXPECT_EQ(r.titles[0].str(), std::string("Retirement plan of the Smiths, revised in spring").substr(0, 39));
    EXPECT_EQ(r.titles[1].str(), "Old second title");
    EXPECT_EQ(r.titles[2].str(), "");
}

TEST(LayoutMarks, ReportMarksAreReadAndStoredWithoutTouchingTheRestOfTheBlock) {
    LayoutBlock l;
    l.window_left = 17;
    l.banding_reports = 1;
    l.report_boxing = 2; // only 1 is on, as the dialog always showed it
    l.report_columns = 1;
    const ReportMarksForm read = reportMarks(l);
    EXPECT_TRUE(read.banding);
    EXPECT_FALSE(read.boxing);
    EXPECT_TRUE(read.columns);

    LayoutBlock expected = l;
    expected.banding_reports = 0;
    expected.report_boxing = 1;
    expected.report_columns = 0;
    storeReportMarks(l, {false, true, false});
    EXPECT_EQ(l, expected);
}

TEST(LayoutMarks, PreferencesGoIntoTheBlockInForceAndTheScenariosAlike) {
    LayoutBlock inForce, scenarios;
    inForce.window_width = 800;
    scenarios.report_boxing = 1;
    inForce.banding_lists = 1;
    inForce.default_fonts = 0;
    const PreferencesForm read = preferences(inForce);
    EXPECT_TRUE(read.list_banding);
    EXPECT_FALSE(read.hide_welcome);
    EXPECT_FALSE(read.default_fonts);

    for (const PreferencesForm f :
         {PreferencesForm{true, true, true}, PreferencesForm{false, false, false}}) {
        LayoutBlock wantInForce = inForce, wantScenarios = scenarios;
        for (LayoutBlock* w : {&wantInForce, &wantScenarios}) {
            w->banding_lists = f.list_banding;
            w->hide_welcome = f.hide_welcome;
            w->default_fonts = w->default_fonts_copy = f.default_fonts;
        }
        storePreferences(f, inForce, scenarios);
        EXPECT_EQ(inForce, wantInForce);
        EXPECT_EQ(scenarios, wantScenarios);
    }
}

TEST(Fonts, AChoiceKeepsTheBytesItDoesNotSet) {
    FontRecord r;
    for (std::size_t i = 0; i < r.bytes.size(); ++i)
        r.bytes[i] = static_cast<uint8_t>(0xA0 + i);
    const FontRecord before = r;
    storeFontChoice(r, {"DejaVu Sans Mono", fontPixels(12), 700, true, false, true});
    const FontChoice back = readFontRecord(r);
    EXPECT_EQ(back.face, "DejaVu Sans Mono");
    EXPECT_EQ(back.pixel_height, 16);
    EXPECT_EQ(fontPoints(back.pixel_height), 12);
    EXPECT_EQ(back.weight, 700);
    EXPECT_TRUE(back.italic);
    EXPECT_FALSE(back.underline);
    EXPECT_TRUE(back.strikeout);
    EXPECT_EQ(r.bytes[0], 0xF0); // -16, little-endian
    EXPECT_EQ(r.bytes[3], 0xFF);
    for (std::size_t i : {4u, 8u, 12u, 23u, 24u, 25u, 26u, 27u})
        EXPECT_EQ(r.bytes[i], before.bytes[i]) << i;
    EXPECT_EQ(r.bytes[kFontFaceOffset + 16], 0);
    EXPECT_EQ(r.bytes[kFontFaceOffset + 31], 0);

    EXPECT_FLOAT_EQ(rowSpacingFor(13, 0), 0.5f);
    EXPECT_FLOAT_EQ(rowSpacingFor(20, 0), 2.0f);
    EXPECT_FLOAT_EQ(rowSpacingFor(10, 0.5f), 0.5f);
}

} // namespace

// A divisor out of 0..50 is warned about and stored; one no scenario file holds is refused with its row,
// whether or not an account uses the table yet, and the tables stay as they were.
TEST(LifeTables, ADivisorNoFileHoldsIsRefusedWithItsRow) {
    // ("nan" is no number at all: refused earlier with the field's range message, see test_typed_numbers.)
    for (const char* divisor : {"5000", "-2000", "1e30"}) {
        SCOPED_TRACE(divisor);
        LifeTableForm f = falling(27.4f);
        f.divisors[3] = divisor;
        DistributionSettings d;
        const SettingsOutcome o = storeLifeTable(d, 2, f);
        ASSERT_TRUE(o.refusal);
        EXPECT_EQ(o.refusal->caption, "LIFE EXPECTANCY ERROR");
        EXPECT_EQ(o.refusal->field, static_cast<int>(SettingsField::FirstDivisor) + 3);
        EXPECT_NE(o.refusal->message.find("MRD table 2: mrd_table2[3] is "), std::string::npos) << o.refusal->message;
        EXPECT_EQ(d, DistributionSettings{});
    }
}
