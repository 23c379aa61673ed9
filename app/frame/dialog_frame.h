#pragma once
// The part of every dialog that belongs to this program rather than to Qt: the Help button that opens
// the help book, the OK/Cancel/Help row, and a refusal shown through the shell's prompt.

#include "app/qt/dialog_kit.h"
#include "core/validation/refusal.h"

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

namespace ovalune::app {

class Shell;

// "&Help" opening the help book at `context` over `parent`.
QPushButton* helpButton(QWidget* parent, int context);
// The dialog's own row: `left` from the left edge, then OK (the default), Cancel and Help; OK and Cancel
// call the dialog's accept() and reject(), so a dialog that checks its fields overrides accept().
QHBoxLayout* okCancelHelpRow(QDialog* d, int helpTopic, std::initializer_list<QWidget*> left = {});
// `content` above okCancelHelpRow, as the dialog's layout.
void contentAboveButtons(QDialog* d, QLayout* content, int helpTopic, std::initializer_list<QWidget*> left = {});
// contentAboveButtons, the dialog as large as its content asks and no larger.
void finishDialog(QDialog* d, QLayout* content, int helpTopic, std::initializer_list<QWidget*> left = {});
// True when nothing was refused; otherwise shows the refusal and returns false.
bool shownOk(const MaybeRefusal& r, Shell& shell);

} // namespace ovalune::app
