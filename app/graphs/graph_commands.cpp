#include "app/frame/print_service.h"
#include "app/graphs/chart_widget.h"
#include "app/graphs/graph_commands.h"
#include "app/graphs/graph_pane.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/projection_session.h"
#include "app/frame/shell.h"
#include "app/graphs/graph_window.h"
#include "app/qt/file_chooser.h"
#include "app/qt/text.h"
#include "core/graphs/plot_file.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>

namespace ovalune::app {

namespace {

// The plot file describes the last run; a scenario changed since then is projected first, so what is
// saved or shown is the scenario as it stands.
void projectIfStale(Shell& shell) {
    if (shell.session().stale()) {
        shell.scenario().recompute_summary();
        shell.session().project();
    }
}

// A window opened from a modal dialog is its child (so the dialog does not block it); when the dialog
// closes, the window moves to the dialog's parent instead of closing with it.
void outliveDialog(QWidget* window, QWidget* owner) {
    auto* dialog = qobject_cast<QDialog*>(owner);
    if (!dialog)
        return;
    QPointer<QWidget> w(window);
    QObject::connect(dialog, &QDialog::finished, window, [w, dialog] {
        if (!w)
            return;
        QWidget* home = dialog->parentWidget();
        const QRect placed = w->geometry();
        w->setParent(home, Qt::Window);
        w->setGeometry(placed);
        w->show();
        outliveDialog(w, home);
    });
}

} // namespace

void saveGraphsToFile(Shell& shell, QWidget* parent) {
    projectIfStale(shell);
    QString path = shell.fileChooser().saveFile(parent, "Save Graphs To a File", {"Plot Files (*.KVP *.kvp)"},
                                                shell.dialogDirectory());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".KVP";
    graphs::saveGraphs(shell.workdir() / graphs::kPlotFileName, pathBytes(path), shell.prompt());
}

GraphWindow* showCurvesWindow(Shell& shell, const std::filesystem::path& file, QWidget* from) {
    GraphWindow* w = openGraphWindow(shell, file, from);
    if (w)
        outliveDialog(w, from);
    return w;
}

void registerGraphCommands(CommandTable& commands, Shell& shell, QWidget* parent) {
    using G = CommandTable::Guard;
    commands.add(cmd::SaveGraphs, [&shell, parent] { saveGraphsToFile(shell, parent); }, G::Guarded);
    commands.add(
        cmd::GraphWindow,
        [&shell, parent] {
            projectIfStale(shell);
            openGraphWindow(shell, shell.workdir() / graphs::kPlotFileName, parent);
        },
        G::Guarded);
    // The graph on the current tab, or the four-graph summary page; nothing when no graph tab shows.
    const auto printCurrent = [&shell, parent] {
        // The pane of the tab left last may still await its deletion, hidden.
        GraphTabPane* pane = nullptr;
        for (GraphTabPane* p : parent->findChildren<GraphTabPane*>())
            if (!p->isHidden() && p->chart())
                pane = p;
        if (!pane)
            return;
        ChartWidget& chart = *pane->chart();
        shell.printing().printGraph(chart.data(), chart.view(), chart.view().summary, parent);
    };
    for (int command : {cmd::PrintCurrentGraph, cmd::PrintCurrentGraph2, cmd::PrintCurrentGraph3})
        commands.add(command, printCurrent, G::Guarded);
    commands.add(cmd::TodaysDollars, [&shell, &commands] {
        DollarsView& dollars = shell.session().dollars();
        dollars.setTodays(!dollars.todays());
        if (QAction* a = commands.action(cmd::TodaysDollars))
            a->setChecked(dollars.todays());
    });
    commands.add(
        cmd::CompareGraphFiles,
        [&shell, parent] {
            auto* w = new CompareGraphsWindow(shell, parent);
            w->show();
            w->addChosenFile();
        },
        G::Guarded);
}

} // namespace ovalune::app
