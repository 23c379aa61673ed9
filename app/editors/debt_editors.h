#pragma once
// "Mortgage", "Loan" and "Credit Card Debt": the editors of the debt events. Each works on its own
// copy of the event in the current slot and writes it back only on a completed OK, so Cancel leaves the
// scenario exactly as it was. "Credit Card Debt" also serves the Tools menu's payoff calculator.

#include "core/calculators/debt_events.h"
#include "core/model/event_table.h"

#include "app/frame/calculator_memory.h"
#include "app/frame/shell.h"
#include "app/qt/form_binder.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ovalune::app {

class EventEditors;

// Keys of the debt editors' widgets that no refusal names.
enum DebtKey { PaymentShownKey = kOwnKeys, KeepDownKey, InflateTaxesKey, MonthsKey, YearsKey, InterestKey };

// The part the three editors share: the slot, the copy, the form's widgets, Calculate, OK and the
// write-back.
class DebtDialog : public QDialog {
    Q_OBJECT
public:
    // The event in the target's slot: an existing one is shown, a new one starts from an empty event.
    DebtDialog(Shell& shell, const EditTarget& target, QWidget* parent);

    // Calculate: stores the figures into the copy and shows what follows from them; false after showing
    // a refusal.
    virtual bool calculate();
    // OK: also takes the accounts, then writes the copy back.
    void accept() override;

    int slot() const { return slot_; }

    // Every field by its key in the row table, null where this editor has no such field; the ones named
    // below are those the editors' own code uses.
    const FormBinder& binder() const { return binder_; }
    QLineEdit* edit(DebtField f) const { return binder_.edit(f); }
    QLineEdit* paymentEdit() const { return binder_.edit(PaymentShownKey); }
    QComboBox* accountBox() const { return binder_.combo(DebtField::PaymentAccount); }

protected:
    // Stores the form into the copy as far as `step` asks.
    virtual MaybeRefusal store(DebtStep step) = 0;
    // Shows the figures the copy holds after a store.
    virtual void showFigures();
    // Shows the refusal with the cursor in its field; true when there was none.
    bool shown(const MaybeRefusal& r) { return binder_.shown(r, shell_.prompt()); }
    // Stores the copy into the slot and counts it in (the event list undoes the count of an edit); false,
    // after showing why, when the event holds what no scenario file holds.
    bool writeBack();

    Shell& shell_;
    int slot_;
    bool editing_;
    ScenarioEvent event_;
    FormBinder binder_;
};

class MortgageDialog : public DebtDialog {
    Q_OBJECT
public:
    // `start`: figures of the mortgage calculator a new mortgage starts from.
    MortgageDialog(Shell& shell, const EditTarget& target, CalculatorMemory& memory, QWidget* parent = nullptr,
                   const std::optional<MortgageCalcInputs>& start = std::nullopt);

    void schedule();
    void acceleratedAnalysis();
    void refinancingAnalysis();
    // A refinance event was created from this dialog, which then closed as cancelled.
    bool refinanceCreated() const { return refinanceCreated_; }

    QCheckBox* accelFromStartBox() const { return accelFrom_[0]; }
    QCheckBox* accelFromScenarioBox() const { return accelFrom_[1]; }
    QPushButton* refinanceButton() const { return refinance_; }
    QPushButton* acceleratedButton() const { return accelerated_; }

protected:
    MaybeRefusal store(DebtStep step) override;

private:
    CalculatorMemory& memory_;
    QCheckBox* accelFrom_[2];
    QPushButton* refinance_;
    QPushButton* accelerated_;
    bool refinanceCreated_ = false;
};

class LoanDialog : public DebtDialog {
    Q_OBJECT
public:
    LoanDialog(Shell& shell, const EditTarget& target, QWidget* parent = nullptr);

protected:
    MaybeRefusal store(DebtStep step) override;
};

class CreditCardDialog : public DebtDialog {
    Q_OBJECT
public:
    // `payoffTool`: the Tools menu's calculator: no event, the four figures read without ranges.
    CreditCardDialog(Shell& shell, const EditTarget& target, CalculatorMemory& memory, bool payoffTool,
                     QWidget* parent = nullptr);

    void accept() override;
    bool calculate() override;

protected:
    MaybeRefusal store(DebtStep step) override;
    void showFigures() override;

private:
    CreditCardForm form() const;
    // The payoff tool's figures: the four fields it reads.
    CreditCardFields toolFields() const;
    void showResults(const std::vector<ResultLine>& lines);

    CalculatorMemory& memory_;
    bool tool_;
};

// Registers "Mortgage", "Loan" and "Credit Card Debt" with the event editors, and "Credit Card Debt
// Payoff" as the credit card editor's tool.
void registerDebtEditors(EventEditors& editors, std::shared_ptr<CalculatorMemory> memory);

} // namespace ovalune::app
