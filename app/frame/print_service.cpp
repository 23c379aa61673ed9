/*
 * Drives printing and PDF export for the shell. It owns one QPrinter kept across jobs, the
 * orientation and collation last chosen, and margins that it reads from the layout settings and
 * writes back to them. print and saveAsPdf first let a producer fill a PrintJob; printJob or
 * writePdf then take it through a dialog, a window-modal "Printing" window with Cancel, and
 * painting sheet by sheet, with keepGoing updating the window and pumping events between sheets.
 * print, saveAsPdf, printGraph and both setup dialogs run inside exclusively, so a request made
 * while one is running is dropped. Dialogs come through PrintDialogs, which lets tests swap in
 * scripted ones.
 */
#include "app/frame/print_service.h"

#include "render/graphs/print_graph.h"

#include "app/frame/shell.h"
#include "app/qt/file_chooser.h"
#include "app/qt/text.h"
#include "core/interaction/overwrite.h"
#include "core/model/date_time.h"
#include "core/model/records.h"
#include "render/print/page_painter.h"
#include "render/print/pdf_print.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace ovalune::app {

namespace {

// Thousandths of an inch, in left, top, right, bottom order: one inch on each side except half an
// inch on the right.
constexpr std::array<std::int32_t, 4> kDefaultMargins{1000, 1000, 500, 1000};

// Clears a flag however the scope is left, so no failure leaves the commands waiting for a job.
class FlagOn {
public:
    explicit FlagOn(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagOn() { flag_ = false; }
    FlagOn(const FlagOn&) = delete;
    FlagOn& operator=(const FlagOn&) = delete;

private:
    // Refers to the caller's flag, which must outlive the guard; copying is deleted so that only
    // one guard clears it.
    bool& flag_;
};

// "Printing": a modeless window over the owner that blocks the owner's input while the job runs; its
// Cancel only raises a flag the loop reads between sheets.
QDialog* makeCancelDialog(QWidget* owner, bool& userAbort) {
    // Parented to the owner's top-level window so that WindowModal blocks that window; with no
    // owner it is a top-level dialog. The caller hides it and deletes it with deleteLater once the
    // job ends.
    auto* d = new QDialog(owner ? owner->window() : nullptr);
    d->setObjectName("PrCancel");
    d->setWindowTitle(kCancelDialogTitle);
    d->setWindowModality(Qt::WindowModal);
    auto* label = new QLabel(nowPrintingText(0, 0), d);
    label->setObjectName("page");
    auto* cancel = new QPushButton("Cancel", d);
    cancel->setObjectName("cancel");
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(label);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    // Both lambdas hold userAbort by reference, so the flag must outlive the dialog; the service
    // passes its own member.
    QObject::connect(cancel, &QPushButton::clicked, d, [&userAbort] { userAbort = true; });
    // Closing the window is a cancel as well; the loop closes it itself at the end.
    QObject::connect(d, &QDialog::rejected, d, [&userAbort] { userAbort = true; });
    return d;
}

} // namespace

// A request made while printing_ is set returns a value-initialised result without running: false
// for bool, nothing for void. Otherwise the guard sets the flag for the length of the work and
// clears it however the work ends.
template <class Work> auto PrintService::exclusively(Work&& work) -> decltype(work()) {
    if (printing_)
        return decltype(work())();
    const FlagOn on(printing_);
    return work();
}

// nowPrintingText(2, 5) gives "   Now printing Page 2 of 5.....". It is called with 0, 0 before
// any page is known.
QString nowPrintingText(int page, int pageCount) {
    return QString("   Now printing Page %1 of %2.....").arg(page).arg(pageCount);
}

PrintService::PrintService(Shell& shell, LayoutBlock& settings) : shell_(shell), settings_(settings) {}

std::array<std::int32_t, 4> PrintService::margins() const {
    // Margins never set (a first start, a new scenario never saved with page setup) are the defaults.
    return settings_.margins == std::array<std::int32_t, 4>{} ? kDefaultMargins : settings_.margins;
}

PrintService::~PrintService() = default;

void PrintService::setDialogs(PrintDialogs* dialogs) {
    dialogs_ = dialogs;
}

// Scripted dialogs set through setDialogs take over, and a null pointer goes back to the platform
// ones. The pointer is not owned.
PrintDialogs& PrintService::dialogs() {
    return dialogs_ ? *dialogs_ : platformDialogs_;
}

QPrinter& PrintService::printer() {
    // The printer is asked for once, on the first dialog; its choice stays for the next ones.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

// The scenario's file name with its last suffix swapped for .pdf, placed in the dialog directory:
// a scenario named My.Plan.sc proposes My.Plan.pdf there. A scenario without a path proposes
// Printout.pdf.
QString PrintService::proposedPdfName() {
    const QString stem = QFileInfo(shownText(shell_.scenario().scenarioPath)).completeBaseName();
    return QDir(shell_.dialogDirectory()).filePath((stem.isEmpty() ? QStringLiteral("Printout") : stem) + ".pdf");
}

// Builds the job for the current scenario with the system clock's date and time. It then overlays
// the page settings this window holds: the margins (the defaults while unset) and the banding and
// boxing switches, each on when non-zero.
PrintJob PrintService::job(int printType) const {
    const SystemClock clock;
    PrintJob j = printJobFor(shell_.scenario(), printType, clock.today(), clock.now());
    j.margins = margins();
    j.banding = settings_.banding_reports != 0;
    j.boxing = settings_.report_boxing != 0;
    return j;
}

// Called with 0 before the first sheet and with the running count after each drawn sheet. It
// reports the count to afterSheet and, while sheets remain, shows sequence[sheetsDone] as the page
// about to be drawn. It then processes events so Cancel clicks arrive, and returns false once the
// user has cancelled.
bool PrintService::keepGoing(int sheetsDone, const std::vector<int>& sequence, int pageCount) {
    if (afterSheet && sheetsDone > 0)
        afterSheet(sheetsDone);
    if (cancelDialog_ && sheetsDone < static_cast<int>(sequence.size())) {
        if (auto* label = cancelDialog_->findChild<QLabel*>("page"))
            label->setText(nowPrintingText(sequence[static_cast<std::size_t>(sheetsDone)], pageCount));
    }
    QCoreApplication::processEvents();
    return !userAbort_;
}

// The producer fills a fresh job and returns its page count. Fewer than one page stops with false
// before any dialog opens. readPrintPages gets the job, the work directory and the count before
// use runs.
bool PrintService::withJob(const PageProducer& produce, const std::function<bool(const PrintJob&)>& use) {
    return exclusively([&] {
        PrintJob j;
        const int pages = produce(j);
        if (pages < 1)
            return false;
        readPrintPages(j, shell_.workdir(), pages);
        return use(j);
    });
}

bool PrintService::print(const PageProducer& produce, QWidget* owner) {
    return withJob(produce, [this, owner](const PrintJob& j) { return printJob(j, owner); });
}

// Anything other than PaintOutcome::Done from the painter counts as failed or cancelled.
bool PrintService::printJob(const PrintJob& job, QWidget* owner) {
    return runPrinter(job.pageCount(), kPrintDocumentName, owner,
                      [&](QPainter& painter, QPrinter& p, const std::vector<int>& sequence, const Cancelled& cancelled) {
                          return render::paintPrintJob(painter, p, job, sequence, cancelled) ==
                                 render::PaintOutcome::Done;
                      });
}

bool PrintService::printGraph(const graphs::GraphData& data, const graphs::GraphViewState& view, bool summary,
                              QWidget* owner) {
    // Runs under its own exclusively, as print does through withJob. The margins are read once,
    // before the dialog.
    return exclusively([&] {
        const std::array<std::int32_t, 4> m = margins();
        return runPrinter(1, "Printing Graph", owner,
                          [&](QPainter& painter, QPrinter& p, const std::vector<int>& sequence,
                              const Cancelled& cancelled) {
                              // The page less the margins of page setup, thousandths of an inch.
                              const int dx = p.logicalDpiX(), dy = p.logicalDpiY();
                              // The margins are converted at the printer's dots per inch. At 600
                              // dpi a left margin of 1000 is 600 dots, and with a right margin of
                              // 500 the frame is the page width less 900.
                              const QRect frame(m[0] * dx / 1000, m[1] * dy / 1000,
                                                p.width() - (m[0] + m[2]) * dx / 1000,
                                                p.height() - (m[1] + m[3]) * dy / 1000);
                              // A graph has no title page: one sheet for every copy of page 1.
                              int sheets = 0;
                              for (std::size_t i = 0; i < sequence.size(); ++i) {
                                  // Entries of 0 are skipped, so sheets are drawn only for page 1
                                  // entries. A new page is started before each sheet after the
                                  // first.
                                  if (sequence[i] == 0)
                                      continue;
                                  if (sheets > 0 && !p.newPage())
                                      return false;
                                  render::paintPrintedGraph(painter, p, data, view, summary, frame);
                                  // The cancel check counts positions in sequence, skipped entries
                                  // included, so keepGoing labels the entry that follows.
                                  if (cancelled(static_cast<int>(i) + 1))
                                      return false;
                                  ++sheets;
                              }
                              // A sequence that drew no sheet (all zeros) counts as a failure.
                              return sheets > 0;
                          });
    });
}

// Before the dialog the printer is reset to one copy of all pages, with the remembered orientation
// and collation, so that a previous job's copies and range do not carry over. After OK the user's
// orientation and collation are kept for the next job.
bool PrintService::runPrinter(int pageCount, const char* documentName, QWidget* owner, const PaintSheets& paint) {
    QPrinter& p = printer();
    p.setFullPage(true); // the job's own margins are measured from the paper's edge
    p.setPageOrientation(orientation_);
    p.setCollateCopies(collate_);
    p.setCopyCount(1);
    p.setPrintRange(QPrinter::AllPages);
    p.setFromTo(0, 0);
    if (!dialogs().choosePrinter(p, pageCount, proposedPdfName(), owner))
        return false;
    orientation_ = p.pageLayout().orientation();
    collate_ = p.collateCopies();
    // A chosen range is clamped so that to is never below from: from 5 to 3 prints page 5 only.
    // Without a range, 0..pageCount goes to printSequence.
    int from = 0, to = pageCount;
    if (p.printRange() == QPrinter::PageRange && p.fromPage() > 0) {
        from = p.fromPage();
        to = std::max(from, p.toPage());
    }
    // Copies are drawn here, in the collate order chosen, so the printer must not repeat them.
    const int copies = std::max(1, p.copyCount());
    p.setCopyCount(1);
    // Each entry is the page drawn on one sheet; keepGoing labels sheets from it.
    const std::vector<int> sequence = printSequence(pageCount, from, to, copies, collate_);
    p.setDocName(documentName);

    // A printer that writes a file writes it beside its target and only renames it there once every
    // sheet was drawn, so a cancelled job leaves no partial file and an older one as it was.
    const QString target = p.outputFormat() == QPrinter::PdfFormat ? p.outputFileName() : QString();
    // A target of Report.pdf is written as Report.pdf.part; printers that do not write PDF get no
    // .part name.
    const QString partial = target.isEmpty() ? QString() : target + ".part";
    if (!partial.isEmpty())
        p.setOutputFileName(partial);
    // Puts the user's file name back on the shared printer, so the next dialog proposes it instead
    // of the .part name.
    const auto restoreTarget = [&] {
        if (!partial.isEmpty())
            p.setOutputFileName(target);
    };

    QPainter painter;
    // A printer that cannot be opened is reported and nothing is drawn; the file name is restored
    // first.
    if (!painter.begin(&p)) {
        restoreTarget();
        shell_.prompt().message("Invalid Printer", kPrintErrorCaption, Icon::Error);
        return false;
    }
    userAbort_ = false;
    cancelDialog_ = makeCancelDialog(owner, userAbort_);
    cancelDialog_->show();
    // Shows the first sheet's page and lets the Printing window appear before painting starts.
    keepGoing(0, sequence, pageCount);
    const bool painted =
        paint(painter, p, sequence, [&](int done) { return !keepGoing(done, sequence, pageCount); });
    // A Cancel raised after the last sheet still counts, so the job is aborted rather than
    // finished.
    const bool done = painted && !userAbort_;
    // abort is called before painter.end, so end does not complete the job.
    if (!done)
        p.abort();
    painter.end();
    cancelDialog_->hide();
    cancelDialog_->deleteLater();
    cancelDialog_ = nullptr;
    restoreTarget();
    // On success the .part file replaces the target; on failure, or when the rename fails, the
    // .part file is removed. Errors go to ec, so neither call throws.
    if (!partial.isEmpty()) {
        std::error_code ec;
        const std::filesystem::path from_(pathBytes(partial)), to_(pathBytes(target));
        if (done)
            std::filesystem::rename(from_, to_, ec);
        if (!done || ec)
            std::filesystem::remove(from_, ec);
    }
    if (!done) {
        shell_.prompt().message(kCannotPrintPageText, kPrintErrorCaption, Icon::Error);
        return false;
    }
    return true;
}

bool PrintService::saveAsPdf(const PageProducer& produce, QWidget* owner) {
    return withJob(produce, [this, owner](const PrintJob& j) { return writePdf(j, owner); });
}

// Asks for the file through the program's file chooser, adds .pdf when the name has no suffix, and
// asks before overwriting; any refusal returns false with nothing written. The paper is A4 when
// the printer last chosen uses A4 or, before any printer exists, when the system locale is metric.
// One collated copy of every page is drawn, with the same Cancel window as printing.
bool PrintService::writePdf(const PrintJob& j, QWidget* owner) {
    QString path =
        shell_.fileChooser().saveFile(owner, "Save as PDF", {"PDF Files (*.pdf *.PDF)"}, proposedPdfName());
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".pdf";
    if (!mayOverwrite(shell_.inWorkdir(pathBytes(path)), shell_.prompt()))
        return false;

    render::PdfPageSetup setup;
    setup.landscape = orientation_ == QPageLayout::Landscape;
    setup.a4 = printer_ ? printer_->pageLayout().pageSize().id() == QPageSize::A4
                        : QLocale::system().measurementSystem() == QLocale::MetricSystem;
    const std::vector<int> sequence = printSequence(j.pageCount(), 0, j.pageCount(), 1, true);
    userAbort_ = false;
    cancelDialog_ = makeCancelDialog(owner, userAbort_);
    cancelDialog_->show();
    keepGoing(0, sequence, j.pageCount());
    const render::PrintResult r = render::printToPdf(
        j, shell_.inWorkdir(pathBytes(path)), shell_.prompt(),
        [&](int done) { return !keepGoing(done, sequence, j.pageCount()); }, setup);
    cancelDialog_->hide();
    cancelDialog_->deleteLater();
    cancelDialog_ = nullptr;
    return r == render::PrintResult::Written;
}

// The printer is loaded with the current orientation and margins before the dialog so that it
// opens on them; thousandths become inches, so 500 becomes 0.5. After OK the orientation is read
// from the paper's shape, a square sheet counting as portrait. The margins are rounded back to
// thousandths.
void PrintService::pageSetup(QWidget* owner) {
    exclusively([&] {
        QPrinter& p = printer();
        p.setFullPage(true);
        p.setPageOrientation(orientation_);
        const auto m = margins();
        p.setPageMargins(QMarginsF(m[0] / 1000.0, m[1] / 1000.0, m[2] / 1000.0, m[3] / 1000.0),
                         QPageLayout::Inch);
        if (!dialogs().pageSetup(p, owner))
            return;
        if (!p.isValid()) {
            shell_.prompt().message("Invalid Printer", kPrintErrorCaption, Icon::Error);
            return;
        }
        const QPageLayout layout = p.pageLayout();
        const QSizeF paper = layout.fullRect(QPageLayout::Inch).size();
        orientation_ = paper.width() <= paper.height() ? QPageLayout::Portrait : QPageLayout::Landscape;
        const QMarginsF in = layout.margins(QPageLayout::Inch);
        const auto thousandths = [](double inches) {
            return static_cast<std::int32_t>(std::lround(inches * 1000.0));
        };
        const std::array<std::int32_t, 4> chosen{thousandths(in.left()), thousandths(in.top()),
                                                 thousandths(in.right()), thousandths(in.bottom())};
        // Nothing changes, and the scenario stays unmodified, when the chosen margins equal both
        // the current ones and the scenario's.
        if (chosen == margins() && chosen == shell_.scenario().layout.margins)
            return;
        // The margins travel with the scenario: the window's block and the scenario's are kept equal.
        settings_.margins = chosen;
        // page_setup_default is 1 only when the chosen margins are exactly the defaults.
        settings_.page_setup_default = chosen == kDefaultMargins ? 1 : 0;
        Scenario& s = shell_.scenario();
        s.layout.margins = settings_.margins;
        s.layout.page_setup_default = settings_.page_setup_default;
        s.scenarioModified = true;
    });
}

// The same print dialog offered with one page, used only to choose the printer, orientation and
// collation; nothing is printed.
void PrintService::printerSetup(QWidget* owner) {
    exclusively([&] {
        QPrinter& p = printer();
        p.setPageOrientation(orientation_);
        p.setCollateCopies(collate_);
        if (!dialogs().choosePrinter(p, 1, proposedPdfName(), owner))
            return;
        orientation_ = p.pageLayout().orientation();
        collate_ = p.collateCopies();
    });
}

} // namespace ovalune::app
