#pragma once
// Every command of the program in one table: each feature registers its commands with their handlers,
// and menus, toolbar buttons and accelerators only name a command. A command nobody registered is shown
// but disabled, so a window that does not exist yet needs no list of its own.

#include <QHash>
#include <QObject>

#include <functional>

class QAction;

namespace ovalune::app {

class CommandTable : public QObject {
    Q_OBJECT
public:
    // Guarded commands wait while a tool window is open or a print job runs: `guard` says so (and brings
    // the tool to the front).
    enum class Guard { Free, Guarded };

    explicit CommandTable(std::function<bool()> guard, QObject* parent = nullptr);

    // The one line a feature adds for each of its commands. A later registration replaces an earlier one.
    void add(int command, std::function<void()> handler, Guard guard = Guard::Free);
    bool handles(int command) const { return handlers_.contains(command); }

    // Runs a command as its menu item would: nothing for a command without a handler, nothing but the
    // guard's reaction for a guarded command while the guard holds.
    void run(int command);

    // Makes `a` produce `command` and keeps it enabled exactly when the command has a handler. The
    // first action bound to a command is its action().
    QAction* bind(QAction* a, int command);
    // Enables the command's menu items and buttons only while `available` holds (and it has a handler).
    void setAvailable(int command, bool available);
    // The command's first bound action (its menu item), or null.
    QAction* action(int command) const { return actions_.value(command); }

private:
    struct Entry {
        std::function<void()> handler;
        Guard guard = Guard::Free;
    };
    void follow(int command);

    std::function<bool()> guard_;
    QHash<int, Entry> handlers_;
    QHash<int, QAction*> actions_;
    QMultiHash<int, QAction*> bound_;
};

} // namespace ovalune::app
