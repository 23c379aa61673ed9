#pragma once
// What can the plan spend? The analysis window's panel for the spending solver: a target success rate,
// Solve with progress and Cancel on a worker thread, the answer in words, the success rate against the
// spending at every step the search made, and an offer to scale the plan's withdrawals by the answer,
// which the person may refuse.

#include "app/qt/background_run.h"
#include "core/analysis/spending_solver.h"

#include <QWidget>

#include <functional>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ovalune::app {

class Shell;

// The success rate (0..100 %) against the spending (share of the planned withdrawals): a line through the
// steps evaluated, a dot at each, the target across and the answer marked.
class SpendingCurveView : public QWidget {
    Q_OBJECT
public:
    explicit SpendingCurveView(QWidget* parent = nullptr);
    void setSolution(std::optional<SpendingSolution> s);
    const std::optional<SpendingSolution>& solution() const { return solution_; }
    QSize minimumSizeHint() const override { return {320, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SpendingSolution> solution_;
};

class SpendingPanel : public QWidget {
    Q_OBJECT
public:
    // `options`: the analysis settings of the window, or nothing when one is refused (and said so).
    SpendingPanel(Shell& shell, std::function<std::optional<AnalysisOptions>()> options, QWidget* parent = nullptr);
    ~SpendingPanel() override;

    bool solve();
    void cancel();
    bool running() const { return background_.running(); }
    // Asks, then scales the plan's withdrawals by the answer; false when refused or there is none.
    bool apply();

    const std::optional<SpendingSolution>& solution() const { return solution_; }
    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QDoubleSpinBox* targetBox = nullptr;
        QPushButton* solveButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* applyButton = nullptr;
        QProgressBar* progressBar = nullptr;
        QPlainTextEdit* answerText = nullptr;
        SpendingCurveView* curveView = nullptr;
    };
    const Widgets& widgets() const { return ui_; }

signals:
    void solveEnded();

private:
    void solveDone(BackgroundRun<SpendingSolution>::Outcome outcome);
    void setRunning(bool on);

    Shell& shell_;
    std::function<std::optional<AnalysisOptions>()> options_;
    Widgets ui_;
    std::optional<SpendingSolution> solution_;

    // Last: stopped before any member the search reads goes.
    BackgroundRun<SpendingSolution> background_;
};

} // namespace ovalune::app
