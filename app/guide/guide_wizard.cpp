#include "app/guide/guide_wizard.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/help_topics.h"
#include "app/frame/help_window.h"
#include "app/frame/projection_session.h"
#include "app/frame/scenario_document.h"
#include "app/frame/shell.h"
#include "app/qt/on_screen.h"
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
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>

#include <algorithm>

namespace ovalune::app {

namespace {

// The savings rows' labels, also the start of their refusals; on the page in two lines, as the figures
// beside them take the width.
const char* const kSavingsLabels[] = {"Cash", "Taxable investments", "Tax-deferred (401(k), IRA)", "Tax-free (Roth)"};
const char* const kSavingsRowLabels[] = {"Cash", "Taxable\ninvestments", "Tax-deferred\n(401(k), IRA)", "Tax-free\n(Roth)"};

enum Page { PageWho, PageSavings, PageHome, PageIncome, PageSpending, PageRates, PageAnswer };

const char* kPageTitles[GuideWizard::kPages] = {"Who is the plan for?", "What you have saved",
                                                "Your home and debts",  "Income in retirement",
                                                "Spending and goals",   "Inflation and taxes",
                                                "The answer"};

const char* kPageHelp[GuideWizard::kPages] = {
    "Planning as a couple? Tick the box: the plan counts in your age, and your partner's ages are moved "
    "onto it.",
    "What each kind of savings holds today, what is added to it every year until work stops, and how it is "
    "invested (stocks/bonds: the share of each), which sets the rate the plan grows it by.",
    "Leave blank what you do not have. A mortgage or loan is planned as it stands today: what is still owed, "
    "its yearly rate and the whole years left.",
    "Yearly amounts, each from the age of the person it belongs to. Social Security usually rises with "
    "inflation; a pension often does not. Monthly figures: multiply by 12.",
    "What you spend in a year, in today's money, once nobody works, not counting the debt payments of the "
    "home and debts page, which the plan makes beside it. Goals are optional.",
    "Required minimum distributions take money out of tax-deferred accounts each year from the age given "
    "(73 if born 1951-1959, 75 if born 1960 or later).",
    "",
};

// Field widths from the figures they hold, so they keep their size whatever the font.
int widthFor(const QWidget* w, const char* widest) {
    return w->fontMetrics().horizontalAdvance(QLatin1String(widest)) + 12;
}

// A header over a column of fields; a line break keeps the column as narrow as its fields.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

// A scroll area that asks for room to show all it holds, so the wizard opens showing every field where
// the screen allows; only its least size is that of a scroll area.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
};

// A page whose Next checks the answers so far through the wizard. The fields sit in a scroll area that
// shows no bar as long as they fit, which they do down to a 640x480 screen; only a long list of added
// rows or a large font needs it.
class GuidePage : public QWizardPage {
public:
    GuidePage(GuideWizard& w, int index) : wizard_(w), index_(index) {
        setTitle(QString("%1 (page %2 of %3)").arg(kPageTitles[index]).arg(index + 1).arg(GuideWizard::kPages));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (*kPageHelp[index]) {
            auto* help = new QLabel(kPageHelp[index], this);
            help->setWordWrap(true);
            layout->addWidget(help);
        }
        scroll = new FittingScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        body = new QWidget(scroll);
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        grid = new QGridLayout;
        grid->setColumnStretch(20, 1);
        bodyLayout->addLayout(grid);
        lists = new QVBoxLayout;
        bodyLayout->addLayout(lists);
        bodyLayout->addStretch(1);
        scroll->setWidget(body);
        layout->addWidget(scroll, 1);
    }
    bool validatePage() override { return wizard_.validateUpTo(index_); }
    // The cursor starts in the page's first field, so its answers are typed without reaching for it.
    void initializePage() override {
        if (QLineEdit* first = body ? body->findChild<QLineEdit*>() : nullptr)
            QTimer::singleShot(0, first, [first] {
                if (first->isVisible())
                    first->setFocus();
            });
    }
    QGridLayout* grid = nullptr;
    QVBoxLayout* lists = nullptr; // the grids of lists that grow, under the page's own grid
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;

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

// The lists a person may add rows to: their answer key, the name of a row (numbered from the second
// on) and its button.
struct ListKind {
    const char* key;
    const char* rowName;
    const char* addText;
};
constexpr ListKind kLoanList{"loans", "Car loan", "Add another car loan"};
constexpr ListKind kCardList{"cards", "Card", "Add another card"};
constexpr ListKind kGoalList{"goals", "Goal", "Add another goal"};

const ListKind& listKind(GuideWizard::ListOf of) {
    switch (of) {
    case GuideWizard::ListOf::Loans: return kLoanList;
    case GuideWizard::ListOf::Cards: return kCardList;
    case GuideWizard::ListOf::Goals: break;
    }
    return kGoalList;
}

std::string rowName(const ListKind& k, int i) {
    return i == 0 ? std::string(k.rowName) : std::string(k.rowName) + " " + std::to_string(i + 1);
}
std::string rowPath(const ListKind& k, int i, const char* field) {
    return std::string(k.key) + "[" + std::to_string(i) + "]." + field;
}

} // namespace

GuideWizard::GuideWizard(Shell& shell, const ReturnsTable* returns, QWidget* parent)
    : QWizard(parent), shell_(shell), returns_(returns) {
    setWindowTitle("New Plan Guide");
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnLastPage, false);
    setOption(QWizard::HaveHelpButton, true);
    connect(this, &QWizard::helpRequested, this, [this] { showHelpTopic(help_context::NewPlanGuide, this); });
    buildPages();
    keepOnScreen(this);
}

void GuideWizard::growToFit() {
    // Qt's wizard takes the room of the page it opens on; the guide takes that of its largest, grown
    // again when a partner's column or an added row widens a page, so no page scrolls where the screen
    // has the room.
    const QWidget* shown = currentPage();
    if (!shown || !isVisible())
        return;
    QSize largest;
    for (int id : pageIds()) {
        // A hidden page's layouts keep the hints they had before its partner column was shown.
        for (QWidget* w : page(id)->findChildren<QWidget*>())
            w->updateGeometry();
        for (QLayout* l : page(id)->findChildren<QLayout*>())
            l->invalidate();
        largest = largest.expandedTo(page(id)->sizeHint());
    }
    growTo(size() - shown->size() + largest);
}

void GuideWizard::growTo(QSize want) {
    // Worked out here rather than corrected after: a window's new size may arrive only with the next
    // events, when a check of it would come too late.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QRect free = screen() ? screen()->availableGeometry() : QRect(pos(), want);
    want = fittedInto(QRect(free.topLeft(), want), free, frame, size()).size();
    if (want == size())
        return;
    // Kept in the middle of the window that opened it, as a dialog is shown.
    const QSize outer = want + frame;
    const QRect over = parentWidget() ? parentWidget()->window()->frameGeometry() : frameGeometry();
    const QRect placed =
        fittedInto(QRect(over.center() - QPoint(outer.width() / 2, outer.height() / 2), want), free, frame, size());
    move(placed.topLeft());
    resize(placed.size());
}

void GuideWizard::showEvent(QShowEvent* event) {
    QWizard::showEvent(event);
    // Sized and placed before the window first appears, so it does not open small in a corner and jump;
    // once more after the first events, for whatever the pages measure only then.
    growToFit();
    QTimer::singleShot(0, this, &GuideWizard::growToFit);
}

QLineEdit* GuideWizard::addEdit(QWidget* parent, int page, const std::string& path, const char* widest,
                                const QString& value) {
    auto* e = new QLineEdit(value, parent);
    e->setFixedWidth(widthFor(e, widest));
    e->setObjectName(QString::fromStdString(path));
    fields_[path] = {e, page};
    return e;
}

QWidget* GuideWizard::partnerOnly(QWidget* w) {
    w->setVisible(partner_->isChecked());
    connect(partner_, &QCheckBox::toggled, w, &QWidget::setVisible);
    return w;
}

namespace {
constexpr const char* kMoneyWidth = "9,999,999";
constexpr const char* kRateWidth = "99.99";
constexpr const char* kAgeWidth = "999";
constexpr const char* kNameWidth = "Alexandria";
constexpr const char* kGoalWidth = "Trip to Japan";
} // namespace

void GuideWizard::addListRow(ListRows& list) {
    const int i = list.count++;
    QWidget* parent = list.grid->parentWidget();
    const int page = list.page;
    const int row = list.first_row + i;
    const ListKind& k = listKind(list.kind);
    list.grid->addWidget(new QLabel(latin1(rowName(k, i)), parent), row, 0);
    QLineEdit* first = nullptr;
    if (list.kind == ListOf::Goals) {
        first = addEdit(parent, page, rowPath(k, i, "name"), kGoalWidth);
        first->setPlaceholderText("e.g. New car");
        list.grid->addWidget(first, row, 1);
        list.grid->addWidget(addEdit(parent, page, rowPath(k, i, "amount"), kMoneyWidth), row, 2);
        list.grid->addWidget(addEdit(parent, page, rowPath(k, i, "age"), kAgeWidth), row, 3);
    } else {
        first = addEdit(parent, page, rowPath(k, i, "balance"), kMoneyWidth);
        list.grid->addWidget(first, row, 1);
        list.grid->addWidget(addEdit(parent, page, rowPath(k, i, "rate"), kRateWidth), row, 2);
        const bool loan = list.kind == ListOf::Loans;
        list.grid->addWidget(addEdit(parent, page, rowPath(k, i, loan ? "years_left" : "monthly_payment"),
                                     loan ? kAgeWidth : kMoneyWidth),
                             row, 3);
    }
    if (i > 0) {
        QTimer::singleShot(0, this, &GuideWizard::growToFit);
        first->setFocus();
        // The new row may lie below the page's edge: bring it into view.
        if (auto* scroll = qobject_cast<QScrollArea*>(parent->parentWidget() ? parent->parentWidget()->parentWidget()
                                                                             : nullptr))
            scroll->ensureWidgetVisible(first);
    }
}

void GuideWizard::buildPages() {
    std::array<GuidePage*, kPages> pages{};
    for (int i = 0; i < kPages - 1; ++i)
        pages[static_cast<std::size_t>(i)] = new GuidePage(*this, i);
    pages[PageAnswer] = new AnswerPage(*this, [this] { showAnswer(); });
    auto label = [](const QString& text, GuidePage* p) { return new QLabel(text, p->body); };

    // Who: the partner's answers in a column beside yours, shown once the box is ticked.
    GuidePage* p = pages[PageWho];
    QGridLayout* g = p->grid;
    partner_ = new QCheckBox("I plan with a &partner", p->body);
    // After the columns it shows have been laid out.
    connect(partner_, &QCheckBox::toggled, this, [this] { QTimer::singleShot(0, this, &GuideWizard::growToFit); });
    g->addWidget(partner_, 0, 0, 1, 4);
    g->addWidget(heading("You", p->body), 1, 1);
    g->addWidget(partnerOnly(heading("Partner", p->body)), 1, 2);
    const std::array<std::tuple<const char*, const char*, const char*, const char*>, 4> who{{
        {"name", "First name (optional)", kNameWidth, ""},
        {"age", "Age today", kAgeWidth, ""},
        {"stop_work_age", "Age on stopping work", kAgeWidth, "65"},
        {"plan_until", "Plan to last until age", kAgeWidth, "95"},
    }};
    for (int r = 0; r < 4; ++r) {
        const auto& [key, text, widest, value] = who[static_cast<std::size_t>(r)];
        g->addWidget(label(text, p), r + 2, 0);
        g->addWidget(addEdit(p->body, PageWho, std::string("you.") + key, widest, value), r + 2, 1);
        g->addWidget(partnerOnly(addEdit(p->body, PageWho, std::string("partner.") + key, widest, value)), r + 2, 2);
    }

    // Savings: one row a kind; the partner's column only for a couple.
    p = pages[PageSavings];
    g = p->grid;
    g->addWidget(heading("Today", p->body), 0, 1);
    g->addWidget(heading("You add\na year", p->body), 0, 2);
    g->addWidget(partnerOnly(heading("Partner\nadds a year", p->body)), 0, 3);
    g->addWidget(heading("Invested as", p->body), 0, 4);
    const GuideAnswers defaults;
    for (int k = 0; k < kSavingsKinds; ++k) {
        const std::string key = "savings." + savingsKey(static_cast<SavingsKind>(k));
        g->addWidget(label(kSavingsRowLabels[k], p), k + 1, 0);
        g->addWidget(addEdit(p->body, PageSavings, key + ".amount", kMoneyWidth), k + 1, 1);
        g->addWidget(addEdit(p->body, PageSavings, key + ".yearly_saving", kMoneyWidth), k + 1, 2);
        g->addWidget(partnerOnly(addEdit(p->body, PageSavings, key + ".partner_yearly_saving", kMoneyWidth)), k + 1, 3);
        auto* c = new QComboBox(p->body);
        for (const InvestmentTerms& t : kInvestmentTerms) {
            c->addItem(latin1(t.short_label), static_cast<int>(t.choice));
            c->setItemData(c->count() - 1, latin1(t.label), Qt::ToolTipRole);
        }
        c->setCurrentIndex(c->findData(static_cast<int>(defaults.savings[static_cast<std::size_t>(k)].invested)));
        c->setObjectName(QString::fromStdString(key + ".invested"));
        g->addWidget(c, k + 1, 4);
        investments_[key] = c;
    }

    // Home and debts: the home, the mortgage, then the car loans and cards, each list with a button
    // that adds a row.
    p = pages[PageHome];
    g = p->grid;
    g->addWidget(label("Home's value today", p), 0, 0);
    g->addWidget(addEdit(p->body, PageHome, "home.value", kMoneyWidth), 0, 1);
    g->addWidget(label("grows by", p), 0, 2);
    g->addWidget(addEdit(p->body, PageHome, "home.growth", kRateWidth, "3"), 0, 3);
    g->addWidget(label("% a year", p), 0, 4);
    // The lists' first column lines up with the page's own labels above them.
    auto firstColumn = [](GuidePage* on, const char* widest) {
        return on->fontMetrics().horizontalAdvance(widest);
    };
    // A list's grid: its headings, the rows above its own (the mortgage above the car loans), its first
    // row and the button that adds one more.
    auto list = [&](ListRows& rows, ListOf kind, GuidePage* on, std::initializer_list<const char*> heads) {
        rows.kind = kind;
        rows.page = on == pages[PageHome] ? PageHome : PageSpending;
        rows.grid = new QGridLayout;
        rows.grid->setColumnMinimumWidth(0, firstColumn(on, kind == ListOf::Goals ? "Yearly spending" : "Home's value today"));
        rows.grid->setColumnStretch(20, 1);
        int col = 1;
        for (const char* h : heads)
            rows.grid->addWidget(heading(h, on->body), 0, col++);
        rows.first_row = 1;
        if (kind == ListOf::Loans) {
            rows.grid->addWidget(new QLabel("Mortgage", on->body), 1, 0);
            rows.grid->addWidget(addEdit(on->body, PageHome, "home.mortgage.balance", kMoneyWidth), 1, 1);
            rows.grid->addWidget(addEdit(on->body, PageHome, "home.mortgage.rate", kRateWidth), 1, 2);
            rows.grid->addWidget(addEdit(on->body, PageHome, "home.mortgage.years_left", kAgeWidth), 1, 3);
            rows.first_row = 2;
        }
        on->lists->addLayout(rows.grid);
        addListRow(rows);
        const ListKind& k = listKind(kind);
        auto* add = new QPushButton(k.addText, on->body);
        add->setObjectName(QString("add.") + k.key);
        add->setAutoDefault(false);
        connect(add, &QPushButton::clicked, this, [this, &rows] { addListRow(rows); });
        rows.grid->addWidget(add, rows.first_row, 4);
    };
    list(loans_, ListOf::Loans, p, {"Still owed", "Rate, %\na year", "Years\nleft"});
    list(cards_, ListOf::Cards, p, {"Balance", "Rate, %\na year", "Paid a\nmonth"});

    // Income: a row each, the partner's only for a couple.
    p = pages[PageIncome];
    g = p->grid;
    g->addWidget(heading("A year", p->body), 0, 1);
    g->addWidget(heading("From\nage", p->body), 0, 2);
    g->addWidget(heading("To\nage", p->body), 0, 3);
    g->addWidget(heading("Rises with\ninflation", p->body), 0, 4);
    for (int r = 0; r < 4; ++r) {
        const IncomeRow& row = kIncomeRows[r];
        const std::string key = row.key;
        QWidget* cells[] = {label(row.label, p), addEdit(p->body, PageIncome, key + ".yearly", kMoneyWidth),
                            addEdit(p->body, PageIncome, key + ".start_age", kAgeWidth),
                            new QCheckBox(p->body)};
        auto* box = static_cast<QCheckBox*>(cells[3]);
        box->setChecked(row.inflation);
        box->setObjectName(QString::fromStdString(key + ".inflation"));
        box->setToolTip(QString("%1 rises with inflation").arg(row.label));
        incomeInflation_[static_cast<std::size_t>(r)] = box;
        const int cols[] = {0, 1, 2, 4};
        for (int c = 0; c < 4; ++c)
            g->addWidget(row.who == Owner::Partner ? partnerOnly(cells[c]) : cells[c], r + 1, cols[c],
                         c == 3 ? Qt::AlignHCenter : Qt::Alignment());
    }
    g->addWidget(label("Your part-time work", p), 5, 0);
    g->addWidget(addEdit(p->body, PageIncome, "row.work.yearly", kMoneyWidth), 5, 1);
    g->addWidget(addEdit(p->body, PageIncome, "row.work.start_age", kAgeWidth), 5, 2);
    g->addWidget(addEdit(p->body, PageIncome, "row.work.end_age", kAgeWidth), 5, 3);

    // Spending and goals.
    p = pages[PageSpending];
    g = p->grid;
    g->addWidget(label("Yearly spending", p), 0, 0);
    g->addWidget(addEdit(p->body, PageSpending, "spending", kMoneyWidth), 0, 1);
    g->addWidget(label("a year, in today's money", p), 0, 2);
    list(goals_, ListOf::Goals, p, {"A one-off goal", "Amount in\ntoday's money", "At your\nage"});

    // Rates.
    p = pages[PageRates];
    g = p->grid;
    g->addWidget(label("Inflation", p), 0, 0);
    g->addWidget(addEdit(p->body, PageRates, "rates.inflation", kRateWidth, "3"), 0, 1);
    g->addWidget(label("% a year", p), 0, 2);
    g->addWidget(label("Tax rate", p), 1, 0);
    g->addWidget(addEdit(p->body, PageRates, "rates.tax", kRateWidth, "15"), 1, 1);
    g->addWidget(label("%", p), 1, 2);
    mrd_ = new QCheckBox("Required minimum distributions", p->body);
    mrd_->setChecked(true);
    g->addWidget(mrd_, 2, 0, 1, 3);
    g->addWidget(label("First at age", p), 3, 0);
    QLineEdit* mrdAge = addEdit(p->body, PageRates, "mrd.start_age", kAgeWidth, "73");
    g->addWidget(mrdAge, 3, 1);
    connect(mrd_, &QCheckBox::toggled, mrdAge, &QWidget::setEnabled);

    // The answer: the page's scroll area holds the answer alone, which wraps to its width.
    auto* answerPage = pages[PageAnswer];
    answer_ = new QLabel;
    answer_->setWordWrap(true);
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    answer_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    delete answerPage->scroll->takeWidget();
    answerPage->body = nullptr;
    answerPage->scroll->setWidget(answer_);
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
    static_cast<QVBoxLayout*>(answerPage->layout())->addLayout(buttons);

    for (GuidePage* page : pages)
        addPage(page);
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
    rowOf_.clear();
    // Each list row filled in becomes the next entry of its list; a blank row is none. Loans and cards
    // differ only in their third figure and the name an entry is given.
    auto debts = [&](const ListKind& k, int count, const char* third, const std::string& thirdLabel,
                     auto thirdOf, auto entryName, auto& out) {
        for (int i = 0; i < count; ++i) {
            typename std::decay_t<decltype(out)>::value_type d;
            const std::string name = rowName(k, i);
            float& last = d.*thirdOf;
            if (!number(rowPath(k, i, "balance"), name + ": balance", d.balance) ||
                !number(rowPath(k, i, "rate"), name + ": rate", d.rate) ||
                !number(rowPath(k, i, third), name + ": " + thirdLabel, last))
                return false;
            if (d.balance == 0 && d.rate == 0 && last == 0)
                continue;
            d.name = entryName(i, name);
            const std::string key = k.key;
            rowOf_[key + "[" + std::to_string(out.size()) + "]"] = key + "[" + std::to_string(i) + "]";
            out.push_back(d);
        }
        return true;
    };
    const auto loanName = [](int, const std::string& name) { return name; };
    const auto cardName = [](int i, const std::string& name) {
        return i == 0 ? std::string("Card balance") : name + " balance";
    };
    if (!debts(kLoanList, loans_.count, "years_left", "years left", &GuideLoan::years_left, loanName,
               a.loans) ||
        !debts(kCardList, cards_.count, "monthly_payment", "payment a month", &GuideCard::monthly_payment,
               cardName, a.cards))
        return std::nullopt;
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
        rowOf_["income[" + std::to_string(a.income.size()) + "]"] = key;
        a.income.push_back(in);
    }
    GuideIncome work;
    work.kind = IncomeKind::Work;
    if (!number("row.work.yearly", "Part-time work: amount", work.yearly) ||
        !number("row.work.start_age", "Part-time work: start age", work.start_age) ||
        !number("row.work.end_age", "Part-time work: end age", work.end_age))
        return std::nullopt;
    if (work.yearly != 0 || work.start_age != 0 || work.end_age != 0) {
        rowOf_["income[" + std::to_string(a.income.size()) + "]"] = "row.work";
        a.income.push_back(work);
    }
    if (!number("spending", "Yearly spending", a.spending))
        return std::nullopt;
    for (int i = 0; i < goals_.count; ++i) {
        GuideGoal goal;
        const std::string name = rowName(kGoalList, i);
        goal.name = text(rowPath(kGoalList, i, "name"));
        if (!number(rowPath(kGoalList, i, "amount"), name + ": amount", goal.amount) ||
            !number(rowPath(kGoalList, i, "age"), name + ": age", goal.age))
            return std::nullopt;
        if (goal.amount == 0 && goal.age == 0 && goal.name.empty())
            continue;
        rowOf_["goals[" + std::to_string(a.goals.size()) + "]"] = "goals[" + std::to_string(i) + "]";
        a.goals.push_back(goal);
    }
    a.mrd = mrd_->isChecked();
    if (!number("rates.inflation", "The inflation rate", a.inflation) ||
        !number("rates.tax", "The tax rate", a.tax) ||
        (a.mrd && !number("mrd.start_age", "The first distribution's age", a.mrd_start_age)))
        return std::nullopt;
    return a;
}

std::string GuideWizard::fieldPath(const std::string& answerPath) const {
    const std::size_t dot = answerPath.find('.');
    if (dot == std::string::npos)
        return answerPath;
    const auto it = rowOf_.find(answerPath.substr(0, dot));
    return it == rowOf_.end() ? answerPath : it->second + answerPath.substr(dot);
}

bool GuideWizard::validateUpTo(int page) {
    Refusal refusal;
    std::optional<GuideAnswers> a = read(refusal, page);
    // A field that holds no number is named by its own path; the answers' checks name the entry of a
    // list, which is the wizard's row it came from.
    std::string path = refusal.path;
    if (a) {
        MaybeRefusal r = checkGuideAnswers(*a);
        refusal = r ? *r : Refusal{};
        path = fieldPath(refusal.path);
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
        if (auto it = fields_.find(fieldPath(d.path)); it != fields_.end()) {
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
    // The answer is read at once where the screen has the room: the wizard grows to show it whole.
    QTimer::singleShot(0, this, [this] {
        const QWidget* viewport = answer_->parentWidget();
        if (!viewport || !isVisible())
            return;
        const int more = answer_->heightForWidth(viewport->width()) - viewport->height();
        if (more > 0)
            growTo(size() + QSize(0, more));
    });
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
