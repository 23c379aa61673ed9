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

enum Field { NominalField, OtherCountField };

constexpr Compounding kCompoundings[] = {Compounding::Daily, Compounding::Monthly, Compounding::Quarterly,
                                         Compounding::Semiannually, Compounding::Other};

QLineEdit* rateEdit(QWidget* parent) { return numberEdit(parent, "-1000.00000"); }

} // namespace

EffectiveRateDialog::EffectiveRateDialog(Shell& shell, QLineEdit* target, QWidget* parent)
    : QDialog(parent), shell_(shell), target_(target) {
    setWindowTitle("Calculate Effective Yearly Rate");

    nominal_ = rateEdit(this);
    effective_ = rateEdit(this);
    effective_->setReadOnly(true);
    effective_->setFocusPolicy(Qt::ClickFocus);
    otherCount_ = rateEdit(this);
    otherCount_->setEnabled(false);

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
    grid->addWidget(otherCount_, 4, 1);
    connect(compoundingButton(4), &QRadioButton::toggled, otherCount_, &QLineEdit::setEnabled);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow("&Nominal Rate (%)", nominal_);
    auto* result = new QFormLayout;
    result->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    result->addRow("Effective Yearly Rate (%)", effective_);

    calculate_ = actionButton("&Calculate", this, [this] { calculate(); });
    use_ = actionButton("&Use This Effective Yearly Rate", this, [this] { useRate(); });
    use_->setEnabled(target_ != nullptr);
    QPushButton* ok = okButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(result);
    layout->addLayout(buttonRow({calculate_, use_}, {ok, helpButton(this, help_context::EffectiveRate)}));
    setTabOrder(nominal_, compoundingButton(0));
}

QRadioButton* EffectiveRateDialog::compoundingButton(int i) const {
    return qobject_cast<QRadioButton*>(compounding_->button(i));
}

bool EffectiveRateDialog::calculate() {
    EffectiveRateInputs in;
    in.nominal_rate = bytes(nominal_);
    const int chosen = compounding_->checkedId();
    in.compounding = chosen >= 0 && chosen < 5 ? kCompoundings[chosen] : Compounding::None;
    in.other_count = bytes(otherCount_);
    const auto out = calculateEffectiveRate(in);
    if (!out.ok()) {
        Refusal r = *out.refusal;
        // The count's own refusal names its field; the rest is about the nominal rate.
        r.field = r.message.find("compounding") != std::string::npos ? OtherCountField : NominalField;
        showRefusalInForm(r, shell_.prompt(), {{NominalField, nominal_}, {OtherCountField, otherCount_}});
        return false;
    }
    effective_->setText(latin1(out.result.effective_rate_text).trimmed());
    return true;
}

void EffectiveRateDialog::useRate() {
    if (!target_ || !calculate())
        return;
    target_->setText(effective_->text());
}

void openEffectiveRateCalculator(Shell& shell, QWidget* parent, QLineEdit* target) {
    EffectiveRateDialog d(shell, target, parent);
    d.exec();
}

void registerEffectiveRateCommand(CommandTable& commands, Shell& shell, QWidget* parent) {
    commands.add(
        cmd::EffectiveRateCalculator, [&shell, parent] { openEffectiveRateCalculator(shell, parent); },
        CommandTable::Guard::Guarded);
}

} // namespace ovalune::app
