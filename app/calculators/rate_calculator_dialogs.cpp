/*
 * Builds the inflation, "Taxes, Inflation and Your Investment" and trade-off calculator windows,
 * and registers them with the other menu calculators as commands. Each window fills its fields
 * from CalculatorMemory when it opens, writes results into its result fields when Calculate
 * succeeds, and stores its inputs back on OK. The first two windows let FormBinder lay out, fill
 * and check rows taken from constexpr tables and run the core calculation. The trade-off window
 * builds its own grid of three options, reads it by hand, saves its inputs in the shell's work
 * directory and writes "trade.tmp" there for its graph.
 */
#include "app/calculators/rate_calculator_dialogs.h"

#include "app/frame/dialog_frame.h"
#include "app/frame/feature_links.h"

#include "app/calculators/effective_rate_dialog.h"

#include "core/validation/number_text.h"

#include "app/calculators/mortgage_calculators.h"
#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/event_editors.h"
#include "app/frame/help_topics.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace ovalune::app {

namespace {

using K = FieldKind;

using II = InflationInputs;
// Each row gives the label, the number the binder keys the field by, its kind and the
// InflationInputs member it fills and reads. The Result row has no member, so it is shown but
// never read; resultEdit() reaches it as field 4.
constexpr FormRow<II> kInflationRows[] = {
    {"&Start Age", 0, K::Number, &II::start_age},
    {"&End Age", 1, K::Number, &II::end_age},
    {"Start Age &Amount", 2, K::Number, &II::amount},
    {"&Inflation Rate %", 3, K::Number, &II::rate},
    {"Inflated Amount", 4, K::Result},
};

// The rate of return shares its row with the button that works it out.
using TI = TaxInflationInputs;
// kPlacedByDialog leaves the rate field to the constructor, which inserts it at form row 2 beside
// the effective-rate button.
constexpr FormRow<TI> kTaxInflationRows[] = {
    {"&Amount invested", 0, K::Number, &TI::amount},
    {"&Number of years amount is invested", 1, K::Number, &TI::years},
    {"Effective yearly &rate of return on investment %", 2, K::Number, &TI::rate_of_return, kPlacedByDialog},
    {"Rate at which investment is &taxed %", 3, K::Number, &TI::tax_rate},
    {"Estimated yearly &inflation rate %", 4, K::Number, &TI::inflation_rate},
};

} // namespace

// ---------------------------------------------------------------- Inflation Calculator

InflationDialog::InflationDialog(Shell& shell, CalculatorMemory& memory, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory), binder_(this, shell.scenario()) {
    setWindowTitle("Inflation Calculator");
    auto* form = new QFormLayout;
    binder_.build(kInflationRows, {form});
    QPushButton* calc = actionButton("&Calculate", this, [this] { calculate(); });
    contentAboveButtons(this, form, help_context::InflationCalculator, {calc});

    // The last inputs and the last inflated amount come back from memory, so reopening the window
    // shows where the user left off.
    binder_.fill(kInflationRows, memory_.inflation);
    resultEdit()->setText(shownNumber(memory_.inflated_amount));
}

bool InflationDialog::calculate() {
    // The binder is given the remembered inputs, the core calculation and the prompt; an empty
    // result leaves the old figure in the result field.
    const auto r = binder_.calculated(kInflationRows, memory_.inflation, calculateInflation, shell_.prompt());
    if (!r)
        return false;
    // Kept as text so the constructor can show it again the next time the window opens.
    memory_.inflated_amount = r->inflated_amount_text;
    resultEdit()->setText(shownNumber(r->inflated_amount_text));
    return true;
}

void InflationDialog::accept() {
    // OK stores the inputs without calculating, so the remembered result stays the one from the
    // last successful Calculate.
    memory_.inflation = binder_.read<InflationInputs>(kInflationRows);
    QDialog::accept();
}

// ---------------------------------------------------------------- Taxes, Inflation and Your Investment

TaxInflationDialog::TaxInflationDialog(Shell& shell, CalculatorMemory& memory, EffectiveRateOpener effectiveRate,
                                       QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory), binder_(this, shell.scenario()) {
    setWindowTitle("Taxes, Inflation and Your Investment");
    auto* form = new QFormLayout;
    binder_.build(kTaxInflationRows, {form});
    // The six figures of the sentence below get their fields before the phrases place them.
    for (auto*& e : results_)
        e = app::resultEdit(this);
    effective_ = plainButton("Calculate &Effective Yearly Rate", this);
    // Without an opener the button is greyed and never connected. With one, the lambda holds its
    // own copy of the opener and passes it the rate-of-return field and this dialog.
    effective_->setEnabled(static_cast<bool>(effectiveRate));
    if (effectiveRate)
        connect(effective_, &QPushButton::clicked, this, [this, effectiveRate] { effectiveRate(input(2), this); });
    // Some styles measure a long caption a little short; a few characters' room keeps it whole.
    effective_->setMinimumWidth(effective_->sizeHint().width() + 6 * effective_->fontMetrics().averageCharWidth());
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(input(2));
    rateRow->addWidget(effective_);
    rateRow->addStretch(1);
    // Row 2 puts the rate between the years and the tax rate, so the form keeps the
    // TaxInflationInputs order 0..4.
    form->insertRow(2, binder_.label(2), rateRow);

    // The results read as one sentence with the figures in it.
    auto* sentence = new QGroupBox(this);
    auto* lines = new QVBoxLayout(sentence);
    // Each pair adds its words and then its figure; a null half is skipped, which is how the words
    // that end a line get no figure. The stretch keeps every line left-aligned.
    auto phrase = [this, lines](std::initializer_list<std::pair<const char*, QLineEdit*>> parts) {
        auto* row = new QHBoxLayout;
        for (const auto& [words, figure] : parts) {
            if (words)
                row->addWidget(new QLabel(words, this));
            if (figure)
                row->addWidget(figure);
        }
        row->addStretch(1);
        lines->addLayout(row);
    };
    // results_[0..5] are read in sentence order: years, tax rate, final worth, inflation rate,
    // value in today's money, effective rate. calculate() fills them from lines() by the same
    // index.
    phrase({{"At the end of", results_[0]}, {"years, taxed at a yearly rate of", results_[1]}});
    phrase({{"your investment will be worth", results_[2]}, {"At a yearly inflation", nullptr}});
    phrase({{"rate of", results_[3]}, {"this amounts to", results_[4]}, {"in today's", nullptr}});
    phrase({{"purchasing power.  It also represents a", results_[5]}, {"effective", nullptr}});
    phrase({{"yearly rate of return on your investment.", nullptr}});

    QPushButton* calc = actionButton("&Calculate", this, [this] { calculate(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sentence);
    layout->addLayout(okCancelHelpRow(this, help_context::TaxesInflationInvestment, {calc}));

    binder_.fill(kTaxInflationRows, memory_.tax_inflation);
}

bool TaxInflationDialog::calculate() {
    const auto r =
        binder_.calculated(kTaxInflationRows, memory_.tax_inflation, analyseTaxInflation, shell_.prompt());
    if (!r)
        return false;
    const auto lines = r->lines();
    // At most six figures are written; if lines() returns fewer, the remaining fields keep their
    // old text.
    for (std::size_t i = 0; i < lines.size() && i < 6; ++i)
        results_[i]->setText(shownNumber(lines[i].text));
    return true;
}

void TaxInflationDialog::accept() {
    memory_.tax_inflation = binder_.read<TaxInflationInputs>(kTaxInflationRows);
    QDialog::accept();
}

// ---------------------------------------------------------------- Trade-Off Analysis

TradeOffDialog::TradeOffDialog(Shell& shell, CalculatorMemory& memory, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory) {
    setWindowTitle("Trade-Off Analysis");
    auto* grid = new QGridLayout;
    // rowOf places the four number rows on grid rows 3, 4, 6 and 7. Row 0 holds the option titles,
    // row 1 the names, rows 2 and 5 the Outgoing and Incoming headings, and row 8 the end amounts.
    const char* rowTitles[] = {"&Fixed Cost", "C&ost per Period", "Fixed &Amount", "&Income per Period"};
    auto* nameLabel = new QLabel("Option &Name", this);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(new QLabel("<b>Outgoing</b>", this), 2, 0);
    grid->addWidget(new QLabel("<b>Incoming</b>", this), 5, 0);
    const int rowOf[] = {3, 4, 6, 7};
    QLabel* rowLabels[4];
    for (int r = 0; r < 4; ++r) {
        rowLabels[r] = new QLabel(rowTitles[r], this);
        grid->addWidget(rowLabels[r], rowOf[r], 0);
    }
    grid->addWidget(new QLabel("End Amount", this), 8, 0);
    for (int j = 0; j < 3; ++j) {
        grid->addWidget(new QLabel(QString("Option %1").arg(j + 1), this), 0, j + 1, Qt::AlignHCenter);
        names_[j] = new QLineEdit(this);
        names_[j]->setMaxLength(static_cast<int>(kTradeOffNameChars));
        // The width fits sixteen average lowercase letters, whatever limit kTradeOffNameChars
        // sets.
        names_[j]->setFixedWidth(names_[j]->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('n'))));
        grid->addWidget(names_[j], 1, j + 1);
    }
    // Tab order goes down each option's column.
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 4; ++r) {
            numbers_[r][j] = app::numberEdit(this);
            grid->addWidget(numbers_[r][j], rowOf[r], j + 1);
        }
    for (int j = 0; j < 3; ++j) {
        ends_[j] = app::resultEdit(this);
        grid->addWidget(ends_[j], 8, j + 1);
    }
    // Mnemonics go to option 1's fields, the top of the first column.
    nameLabel->setBuddy(names_[0]);
    for (int r = 0; r < 4; ++r)
        rowLabels[r]->setBuddy(numbers_[r][0]);

    periods_ = new QSpinBox(this);
    periods_->setRange(0, 100);
    // The width fits four digits, plus 40 pixels for the spin arrows.
    periods_->setFixedWidth(periods_->fontMetrics().horizontalAdvance(QLatin1String("0000")) + 40);
    useTax_ = new QCheckBox("&Use Initial Values Tax Rate", this);
    auto* side = new QFormLayout;
    side->addRow("No of &Periods", periods_);
    side->addRow(useTax_);
    const char* differenceTitles[] = {"Difference 1 and 2", "Difference 2 and 3", "Difference 1 and 3"};
    auto* differences = new QGroupBox("Differences", this);
    auto* diffForm = new QFormLayout(differences);
    for (int i = 0; i < 3; ++i) {
        differences_[i] = app::resultEdit(this);
        diffForm->addRow(differenceTitles[i], differences_[i]);
    }

    QPushButton* calc = actionButton("&Calculate", this, [this] { calculate(); });
    QPushButton* graphButton = actionButton("&Graph", this, [this] { graph(); });

    // The periods and the differences under the options rather than beside them: three options side
    // by side already take most of a 1024-pixel screen at a large font.
    auto* below = new QHBoxLayout;
    below->addLayout(side);
    below->addSpacing(12);
    below->addWidget(differences);
    below->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(below);
    layout->addLayout(okCancelHelpRow(this, help_context::TradeOffAnalysis, {calc, graphButton}));

    const TradeOffOptions& o = memory_.trade_off;
    // The pointer table lets one loop fill all four arrays; index r matches rowTitles[r] and
    // numbers_[r].
    const std::array<float, 3>* rows[] = {&o.fixed_cost, &o.cost_per_period, &o.fixed_amount, &o.income_per_period};
    for (int j = 0; j < 3; ++j) {
        names_[j]->setText(latin1(o.names[static_cast<std::size_t>(j)]));
        for (int r = 0; r < 4; ++r)
            numbers_[r][j]->setText(shownNumber(formatFixed((*rows[r])[static_cast<std::size_t>(j)], 2)));
    }
    // The remembered count is a float: it is clamped into the spin box's 0..100 range and its
    // fraction dropped, so 12.7 shows as 12.
    periods_->setValue(static_cast<int>(std::clamp(o.periods, 0.0f, 100.0f)));
    useTax_->setChecked(o.usesTaxRate());
    // These are connected only after the saved values are set, so filling the window triggers no
    // calculation. After that, every change of the period count or of the check box recalculates
    // at once.
    connect(periods_, &QSpinBox::valueChanged, this, &TradeOffDialog::calculate);
    connect(useTax_, &QCheckBox::clicked, this, &TradeOffDialog::calculate);
}

std::optional<TradeOffOptions> TradeOffDialog::read() {
    // read() starts from the remembered options, so anything it does not set keeps its stored
    // value.
    TradeOffOptions o = memory_.trade_off;
    std::array<float, 3>* rows[] = {&o.fixed_cost, &o.cost_per_period, &o.fixed_amount, &o.income_per_period};
    for (int j = 0; j < 3; ++j) {
        o.setName(j, bytes(names_[j]));
        for (int r = 0; r < 4; ++r) {
            const std::string t = bytes(numbers_[r][j]);
            // The first refused number stops the reading and the refusal points at that field. The
            // copy, with any names already set in it, is dropped.
            if (const MaybeRefusal refused = checkTradeOffNumber(t)) {
                showRefusalInForm(*refused, shell_.prompt(), {{refused->field, numbers_[r][j]}});
                return std::nullopt;
            }
            (*rows[r])[static_cast<std::size_t>(j)] = static_cast<float>(readReal(t));
        }
    }
    o.periods = static_cast<float>(periods_->value());
    // The check box is kept as a float flag, 1 or 0.
    o.use_tax_rate = useTax_->isChecked() ? 1.0f : 0.0f;
    return o;
}

bool TradeOffDialog::calculate() {
    const auto o = read();
    if (!o)
        return false;
    // The inputs are remembered before the calculation, so they are kept even when computeTradeOff
    // refuses.
    memory_.trade_off = *o;
    const auto out = computeTradeOff(*o, shell_.scenario().header.tax_rate);
    if (!out.ok()) {
        showRefusal(*out.refusal, shell_.prompt());
        return false;
    }
    // lines() gives the three end amounts first, then the differences 1-2, 2-3 and 1-3.
    const auto lines = out.result.lines(*o);
    for (int j = 0; j < 3; ++j)
        ends_[j]->setText(shownNumber(lines[static_cast<std::size_t>(j)].text));
    for (int i = 0; i < 3; ++i)
        differences_[i]->setText(shownNumber(lines[static_cast<std::size_t>(3 + i)].text));
    return true;
}

void TradeOffDialog::graph() {
    // Recalculating first means the graph file always comes from the fields as they stand, and a
    // refused field shows no graph.
    if (!calculate())
        return;
    if (!shownOk(writeTradeOffGraph(memory_.trade_off, shell_.scenario().header.tax_rate, shell_.workdir()), shell_))
        return;
    // If the shell offers no curve viewer, "trade.tmp" is written but nothing is shown.
    if (shell_.links().showCurves)
        shell_.links().showCurves(shell_.workdir() / "trade.tmp", this);
}

void TradeOffDialog::accept() {
    // An unreadable field keeps the window open.
    if (const auto o = read())
        memory_.trade_off = *o;
    else
        return;
    // The result of shownOk is not checked, so OK closes the window whether or not the write
    // worked.
    shownOk(writeTradeOffOptions(memory_.trade_off, shell_.workdir()), shell_);
    QDialog::accept();
}

// ---------------------------------------------------------------- commands

void registerCalculatorCommands(CommandTable& commands, Shell& shell, QWidget* parent,
                                std::shared_ptr<CalculatorMemory> memory) {
    // The saved trade-off inputs are read once, here, before any command can open the window.
    memory->trade_off = readTradeOffOptions(shell.workdir());
    offerMortgageAnalyses(*memory);
    // Each lambda holds its own copy of the shared_ptr, which keeps the memory alive as long as
    // the commands. The shell is held by reference, so it must outlive the table.
    commands.add(cmd::MortgageCalculator, [&shell, parent, memory] { openMortgageCalculator(shell, *memory, parent); });
    commands.add(cmd::RefinanceCalculator, [&shell, parent, memory] { openRefinanceAnalysis(shell, *memory, parent); });
    commands.add(cmd::AcceleratedCalculator,
                 [&shell, parent, memory] { openAcceleratedAnalysis(shell, *memory, parent); });
    commands.add(cmd::InflationCalculator, [&shell, parent, memory] {
        InflationDialog d(shell, *memory, parent);
        d.exec();
    });
    commands.add(cmd::TaxInflationInvestment, [&shell, parent, memory] {
        // The opener takes the rate field first and the parent second, and passes them to
        // openEffectiveRateCalculator in the opposite order.
        TaxInflationDialog d(
            shell, *memory,
            [&shell](QLineEdit* rateField, QWidget* over) { openEffectiveRateCalculator(shell, over, rateField); },
            parent);
        d.exec();
    });
    commands.add(cmd::TradeOffAnalysis, [&shell, parent, memory] {
        TradeOffDialog d(shell, *memory, parent);
        d.exec();
    });
    // The payoff calculator is the credit card editor without an event; the debt editors offer it.
    commands.add(cmd::CreditCardPayoff,
                 [&shell, parent] { shell.eventEditors().openTool(EditorKind::CreditCard, parent); });
}

} // namespace ovalune::app
