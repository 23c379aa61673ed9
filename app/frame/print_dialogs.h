#pragma once
// The platform's print and page setup dialogs behind an interface, so tests script the answers (a PDF
// file as the printer, a page range, Cancel) and never open a real dialog.

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace ovalune::app {

class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // The print dialog offering pages 1..pageCount: printer, range, copies, collate and orientation are
    // chosen on `printer`. `fileName` is the file it proposes for printing to a file when the printer
    // names none yet. False when the user cancelled.
    virtual bool choosePrinter(QPrinter& printer, int pageCount, const QString& fileName,
                               QWidget* parent) = 0;
    // The page setup dialog: paper, orientation and margins on `printer`. False when cancelled.
    virtual bool pageSetup(QPrinter& printer, QWidget* parent) = 0;
};

class QtPrintDialogs : public PrintDialogs {
public:
    bool choosePrinter(QPrinter& printer, int pageCount, const QString& fileName, QWidget* parent) override;
    bool pageSetup(QPrinter& printer, QWidget* parent) override;
};

// Answers each dialog with the next scripted answer (an answer returns false for Cancel), then Cancel.
class ScriptedPrintDialogs : public PrintDialogs {
public:
    using Answer = std::function<bool(QPrinter&)>;
    bool choosePrinter(QPrinter& printer, int pageCount, const QString& fileName, QWidget*) override {
        offeredPages.push_back(pageCount);
        proposedFiles.push_back(fileName);
        return next(printAnswers, printer);
    }
    bool pageSetup(QPrinter& printer, QWidget*) override {
        ++pageSetups;
        return next(setupAnswers, printer);
    }

    // A print dialog answered with the file `pdf` as the printer; `from`..`to` a page range (0: all).
    static Answer toPdf(const QString& pdf, int from = 0, int to = 0, int copies = 1, bool collate = true);
    // A page setup answered with these margins in inches (left, top, right, bottom).
    static Answer margins(double left, double top, double right, double bottom,
                          QPageLayout::Orientation orientation = QPageLayout::Portrait);

    std::vector<Answer> printAnswers;
    std::vector<Answer> setupAnswers;
    std::vector<int> offeredPages; // the page count of every print dialog shown
    QStringList proposedFiles;     // the file each of them proposed
    int pageSetups = 0;

private:
    static bool next(std::vector<Answer>& answers, QPrinter& printer) {
        if (answers.empty())
            return false;
        const Answer a = answers.front();
        answers.erase(answers.begin());
        return a(printer);
    }
};

} // namespace ovalune::app
