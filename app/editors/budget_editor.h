#pragma once
// The "Budget" dialog: one of the scenario's five budgets, its items, ages, account and activation.
// It works on a copy of the budget; OK stores the copy and keeps the budget's withdrawal event in step,
// so Cancel (or a refused OK) leaves the scenario as it was, item changes included.

#include "app/shell/shell.h"
#include "core/model/budget_rules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ovalune::app {

class CommandTable;
class EventEditors;

class BudgetDialog : public QDialog {
    Q_OBJECT
public:
    // Budget 0..4 of the shell's scenario.
    BudgetDialog(Shell& shell, int budget, QWidget* parent);

    void accept() override;

    // The budget as the dialog holds it (what OK would store).
    const Budget& budget() const { return budget_; }

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* startAgeEdit() const { return startAge_; }
    QLineEdit* endAgeEdit() const { return endAge_; }
    QComboBox* accountBox() const { return account_; }
    QTreeWidget* itemList() const { return items_; }
    QLineEdit* itemNameEdit() const { return itemName_; }
    QLineEdit* itemAmountEdit() const { return itemAmount_; }
    QLineEdit* itemInflationEdit() const { return itemInflation_; }
    QCheckBox* monthlyBox() const { return monthly_; }
    QCheckBox* trackBox() const { return track_; }
    QCheckBox* activeBox() const { return active_; }
    QLineEdit* totalEdit() const { return total_; }
    QPushButton* enterButton() const { return enter_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* copyAllButton() const { return copyAll_; }
    QPushButton* pasteAllButton() const { return pasteAll_; }
    QPushButton* clearAllButton() const { return clearAll_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* okButton() const { return ok_; }

    // Print's first half: the budget, with the name and ages as the fields show them, in the print copy
    // of the working directory, from which the printout's pages are made.
    bool writePrintFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void showItem(int row);
    void enterItem();
    void clearItem();
    void deleteItem();
    void clearAll();
    void copyAll();
    void pasteAll();
    // The budget with the name and ages of the fields (as far as they are numbers).
    Budget shownBudget() const;

    Shell& shell_;
    int budgetIndex_;
    Budget budget_;

    QLineEdit* name_ = nullptr;
    QLineEdit* startAge_ = nullptr;
    QLineEdit* endAge_ = nullptr;
    QComboBox* account_ = nullptr;
    QTreeWidget* items_ = nullptr;
    QLineEdit* itemName_ = nullptr;
    QLineEdit* itemAmount_ = nullptr;
    QLineEdit* itemInflation_ = nullptr;
    QCheckBox* monthly_ = nullptr;
    QCheckBox* track_ = nullptr;
    QCheckBox* active_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* enter_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* copyAll_ = nullptr;
    QPushButton* pasteAll_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The budget editor for EditorKind::Budget (budget numbers 1..5).
void registerBudgetEditor(EventEditors& editors);
// The Edit menu's five budget commands: each opens its budget and projects the scenario after OK.
void registerBudgetCommands(CommandTable& commands, Shell& shell);

} // namespace ovalune::app
