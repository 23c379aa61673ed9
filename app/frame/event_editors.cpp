/*
 * Finds a registered editor or tool by the kind's int value and calls it with the shell. An
 * unregistered kind returns false.
 */
#include "app/frame/event_editors.h"

namespace ovalune::app {

bool EventEditors::openEditor(EditorKind kind, const EditTarget& target) {
    const auto it = editors_.constFind(static_cast<int>(kind));
    if (it == editors_.constEnd())
        return false;
    // This passes through the editor's own result: true only for OK with the values stored.
    return (*it)(shell_, target, parent_);
}

bool EventEditors::openTool(EditorKind kind, QWidget* parent) {
    const auto it = tools_.constFind(static_cast<int>(kind));
    if (it == tools_.constEnd())
        return false;
    (*it)(shell_, parent);
    // A tool reports nothing back, so true only means that one was opened.
    return true;
}

} // namespace ovalune::app
