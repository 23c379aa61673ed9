#include "app/calculators/mortgage_calculators.h"

#include "app/graphs/graph_commands.h"

#include "core/model/event_table.h"
#include "core/validation/number_text.h"

#include "app/editors/event_editors.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "app/shell/help_topics.h"
#include "app/shell/help_window.h"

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

QString text(const std::string& s) { return latin1(s); }

} // namespace

// ---------------------------------------------------------------- Mortgage Calculator

MortgageCalculatorDialog::MortgageCalculatorDialog(Shell& shell, CalculatorMemory& memory, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory) {
    setWindowTitle("Mortgage Calculator");
    amount_ = numberEdit(this);
    down_ = numberEdit(this);
    rate_ = numberEdit(this);
    years_ = numberEdit(this);
    payment_ = resultEdit(this);
    auto* form = new QFormLayout;
    form->addRow("&Amount", amount_);
    form->addRow("&Down Payment", down_);
    form->addRow("&Rate %", rate_);
    form->addRow("&No Of Years", years_);
    form->addRow("Monthly Payment", payment_);

    QPushButton* calc = plainButton("&Calculate", this);
    QPushButton* use = plainButton("&Use this mortgage in plan", this);
    QPushButton* ok = okButton("OK", this);
    QPushButton* cancel = plainButton("Cancel", this);
    connect(calc, &QPushButton::clicked, this, &MortgageCalculatorDialog::calculate);
    connect(use, &QPushButton::clicked, this, &MortgageCalculatorDialog::useInPlan);
    connect(ok, &QPushButton::clicked, this, &MortgageCalculatorDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &MortgageCalculatorDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calc);
    buttons->addWidget(use);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(helpButton(this, help_context::MortgageCalculator));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    amount_->setText(text(memory_.mortgage.amount));
    down_->setText(text(memory_.mortgage.down_payment));
    rate_->setText(text(memory_.mortgage.rate));
    years_->setText(text(memory_.mortgage.years));
    payment_->setText(text(memory_.mortgage_payment));
}

MortgageCalcInputs MortgageCalculatorDialog::inputs() const {
    return {bytes(amount_), bytes(down_), bytes(rate_), bytes(years_)};
}

bool MortgageCalculatorDialog::calculate() {
    memory_.mortgage = inputs();
    const auto out = calculateMortgage(memory_.mortgage);
    if (!shownOk(out.refusal, shell_))
        return false;
    memory_.mortgage_payment = out.result.monthly_payment_text;
    payment_->setText(shownNumber(out.result.monthly_payment_text));
    return true;
}

void MortgageCalculatorDialog::accept() {
    if (calculate())
        QDialog::accept();
}

void MortgageCalculatorDialog::useInPlan() {
    if (!calculate())
        return;
    memory_.mortgage_for_plan = memory_.mortgage;
    useInPlan_ = true;
    QDialog::accept();
}

// ---------------------------------------------------------------- Accelerated payment analysis

AcceleratedDialog::AcceleratedDialog(Shell& shell, CalculatorMemory& memory,
                                     const std::optional<AcceleratedOpening>& mortgage, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory) {
    setWindowTitle("Accelerated Mortgage Payment Analysis");
    for (auto*& e : inputs_)
        e = numberEdit(this);
    auto* existing = new QGroupBox("Existing mortgage", this);
    auto* existingForm = new QFormLayout(existing);
    existingForm->addRow("&Loan Amount", inputs_[0]);
    existingForm->addRow("Number of &Years", inputs_[1]);
    existingForm->addRow("Years L&eft", inputs_[2]);
    existingForm->addRow("&Rate %", inputs_[3]);
    existingForm->addRow("A&dditional Monthly Payment", inputs_[4]);

    auto* invest = new QGroupBox("Investing the additional payment instead", this);
    auto* investForm = new QFormLayout(invest);
    for (int i = 0; i < 11; ++i)
        results_.append(resultEdit(this));
    investForm->addRow("Additional Monthly Payment", results_[8]);
    investForm->addRow("&Investment Rate %", inputs_[5]);
    investForm->addRow("&Tax Rate %", inputs_[6]);
    investForm->addRow("In&flation Rate %", inputs_[7]);
    // "would be worth X at the end of Y years." on two rows, so the dialog fits a 1024-pixel screen at
    // a large font beside the results.
    investForm->addRow("would be worth", results_[9]);
    auto* years = new QHBoxLayout;
    years->addWidget(results_[10]);
    years->addWidget(new QLabel("years.", this));
    years->addStretch(1);
    investForm->addRow("at the end of", years);

    auto* outcome = new QGroupBox("Results", this);
    auto* outForm = new QFormLayout(outcome);
    outForm->addRow("Existing Monthly Payment", results_[0]);
    outForm->addRow("Existing Total Payments", results_[1]);
    outForm->addRow("Existing Total Interest", results_[2]);
    outForm->addRow("Accelerated Payment Years", results_[3]);
    outForm->addRow("Accelerated Monthly Payment", results_[4]);
    outForm->addRow("Accelerated Total Payments", results_[5]);
    outForm->addRow("Accelerated Total Interest", results_[6]);
    outForm->addRow("Savings", results_[7]);

    QPushButton* calc = plainButton("&Calculate", this);
    QPushButton* ok = okButton("OK", this);
    QPushButton* cancel = plainButton("Cancel", this);
    connect(calc, &QPushButton::clicked, this, &AcceleratedDialog::calculate);
    connect(ok, &QPushButton::clicked, this, &AcceleratedDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &AcceleratedDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calc);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(helpButton(this, help_context::AcceleratedPayment));

    auto* left = new QVBoxLayout;
    left->addWidget(existing);
    left->addWidget(invest);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(outcome, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    AcceleratedInputs in = acceleratedOpening(memory_.accelerated, shell_.scenario().header);
    if (mortgage) {
        in.loan_amount = mortgage->loan_amount;
        in.years = mortgage->years;
        in.years_left = mortgage->years_left;
        in.rate = mortgage->rate;
        in.additional_payment = mortgage->additional_payment;
    }
    const std::string* texts[] = {&in.loan_amount,       &in.years,           &in.years_left, &in.rate,
                                  &in.additional_payment, &in.investment_rate, &in.tax_rate,   &in.inflation_rate};
    for (int i = 0; i < 8; ++i)
        inputs_[i]->setText(shownNumber(*texts[i]));
}

AcceleratedInputs AcceleratedDialog::inputs() const {
    AcceleratedInputs in;
    std::string* texts[] = {&in.loan_amount,       &in.years,           &in.years_left, &in.rate,
                            &in.additional_payment, &in.investment_rate, &in.tax_rate,   &in.inflation_rate};
    for (int i = 0; i < 8; ++i)
        *texts[i] = bytes(inputs_[i]);
    return in;
}

bool AcceleratedDialog::calculate() {
    memory_.accelerated = inputs();
    const auto out = analyseAcceleratedPayment(memory_.accelerated);
    if (!shownOk(out.refusal, shell_))
        return false;
    const auto lines = out.result.lines();
    // lines(): the eight results, then the additional payment, the worth and the years.
    for (int i = 0; i < results_.size() && i < static_cast<int>(lines.size()); ++i)
        results_[i]->setText(shownNumber(lines[static_cast<std::size_t>(i)].text));
    return true;
}

void AcceleratedDialog::accept() {
    memory_.accelerated = inputs();
    QDialog::accept();
}

// ---------------------------------------------------------------- Refinance analysis

RefinanceDialog::RefinanceDialog(Shell& shell, CalculatorMemory& memory, int mortgageSlot, QWidget* parent)
    : QDialog(parent), shell_(shell), memory_(memory), mortgageSlot_(mortgageSlot) {
    setWindowTitle("Refinance Analysis");
    auto edit = [this](int id, bool result = false) {
        QLineEdit* e = result ? resultEdit(this) : numberEdit(this);
        fields_.insert(id, e);
        return e;
    };
    auto* existing = new QGroupBox("Existing mortgage", this);
    auto* existingForm = new QFormLayout(existing);
    existingForm->addRow("&Start Age of Mortgage", edit(StartAge));
    existingForm->addRow("A&mount ", edit(Amount));
    existingForm->addRow("&Rate %", edit(Rate));
    existingForm->addRow("No of &Years", edit(Years));
    existingForm->addRow("Monthly Payment", edit(ExistingPayment, true));

    auto* refi = new QGroupBox("Refinanced mortgage", this);
    auto* refiForm = new QFormLayout(refi);
    refiForm->addRow("&Age at Refinancing", edit(RefinancingAge));
    refiForm->addRow("Amount ", edit(NewAmount, true));
    refiForm->addRow("Cash &Out", edit(CashOut));
    cashOutSavings_ = new QCheckBox("Use Cash Out as sa&vings", this);
    refiForm->addRow(cashOutSavings_);
    refiForm->addRow("Ra&te %", edit(NewRate));
    refiForm->addRow("No of Y&ears", edit(NewYears));
    refiForm->addRow("Monthly Payment", edit(NewPayment, true));
    refiForm->addRow("&Closing Costs", edit(ClosingCosts));
    includeClosing_ = new QCheckBox("&Include closing costs in mortgage", this);
    refiForm->addRow(includeClosing_);
    refiForm->addRow("Mortgage &Points %", edit(Points));
    includePoints_ = new QCheckBox("I&nclude points in mortgage", this);
    refiForm->addRow(includePoints_);

    auto* analysis = new QGroupBox("Analysis", this);
    auto* analysisForm = new QFormLayout(analysis);
    analysisForm->addRow("Effective Ta&x Rate %", edit(TaxRate));
    analysisForm->addRow("Savings Rate %", edit(SavingsRate));
    analysisForm->addRow("Refinanced Amount", edit(RefinancedAmount, true));
    analysisForm->addRow("Total Mortgage Costs", edit(TotalCosts, true));
    analysisForm->addRow("Months to Break Even", edit(BreakEven, true));

    QPushButton* doAnalysis = plainButton("&Do Analysis", this);
    QPushButton* details = plainButton("Show Detai&ls", this);
    QPushButton* graphButton = plainButton("&Graph", this);
    create_ = plainButton("Create This Re&finance Event", this);
    QPushButton* ok = okButton("OK", this);
    QPushButton* cancel = plainButton("Cancel", this);
    connect(doAnalysis, &QPushButton::clicked, this, &RefinanceDialog::analyse);
    connect(details, &QPushButton::clicked, this, &RefinanceDialog::showDetails);
    connect(graphButton, &QPushButton::clicked, this, &RefinanceDialog::graph);
    connect(create_, &QPushButton::clicked, this, &RefinanceDialog::createEvent);
    connect(ok, &QPushButton::clicked, this, &RefinanceDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &RefinanceDialog::reject);
    auto* actions = new QHBoxLayout;
    actions->addWidget(doAnalysis);
    actions->addWidget(details);
    actions->addWidget(graphButton);
    actions->addWidget(create_);
    actions->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(helpButton(this, help_context::RefinanceAnalysis));

    auto* left = new QVBoxLayout;
    left->addWidget(existing);
    left->addWidget(analysis);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(refi, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(actions);
    layout->addLayout(buttons);

    const Scenario& s = shell_.scenario();
    const bool fromEditor = mortgageSlot_ >= 0 && mortgageSlot_ < s.eventCount() &&
                            s.events[static_cast<std::size_t>(mortgageSlot_)].kind == EventKind::Mortgage;
    if (!fromEditor)
        mortgageSlot_ = -1;
    const RefinanceInputs in = fromEditor
                                   ? refinanceInputsFor(s.events[static_cast<std::size_t>(mortgageSlot_)],
                                                        memory_.refinance)
                                   : memory_.refinance;
    const std::pair<int, const std::string*> texts[] = {
        {StartAge, &in.start_age},   {Amount, &in.amount},       {Rate, &in.rate},
        {Years, &in.years},          {RefinancingAge, &in.refinancing_age}, {CashOut, &in.cash_out},
        {NewRate, &in.new_rate},     {NewYears, &in.new_years},  {ClosingCosts, &in.closing_costs},
        {Points, &in.points},        {TaxRate, &in.tax_rate},    {SavingsRate, &in.savings_rate}};
    for (const auto& [id, t] : texts)
        field(id)->setText(shownNumber(*t));
    cashOutSavings_->setChecked(in.cash_out_as_savings);
    includeClosing_->setChecked(in.include_closing_costs);
    includePoints_->setChecked(in.include_points);
    create_->setEnabled(fromEditor);
    if (fromEditor) {
        const ScenarioEvent& m = s.events[static_cast<std::size_t>(mortgageSlot_)];
        for (int id : {StartAge, Amount, Rate, Years})
            field(id)->setEnabled(false);
        field(ExistingPayment)->setText(shownNumber(moneyText(m.monthly_payment)));
        field(RefinancingAge)->setFocus();
    }
    field(RefinancingAge)->installEventFilter(this);
    field(CashOut)->installEventFilter(this);
}

RefinanceInputs RefinanceDialog::inputs() const {
    RefinanceInputs in;
    in.start_age = bytes(field(StartAge));
    in.amount = bytes(field(Amount));
    in.rate = bytes(field(Rate));
    in.years = bytes(field(Years));
    in.refinancing_age = bytes(field(RefinancingAge));
    in.cash_out = bytes(field(CashOut));
    in.cash_out_as_savings = cashOutSavings_->isChecked();
    in.new_rate = bytes(field(NewRate));
    in.new_years = bytes(field(NewYears));
    in.closing_costs = bytes(field(ClosingCosts));
    in.include_closing_costs = includeClosing_->isChecked();
    in.points = bytes(field(Points));
    in.include_points = includePoints_->isChecked();
    in.tax_rate = bytes(field(TaxRate));
    in.savings_rate = bytes(field(SavingsRate));
    return in;
}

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

bool RefinanceDialog::updateRefinancedAmount() {
    const auto out = refinancedAmountFor(inputs());
    if (!shownOk(out.refusal, shell_))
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
    field(BreakEven)->setText(shownNumber(formatFixed(r.months_to_break_even, 0, 3, true)));
}

std::optional<RefinanceResult> RefinanceDialog::analyse() {
    const auto out = analyseRefinance(inputs());
    if (!shownOk(out.refusal, shell_))
        return std::nullopt;
    showResult(out.result);
    return out.result;
}

void RefinanceDialog::showDetails() {
    if (const auto r = analyse()) {
        RefinanceScheduleWindow w(shell_, *r, this);
        w.exec();
    }
}

void RefinanceDialog::graph() {
    if (const auto r = analyse())
        refinanceGraph(shell_, *r, this);
}

bool RefinanceDialog::createEvent() {
    if (mortgageSlot_ < 0)
        return false;
    const RefinanceInputs in = inputs();
    const auto out = createRefinanceEvent(shell_.scenario(), mortgageSlot_, in);
    if (!shownOk(out.refusal, shell_))
        return false;
    memory_.refinance = in;
    eventCreated_ = true;
    shell_.scenarioEdited();
    QDialog::accept();
    return true;
}

void RefinanceDialog::accept() {
    memory_.refinance = inputs();
    QDialog::accept();
}

RefinanceScheduleWindow::RefinanceScheduleWindow(Shell& shell, const RefinanceResult& result, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Refinance Analysis");
    table_ = new QTableWidget(static_cast<int>(result.rows.size()), static_cast<int>(kRefinanceColumns.size()),
                              this);
    QStringList titles;
    for (const char* t : kRefinanceColumns)
        titles << QString::fromLatin1(t);
    table_->setHorizontalHeaderLabels(titles);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(shell.banding());
    for (int r = 0; r < table_->rowCount(); ++r) {
        const RefinanceRow& row = result.rows[static_cast<std::size_t>(r)];
        table_->setItem(r, 0, new QTableWidgetItem(text(row.label())));
        for (int c = 1; c < table_->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(text(row.cellText(c)).trimmed());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    QPushButton* ok = okButton("OK", this);
    QPushButton* graphButton = plainButton("&Graph", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(graphButton, &QPushButton::clicked, this, [this, &shell, result] { refinanceGraph(shell, result, this); });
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

GraphWindow* refinanceGraph(Shell& shell, const RefinanceResult& result, QWidget* from) {
    if (!shownOk(writeRefinanceGraph(result, shell.workdir()), shell))
        return nullptr;
    return showCurvesWindow(shell, shell.workdir() / "ref.tmp", from);
}

// ---------------------------------------------------------------- the menu's commands

void openMortgageCalculator(Shell& shell, CalculatorMemory& memory, QWidget* parent) {
    MortgageCalculatorDialog d(shell, memory, parent);
    if (d.exec() != QDialog::Accepted || !d.useInPlanChosen())
        return;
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
    AcceleratedDialog d(shell, memory, std::nullopt, parent);
    d.exec();
}

void openRefinanceAnalysis(Shell& shell, CalculatorMemory& memory, QWidget* parent) {
    RefinanceDialog d(shell, memory, -1, parent);
    d.exec();
}

} // namespace ovalune::app
