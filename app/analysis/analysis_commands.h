#pragma once
// Plan Analysis... (Reports) and Compare Scenarios (Tools/Aids): both windows are modeless tool windows
// over copies of the scenario, and share the success rates of the analyses run in this session.

class QWidget;

namespace ovalune::app {

class CommandTable;
class Shell;

void registerAnalysisCommands(CommandTable& commands, Shell& shell, QWidget* parent);

} // namespace ovalune::app
