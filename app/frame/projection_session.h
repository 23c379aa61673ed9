#pragma once
// The projection the panes share: the run with its results, the schedule list it fills and whether
// that list still matches the scenario. Every run the program starts goes through here, so the list is
// only ever replaced by a run that took place.

#include "app/frame/schedule_model.h"
#include "core/engine/projection.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace ovalune {
class Prompt;
struct Scenario;
} // namespace ovalune

namespace ovalune::app {

// Whether the charts, the graph windows of the last run, the summary panel and the Net Worth report show
// the start age's dollars. A choice of the display alone: no run, list or file depends on it, so it is
// kept while the program runs and never stored. The views that show amounts follow `switched`.
class DollarsView : public QObject {
    Q_OBJECT
public:
    bool todays() const { return todays_; }
    void setTodays(bool todays);

signals:
    void switched();

private:
    bool todays_ = false;
};

class ProjectionSession {
public:
    // The session reads the scenario, speaks through the prompt and writes its work files into the
    // working directory; all three outlive it.
    ProjectionSession(Scenario& scenario, Prompt& prompt, const std::filesystem::path& workdir, uint32_t seed);
    virtual ~ProjectionSession() = default;
    ProjectionSession(const ProjectionSession&) = delete;
    ProjectionSession& operator=(const ProjectionSession&) = delete;

    ScheduleModel& schedule() { return schedule_; }
    const ScheduleModel& schedule() const { return schedule_; }
    // Empty after a refused run.
    const ProjectionResults& results() const { return refused_ ? none_ : run_.results(); }

    // True while the list does not show a run of the scenario as it stands.
    bool stale() const;
    // The scenario changed: the next showing of results projects again.
    void invalidate();
    // A new scenario replaces the old one: the list empties and nothing counts as projected.
    void forget();

    // Projects the scenario into the list with the session's options.
    virtual void project();
    // One run with the session's options as `adjust` changes them (random mode, silent run, results file).
    // A list run refills the list as project() does; after a file run the results are stale, since the
    // tables no longer belong to the list. Returns what the run returned.
    int runWith(int outputMode, const std::function<void(RunOptions&)>& adjust = {});
    // A list run whose projection is started by `run` (e.g. an export that runs it with its file
    // attached). The list takes the run's lines only when `run` returns nonzero; a question answered No
    // leaves it, and the staleness, as they were. A scenario refused before the run empties the list.
    int runIntoList(const std::function<int(ProjectionRun&, Scenario&, const RunOptions&)>& run,
                    const std::function<void(RunOptions&)>& adjust = {});

    // The run options every run starts from.
    RunOptions options(int outputMode) const;

    // What the user chose for the list: detailed results, the account summary, the summary switch.
    bool showDetails = false;
    bool showAccounts = false;
    bool summaryOnly = false;
    // Today's or each year's own dollars in the views that offer both.
    DollarsView& dollars() { return dollars_; }

private:
    Scenario& scenario_;
    Prompt& prompt_;
    const std::filesystem::path& workdir_;
    ProjectionRun run_;
    ScheduleModel schedule_;
    bool built_ = false;
    bool refused_ = false;
    ProjectionResults none_;
    DollarsView dollars_;
};

} // namespace ovalune::app
