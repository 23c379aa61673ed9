#pragma once
// "Calculate Effective Yearly Rate": a nominal rate and its compounding become an effective yearly rate.
// Opened by a dialog with a rate field, it can hand the rate back into that field.

#include "app/frame/shell.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ovalune::app {

class EffectiveRateDialog : public QDialog {
    Q_OBJECT
public:
    // `target` is the rate field of the dialog that asked; without one "Use This Effective Yearly Rate"
    // stays disabled.
    EffectiveRateDialog(Shell& shell, QLineEdit* target, QWidget* parent = nullptr);

    // "Calculate" and "Use This Effective Yearly Rate": false when the input was refused.
    bool calculate();
    void useRate();

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QLineEdit* nominalEdit = nullptr;
        QLineEdit* otherCountEdit = nullptr;
        QLineEdit* effectiveEdit = nullptr;
        QPushButton* calculateButton = nullptr;
        QPushButton* useButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }
    // 0 Daily, 1 Monthly, 2 Quarterly, 3 Semiannually, 4 Other.
    QRadioButton* compoundingButton(int i) const;

private:
    Shell& shell_;
    QPointer<QLineEdit> target_;
    Widgets ui_;
    QButtonGroup* compounding_;
};

// Opens the calculator modally; `target` as above.
void openEffectiveRateCalculator(Shell& shell, QWidget* parent, QLineEdit* target = nullptr);

// The Tools menu's "Effective Interest Rate Calculator".
void registerEffectiveRateCommand(CommandTable& commands, Shell& shell, QWidget* parent);

} // namespace ovalune::app
