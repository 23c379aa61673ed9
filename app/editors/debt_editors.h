#pragma once
// "Mortgage", "Loan" and "Credit Card Debt": the editors of the debt events. Each works on its own
// copy of the event in the current slot and writes it back only on a completed OK, so Cancel leaves the
// scenario exactly as it was. "Credit Card Debt" also serves the Tools menu's payoff calculator.

#include "core/calculators/debt_events.h"

#include "app/calculators/calculator_memory.h"
#include "app/shell/shell.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ovalune::app {

class EventEditors;

// The part the three editors share: the slot, the copy and the write-back.
class DebtDialog : public QDialog {
    Q_OBJECT
public:
    // The event in the current slot; `editing` shows it, else the dialog starts from an empty event.
    DebtDialog(Shell& shell, bool editing, QWidget* parent);

    const ScenarioEvent& event() const { return event_; }
    int slot() const { return slot_; }

protected:
    // Shows the refusal with the cursor in its field; true when there was none.
    bool shown(const MaybeRefusal& r);
    // Stores the copy into the slot and counts it in (the event list undoes the count of an edit); false,
    // after showing why, when the event holds what no scenario file holds.
    bool writeBack();
    QPushButton* helpButton(int context);

    Shell& shell_;
    int slot_;
    bool editing_;
    ScenarioEvent event_;
    QHash<int, QWidget*> fields_;
};

class MortgageDialog : public DebtDialog {
    Q_OBJECT
public:
    // `start`: figures of the mortgage calculator a new mortgage starts from.
    MortgageDialog(Shell& shell, bool editing, CalculatorMemory& memory, QWidget* parent = nullptr,
                   const std::optional<MortgageCalcInputs>& start = std::nullopt);

    void accept() override;
    bool calculate();
    void schedule();
    void acceleratedAnalysis();
    void refinancingAnalysis();
    // A refinance event was created from this dialog, which then closed as cancelled.
    bool refinanceCreated() const { return refinanceCreated_; }

    QLineEdit* edit(DebtField f) const { return edits_.value(static_cast<int>(f)); }
    QLineEdit* paymentEdit() const { return payment_; }
    QCheckBox* keepDownPaymentBox() const { return keepDown_; }
    QCheckBox* inflateTaxesBox() const { return inflateTaxes_; }
    QCheckBox* accelFromStartBox() const { return accelFrom_[0]; }
    QCheckBox* accelFromScenarioBox() const { return accelFrom_[1]; }
    QComboBox* accountBox() const { return account_; }
    QPushButton* refinanceButton() const { return refinance_; }
    QPushButton* acceleratedButton() const { return accelerated_; }

private:
    MortgageForm form() const;
    void fill(const MortgageForm& f);

    CalculatorMemory& memory_;
    QHash<int, QLineEdit*> edits_;
    QLineEdit* payment_;
    QCheckBox* keepDown_;
    QCheckBox* inflateTaxes_;
    QCheckBox* accelFrom_[2];
    QComboBox* account_;
    QPushButton* refinance_;
    QPushButton* accelerated_;
    bool refinanceCreated_ = false;
};

class LoanDialog : public DebtDialog {
    Q_OBJECT
public:
    LoanDialog(Shell& shell, bool editing, QWidget* parent = nullptr);

    void accept() override;
    bool calculate();

    QLineEdit* edit(DebtField f) const { return edits_.value(static_cast<int>(f)); }
    QLineEdit* paymentEdit() const { return payment_; }
    QComboBox* depositBox() const { return deposit_; }
    QComboBox* accountBox() const { return account_; }

private:
    LoanForm form() const;

    QHash<int, QLineEdit*> edits_;
    QLineEdit* payment_;
    QComboBox* deposit_;
    QComboBox* account_;
};

class CreditCardDialog : public DebtDialog {
    Q_OBJECT
public:
    // `payoffTool`: the Tools menu's calculator: no event, the four figures read without ranges.
    CreditCardDialog(Shell& shell, bool editing, CalculatorMemory& memory, bool payoffTool,
                     QWidget* parent = nullptr);

    void accept() override;
    bool calculate();

    QLineEdit* edit(DebtField f) const { return edits_.value(static_cast<int>(f)); }
    QLineEdit* monthsEdit() const { return results_[0]; }
    QLineEdit* yearsEdit() const { return results_[1]; }
    QLineEdit* interestEdit() const { return results_[2]; }
    QComboBox* accountBox() const { return account_; }

private:
    CreditCardForm form() const;
    void showResults(const std::vector<ResultLine>& lines);

    CalculatorMemory& memory_;
    bool tool_;
    QHash<int, QLineEdit*> edits_;
    QLineEdit* results_[3];
    QComboBox* account_;
};

// Registers "Mortgage", "Loan" and "Credit Card Debt" with the event editors.
void registerDebtEditors(EventEditors& editors, std::shared_ptr<CalculatorMemory> memory);

} // namespace ovalune::app
