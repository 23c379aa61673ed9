#pragma once
// The main window's rules that need no window: tab labels, band colour, and the rows the menus,
// toolbar and Quick Tips are built from.

#include <QColor>
#include <QKeySequence>
#include <QStringList>

#include <vector>

namespace ovalune::app {

// Label of fixed tab `tab` (TabAccounts..TabGroups); the welcome tab's and the account blocks' are
// made elsewhere.
const char* fixedTabLabel(int tab);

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

struct MenuRow {
    // The menu the row goes into; "&Edit>Budgets" is a submenu of Edit, placed where its first row is.
    const char* menu;
    // 0 for a separator; cmd::RecentSeparator for the separator the recent files are listed above.
    int command;
    const char* text;
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    int key = 0; // a plain key where there is no standard one
    bool checkable = false;
    // What the item does beyond its name, shown as its tooltip (the window has no status bar).
    const char* tip = nullptr;
};

// The menu bar, menu by menu, top to bottom.
const std::vector<MenuRow>& menuRows();

// The Quick Tips menu: tip i is command cmd::QuickTipFirst + i and opens help page `topic`.
struct QuickTip {
    const char* text;
    int topic;
};
const std::vector<QuickTip>& quickTips();

} // namespace ovalune::app
