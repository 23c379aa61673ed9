#pragma once
// The "Budget" dialog: one of the scenario's five budgets, its items, ages, account and activation.
// It works on a copy of the budget; OK stores the copy and keeps the budget's withdrawal event in step,
// so Cancel (or a refused OK) leaves the scenario as it was, item changes included.

#include "app/frame/shell.h"
#include "app/qt/form_binder.h"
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

// Keys of the item's marks, which no refusal names.
enum BudgetKey {
    MonthlyKey = kOwnKeys,
    TrackKey,
    EnterKey,
    ClearKey,
    DeleteKey,
    CopyAllKey,
    PasteAllKey,
    ClearAllKey,
    PrintKey,
    PdfKey,
};

class BudgetDialog : public QDialog {
    Q_OBJECT
public:
    // Budget 0..4 of the shell's scenario.
    BudgetDialog(Shell& shell, int budget, QWidget* parent);

    void accept() override;

    // The budget as the dialog holds it (what OK would store).
    const Budget& budget() const { return budget_; }

    // Every field by its key in the row table; the ones named below are those the dialog's own code uses.
    const FormBinder& binder() const { return binder_; }
    QLineEdit* nameEdit() const { return binder_.edit(BudgetField::Name); }
    QLineEdit* startAgeEdit() const { return binder_.edit(BudgetField::StartAge); }
    QLineEdit* endAgeEdit() const { return binder_.edit(BudgetField::EndAge); }
    QComboBox* accountBox() const { return binder_.combo(BudgetField::Account); }
    QTreeWidget* itemList() const { return items_; }
    QLineEdit* itemNameEdit() const { return binder_.edit(BudgetField::ItemName); }
    QLineEdit* itemAmountEdit() const { return binder_.edit(BudgetField::ItemAmount); }
    QLineEdit* itemInflationEdit() const { return binder_.edit(BudgetField::ItemInflation); }
    QCheckBox* activeBox() const { return binder_.check(BudgetField::Active); }
    QLineEdit* totalEdit() const { return total_; }
    QPushButton* enterButton() const { return binder_.button(EnterKey); }
    QPushButton* clearButton() const { return binder_.button(ClearKey); }
    QPushButton* deleteButton() const { return binder_.button(DeleteKey); }
    QPushButton* copyAllButton() const { return binder_.button(CopyAllKey); }
    QPushButton* pasteAllButton() const { return binder_.button(PasteAllKey); }
    QPushButton* clearAllButton() const { return binder_.button(ClearAllKey); }
    QPushButton* printButton() const { return binder_.button(PrintKey); }
    QPushButton* pdfButton() const { return binder_.button(PdfKey); }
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

    FormBinder binder_;
    QTreeWidget* items_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The budget editor for EditorKind::Budget (budget numbers 1..5).
void registerBudgetEditor(EventEditors& editors);
// The Edit menu's five budget commands: each opens its budget and projects the scenario after OK.
void registerBudgetCommands(CommandTable& commands, Shell& shell);

} // namespace ovalune::app
