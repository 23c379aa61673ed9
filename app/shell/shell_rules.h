#pragma once
// The main window's rules that need no window: tab labels, band colour, the toolbar table.

#include <QColor>
#include <QStringList>

namespace ovalune::app {

// Labels of the account-block tabs (tabs 9..13) for `accountCount` accounts.
QStringList accountTabLabels(int accountCount);

// The band colour of lists from the system's base colour; "LIGHTER" raises each byte by a third of
// the smallest headroom.
QColor bandColourFrom(QColor base, bool lighter);

struct ToolbarItem {
    int image;   // -1 for a separator
    int command; // 0 for a separator
    const char* tooltip;
};

// The toolbar, left to right.
const std::vector<ToolbarItem>& toolbarItems();

} // namespace ovalune::app
