#include "app/shell/main_window.h"

#include "app/qt/qt_prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>

namespace ovalune::app {

std::filesystem::path chooseWorkingDirectory(const QStringList& arguments) {
    const int i = arguments.indexOf("--workdir");
    QString dir = i >= 0 && i + 1 < arguments.size()
                      ? arguments[i + 1]
                      : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return std::filesystem::path(QDir(dir).absolutePath().toStdString());
}

void copyExamples(const std::filesystem::path& workdir) {
    for (int n = 1; n <= 6; ++n) {
        const QString name = QString("EXAMPLE%1.RET").arg(n);
        const QString target = QString::fromStdString((workdir / name.toStdString()).string());
        if (!QFile::exists(target))
            QFile::copy(":/examples/" + name, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

MainWindow::MainWindow(std::filesystem::path workdir, QWidget* parent)
    : QMainWindow(parent), workdir_(std::move(workdir)) {
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    setCentralWidget(label_);
    resize(800, 600);
}

void MainWindow::startUp() {
    QtPrompt prompt(this);
    if (read_start_file(startFile_, workdir_) == 0) {
        copyExamples(workdir_);
        write_start_file(startFile_, "", 1, workdir_);
    }
    std::filesystem::path name = startFile_.startup_name;
    if (name.is_relative())
        name = workdir_ / name;
    if (startFile_.startup_name.empty() || !read_scenario(scenario_, name, prompt))
        new_scenario(scenario_, startFile_, workdir_, prompt);
    scenario_.recompute_summary();
    showScenario();
}

void MainWindow::showScenario() {
    const QString file = QString::fromStdString(std::filesystem::path(scenario_.scenarioPath).filename().string());
    setWindowTitle(QString("Ovalune -- Pro - %1").arg(file));
    label_->setText(QString("<h2>%1</h2><p>%2 events, %3 accounts</p>")
                        .arg(file.toHtmlEscaped())
                        .arg(scenario_.event_count)
                        .arg(scenario_.accountCount()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QtPrompt prompt(this);
    if (ask_to_save(scenario_, prompt) == Answer::Cancel) {
        event->ignore();
        return;
    }
    write_start_file(startFile_, scenario_.scenarioPath, 0, workdir_);
    event->accept();
}

int runProgram(QApplication& app) {
    app.setApplicationName("Ovalune");
    MainWindow w(chooseWorkingDirectory(app.arguments()));
    w.startUp();
    w.show();
    return app.exec();
}

} // namespace ovalune::app
