#include "app/graphs/graph_pane.h"

#include "app/frame/projection_session.h"
#include "app/frame/shell.h"
#include "app/graphs/chart_widget.h"
#include "core/graphs/graph_data.h"
#include "core/graphs/graph_draw.h"

#include <QApplication>
#include <QDate>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ovalune::app {

namespace {

// The tabs that each draw one chart kind, both ways: a tab's kind, and the tab of a kind shown in a file.
constexpr std::pair<int, graphs::GraphKind> kTabKinds[] = {
    {TabNetWorth, graphs::GraphKind::NetWorth},   {TabIncomingOutgoing, graphs::GraphKind::IncomingOutgoing},
    {TabIncoming, graphs::GraphKind::Incoming},   {TabOutgoing, graphs::GraphKind::Outgoing},
    {TabGroups, graphs::GraphKind::Groups},
};

} // namespace

void setGraphTab(graphs::GraphViewState& view, int tab, int accountCount) {
    using graphs::GraphKind;
    GraphKind kind = GraphKind::NetWorth;
    view.summary = tab == TabWelcome;
    view.firstAccount = 0;
    view.accountCount = 0;
    for (const auto& [t, k] : kTabKinds)
        if (t == tab)
            kind = k;
    if (tab >= TabFirstAccounts) {
        kind = GraphKind::Accounts;
        view.firstAccount = graphs::kMaxAccountsPerChart * (tab - TabFirstAccounts);
        view.accountCount = std::clamp(accountCount - view.firstAccount, 0, graphs::kMaxAccountsPerChart);
    }
    view.graphKind = kind;
    view.previousKind = kind;
    view.graphTitle = graphs::graphTitle(kind);
    view.quadrant = 0;
    view.pointerChart = 0;
}

int tabOfGraphKind(graphs::GraphKind kind) {
    for (const auto& [t, k] : kTabKinds)
        if (k == kind)
            return t;
    return -1;
}

graphs::GraphData graphDataOfSession(const Scenario& s, const ProjectionResults& r, bool todays) {
    if (s.accountCount() == 0 || r.last_row < 0)
        return {};
    const QDate d = QDate::currentDate();
    const QTime t = QTime::currentTime();
    const Deflator plan = Deflator::ofPlan(s);
    return graphs::inDollars(
        graphs::graphDataFromResults(
            r, s, graphs::graphHeaderLines(s, Date{d.year(), d.month(), d.day()}, TimeOfDay{t.hour(), t.minute(), t.second()})),
        todays, &plan);
}

GraphTabPane::GraphTabPane(Shell& shell, graphs::GraphViewState& view, QWidget* parent)
    : QWidget(parent), shell_(shell) {
    chart_ = new ChartWidget(shell, view, this);
    chart_->setInputBlocked([&shell] { return shell.guard(); });
    // A window too small for the summary's panel scrolls rather than cutting its figures.
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setWidget(chart_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    connect(&shell_.session().schedule(), &QAbstractItemModel::modelReset, this, &GraphTabPane::reload);
    connect(&shell_.session().dollars(), &DollarsView::switched, this, [this] {
        reload();
        // A zoom's top was a figure of the other dollars.
        chart_->viewChanged();
    });
    reload();
}

void GraphTabPane::reload() {
    gaveUp_ = false;
    chart_->setData(
        graphDataOfSession(shell_.scenario(), shell_.session().results(), shell_.session().dollars().todays()));
}

void GraphTabPane::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // A scenario changed while its graph is shown is projected before it is drawn again; not from
    // inside the paint itself, since a run may have to ask or warn.
    if (shell_.session().stale() && !projectPending_ && !gaveUp_) {
        projectPending_ = true;
        QTimer::singleShot(0, this, &GraphTabPane::projectIfStale);
    }
}

void GraphTabPane::projectIfStale() {
    projectPending_ = false;
    if (!shell_.session().stale() || QApplication::activeModalWidget())
        return;
    shell_.scenario().recompute_summary();
    shell_.session().project();
    // A run that failed has said why; trying again at every paint would say it again and again.
    gaveUp_ = shell_.session().stale();
}

} // namespace ovalune::app
