#pragma once
// The mortgage calculator, the accelerated payment analysis and the refinance analysis with its schedule
// window. They change the scenario only through "Use this mortgage in plan" (a new mortgage event, through
// its editor) and "Create This Refinance Event".

#include "core/calculators/debt_events.h"
#include "core/calculators/refinance.h"

#include "app/frame/calculator_memory.h"
#include "app/frame/shell.h"
#include "app/qt/form_binder.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ovalune::app {


class MortgageCalculatorDialog : public QDialog {
    Q_OBJECT
public:
    MortgageCalculatorDialog(Shell& shell, CalculatorMemory& memory, QWidget* parent = nullptr);

    bool calculate();
    void accept() override;
    // "Use this mortgage in plan": checks the figures, remembers them for the next new mortgage and closes.
    void useInPlan();
    bool useInPlanChosen() const { return useInPlan_; }

    // The fields in MortgageCalcInputs' order, then the monthly payment.
    QLineEdit* amountEdit() const { return binder_.edit(0); }
    QLineEdit* downPaymentEdit() const { return binder_.edit(1); }
    QLineEdit* rateEdit() const { return binder_.edit(2); }
    QLineEdit* yearsEdit() const { return binder_.edit(3); }
    QLineEdit* paymentEdit() const { return binder_.edit(4); }

private:
    Shell& shell_;
    CalculatorMemory& memory_;
    FormBinder binder_;
    bool useInPlan_ = false;
};

class AcceleratedDialog : public QDialog {
    Q_OBJECT
public:
    // `mortgage`: the figures of the mortgage editor that opened it.
    AcceleratedDialog(Shell& shell, CalculatorMemory& memory, const std::optional<AcceleratedOpening>& mortgage,
                      QWidget* parent = nullptr);

    bool calculate();
    void accept() override;

    AcceleratedInputs inputs() const;
    QLineEdit* input(int i) const { return binder_.edit(i); } // in AcceleratedInputs' order, 0..7
    // The results in AcceleratedResult::lines() order.
    QLineEdit* result(int i) const { return results_.value(i); }

private:
    Shell& shell_;
    CalculatorMemory& memory_;
    FormBinder binder_;
    QList<QLineEdit*> results_;
};

class RefinanceDialog : public QDialog {
    Q_OBJECT
public:
    // `mortgageSlot`: the mortgage event being edited (its figures are fixed and "Create This Refinance
    // Event" is offered), or -1 from the menu.
    RefinanceDialog(Shell& shell, CalculatorMemory& memory, int mortgageSlot, QWidget* parent = nullptr);

    RefinanceInputs inputs() const;
    // "Age at Refinancing" or "Cash Out" left: the refinanced amount.
    bool updateRefinancedAmount();
    std::optional<RefinanceResult> analyse();
    void showDetails();
    void graph();
    bool createEvent();
    bool eventCreated() const { return eventCreated_; }
    void accept() override;

    // Every field and mark by its number below.
    const FormBinder& binder() const { return binder_; }
    QLineEdit* field(int id) const { return binder_.edit(id); }
    QPushButton* createButton() const { return create_; }

    // Field numbers of the window.
    enum Field {
        StartAge = 104, Amount = 105, Rate = 106, Years = 107, ExistingPayment = 108,
        RefinancingAge = 109, NewAmount = 110, NewRate = 111, NewYears = 112, NewPayment = 113,
        ClosingCosts = 114, Points = 116, TaxRate = 122, SavingsRate = 123,
        RefinancedAmount = 125, TotalCosts = 126, BreakEven = 127, CashOut = 128,
        CashOutAsSavings = kOwnKeys, IncludeClosing, IncludePoints,
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showResult(const RefinanceResult& r);

    Shell& shell_;
    CalculatorMemory& memory_;
    int mortgageSlot_;
    FormBinder binder_;
    QPushButton* create_;
    bool eventCreated_ = false;
    bool checkingAmount_ = false;
};

// "Refinance Analysis": the year-by-year rows of the comparison, with OK and Graph.
class RefinanceScheduleWindow : public QDialog {
    Q_OBJECT
public:
    RefinanceScheduleWindow(Shell& shell, const RefinanceResult& result, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_;
};

// Graph of the refinance analysis: writes "ref.tmp" and shows its curves in a graph window beside `from`.
QWidget* refinanceGraph(Shell& shell, const RefinanceResult& result, QWidget* from);

// The menu's calculators. The mortgage calculator opens the mortgage editor for a new event when its
// figures are to be used in the plan.
void openMortgageCalculator(Shell& shell, CalculatorMemory& memory, QWidget* parent);
void openAcceleratedAnalysis(Shell& shell, CalculatorMemory& memory, QWidget* parent);
void openRefinanceAnalysis(Shell& shell, CalculatorMemory& memory, QWidget* parent);
// Puts the accelerated payment and refinance analyses where the mortgage editor finds them.
void offerMortgageAnalyses(CalculatorMemory& memory);

} // namespace ovalune::app
