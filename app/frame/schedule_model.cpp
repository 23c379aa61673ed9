/*
 * Feeds the schedule list's view: a run's lines collect aside and replace the shown ones in one
 * model reset when the run ends, or are dropped on cancel.
 */
#include "app/frame/schedule_model.h"

#include "app/qt/text.h"

namespace ovalune::app {

int ScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_.size();
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    if (role == Qt::DisplayRole)
        return latin1(shown_.lines()[static_cast<std::size_t>(index.row())]);
    if (role == TagRole)
        return shown_.tags()[static_cast<std::size_t>(index.row())];
    return {};
}

void ScheduleModel::beginRun() {
    inRun_ = true;
    pending_.clear();
}

void ScheduleModel::addLine(int row, const std::string& text, int tag) {
    // A line that arrives without beginRun starts a run itself, so it is not lost.
    if (!inRun_)
        beginRun();
    pending_.add(row, text, tag);
}

void ScheduleModel::endRun() {
    // With no run under way there is nothing to show, and the view is not reset.
    if (!inRun_)
        return;
    inRun_ = false;
    beginResetModel();
    pending_.moveInto(shown_);
    endResetModel();
}

void ScheduleModel::cancelRun() {
    inRun_ = false;
    pending_.clear();
}

} // namespace ovalune::app
