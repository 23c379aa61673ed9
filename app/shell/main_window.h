#pragma once

#include "core/model/scenario.h"
#include "core/model/scenario_file.h"

#include <QMainWindow>

#include <filesystem>

class QApplication;
class QLabel;

namespace ovalune::app {

// Where the program keeps its working files: --workdir DIR, else the per-user data directory.
std::filesystem::path chooseWorkingDirectory(const QStringList& arguments);

// Puts the example scenarios into the working directory (never over a file already there).
void copyExamples(const std::filesystem::path& workdir);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(std::filesystem::path workdir, QWidget* parent = nullptr);

    // Start-up: the start file, the examples on a first start, the last scenario.
    void startUp();
    const Scenario& scenario() const { return scenario_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showScenario();

    std::filesystem::path workdir_;
    Scenario scenario_;
    StartFile startFile_;
    QLabel* label_ = nullptr;
};

int runProgram(QApplication& app);

} // namespace ovalune::app
