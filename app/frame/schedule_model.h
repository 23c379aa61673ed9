#pragma once
// The schedule of the last run as a list model: the run appends its lines through ScheduleSink.

#include "app/frame/tagged_lines.h"
#include "core/engine/schedule_sink.h"

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace ovalune::app {

class ScheduleModel : public QAbstractListModel, public ScheduleSink {
    Q_OBJECT
public:
    enum Roles { TagRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Lines arrive one by one during a run; the view is told once, when the run has ended, so a
    // schedule of thousands of lines appears at once.
    void addLine(int row, const std::string& text, int tag) override;
    void beginRun();
    void endRun();
    // Drops the lines of a run that did not take place; the list keeps what it showed.
    void cancelRun();

    const std::vector<std::string>& lines() const { return shown_.lines(); }
    const std::vector<int>& tags() const { return shown_.tags(); }

private:
    TaggedLines shown_;
    TaggedLines pending_;
    bool inRun_ = false;
};

} // namespace ovalune::app
