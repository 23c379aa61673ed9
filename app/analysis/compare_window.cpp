#include "app/analysis/compare_window.h"

#include "app/analysis/analysis_charts.h"
#include "app/analysis/analysis_log.h"
#include "app/frame/dialog_frame.h"
#include "app/frame/help_topics.h"
#include "app/frame/shell.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/file_chooser.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/engine/projection.h"
#include "core/model/scenario_file.h"
#include "core/text/format.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>
#include <limits>
#include <map>

namespace ovalune::app {

namespace {

QString money(float v) { return QString::fromStdString(money13(v)).trimmed(); }
QString age(float v) { return QString::number(static_cast<double>(v), 'f', 1); }

const QStringList kRowTitles{"Start age",
                             "Net worth at the start",
                             "First withdrawal-only age",
                             "Net worth then",
                             "End age",
                             "Net worth at the end age",
                             "First red flag",
                             "Age of the first red flag",
                             "Total taxes",
                             "Total penalties",
                             "Total interest paid",
                             "Success rate",
                             "Money (plan as entered)",
                             "Spending multiplier"};
const int kSuccessRow = 11;

} // namespace

CompareWindow::CompareWindow(Shell& shell, const AnalysisLog& log, QWidget* parent)
    : QDialog(parent), shell_(shell), log_(log), chart_(new CurvesView(this)), table_(new QTableWidget(this)),
      split_(new QSplitter(Qt::Vertical, this)), add_(plainButton("&Add Scenario...", this)),
      remove_(plainButton("&Remove", this)) {
    setWindowTitle("Compare Scenarios");
    setObjectName("CompareScenariosWindow");

    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectColumns);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows as tall as their text, unless the style's least section height is more.
    table_->verticalHeader()->setDefaultSectionSize(
        std::max(table_->fontMetrics().height() + 6, table_->verticalHeader()->minimumSectionSize()));
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The chart draws legibly below its usual least size, which would not fit a small screen.
    chart_->setMinimumSize(280, 150);
    split_->addWidget(chart_);
    split_->addWidget(table_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    split_->setChildrenCollapsible(false);

    auto* note = new QLabel("The first withdrawal-only age is the first age whose deposits are 0 and whose "
                            "withdrawals are above 0. Success rates are those of analyses run on the same file "
                            "in this session.",
                            this);
    note->setWordWrap(true);

    auto* close = plainButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(add_, &QPushButton::clicked, this, [this] { addScenario(); });
    connect(remove_, &QPushButton::clicked, this, &CompareWindow::removeSelected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split_, 1);
    layout->addWidget(note);
    layout->addLayout(buttonRow({add_, remove_}, {helpButton(this, help_context::CompareScenarios), close}));

    Scenario current = shell_.scenario();
    const std::string path = current.scenarioPath.empty() ? std::string() : shell_.inWorkdir(current.scenarioPath);
    const QString name = path.empty() ? QString("(new scenario)")
                                      : shownText(std::filesystem::path(path).filename().string());
    addProjected(std::move(current), name, path);
    resize(900, 720);
    split_->setSizes({720, table_->maximumHeight()});
    keepOnScreen(this);
}

bool CompareWindow::addScenario() {
    if (static_cast<int>(entries_.size()) >= kMaxComparedScenarios)
        return false;
    const QString chosen = shell_.fileChooser().openFile(
        this, "Add a Scenario to Compare", {"Scenario Files (*.RET *.ret)", "All Files (*)"}, shell_.dialogDirectory());
    if (chosen.isEmpty())
        return false;
    return addScenarioFile(pathBytes(chosen));
}

bool CompareWindow::addScenarioFile(const std::string& path) {
    if (static_cast<int>(entries_.size()) >= kMaxComparedScenarios)
        return false;
    Scenario s;
    if (!read_scenario(s, path, shell_.prompt()))
        return false;
    s.recompute_summary();
    return addProjected(std::move(s), shownText(std::filesystem::path(path).filename().string()), path);
}

bool CompareWindow::addProjected(Scenario s, const QString& name, const std::string& path) {
    ProjectionRun run;
    RunOptions o;
    o.numbers_only = true;
    o.prompt = &shell_.prompt();
    const QDate d = QDate::currentDate();
    o.today = Date{d.year(), d.month(), d.day()};
    if (run.runProjection(s, o) != 1)
        return false;
    const ProjectionResults& r = run.results();
    Entry e;
    e.name = name;
    for (const Entry& other : entries_)
        if (other.name == e.name)
            e.name = QString("%1 (%2)").arg(name).arg(entries_.size() + 1);
    e.path = path;
    e.figures = keyFigures(r);
    for (int row = 0; row <= r.last_row && row < kResultRows; ++row) {
        e.ages.push_back(r.year_results[static_cast<std::size_t>(row)][col_age]);
        e.net_worth.push_back(r.year_results[static_cast<std::size_t>(row)][col_net_worth]);
    }
    entries_.push_back(std::move(e));
    fill();
    return true;
}

void CompareWindow::removeSelected() {
    const int column = table_->currentColumn();
    if (column < 0 || column >= static_cast<int>(entries_.size()))
        return;
    entries_.erase(entries_.begin() + column);
    fill();
}

void CompareWindow::refresh() { fill(); }

void CompareWindow::fill() {
    add_->setEnabled(static_cast<int>(entries_.size()) < kMaxComparedScenarios);
    remove_->setEnabled(!entries_.empty());

    // One curve per plan over the whole ages any of them covers; a plan leaves a gap where it has no age.
    std::map<int, std::vector<float>> byAge;
    const float none = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        const Entry& e = entries_[k];
        for (std::size_t row = 0; row < e.ages.size(); ++row) {
            std::vector<float>& values = byAge[static_cast<int>(std::trunc(e.ages[row]))];
            values.resize(entries_.size(), none);
            if (std::isnan(values[k]))
                values[k] = e.net_worth[row];
        }
    }
    graphs::GraphData curves;
    curves.curves_title = "NET WORTH";
    for (const Entry& e : entries_)
        curves.account_names.push_back(e.name.toStdString());
    curves.account_groups.assign(entries_.size(), 0);
    for (auto& [a, values] : byAge) {
        graphs::GraphRow row{};
        row[0] = static_cast<float>(a);
        curves.rows.push_back(row);
        values.resize(entries_.size(), none);
        curves.balances.push_back(values);
    }
    curves.end_age = byAge.empty() ? 0.0f : static_cast<float>(byAge.rbegin()->first);
    curves.header = {"Compare Scenarios", "Net worth by age", ""};
    chart_->setData(std::move(curves));

    table_->clear();
    table_->setRowCount(static_cast<int>(kRowTitles.size()));
    table_->setColumnCount(static_cast<int>(entries_.size()));
    table_->setVerticalHeaderLabels(kRowTitles);
    QStringList headings;
    for (const Entry& e : entries_)
        headings << e.name;
    table_->setHorizontalHeaderLabels(headings);
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        const Entry& e = entries_[k];
        const KeyFigures& f = e.figures;
        const std::optional<QString> success = log_.successText(e.path);
        const std::optional<QString> spending = log_.spendingText(e.path);
        const QStringList cells{age(f.start_age),
                                money(f.start_net_worth),
                                f.has_withdrawal_only ? age(f.withdrawal_only_age) : QString("none"),
                                f.has_withdrawal_only ? money(f.withdrawal_only_net_worth) : QString("-"),
                                age(f.end_age),
                                money(f.end_net_worth),
                                f.has_red_flag ? latin1(f.first_red_flag) : QString("none"),
                                f.has_red_flag ? age(f.first_red_flag_age) : QString("-"),
                                money(f.total_taxes),
                                money(f.total_penalties),
                                money(f.total_interest_paid),
                                success ? *success : QString("no analysis run"),
                                latin1(plannedOutcomeText(f)),
                                spending ? *spending : QString("not solved")};
        for (int row = 0; row < cells.size(); ++row) {
            // The success rate's cell holds the rate; how it was found (mode, runs) is in its tip, so
            // the column stays as narrow as its figures.
            const bool rate = (row == kSuccessRow && success) || (row == kSuccessRow + 2 && spending);
            auto* item = new QTableWidgetItem(rate ? cells[row].section(" (", 0, 0) : cells[row]);
            item->setToolTip(cells[row]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, static_cast<int>(k), item);
        }
    }
    // Every key figure in view at once: the table is as tall as the rows the style really lays out, and
    // the chart takes the rest. On a screen too small for that, the table keeps four rows and scrolls.
    const int chrome = table_->horizontalHeader()->sizeHint().height() + 2 * table_->frameWidth() + 2;
    const int whole = chrome + table_->verticalHeader()->length();
    table_->setMinimumHeight(std::min(whole, chrome + 4 * table_->verticalHeader()->defaultSectionSize()));
    table_->setMaximumHeight(whole);
    const QList<int> sizes = split_->sizes();
    if (sizes.size() == 2 && sizes[1] < whole)
        split_->setSizes({std::max(0, sizes[0] + sizes[1] - whole), whole});
}

} // namespace ovalune::app
