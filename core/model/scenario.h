#pragma once
// One person's scenario: every stored record plus the state the program keeps beside it. A Scenario
// is a plain value: copy it to run a projection on the side without touching the one being edited.

#include "core/model/records.h"

#include <string>

namespace ovalune {

// The slot as emptying it leaves it: an empty event that keeps the slot's list row, selling percentage
// and reserved bytes (what a slot carries across the events it holds). New events start from it.
ScenarioEvent emptiedEvent(const ScenarioEvent& slot);

struct Scenario {
    ScenarioHeader header;
    std::array<ScenarioEvent, kMaxEvents> events{};
    AccountTable accounts;
    GroupTable groups;
    ReportOptions report_options;
    DistributionSettings distribution;
    std::array<FontRecord, 3> fonts{};
    LayoutBlock layout;
    std::array<Budget, kMaxBudgets> budgets{};

    // Not stored in the file.
    int event_count = 0;          // events in use, slots 0 .. event_count-1
    std::string scenarioPath;     // the file Save writes to
    bool scenarioModified = false;
    bool resultsStale = true;

    Scenario();

    // Accounts are always named by their ID; these never index past the table.
    int accountCount() const; // account_count bounded to 0..50
    // event_count bounded to 0..150: the number of slots every walk over the events may read.
    int eventCount() const { return event_count < 0 ? 0 : event_count > kMaxEvents ? kMaxEvents : event_count; }
    int find_account(int account_id) const;
    std::string account_name(int account_id) const;
    Account* accountById(int account_id);
    const Account* accountById(int account_id) const;

    int mrd_table_of(int index) const;
    void set_mrd_subcode(int index, int digit);
    void clear_account_settings(int index);
    void clear_distribution_flags();
    void recompute_summary();
    void repair_slots();
    void reset_event(int slot);
    void reset_scenario();
    void reset_run_state();
    // The events' part of it: the working values a run starts from.
    void resetEventRunState();
    // Hands out a fresh ID for the record at index account_count and counts it in.
    int16_t addAccountId();

    // Appends an empty event slot and returns its index, or -1 when all 150 slots are used.
    int appendEvent();
    // Slot of an account in the per-account settings, bounded to 0..49.
    int slotOf(int index) const;
};

// The message shown when a 151st event is refused.
inline constexpr const char* kEventTableFullText =
    "This scenario already holds 150 events, the most it can hold.\nDelete an event before adding another.";
inline constexpr const char* kEventTableFullCaption = "Event Limit";

} // namespace ovalune
