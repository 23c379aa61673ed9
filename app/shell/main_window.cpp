#include "app/shell/main_window.h"

#include "app/calculators/rate_calculator_dialogs.h"
#include "app/editors/account_dialog.h"
#include "app/editors/account_import_hook.h"
#include "app/editors/accounts_pane.h"
#include "app/editors/budget_editor.h"
#include "app/editors/debt_editors.h"
#include "app/editors/settings_editors.h"
#include "app/editors/event_list_pane.h"
#include "app/editors/cash_flow_editors.h"
#include "app/editors/event_commands.h"
#include "app/calculators/effective_rate_dialog.h"
#include "app/editors/groups_dialog.h"
#include "app/graphs/graph_commands.h"
#include "app/graphs/graph_pane.h"
#include "app/qt/on_screen.h"
#include "app/printing/print_commands.h"
#include "app/analysis/analysis_commands.h"
#include "app/qt/qt_prompt.h"
#include "app/qt/text.h"
#include "app/shell/commands.h"
#include "app/shell/help_topics.h"
#include "app/shell/help_window.h"
#include "app/shell/icons.h"
#include "app/shell/panes.h"
#include "app/shell/results_pane.h"
#include "app/shell/shell_rules.h"
#include "core/model/account_rules.h"
#include "core/model/accounts_file.h"
#include "core/model/event_table.h"
#include "core/model/file_util.h"
#include "core/model/install_paths.h"
#include "core/model/system_events.h"
#include "core/output/results_export.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTabBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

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

// A scenario file the reader will be able to open; the reader itself says nothing about one it cannot.
// The name's bytes go to the file system as they are, whatever encoding they were stored in.
// Looked at without waiting: a pipe nobody writes must not hold the program. The refusal, when it is
// not one, goes to `why`.
bool openable(const std::string& path, std::string& why) {
    ReadStatus status = ReadStatus::CannotOpen;
    std::FILE* f = openRegularFile(path, status);
    if (!f) {
        why = readRefusalText(status, path, "Cannot open " + path);
        return false;
    }
    std::fclose(f);
    return true;
}

const char* const kFixedTabLabels[] = {"", "Accounts", "Scenario", "Results", "Net Worth", "Incoming/Outgoing",
                                       "Incoming", "Outgoing", "Groups"};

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

std::filesystem::path chooseWorkingDirectory(const QStringList& arguments) {
    const int i = arguments.indexOf("--workdir");
    QString dir = i >= 0 && i + 1 < arguments.size() ? arguments[i + 1]
                                                     : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return std::filesystem::path(pathBytes(QDir(dir).absolutePath()));
}

void copyExamples(const std::filesystem::path& workdir, const std::filesystem::path& programDir) {
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "EXAMPLE" + std::to_string(n) + ".RET";
        const QString target = pathForQt((workdir / name).string());
        const std::filesystem::path shipped = findDataFile(programDir, name);
        if (QFile::exists(target) || shipped.empty())
            continue;
        QFile::copy(pathForQt(shipped.string()), target);
        // The installed files belong to the system; the user's copy must be editable and savable.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

StartupSwitches StartupSwitches::fromArguments(const QStringList& arguments) {
    StartupSwitches s;
    QStringList words;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--workdir" || a == "--write-manual") {
            ++i; // the option's value is a path, not switch text
            continue;
        }
        if (a.startsWith('-')) {
            words << a;
            continue;
        }
        // A scenario is a file that exists or one named as a scenario is; anything else is switch text.
        const QFileInfo file(a);
        if (s.scenarioFile.empty() && (file.isFile() || file.suffix().compare("ret", Qt::CaseInsensitive) == 0)) {
            s.scenarioFile = pathBytes(file.absoluteFilePath());
            continue;
        }
        words << a;
    }
    const QString line = words.join(' ');
    s.idOn = line.contains("IDON");
    s.lighter = line.contains("LIGHTER");
    s.darker = line.contains("DARKER");
    s.summary = line.contains("SUMMARY");
    return s;
}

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
    session_ = std::make_unique<ProjectionSession>(
        scenario_, *prompt_, workdir_,
        static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    session_->summaryOnly = switches_.summary;
    commands_ = new CommandTable([this] { return guard(); }, this);
    eventEditors_ = std::make_unique<EventEditors>(*this);
    printService_ = std::make_unique<PrintService>(*this, prefs_);
    eventEditors_->setParentWidget(this);
    prefs_.banding_lists = 1;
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
    registerCalculatorCommands(*commands_, *this, this, calculators);
    buildMenus();
    buildToolbar();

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
        if (manager.allowsInteraction() && !askSave())
            manager.cancel();
    });
    connect(tabs_, &QTabBar::currentChanged, this, [this](int t) {
        if (!rebuildingTabs_ && t != currentTab_)
            selectTab(t);
    });
}

MainWindow::~MainWindow() {
    // Panes reach the scenario through this window: they go while it is still whole, not with its children.
    for (const QPointer<QWidget>& kept : std::as_const(keptPanes_))
        delete kept.data();
    delete pane_.data();
}

// ---------------------------------------------------------------- menus and toolbar

void MainWindow::buildMenus() {
    QHash<QString, QMenu*> menus;
    auto menuFor = [this, &menus](const QString& path) {
        QMenu*& m = menus[path];
        if (!m) {
            const int sub = path.lastIndexOf('>');
            m = sub < 0 ? menuBar()->addMenu(path) : menus.value(path.left(sub))->addMenu(path.mid(sub + 1));
        }
        return m;
    };
    for (const MenuRow& row : menuRows()) {
        QMenu* menu = menuFor(QString::fromLatin1(row.menu));
        if (row.command == cmd::RecentSeparator) {
            recentAnchor_ = menu->addSeparator();
            continue;
        }
        if (row.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = commands_->bind(menu->addAction(QString::fromLatin1(row.text)), row.command);
        if (row.standardKey != QKeySequence::UnknownKey)
            a->setShortcut(row.standardKey);
        else if (row.key)
            a->setShortcut(QKeySequence(row.key));
        a->setCheckable(row.checkable);
    }
    fileMenu_ = menus.value("&File");
    budgetMenu_ = menus.value("&Edit>Budgets");
    action(cmd::DarkerBanding)->setChecked(switches_.darker);
    action(cmd::SummaryOnly)->setChecked(switches_.summary);
    action(cmd::ToggleToolbar)->setChecked(true);
}

void MainWindow::buildToolbar() {
    toolbar_ = addToolBar("Toolbar");
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(16, 16));
    for (const ToolbarItem& item : toolbarItems()) {
        if (item.command == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = toolbar_->addAction(toolbarIcon(item.image), item.tooltip);
        a->setToolTip(item.tooltip);
        commands_->bind(a, item.command);
    }
}

void MainWindow::updateTitle() {
    if (scenario_.scenarioPath.empty())
        setWindowTitle(kTitle);
    else
        setWindowTitle(QString("%1 - %2").arg(kTitle, shownText(scenario_.scenarioPath)));
}

// ---------------------------------------------------------------- start-up and shut-down

void MainWindow::startUp() {
    scenario_.reset_scenario();
    scenario_.event_count = 0;
    startFile_.recent = {};
    // The report and printer font starts as "Lucida" until a scenario brings its own fonts.
    scenario_.fonts = {};
    const char face[] = "Lucida";
    std::copy(std::begin(face), std::end(face), scenario_.fonts[0].bytes.begin() + kFontFaceOffset);

    // Placement: prefinf.dat when present, edges kept on screen.
    const QSize first = firstStartSize();
    int left = 100, top = 100, width = first.width(), height = first.height();
    const bool placed = readLayoutFile(workdir_ / "prefinf.dat", prefs_, prompt_);
    // Banding of the lists is on at every start, whatever the file held; Preferences turns it off.
    prefs_.banding_lists = 1;
    if (placed) {
        left = clampStoredEdge(prefs_.window_left);
        top = clampStoredEdge(prefs_.window_top);
        width = prefs_.window_width >= kMinWidth ? prefs_.window_width : 640;
        if (prefs_.window_width < kMinWidth)
            prefs_.window_width = kMinWidth;
        if (prefs_.window_height >= kMinHeight)
            height = prefs_.window_height;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    if (dpi >= 97.0) {
        const double scale = dpi / 96.0;
        left = top = 10;
        width = static_cast<int>(kMinWidth * scale) + 40;
        height = 590;
        if (!placed) {
            width = std::max(width, first.width());
            height = std::max(height, first.height());
        }
    }
    move(left, top);
    resize(width, height);
    fitOnScreen(this);
    toolbarVisible_ = true;
    welcomeDone_ = prefs_.hide_welcome != 0;

    const int existed = read_start_file(startFile_, workdir_, prompt_);
    if (existed == 0) {
        copyExamples(workdir_, std::filesystem::path(pathBytes(QCoreApplication::applicationDirPath())));
        write_start_file(startFile_, "", 1, workdir_);
    }
    anchorStartFile();
    rebuildRecentMenu();
    bool loaded = false;
    std::string name = startFile_.startup_name;
    const std::string& given = switches_.scenarioFile;
    if (!given.empty()) {
        // A scenario opened from the desktop takes the last one's place; one that cannot be read is
        // reported as Open reports it, and the last scenario opens as on any other start.
        std::string why;
        if (openable(given, why))
            name = given;
        else
            prompt_->message(why, "FILE ERROR", Icon::Error);
    }
    if (!name.empty()) {
        // A last scenario that was moved or deleted must not leave the user wondering where the work went.
        std::string why;
        if (!openable(name, why))
            prompt_->message(why, "FILE ERROR", Icon::Error);
        else
            loaded = read_scenario(scenario_, name, *prompt_);
        if (loaded)
            takePrintSettings();
        if (loaded) {
            scenario_.recompute_summary();
            session_->project();
        }
    }
    if (loaded && !given.empty() && name == given) {
        remember(given);
        rebuildRecentMenu();
    }
    // Saved without a name of its own, the scenario goes where the next start will look for it.
    if (!loaded)
        scenario_.scenarioPath = inWorkdir("tmp01.ret");
    refreshBudgetMenu();
    updateTitle();
    rebuildTabs();
    selectTab(TabWelcome);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!askSave()) {
        event->ignore();
        return;
    }
    prefs_.window_left = x();
    prefs_.window_top = y();
    prefs_.window_width = width();
    prefs_.window_height = height();
    writeLayoutFile(workdir_ / "prefinf.dat", prefs_);
    write_start_file(startFile_, scenario_.scenarioPath, 0, workdir_);
    for (const auto& t : tools_)
        if (t)
            t->close();
    event->accept();
}

AccountSort MainWindow::accountSort() const {
    if (auto* accounts = qobject_cast<AccountsPane*>(keptPanes_.value(TabAccounts).data()))
        return accounts->currentSort();
    return accountSort_;
}

void MainWindow::remember(const std::string& path) {
    if (!addRecent(startFile_.recent, path))
        prompt_->message(lineBreakNameText(path), "FILE WARNING", Icon::Warning);
}

void MainWindow::anchorStartFile() {
    // Names written by earlier versions, and the seeded examples, are bare names of files in the
    // working directory; from here on every name is absolute, so the launch directory never matters.
    startFile_.startup_name = inWorkdir(startFile_.startup_name);
    RecentFiles anchored{};
    for (auto it = startFile_.recent.rbegin(); it != startFile_.recent.rend(); ++it)
        if (!it->empty())
            addRecent(anchored, inWorkdir(*it));
    startFile_.recent = anchored;
}

bool MainWindow::askSave() { return ask_to_save(scenario_, *prompt_) != Answer::Cancel; }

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
        tabs_->addTab(kFixedTabLabels[t]);
    for (const QString& label : accountTabLabels(scenario_.accountCount()))
        tabs_->addTab(label);
    tabs_->setCurrentIndex(std::min(currentTab_, tabs_->count() - 1));
    rebuildingTabs_ = false;
}

void MainWindow::leavePane() {
    if (!pane_)
        return;
    paneLayout_->removeWidget(pane_);
    pane_->hide();
    if (!keptPanes_.values().contains(pane_))
        pane_->deleteLater(); // later: the pane may be closing from one of its own signals
    pane_ = nullptr;
}

void MainWindow::closePanes() {
    leavePane();
    for (const QPointer<QWidget>& kept : std::as_const(keptPanes_)) {
        if (!kept)
            continue;
        if (auto* accounts = qobject_cast<AccountsPane*>(kept.data()))
            accountSort_ = accounts->currentSort();
        kept->hide();
        kept->deleteLater();
    }
    keptPanes_.clear();
}

QWidget* MainWindow::createPane(int t) {
    switch (t) {
    case TabAccounts: {
        auto* pane = new AccountsPane(*this, paneHost_);
        connect(pane, &AccountsPane::importRequested, this, [this] { dispatch(cmd::ImportAccountData); });
        connect(pane, &AccountsPane::helpRequested, this,
                [this] { showHelpTopic(help_context::AccountsTab, this); });
        return pane;
    }
    case TabScenario: {
        auto* pane = new EventListPane(*this, eventEditors_.get(), paneHost_);
        connect(pane, &EventListPane::helpRequested, this, [this] { showHelpTopic(help_context::ScenarioTab, this); });
        connect(pane, &EventListPane::budgetsChanged, this, [this] { refreshBudgetMenu(); });
        return pane;
    }
    case TabResults: {
        auto* pane = new ResultsPane(*this, paneHost_);
        pane->setHelpHook([this](int topic) { showHelpTopic(topic, this); });
        pane->setEventEditor([this](int event) { editEvent(scenario_, event, *eventEditors_); });
        return pane;
    }
    case TabWelcome:
        if (!welcomeDone_)
            return new WelcomePane(paneHost_);
        [[fallthrough]];
    default:
        // Every other tab is a graph: the summary (tab 0 once the welcome is done), the kinds, the
        // account blocks. One view state serves them all, so style and legend outlive the pane.
        setGraphTab(graphView_, t, scenario_.accountCount());
        return new GraphTabPane(*this, graphView_, paneHost_);
    }
}

void MainWindow::selectTab(int t) {
    if (t < 0 || t >= tabs_->count() || guard()) {
        rebuildingTabs_ = true;
        tabs_->setCurrentIndex(currentTab_);
        rebuildingTabs_ = false;
        return;
    }
    leavePane();
    // The distribution and asset-allocation events follow their settings before they are listed.
    if ((t == TabAccounts || t == TabScenario) && syncSystemEvents(scenario_))
        scenario_.resultsStale = true;
    if (t >= TabNetWorth || t == TabWelcome) {
        scenario_.recompute_summary();
        if (session_->stale())
            session_->project();
    } else if (t == TabResults && session_->stale()) {
        session_->project();
    }
    if (t != TabWelcome)
        welcomeDone_ = true;
    currentTab_ = t;
    rebuildTabs();
    const bool keep = t == TabAccounts || t == TabScenario || t == TabResults;
    pane_ = keep ? keptPanes_.value(t) : nullptr;
    if (pane_) {
        // A kept pane shows the scenario as it is now, in the order and place the user left it.
        if (auto* accounts = qobject_cast<AccountsPane*>(pane_.data()))
            accounts->refill();
        if (auto* events = qobject_cast<EventListPane*>(pane_.data())) {
            sort_events(scenario_); // as a new list would be, ordered by start age
            events->refill();
        }
    } else {
        pane_ = createPane(t);
        if (keep)
            keptPanes_.insert(t, pane_);
    }
    paneLayout_->addWidget(pane_);
    pane_->show();
    // Print Current Graph prints what a graph tab shows, and only there.
    const bool graphShown = qobject_cast<GraphTabPane*>(pane_.data()) != nullptr;
    for (int command : {cmd::PrintCurrentGraph, cmd::PrintCurrentGraph2, cmd::PrintCurrentGraph3})
        commands_->setAvailable(command, graphShown);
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

void MainWindow::scenarioEdited() {
    scenario_.scenarioModified = true;
    scenario_.resultsStale = true;
    scenario_.recompute_summary();
    // A budget's OK may rename it or change its activation; the Budgets menu shows both.
    refreshBudgetMenu();
    rebuildTabs();
    if (auto* accounts = qobject_cast<AccountsPane*>(pane_.data()))
        accounts->refill();
    if (auto* events = qobject_cast<EventListPane*>(pane_.data()))
        events->refill();
}

void MainWindow::invalidateResults() {
    session_->summaryOnly = action(cmd::SummaryOnly)->isChecked();
    session_->invalidate();
    rebuildTabs();
}

// ---------------------------------------------------------------- the dispatcher

void MainWindow::dispatch(int command) { commands_->run(command & 0xFFFF); }

void MainWindow::registerCommands() {
    using G = CommandTable::Guard;
    CommandTable& c = *commands_;
    c.add(cmd::New, [this] {
        if (!askSave())
            return;
        const int how = choose("Create New Accounts", {"Create New Accounts From a Tab-delimited File (*.KVI)",
                                                        "Create New Accounts From a Comma-delimited File (*.CSV)",
                                                        "Create New Accounts By Hand"});
        if (how >= 0)
            newScenario(cmd::CreateFromTabFile + how);
    }, G::Guarded);
    c.add(cmd::Open, [this] {
        if (!askSave())
            return;
        const QString path = files_->openFile(this, "Open a Scenario", {"Scenario Files (*.RET *.ret)", "All Files (*)"},
                                              dialogDirectory());
        if (!path.isEmpty())
            openScenario(pathBytes(path));
    });
    const int recent[] = {cmd::Recent1, cmd::Recent2, cmd::Recent3, cmd::Recent4, cmd::Recent5, cmd::Recent6};
    for (int n = 0; n < 6; ++n)
        c.add(recent[n], [this, n] {
            if (!askSave() || guard())
                return;
            if (!startFile_.recent[std::size_t(n)].empty())
                openScenario(startFile_.recent[std::size_t(n)]);
        });
    c.add(cmd::Save, [this] { saveScenario(); }, G::Guarded);
    c.add(cmd::SaveAs, [this] { saveScenarioAs(); }, G::Guarded);
    // Closing asks to save, then stores the start file and the window placement.
    c.add(cmd::Exit, [this] { close(); });
    c.add(cmd::SaveAccounts, [this] { saveAccounts(); }, G::Guarded);
    c.add(cmd::ReadAccounts, [this] { readAccounts(); }, G::Guarded);
    c.add(cmd::ImportAccountData, [this] {
        const int how = choose("Update Accounts From a File", {"Update Accounts From a Tab-delimited File (*.KVI)",
                                                                "Update Accounts From a Comma-delimited File (*.CSV)"});
        if (how >= 0)
            dispatch(cmd::UpdateFromTabFile + how);
    });
    c.add(cmd::UpdateFromTabFile, [this] { importAccountData(false); }, G::Guarded);
    c.add(cmd::UpdateFromCsvFile, [this] { importAccountData(true); }, G::Guarded);
    c.add(cmd::ExportAccountResults, [this] {
        const int how = choose("Export Accounts to a File", {"Export Results To a Tab-delimited File (*.KVE)",
                                                              "Export Results To a Comma-delimited File (*.CSV)"});
        if (how >= 0)
            dispatch(cmd::ExportTabFile + how);
    });
    c.add(cmd::ExportTabFile, [this] { exportAccountResults(false); });
    c.add(cmd::ExportCsvFile, [this] { exportAccountResults(true); });
    c.add(cmd::SelectWelcome, [this] { selectTab(TabWelcome); });
    c.add(cmd::DarkerBanding, [this] {
        switches_.darker = action(cmd::DarkerBanding)->isChecked();
        // A kept pane takes the new bands when it is shown again; the one on screen takes them now.
        if (auto* accounts = qobject_cast<AccountsPane*>(pane_.data()))
            accounts->refill();
    });
    c.add(cmd::SummaryOnly, [this] { invalidateResults(); });
    c.add(cmd::ToggleToolbar, [this] {
        toolbarVisible_ = !toolbarVisible_;
        toolbar_->setVisible(toolbarVisible_);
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
    registerLayoutCommands(c, *this, prefs_, this, [this] {
        if (!pane_)
            return;
        for (auto* view : pane_->findChildren<QAbstractItemView*>())
            view->viewport()->update();
        pane_->update();
    });
    registerResultsCommands(c, *this, this);
    registerPrintCommands(c, *this, this);
    registerAnalysisCommands(c, *this, this);
    registerHelpCommands(c, this, *prompt_, *files_);
    registerGraphCommands(c, *this, this);
}

// ---------------------------------------------------------------- file commands

void MainWindow::openScenario(const std::string& chosen) {
    const std::string path = inWorkdir(chosen);
    // The reader says nothing about a file it cannot open; a user who chose one must hear why nothing
    // happened (a recent file may have been moved or deleted).
    std::string why;
    if (!openable(path, why)) {
        prompt_->message(why, "FILE ERROR", Icon::Error);
        return;
    }
    clearTools();
    closePanes();
    const bool ok = read_scenario(scenario_, path, *prompt_);
    if (ok) {
        takePrintSettings();
        scenario_.scenarioModified = false;
        remember(path);
        rebuildRecentMenu();
    } else {
        // An invalid file leaves an empty scenario; saving it must not land in the launch directory.
        scenario_.scenarioPath = inWorkdir(scenario_.scenarioPath);
    }
    scenario_.recompute_summary();
    refreshBudgetMenu();
    updateTitle();
    session_->project();
    currentTab_ = 0;
    selectTab(ok && scenario_.event_count > 0 ? TabScenario : TabWelcome);
}

void MainWindow::takePrintSettings() {
    // The page margins and the report styling travel with a scenario: a scenario read brings its own,
    // which its next save then writes back unchanged.
    prefs_.margins = scenario_.layout.margins;
    prefs_.page_setup_default = scenario_.layout.page_setup_default;
    prefs_.report_boxing = scenario_.layout.report_boxing;
    prefs_.banding_reports = scenario_.layout.banding_reports;
    prefs_.report_columns = scenario_.layout.report_columns;
}

void MainWindow::saveScenario() {
    scenario_.scenarioPath = inWorkdir(scenario_.scenarioPath);
    prefs_.window_width = width();
    scenario_.layout.window_width = width();
    scenario_.layout.margins = prefs_.margins;
    scenario_.layout.page_setup_default = prefs_.page_setup_default;
    scenario_.layout.report_boxing = prefs_.report_boxing;
    scenario_.layout.banding_reports = prefs_.banding_reports;
    scenario_.layout.report_columns = prefs_.report_columns;
    if (write_scenario(scenario_, *prompt_)) {
        clearTools();
        remember(scenario_.scenarioPath);
        rebuildRecentMenu();
    }
    updateTitle();
}

void MainWindow::saveScenarioAs() {
    QString path = files_->saveFile(this, "Save Scenario With a New Name",
                                    {"Scenario Files (*.RET *.ret)", "All Files (*)"}, dialogDirectory());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".RET";
    const std::string file = inWorkdir(pathBytes(path));
    scenario_.layout.window_width = width();
    if (!save_scenario_as(scenario_, file, *prompt_)) {
        updateTitle();
        return;
    }
    clearTools();
    remember(file);
    rebuildRecentMenu();
    updateTitle();
    closePanes();
    session_->project();
    currentTab_ = 0;
    selectTab(scenario_.event_count > 0 ? TabScenario : TabWelcome);
}

void MainWindow::newScenario(int how) {
    // Made aside and put in place only once its working copy is written: a refusal (already told to the
    // user) leaves the scenario, its title, panes and results as they were.
    auto fresh = std::make_unique<Scenario>(scenario_);
    if (!new_scenario(*fresh, startFile_, workdir_, *prompt_))
        return;
    clearTools();
    closePanes();
    scenario_ = std::move(*fresh);
    session_->forget();
    refreshBudgetMenu();
    updateTitle();
    if (how == cmd::CreateFromTabFile || how == cmd::CreateFromCsvFile) {
        const bool comma = how == cmd::CreateFromCsvFile;
        const QString path = files_->openFile(
            this, comma ? "Read Accounts From a CSV (comma-delimited) File" : "Read Accounts From a Tab File",
            {comma ? "Import CSV Files (*.CSV *.csv)" : "Import Tab Files (*.KVI *.kvi)", "Text Files (*.TXT *.txt)",
             "'123' Files (*.PRN *.prn)", "All Files (*)"},
            dialogDirectory());
        if (!path.isEmpty()) {
            QtAccountImportHook hook(*this, this);
            create_accounts_from(scenario_, pathBytes(path), comma, workdir_, *prompt_, hook);
            scenario_.recompute_summary();
            scenario_.scenarioModified = true;
        }
    }
    scenario_.resultsStale = true;
    currentTab_ = 0;
    if (how == cmd::CreateByHand) {
        selectTab(TabAccounts);
        addAccount(*this, this);
        selectTab(TabAccounts);
        return;
    }
    selectTab(scenario_.accountCount() > 0 ? TabAccounts : TabWelcome);
}

void MainWindow::saveAccounts() {
    const QString path = files_->saveFile(this, "Write Accounts", {"Account Files (*.ACC *.acc)", "All Files (*)"},
                                          dialogDirectory());
    if (!path.isEmpty())
        write_accounts_file(scenario_, pathBytes(path), *prompt_);
}

void MainWindow::readAccounts() {
    const QString path = files_->openFile(this, "Read Accounts", {"Account Files (*.ACC *.acc)", "All Files (*)"},
                                          dialogDirectory());
    if (path.isEmpty() || !read_accounts_file(scenario_, pathBytes(path), *prompt_))
        return;
    scenarioEdited();
    selectTab(TabAccounts);
}

void MainWindow::importAccountData(bool comma) {
    const QString path = files_->openFile(
        this, comma ? "Update Accounts From a Comma-delimited(*.CSV) File" : "Update Accounts From a Tab File",
        {comma ? "Import CSV Files (*.CSV *.csv)" : "Import Tab Files (*.KVI *.kvi)", "Text Files (*.TXT *.txt)",
         "'123' Files (*.PRN *.prn)", "All Files (*)"},
        dialogDirectory());
    if (path.isEmpty())
        return;
    QtAccountImportHook hook(*this, this);
    // The accounts come back in the order the accounts list shows now.
    update_accounts_from(scenario_, pathBytes(path), comma, workdir_, *prompt_, hook, accountSort());
    scenarioEdited();
    if (currentTab_ == TabResults || currentTab_ == TabWelcome) {
        session_->project();
        selectTab(TabResults);
    } else if (currentTab_ == TabAccounts) {
        selectTab(TabAccounts);
    }
}

void MainWindow::exportAccountResults(bool comma) {
    const QString path = files_->saveFile(
        this,
        comma ? "Export Results To a Comma-delimited File (*.CSV)" : "Export Results To a Tab-delimited File (*.KVE)",
        {comma ? "CSV Files (*.CSV *.csv)" : "Export Tab Files (*.KVE *.kve)", "All Files (*)"}, dialogDirectory());
    if (path.isEmpty())
        return;
    const std::string file = pathBytes(path);
    const auto delimiter = comma ? ResultsExport::Delimiter::Comma : ResultsExport::Delimiter::Tab;
    // No to the overwrite question, or a file that cannot be written, ends the command without a run.
    session_->runIntoList([&](ProjectionRun& run, Scenario& s, const RunOptions& o) {
        return exportResults(s, file, delimiter, run, o) ? 1 : 0;
    });
}

// ---------------------------------------------------------------- menus that follow the scenario

void MainWindow::rebuildRecentMenu() {
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        a->deleteLater();
    }
    recentActions_.clear();
    const int ids[6] = {cmd::Recent1, cmd::Recent2, cmd::Recent3, cmd::Recent4, cmd::Recent5, cmd::Recent6};
    QAction* before = recentAnchor_;
    for (int i = 0; i < 6; ++i) {
        if (startFile_.recent[i].empty())
            continue;
        auto* a = new QAction(QString("(%1) %2").arg(i + 1).arg(shownText(startFile_.recent[i])), fileMenu_);
        commands_->bind(a, ids[i]);
        fileMenu_->insertAction(before, a);
        recentActions_.append(a);
    }
    if (!recentActions_.isEmpty()) {
        QAction* sep = new QAction(fileMenu_);
        sep->setSeparator(true);
        sep->setData(cmd::RecentSeparator);
        fileMenu_->insertAction(before, sep);
        recentActions_.append(sep);
    }
}

void MainWindow::refreshBudgetMenu() {
    for (int b = 0; b < kMaxBudgets; ++b) {
        Budget& budget = scenario_.budgets[b];
        if (budget.name.empty())
            budget.name.set("Budget " + std::to_string(b + 1));
        QAction* a = action(cmd::Budget1 + b);
        if (!a)
            continue;
        a->setText(latin1(budget.name.str()));
        a->setChecked(budget.active == 1);
    }
}

// ---------------------------------------------------------------- program entry

int runProgram(QApplication& app) {
    app.setApplicationName("Ovalune");
    app.setOrganizationName("Ovalune");
    // The desktop entry's name, so the window is matched to its menu entry and icon.
    app.setDesktopFileName("io.github.ovalune.Ovalune");
    app.setWindowIcon(QIcon::fromTheme("io.github.ovalune.Ovalune", appIcon()));
    // The packaging writes the manual this way at build time, so the PDF in the package is the one the
    // Help menu would write.
    const QStringList arguments = app.arguments();
    if (const int manual = arguments.indexOf("--write-manual"); manual >= 0) {
        if (manual + 1 >= arguments.size()) {
            std::fputs("usage: ovalune --write-manual FILE.pdf\n", stderr);
            return 1;
        }
        return writeManualPdf(arguments[manual + 1]) ? 0 : 2;
    }
    MainWindow w(chooseWorkingDirectory(arguments), StartupSwitches::fromArguments(arguments));
    w.startUp();
    w.show();
    // For timing the start: leave as soon as the first frame has been painted.
    if (qEnvironmentVariableIsSet("OVALUNE_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}

} // namespace ovalune::app
