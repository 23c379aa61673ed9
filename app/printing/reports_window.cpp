/*
 * Shows a report's screen page in a dialog table and lets it be printed or saved as PDF. The
 * constructor builds the widgets and calls fill, which reads the screen page from the working
 * directory into the table, measures each column's title and widest cell, then sizes the columns.
 * Each resize sizes them again from those stored measurements. Choosing a row keeps its first cell
 * as the selected text, which Print Selected Age turns into the breakdown printout. Print and Save
 * as PDF go through reportPages, which reprojects a stale scenario first.
 */
#include "app/printing/reports_window.h"

#include "app/frame/projection_session.h"
#include "app/frame/shell.h"
#include "app/printing/print_commands.h"
#include "app/qt/banded_list.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/output/report.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace ovalune::app {

namespace {

// Cells of a report row are parted by a line at each cell's left edge.
class ReportRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the item the default way, then a separator at the cell's left edge in the palette's
    // Mid colour. The line uses the unshrunk option.rect, so it stays on the true edge even though
    // figures were pulled two pixels inward.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        // Right-aligned figures end two pixels inside their cell.
        if (index.column() > 0)
            o.rect.adjust(0, 0, -2, 0);
        QStyledItemDelegate::paint(painter, o, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topLeft(), option.rect.bottomLeft());
        painter->restore();
    }
};

// Added to each measured title and cell width, so text keeps clear of the separator lines.
constexpr int kCellPadding = 12;

} // namespace

std::vector<int> reportColumnWidths(const std::vector<int>& titleWidths, const std::vector<int>& sampleWidths,
                                    int available) {
    std::vector<int> widths(titleWidths.size());
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = std::max(titleWidths[c], c < sampleWidths.size() ? sampleWidths[c] : 0);
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    // A zero total would divide by zero below, and a viewport not yet laid out gives no width; in
    // both cases the natural widths are kept.
    if (widths.empty() || widths.size() > 7 || total <= 0 || available <= 0)
        return widths;
    // A few columns share the whole width in proportion; the last takes what rounding left.
    int used = 0;
    for (std::size_t c = 0; c + 1 < widths.size(); ++c) {
        // long long keeps width times viewport from overflowing int. Titles {40, 50}, samples {60,
        // 30} and 300 available give widths {60, 50} with a total of 110. The first becomes
        // 60*300/110 = 163 (truncated), and the last gets 300 - 163 = 137, so the columns fill
        // exactly 300.
        widths[c] = static_cast<int>(static_cast<long long>(widths[c]) * available / total);
        used += widths[c];
    }
    widths.back() = available - used;
    return widths;
}

ReportsWindow::ReportsWindow(Shell& shell, int command, QWidget* parent)
    : QDialog(parent), shell_(shell),
      command_(command), ui_{.list = new QTableWidget(this),
                             .selectedAgeEdit = new QLineEdit(this),
                             .printButton = new QPushButton("Print", this),
                             .pdfButton = new QPushButton("Save as PDF...", this),
                             .printSelectedAgeButton = new QPushButton("Print Selected Age", this)},
      ok_(new QPushButton("OK", this)) {
    const ReportInfo* info = reportInfo(command);
    setWindowTitle(info ? info->window_title : "Report");

    ui_.list->verticalHeader()->hide();
    ui_.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.list->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.list->setShowGrid(false);
    ui_.list->setWordWrap(false);
    ui_.list->setItemDelegate(new ReportRowDelegate(ui_.list));
    // Each row is one line of the list's font plus 4 pixels.
    ui_.list->verticalHeader()->setDefaultSectionSize(ui_.list->fontMetrics().height() + 4);
    // A low minimum lets scaling narrow a column when many columns share a small viewport.
    ui_.list->horizontalHeader()->setMinimumSectionSize(10);
    // A bold title would no longer fit the width measured for it.
    ui_.list->horizontalHeader()->setHighlightSections(false);
    ui_.list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    bandList(ui_.list, shell.bandColour(), shell.banding());

    // The selected age only shows what was selected.
    ui_.selectedAgeEdit->setEnabled(false);
    // Wide enough for the longest age label, "999.9-O", plus 16 pixels around it.
    ui_.selectedAgeEdit->setFixedWidth(ui_.selectedAgeEdit->fontMetrics().horizontalAdvance("999.9-O") + 16);
    // Only the accounts in/out report shows Print Selected Age, and the button stays disabled
    // until a row with a label is chosen.
    const bool inOut = command == kAccountsInOutReport;
    ui_.printSelectedAgeButton->setVisible(inOut);
    ui_.printSelectedAgeButton->setEnabled(false);
    // Only OK answers Enter; the other buttons cannot become default even when they have focus.
    ok_->setDefault(true);
    for (QPushButton* b : {ui_.printButton, ui_.pdfButton, ui_.printSelectedAgeButton})
        b->setAutoDefault(false);

    auto* ageRow = new QHBoxLayout;
    ageRow->addStretch(1);
    ageRow->addWidget(new QLabel("Selected Age", this));
    ageRow->addWidget(ui_.selectedAgeEdit);
    ageRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(ui_.printButton);
    buttons->addWidget(ui_.pdfButton);
    buttons->addWidget(ui_.printSelectedAgeButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    // A report without a dollars line gives an empty string and gets no label.
    const std::string dollars = reportDollarsLine(command, shell.session().dollars().todays(),
                                                  shell.scenario().header.start_age);
    if (!dollars.empty())
        layout->addWidget(new QLabel(QString::fromStdString(dollars), this));
    layout->addWidget(ui_.list, 1);
    layout->addLayout(ageRow);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.printButton, &QPushButton::clicked, this, &ReportsWindow::print);
    connect(ui_.pdfButton, &QPushButton::clicked, this, &ReportsWindow::saveAsPdf);
    connect(ui_.printSelectedAgeButton, &QPushButton::clicked, this, &ReportsWindow::printSelectedAge);
    // currentCellChanged passes the new row first and the lambda takes only that, so arrow keys
    // update the selected age as clicks do.
    connect(ui_.list, &QTableWidget::currentCellChanged, this, [this](int row) { selectRow(row); });

    // Measuring happens once here; later size changes only rescale from the stored widths.
    fill();
    resize(900, 560);
    keepOnScreen(this);
}

void ReportsWindow::fill() {
    ScreenPage page;
    // If the screen page cannot be read, the table is left with no columns or rows.
    if (!readScreenPage(shell_.workdir(), shell_.prompt(), page))
        return;
    const int columns = static_cast<int>(page.titles.size());
    ui_.list->setColumnCount(columns);
    ui_.list->setRowCount(static_cast<int>(page.rows.size()));
    for (int c = 0; c < columns; ++c) {
        auto* h = new QTableWidgetItem(latin1(page.titles[static_cast<std::size_t>(c)]));
        // Column 0 holds the age label and reads left-aligned; every other column is a figure,
        // right-aligned in header and cells alike.
        h->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        ui_.list->setHorizontalHeaderItem(c, h);
    }
    for (int r = 0; r < ui_.list->rowCount(); ++r) {
        const auto& cells = page.rows[static_cast<std::size_t>(r)];
        // Cells beyond the title count are dropped, and a short row leaves its remaining cells
        // blank.
        for (int c = 0; c < static_cast<int>(cells.size()) && c < columns; ++c) {
            // Figures without the blanks that pad them in the page file: right-aligned, they would only
            // push the digits out of the column. The age keeps its text, which names the age to print.
            const QString text = latin1(cells[static_cast<std::size_t>(c)]);
            auto* item = new QTableWidgetItem(c == 0 ? text : text.trimmed());
            item->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            ui_.list->setItem(r, c, item);
        }
    }
    measureColumns();
    sizeColumns();
}

void ReportsWindow::measureColumns() {
    const QFontMetrics fm(ui_.list->font());
    const QFontMetrics hm(ui_.list->horizontalHeader()->font());
    titleWidths_.assign(static_cast<std::size_t>(ui_.list->columnCount()), 0);
    cellWidths_.assign(static_cast<std::size_t>(ui_.list->columnCount()), 0);
    // No cell is cut: a figure of tens of millions, or an accounts in/out row's "68.0-O" (a cut label
    // would hide whether a row is incoming or outgoing), widens its column.
    for (int c = 0; c < ui_.list->columnCount(); ++c) {
        const QTableWidgetItem* h = ui_.list->horizontalHeaderItem(c);
        titleWidths_[static_cast<std::size_t>(c)] = hm.horizontalAdvance(h ? h->text() : QString()) + kCellPadding;
        // Every column is at least as wide as a sample: five digits for the age column, a
        // nine-digit figure with one decimal for the others.
        int widest = fm.horizontalAdvance(c == 0 ? "99999" : "999999999.0");
        for (int r = 0; r < ui_.list->rowCount(); ++r)
            if (const QTableWidgetItem* item = ui_.list->item(r, c))
                widest = std::max(widest, fm.horizontalAdvance(item->text()));
        cellWidths_[static_cast<std::size_t>(c)] = widest + kCellPadding;
    }
}

void ReportsWindow::sizeColumns() {
    const std::vector<int> widths =
        reportColumnWidths(titleWidths_, cellWidths_, ui_.list->viewport()->width());
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        ui_.list->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void ReportsWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // With seven or fewer columns, the widths are rescaled from fill's measurements to the new
    // viewport width.
    sizeColumns();
}

void ReportsWindow::selectRow(int row) {
    // -1 arrives when the current cell is cleared; the previous selection is then kept.
    if (row < 0)
        return;
    selectedRow_ = row;
    const QTableWidgetItem* first = ui_.list->item(row, 0);
    // A row with no first cell gives empty text, which leaves Print Selected Age disabled.
    selectedText_ = first ? first->text() : QString();
    ui_.selectedAgeEdit->setText(selectedText_);
    ui_.printSelectedAgeButton->setEnabled(!selectedText_.isEmpty());
}

void ReportsWindow::print() {
    shell_.printing().print(reportPages(shell_, command_), this);
}

void ReportsWindow::saveAsPdf() {
    shell_.printing().saveAsPdf(reportPages(shell_, command_), this);
}

void ReportsWindow::printSelectedAge() {
    if (selectedText_.isEmpty())
        return;
    // The label goes back to the Latin-1 bytes that fill decoded it from, so it matches the text
    // in the page file.
    shell_.printing().print(selectedAgePages(shell_, latin1Bytes(selectedText_)), this);
}

} // namespace ovalune::app
