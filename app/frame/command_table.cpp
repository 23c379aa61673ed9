/*
 * Keeps one handler per command number and every action bound to that number. add() stores a
 * handler and refreshes the command's bound actions. bind() connects an action's trigger to run()
 * and forgets the action when it is destroyed. run() asks the shared guard before calling a
 * guarded handler. Registration and binding may come in either order, because each one sets the
 * enabled state again from handles().
 */
#include "app/frame/command_table.h"

#include <QAction>
#include <QPointer>

namespace ovalune::app {

CommandTable::CommandTable(std::function<bool()> guard, QObject* parent) : QObject(parent), guard_(std::move(guard)) {}

void CommandTable::add(int command, std::function<void()> handler, Guard guard) {
    // QHash::insert replaces an entry with the same key, so a second add() of a command overwrites
    // both its handler and its guard.
    handlers_.insert(command, Entry{std::move(handler), guard});
    // Actions bound before the handler existed were disabled by bind(); this enables them now that
    // handles() is true.
    follow(command);
}

void CommandTable::run(int command) {
    const auto it = handlers_.constFind(command);
    if (it == handlers_.constEnd() || !it->handler)
        return;
    // Free commands skip the guard entirely. A guarded command runs only when no guard was given
    // or the guard returns false.
    if (it->guard == Guard::Guarded && guard_ && guard_())
        return;
    // The handler may replace the table's entries (a registration from within a command).
    const std::function<void()> handler = it->handler;
    handler();
}

QAction* CommandTable::bind(QAction* a, int command) {
    a->setData(command);
    connect(a, &QAction::triggered, this, [this, command] { run(command); });
    // Removing the action here keeps bound_ and actions_ from holding a dangling pointer. If the
    // first action is destroyed, action() returns null, even when other actions are still bound.
    connect(a, &QObject::destroyed, this, [this, a, command] {
        bound_.remove(command, a);
        if (actions_.value(command) == a)
            actions_.remove(command);
    });
    bound_.insert(command, a);
    // Only the first action bound to a command becomes its action().
    if (!actions_.contains(command))
        actions_.insert(command, a);
    a->setEnabled(handles(command));
    return a;
}

void CommandTable::setAvailable(int command, bool available) {
    for (QAction* a : bound_.values(command))
        a->setEnabled(available && handles(command));
}

void CommandTable::follow(int command) {
    // This ignores any earlier setAvailable(false). A later add() of the same command re-enables
    // every one of its bound actions.
    for (QAction* a : bound_.values(command))
        a->setEnabled(handles(command));
}

} // namespace ovalune::app
