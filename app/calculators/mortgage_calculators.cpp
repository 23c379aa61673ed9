/*
 * Holds the plain mortgage, accelerated payment and refinance calculators, the refinance schedule
 * window and graph, and the menu's openers. Each form is described by a FormRow table that the
 * binder uses to lay out, fill and read fields; Result rows are written by the dialogs themselves.
 * The inputs persist in CalculatorMemory: the mortgage calculator stores its payment after each
 * calculation, the accelerated analysis stores on OK, and refinance stores on OK or after creating
 * an event. "Use this mortgage in plan" leaves its inputs in mortgage_for_plan while the opener
 * adds a mortgage event, then clears them. A refinance opened for a mortgage event locks that
 * mortgage's fields and can add a refinance event for it.
 */
#include "app/calculators/mortgage_calculators.h"

#include "app/frame/dialog_frame.h"
#include "app/frame/feature_links.h"

#include "core/model/event_table.h"
#include "core/validation/number_text.h"

#include "app/frame/event_editors.h"
#include "app/frame/help_topics.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ovalune::app {

namespace {

using K = FieldKind;

using MC = MortgageCalcInputs;
// Each row gives a label, a field id, a kind and, for input rows, the member it reads and writes.
// Rows without a trailing number go into the first form handed to build.
constexpr FormRow<MC> kMortgageCalcRows[] = {
    {"&Amount", 0, K::Number, &MC::amount},
    {"&Down Payment", 1, K::Number, &MC::down_payment},
    {"&Rate %", 2, K::Number, &MC::rate},
    {"&No Of Years", 3, K::Number, &MC::years},
    {"Monthly Payment", 4, K::Result},
};

// The first five in the existing mortgage's box, the rest beside the investment's results.
using AI = AcceleratedInputs;
// The trailing 1 puts the last three rows into the second form, the investment box.
constexpr FormRow<AI> kAcceleratedRows[] = {
    {"&Loan Amount", 0, K::Number, &AI::loan_amount},
    {"Number of &Years", 1, K::Number, &AI::years},
    {"Years L&eft", 2, K::Number, &AI::years_left},
    {"&Rate %", 3, K::Number, &AI::rate},
    {"A&dditional Monthly Payment", 4, K::Number, &AI::additional_payment},
    {"&Investment Rate %", 5, K::Number, &AI::investment_rate, 1},
    {"&Tax Rate %", 6, K::Number, &AI::tax_rate, 1},
    {"In&flation Rate %", 7, K::Number, &AI::inflation_rate, 1},
};

using R = RefinanceDialog;
using RI = RefinanceInputs;
// The ids are RefinanceDialog's own, so field(id) finds each edit. The trailing number picks the
// existing-mortgage form (0), the refinanced form (1) or the analysis form (2), in the order build
// receives them.
constexpr FormRow<RI> kRefinanceRows[] = {
    {"&Start Age of Mortgage", R::StartAge, K::Number, &RI::start_age},
    {"A&mount ", R::Amount, K::Number, &RI::amount},
    {"&Rate %", R::Rate, K::Number, &RI::rate},
    {"No of &Years", R::Years, K::Number, &RI::years},
    {"Monthly Payment", R::ExistingPayment, K::Result},
    {"&Age at Refinancing", R::RefinancingAge, K::Number, &RI::refinancing_age, 1},
    {"Amount ", R::NewAmount, K::Result, {}, 1},
    {"Cash &Out", R::CashOut, K::Number, &RI::cash_out, 1},
    {"Use Cash Out as sa&vings", R::CashOutAsSavings, K::Check, &RI::cash_out_as_savings, 1},
    {"Ra&te %", R::NewRate, K::Number, &RI::new_rate, 1},
    {"No of Y&ears", R::NewYears, K::Number, &RI::new_years, 1},
    {"Monthly Payment", R::NewPayment, K::Result, {}, 1},
    {"&Closing Costs", R::ClosingCosts, K::Number, &RI::closing_costs, 1},
    {"&Include closing costs in mortgage", R::IncludeClosing, K::Check, &RI::include_closing_costs, 1},
    {"Mortgage &Points %", R::Points, K::Number, &RI::points, 1},
    {"I&nclude points in mortgage", R::IncludePoints, K::Check, &RI::include_points, 1},
    {"Effective Ta&x Rate %", R::TaxRate, K::Number, &RI::tax_rate, 2},
    {"Savings Rate %", R::SavingsRate, K::Number, &RI::savings_rate, 2},
    {"Refinanced Amount", R::RefinancedAmount, K::Result, {}, 2},
    {"Total Mortgage Costs", R::TotalCosts, K::Result, {}, 2},
    {"Months to Break Even", R::BreakEven, K::Result, {}, 2},
};

// A titled box holding a form.
struct FormBox {
    QGroupBox* box;
    QFormLayout* form;
};
// The form is created on the box, so the box owns it.
FormBox formBox(const char* title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    return {box, new QFormLayout(box)};
}

} // namespace

// ---------------------------------------------------------------- Mortgage Calculator

MortgageCalculatorDialog::MortgageCalculatorDialog(Shell& shell, CalculatorMemory& memory, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory), binder_(this, shell.scenario()) {
    setWindowTitle("Mortgage Calculator");
    auto* form = new QFormLayout;
    // The form is laid out above the Calculate and Use buttons.
    binder_.build(kMortgageCalcRows, {form});
    QPushButton* calc = actionButton("&Calculate", this, [this] { calculate(); });
    QPushButton* use = actionButton("&Use this mortgage in plan", this, [this] { useInPlan(); });
    contentAboveButtons(this, form, help_context::MortgageCalculator, {calc, use});

    // The remembered payment is filled separately, because the Monthly Payment row is a Result row
    // with no member.
    binder_.fill(kMortgageCalcRows, memory_.mortgage);
    paymentEdit()->setText(shownNumber(memory_.mortgage_payment));
}

bool MortgageCalculatorDialog::calculate() {
    // On a refusal, calculated gives nothing after the prompt has already shown why, and the
    // payment field keeps its old text.
    const auto r = binder_.calculated(kMortgageCalcRows, memory_.mortgage, calculateMortgage, shell_.prompt());
    if (!r)
        return false;
    memory_.mortgage_payment = r->monthly_payment_text;
    paymentEdit()->setText(shownNumber(r->monthly_payment_text));
    return true;
}

// OK closes the dialog only when the inputs calculate, so a refused input keeps it open.
void MortgageCalculatorDialog::accept() {
    if (calculate())
        QDialog::accept();
}

void MortgageCalculatorDialog::useInPlan() {
    if (!calculate())
        return;
    // useInPlan_ is what useInPlanChosen reports, so the opener can tell this path from plain OK.
    memory_.mortgage_for_plan = memory_.mortgage;
    useInPlan_ = true;
    QDialog::accept();
}

// ---------------------------------------------------------------- Accelerated payment analysis

AcceleratedDialog::AcceleratedDialog(Shell& shell, CalculatorMemory& memory,
                                     const std::optional<AcceleratedOpening>& mortgage, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory), binder_(this, shell.scenario()) {
    setWindowTitle("Accelerated Mortgage Payment Analysis");
    const FormBox existing = formBox("Existing mortgage", this);
    const FormBox invest = formBox("Investing the additional payment instead", this);
    const FormBox outcome = formBox("Results", this);
    // There are eleven result fields: 0–7 for the Results box, 8 for the additional payment, 9 for
    // the worth and 10 for the years.
    for (int i = 0; i < 11; ++i)
        results_.append(resultEdit(this));
    // Added before build, so the additional payment leads the investment box, ahead of its three
    // rate rows.
    invest.form->addRow("Additional Monthly Payment", results_[8]);
    binder_.build(kAcceleratedRows, {existing.form, invest.form});
    // "would be worth X at the end of Y years." on two rows, so the dialog fits a 1024-pixel screen at
    // a large font beside the results.
    invest.form->addRow("would be worth", results_[9]);
    auto* years = new QHBoxLayout;
    years->addWidget(results_[10]);
    years->addWidget(new QLabel("years.", this));
    years->addStretch(1);
    invest.form->addRow("at the end of", years);

    const char* outcomes[] = {"Existing Monthly Payment",    "Existing Total Payments",
                              "Existing Total Interest",     "Accelerated Payment Years",
                              "Accelerated Monthly Payment", "Accelerated Total Payments",
                              "Accelerated Total Interest",  "Savings"};
    for (int i = 0; i < 8; ++i)
        outcome.form->addRow(outcomes[i], results_[i]);

    QPushButton* calc = actionButton("&Calculate", this, [this] { calculate(); });
    auto* left = new QVBoxLayout;
    left->addWidget(existing.box);
    left->addWidget(invest.box);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(outcome.box, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(okCancelHelpRow(this, help_context::AcceleratedPayment, {calc}));

    // A mortgage handed in replaces only the five existing-mortgage inputs; the investment, tax
    // and inflation rates still come from acceleratedOpening.
    AcceleratedInputs in = acceleratedOpening(memory_.accelerated, shell_.scenario().header);
    if (mortgage) {
        in.loan_amount = mortgage->loan_amount;
        in.years = mortgage->years;
        in.years_left = mortgage->years_left;
        in.rate = mortgage->rate;
        in.additional_payment = mortgage->additional_payment;
    }
    binder_.fill(kAcceleratedRows, in);
}

AcceleratedInputs AcceleratedDialog::inputs() const { return binder_.read<AcceleratedInputs>(kAcceleratedRows); }

bool AcceleratedDialog::calculate() {
    const auto r =
        binder_.calculated(kAcceleratedRows, memory_.accelerated, analyseAcceleratedPayment, shell_.prompt());
    if (!r)
        return false;
    // Bounded by both sizes: missing lines leave the later fields as they were, and extra lines
    // are ignored.
    const auto lines = r->lines();
    // lines(): the eight results, then the additional payment, the worth and the years.
    for (int i = 0; i < results_.size() && i < static_cast<int>(lines.size()); ++i)
        results_[i]->setText(shownNumber(lines[static_cast<std::size_t>(i)].text));
    return true;
}

void AcceleratedDialog::accept() {
    // OK remembers the inputs as typed, without calculating them.
    memory_.accelerated = inputs();
    QDialog::accept();
}

// ---------------------------------------------------------------- Refinance analysis

RefinanceDialog::RefinanceDialog(Shell& shell, CalculatorMemory& memory, int mortgageSlot, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory), mortgageSlot_(mortgageSlot),
      binder_(this, shell.scenario()) {
    setWindowTitle("Refinance Analysis");
    const FormBox existing = formBox("Existing mortgage", this);
    const FormBox refi = formBox("Refinanced mortgage", this);
    const FormBox analysis = formBox("Analysis", this);
    binder_.build(kRefinanceRows, {existing.form, refi.form, analysis.form});

    QPushButton* doAnalysis = actionButton("&Do Analysis", this, [this] { analyse(); });
    QPushButton* details = actionButton("Show Detai&ls", this, [this] { showDetails(); });
    QPushButton* graphButton = actionButton("&Graph", this, [this] { graph(); });
    create_ = actionButton("Create This Re&finance Event", this, [this] { createEvent(); });

    auto* left = new QVBoxLayout;
    left->addWidget(existing.box);
    left->addWidget(analysis.box);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(refi.box, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttonRow({doAnalysis, details, graphButton, create_}, {}));
    layout->addLayout(okCancelHelpRow(this, help_context::RefinanceAnalysis));

    const Scenario& s = shell_.scenario();
    // The slot counts as a mortgage event only when it is in range and holds a Mortgage; for
    // example, slot 3 of two events becomes −1, and then createEvent refuses.
    const bool fromEditor = mortgageSlot_ >= 0 && mortgageSlot_ < s.eventCount() &&
                            s.events[static_cast<std::size_t>(mortgageSlot_)].kind == EventKind::Mortgage;
    if (!fromEditor)
        mortgageSlot_ = -1;
    // From an event, the inputs come from refinanceInputsFor, given that event and the remembered
    // inputs.
    binder_.fill(kRefinanceRows,
                 fromEditor ? refinanceInputsFor(s.events[static_cast<std::size_t>(mortgageSlot_)], memory_.refinance)
                            : memory_.refinance);
    create_->setEnabled(fromEditor);
    if (fromEditor) {
        const ScenarioEvent& m = s.events[static_cast<std::size_t>(mortgageSlot_)];
        // These four fields describe the event's mortgage, so they are locked, and its own monthly
        // payment is shown.
        for (int id : {StartAge, Amount, Rate, Years})
            field(id)->setEnabled(false);
        field(ExistingPayment)->setText(shownNumber(moneyText(m.monthly_payment)));
        field(RefinancingAge)->setFocus();
    }
    // Leaving either of these fields recalculates the refinanced amount.
    field(RefinancingAge)->installEventFilter(this);
    field(CashOut)->installEventFilter(this);
}

RefinanceInputs RefinanceDialog::inputs() const { return binder_.read<RefinanceInputs>(kRefinanceRows); }

// The base class result is returned, so the focus-out is still handled normally.
bool RefinanceDialog::eventFilter(QObject* watched, QEvent* event) {
    // The message box of a refusal takes the focus too; the guard keeps it from asking again.
    if (event->type() == QEvent::FocusOut && !checkingAmount_ &&
        (watched == field(RefinancingAge) || watched == field(CashOut))) {
        checkingAmount_ = true;
        updateRefinancedAmount();
        checkingAmount_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

// On a refusal the prompt has already shown it, and both amount fields keep their text. On success
// the same text goes into the refinanced box and the analysis box.
bool RefinanceDialog::updateRefinancedAmount() {
    const auto out = refinancedAmountFor(inputs());
    if (!binder_.shown(out.refusal, shell_.prompt()))
        return false;
    const QString t = shownNumber(formatFixed(out.result, 2, 12, true));
    field(NewAmount)->setText(t);
    field(RefinancedAmount)->setText(t);
    return true;
}

void RefinanceDialog::showResult(const RefinanceResult& r) {
    field(ExistingPayment)->setText(shownNumber(moneyText(r.existing_payment)));
    field(NewPayment)->setText(shownNumber(moneyText(r.refinanced_payment)));
    field(NewAmount)->setText(shownNumber(formatFixed(r.refinanced_amount, 2, 12, true)));
    field(RefinancedAmount)->setText(shownNumber(formatFixed(r.mortgage_amount, 2, 12, true)));
    field(TotalCosts)->setText(shownNumber(moneyText(r.costs)));
    // Months to break even are shown with no decimals, padded to width 3 before shownNumber.
    field(BreakEven)->setText(shownNumber(formatFixed(r.months_to_break_even, 0, 3, true)));
}

// The result is returned so that Details and Graph draw what was just shown; a refusal gives
// nothing.
std::optional<RefinanceResult> RefinanceDialog::analyse() {
    const auto out = analyseRefinance(inputs());
    if (!binder_.shown(out.refusal, shell_.prompt()))
        return std::nullopt;
    showResult(out.result);
    return out.result;
}

void RefinanceDialog::showDetails() {
    if (const auto r = analyse()) {
        // The schedule window runs modally on the stack.
        RefinanceScheduleWindow w(shell_, *r, this);
        w.exec();
    }
}

void RefinanceDialog::graph() {
    if (const auto r = analyse())
        refinanceGraph(shell_, *r, this);
}

// Works only for a mortgage-event slot. The inputs are remembered and the dialog closes only after
// createRefinanceEvent accepts them, and eventCreated_ tells the opener so.
bool RefinanceDialog::createEvent() {
    if (mortgageSlot_ < 0)
        return false;
    const RefinanceInputs in = inputs();
    const auto out = createRefinanceEvent(shell_.scenario(), mortgageSlot_, in);
    if (!binder_.shown(out.refusal, shell_.prompt()))
        return false;
    memory_.refinance = in;
    eventCreated_ = true;
    shell_.scenarioEdited();
    QDialog::accept();
    return true;
}

void RefinanceDialog::accept() {
    // OK remembers the inputs without analysing them.
    memory_.refinance = inputs();
    QDialog::accept();
}

RefinanceScheduleWindow::RefinanceScheduleWindow(Shell& shell, const RefinanceResult& result, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Refinance Analysis");
    // There is one row for each result row and one column for each title. Column 0 holds the row's
    // label, and the other columns hold right-aligned, trimmed cell texts.
    table_ = new QTableWidget(static_cast<int>(result.rows.size()), static_cast<int>(kRefinanceColumns.size()),
                              this);
    QStringList titles;
    for (const char* t : kRefinanceColumns)
        titles << QString::fromLatin1(t);
    table_->setHorizontalHeaderLabels(titles);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row banding follows the shell's setting.
    table_->setAlternatingRowColors(shell.banding());
    for (int r = 0; r < table_->rowCount(); ++r) {
        const RefinanceRow& row = result.rows[static_cast<std::size_t>(r)];
        table_->setItem(r, 0, new QTableWidgetItem(latin1(row.label())));
        for (int c = 1; c < table_->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(latin1(row.cellText(c)).trimmed());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    QPushButton* ok = okButton("OK", this);
    // The lambda holds its own copy of the result, so Graph does not depend on the caller's
    // object.
    QPushButton* graphButton =
        actionButton("&Graph", this, [this, &shell, result] { refinanceGraph(shell, result, this); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(graphButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(1000, 500);
    keepOnScreen(this);
}

QWidget* refinanceGraph(Shell& shell, const RefinanceResult& result, QWidget* from) {
    // The graph data is written into the shell's work directory; if that fails, the failure is
    // shown and nothing is opened. Without a curve viewer in the links, the function also returns
    // null.
    if (!shownOk(writeRefinanceGraph(result, shell.workdir()), shell))
        return nullptr;
    return shell.links().showCurves ? shell.links().showCurves(shell.workdir() / "ref.tmp", from) : nullptr;
}

// ---------------------------------------------------------------- the menu's commands

void openMortgageCalculator(Shell& shell, CalculatorMemory& memory, QWidget* parent) {
    MortgageCalculatorDialog d(shell, memory, parent);
    // Only "Use this mortgage in plan" goes on to add an event; OK and Cancel return with
    // mortgage_for_plan left as it was.
    if (d.exec() != QDialog::Accepted || !d.useInPlanChosen())
        return;
    // An accepted event brings the Scenario tab forward, and a full table gets a warning; any
    // other outcome adds nothing and says nothing.
    switch (addEvent(shell.scenario(), EditorKind::Mortgage, shell.eventEditors())) {
    case AddResult::Accepted:
        shell.selectTab(TabScenario);
        break;
    case AddResult::TableFull:
        shell.prompt().message(kEventTableFullText, kEventTableFullCaption, Icon::Warning);
        break;
    default:
        break;
    }
    // Not taken: a later new mortgage starts empty again.
    memory.mortgage_for_plan.reset();
}

void openAcceleratedAnalysis(Shell& shell, CalculatorMemory& memory, QWidget* parent) {
    // Opened without a mortgage, so every input comes from memory and the scenario header.
    AcceleratedDialog d(shell, memory, std::nullopt, parent);
    d.exec();
}

void openRefinanceAnalysis(Shell& shell, CalculatorMemory& memory, QWidget* parent) {
    // Slot −1 means no mortgage event, so the existing fields stay editable and Create stays
    // disabled.
    RefinanceDialog d(shell, memory, -1, parent);
    d.exec();
}

void offerMortgageAnalyses(CalculatorMemory& memory) {
    // Stores two openers in the memory. One opens the accelerated analysis with a given mortgage,
    // and the other opens refinance for an event slot and returns whether it created an event.
    memory.accelerated_analysis = [](Shell& shell, CalculatorMemory& m, const AcceleratedOpening& mortgage,
                                     QWidget* parent) {
        AcceleratedDialog d(shell, m, mortgage, parent);
        d.exec();
    };
    memory.refinance_analysis = [](Shell& shell, CalculatorMemory& m, int slot, QWidget* parent) {
        RefinanceDialog d(shell, m, slot, parent);
        d.exec();
        return d.eventCreated();
    };
}

} // namespace ovalune::app
