#pragma once
// Compare Scenarios: two to four plans side by side, their net-worth lines on one chart and their key
// figures in a table, with the success rate of any analysis run on them in this session.

#include "core/analysis/key_figures.h"

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QPushButton;
class QSplitter;
class QTableWidget;

namespace ovalune::app {

class AnalysisLog;
class CurvesView;
class Shell;

inline constexpr int kMaxComparedScenarios = 4;

class CompareWindow : public QDialog {
    Q_OBJECT
public:
    // Starts with the scenario open in the main window.
    CompareWindow(Shell& shell, const AnalysisLog& log, QWidget* parent = nullptr);

    // Asks for a scenario file and adds it; false when none was chosen or it could not be projected.
    bool addScenario();
    bool addScenarioFile(const std::string& path);
    void removeSelected();
    // The success rates may have changed since the table was filled.
    void refresh();

    struct Entry {
        QString name;     // the file name shown as the column heading and the legend
        std::string path; // empty for a scenario never saved
        KeyFigures figures;
        std::vector<float> ages, net_worth; // by recorded age
    };
    const std::vector<Entry>& entries() const { return entries_; }

    CurvesView* chart() const { return chart_; }
    QTableWidget* figuresTable() const { return table_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }

private:
    bool addProjected(Scenario s, const QString& name, const std::string& path);
    void fill();

    Shell& shell_;
    const AnalysisLog& log_;
    std::vector<Entry> entries_;
    CurvesView* chart_;
    QTableWidget* table_;
    QSplitter* split_;
    QPushButton* add_;
    QPushButton* remove_;
};

} // namespace ovalune::app
