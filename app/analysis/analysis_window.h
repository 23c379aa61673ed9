#pragma once
// The plan analysis window: the scenario run many times with random rates or historical returns on a
// worker thread, with a progress bar and Cancel, then the success rate with its sampling error (or why
// there is none), the net-worth bands over the plan as it stands, the share of runs still funded by age,
// the ages at which money ran out and what ended the failing runs, the ending net worth, every start
// year, and any run opened on its own.

#include "app/qt/background_run.h"
#include "core/analysis/plan_analysis.h"
#include "core/analysis/returns_table.h"

#include <QDialog>

#include <filesystem>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace ovalune::app {

class SpendingPanel;
class HistogramView;
class PlotView;
class RunWindow;
class Shell;

class AnalysisWindow : public QDialog {
    Q_OBJECT
public:
    AnalysisWindow(Shell& shell, QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    // Starts the analysis of the scenario as it stands with the settings shown; false when a setting or
    // the returns file was refused (and said so).
    bool run();
    void cancel();
    bool running() const { return background_.running(); }
    // Writes the per-age percentiles through the file chooser.
    void exportCsv();
    // Writes the rates every run of the analysis shown grew each account by, through the file chooser:
    // the runs are made again from their seeds, with a progress dialog that can cancel.
    void exportRates();

    // Opens run `index` of the analysis shown as a projection of its own; nothing when none is shown.
    RunWindow* openRun(int index);

    // The settings as the window would pass them (without progress and cancel); nothing when one is
    // refused.
    std::optional<AnalysisOptions> options();

    // What is shown: set only by a finished analysis.
    const std::optional<AnalysisResult>& result() const { return result_; }

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QComboBox* modeBox = nullptr;
        QSpinBox* runsBox = nullptr;
        QLineEdit* seedEdit = nullptr;
        QSpinBox* threadsBox = nullptr;
        QTableWidget* classTable = nullptr;
        QCheckBox* inflationBox = nullptr;
        QCheckBox* todaysDollarsBox = nullptr;
        QLabel* sourceLabel = nullptr;
        QPushButton* runButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* exportButton = nullptr;
        QPushButton* ratesButton = nullptr;
        QProgressBar* progressBar = nullptr;
        QLabel* statusLabel = nullptr;
        QLabel* rateLabel = nullptr;
        QLabel* rateDetail = nullptr;
        QTabWidget* tabs = nullptr;
        QLabel* definitionLabel = nullptr;
        PlotView* bandsView = nullptr;
        PlotView* fundedView = nullptr;
        HistogramView* histogramView = nullptr;
        QTableWidget* causesTable = nullptr;
        QTableWidget* attributionTable = nullptr;
        QTableWidget* startYearsTable = nullptr;
        QPushButton* openWorstButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }
    SpendingPanel* spendingPanel() const { return spending_; }

signals:
    // An analysis ended: shown, cancelled or refused.
    void analysisEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The constructor's steps, in the order the window is made.
    void buildSettingRows(QVBoxLayout* layout);
    void buildHistoricalPanel();
    // The success rate, its explanation and the tabs, in an area that scrolls.
    QWidget* buildFigures();
    QWidget* buildFailuresTab();
    QWidget* buildRunsTab();
    void buildTabs(QWidget* failures, QWidget* runs);
    QHBoxLayout* buildButtonRow();
    void connectActions();

    // The file a CSV export goes to, or nothing when the person cancels the dialog.
    std::optional<std::filesystem::path> chooseCsvTarget(const QString& title);
    void fillClassTable();
    void modeChanged();
    void setRunning(bool on);
    void analysisDone(BackgroundRun<AnalysisResult>::Outcome outcome);
    void showResult(const AnalysisResult& r);
    void showCharts(const AnalysisResult& r);
    void showFailures(const AnalysisResult& r);
    void showRuns(const AnalysisResult& r);
    void keepFiguresWhole();
    void clearFigures();
    bool loadReturns();
    QString describe(const AnalysisResult& r) const;

    Shell& shell_;
    Widgets ui_;
    QWidget* historicalPanel_;
    SpendingPanel* spending_ = nullptr;
    QScrollArea* figuresArea_ = nullptr;
    QLabel* gaps_;
    QTableWidget* gapsTable_;
    QLabel* gapNote_;
    PlotView* endings_;
    QWidget* randomRuns_;
    QPushButton* openMedian_;
    QPushButton* openBest_;
    QSpinBox* runNumber_;
    QPushButton* openNumber_;
    QPushButton* openYear_;

    std::optional<ReturnsTable> returns_;
    std::optional<AnalysisResult> result_;
    // What the analysis shown was made of, for making its runs again.
    std::optional<Scenario> analysedScenario_;
    AnalysisOptions analysedOptions_;
    std::optional<ReturnsTable> analysedReturns_;
    QString analysedName_;

    // Last: stopped before any member the runs read goes.
    BackgroundRun<AnalysisResult> background_;
};

} // namespace ovalune::app
