#include "core/model/system_events.h"

#include "core/model/scenario.h"

#include <algorithm>

namespace ovalune {

namespace {

bool removedBySync(const Scenario& s, const ScenarioEvent& e) {
    return e.kind == EventKind::Mrd || e.kind == EventKind::Unused ||
           (e.kind == EventKind::AssetAllocation && s.accounts.aa_method == 0);
}

bool tableInUse(const Scenario& s, int t) {
    for (int i = 0; i < s.accountCount(); ++i)
        if (s.mrd_table_of(i) == t)
            return true;
    return false;
}

} // namespace

std::string mrdEventDescription(int t, const std::string& name) {
    return name + " -- MRD withdrawal option in effect using Table " + std::to_string(t) + ".";
}

bool syncSystemEvents(Scenario& s) {
    const int n = s.eventCount();
    const auto before = s.events;
    const int countBefore = s.event_count;

    // One compacting walk: removing in place while stepping forward would skip the neighbour of a
    // removed event.
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (removedBySync(s, s.events[i]))
            continue;
        if (kept != i)
            s.events[kept] = s.events[i];
        ++kept;
    }
    for (int i = kept; i < n; ++i)
        s.reset_event(i);
    s.event_count = kept;

    for (int t = 1; t <= 3; ++t) {
        if (!tableInUse(s, t))
            continue;
        bool present = false;
        for (int i = 0; i < s.event_count; ++i)
            present = present || (s.events[i].kind == EventKind::Mrd && s.events[i].option == t);
        if (present)
            continue;
        const int slot = s.appendEvent();
        if (slot < 0)
            break;
        ScenarioEvent& e = s.events[slot];
        e.kind = EventKind::Mrd;
        // A table name of up to 31 characters and the sentence do not always fit the description:
        // set() keeps the terminator and drops the end of the sentence.
        e.description.set(mrdEventDescription(t, s.distribution.mrd_name[t - 1].str()));
        e.start_age = static_cast<float>(s.distribution.mrdStartAge(t));
        e.end_age = 120;
        e.option = static_cast<int16_t>(t);
    }
    return s.event_count != countBefore || s.events != before;
}

} // namespace ovalune
