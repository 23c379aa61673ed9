// Printing as the user meets it: the reports window, Print Selected Age, Print Results and Save as PDF
// through the print service with scripted dialogs (a PDF file stands in for the printer), page setup.
#include "app/printing/print_commands.h"
#include "app/frame/print_service.h"
#include "app/printing/reports_window.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "core/model/scenario_file.h"
#include "core/output/report.h"
#include "test_shell.h"
#include "../core/full_disk.h"

#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace ovalune;
using namespace ovalune::app;

namespace {

struct Fixture {
    explicit Fixture(const char* example = "EXAMPLE3.RET")
        : window(std::filesystem::path(dir.path().toStdString()), {}, &prompt, &files) {
        window.startUp();
        window.printing().setDialogs(&dialogs);
        files.names << dir.filePath(example);
        window.dispatch(cmd::Open);
        prompt.calls.clear();
    }
    QString file(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    ScriptedPrintDialogs dialogs;
    MainWindow window;
};

// The text of a PDF, page by page as pdftotext lays it out; empty when the tool is missing.
QString pdfText(const QString& pdf, const QStringList& extra = {}) {
    QProcess p;
    p.start("pdftotext", QStringList{"-layout"} + extra + QStringList{pdf, "-"});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool havePdfToText() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// The left edge, in points, of the first word `word` on page `page` of a PDF.
double wordLeft(const QString& pdf, int page, const QString& word) {
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(20000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re("<word xMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(word) +
                                "</word>");
    const auto m = re.match(html);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void columnWidthsFillOrScroll();
    void reportsWindowListsTheScreenPage();
    void reportFiguresAreNeverCut();
    void printSelectedAgePrintsThatAgesBreakdown();
    void cancelInThePrintDialogChangesNothing();
    void printingToAFileProposesOneBesideTheScenario();
    void cancelWhilePrintingLeavesNoFile_data();
    void cancelWhilePrintingLeavesNoFile();
    void pageSetupMarginsMoveTheText();
    void printCommandsAreEnabled();
    void printCurrentGraphPrintsTheTabsGraphOrTheSummaryPage();
    void aScenarioKeepsItsMarginsAndStylingThroughASave();
    void aFullDiskGivesAFileErrorAndNoEmptyReport();
    void withTodaysDollarsEachReportSaysWhatItsFiguresAre();
};

void TestPrinting::columnWidthsFillOrScroll() {
    struct Case {
        std::vector<int> titles, samples;
        int available;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Each column is the wider of title and sample; a few columns share the width in proportion.
        {{40, 90}, {50, 60}, 280, {100, 180}},
        {{10, 10, 10}, {20, 20, 20}, 61, {20, 20, 21}},
        // Eight columns keep their measured widths and the list scrolls.
        {{5, 5, 5, 5, 5, 5, 5, 5}, {9, 9, 9, 9, 9, 9, 9, 30}, 1000, {9, 9, 9, 9, 9, 9, 9, 30}},
    };
    for (const Case& c : cases)
        QCOMPARE(reportColumnWidths(c.titles, c.samples, c.available), c.expected);
}

void TestPrinting::reportsWindowListsTheScreenPage() {
    Fixture f;
    ScreenPage expected;
    bool seen = false;
    OnModalOf<ReportsWindow> act([&](ReportsWindow* w) {
        seen = true;
        QVERIFY(readScreenPage(f.window.workdir(), f.prompt, expected));
        QCOMPARE(w->windowTitle(), QString("Accounts/Incoming/Outgoing Report"));
        QTableWidget* list = w->widgets().list;
        QCOMPARE(list->columnCount(), static_cast<int>(expected.titles.size()));
        QCOMPARE(list->rowCount(), static_cast<int>(expected.rows.size()));
        QVERIFY(list->rowCount() > 2);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QString("Age"));
        QCOMPARE(list->horizontalHeaderItem(list->columnCount() - 1)->text(), QString("Total"));
        QCOMPARE(list->item(1, 0)->text(), QString::fromLatin1(expected.rows[1][0].c_str()));
        QVERIFY(list->item(1, 0)->text().endsWith("-O"));
        QVERIFY(list->item(0, 0)->textAlignment() & Qt::AlignLeft);
        QVERIFY(list->item(0, 1)->textAlignment() & Qt::AlignRight);
        QVERIFY(list->alternatingRowColors());
        QVERIFY(w->widgets().printSelectedAgeButton->isVisibleTo(w));
        QVERIFY(!w->widgets().printSelectedAgeButton->isEnabled());
        QVERIFY(!w->widgets().selectedAgeEdit->isEnabled());
        list->setCurrentCell(1, 2);
        QCOMPARE(w->widgets().selectedAgeEdit->text(), list->item(1, 0)->text());
        QVERIFY(w->widgets().printSelectedAgeButton->isEnabled());
        w->accept();
    });
    f.window.dispatch(cmd::AccountsInOutReport);
    QVERIFY(seen);
    QVERIFY(f.prompt.calls.empty());

    // Other reports have no selected age to print, but show the age of the selected row.
    OnModalOf<ReportsWindow> other([&](ReportsWindow* w) {
        QCOMPARE(w->windowTitle(), QString("Net Worth Report"));
        QVERIFY(!w->widgets().printSelectedAgeButton->isVisibleTo(w));
        QVERIFY(w->widgets().selectedAgeEdit->isVisibleTo(w));
        w->widgets().list->setCurrentCell(2, 1);
        QCOMPARE(w->widgets().selectedAgeEdit->text(), w->widgets().list->item(2, 0)->text());
        QCOMPARE(w->widgets().list->horizontalHeaderItem(1)->text(), QString("Net Worth"));
        w->accept();
    });
    f.window.dispatch(cmd::NetWorthReport);
    QVERIFY(other.acted());
}

// A net worth in the tens of millions (EXAMPLE2 ends above $32,000,000) is shown whole, not elided, in
// every report, and each cell is the report's figure.
void TestPrinting::reportFiguresAreNeverCut() {
    Fixture f("EXAMPLE2.RET");
    for (int command : {int(cmd::NetWorthReport), int(cmd::AccountReport), int(cmd::AccountsInOutReport)}) {
        QStringList cut;
        int rows = 0;
        OnModalOf<ReportsWindow> act([&](ReportsWindow* w) {
            QTableWidget* list = w->widgets().list;
            const QFontMetrics fm(list->font());
            ScreenPage page;
            QVERIFY(readScreenPage(f.window.workdir(), f.prompt, page));
            rows = list->rowCount();
            for (int r = 0; r < list->rowCount(); ++r)
                for (int c = 0; c < list->columnCount(); ++c) {
                    const QString text = list->item(r, c) ? list->item(r, c)->text() : QString();
                    // The figure the report computed, only without its padding blanks.
                    const auto& cells = page.rows.at(static_cast<std::size_t>(r));
                    const QString computed = static_cast<std::size_t>(c) < cells.size()
                                                 ? QString::fromLatin1(cells[static_cast<std::size_t>(c)].c_str())
                                                 : QString();
                    if (text != (c == 0 ? computed : computed.trimmed()))
                        cut << QString("%1: \"%2\" shown as \"%3\"").arg(w->windowTitle(), computed, text);
                    if (fm.horizontalAdvance(text) + 6 > list->columnWidth(c))
                        cut << QString("%1: \"%2\" in a column %3 px wide").arg(w->windowTitle(), text).arg(list->columnWidth(c));
                }
            w->accept();
        });
        f.window.dispatch(command);
        QVERIFY(act.acted());
        QVERIFY(rows > 2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 5).join('\n')));
    }
    QVERIFY(f.prompt.calls.empty());
}

void TestPrinting::printSelectedAgePrintsThatAgesBreakdown() {
    if (!havePdfToText())
        QSKIP("pdftotext is not installed");
    Fixture f;
    const QString pdf = f.file("age.pdf");
    QString selected;
    OnModalOf<ReportsWindow> act([&](ReportsWindow* w) {
        // The first outgoing row of an age after the first, so the age is not simply the start.
        QTableWidget* list = w->widgets().list;
        const int row = 3;
        QVERIFY(list->item(row, 0)->text().endsWith("-O"));
        list->setCurrentCell(row, 0);
        selected = w->selectedText();
        f.dialogs.printAnswers.push_back(ScriptedPrintDialogs::toPdf(pdf));
        w->widgets().printSelectedAgeButton->click();
        w->accept();
    });
    f.window.dispatch(cmd::AccountsInOutReport);
    QVERIFY(act.acted());
    QVERIFY(f.prompt.calls.empty());
    QCOMPARE(f.dialogs.offeredPages, std::vector<int>{2});
    QVERIFY(QFile::exists(pdf));
    const int age = selectedAgeOf(selected.toStdString());
    QVERIFY(age > 0);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QString("Accounts Outgoing Report -- Age %1").arg(age)), qPrintable(text));
    QVERIFY(text.contains("Accounts"));
    QVERIFY(text.contains("Outgoing"));
    QVERIFY(text.contains("Sub Total --"));
    QVERIFY(text.contains(QRegularExpression("Total\\s+-?[0-9]+\\.[0-9]{2}")));
    QVERIFY(!text.contains("Accounts Incoming Report"));
}

void TestPrinting::printingToAFileProposesOneBesideTheScenario() {
    Fixture f;
    const QString proposed = f.file("EXAMPLE3.pdf");
    f.window.dispatch(cmd::PrintResults); // the print dialog, cancelled
    f.window.dispatch(cmd::PrinterSetup);
    f.files.names << QString();
    saveResultsAsPdf(f.window, &f.window); // the file dialog, cancelled
    QCOMPARE(f.dialogs.proposedFiles, QStringList({proposed, proposed}));
    QCOMPARE(f.files.dirs.last(), proposed);

    // The platform's dialog shows it in its file field, where it would otherwise show a directory.
    QPrinter printer;
    QString shown;
    OnModalOf<QPrintDialog> look([&](QPrintDialog* d) {
        if (auto* field = d->findChild<QLineEdit*>("filename"))
            shown = field->text();
        d->reject();
    });
    QtPrintDialogs platform;
    QVERIFY(!platform.choosePrinter(printer, 3, proposed, &f.window));
    QVERIFY(look.acted());
    QCOMPARE(shown, proposed);
}

void TestPrinting::cancelInThePrintDialogChangesNothing() {
    Fixture f;
    Scenario& s = f.window.scenario();
    f.window.dispatch(cmd::PrintResults); // one print run sorts the events as every run does
    f.prompt.calls.clear();
    f.dialogs.offeredPages.clear();
    const std::vector<uint8_t> before = encodeScenarioFile(s);
    const bool modified = s.scenarioModified;
    const std::vector<std::string> listed = f.window.schedule().lines();

    f.window.dispatch(cmd::PrintResults);
    f.window.dispatch(cmd::PageSetup);
    f.window.dispatch(cmd::PrinterSetup);

    QCOMPARE(f.dialogs.offeredPages.size(), std::size_t(2)); // Print Results, then Printer Setup
    QVERIFY(f.dialogs.offeredPages[0] > 1);
    QCOMPARE(f.dialogs.offeredPages[1], 1);
    QCOMPARE(f.dialogs.pageSetups, 1);
    QVERIFY(f.prompt.calls.empty());
    QVERIFY(encodeScenarioFile(s) == before);
    QCOMPARE(s.scenarioModified, modified);
    QVERIFY(!f.window.printing().printing());
    QVERIFY(!f.window.guard());
    QCOMPARE(f.window.schedule().lines().size(), listed.size());
}

void TestPrinting::cancelWhilePrintingLeavesNoFile_data() {
    QTest::addColumn<bool>("toPrinter");
    QTest::newRow("printer writing a file") << true;
    QTest::newRow("Save as PDF") << false;
}

void TestPrinting::cancelWhilePrintingLeavesNoFile() {
    QFETCH(bool, toPrinter);
    Fixture f;
    const QString pdf = f.file("results.pdf");
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older printout");
    }
    std::vector<int> sheets;
    QString label;
    f.window.printing().afterSheet = [&](int done) {
        sheets.push_back(done);
        QDialog* d = f.window.printing().cancelDialog();
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QString("Printing"));
        label = d->findChild<QLabel*>("page")->text();
        if (done == 2)
            d->findChild<QPushButton*>("cancel")->click();
    };
    if (toPrinter) {
        f.dialogs.printAnswers.push_back(ScriptedPrintDialogs::toPdf(pdf));
        f.window.dispatch(cmd::PrintResults);
    } else {
        f.files.names << pdf;
        f.prompt.setNextAnswer(Answer::Yes); // to replacing the older printout
        saveResultsAsPdf(f.window, &f.window);
    }
    // Stopped before the third sheet: the title page and page 1 were drawn, nothing after.
    QCOMPARE(sheets, (std::vector<int>{1, 2}));
    // The label named the sheet being drawn when Cancel came: page 1 (after the title page).
    QVERIFY2(label.startsWith("   Now printing Page 1 of "), qPrintable(label));
    // Save as PDF asked first whether to replace the older printout; the print dialog's own field
    // asks that in the dialog.
    QCOMPARE(f.prompt.calls.size(), std::size_t(toPrinter ? 1 : 2));
    if (!toPrinter)
        QCOMPARE(f.prompt.calls[0].text, pdf.toStdString() + " exists - Overwrite anyway?");
    QCOMPARE(f.prompt.calls.back().text, std::string("Cannot print page!"));
    QCOMPARE(f.prompt.calls.back().caption, std::string("Print Error"));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an older printout"));
    QCOMPARE(QDir(f.dir.path()).entryList({"results.pdf*", ".results.pdf*"}, QDir::Files | QDir::Hidden),
             QStringList{"results.pdf"});
    QVERIFY(!f.window.printing().printing());
    QVERIFY(!f.window.printing().cancelDialog());
}

void TestPrinting::pageSetupMarginsMoveTheText() {
    if (!havePdfToText())
        QSKIP("pdftotext is not installed");
    Fixture f;
    Scenario& s = f.window.scenario();
    QVERIFY(!s.scenarioModified);
    const QString narrow = f.file("narrow.pdf"), wide = f.file("wide.pdf");
    f.dialogs.printAnswers.push_back(ScriptedPrintDialogs::toPdf(narrow));
    f.window.dispatch(cmd::PrintResults);
    QVERIFY(!s.scenarioModified);

    f.dialogs.setupAnswers.push_back(ScriptedPrintDialogs::margins(2.0, 1.5, 0.75, 1.25));
    f.window.dispatch(cmd::PageSetup);
    QCOMPARE(s.layout.margins, (std::array<int32_t, 4>{2000, 1500, 750, 1250}));
    QCOMPARE(s.layout.page_setup_default, 0);
    QVERIFY(s.scenarioModified);
    // They are in the scenario's stored bytes: saved and read back they come again.
    Scenario back;
    RecordingPrompt quiet;
    QVERIFY(decodeScenarioFile(encodeScenarioFile(s), "back.ret", back, quiet));
    QCOMPARE(back.layout.margins, s.layout.margins);

    f.dialogs.printAnswers.push_back(ScriptedPrintDialogs::toPdf(wide));
    f.window.dispatch(cmd::PrintResults);
    QVERIFY(f.prompt.calls.empty());
    // The heading's "File:" line starts at the left margin: one inch further right is 72 points.
    const double a = wordLeft(narrow, 2, "File:"), b = wordLeft(wide, 2, "File:");
    QVERIFY2(a > 0 && b > 0, qPrintable(QString("%1 %2").arg(a).arg(b)));
    QVERIFY2(std::abs((b - a) - 72.0) < 4.0, qPrintable(QString("%1 -> %2").arg(a).arg(b)));
}

void TestPrinting::printCommandsAreEnabled() {
    Fixture f;
    for (const int c : {int(cmd::PrintResults), int(cmd::PageSetup), int(cmd::PrinterSetup),
                        int(cmd::NetWorthReport), int(cmd::AccountsInOutReport)})
        QVERIFY2(f.window.action(c)->isEnabled(), qPrintable(QString::number(c)));
    // Print Current Graph only where a graph shows.
    f.window.selectTab(TabResults);
    QVERIFY(!f.window.action(cmd::PrintCurrentGraph)->isEnabled());
    f.window.selectTab(TabNetWorth);
    QVERIFY(f.window.action(cmd::PrintCurrentGraph)->isEnabled());
}

void TestPrinting::printCurrentGraphPrintsTheTabsGraphOrTheSummaryPage() {
    if (!havePdfToText())
        QSKIP("pdftotext is not installed");
    Fixture f;
    struct Case {
        int tab;
        QStringList shows;    // on the printed page
        const char* notShown; // a caption of the other printout
    };
    const Case cases[] = {{TabNetWorth, {"NET WORTH"}, "Summary"},
                          {TabWelcome, {"Summary", "NET WORTH", "INCOMING / OUTGOING", "OUTGOING"}, "no such text"}};
    for (const Case& c : cases) {
        f.window.selectTab(c.tab);
        const QString pdf = f.file(QString("graph%1.pdf").arg(c.tab).toUtf8().constData());
        f.dialogs.printAnswers.push_back(ScriptedPrintDialogs::toPdf(pdf));
        f.window.dispatch(cmd::PrintCurrentGraph);
        QVERIFY2(f.prompt.calls.empty(), f.prompt.calls.empty() ? "" : f.prompt.calls[0].text.c_str());
        QVERIFY(!f.dialogs.offeredPages.empty());
        QCOMPARE(f.dialogs.offeredPages.back(), 1);
        const QString text = pdfText(pdf);
        QProcess info;
        info.start("pdfinfo", {pdf});
        info.waitForFinished(20000);
        const QString pages = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(pages.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(pages));
        for (const QString& shown : c.shows)
            QVERIFY2(text.contains(shown), qPrintable(shown + ": " + text));
        QVERIFY(!text.contains(c.notShown));
        QVERIFY(text.contains("$")); // the value axis
    }
}

void TestPrinting::aScenarioKeepsItsMarginsAndStylingThroughASave() {
    // A scenario saved with its own page setup and report styling, opened by a program whose own
    // settings differ, is saved again: what it brought must be what it keeps.
    Fixture f;
    Scenario s = f.window.scenario();
    s.layout.margins = {1500, 750, 1250, 500};
    s.layout.page_setup_default = 0;
    s.layout.banding_reports = 1;
    s.layout.report_boxing = 1;
    const std::string path = f.file("styled.RET").toStdString();
    QVERIFY(save_scenario_as(s, path, f.prompt));
    f.files.names << QString::fromStdString(path);
    f.window.dispatch(cmd::Open);
    QCOMPARE(f.window.printing().margins(), (std::array<int32_t, 4>{1500, 750, 1250, 500}));
    QVERIFY(f.window.printing().job(1).banding);
    QVERIFY(f.window.printing().job(1).boxing);
    f.window.dispatch(cmd::Save);
    Scenario back;
    QVERIFY(read_scenario(back, path, f.prompt));
    QCOMPARE(back.layout.margins, (std::array<int32_t, 4>{1500, 750, 1250, 500}));
    QCOMPARE(back.layout.banding_reports, 1);
    QCOMPARE(back.layout.report_boxing, 1);
}

// On a full disk the Net Worth report names the file it could not write and opens no empty window. The
// window runs in a child process, which alone sees the disk full.
void TestPrinting::aFullDiskGivesAFileErrorAndNoEmptyReport() {
    Fixture f("EXAMPLE2.RET");
    const std::filesystem::path work = f.window.workdir();
    qInfo("%s", test::describe(test::fullDiskHere()));
    const test::ChildResult r = test::inChild([&] { return test::makeFull(work); }, [&] {
        f.window.scenario().resultsStale = true; // projected again first, as after any edit
        OnModalOf<ReportsWindow> shown([](ReportsWindow* w) { w->accept(); });
        f.window.dispatch(cmd::NetWorthReport);
        std::string text;
        for (const auto& c : f.prompt.calls)
            text += c.caption + ": " + c.text + "\n";
        return std::make_pair(shown.acted() ? 1 : 0, text);
    });
    QVERIFY2(r.finished, "the report hung");
    QVERIFY2(r.code != 125, "the full disk could not be made");
    QVERIFY2(r.code == 0, "a report window opened");
    const std::string expected =
        "FILE ERROR: Cannot write " + (work / "bigfile.tmp").string() + ": " + test::fullDiskReason() + ".";
    QVERIFY2(r.text.find(expected) != std::string::npos, r.text.c_str());
    qInfo("%s", r.text.c_str());
}

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"

// With the switch on, the Net Worth report is in today's dollars and the others in each year's own; the
// window and the printout both say which, and the switch off leaves the window as it always was.
void TestPrinting::withTodaysDollarsEachReportSaysWhatItsFiguresAre() {
    Fixture f;
    const std::string age = std::to_string(wholeYears(f.window.scenario().header.start_age));
    struct Case {
        int report;
        bool todays;
        QString line;
    };
    const Case cases[] = {
        {cmd::NetWorthReport, false, ""},
        {cmd::NetWorthReport, true, QString::fromStdString("In today's dollars (age " + age + ")")},
        {cmd::IncomingReport, true, "In each year's own dollars"},
    };
    for (const Case& c : cases) {
        if (f.window.session().dollars().todays() != c.todays)
            f.window.dispatch(cmd::TodaysDollars);
        const QString pdf = f.file("dollars.pdf");
        QStringList labels;
        OnModalOf<ReportsWindow> act([&](ReportsWindow* w) {
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->text().contains("dollars"))
                    labels << l->text();
            f.files.names << pdf;
            w->widgets().pdfButton->click();
            w->accept();
        });
        f.window.dispatch(c.report);
        QVERIFY(act.acted());
        QCOMPARE(labels, c.line.isEmpty() ? QStringList{} : QStringList{c.line});
        if (havePdfToText() && !c.line.isEmpty())
            QVERIFY2(pdfText(pdf).contains(c.line), qPrintable(c.line));
        QFile::remove(pdf);
    }
}
