#pragma once
// The File menu's commands on the scenario document: New, Open, the recent files, Save, Save As, and
// the accounts read, written, imported and exported. The document does the work; these choose the
// names, ask which kind, and show the tab that fits what was done.

#include <QStringList>

#include <functional>

class QString;
class QWidget;

namespace ovalune {
class AccountImportHook;
}

namespace ovalune::app {

class CommandTable;
class ScenarioDocument;
class Shell;

// A chooser of one of several buttons ("Create New Accounts" ...): the chosen index, or -1.
using ChooseOne = std::function<int(const QString& title, const QStringList& choices)>;

// `windowWidth` is stored with a saved scenario; `importHook` confirms each imported account.
void registerFileCommands(CommandTable& commands, Shell& shell, ScenarioDocument& document, QWidget* parent,
                          ChooseOne choose, std::function<int()> windowWidth, AccountImportHook& importHook);

} // namespace ovalune::app
