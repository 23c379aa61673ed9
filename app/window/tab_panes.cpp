#include "app/window/tab_panes.h"

#include "app/editors/accounts_pane.h"
#include "app/editors/event_list_pane.h"
#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/event_editors.h"
#include "app/frame/help_topics.h"
#include "app/frame/help_window.h"
#include "app/frame/scenario_document.h"
#include "app/graphs/graph_pane.h"
#include "app/results/results_pane.h"
#include "app/window/panes.h"
#include "core/model/event_table.h"

namespace ovalune::app {

namespace {

// A list pane on screen follows every stored edit; a kept one out of sight catches up when shown again.
template <class Pane> void followEdits(Shell& shell, Pane* pane) {
    QObject::connect(&shell.document(), &ScenarioDocument::changed, pane, [pane] {
        if (!pane->isHidden())
            pane->refill();
    });
}

} // namespace

TabPane createTabPane(int t, const PaneContext& c) {
    Shell& shell = c.shell;
    QWidget* window = c.window;
    TabPane made;
    switch (t) {
    case TabAccounts: {
        auto* pane = new AccountsPane(shell, c.host);
        QObject::connect(pane, &AccountsPane::importRequested, pane,
                         [&shell] { shell.commands().run(cmd::ImportAccountData); });
        QObject::connect(pane, &AccountsPane::helpRequested, pane,
                         [window] { showHelpTopic(help_context::AccountsTab, window); });
        AccountSort& sort = c.accountSort;
        sort = pane->currentSort();
        QObject::connect(pane, &AccountsPane::sortChanged, pane, [&sort](const AccountSort& now) { sort = now; });
        followEdits(shell, pane);
        made.widget = pane;
        made.kept = true;
        made.shownAgain = [pane] { pane->refill(); };
        made.restyle = made.shownAgain;
        return made;
    }
    case TabScenario: {
        auto* pane = new EventListPane(shell, &shell.eventEditors(), c.host);
        QObject::connect(pane, &EventListPane::helpRequested, pane,
                         [window] { showHelpTopic(help_context::ScenarioTab, window); });
        // A budget renamed, activated or deactivated here shows in the Budgets menu.
        QObject::connect(pane, &EventListPane::budgetsChanged, &shell.document(), &ScenarioDocument::fileChanged);
        followEdits(shell, pane);
        made.widget = pane;
        made.kept = true;
        made.shownAgain = [pane, &shell] {
            sort_events(shell.scenario()); // as a new list would be, ordered by start age
            pane->refill();
        };
        return made;
    }
    case TabResults: {
        auto* pane = new ResultsPane(shell, c.host);
        pane->setHelpHook([window](int topic) { showHelpTopic(topic, window); });
        pane->setEventEditor([&shell](int event) { editEvent(shell.scenario(), event, shell.eventEditors()); });
        made.widget = pane;
        made.kept = true;
        return made;
    }
    case TabWelcome:
        if (!c.welcomeDone) {
            made.widget = new WelcomePane(c.host, [&shell] { shell.commands().run(cmd::GuidedPlan); });
            return made;
        }
        [[fallthrough]];
    default:
        // Every other tab is a graph: the summary (tab 0 once the welcome is done), the kinds, the
        // account blocks.
        setGraphTab(c.graphView, t, shell.scenario().accountCount());
        made.widget = new GraphTabPane(shell, c.graphView, c.host);
        made.graph = true;
        return made;
    }
}

} // namespace ovalune::app
