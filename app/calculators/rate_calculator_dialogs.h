#pragma once
// The inflation calculator, "Taxes, Inflation and Your Investment" and the trade-off analysis.

#include "app/frame/calculator_memory.h"
#include "app/frame/shell.h"
#include "app/qt/form_binder.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace ovalune::app {

class CommandTable;

class InflationDialog : public QDialog {
    Q_OBJECT
public:
    InflationDialog(Shell& shell, CalculatorMemory& memory, QWidget* parent = nullptr);
    bool calculate();
    void accept() override;

    // The fields in InflationInputs' order, then the inflated amount.
    QLineEdit* startAgeEdit() const { return binder_.edit(0); }
    QLineEdit* endAgeEdit() const { return binder_.edit(1); }
    QLineEdit* amountEdit() const { return binder_.edit(2); }
    QLineEdit* rateEdit() const { return binder_.edit(3); }
    QLineEdit* resultEdit() const { return binder_.edit(4); }

private:
    Shell& shell_;
    CalculatorMemory& memory_;
    FormBinder binder_;
};

class TaxInflationDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the effective-rate calculator for the rate-of-return field; without one the button is greyed.
    using EffectiveRateOpener = std::function<void(QLineEdit* rateField, QWidget* parent)>;

    TaxInflationDialog(Shell& shell, CalculatorMemory& memory, EffectiveRateOpener effectiveRate = {},
                       QWidget* parent = nullptr);
    bool calculate();
    void accept() override;

    // The inputs in TaxInflationInputs' order, 0..4.
    QLineEdit* input(int i) const { return binder_.edit(i); }
    // The sentence's six figures in TaxInflationResult::lines() order.
    QLineEdit* result(int i) const { return results_[i]; }
    QPushButton* effectiveRateButton() const { return effective_; }

private:
    Shell& shell_;
    CalculatorMemory& memory_;
    FormBinder binder_;
    QLineEdit* results_[6];
    QPushButton* effective_;
};

class TradeOffDialog : public QDialog {
    Q_OBJECT
public:
    TradeOffDialog(Shell& shell, CalculatorMemory& memory, QWidget* parent = nullptr);
    // Reads every field and shows the end amounts and differences; false when a field holds no number.
    bool calculate();
    void graph();
    // OK: remembers the inputs and writes them to "tradeinf.dat"; closes even when that fails.
    void accept() override;

    QLineEdit* nameEdit(int option) const { return names_[option]; }
    // row: 0 fixed cost, 1 cost per period, 2 fixed amount, 3 income per period.
    QLineEdit* numberEdit(int row, int option) const { return numbers_[row][option]; }
    QLineEdit* endAmountEdit(int option) const { return ends_[option]; }
    QLineEdit* differenceEdit(int i) const { return differences_[i]; } // 1-2, 2-3, 1-3
    QSpinBox* periodsBox() const { return periods_; }
    QCheckBox* useTaxRateBox() const { return useTax_; }

private:
    std::optional<TradeOffOptions> read();

    Shell& shell_;
    CalculatorMemory& memory_;
    QLineEdit* names_[3];
    QLineEdit* numbers_[4][3];
    QLineEdit* ends_[3];
    QLineEdit* differences_[3];
    QSpinBox* periods_;
    QCheckBox* useTax_;
};

// The Tools menu's calculators this program has windows for: mortgage, refinance, accelerated payment,
// inflation, taxes/inflation/investment, trade-off and credit-card payoff. The trade-off inputs are read
// from "tradeinf.dat" now, once.
void registerCalculatorCommands(CommandTable& commands, Shell& shell, QWidget* parent,
                                std::shared_ptr<CalculatorMemory> memory);

} // namespace ovalune::app
