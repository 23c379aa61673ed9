#pragma once
// The menu bar and toolbar built from the command table's rows, and the menu entries that follow the
// scenario: the recent files and the budgets' names.

#include "core/model/preferences.h"

#include <QList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace ovalune {
struct Scenario;
}

namespace ovalune::app {

class CommandTable;

class MenuBar {
public:
    // Adds every menu of menuRows() to the window's menu bar and the toolbar of toolbarItems().
    MenuBar(QMainWindow& window, CommandTable& commands);

    QToolBar* toolbar() const { return toolbar_; }
    // The File menu's "(1) NAME" .. "(6) NAME" entries, before the separator that ends the list.
    void showRecent(const RecentFiles& recent);
    // Each budget's name (a default one for a budget without) and whether it is active.
    void showBudgets(Scenario& s);

private:
    CommandTable& commands_;
    QMenu* fileMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QList<QAction*> recentActions_;
    QAction* recentAnchor_ = nullptr;
};

} // namespace ovalune::app
