#pragma once
// "Groups": the names of the ten account groups and each group's random rate range.

#include "app/frame/shell.h"

#include <QDialog>

#include <array>

class QLineEdit;

namespace ovalune::app {

class GroupsDialog : public QDialog {
    Q_OBJECT
public:
    explicit GroupsDialog(Shell& shell, QWidget* parent = nullptr);

    // OK: stores the rows in order; the first refusal is shown and the dialog stays open.
    void accept() override;
    // Cancel. Rows stored by a refused OK stay, and the scenario counts as edited.
    void reject() override;

    // Row 0..9.
    QLineEdit* nameEdit(int row) const { return names_[row]; }
    QLineEdit* minEdit(int row) const { return mins_[row]; }
    QLineEdit* maxEdit(int row) const { return maxes_[row]; }

private:
    Shell& shell_;
    bool storedPartly_ = false;
    std::array<QLineEdit*, kMaxGroups> names_{};
    std::array<QLineEdit*, kMaxGroups> mins_{};
    std::array<QLineEdit*, kMaxGroups> maxes_{};
};

// Opens "Groups"; true on OK.
bool editGroups(Shell& shell, QWidget* parent);

} // namespace ovalune::app
