#pragma once
// "Add Event": a small window beside the main window with one button per kind of event. It stays
// open, so several events can be added one after another, until "OK".

#include "app/frame/shell.h"
#include "core/model/event_table.h"

#include <QDialog>

#include <vector>

class QPushButton;

namespace ovalune::app {

class AddEventChooser : public QDialog {
    Q_OBJECT
public:
    AddEventChooser(Shell& shell, EventEditorLauncher* launcher, QWidget* parent = nullptr);

    // The chooser of `window`, when one is open there.
    static AddEventChooser* find(QWidget* window);
    // The chooser of `window` shown at its top-left corner: the open one brought to the front, or a
    // new one registered as a tool window.
    static AddEventChooser* showBeside(Shell& shell, EventEditorLauncher* launcher, QWidget* window);

    void setLauncher(EventEditorLauncher* launcher);
    // A new event of `kind` in its editor; a full table is refused with a message.
    AddResult addEvent(EditorKind kind);

    // The editor buttons in their order, "Withdrawal" .. "Fundamentals", and "OK".
    const std::vector<QPushButton*>& editorButtons() const { return buttons_; }
    QPushButton* okButton() const { return ok_; }
    static const std::vector<EditorKind>& kinds();

private:
    void updateButtons();

    Shell& shell_;
    EventEditorLauncher* launcher_;
    std::vector<QPushButton*> buttons_;
    QPushButton* ok_;
    bool busy_ = false;
};

} // namespace ovalune::app
