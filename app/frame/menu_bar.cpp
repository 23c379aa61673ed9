/*
 * Builds the window's menus and toolbar from the static rows and toolbar items, and keeps two
 * parts of the menus in step with the data: the File menu's recent files, and the budget entries'
 * names and check marks. Every action is bound to its command number through CommandTable. That
 * binding lets showBudgets find its actions again by number. The recent list is rebuilt on each
 * call around a separator that the constructor remembers.
 */
#include "app/frame/menu_bar.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/icons.h"
#include "app/frame/shell_rules.h"
#include "app/qt/text.h"
#include "core/model/scenario.h"

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace ovalune::app {

// menuFor creates each menu on first use and caches it by path. A path such as "A>B" adds "B" as a
// submenu of "A", split at the last '>'. The parent must already exist from an earlier row,
// because menus.value returns null for a path not yet seen.
MenuBar::MenuBar(QMainWindow& window, CommandTable& commands) : commands_(commands) {
    QHash<QString, QMenu*> menus;
    auto menuFor = [&window, &menus](const QString& path) {
        QMenu*& m = menus[path];
        if (!m) {
            const int sub = path.lastIndexOf('>');
            m = sub < 0 ? window.menuBar()->addMenu(path)
                        : menus.value(path.left(sub))->addMenu(path.mid(sub + 1));
        }
        return m;
    };
    for (const MenuRow& row : menuRows()) {
        QMenu* menu = menuFor(QString::fromLatin1(row.menu));
        // The RecentSeparator row becomes the anchor before which showRecent inserts the recent
        // files; it gets no action.
        if (row.command == cmd::RecentSeparator) {
            recentAnchor_ = menu->addSeparator();
            continue;
        }
        if (row.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = commands_.bind(menu->addAction(QString::fromLatin1(row.text)), row.command);
        // A platform standard key wins over the row's own key; a row with neither gets no
        // shortcut.
        if (row.standardKey != QKeySequence::UnknownKey)
            a->setShortcut(row.standardKey);
        else if (row.key)
            a->setShortcut(QKeySequence(row.key));
        a->setCheckable(row.checkable);
        if (row.tip) {
            a->setToolTip(QString::fromLatin1(row.tip));
            a->setStatusTip(a->toolTip());
            // Menus show no tooltips unless asked, so any menu holding an entry with a tip turns
            // them on.
            menu->setToolTipsVisible(true);
        }
    }
    // showRecent depends on the rows creating a "&File" menu; without one this stays null.
    fileMenu_ = menus.value("&File");

    toolbar_ = window.addToolBar("Toolbar");
    toolbar_->setMovable(false);
    // 16 pixels is the size drawnIcon paints, so the drawn fallbacks are not scaled.
    toolbar_->setIconSize(QSize(16, 16));
    for (const ToolbarItem& item : toolbarItems()) {
        if (item.command == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = toolbar_->addAction(toolbarIcon(item.image), item.tooltip);
        a->setToolTip(item.tooltip);
        commands_.bind(a, item.command);
    }
}

// Removes the previous entries and inserts one per non-empty slot before the anchor. Each entry
// keeps its slot number, so with slot 2 empty the list reads "(1) …" then "(3) …". A separator
// tagged RecentSeparator is added only when at least one file is listed, and it is removed
// together with the entries on the next call.
void MenuBar::showRecent(const RecentFiles& recent) {
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        a->deleteLater();
    }
    recentActions_.clear();
    const int ids[6] = {cmd::Recent1, cmd::Recent2, cmd::Recent3, cmd::Recent4, cmd::Recent5, cmd::Recent6};
    for (std::size_t i = 0; i < 6; ++i) {
        if (recent[i].empty())
            continue;
        auto* a = new QAction(QString("(%1) %2").arg(i + 1).arg(shownText(recent[i])), fileMenu_);
        commands_.bind(a, ids[i]);
        fileMenu_->insertAction(recentAnchor_, a);
        recentActions_.append(a);
    }
    if (!recentActions_.isEmpty()) {
        QAction* sep = new QAction(fileMenu_);
        sep->setSeparator(true);
        sep->setData(cmd::RecentSeparator);
        fileMenu_->insertAction(recentAnchor_, sep);
        recentActions_.append(sep);
    }
}

// Writes a default name into any unnamed budget in the scenario itself, so the menu and the
// scenario agree; the third budget, unnamed, becomes "Budget 3". The budget commands are numbered
// consecutively from Budget1. A budget with no bound action is skipped only after its name has
// been set.
void MenuBar::showBudgets(Scenario& s) {
    for (int b = 0; b < kMaxBudgets; ++b) {
        Budget& budget = s.budgets[b];
        if (budget.name.empty())
            budget.name.set("Budget " + std::to_string(b + 1));
        QAction* a = commands_.action(cmd::Budget1 + b);
        if (!a)
            continue;
        a->setText(latin1(budget.name.str()));
        // Only an active value of exactly 1 checks the entry.
        a->setChecked(budget.active == 1);
    }
}

} // namespace ovalune::app
