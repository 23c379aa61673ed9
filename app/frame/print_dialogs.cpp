/*
 * Implements the real print dialogs over Qt's QPrintDialog and QPageSetupDialog, and the two
 * ready-made answers that scripted tests queue in ScriptedPrintDialogs. Each real call runs its
 * dialog modally and reports whether it was accepted. Each scripted answer sets the printer up as
 * a user would and returns true.
 */
#include "app/frame/print_dialogs.h"

#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace ovalune::app {

bool QtPrintDialogs::choosePrinter(QPrinter& printer, int pageCount, const QString& fileName,
                                   QWidget* parent) {
    QPrintDialog d(&printer, parent);
    // Left alone, the dialog's file field holds a directory (or a name in the working directory);
    // the printout is proposed beside its scenario instead.
    if (printer.outputFileName().isEmpty() && !fileName.isEmpty())
        if (auto* field = d.findChild<QLineEdit*>(QStringLiteral("filename")))
            field->setText(fileName);
    // A page count of 0 still offers page 1, so the range never becomes 1..0.
    d.setMinMax(1, std::max(1, pageCount));
    d.setOption(QAbstractPrintDialog::PrintPageRange, true);
    d.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // Selection and current page are turned off, so only all pages or a page range can be chosen.
    d.setOption(QAbstractPrintDialog::PrintSelection, false);
    d.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return d.exec() == QDialog::Accepted;
}

bool QtPrintDialogs::pageSetup(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
}

// A from of 0 or less prints all pages and ignores to; toPdf("x.pdf", 2, 3) prints pages 2 to 3
// into x.pdf. The values are captured by copy, so the answer outlives this call.
ScriptedPrintDialogs::Answer ScriptedPrintDialogs::toPdf(const QString& pdf, int from, int to, int copies,
                                                         bool collate) {
    return [=](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        } else {
            printer.setPrintRange(QPrinter::AllPages);
        }
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        return true;
    };
}

// Switches the printer to PDF output as well, so the page setup takes effect without a real
// printer. The margins are given in inches.
ScriptedPrintDialogs::Answer ScriptedPrintDialogs::margins(double left, double top, double right,
                                                           double bottom,
                                                           QPageLayout::Orientation orientation) {
    return [=](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(orientation);
        printer.setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Inch);
        return true;
    };
}

} // namespace ovalune::app
