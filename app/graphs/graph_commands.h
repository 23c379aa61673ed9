#pragma once
// The graph commands: Save Graphs, Open A Graph Window and Compare Graph Files, and the calculators'
// way of showing their curve files.

#include <filesystem>

class QWidget;

namespace ovalune::app {

class CommandTable;
class GraphWindow;
class Shell;

void registerGraphCommands(CommandTable& commands, Shell& shell, QWidget* parent);

// Save Graphs: the last projection's plot file copied into a .KVP the user names.
void saveGraphsToFile(Shell& shell, QWidget* parent);

// A calculator's curve file in a graph window. `from` may be a modal dialog: the window stays usable
// beside it and outlives it, passing to the dialog's own parent when the dialog closes.
GraphWindow* showCurvesWindow(Shell& shell, const std::filesystem::path& file, QWidget* from);

} // namespace ovalune::app
