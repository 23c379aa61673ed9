// Replacing a file is asked about once: the save dialog asks nothing of its own, and every command that
// writes a file the user named asks the program's question, whose No leaves the file as it was.
#include "app/graphs/chart_widget.h"
#include "app/graphs/graph_pane.h"
#include "app/printing/print_commands.h"
#include "app/qt/file_chooser.h"
#include "app/frame/commands.h"
#include "app/frame/help_window.h"
#include "app/window/main_window.h"
#include "test_shell.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace ovalune;
using namespace ovalune::app;

namespace {

struct Fixture {
    Fixture() : window(std::filesystem::path(dir.path().toStdString()), {}, &prompt, &files) {
        window.startUp();
        window.resize(1000, 700);
        files.names << dir.filePath("EXAMPLE3.RET");
        window.dispatch(cmd::Open);
        // Clearing here drops the messages and questions from start-up and from opening
        // EXAMPLE3.RET, so each test sees only the prompts its own commands raise.
        prompt.calls.clear();
    }
    // Selects the net-worth tab and returns that pane's chart, or null when the current pane is
    // not a graph pane.
    ChartWidget* netWorthChart() {
        window.selectTab(TabNetWorth);
        auto* pane = qobject_cast<GraphTabPane*>(window.currentPane());
        return pane ? pane->chart() : nullptr;
    }
    // Keeps only the recorded calls that were questions, in the order they were asked, dropping
    // plain messages.
    std::vector<RecordingPrompt::Call> questions() const {
        std::vector<RecordingPrompt::Call> out;
        for (const auto& c : prompt.calls)
            if (c.is_question)
                out.push_back(c);
        return out;
    }

    // Members are built in declaration order, and the window's constructor uses dir's path and the
    // addresses of prompt and files, so these three must stay declared before window.
    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window;
};

// An unopenable file reads as an empty array, so a missing file and an empty one look the same;
// the Yes check below rejects both.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using Save = std::function<void(Fixture&)>;

} // namespace

// Registering the std::function type lets a whole save action sit in a QTest data column and be
// taken out with QFETCH.
Q_DECLARE_METATYPE(Save)

class TestFileChooser : public QObject {
    Q_OBJECT
private slots:
    // Drives the real QtFileChooser over a real QFileDialog onto a file that already exists; the
    // chooser must return that path with no message box shown.
    void theSaveDialogAsksNothingOfItsOwn() {
        QTemporaryDir dir;
        const QString existing = dir.filePath("plan.RET");
        QVERIFY(QFile(existing).open(QIODevice::WriteOnly));
        int boxes = 0;
        // A question of the dialog's own would come as a message box: counted and answered Yes.
        OnModalOf<QMessageBox> replace([&](QMessageBox* box) {
            ++boxes;
            box->button(QMessageBox::Yes)->click();
        });
        // Selects the existing file and accepts through the slot, as pressing the dialog's save
        // button would.
        OnModalOf<QFileDialog> choose([&](QFileDialog* d) {
            d->selectFile(existing);
            QMetaObject::invokeMethod(d, "accept");
        });
        QtFileChooser chooser;
        const QString chosen =
            chooser.saveFile(nullptr, "Save Scenario With a New Name", {"All Files (*)"}, dir.path());
        // Without this the zero count below could pass because no dialog was ever shown.
        QVERIFY(choose.acted());
        QCOMPARE(chosen, existing);
        QCOMPARE(boxes, 0);
    }

    // Each row gives the file to replace, the expected question text after its path, how many
    // questions come before the file is chosen, and the action that saves.
    void everySaveAsksOnceBeforeReplacingAFile_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("question"); // after the path
        QTest::addColumn<int>("asksBefore");   // questions the command asks before choosing the file
        QTest::addColumn<Save>("save");
        // Wraps a command id as a save action that only dispatches that command to the fixture's
        // window.
        const auto command = [](int id) { return Save([id](Fixture& f) { f.window.dispatch(id); }); };
        QTest::newRow("Save As") << "copy.RET"
                                 << " exits - Overwrite anyway?" << 0 << command(cmd::SaveAs);
        QTest::newRow("Save Accounts") << "plan.ACC"
                                       << " exists - Overwrite anyway?" << 0 << command(cmd::SaveAccounts);
        QTest::newRow("Export tab-delimited")
            << "plan.KVE"
            << " exits - Overwrite anyway?" << 0 << command(cmd::ExportTabFile);
        QTest::newRow("Export comma-delimited")
            << "plan.CSV"
            << " exits - Overwrite anyway?" << 0 << command(cmd::ExportCsvFile);
        QTest::newRow("Save Graphs") << "plan.KVP"
                                     << " exists - Overwrite anyway?" << 0 << command(cmd::SaveGraphs);
        QTest::newRow("Save Results") << "plan.sch"
                                      << " exists - Overwrite anyway?" << 0 << command(cmd::Run);
        QTest::newRow("results Save as PDF")
            << "plan.pdf"
            << " exists - Overwrite anyway?" << 0
            << Save([](Fixture& f) { saveResultsAsPdf(f.window, &f.window); });
        QTest::newRow("graph Export as PNG")
            << "chart.png"
            << " exists - Overwrite anyway?" << 0
            << Save([](Fixture& f) { f.netWorthChart()->exportImage(false); });
        QTest::newRow("graph Export as SVG")
            << "chart.svg"
            << " exists - Overwrite anyway?" << 0
            << Save([](Fixture& f) { f.netWorthChart()->exportImage(true); });
        QTest::newRow("graph Export as PDF")
            << "chart.pdf"
            << " exists - Overwrite anyway?" << 0 << Save([](Fixture& f) { f.netWorthChart()->exportPdf(); });
        // This is the only row that asks a question before choosing the file, so asksBefore is 1;
        // the URL opener given just returns true.
        QTest::newRow("Manual (PDF)")
            << "manual.pdf"
            << " exists - Overwrite anyway?" << 1 << Save([](Fixture& f) {
                   offerManualPdf(&f.window, f.prompt, f.files, [](const QUrl&) { return true; });
               });
    }

    void everySaveAsksOnceBeforeReplacingAFile() {
        QFETCH(QString, target);
        QFETCH(QString, question);
        QFETCH(int, asksBefore);
        QFETCH(Save, save);
        Fixture f;
        const QString path = f.dir.filePath(target);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("kept");
        }
        const std::string asked = path.toStdString() + question.toStdString();
        // No runs first so the untouched "kept" can be checked; the Yes pass then reuses the same
        // fixture and file.
        for (const Answer answer : {Answer::No, Answer::Yes}) {
            f.prompt.calls.clear();
            // Earlier questions are answered Yes so the command reaches the file chooser; the last
            // queued answer goes to the replace question.
            for (int i = 0; i < asksBefore; ++i)
                f.prompt.setNextAnswer(Answer::Yes);
            f.prompt.setNextAnswer(answer);
            f.files.names << path;
            save(f);
            const auto questions = f.questions();
            // The replace question must be the only extra one and must come last; for the Manual
            // row that means two questions, the second being the replace question.
            QCOMPARE(questions.size(), std::size_t(asksBefore + 1));
            QCOMPARE(questions.back().text, asked);
            QCOMPARE(questions.back().caption, std::string("FILE WARNING"));
            QVERIFY(questions.back().buttons == Buttons::YesNo);
            if (answer == Answer::No)
                QCOMPARE(contentOf(path), QByteArray("kept"));
            else
                QVERIFY2(contentOf(path) != "kept" && !contentOf(path).isEmpty(), qPrintable(target));
        }
    }
};

QTEST_MAIN(TestFileChooser)
#include "test_file_chooser.moc"
