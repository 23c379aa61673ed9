#pragma once
// The values a scenario may hold before anything computes with them. Every stored number a projection,
// report or narrative reads is walked once here: not-a-number and infinities are refused, and so is
// any value outside its field's range, so that a damaged or hand-made file can neither print "nan"
// nor send the arithmetic of the engine past what its types hold.
//
// The readers of outside files (scenario files, accounts files, the JSON form's file reader) and the
// projection call it; the byte and JSON codecs underneath stay lossless so that a file can still be
// converted and compared exactly.
//
// Run-time working values (balances, working rates, random-rate statistics, an event's working
// amounts and state, a budget item's working copy) are not checked: a run sets them before it reads
// them, and a run's own end values must never make its saved scenario unreadable.

#include "core/model/scenario.h"
#include "core/validation/refusal.h"

#include <optional>
#include <string>

namespace ovalune {


// Bounds shared by the check and its description in docs/scenario-json.md.
// Money's bound is a double so that messages print it as typed; a float compared with it is accepted
// exactly when it would be by the nearest float, 999999995904.
inline constexpr double kMaxMoney = 1.0e12;       // amounts without a documented range
inline constexpr float kMaxAccountAmount = 1.0e8f; // an account's initial amount
inline constexpr float kMaxAccountRate = 200.0f;  // an account's initial and random rates
inline constexpr float kMaxRate = 1000.0f;        // rates and percentages without a documented range
inline constexpr float kMaxAgeSpan = 1000.0f;     // ages only compared, never used as an index
inline constexpr float kMaxAge = 120.0f;

// Walks the accounts in use, their per-account settings, the events in use, the MRD tables the
// events or the accounts use, the groups, the budgets and the header; returns the first refusal or nothing.
MaybeRefusal checkScenarioValues(const Scenario& s);

// The part of the walk that an accounts file replaces: the account table and per-account settings.
MaybeRefusal checkAccountValues(const Scenario& s);

// The part of the walk that one event holds, at `slot` (counted from 0), or -1 for an event not yet in
// the table (an editor's copy). The event editors check what they made before it joins the scenario.
MaybeRefusal checkEventValues(const ScenarioEvent& e, int slot);

// Life-expectancy table t (1..3), whether or not an MRD event uses it yet: a table is edited before the
// account that needs it is given its MRD table.
MaybeRefusal checkLifeTableValues(const DistributionSettings& d, int t);

// The group table's random rates, which the scenario reader keeps only within -50..100.
MaybeRefusal checkGroupValues(const GroupTable& g);

// The part of the walk that one budget holds: its ages, its items and their totals. `budget` is its
// number 0..4, or -1 for a budget not yet stored as one of the five (an editor's copy, a pasted file).
// The edits of a budget check what they made with it, so that no save must refuse it later.
MaybeRefusal checkBudgetValues(const Budget& b, int budget);

} // namespace ovalune
