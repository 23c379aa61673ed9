#pragma once
// The pane each tab of the main window shows, made by the one place that knows every kind of pane.
// The window keeps what comes back and calls its hooks; it never asks a pane what it is.

#include "core/model/account_list.h"

#include <functional>

class QWidget;

namespace ovalune::graphs {
struct GraphViewState;
}

namespace ovalune::app {

class Shell;

struct TabPane {
    QWidget* widget = nullptr;
    // Kept from its first showing until the scenario is replaced, so it keeps its place and options.
    bool kept = false;
    // A chart: Print Current Graph prints it.
    bool graph = false;
    // A kept pane shown again: it shows the scenario as it is now, in the order and place it was left.
    std::function<void()> shownAgain;
    // The lists' bands changed: the pane on screen takes them now.
    std::function<void()> restyle;
};

struct PaneContext {
    Shell& shell;
    QWidget* host;    // the panes' parent
    QWidget* window;  // help pages open over it
    graphs::GraphViewState& graphView; // one view state serves every graph tab, so style and legend last
    AccountSort& accountSort;          // follows the accounts list's order, for an import while it is hidden
    bool welcomeDone;
};

TabPane createTabPane(int tab, const PaneContext& context);

} // namespace ovalune::app
