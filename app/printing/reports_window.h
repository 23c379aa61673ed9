#pragma once
// The reports window: the screen page "spage1" of the report last built, listed in its columns, with
// Print and Save as PDF of the report and, for the accounts in/out report, Print Selected Age (the
// breakdown of the selected row).

#include <QDialog>

#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ovalune::app {

class Shell;

// The widths of the list's columns: each the wider of its title and its sample; with 1 to 7 columns they
// are scaled to fill `available`, with more they keep their widths and the list scrolls.
std::vector<int> reportColumnWidths(const std::vector<int>& titleWidths, const std::vector<int>& sampleWidths,
                                    int available);

class ReportsWindow : public QDialog {
    Q_OBJECT
public:
    // Lists spage1 of the working directory as the report of `command`, one of the reportCommand
    // numbers of report_kind.h.
    ReportsWindow(Shell& shell, int command, QWidget* parent = nullptr);

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QTableWidget* list = nullptr;
        QLineEdit* selectedAgeEdit = nullptr;
        QPushButton* printButton = nullptr;
        QPushButton* pdfButton = nullptr;
        QPushButton* printSelectedAgeButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }
    const QString& selectedText() const { return selectedText_; }

    void print();
    void saveAsPdf();
    void printSelectedAge();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill();
    void measureColumns();
    void sizeColumns();
    void selectRow(int row);

    Shell& shell_;
    int command_;
    Widgets ui_;
    QPushButton* ok_;
    QString selectedText_;
    int selectedRow_ = -1;
    // Each column's least width: its title or its widest cell, whichever is wider.
    std::vector<int> titleWidths_;
    std::vector<int> cellWidths_;
};

} // namespace ovalune::app
