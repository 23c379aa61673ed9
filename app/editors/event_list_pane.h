#pragma once
// The scenario tab: every event of the scenario as its narrative lines, with the buttons that add,
// edit, copy and delete events.

#include "app/frame/shell.h"
#include "app/frame/tagged_lines.h"
#include "core/model/event_table.h"
#include "core/output/narrative.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeView;

namespace ovalune::app {

class AddEventChooser;

// The narrative's rows, split into the age of a headline and the rest of its line.
class EventListModel : public QAbstractTableModel, public NarrativeList {
    Q_OBJECT
public:
    enum Roles { TagRole = Qt::UserRole + 1, LineRole };
    explicit EventListModel(Shell& shell, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A pass of the narrative over the scenario; the view is told once, when the pass has ended.
    void rebuild();
    void addRow(int row, const std::string& text, int tag) override;

    const std::vector<std::string>& lines() const { return shown_.lines(); }

private:
    Shell& shell_;
    TaggedLines shown_;
    TaggedLines pending_;
};

class EventListPane : public QWidget {
    Q_OBJECT
public:
    // Sorts the events and lists them. Without a launcher no editor can be opened: Edit, Copy and a
    // double-click are off, and the chooser's editor buttons too.
    EventListPane(Shell& shell, EventEditorLauncher* launcher = nullptr, QWidget* parent = nullptr);

    // Lists the events again (after any change to the events, the accounts or the initial values).
    void refill();
    void setLauncher(EventEditorLauncher* launcher);

    // The selected list row, or -1.
    int selectedRow() const;
    void selectRow(int row);

    // "Edit" and a double-click (kOpenEdit), "Copy" (kOpenCopy). Returns the row, 0 when nothing was
    // done, -1 when no row is selected.
    int openEvent(int row, int mode);
    // "Delete": no question is asked.
    void deleteEvent(int row);
    // "Add": the "Add Event" chooser, or the open one brought to the front.
    AddEventChooser* showAddEvent();

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QTreeView* view = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* copyButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* helpButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }
    EventListModel* model() const { return model_; }

signals:
    // "Help": the main window opens the event list's help page.
    void helpRequested();
    // The asset-allocation option was deleted: its menu item may be chosen again.
    void assetAllocationFreed();
    // A budget became inactive with its withdrawal: the Budgets menu needs refreshing.
    void budgetsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateButtons();
    void applyColumnWidths();
    // After Edit, Copy and Delete: the full order, the rows again, and the tab shown afresh.
    void afterCommand();

    Shell& shell_;
    EventEditorLauncher* launcher_;
    EventListModel* model_;
    Widgets ui_;
    QLabel* hint_;
    bool busy_ = false; // an editor opened from here is still open
};

} // namespace ovalune::app
