#include "app/window/main_window.h"

#include "app/analysis/analysis_commands.h"
#include "app/calculators/effective_rate_dialog.h"
#include "app/calculators/rate_calculator_dialogs.h"
#include "app/editors/account_dialog.h"
#include "app/editors/budget_editor.h"
#include "app/editors/cash_flow_editors.h"
#include "app/editors/debt_editors.h"
#include "app/editors/event_commands.h"
#include "app/editors/settings_editors.h"
#include "app/frame/commands.h"
#include "app/frame/file_commands.h"
#include "app/frame/help_window.h"
#include "app/frame/menu_bar.h"
#include "app/frame/shell_rules.h"
#include "app/graphs/graph_commands.h"
#include "app/guide/guide_wizard.h"
#include "app/printing/print_commands.h"
#include "app/qt/on_screen.h"
#include "app/qt/qt_prompt.h"
#include "app/qt/text.h"
#include "app/results/results_pane.h"
#include "app/window/link_features.h"
#include "app/window/window_placement.h"
#include "core/model/system_events.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

namespace ovalune::app {

namespace {

constexpr const char* kTitle = "Ovalune -- Pro";
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 300;

// The first-start window: wide enough for the results list's eight columns of money figures at the
// program's font, within a 1366x768 screen.
QSize firstStartSize() {
    const QFontMetrics fm(QApplication::font());
    const int money = fm.horizontalAdvance(QStringLiteral("$-99,999,999.99")) + 8;
    // The money columns take 72 of 534 parts of the list; the list is the window less about 40 pixels.
    const int width = std::max(kMinWidth, money * 534 / 72 + 60);
    QSize size(std::max(width, 900), 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(20, 60));
    return size.expandedTo(QSize(kMinWidth, kMinHeight));
}

// The chooser of "New", "Import Account Data" and "Export Account Results": one button per choice.
int chooseWithButtons(QWidget* parent, const QString& title, const QStringList& choices) {
    QDialog d(parent);
    d.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&d);
    int chosen = -1;
    for (int i = 0; i < choices.size(); ++i) {
        auto* b = new QPushButton(choices[i], &d);
        QObject::connect(b, &QPushButton::clicked, &d, [&d, &chosen, i] {
            chosen = i;
            d.accept();
        });
        layout->addWidget(b);
    }
    auto* cancel = new QDialogButtonBox(QDialogButtonBox::Cancel, &d);
    QObject::connect(cancel, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(cancel);
    return d.exec() == QDialog::Accepted ? chosen : -1;
}

} // namespace

MainWindow::MainWindow(std::filesystem::path workdir, StartupSwitches switches, Prompt* prompt, FileChooser* files,
                       QWidget* parent)
    : QMainWindow(parent), workdir_(std::move(workdir)), switches_(switches) {
    if (!prompt) {
        ownPrompt_ = std::make_unique<QtPrompt>(this);
        prompt = ownPrompt_.get();
    }
    prompt_ = prompt;
    if (!files) {
        ownFiles_ = std::make_unique<QtFileChooser>();
        files = ownFiles_.get();
    }
    files_ = files;
    document_ = std::make_unique<ScenarioDocument>(
        workdir_, *prompt_, static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    session().summaryOnly = switches_.summary;
    commands_ = new CommandTable([this] { return guard(); }, this);
    eventEditors_ = std::make_unique<EventEditors>(*this);
    printService_ = std::make_unique<PrintService>(*this, document_->layout());
    importHook_ = std::make_unique<QtAccountImportHook>(*this, this);
    eventEditors_->setParentWidget(this);
    linkFeatures(*this, links_);
    choose = [this](const QString& title, const QStringList& choices) {
        return chooseWithButtons(this, title, choices);
    };

    bandColour_ = bandColourFrom(palette().color(QPalette::AlternateBase), switches_.lighter);
    setWindowTitle("K&V Ovalune");
    resize(kMinWidth, 500);
    setMinimumSize(kMinWidth, kMinHeight);
    keepOnScreen(this);

    // Editors first: an "Add Event To Scenario" command exists only for a kind that has its editor.
    // The debt editors and the calculators share what the calculators remember while the program runs.
    const auto calculators = std::make_shared<CalculatorMemory>();
    registerCashFlowEditors(*eventEditors_);
    registerBudgetEditor(*eventEditors_);
    registerDebtEditors(*eventEditors_, calculators);
    registerSettingsEditors(*eventEditors_, *commands_, std::make_shared<SystemClock>());
    registerCommands();
    registerBudgetCommands(*commands_, *this);
    registerGuideCommands(*commands_, *this, this);
    registerCalculatorCommands(*commands_, *this, this, calculators);
    menus_ = std::make_unique<MenuBar>(*this, *commands_);
    action(cmd::DarkerBanding)->setChecked(switches_.darker);
    action(cmd::SummaryOnly)->setChecked(switches_.summary);
    action(cmd::ToggleToolbar)->setChecked(true);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(5, 0, 5, 5);
    layout->setSpacing(0);
    tabs_ = new QTabBar(central);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(true);
    layout->addWidget(tabs_);
    paneHost_ = new QWidget(central);
    paneLayout_ = new QVBoxLayout(paneHost_);
    paneLayout_->setContentsMargins(0, 5, 0, 0);
    layout->addWidget(paneHost_, 1);
    setCentralWidget(central);
    // Logging out or shutting down asks the same question as closing, and Cancel stops it.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (manager.allowsInteraction() && !document_->askSave())
            manager.cancel();
    });
    connect(tabs_, &QTabBar::currentChanged, this, [this](int t) {
        if (!rebuildingTabs_ && t != currentTab_)
            selectTab(t);
    });
    followDocument();
}

MainWindow::~MainWindow() {
    // Panes reach the scenario through this window: they go while it is still whole, not with its children.
    for (const Pane& kept : std::as_const(keptPanes_))
        delete kept.widget.data();
    delete pane_.widget.data();
}

void MainWindow::followDocument() {
    ScenarioDocument& d = *document_;
    connect(&d, &ScenarioDocument::aboutToBeReplaced, this, [this] {
        clearTools();
        closePanes();
    });
    connect(&d, &ScenarioDocument::saved, this, [this] { clearTools(); });
    // The tab bar starts again from the first tab; the command that replaced the scenario picks the tab.
    connect(&d, &ScenarioDocument::replaced, this, [this] { currentTab_ = 0; });
    connect(&d, &ScenarioDocument::fileChanged, this, [this] { showFileState(); });
    connect(&d, &ScenarioDocument::changed, this, [this] {
        // A budget's OK may rename it or change its activation; the Budgets menu shows both.
        menus_->showBudgets(scenario());
        rebuildTabs();
    });
}

void MainWindow::showFileState() {
    menus_->showRecent(document_->recentFiles());
    menus_->showBudgets(scenario());
    updateTitle();
}

void MainWindow::updateTitle() {
    const std::string& path = scenario().scenarioPath;
    setWindowTitle(path.empty() ? QString(kTitle) : QString("%1 - %2").arg(kTitle, shownText(path)));
}

// ---------------------------------------------------------------- start-up and shut-down

void MainWindow::startUp() {
    placeAtStart();
    toolbarVisible_ = true;
    welcomeDone_ = document_->layout().hide_welcome != 0;
    document_->openAtStart(switches_.scenarioFile,
                           std::filesystem::path(pathBytes(QCoreApplication::applicationDirPath())));
    rebuildTabs();
    selectTab(TabWelcome);
}

// Placement: prefinf.dat when present, else the first-start size in the middle of the screen; either way
// within the screen's free area.
void MainWindow::placeAtStart() {
    const QSize first = firstStartSize();
    std::optional<QRect> saved;
    LayoutBlock& prefs = document_->layout();
    const bool placed = document_->startFresh();
    if (placed) {
        const int width = prefs.window_width >= kMinWidth ? prefs.window_width : 640;
        if (prefs.window_width < kMinWidth)
            prefs.window_width = kMinWidth;
        const int height = prefs.window_height >= kMinHeight ? prefs.window_height : first.height();
        saved = QRect(clampStoredEdge(prefs.window_left), clampStoredEdge(prefs.window_top), width, height);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    if (dpi >= 97.0) {
        const double scale = dpi / 96.0;
        QSize size(static_cast<int>(kMinWidth * scale) + 40, 590);
        if (!placed)
            size = size.expandedTo(first);
        saved = QRect(QPoint(10, 10), size);
    }
    if (!screen) {
        const QRect r = saved.value_or(QRect(QPoint(100, 100), first));
        move(r.topLeft());
        resize(r.size());
        return;
    }
    const QRect r = startPlacement(saved, first, screen->availableGeometry(),
                                   frameGeometry().size() - geometry().size(),
                                   minimumSize().expandedTo(minimumSizeHint()));
    move(r.topLeft());
    resize(r.size());
    fitOnScreen(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!document_->askSave()) {
        event->ignore();
        return;
    }
    document_->keepForNextStart(x(), y(), width(), height());
    for (const auto& t : tools_)
        if (t)
            t->close();
    event->accept();
}

// ---------------------------------------------------------------- commands

void MainWindow::dispatch(int command) { commands_->run(command & 0xFFFF); }

void MainWindow::registerCommands() {
    CommandTable& c = *commands_;
    registerFileCommands(
        c, *this, *document_, this, [this](const QString& title, const QStringList& choices) { return choose(title, choices); },
        [this] { return width(); }, *importHook_);
    // Closing asks to save, then stores the start file and the window placement.
    c.add(cmd::Exit, [this] { close(); });
    c.add(cmd::SelectWelcome, [this] { selectTab(TabWelcome); });
    c.add(cmd::DarkerBanding, [this] {
        switches_.darker = action(cmd::DarkerBanding)->isChecked();
        // A kept pane takes the new bands when it is shown again; the one on screen takes them now.
        if (pane_.widget && pane_.made.restyle)
            pane_.made.restyle();
    });
    c.add(cmd::SummaryOnly, [this] { invalidateResults(); });
    c.add(cmd::ToggleToolbar, [this] {
        toolbarVisible_ = !toolbarVisible_;
        menus_->toolbar()->setVisible(toolbarVisible_);
        action(cmd::ToggleToolbar)->setChecked(toolbarVisible_);
    });
    c.add(cmd::DesktopCalculator, [this] {
        for (const char* program : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"})
            if (!QStandardPaths::findExecutable(program).isEmpty() && QProcess::startDetached(program, {}))
                return;
        prompt_->message("The Window's Calculator could not be found in the path.", "Execution Error", Icon::Error);
    });
    c.add(cmd::About, [this] {
        QMessageBox::about(this, "About Ovalune",
                           "<h3>Ovalune</h3><p>A planner for personal retirement and long-term finances.</p>"
                           "<p>Describe your accounts and the events of your life by age; Ovalune projects "
                           "them year by year with interest, inflation, taxes and penalties.</p>");
    });
    registerAccountCommands(c, *this, this);
    registerEventCommands(c, *this, this);
    registerEffectiveRateCommand(c, *this, this);
    registerLayoutCommands(c, *this, document_->layout(), this, [this] {
        QWidget* pane = pane_.widget;
        if (!pane)
            return;
        for (auto* view : pane->findChildren<QAbstractItemView*>())
            view->viewport()->update();
        pane->update();
    });
    registerResultsCommands(c, *this, this);
    registerPrintCommands(c, *this, this);
    registerAnalysisCommands(c, *this, this);
    registerHelpCommands(c, this, *prompt_, *files_);
    registerGraphCommands(c, *this, this);
}

void MainWindow::invalidateResults() {
    session().summaryOnly = action(cmd::SummaryOnly)->isChecked();
    session().invalidate();
    rebuildTabs();
}

void MainWindow::scenarioEdited() { document_->edited(); }

// ---------------------------------------------------------------- tabs and panes

QStringList MainWindow::tabLabels() const {
    QStringList l;
    for (int i = 0; i < tabs_->count(); ++i)
        l << tabs_->tabText(i);
    return l;
}

void MainWindow::rebuildTabs() {
    rebuildingTabs_ = true;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    tabs_->addTab(welcomeDone_ ? "Summary" : "K&&V Software");
    for (int t = 1; t <= TabGroups; ++t)
        tabs_->addTab(fixedTabLabel(t));
    for (const QString& label : accountTabLabels(scenario().accountCount()))
        tabs_->addTab(label);
    tabs_->setCurrentIndex(std::min(currentTab_, tabs_->count() - 1));
    // A tab bar filled while hidden keeps the height its layout cached when it was empty (none), and
    // the pane below would take its place: the layout is told the bar's size again.
    tabs_->updateGeometry();
    rebuildingTabs_ = false;
}

void MainWindow::leavePane() {
    QWidget* pane = pane_.widget;
    pane_ = {};
    if (!pane)
        return;
    paneLayout_->removeWidget(pane);
    pane->hide();
    bool kept = false;
    for (const Pane& k : std::as_const(keptPanes_))
        kept = kept || k.widget == pane;
    if (!kept)
        pane->deleteLater(); // later: the pane may be closing from one of its own signals
}

void MainWindow::closePanes() {
    leavePane();
    for (const Pane& kept : std::as_const(keptPanes_)) {
        if (!kept.widget)
            continue;
        kept.widget->hide();
        kept.widget->deleteLater();
    }
    keptPanes_.clear();
}

void MainWindow::selectTab(int t) {
    if (t < 0 || t >= tabs_->count() || guard()) {
        rebuildingTabs_ = true;
        tabs_->setCurrentIndex(currentTab_);
        rebuildingTabs_ = false;
        return;
    }
    leavePane();
    Scenario& s = scenario();
    // The distribution and asset-allocation events follow their settings before they are listed.
    if ((t == TabAccounts || t == TabScenario) && syncSystemEvents(s))
        s.resultsStale = true;
    if (t >= TabNetWorth || t == TabWelcome) {
        s.recompute_summary();
        if (session().stale())
            session().project();
    } else if (t == TabResults && session().stale()) {
        session().project();
    }
    if (t != TabWelcome)
        welcomeDone_ = true;
    currentTab_ = t;
    rebuildTabs();
    const auto kept = keptPanes_.constFind(t);
    if (kept != keptPanes_.constEnd() && kept->widget) {
        pane_ = *kept;
        if (pane_.made.shownAgain)
            pane_.made.shownAgain();
    } else {
        const TabPane made = createTabPane(t, {*this, paneHost_, this, graphView_, accountSort_, welcomeDone_});
        pane_ = {made.widget, made};
        if (made.kept)
            keptPanes_.insert(t, pane_);
    }
    paneLayout_->addWidget(pane_.widget);
    pane_.widget->show();
    // Print Current Graph prints what a graph tab shows, and only there.
    for (int command : {cmd::PrintCurrentGraph, cmd::PrintCurrentGraph2, cmd::PrintCurrentGraph3})
        commands_->setAvailable(command, pane_.made.graph);
    // No label is ever cut: the window is never smaller than its pane's buttons and fields need.
    // On a screen too small for that, the screen wins and the lists scroll.
    QSize need = QMainWindow::minimumSizeHint().expandedTo(QSize(kMinWidth, kMinHeight));
    if (const QScreen* screen = this->screen())
        need = need.boundedTo(screen->availableGeometry().size() - (frameGeometry().size() - geometry().size()));
    setMinimumSize(need);
    fitOnScreen(this);
}

bool MainWindow::guardFor(const QWidget* asking) {
    bool refused = printService_->printing();
    for (const auto& t : tools_) {
        if (t && t != asking && t->isVisible()) {
            t->raise();
            t->activateWindow();
            refused = true;
        }
    }
    return refused;
}

void MainWindow::registerTool(QWidget* tool) {
    tools_.removeAll(nullptr);
    if (!tools_.contains(tool))
        tools_.append(tool);
}

void MainWindow::clearTools() {
    for (const auto& t : tools_)
        if (t)
            t->close();
    tools_.clear();
}

} // namespace ovalune::app
