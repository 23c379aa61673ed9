#pragma once
// The checks every editor and calculator applies to a typed number, and the fixed texts of their
// refusals. A check never shows anything itself: it returns what the user is to read, and the dialog
// (or the command line) shows the first refusal and keeps its values.

#include "core/interaction/prompt.h"
#include "core/validation/refusal.h"

#include <string>
#include <string_view>

namespace ovalune {

// The outcome of one field check. The converted number is kept even when it is refused, for the one
// caller that warns and stores it anyway (the life-expectancy tables).
struct FieldCheck {
    bool ok = false;
    float value = 0; // real mode
    int whole = 0;   // whole-number mode
    Refusal refusal; // set when refused; its field is the caller's to fill in
};

// The string table of validation texts, by number (2..10). Unknown numbers give an empty text.
std::string_view validationText(int message_no);

// The message number whose text states the bounds themselves.
inline constexpr int kBoundsMessage = 2000;

// Reads at most max_chars - 1 characters of `text`, converts them (a real number, or a whole number
// when !is_real) and accepts low <= value <= high; whole-number mode compares with the bounds
// truncated. A refusal carries string-table text `message_no` (or the bounds text for 2000) and `caption`.
// Text that is no number (parseReal: letters, a blank field, a misplaced comma) is refused with the
// same text as a number out of range; it is never taken as 0. Whole-number mode reads an age as its
// whole part ("65.5" is 65) unless `whole_only`, where a fraction is refused: a count of years is whole.
FieldCheck check_field(std::string_view text, bool is_real, int max_chars, double low, double high, int message_no,
                       std::string_view caption, bool whole_only = false);

// What check_field accepts in one kind of field, named once for every form that has such a field.
struct FieldLimits {
    bool is_real = true;
    int max_chars = 0;
    double low = 0;
    double high = 0;
    int message_no = 0;
    const char* caption = "";
    bool whole_only = false; // whole-number mode: refuse a fraction instead of cutting it off
};
FieldCheck check_field(std::string_view text, const FieldLimits& limits);

// The check of the account dialogs (text that is no number refused as check_field does): real mode accepts low <= value <= high and refuses with
// "This amount must be greater than LOW and less than HIGH."; whole-number mode accepts values between
// the truncated bounds and refuses with "This rate must be greater than LOW and less than HIGH.".
FieldCheck check_text(std::string_view text, bool is_real, double low, double high, std::string_view caption);

// What check_text accepts in one kind of account or group field.
struct TextLimits {
    bool is_real = true;
    double low = 0;
    double high = 0;
    const char* caption = "";
};
FieldCheck check_text(std::string_view text, const TextLimits& limits);

// The refusal of a field read without a range of its own when it holds no number a float can hold
// ("nan", "inf", 1e45): such a value would only come out again as "nan" or "inf" in the results.
inline constexpr const char* kNotANumberText = "This field must hold a number.";

// A refusal with the exclamation icon, for the calculators' own range texts.
Refusal warning(std::string_view text, std::string_view caption);

} // namespace ovalune
