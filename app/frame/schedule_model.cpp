#include "app/frame/schedule_model.h"

#include "app/qt/text.h"

namespace ovalune::app {

int ScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(lines_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return latin1(lines_[static_cast<std::size_t>(index.row())]);
    if (role == TagRole)
        return tags_[static_cast<std::size_t>(index.row())];
    return {};
}

void ScheduleModel::beginRun() {
    inRun_ = true;
    pendingLines_.clear();
    pendingTags_.clear();
}

void ScheduleModel::addLine(int row, const std::string& text, int tag) {
    if (!inRun_)
        beginRun();
    if (row == 0) {
        pendingLines_.clear();
        pendingTags_.clear();
    }
    pendingLines_.push_back(text);
    pendingTags_.push_back(tag);
}

void ScheduleModel::endRun() {
    if (!inRun_)
        return;
    inRun_ = false;
    beginResetModel();
    lines_.swap(pendingLines_);
    tags_.swap(pendingTags_);
    endResetModel();
    pendingLines_.clear();
    pendingTags_.clear();
}

void ScheduleModel::cancelRun() {
    inRun_ = false;
    pendingLines_.clear();
    pendingTags_.clear();
}

} // namespace ovalune::app
