// The field checks every editor and calculator applies, and their refusal texts.

#include "core/validation/field_checks.h"
#include "core/validation/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ovalune;

namespace {

struct FieldCase {
    const char* text;
    bool is_real;
    double low, high;
    bool accepted;
    float value; // real mode
    int whole;   // whole-number mode
};

// Bounds as the editors use them: "Amount" 1..1e8, "Apply Rate" -20..20, years as whole numbers 1..100.
const FieldCase kFieldCases[] = {
    {"0", true, 1, 100000000, false, 0, 0},
    {"1", true, 1, 100000000, true, 1, 0},
    {"100000000", true, 1, 100000000, true, 100000000, 0},
    {"100000001", true, 1, 100000000, false, 100000000, 0},
    {"20", true, -20, 20, true, 20, 0},
    {"20.01", true, -20, 20, false, 20.01f, 0},
    {"-20", true, -20, 20, true, -20, 0},
    // Text that is no number is refused like a number out of range, even where 0 is in range: read as 0
    // it would be accepted as a value nobody typed.
    {"  12.5abc", true, 0, 1000, false, std::numeric_limits<float>::quiet_NaN(), 0},
    {"abc", true, 0, 120, false, std::numeric_limits<float>::quiet_NaN(), 0},
    {"", true, 0, 100, false, std::numeric_limits<float>::quiet_NaN(), 0},
    {"abc", false, 0, 120, false, 0, 0},
    {" 12.5 ", true, 0, 1000, true, 12.5f, 0},
    {"1,000", true, 0, 1000, true, 1000, 0}, // grouping commas as people type them
    {"1,00", true, 0, 1000, false, std::numeric_limits<float>::quiet_NaN(), 0},
    {"1e3", true, 0, 1000, true, 1000, 0},
    {"1e999", true, 0, 1e30, false, std::numeric_limits<float>::infinity(), 0},
    // Typed non-finite values and magnitudes beyond a float are refused by any range.
    {"nan", true, -1e30, 1e30, false, std::numeric_limits<float>::quiet_NaN(), 0},
    {" -INF", true, -1e300, 1e300, false, std::numeric_limits<float>::quiet_NaN(), 0},
    {"1e45", true, -1e300, 1e300, false, std::numeric_limits<float>::infinity(), 0},
    {"nan", false, -100, 100, false, 0, 0},
    {"0x10", true, 0, 100, false, std::numeric_limits<float>::quiet_NaN(), 0}, // nor is hexadecimal
    // Whole-number mode truncates the text and the bounds.
    {"0", false, 1, 100, false, 0, 0},
    {"100", false, 1, 100, true, 0, 100},
    {"2.9", false, 1, 100, true, 0, 2}, // an age keeps its whole part
    {"1", false, 1.9, 100.7, true, 0, 1},
    {"101", false, 1.9, 100.7, false, 0, 101},
    {"99999999999999999999", false, 1, 100, false, 0, std::numeric_limits<int>::max()},
};

} // namespace

TEST(FieldChecks, AcceptsWithinBoundsIncludingTheEnds) {
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.text);
        const FieldCheck r = check_field(c.text, c.is_real, 32, c.low, c.high, 2, "AMOUNT ERROR");
        EXPECT_EQ(r.ok, c.accepted);
        if (c.is_real && std::isnan(c.value))
            EXPECT_TRUE(std::isnan(r.value));
        else if (c.is_real)
            EXPECT_EQ(r.value, c.value);
        else
            EXPECT_EQ(r.whole, c.whole);
        if (!c.accepted) {
            EXPECT_EQ(r.refusal.message, "This amount must be greater than 0.00 and less than 99999999.00.");
            EXPECT_EQ(r.refusal.caption, "AMOUNT ERROR");
            EXPECT_EQ(r.refusal.icon, Icon::Error);
        }
    }
}

TEST(FieldChecks, WholeOnlyFieldsRefuseAFraction) {
    // A count of years: "2.5" is neither 2 nor 3 years.
    EXPECT_TRUE(check_field("30", false, 32, 1, 100, 5, "NO OF YEARS ERROR", true).ok);
    EXPECT_EQ(check_field("30", false, 32, 1, 100, 5, "NO OF YEARS ERROR", true).whole, 30);
    const FieldCheck r = check_field("2.5", false, 32, 1, 100, 5, "NO OF YEARS ERROR", true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal.message, "The number of years must be between 1 and 100.");
    EXPECT_TRUE(check_field("2.5", false, 32, 1, 100, 5, "NO OF YEARS ERROR").ok); // an age is cut
}

TEST(FieldChecks, ReadsAtMostOneCharacterLessThanTheField) {
    // A 4-character field reads "123" of "1234": 1234 would be out of range, 123 is not.
    EXPECT_TRUE(check_field("1234", true, 4, 0, 200, 2, "AMOUNT ERROR").ok);
    EXPECT_FLOAT_EQ(check_field("1234", true, 4, 0, 200, 2, "AMOUNT ERROR").value, 123.0f);
    EXPECT_FALSE(check_field("1234", true, 5, 0, 200, 2, "AMOUNT ERROR").ok);
}

TEST(FieldChecks, StringTableTexts) {
    const std::pair<int, const char*> table[] = {
        {2, "This amount must be greater than 0.00 and less than 99999999.00."},
        {3, "This age must be between 1 and 120.0."},
        {4, "This rate must be between 0.0% and 1000.0%."},
        {5, "The number of years must be between 1 and 100."},
        {6, "Loan/Mortgage rates must be greater than 0.0 and less than 1000.0."},
        {7, "This age must be between 1.0 and 120.0."},
        {8, "The Applied Rate must be between -20.0% and 20.0%"},
        {9, "The birth month value must between 1 and 12"},
        {10, "The birth day value must be between 1 and 31"},
    };
    for (const auto& [no, text] : table) {
        SCOPED_TRACE(no);
        const FieldCheck r = check_field("500", true, 32, 0, 1, no, "SOME ERROR");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.refusal.message, text);
        EXPECT_EQ(validationText(no), text);
    }
}

TEST(FieldChecks, BoundsMessageStatesTheBounds) {
    // The penalty rate of the distribution options: real 0..100.
    const FieldCheck real = check_field("150", true, 32, 0, 100, kBoundsMessage, "RATE ERROR");
    EXPECT_FALSE(real.ok);
    EXPECT_EQ(real.refusal.message, "This rate must be greater than 0.00 and less than 100.00");
    EXPECT_EQ(real.refusal.caption, "RATE ERROR");
    const FieldCheck whole = check_field("13", false, 32, 1.5, 12.9, kBoundsMessage, "MONTH ERROR");
    EXPECT_FALSE(whole.ok);
    EXPECT_EQ(whole.refusal.message, "This rate must be greater than 1 and less than 12");
}

TEST(CheckText, RealModeBoundsPrintedWithTwoDecimalsWithoutBlanks) {
    // The account rate: -200..200.
    EXPECT_TRUE(check_text("200", true, -200, 200, "RATE ERROR").ok);
    EXPECT_TRUE(check_text("-200", true, -200, 200, "RATE ERROR").ok);
    const FieldCheck r = check_text("200.5", true, -200, 200, "RATE ERROR");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal.message, "This amount must be greater than -200.00 and less than 200.00.");
    EXPECT_EQ(r.refusal.caption, "RATE ERROR");
    EXPECT_FLOAT_EQ(r.value, 200.5f); // kept for callers that warn and store anyway
}

TEST(CheckText, WholeModeBoundsPrintedWithThreeDecimals) {
    const FieldCheck r = check_text("121", false, 1, 120, "AGE ERROR");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal.message, "This rate must be greater than 1.000 and less than 120.000.");
    EXPECT_EQ(r.whole, 121);
    EXPECT_TRUE(check_text("120.9", false, 1, 120.5, "AGE ERROR").ok); // reads 120, bounds 1..120
}

TEST(NumberText, FixedFormatsLikePrintf) {
    EXPECT_EQ(formatFixed(599.554, 2, 9, true), "599.55   ");
    EXPECT_EQ(formatFixed(-200, 2, 13), "      -200.00");
    EXPECT_EQ(formatFixed(7, 0, 3), "  7");
}
