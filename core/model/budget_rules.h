#pragma once
// The rules of the budget editor: the item list (enter, delete, clear, totals), storing the budget's own
// fields, the one withdrawal event that stands for an active budget, and the budget copy file shared by
// Copy All, Paste All and Print. The editor works on a copy of the budget and of the scenario, so Cancel
// and a refused OK leave the scenario as it was. Nothing here talks to the user except through a Prompt.

#include "core/model/scenario.h"
#include "core/validation/field_checks.h"

#include <filesystem>
#include <string>

namespace ovalune {

inline constexpr int kMaxBudgetNameChars = 28;
inline constexpr int kMaxBudgetItemNameChars = 19;
// An age field takes three digits.
inline constexpr int kBudgetAgeFieldChars = 4;

inline constexpr FieldLimits kBudgetStartAgeLimits{false, kBudgetAgeFieldChars, 1, 120, 7, "START AGE ERROR"};
inline constexpr FieldLimits kBudgetEndAgeLimits{false, kBudgetAgeFieldChars, 1, 120, 7, "END AGE ERROR"};

inline constexpr const char* kBudgetFullText = "You have reached the maximum number of items for this budget";
inline constexpr const char* kBudgetWarningCaption = "Budget Warning";
inline constexpr const char* kBudgetEndBeforeStartText =
    "The budget's end age is before its start age.\nThe budget must end at or after the age it starts.";

// The copy file of Copy All and Paste All, and the print copy of Print, in the working directory.
inline constexpr const char* kBudgetCopyFile = "budout.tmp";
inline constexpr const char* kBudgetPrintFile = "pbudout.tmp";
inline constexpr const char* kBudgetOutputOpenText = "Cannot open the budget output file budout.tmp file.";
inline constexpr const char* kBudgetInputOpenText = "Cannot open the budget input file budout.tmp file.";
inline constexpr const char* kFileOpenErrorCaption = "File Open Error";
// Four heading lines and 30 item lines; a copy file far past that size is no copy file and is not read.
inline constexpr std::size_t kBudgetFileCap = 64 * 1024;
inline constexpr const char* kBudgetFileInvalidText =
    "The budget input file budout.tmp doesn't seem to be a valid file.";
inline constexpr const char* kBudgetFileErrorCaption = "Budget File Error";

// The fields of the budget editor, as its refusals name them.
enum class BudgetField {
    None = Refusal::kNoField,
    Name = 0,
    StartAge,
    EndAge,
    Account,
    Active,
    ItemName,
    ItemAmount,
    ItemInflation,
};

// Items by name, ignoring case; every per-item field moves with its name. Equal names keep their order.
void sortBudgetItems(Budget& b);

// Every item's yearly amount (12 x a monthly amount), its working copy and the budget's yearly total.
void refreshBudgetTotals(Budget& b);

struct BudgetItemForm {
    std::string name;
    std::string amount;
    std::string inflation;
    bool monthly = false;
    bool tracked = false;
};

// The item whose name matches the first 19 characters of `name` (case-sensitive), or -1.
int findBudgetItem(const Budget& b, const std::string& name);

// "Enter": replaces the item of the same name or appends one, then refreshes the totals. A full budget
// is refused (also for a name already in it); an empty name changes nothing; an amount or inflation
// rate that is no number (letters, a blank field) is refused with kNotANumberText. An item whose amount,
// yearly amount, rate or the budget's total would lie outside what a scenario file holds is refused with
// that field's message and changes nothing. Returns whether the budget changed, or the refusal.
struct ItemResult {
    bool changed = false;
    MaybeRefusal refusal;
};
ItemResult enterBudgetItem(Budget& b, const BudgetItemForm& f);
// "Delete": removes the item of that name; later items move up. Returns whether one was removed.
bool deleteBudgetItem(Budget& b, const std::string& name);
// "Clear All": no items.
void clearBudgetItems(Budget& b);

struct BudgetForm {
    std::string name;
    std::string start_age;
    std::string end_age;
    bool active = false;
    int account_id = -1; // -1: "No Selection"
};

// OK: stores `edited` (the editor's items) with the form's fields as budget `budget` (0..4) of `s`, and
// keeps the budget's withdrawal event in step: an active budget has exactly the event it had (updated) or
// one new event at the end of the table; an inactive one has none. Refusals: ages (checked when the
// budget is active), an end age before the start age, any value outside what a scenario file holds
// (such as an inactive budget's age 500), an account in an asset allocation, and a new event for a table
// that already holds 150. On a refusal `s` is unchanged.
MaybeRefusal storeBudget(Scenario& s, int budget, const Budget& edited, const BudgetForm& f);

// The default name of budget 0..4 ("Budget 1" ..), which an emptied name falls back to.
std::string defaultBudgetName(int budget);

// Writes `b` in the copy format to `path`; a file that cannot be written is reported with the output
// file text. Returns whether it was written.
bool writeBudgetFile(const Budget& b, const std::filesystem::path& path, Prompt& prompt);
// Reads the copy format from `path` into `b`. Only a whole, valid file changes `b`: a count outside
// 1..30, missing lines, or a field that is no number is reported as an invalid file and leaves `b` as
// it was; so is a value outside what a scenario file holds, followed by that field's message. The
// totals are refreshed after a read.
bool readBudgetFile(Budget& b, const std::filesystem::path& path, Prompt& prompt);

} // namespace ovalune
