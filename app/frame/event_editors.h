#pragma once
// The editors of the scenario's events and settings, by kind. Each feature registers the editors it
// brings; a kind without one is not offered: its rows do not open, its chooser button and its "Add
// Event To Scenario" command stay disabled.

#include "core/model/event_table.h"

#include <QHash>

#include <functional>

class QWidget;

namespace ovalune::app {

class Shell;

class EventEditors : public EventEditorLauncher {
public:
    // Opens the editor modally over `parent` on `target`: an existing event shows the slot's values, a
    // new one starts from an empty event and the editor's defaults. Returns true when the editor closed
    // with OK and stored what it holds.
    using Open = std::function<bool(Shell& shell, const EditTarget& target, QWidget* parent)>;

    explicit EventEditors(Shell& shell) : shell_(shell) {}

    // The one line a feature adds for each of its editors. A later registration replaces an earlier one.
    void add(EditorKind kind, Open open) { editors_.insert(static_cast<int>(kind), std::move(open)); }
    // The window the editors open over.
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    bool openEditor(EditorKind kind, const EditTarget& target) override;
    bool canOpen(EditorKind kind) const override { return editors_.contains(static_cast<int>(kind)); }

    // An editor that also serves outside the scenario, as a calculator of the Tools menu (the credit
    // card editor as the payoff calculator): its feature registers that use, the calculators open it.
    using OpenTool = std::function<void(Shell& shell, QWidget* parent)>;
    void addTool(EditorKind kind, OpenTool open) { tools_.insert(static_cast<int>(kind), std::move(open)); }
    // False when no feature registered the tool.
    bool openTool(EditorKind kind, QWidget* parent);

private:
    Shell& shell_;
    QWidget* parent_ = nullptr;
    QHash<int, Open> editors_;
    QHash<int, OpenTool> tools_;
};

} // namespace ovalune::app
