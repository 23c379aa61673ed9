#include "app/graphs/run_charts.h"

#include "app/frame/shell.h"
#include "app/frame/shell_rules.h"
#include "app/graphs/chart_widget.h"
#include "app/graphs/graph_pane.h"
#include "app/qt/dialog_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ovalune::app {

RunCharts::RunCharts(Shell& shell, const Scenario& s, const ProjectionResults& r, QWidget* parent)
    : QWidget(parent), kinds_(new QComboBox(this)), chart_(new ChartWidget(shell, view_, this)),
      accountCount_(s.accountCount()) {
    // The graph tabs' own names, in their order.
    kinds_->addItem("Summary", TabWelcome);
    for (int tab = TabNetWorth; tab <= TabGroups; ++tab)
        kinds_->addItem(fixedTabLabel(tab), tab);
    int tab = TabFirstAccounts;
    for (const QString& label : accountTabLabels(accountCount_))
        kinds_->addItem(label, tab++);
    kinds_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* label = new QLabel("C&hart:", this);
    label->setBuddy(kinds_);
    // Each year's own dollars, as the run's Results list beside it shows them.
    chart_->setData(graphDataOfSession(s, r, false));
    connect(kinds_, &QComboBox::currentIndexChanged, this, [this] { showTab(kinds_->currentData().toInt()); });
    kinds_->setCurrentIndex(kinds_->findData(TabNetWorth));
    showTab(TabNetWorth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttonRow({label, kinds_}, {}));
    // A window too small for the summary's panel scrolls rather than cutting its figures.
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(chart_);
    layout->addWidget(area, 1);
}

void RunCharts::showTab(int tab) {
    setGraphTab(view_, tab, accountCount_);
    chart_->viewChanged();
}

} // namespace ovalune::app
