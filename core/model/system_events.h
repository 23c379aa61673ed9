#pragma once
// The events the program keeps for the user: one minimum-required-distribution event per
// life-expectancy table that an account uses, and the asset-allocation option while a method is on.

#include <string>

namespace ovalune {

struct Scenario;

// Headline text of the distribution event of table t (1..3) whose name is `name`. The result may be
// longer than a description holds; storing it cuts it.
std::string mrdEventDescription(int t, const std::string& name);

// Brings the distribution and asset-allocation events in line with the settings: every distribution
// event (and any event of the unused kind 0) is removed, as is the asset-allocation event while no
// method is chosen; then each table in use gets its distribution event at the end of the table, as
// long as the table has room. Returns true when the event table changed.
bool syncSystemEvents(Scenario& s);

} // namespace ovalune
