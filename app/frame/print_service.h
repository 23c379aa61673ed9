#pragma once
// The one way the program prints: a producer writes the page files and frames the job, then the job goes
// to a printer through the print dialog and the print loop (with its "Printing" cancel dialog), or to a
// PDF file the user names. Page setup and printer setup keep the printer and its settings between jobs.

#include "app/frame/print_dialogs.h"
#include "core/graphs/graph_types.h"
#include "core/output/print_layout.h"

#include <QPageLayout>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QDialog;
class QPainter;
class QPrinter;
class QWidget;

namespace ovalune {
struct LayoutBlock;
}

namespace ovalune::app {

class Shell;

// Writes the page files of one printout and frames `job` (its type, title, selected age); returns the
// number of page files, below 1 when there is nothing to print (the producer has said why).
using PageProducer = std::function<int(PrintJob& job)>;

class PrintService {
public:
    // `settings` holds the process-wide margins and report styling (the window's layout block); it and
    // the shell outlive the service.
    PrintService(Shell& shell, LayoutBlock& settings);
    ~PrintService();
    PrintService(const PrintService&) = delete;
    PrintService& operator=(const PrintService&) = delete;

    // Replaces the platform dialogs (tests); null restores them.
    void setDialogs(PrintDialogs* dialogs);
    // True while a print job or the page setup runs: every guarded command waits.
    bool printing() const { return printing_; }

    // The frame of a job of `printType` for the scenario as it stands: heading lines, the margins and the
    // report styling in force.
    PrintJob job(int printType) const;
    // The margins in force, thousandths of an inch (left, top, right, bottom).
    std::array<std::int32_t, 4> margins() const;

    // The producer's pages through the print dialog to the chosen printer. True when every page printed.
    bool print(const PageProducer& produce, QWidget* owner);
    // The graph of `view` (or the four-graph summary page) on one page per copy, through the print dialog.
    bool printGraph(const graphs::GraphData& data, const graphs::GraphViewState& view, bool summary,
                    QWidget* owner);
    // The producer's pages into a PDF file chosen in a save dialog; the file appears only when complete.
    bool saveAsPdf(const PageProducer& produce, QWidget* owner);

    // Page Setup: the margins land in the layout block in thousandths of an inch and the scenario is
    // marked modified when they changed.
    void pageSetup(QWidget* owner);
    // Printer Setup: the print dialog for choosing and setting up the printer; nothing is printed.
    void printerSetup(QWidget* owner);

    // Tests: called after each printed sheet with the number printed so far, before the cancel check.
    std::function<void(int sheetsDone)> afterSheet;
    // The cancel dialog of the job in progress (null between jobs).
    QDialog* cancelDialog() const { return cancelDialog_; }

    // The file a printout to a file is proposed as: the scenario's name with ".pdf", beside it.
    QString proposedPdfName();

private:
    QPrinter& printer();
    PrintDialogs& dialogs();
    bool printJob(const PrintJob& job, QWidget* owner);
    // `use` on the job `produce` frames, its pages read; false, without calling it, while a printout is
    // under way or when the producer wrote no page.
    bool withJob(const PageProducer& produce, const std::function<bool(const PrintJob&)>& use);
    // The file chooser, then the PDF written with the "Printing" cancel dialog.
    bool writePdf(const PrintJob& job, QWidget* owner);
    // The print dialog for `pageCount` pages, then `paint` on the chosen printer with the cancel dialog.
    // `paint` draws the sheets of `sequence` and asks `cancelled(sheetsDone)` between them.
    using Cancelled = std::function<bool(int sheetsDone)>;
    using PaintSheets = std::function<bool(QPainter&, QPrinter&, const std::vector<int>& sequence, const Cancelled&)>;
    bool runPrinter(int pageCount, const char* documentName, QWidget* owner, const PaintSheets& paint);
    // The cancel dialog's label for the sheet about to be printed; processes pending events so Cancel
    // is seen; true when the user cancelled.
    bool keepGoing(int sheetsDone, const std::vector<int>& sequence, int pageCount);
    // Runs `work` unless a job or a print dialog is already under way, holding the other print commands
    // off until it returns; what `work` returns, or a default value when it was not run.
    template <class Work> auto exclusively(Work&& work) -> decltype(work());

    Shell& shell_;
    LayoutBlock& settings_;
    std::unique_ptr<QPrinter> printer_;
    QtPrintDialogs platformDialogs_;
    PrintDialogs* dialogs_ = nullptr;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    bool collate_ = true;
    bool printing_ = false;
    bool userAbort_ = false;
    QDialog* cancelDialog_ = nullptr;
};

inline constexpr const char* kCancelDialogTitle = "Printing";
// The cancel dialog's text while sheet n of N prints.
QString nowPrintingText(int page, int pageCount);

} // namespace ovalune::app
