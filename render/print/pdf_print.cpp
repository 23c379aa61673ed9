/*
 * Writes a whole print job as a PDF through an AtomicFile. A QIODevice adapter passes the PDF
 * writer's bytes into the file, and every page of the job is painted in order. Only a fully drawn
 * job is committed to the target; a cancelled or failed one is discarded and reported. The GUI
 * session is created before any font or page is touched.
 */
#include "render/print/pdf_print.h"

#include "core/interaction/prompt.h"
#include "core/model/file_util.h"
#include "render/gui_session.h"
#include "render/print/page_painter.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <string_view>

namespace ovalune::render {

namespace {

// The PDF writer streams into the temporary file of an AtomicFile; only commit() makes it the target.
class AtomicDevice : public QIODevice {
public:
    explicit AtomicDevice(AtomicFile& file) : file_(file) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The writer is always told every byte was taken, so a write error is reported only when
    // commit fails.
    qint64 writeData(const char* data, qint64 len) override {
        file_.write(std::string_view(data, static_cast<std::size_t>(len)));
        return len;
    }

private:
    AtomicFile& file_;
};

} // namespace

PrintResult printToPdf(const PrintJob& job, const std::filesystem::path& out, Prompt& prompt,
                       const std::function<bool(int)>& cancelled, const PdfPageSetup& setup) {
    // Lives until the function returns, so text can be measured and drawn through the whole job.
    const GuiSession session;
    AtomicFile file;
    if (!file.open(out)) {
        prompt.message("Cannot open " + out.string() + "!", "FILE ERROR", Icon::Error);
        return PrintResult::Failed;
    }
    PaintOutcome outcome = PaintOutcome::PageFailed;
    {
        AtomicDevice device(file);
        device.open(QIODevice::WriteOnly);
        QPdfWriter writer(&device);
        writer.setResolution(setup.resolution);
        writer.setTitle(QString::fromLatin1(kPrintDocumentName));
        writer.setCreator(QStringLiteral("Ovalune"));
        // Zero margins make the device's page the whole sheet, so the layout places everything
        // itself.
        writer.setPageLayout(QPageLayout(QPageSize(setup.a4 ? QPageSize::A4 : QPageSize::Letter),
                                         setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        // If the painter cannot begin on the writer, outcome stays PageFailed and the file is
        // discarded.
        if (painter.begin(&writer)) {
            outcome = paintPrintJob(painter, writer, job,
                                    printSequence(job.pageCount(), 0, job.pageCount(), 1, true), cancelled);
            painter.end();
        }
        device.close();
    }
    // A cancelled job shows the same page error as a failed one, but returns Cancelled instead of
    // Failed.
    if (outcome != PaintOutcome::Done) {
        file.discard();
        prompt.message(kCannotPrintPageText, kPrintErrorCaption, Icon::Error);
        return outcome == PaintOutcome::Cancelled ? PrintResult::Cancelled : PrintResult::Failed;
    }
    if (!file.commit()) {
        prompt.message(writeFailureText(out, file.error()), "FILE ERROR", Icon::Error);
        return PrintResult::Failed;
    }
    return PrintResult::Written;
}

} // namespace ovalune::render
