#pragma once
// "Mortgage Schedule": the year-by-year amortisation table of one mortgage, opened from the mortgage
// editor and the mortgage calculators. Building it also writes psched.tmp, from which it is printed.

#include "core/output/mortgage_schedule.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace ovalune {
struct ScenarioEvent;
}

namespace ovalune::app {

class Shell;

// The rows of the table as the window shows them.
class MortgageScheduleModel : public QAbstractTableModel, public MortgageScheduleList {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void addRow(int row, const std::array<std::string, kScheduleColumns>& cells) override;
    void clear();

private:
    std::vector<std::array<QString, kScheduleColumns>> rows_;
};

// The table's list: ten columns in their parts of the list's width.
class MortgageScheduleView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    // The least width of the list's viewport at which every heading and every figure is whole.
    int wholeColumnsWidth() const;

protected:
    // Each column's width for its heading and its widest figure.
    std::array<int, kScheduleColumns> wholeWidths() const;

    void resizeEvent(QResizeEvent* event) override;
};

class MortgageScheduleWindow : public QDialog {
    Q_OBJECT
public:
    // The mortgage the editor keeps in the slot after the last event.
    MortgageScheduleWindow(Shell& shell, QWidget* parent = nullptr);
    // A mortgage outside the scenario's table (the calculators' own).
    MortgageScheduleWindow(Shell& shell, const ScenarioEvent& mortgage, float scenarioStartAge,
                           QWidget* parent = nullptr);

    // Rows built; -1 when psched.tmp could not be created (the list then stays empty).
    int built() const { return built_; }
    MortgageScheduleModel* model() const { return model_; }
    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        MortgageScheduleView* view = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* printButton = nullptr;
        QPushButton* pdfButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }

    // Prints the pages made from psched.tmp (their count is passed). Until it is set, Print is disabled.
    void setPrintHook(std::function<void(int pages)> hook);
    // "Print": the printer pages from psched.tmp, then the hook.
    void print();
    // Print and Save as PDF through the shell's print service.
    void usePrintService();
    // "Save as PDF...": the printer pages from psched.tmp into a PDF file.
    void saveAsPdf();

private:
    // What both constructors share: the widgets, laid out, titled `description` for the printout.
    MortgageScheduleWindow(Shell& shell, std::string description, QWidget* parent);
    void build();
    // The window is never so narrow that its columns cut a heading or a figure.
    void keepColumnsWhole();

    Shell& shell_;
    MortgageScheduleModel* model_;
    Widgets ui_;
    std::function<void(int)> printHook_;
    std::string description_; // the printout's title
    int built_ = 0;
};

} // namespace ovalune::app
