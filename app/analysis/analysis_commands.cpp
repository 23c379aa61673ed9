/*
 * Registers two commands, each of which looks for a window of its kind among the parent's direct
 * children. If one is found it is brought forward; otherwise a new one is made, set to delete
 * itself on close, registered with the shell and shown. Compare also asks at once for a second
 * scenario when a new window holds fewer than two entries.
 */
#include "app/analysis/analysis_commands.h"

#include "app/analysis/analysis_window.h"
#include "app/analysis/compare_window.h"
#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/shell.h"

#include <memory>

namespace ovalune::app {

namespace {

void bringForward(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void registerAnalysisCommands(CommandTable& commands, Shell& shell, QWidget* parent) {
    commands.add(cmd::PlanAnalysis, [&shell, parent] {
        // With no parent there is nothing to search, so each use makes a new window.
        auto* w = parent ? parent->findChild<AnalysisWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!w) {
            w = new AnalysisWindow(shell, parent);
            w->setAttribute(Qt::WA_DeleteOnClose);
            shell.registerTool(w);
        }
        bringForward(w);
    });
    commands.add(cmd::CompareScenarios, [&shell, parent] {
        auto* w = parent ? parent->findChild<CompareWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (w) {
            bringForward(w);
            return;
        }
        w = new CompareWindow(shell, parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        shell.registerTool(w);
        bringForward(w);
        // The scenario open in the main window is the first plan; the second is asked for at once.
        if (w->entries().size() < 2)
            w->addScenario();
    });
}

} // namespace ovalune::app
