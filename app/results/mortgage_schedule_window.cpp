#include "app/results/mortgage_schedule_window.h"

#include "app/frame/feature_links.h"
#include "app/frame/shell.h"
#include "app/qt/banded_list.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/output/schedule_rules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace ovalune::app {

// ---------------------------------------------------------------- model

int MortgageScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MortgageScheduleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kScheduleColumns;
}

QVariant MortgageScheduleModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant MortgageScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kScheduleColumns)
        return {};
    if (role == Qt::DisplayRole)
        return QString(kScheduleTitles[static_cast<std::size_t>(section)]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void MortgageScheduleModel::addRow(int, const std::array<std::string, kScheduleColumns>& cells) {
    std::array<QString, kScheduleColumns> row;
    // The cells are padded for the fixed-width file; right-aligned columns need no padding.
    for (std::size_t c = 0; c < row.size(); ++c)
        row[c] = latin1(cells[c]).trimmed();
    const int n = static_cast<int>(rows_.size());
    beginInsertRows({}, n, n);
    rows_.push_back(row);
    endInsertRows();
}

void MortgageScheduleModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// ---------------------------------------------------------------- view

void MortgageScheduleView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Each column takes its part of the width, but never less than its text needs; what a narrow column
    // needs more is taken from the others' room to spare.
    auto widths = mortgageColumnWidths(viewport()->width());
    const auto need = wholeWidths();
    int lacking = 0, spare = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        lacking += std::max(0, need[c] - widths[c]);
        spare += std::max(0, widths[c] - need[c]);
    }
    if (lacking > 0)
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const int room = widths[c] - need[c];
            widths[c] = room <= 0 ? need[c] : widths[c] - std::min(room, (room * lacking + spare - 1) / spare);
        }
    for (int c = 0; c + 1 < kScheduleColumns; ++c)
        horizontalHeader()->resizeSection(c, widths[static_cast<std::size_t>(c)]);
}

std::array<int, kScheduleColumns> MortgageScheduleView::wholeWidths() const {
    // A cell's text has a focus-frame margin and a pixel on either side, and the grid line takes one.
    const int cellPadding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    std::array<int, kScheduleColumns> need{};
    for (int c = 0; c < kScheduleColumns; ++c) {
        int widest = horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; model() && r < model()->rowCount(); ++r)
            widest = std::max(widest, fontMetrics().horizontalAdvance(model()->index(r, c).data().toString()) +
                                          cellPadding);
        need[static_cast<std::size_t>(c)] = widest;
    }
    return need;
}

int MortgageScheduleView::wholeColumnsWidth() const {
    const auto need = wholeWidths();
    return std::accumulate(need.begin(), need.end(), 0);
}

// ---------------------------------------------------------------- window

namespace {

void setUpView(QTableView* view, const Shell& shell) {
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setMinimumSectionSize(20);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    bandList(view, shell.bandColour(), shell.banding());
}

// The title of the mortgage the editor keeps in the slot after the last event, if it is there.
std::string pendingDescription(const Scenario& s) {
    const int slot = s.eventCount();
    return slot < static_cast<int>(s.events.size())
               ? s.events[static_cast<std::size_t>(slot)].description.str()
               : std::string();
}

} // namespace

MortgageScheduleWindow::MortgageScheduleWindow(Shell& shell, std::string description, QWidget* parent)
    : QDialog(parent), shell_(shell),
      model_(new MortgageScheduleModel(this)), ui_{.view = new MortgageScheduleView(this),
                                                   .okButton = new QPushButton("OK", this),
                                                   .printButton = new QPushButton("Print", this),
                                                   .pdfButton = new QPushButton("Save as PDF...", this)},
      description_(std::move(description)) {
    build();
}

MortgageScheduleWindow::MortgageScheduleWindow(Shell& shell, QWidget* parent)
    : MortgageScheduleWindow(shell, pendingDescription(shell.scenario()), parent) {
    built_ = writeMortgageSchedule(shell_.scenario(), model_, shell_.workdir(), shell_.prompt());
    keepColumnsWhole();
}

MortgageScheduleWindow::MortgageScheduleWindow(Shell& shell, const ScenarioEvent& mortgage,
                                               float scenarioStartAge, QWidget* parent)
    : MortgageScheduleWindow(shell, mortgage.description.str(), parent) {
    built_ = writeMortgageSchedule(mortgage, scenarioStartAge, model_, shell_.workdir(), shell_.prompt());
    keepColumnsWhole();
}

void MortgageScheduleWindow::keepColumnsWhole() {
    const QMargins margins = layout()->contentsMargins();
    const int chrome = 2 * ui_.view->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui_.view) + margins.left() +
                       margins.right();
    setMinimumWidth(std::max(640, ui_.view->wholeColumnsWidth() + chrome));
    resize(std::max(width(), minimumWidth()), height());
}

void MortgageScheduleWindow::build() {
    setWindowTitle("Mortgage Schedule");
    ui_.view->setModel(model_);
    setUpView(ui_.view, shell_);

    ui_.okButton->setDefault(true);
    ui_.printButton->setAutoDefault(false);
    ui_.printButton->setEnabled(false);
    ui_.pdfButton->setAutoDefault(false);
    ui_.pdfButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.okButton);
    buttons->addSpacing(10);
    buttons->addWidget(ui_.printButton);
    buttons->addWidget(ui_.pdfButton);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.view, 1);
    layout->addLayout(buttons);

    connect(ui_.okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.printButton, &QPushButton::clicked, this, &MortgageScheduleWindow::print);
    connect(ui_.pdfButton, &QPushButton::clicked, this, &MortgageScheduleWindow::saveAsPdf);
    setMinimumWidth(640);
    resize(1000, 500);
    keepOnScreen(this);
}

void MortgageScheduleWindow::setPrintHook(std::function<void(int)> hook) {
    printHook_ = std::move(hook);
    ui_.printButton->setEnabled(static_cast<bool>(printHook_));
}

void MortgageScheduleWindow::print() {
    if (!printHook_)
        return;
    const int pages = buildMortgageSchedulePages(shell_.workdir(), shell_.prompt());
    if (pages > 0)
        printHook_(pages);
}

void MortgageScheduleWindow::usePrintService() {
    // The pages are already made when the hook runs; the producer only frames the job.
    setPrintHook([this](int pages) {
        shell_.printing().print(
            [this, pages](PrintJob& job) {
                job = shell_.printing().job(kMortgagePrintType);
                job.title = description_;
                return pages;
            },
            this);
    });
    ui_.pdfButton->setEnabled(built_ > 0);
}

void MortgageScheduleWindow::saveAsPdf() {
    if (shell_.links().mortgageSchedulePages)
        shell_.printing().saveAsPdf(shell_.links().mortgageSchedulePages(description_), this);
}

} // namespace ovalune::app
