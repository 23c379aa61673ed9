#pragma once
// Compare Scenarios: two to four plans side by side, their net-worth lines on one chart and their key
// figures in a table; Run analyses every plan alike (one mode, number of runs and seed, accounts of one
// name drawing the same rates) on a worker thread, as `ovalune-cli compare` does, and the table is the
// core's, so both show the same figures for the same files.

#include "app/qt/background_run.h"
#include "core/analysis/compare_table.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace ovalune::app {

class CurvesView;
class Shell;

class CompareWindow : public QDialog {
    Q_OBJECT
public:
    // Starts with the scenario open in the main window.
    explicit CompareWindow(Shell& shell, QWidget* parent = nullptr);
    ~CompareWindow() override;

    // Asks for a scenario file and adds it; false when none was chosen or it could not be projected.
    bool addScenario();
    bool addScenarioFile(const std::string& path);
    void removeSelected();

    // Analyses every plan with the settings of the top row; false (having said why) when a setting is
    // refused or a run is going on. The end is told by comparisonEnded().
    bool run();
    void cancel();
    bool running() const { return background_.running(); }
    // The settings of the top row; nothing (said through the prompt) when the seed is no whole number.
    std::optional<CompareSettings> settings();

    struct Entry {
        QString name;     // the file name shown as the column heading and the legend
        std::string path; // empty for a scenario never saved
        Scenario scenario;
        ComparedPlan plan; // analysed by the last run, or only projected
        std::vector<float> ages, net_worth; // by recorded age, each year's own dollars
    };
    const std::vector<Entry>& entries() const { return entries_; }

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        CurvesView* chart = nullptr;
        QTableWidget* figuresTable = nullptr;
        QTabWidget* tabs = nullptr;
        QComboBox* modeBox = nullptr;
        QSpinBox* runsBox = nullptr;
        QLineEdit* seedEdit = nullptr;
        QCheckBox* todaysBox = nullptr;
        QCheckBox* solveBox = nullptr;
        QDoubleSpinBox* targetBox = nullptr;
        QPushButton* runButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QProgressBar* progressBar = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* removeButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }

signals:
    void comparisonEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool addProjected(Scenario s, const QString& name, const std::string& path);
    void fill();
    void fitColumns();
    void comparisonDone(BackgroundRun<std::vector<ComparedPlan>>::Outcome outcome);
    void say(const QString& text, bool withShare = false);
    void setRunning(bool on);

    Shell& shell_;
    std::vector<Entry> entries_;
    CompareSettings shown_; // the settings the figures shown were made with
    Widgets ui_;

    CompareSettings running_; // the settings of the run going on
    // Last: it stops its worker, which reads the members above, before they go.
    BackgroundRun<std::vector<ComparedPlan>> background_;
};

} // namespace ovalune::app
