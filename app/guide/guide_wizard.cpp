#include "app/guide/guide_wizard.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/projection_session.h"
#include "app/frame/scenario_document.h"
#include "app/frame/shell.h"
#include "app/qt/text.h"
#include "core/model/install_paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWizardPage>

namespace ovalune::app {

namespace {

// The savings rows' labels, also the start of their refusals.
const char* const kSavingsLabels[] = {"Cash", "Taxable investments", "Tax-deferred (401(k), IRA)", "Tax-free (Roth)"};

enum Page { PageWho, PageSavings, PageHome, PageIncome, PageSpending, PageRates, PageAnswer };

const char* kPageTitles[GuideWizard::kPages] = {"Who is the plan for?", "What you have saved",
                                                "Your home and debts",  "Income in retirement",
                                                "Spending and goals",   "Inflation and taxes",
                                                "The answer"};

const char* kPageHelp[GuideWizard::kPages] = {
    "Your age today and the age at which you mean to stop working. Planning as a couple? Tick the box: the "
    "plan counts in your age, and your partner's ages are moved onto it.",
    "What each kind of savings holds today, what is added to it every year until work stops, and how it is "
    "invested. The investment sets the rate the plan grows it by (see the answer page's assumptions).",
    "A mortgage is planned as it stands today: the balance still owed, its rate and the whole years left. "
    "Leave blank what you do not have.",
    "Yearly amounts, each from the age of the person it belongs to. Social Security is usually in today's "
    "money and rises with inflation; a pension often does not. Monthly figures: multiply by 12.",
    "What you spend in a year, in today's money, once nobody works: everything except the debt payments on "
    "the last page, which the plan makes beside it. A one-off goal is optional.",
    "The plan's yearly inflation and its tax rate. Required minimum distributions take money out of "
    "tax-deferred accounts each year from the age given (73 if born 1951-1959, 75 if born 1960 or later).",
    "",
};


// A page whose Next checks the answers so far through the wizard.
class GuidePage : public QWizardPage {
public:
    GuidePage(GuideWizard& w, int index) : wizard_(w), index_(index) {
        setTitle(kPageTitles[index]);
        auto* layout = new QVBoxLayout(this);
        auto* progress = new QLabel(QString("Page %1 of %2").arg(index + 1).arg(GuideWizard::kPages), this);
        progress->setObjectName("progress");
        layout->addWidget(progress);
        if (*kPageHelp[index]) {
            auto* help = new QLabel(kPageHelp[index], this);
            help->setWordWrap(true);
            layout->addWidget(help);
        }
        grid = new QGridLayout;
        grid->setColumnStretch(20, 1);
        layout->addLayout(grid);
        layout->addStretch(1);
    }
    bool validatePage() override { return wizard_.validateUpTo(index_); }
    QGridLayout* grid = nullptr;

private:
    GuideWizard& wizard_;
    int index_;
};

// The answer page computes when shown.
class AnswerPage : public GuidePage {
public:
    AnswerPage(GuideWizard& w, std::function<void()> shown) : GuidePage(w, PageAnswer), shown_(std::move(shown)) {}
    void initializePage() override { shown_(); }

private:
    std::function<void()> shown_;
};

// The wizard's own paths for the income rows, which become income[i] in the answers in this order.
struct IncomeRow {
    const char* key;
    const char* label;
    Owner who;
    IncomeKind kind;
    bool inflation;
};
constexpr IncomeRow kIncomeRows[] = {
    {"row.you_ss", "Your Social Security", Owner::You, IncomeKind::SocialSecurity, true},
    {"row.you_pension", "Your pension", Owner::You, IncomeKind::Pension, false},
    {"row.partner_ss", "Partner's Social Security", Owner::Partner, IncomeKind::SocialSecurity, true},
    {"row.partner_pension", "Partner's pension", Owner::Partner, IncomeKind::Pension, false},
};

} // namespace

GuideWizard::GuideWizard(Shell& shell, const ReturnsTable* returns, QWidget* parent)
    : QWizard(parent), shell_(shell), returns_(returns) {
    setWindowTitle("New Plan Guide");
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnLastPage, false);
    buildPages();
}

QLineEdit* GuideWizard::addField(QGridLayout* grid, int row, int col, int page, const std::string& path,
                                 const QString& label, const QString& unit, const QString& value) {
    auto* parentPage = grid->parentWidget();
    if (!label.isEmpty()) {
        auto* l = new QLabel(label, parentPage);
        grid->addWidget(l, row, col);
    }
    auto* e = new QLineEdit(value, parentPage);
    e->setFixedWidth(100);
    e->setObjectName(QString::fromStdString(path));
    grid->addWidget(e, row, col + 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, parentPage), row, col + 2);
    fields_[path] = {e, page};
    return e;
}

void GuideWizard::buildPages() {
    std::array<GuidePage*, kPages> pages{};
    for (int i = 0; i < kPages - 1; ++i)
        pages[static_cast<std::size_t>(i)] = new GuidePage(*this, i);
    pages[PageAnswer] = new AnswerPage(*this, [this] { showAnswer(); });

    // Who.
    QGridLayout* g = pages[PageWho]->grid;
    addField(g, 0, 0, PageWho, "you.name", "Your first name", "(optional)");
    addField(g, 1, 0, PageWho, "you.age", "Your age today", "years");
    addField(g, 2, 0, PageWho, "you.stop_work_age", "Age you stop working", "years", "65");
    addField(g, 3, 0, PageWho, "you.plan_until", "Plan until your age", "years", "95");
    partner_ = new QCheckBox("I plan with a &partner", pages[PageWho]);
    g->addWidget(partner_, 4, 0, 1, 3);
    QWidget* partnerFields[] = {
        addField(g, 5, 0, PageWho, "partner.name", "Partner's first name", "(optional)"),
        addField(g, 6, 0, PageWho, "partner.age", "Partner's age today", "years"),
        addField(g, 7, 0, PageWho, "partner.stop_work_age", "Age partner stops working", "years", "65"),
        addField(g, 8, 0, PageWho, "partner.plan_until", "Plan until partner's age", "years", "95"),
    };

    // Savings.
    g = pages[PageSavings]->grid;
    g->addWidget(new QLabel("Today", pages[PageSavings]), 0, 1);
    g->addWidget(new QLabel("You add", pages[PageSavings]), 0, 3);
    g->addWidget(new QLabel("Partner adds", pages[PageSavings]), 0, 5);
    g->addWidget(new QLabel("How each is invested:", pages[PageSavings]), kSavingsKinds + 1, 0, 1, 3);
    const GuideAnswers defaults;
    for (int k = 0; k < kSavingsKinds; ++k) {
        const std::string key = "savings." + savingsKey(static_cast<SavingsKind>(k));
        addField(g, k + 1, 0, PageSavings, key + ".amount", kSavingsLabels[k], "");
        addField(g, k + 1, 2, PageSavings, key + ".yearly_saving", "", "a year")->setFixedWidth(80);
        QLineEdit* p = addField(g, k + 1, 4, PageSavings, key + ".partner_yearly_saving", "", "a year");
        p->setFixedWidth(80);
        connect(partner_, &QCheckBox::toggled, p, &QWidget::setEnabled);
        p->setEnabled(false);
        auto* c = new QComboBox(pages[PageSavings]);
        for (const InvestmentTerms& t : kInvestmentTerms)
            c->addItem(latin1(t.label), static_cast<int>(t.choice));
        c->setCurrentIndex(c->findData(static_cast<int>(defaults.savings[static_cast<std::size_t>(k)].invested)));
        g->addWidget(new QLabel(kSavingsLabels[k], pages[PageSavings]), kSavingsKinds + 2 + k, 0);
        g->addWidget(c, kSavingsKinds + 2 + k, 1, 1, 5);
        investments_[key] = c;
    }

    // Home and debts.
    g = pages[PageHome]->grid;
    addField(g, 0, 0, PageHome, "home.value", "Home's value today", "(blank: no home)");
    addField(g, 1, 0, PageHome, "home.growth", "Its value changes by", "% a year", "3");
    addField(g, 2, 0, PageHome, "home.mortgage.balance", "Mortgage still owed", "");
    addField(g, 3, 0, PageHome, "home.mortgage.rate", "Mortgage rate", "% a year");
    addField(g, 4, 0, PageHome, "home.mortgage.years_left", "Mortgage years left", "years");
    addField(g, 5, 0, PageHome, "loans[0].balance", "Car loan still owed", "");
    addField(g, 6, 0, PageHome, "loans[0].rate", "Car loan rate", "% a year");
    addField(g, 7, 0, PageHome, "loans[0].years_left", "Car loan years left", "years");
    addField(g, 8, 0, PageHome, "cards[0].balance", "Card balance", "");
    addField(g, 9, 0, PageHome, "cards[0].rate", "Card rate", "% a year");
    addField(g, 10, 0, PageHome, "cards[0].monthly_payment", "Card payment", "a month");

    // Income.
    g = pages[PageIncome]->grid;
    for (int r = 0; r < 4; ++r) {
        const IncomeRow& row = kIncomeRows[r];
        QLineEdit* amount = addField(g, r, 0, PageIncome, std::string(row.key) + ".yearly", row.label, "a year");
        QLineEdit* from = addField(g, r, 3, PageIncome, std::string(row.key) + ".start_age", "from age", "");
        from->setFixedWidth(50);
        auto* box = new QCheckBox("rises with inflation", pages[PageIncome]);
        box->setChecked(row.inflation);
        g->addWidget(box, r, 6);
        incomeInflation_[static_cast<std::size_t>(r)] = box;
        if (row.who == Owner::Partner)
            for (QWidget* w : std::initializer_list<QWidget*>{amount, from, box}) {
                w->setEnabled(false);
                connect(partner_, &QCheckBox::toggled, w, &QWidget::setEnabled);
            }
    }
    addField(g, 4, 0, PageIncome, "row.work.yearly", "Your part-time work", "a year");
    addField(g, 4, 3, PageIncome, "row.work.start_age", "from age", "")->setFixedWidth(50);
    addField(g, 5, 3, PageIncome, "row.work.end_age", "to age", "")->setFixedWidth(50);

    // Spending and goals.
    g = pages[PageSpending]->grid;
    addField(g, 0, 0, PageSpending, "spending", "Yearly spending", "a year, in today's money");
    addField(g, 1, 0, PageSpending, "goals[0].amount", "A one-off goal", "in today's money");
    auto* goalName = new QLineEdit(pages[PageSpending]);
    goalName->setObjectName("goals[0].name");
    goalName->setPlaceholderText("what (e.g. New car)");
    goalName->setFixedWidth(160);
    g->addWidget(new QLabel("Goal's name", pages[PageSpending]), 2, 0);
    g->addWidget(goalName, 2, 1, 1, 2);
    fields_["goals[0].name"] = {goalName, PageSpending};
    addField(g, 3, 0, PageSpending, "goals[0].age", "At your age", "years");

    // Rates.
    g = pages[PageRates]->grid;
    addField(g, 0, 0, PageRates, "rates.inflation", "Inflation", "% a year", "3");
    addField(g, 1, 0, PageRates, "rates.tax", "Tax rate", "%", "15");
    mrd_ = new QCheckBox("Required minimum distributions", pages[PageRates]);
    mrd_->setChecked(true);
    g->addWidget(mrd_, 2, 0, 1, 3);
    QLineEdit* mrdAge = addField(g, 3, 0, PageRates, "mrd.start_age", "First at age", "years", "73");
    connect(mrd_, &QCheckBox::toggled, mrdAge, &QWidget::setEnabled);

    for (QWidget* w : partnerFields) {
        w->setEnabled(false);
        connect(partner_, &QCheckBox::toggled, w, &QWidget::setEnabled);
    }

    // The answer.
    auto* answerPage = pages[PageAnswer];
    answer_ = new QLabel(answerPage);
    answer_->setWordWrap(true);
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    answer_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* scroll = new QScrollArea(answerPage);
    scroll->setWidget(answer_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    answerPage->grid->addWidget(scroll, 0, 0, 1, 21);
    answerPage->grid->setRowStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, Then> goTo[] = {
        {"Show the &Results", Then::Results}, {"Show the &Charts", Then::Charts}, {"Plan &Analysis", Then::Analysis}};
    for (const auto& [text, then] : goTo) {
        auto* b = new QPushButton(text, answerPage);
        b->setObjectName(text);
        connect(b, &QPushButton::clicked, this, [this, t = then] { finishWith(t); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    answerPage->grid->addLayout(buttons, 1, 0, 1, 21);
    static_cast<QVBoxLayout*>(answerPage->layout())->setStretch(3, 1);

    for (GuidePage* p : pages)
        addPage(p);
    setButtonText(QWizard::FinishButton, "&Finish: Show the Events");
}

QLineEdit* GuideWizard::field(const std::string& path) const {
    auto it = fields_.find(path);
    return it == fields_.end() ? nullptr : it->second.first;
}

QString GuideWizard::answerText() const { return answer_->text(); }

std::optional<GuideAnswers> GuideWizard::read(Refusal& refusal, int upTo) const {
    GuideAnswers a;
    // Reads one field into `out`; false (with the refusal) when it holds no number.
    auto number = [&](const std::string& path, const std::string& label, float& out) {
        if (MaybeRefusal r = readGuideField(latin1Bytes(field(path)->text()), path, label, out)) {
            if (fields_.at(path).second > upTo) {
                out = 0;
                return true;
            }
            refusal = *r;
            return false;
        }
        return true;
    };
    auto text = [&](const std::string& path) { return latin1Bytes(field(path)->text().trimmed()); };
    a.you.name = text("you.name");
    if (!number("you.age", "Your age", a.you.age) ||
        !number("you.stop_work_age", "Your age on stopping work", a.you.stop_work_age) ||
        !number("you.plan_until", "Your plan-until age", a.you.plan_until))
        return std::nullopt;
    if (partner_->isChecked()) {
        GuidePerson p;
        p.name = text("partner.name");
        if (!number("partner.age", "Partner's age", p.age) ||
            !number("partner.stop_work_age", "Partner's age on stopping work", p.stop_work_age) ||
            !number("partner.plan_until", "Partner's plan-until age", p.plan_until))
            return std::nullopt;
        a.partner = p;
    }
    for (int k = 0; k < kSavingsKinds; ++k) {
        const std::string key = "savings." + savingsKey(static_cast<SavingsKind>(k));
        GuideSavings& s = a.savings[static_cast<std::size_t>(k)];
        // Four rows share these fields: the refusal names the row, or no one can tell which was mistyped.
        const std::string row = kSavingsLabels[k];
        if (!number(key + ".amount", row + ": savings today", s.amount) ||
            !number(key + ".yearly_saving", row + ": what you add a year", s.yearly_saving) ||
            (a.partner && !number(key + ".partner_yearly_saving", row + ": what the partner adds a year",
                                  s.partner_yearly_saving)))
            return std::nullopt;
        s.invested = static_cast<Investment>(investments_.at(key)->currentData().toInt());
    }
    if (!number("home.value", "The home's value", a.home.value) ||
        !number("home.growth", "The home's change in value", a.home.growth) ||
        !number("home.mortgage.balance", "The mortgage balance", a.home.mortgage.balance) ||
        !number("home.mortgage.rate", "The mortgage rate", a.home.mortgage.rate) ||
        !number("home.mortgage.years_left", "The mortgage's years left", a.home.mortgage.years_left))
        return std::nullopt;
    GuideLoan loan;
    if (!number("loans[0].balance", "The car loan's balance", loan.balance) ||
        !number("loans[0].rate", "The car loan's rate", loan.rate) ||
        !number("loans[0].years_left", "The car loan's years left", loan.years_left))
        return std::nullopt;
    if (loan.balance != 0 || loan.rate != 0 || loan.years_left != 0) {
        loan.name = "Car loan";
        a.loans.push_back(loan);
    }
    GuideCard card;
    if (!number("cards[0].balance", "The card balance", card.balance) ||
        !number("cards[0].rate", "The card rate", card.rate) ||
        !number("cards[0].monthly_payment", "The card payment", card.monthly_payment))
        return std::nullopt;
    if (card.balance != 0 || card.rate != 0 || card.monthly_payment != 0) {
        card.name = "Card balance";
        a.cards.push_back(card);
    }
    incomeRows_.clear();
    for (int r = 0; r < 4; ++r) {
        const IncomeRow& row = kIncomeRows[r];
        if (row.who == Owner::Partner && !a.partner)
            continue;
        GuideIncome in;
        in.kind = row.kind;
        in.who = row.who;
        in.with_inflation = incomeInflation_[static_cast<std::size_t>(r)]->isChecked();
        const std::string key = row.key;
        if (!number(key + ".yearly", std::string(row.label) + ": amount", in.yearly) ||
            !number(key + ".start_age", std::string(row.label) + ": start age", in.start_age))
            return std::nullopt;
        if (in.yearly == 0 && in.start_age == 0)
            continue;
        incomeRows_.push_back(key);
        a.income.push_back(in);
    }
    GuideIncome work;
    work.kind = IncomeKind::Work;
    if (!number("row.work.yearly", "Part-time work: amount", work.yearly) ||
        !number("row.work.start_age", "Part-time work: start age", work.start_age) ||
        !number("row.work.end_age", "Part-time work: end age", work.end_age))
        return std::nullopt;
    if (work.yearly != 0 || work.start_age != 0 || work.end_age != 0) {
        incomeRows_.push_back("row.work");
        a.income.push_back(work);
    }
    if (!number("spending", "Yearly spending", a.spending))
        return std::nullopt;
    GuideGoal goal;
    goal.name = text("goals[0].name");
    if (!number("goals[0].amount", "The goal's amount", goal.amount) ||
        !number("goals[0].age", "The goal's age", goal.age))
        return std::nullopt;
    if (goal.amount != 0 || goal.age != 0 || !goal.name.empty())
        a.goals.push_back(goal);
    a.mrd = mrd_->isChecked();
    if (!number("rates.inflation", "The inflation rate", a.inflation) ||
        !number("rates.tax", "The tax rate", a.tax) ||
        (a.mrd && !number("mrd.start_age", "The first distribution's age", a.mrd_start_age)))
        return std::nullopt;
    return a;
}

bool GuideWizard::validateUpTo(int page) {
    Refusal refusal;
    std::optional<GuideAnswers> a = read(refusal, page);
    if (a) {
        MaybeRefusal r = checkGuideAnswers(*a);
        if (!r)
            refusal = Refusal{};
        else
            refusal = *r;
    }
    // The answers' income[i] are the filled rows of the income page, in order.
    std::string path = refusal.path;
    if (path.starts_with("income[")) {
        const std::size_t i = static_cast<std::size_t>(std::atoi(path.c_str() + 7));
        const std::size_t dot = path.find('.');
        if (i < incomeRows_.size() && dot != std::string::npos)
            path = incomeRows_[i] + path.substr(dot);
    }
    if (!refusal.message.empty()) {
        auto it = fields_.find(path);
        const int at = it == fields_.end() ? page : it->second.second;
        // A refusal of a page not yet reached waits for that page.
        if (at > page)
            return true;
        while (currentId() > at)
            back();
        showRefusal(refusal, shell_.prompt());
        if (it != fields_.end()) {
            it->second.first->setFocus();
            it->second.first->selectAll();
        }
        return false;
    }
    if (page < PageRates)
        return true;
    for (const GuideDoubt& d : guideDoubts(*a)) {
        if (shell_.prompt().question(d.question, kGuideCaption, Buttons::YesNo) == Answer::Yes) {
            a->confirmed.insert(d.path);
            continue;
        }
        std::string at = d.path;
        if (at.starts_with("income[")) {
            const std::size_t i = static_cast<std::size_t>(std::atoi(at.c_str() + 7));
            if (i < incomeRows_.size())
                at = incomeRows_[i] + ".yearly";
        }
        if (auto it = fields_.find(at); it != fields_.end()) {
            while (currentId() > it->second.second)
                back();
            it->second.first->setFocus();
            it->second.first->selectAll();
        }
        return false;
    }
    answers_ = a;
    scenario_ = buildGuideScenario(*a);
    return true;
}

void GuideWizard::showAnswer() {
    if (!answers_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GuideOutcomeOptions o;
    o.returns = returns_;
    o.threads = 2;
    const QDate d = QDate::currentDate();
    o.today = Date{d.year(), d.month(), d.day()};
    const std::optional<GuideOutcome> out = answerGuide(*answers_, o, shell_.prompt());
    QApplication::restoreOverrideCursor();
    if (!out) {
        answer_->setText(latin1(kGuideNotProjectedText));
        return;
    }
    QString html = "<p><b>" + latin1(out->headline).toHtmlEscaped() + "</b></p>";
    for (const std::string& s : out->sentences)
        html += "<p>" + latin1(s).toHtmlEscaped() + "</p>";
    html += "<p><b>" + latin1(kGuideAssumedHeading).toHtmlEscaped() + "</b></p><ul>";
    for (const std::string& s : out->assumptions)
        html += "<li>" + latin1(s).toHtmlEscaped() + "</li>";
    html += "</ul>";
    answer_->setText(html);
}

void GuideWizard::finishWith(Then t) {
    then_ = t;
    accept();
}

void runGuide(Shell& shell, QWidget* parent) {
    ScenarioDocument& document = shell.document();
    if (!document.askSave())
        return;
    std::optional<ReturnsTable> table;
    const std::filesystem::path file =
        findDataFile(pathBytes(QCoreApplication::applicationDirPath()), kReturnsFileName);
    if (!file.empty())
        table = readReturnsTable(file, shell.prompt());
    GuideWizard wizard(shell, table ? &*table : nullptr, parent);
    if (wizard.exec() != QDialog::Accepted || !wizard.scenario() || !document.create())
        return;
    adoptGuideScenario(document.scenario(), *wizard.scenario());
    shell.scenarioEdited();
    shell.session().project();
    switch (wizard.then()) {
    case GuideWizard::Then::EventList: shell.selectTab(TabScenario); break;
    case GuideWizard::Then::Results: shell.selectTab(TabResults); break;
    case GuideWizard::Then::Charts: shell.selectTab(TabNetWorth); break;
    case GuideWizard::Then::Analysis:
        shell.selectTab(TabResults);
        shell.commands().run(cmd::PlanAnalysis);
        break;
    }
}

void registerGuideCommands(CommandTable& commands, Shell& shell, QWidget* parent) {
    commands.add(cmd::GuidedPlan, [&shell, parent] { runGuide(shell, parent); }, CommandTable::Guard::Guarded);
}

} // namespace ovalune::app
