/*
 * Calculates an effective yearly rate from a nominal rate and its compounding. Five radio buttons
 * have ids that index kCompoundings, and the count field is enabled only while Other is checked.
 * Calculate passes the raw field texts to calculateEffectiveRate, then either fills the read-only
 * result or points the refusal at one of two fields. Use runs Calculate first and copies the
 * result into the asking dialog's field. The menu command opens the dialog without a target, so
 * Use stays disabled there.
 */
#include "app/calculators/effective_rate_dialog.h"

#include "core/calculators/rate_calculators.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/dialog_frame.h"
#include "app/frame/help_topics.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ovalune::app {

namespace {

// These are the field ids that showRefusalInForm maps to the two edits.
enum Field { NominalField, OtherCountField };

// Indexed by radio-button id, so this order must match the button texts 0..4.
constexpr Compounding kCompoundings[] = {Compounding::Daily, Compounding::Monthly, Compounding::Quarterly,
                                         Compounding::Semiannually, Compounding::Other};

QLineEdit* rateEdit(QWidget* parent) { return numberEdit(parent, "-1000.00000"); }

} // namespace

EffectiveRateDialog::EffectiveRateDialog(Shell& shell, QLineEdit* target, QWidget* parent)
    : QDialog(parent), shell_(shell), target_(target) {
    setWindowTitle("Calculate Effective Yearly Rate");

    ui_.nominalEdit = rateEdit(this);
    ui_.effectiveEdit = rateEdit(this);
    ui_.effectiveEdit->setReadOnly(true);
    // Click-only focus keeps Tab from stopping on the read-only result.
    ui_.effectiveEdit->setFocusPolicy(Qt::ClickFocus);
    ui_.otherCountEdit = rateEdit(this);
    ui_.otherCountEdit->setEnabled(false);

    auto* group = new QGroupBox("Interest Compounded", this);
    compounding_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(group);
    const char* texts[] = {"&Daily", "&Monthly", "&Quarterly", "&Semiannually",
                           "O&ther - enter number of compoundings per year"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(texts[i], group);
        compounding_->addButton(b, i);
        grid->addWidget(b, i, 0);
    }
    grid->addWidget(ui_.otherCountEdit, 4, 1);
    // Checking Other enables the count field, and unchecking it disables the field again.
    connect(compoundingButton(4), &QRadioButton::toggled, ui_.otherCountEdit, &QLineEdit::setEnabled);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow("&Nominal Rate (%)", ui_.nominalEdit);
    auto* result = new QFormLayout;
    result->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    result->addRow("Effective Yearly Rate (%)", ui_.effectiveEdit);

    ui_.calculateButton = actionButton("&Calculate", this, [this] { calculate(); });
    ui_.useButton = actionButton("&Use This Effective Yearly Rate", this, [this] { useRate(); });
    // target_ is a QPointer, so if the asking field is deleted while this dialog is open it reads
    // as null and useRate does nothing.
    ui_.useButton->setEnabled(target_ != nullptr);
    QPushButton* ok = okButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(result);
    layout->addLayout(
        buttonRow({ui_.calculateButton, ui_.useButton}, {ok, helpButton(this, help_context::EffectiveRate)}));
    // Moves Tab from the nominal rate straight to the first compounding button.
    setTabOrder(ui_.nominalEdit, compoundingButton(0));
}

QRadioButton* EffectiveRateDialog::compoundingButton(int i) const {
    return qobject_cast<QRadioButton*>(compounding_->button(i));
}

bool EffectiveRateDialog::calculate() {
    EffectiveRateInputs in;
    in.nominal_rate = bytes(ui_.nominalEdit);
    const int chosen = compounding_->checkedId();
    // With no button checked, checkedId is −1 and the input goes out as Compounding::None for
    // calculateEffectiveRate to judge.
    in.compounding = chosen >= 0 && chosen < 5 ? kCompoundings[chosen] : Compounding::None;
    in.other_count = bytes(ui_.otherCountEdit);
    const auto out = calculateEffectiveRate(in);
    if (!out.ok()) {
        Refusal r = *out.refusal;
        // The count's own refusal names its field; the rest is about the nominal rate.
        r.field = r.message.find("compounding") != std::string::npos ? OtherCountField : NominalField;
        showRefusalInForm(r, shell_.prompt(),
                          {{NominalField, ui_.nominalEdit}, {OtherCountField, ui_.otherCountEdit}});
        return false;
    }
    // The result text is read as Latin-1 and stripped of the padding around it.
    ui_.effectiveEdit->setText(latin1(out.result.effective_rate_text).trimmed());
    return true;
}

void EffectiveRateDialog::useRate() {
    // The rate is copied only after a successful calculation, so a refused input never reaches the
    // target field.
    if (!target_ || !calculate())
        return;
    target_->setText(ui_.effectiveEdit->text());
}

void openEffectiveRateCalculator(Shell& shell, QWidget* parent, QLineEdit* target) {
    // Runs modally, and the dialog lives on the stack.
    EffectiveRateDialog d(shell, target, parent);
    d.exec();
}

void registerEffectiveRateCommand(CommandTable& commands, Shell& shell, QWidget* parent) {
    // The command captures the shell by reference, so the shell must outlive the command table.
    commands.add(
        cmd::EffectiveRateCalculator, [&shell, parent] { openEffectiveRateCalculator(shell, parent); },
        CommandTable::Guard::Guarded);
}

} // namespace ovalune::app
