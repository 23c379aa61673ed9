/*
 * Runs projections of the scenario for the panes and keeps the shared schedule list in step with
 * them. options() builds the RunOptions every run starts from. runWith sends list runs through
 * runIntoList and other modes straight to the run with no list attached. runIntoList checks the
 * input first and collects lines between beginRun and endRun, or drops them with cancelRun when
 * the run returns zero.
 */
#include "app/frame/projection_session.h"

#include "core/model/scenario.h"
#include "core/output/narrative.h"

#include <QDate>
#include <QTime>

namespace ovalune::app {

ProjectionSession::ProjectionSession(Scenario& scenario, Prompt& prompt, const std::filesystem::path& workdir,
                                     uint32_t seed)
    : scenario_(scenario), prompt_(prompt), workdir_(workdir), run_(seed) {}

// Stale until a list run has completed, even while the scenario's flag is clear.
bool ProjectionSession::stale() const { return scenario_.resultsStale || !built_; }

void ProjectionSession::invalidate() { scenario_.resultsStale = true; }

void ProjectionSession::forget() {
    // An empty begin/end pair replaces the shown lines with none and resets the view, so the list
    // empties.
    schedule_.beginRun();
    schedule_.endRun();
    built_ = false;
    scenario_.resultsStale = true;
}

void DollarsView::setTodays(bool todays) {
    // Only a real change emits switched, so the views do not redraw for a repeated choice.
    if (todays == todays_)
        return;
    todays_ = todays;
    emit switched();
}

RunOptions ProjectionSession::options(int outputMode) const {
    RunOptions o;
    o.output_mode = outputMode;
    o.workdir = workdir_;
    // The run needs a non-const list to append lines to, while options() itself is const.
    o.list = const_cast<ScheduleModel*>(&schedule_);
    o.prompt = &prompt_;
    o.show_details = showDetails;
    o.show_accounts = showAccounts;
    o.summary_switch = summaryOnly;
    o.narrative = [](Scenario& s, std::ostream& out) { WriteScenarioNarrative(s, out); };
    const QDate d = QDate::currentDate();
    o.today = Date{d.year(), d.month(), d.day()};
    const QTime now = QTime::currentTime();
    o.now = TimeOfDay{now.hour(), now.minute(), now.second()};
    return o;
}

void ProjectionSession::project() { runWith(kOutputList); }

int ProjectionSession::runWith(int outputMode, const std::function<void(RunOptions&)>& adjust) {
    if (outputMode == kOutputList)
        return runIntoList(
            [](ProjectionRun& run, Scenario& s, const RunOptions& o) { return run.runProjection(s, o); }, adjust);
    RunOptions o = options(outputMode);
    if (adjust)
        adjust(o);
    // With no list attached, the shown schedule keeps its lines, but they no longer match the
    // run's results, hence stale below.
    o.list = nullptr;
    refused_ = false;
    const int ran = run_.runProjection(scenario_, o);
    scenario_.resultsStale = true;
    return ran;
}

int ProjectionSession::runIntoList(const std::function<int(ProjectionRun&, Scenario&, const RunOptions&)>& run,
                                   const std::function<void(RunOptions&)>& adjust) {
    // A scenario the run refuses has no results: figures of the scenario before the edit would pass
    // for its own, so the list and the charts empty and stay stale until a run takes place.
    if (!checkProjectionInput(scenario_, prompt_)) {
        forget();
        refused_ = true;
        return 0;
    }
    refused_ = false;
    RunOptions o = options(kOutputList);
    if (adjust)
        adjust(o);
    schedule_.beginRun();
    const int ran = run(run_, scenario_, o);
    // Zero means the run did not take place: the pending lines drop and the list and staleness
    // stay as they were.
    if (!ran) {
        schedule_.cancelRun();
        return 0;
    }
    schedule_.endRun();
    scenario_.resultsStale = false;
    built_ = true;
    return ran;
}

} // namespace ovalune::app
