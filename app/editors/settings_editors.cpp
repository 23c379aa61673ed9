#include "app/editors/settings_editors.h"

#include "core/text/format.h"
#include "core/validation/number_text.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/dialog_frame.h"
#include "app/frame/event_editors.h"
#include "app/frame/help_topics.h"
#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"
#include "app/qt/text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace ovalune::app {

namespace {

QString moneyText(float v) { return latin1(formatMoney(formatFixed(v, 2, 11, true))); }

int fieldNo(SettingsField f) { return static_cast<int>(f); }

using K = FieldKind;
using S = SettingsField;
// What a settings number field takes, its terminator left out.
constexpr int kChars = kSettingsFieldChars - 1;

using IV = InitialValuesForm;
constexpr FormRow<IV> kInitialValuesRows[] = {
    {"&Start Age", S::StartAge, K::Number, &IV::start_age, 0, kChars, "120.000"},
    {"&End Age", S::EndAge, K::Number, &IV::end_age, 0, kChars, "120.00"},
    {"Birth &Month", S::BirthMonth, K::Number, &IV::birth_month, 0, kChars, "12"},
    {"Birth &Day", S::BirthDay, K::Number, &IV::birth_day, 0, kChars, "31"},
    // Follows the birthday as checked when clicked, not as the box shows it.
    {"&Use Birthday", UseBirthdayKey, K::Check},
    {"&Tax rate", S::TaxRate, K::Number, &IV::tax_rate, 0, kChars, "1000.00"},
    {"&Inflation rate", S::InflationRate, K::Number, &IV::inflation_rate, 0, kChars, "-20.00"},
};

// The layout block's marks: check boxes and buttons the dialogs place and copy themselves.
using RM = ReportMarksForm;
constexpr FormRow<RM> kReportMarkRows[] = {
    {"Use color &banding on reports", ReportBandingKey, K::Check, &RM::banding, kPlacedByDialog},
    {"Use &rectangle boxing on reports", BoxingKey, K::Check, &RM::boxing, kPlacedByDialog},
    {"Use &columns on reports", ColumnsKey, K::Check, &RM::columns, kPlacedByDialog},
    {"&Fonts...", FontsKey, K::Button, {}, kPlacedByDialog},
};
using PF = PreferencesForm;
constexpr FormRow<PF> kPreferencesRows[] = {
    {"Use color &banding on accounts and schedules", ListBandingKey, K::Check, &PF::list_banding,
     kPlacedByDialog},
    {"Do not show K&&V &Software Folder", HideWelcomeKey, K::Check, &PF::hide_welcome, kPlacedByDialog},
    {"Use &default fonts", DefaultFontsKey, K::Check, &PF::default_fonts, kPlacedByDialog},
    {"Select Scenario/Results &Folder Fonts", FolderFontsKey, K::Button, {}, kPlacedByDialog},
    {"Select Results &Value Fonts", ValueFontsKey, K::Button, {}, kPlacedByDialog},
};

using AA = AssetAllocationForm;
constexpr FormRow<AA> kAssetAllocationRows[] = {
    {"&Proportional asset allocation withdrawal", ProportionalKey, K::Check},
    {"&Equal asset allocation withdrawal", EqualKey, K::Check},
    {"&Age to start withdrawals", S::AllocationAge, K::Number, &AA::start_age, 0, kChars, "120.0"},
    {"&Minimum withdrawal amount", S::AllocationAmount, K::Number, &AA::minimum, 0, kChars},
};

void showWarnings(const std::vector<Refusal>& warnings, Prompt& prompt) {
    for (const Refusal& w : warnings)
        showRefusal(w, prompt);
}

} // namespace

// ---- Initial Values -------------------------------------------------------------------------------

InitialValuesDialog::InitialValuesDialog(Shell& shell, const Clock& clock, QWidget* parent)
    : QDialog(parent), shell_(shell), clock_(clock), binder_(this, shell.scenario()) {
    setWindowTitle("Initial Values");
    const ScenarioHeader& h = shell_.scenario().header;
    birthdayOn_ = h.use_birthday == 1;

    const AccountTotals totals = accountTotals(shell_.scenario());

    auto* editable = new QFormLayout;
    editable->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    binder_.build(kInitialValuesRows, {editable});

    auto* shown = new QFormLayout;
    shown->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    const char* labels[] = {"Initial investment savings", "Average rate on investment savings",
                            "Initial tax free savings",   "Average rate on tax free savings",
                            "Initial retirement savings", "Average rate on retirement savings",
                            "Initial equity",             "Average equity appreciation rate",
                            "Initial assets",             "Average asset depreciation rate",
                            "Total Amount In Accounts"};
    for (int i = 0; i < 11; ++i) {
        summary_[static_cast<std::size_t>(i)] = resultEdit(this);
        shown->addRow(labels[i], summary_[static_cast<std::size_t>(i)]);
    }
    for (std::size_t k = 0; k < 5; ++k) {
        summary_[2 * k]->setText(moneyText(totals.money[k]));
        summary_[2 * k + 1]->setText(numberText(totals.rates[k], 2, 7));
    }
    summary_[10]->setText(moneyText(totals.total));

    auto* columns = new QHBoxLayout;
    columns->addLayout(editable);
    columns->addSpacing(16);
    columns->addLayout(shown);
    finishDialog(this, columns, help_context::InitialValues);

    const float start = shownStartAge(h.start_age, birthdayOn_, h.birth_month, h.birth_day, clock_.today());
    startAgeEdit()->setText(numberText(start, 3, 6));
    endAgeEdit()->setText(numberText(h.end_age, 2, 6));
    if (h.birth_month != 0)
        birthMonthEdit()->setText(QString::number(h.birth_month));
    if (h.birth_day != 0)
        birthDayEdit()->setText(QString::number(h.birth_day));
    useBirthdayBox()->setChecked(birthdayOn_);
    taxRateEdit()->setText(numberText(h.tax_rate, 2, 7));
    inflationRateEdit()->setText(numberText(h.inflation_rate, 2, 7));

    connect(useBirthdayBox(), &QCheckBox::clicked, this, &InitialValuesDialog::useBirthdayClicked);
    connect(birthMonthEdit(), &QLineEdit::textEdited, this, &InitialValuesDialog::birthdayEdited);
    connect(birthDayEdit(), &QLineEdit::textEdited, this, &InitialValuesDialog::birthdayEdited);
}

InitialValuesForm InitialValuesDialog::form() const {
    InitialValuesForm f;
    binder_.read(kInitialValuesRows, f);
    f.use_birthday = birthdayOn_;
    return f;
}

void InitialValuesDialog::useBirthdayClicked() {
    const BirthdayToggle t = toggleUseBirthday(form(), clock_.today());
    if (t.refusal) {
        useBirthdayBox()->setChecked(birthdayOn_);
        binder_.shown(t.refusal, shell_.prompt());
        return;
    }
    birthdayOn_ = t.use_birthday;
    useBirthdayBox()->setChecked(birthdayOn_);
    startAgeEdit()->setText(numberText(t.shown_start_age, 3, 6));
}

// While the birthday is in use, the start age follows a corrected birthday as it is typed.
void InitialValuesDialog::birthdayEdited() {
    if (!birthdayOn_)
        return;
    const InitialValuesForm f = form();
    const FieldCheck start = check_field(f.start_age, kInitialStartAgeLimits);
    const FieldCheck month = check_field(f.birth_month, kBirthMonthLimits);
    const FieldCheck day = check_field(f.birth_day, kBirthDayLimits);
    if (start.ok && month.ok && day.ok)
        startAgeEdit()->setText(
            numberText(shownStartAge(start.value, true, month.whole, day.whole, clock_.today()), 3, 6));
}

void InitialValuesDialog::accept() {
    if (!binder_.shown(applyInitialValues(shell_.scenario(), form(), clock_.today()), shell_.prompt()))
        return;
    shell_.scenarioEdited();
    QDialog::accept();
}

// ---- Asset allocation -----------------------------------------------------------------------------

AssetAllocationDialog::AssetAllocationDialog(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), binder_(this, shell.scenario()) {
    setWindowTitle("Asset Allocation Withdrawal Options");
    const Scenario& s = shell_.scenario();
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    binder_.build(kAssetAllocationRows, {form});
    finishDialog(this, form, help_context::AssetAllocationOptions);

    // The two marks exclude each other, and a checked one may be cleared: neither is "no method".
    QCheckBox* boxes[] = {proportionalBox(), equalBox()};
    for (int i = 0; i < 2; ++i)
        connect(boxes[i], &QCheckBox::clicked, this, [other = boxes[1 - i]](bool on) {
            if (on)
                other->setChecked(false);
        });
    proportionalBox()->setChecked(s.accounts.aa_method == 1);
    equalBox()->setChecked(s.accounts.aa_method == 2);
    const bool known = assetAllocationEvent(s) >= 0 || s.accounts.aa_start_age > 0;
    startAgeEdit()->setText(known ? numberText(s.accounts.aa_start_age, 1, 3) : QString("65"));
    minimumEdit()->setText(known ? numberText(s.accounts.aa_min_withdrawal, 2, 12) : QString("1000.00"));
}

void AssetAllocationDialog::accept() {
    AssetAllocationForm f;
    binder_.read(kAssetAllocationRows, f);
    f.method = proportionalBox()->isChecked() ? 1 : equalBox()->isChecked() ? 2 : 0;
    Scenario& s = shell_.scenario();
    Scenario copy = s;
    if (!binder_.shown(storeAssetAllocation(copy, f), shell_.prompt()))
        return;
    s.accounts = copy.accounts;
    s.events = copy.events;
    s.event_count = copy.event_count;
    shell_.scenarioEdited();
    QDialog::accept();
}

// ---- Life-expectancy table ------------------------------------------------------------------------

LifeTableDialog::LifeTableDialog(Shell& shell, DistributionSettings& settings, int table, QWidget* parent)
    : QDialog(parent), shell_(shell), settings_(settings), table_(std::clamp(table, 1, 3)) {
    setWindowTitle("Life Expectancy Values From IRS Tables");
    const auto t = static_cast<std::size_t>(table_ - 1);
    auto* caption = new QLabel(QString::asprintf("Table %2d", table_), this);
    name_ = new QLineEdit(this);
    name_->setMaxLength(kMaxTableNameChars);
    startAge_ = numberEdit(this, "120");
    startAge_->setMaxLength(kSettingsFieldChars - 1);
    auto* head = new QFormLayout;
    head->addRow(caption);
    head->addRow("Table &name", name_);
    head->addRow("&Start age", startAge_);

    auto* grid = new QGridLayout;
    for (int row = 0; row < kMrdTableAges; ++row) {
        auto* age = new QLabel(this);
        auto* edit = numberEdit(this, "50.0");
        edit->setMaxLength(kSettingsFieldChars - 1);
        const int column = row / 10 * 2;
        grid->addWidget(age, row % 10, column, Qt::AlignRight);
        grid->addWidget(edit, row % 10, column + 1);
        ages_[static_cast<std::size_t>(row)] = age;
        divisors_[static_cast<std::size_t>(row)] = edit;
        fields_.insert(fieldNo(SettingsField::FirstDivisor) + row, edit);
        const float v = settings_.mrd_table[t][static_cast<std::size_t>(row)];
        edit->setText(v == 0 ? QString("0.0") : numberText(v, 1, 4));
    }
    uniform_ = plainButton("Fill In the IRS &Uniform Lifetime Table", this);
    auto* content = new QVBoxLayout;
    content->addLayout(head);
    content->addLayout(grid);
    content->addWidget(uniform_, 0, Qt::AlignLeft);
    finishDialog(this, content, help_context::LifeExpectancyTables);
    connect(uniform_, &QPushButton::clicked, this, &LifeTableDialog::fillUniformTable);

    const std::string name = settings_.mrd_name[t].str();
    name_->setText(name.empty() ? QString("IRA") : latin1(name));
    // A table never filled in starts from the editor's template age.
    const int32_t start = settings_.mrdStartAge(table_);
    startAge_->setText(start > 0 ? QString::asprintf("%-3d", start).trimmed() : QString("70"));
    fields_.insert(fieldNo(SettingsField::TableName), name_);
    fields_.insert(fieldNo(SettingsField::TableStartAge), startAge_);
    connect(startAge_, &QLineEdit::textEdited, this, &LifeTableDialog::relabelAges);
    relabelAges();
}

// The age labels follow the start age as it is typed.
void LifeTableDialog::relabelAges() {
    const FieldCheck start = check_field(bytes(startAge_), kTableStartAgeLimits);
    for (int row = 0; row < kMrdTableAges; ++row)
        ages_[static_cast<std::size_t>(row)]->setText(start.ok ? QString::number(start.whole + row) : QString());
}

void LifeTableDialog::fillUniformTable() {
    startAge_->setText(QString::number(kUniformLifetimeStartAge));
    for (int row = 0; row < kMrdTableAges; ++row)
        divisors_[static_cast<std::size_t>(row)]->setText(
            numberText(kUniformLifetimeTable[static_cast<std::size_t>(row)], 1, 4));
    relabelAges();
}

void LifeTableDialog::accept() {
    LifeTableForm f;
    f.name = bytes(name_);
    f.start_age = bytes(startAge_);
    for (int row = 0; row < kMrdTableAges; ++row)
        f.divisors[static_cast<std::size_t>(row)] = bytes(divisors_[static_cast<std::size_t>(row)]);
    DistributionSettings copy = settings_;
    const SettingsOutcome o = storeLifeTable(copy, table_, f);
    if (o.refusal) {
        showRefusalInForm(*o.refusal, shell_.prompt(), fields_);
        return;
    }
    showWarnings(o.warnings, shell_.prompt());
    settings_ = copy;
    QDialog::accept();
}

// ---- Distribution options -------------------------------------------------------------------------

DistributionOptionsDialog::DistributionOptionsDialog(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), settings_(shell.scenario().distribution) {
    setWindowTitle("Minimum Required Distribution Options");
    const Scenario& s = shell_.scenario();
    auto* group = new QButtonGroup(this);
    const char* names[] = {"&Proportional asset allocation withdrawal", "&Equal asset allocation withdrawal",
                           "&Account order withdrawal"};
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (int m = 0; m < 3; ++m) {
        methods_[static_cast<std::size_t>(m)] = new QRadioButton(names[m], this);
        group->addButton(methods_[static_cast<std::size_t>(m)], m + 1);
        form->addRow(methods_[static_cast<std::size_t>(m)]);
    }
    const int method = s.accounts.mrd_method == 1 || s.accounts.mrd_method == 2 ? s.accounts.mrd_method : 3;
    methods_[static_cast<std::size_t>(method - 1)]->setChecked(true);
    penaltyRate_ = numberEdit(this, "100.00");
    penaltyRate_->setMaxLength(kSettingsFieldChars - 1);
    penaltyRate_->setText(settings_.mrd_penalty_rate > 0 ? numberText(settings_.mrd_penalty_rate, 2, 6)
                                                         : QString("50.0"));
    form->addRow("Penalty &rate", penaltyRate_);
    target_ = new QComboBox(this);
    for (int i = 0; i < s.accountCount(); ++i) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        target_->addItem(latin1(a.name.str()), static_cast<int>(a.account_id));
    }
    target_->setCurrentIndex(target_->findData(static_cast<int>(settings_.mrd_target_account_id)));
    form->addRow("&Transfer funds to this account:", target_);
    const char* tables[] = {"Edit Table &1 Life Expectancy Values ", "Edit Table &2 Life Expectancy Values",
                            "Edit Table &3 Life Expectancy Values"};
    for (int t = 1; t <= 3; ++t) {
        auto* b = plainButton(tables[t - 1], this);
        tableButtons_[static_cast<std::size_t>(t - 1)] = b;
        form->addRow(b);
        connect(b, &QPushButton::clicked, this, [this, t] {
            LifeTableDialog d(shell_, settings_, t, this);
            d.exec();
        });
    }
    finishDialog(this, form, help_context::PreferencesAndDistribution);
}

QRadioButton* DistributionOptionsDialog::methodButton(int method) const {
    return methods_[static_cast<std::size_t>(std::clamp(method, 1, 3) - 1)];
}

void DistributionOptionsDialog::accept() {
    Scenario& s = shell_.scenario();
    Scenario copy = s;
    copy.distribution = settings_;
    DistributionForm f;
    f.method = methods_[0]->isChecked() ? 1 : methods_[1]->isChecked() ? 2 : 3;
    f.penalty_rate = bytes(penaltyRate_);
    f.target_account_id = target_->currentIndex() < 0 ? settings_.mrd_target_account_id
                                                       : target_->currentData().toInt();
    const SettingsOutcome o = storeDistributionOptions(copy, f);
    if (o.refusal) {
        showRefusalInForm(*o.refusal, shell_.prompt(), {{fieldNo(SettingsField::PenaltyRate), penaltyRate_}});
        return;
    }
    showWarnings(o.warnings, shell_.prompt());
    s.accounts.mrd_method = copy.accounts.mrd_method;
    s.distribution = copy.distribution;
    shell_.scenarioEdited();
    QDialog::accept();
}

// ---- Fonts ---------------------------------------------------------------------------------------

bool chooseFont(FontRecord& record, float& rowSpacing, QWidget* parent) {
    const FontChoice was = readFontRecord(record);
    QFont start(was.face.empty() ? QString() : latin1(was.face));
    if (was.pixel_height > 0)
        start.setPointSize(std::max(1, fontPoints(was.pixel_height)));
    start.setWeight(static_cast<QFont::Weight>(std::clamp(was.weight > 0 ? was.weight : 400, 100, 900)));
    start.setItalic(was.italic);
    start.setUnderline(was.underline);
    start.setStrikeOut(was.strikeout);
    QFontDialog d(start, parent);
    d.setOption(QFontDialog::DontUseNativeDialog);
    if (d.exec() != QDialog::Accepted)
        return false;
    const QFont f = d.selectedFont();
    FontChoice c;
    c.face = latin1Bytes(f.family());
    const int points = f.pointSize() > 0 ? f.pointSize() : fontPoints(f.pixelSize());
    c.pixel_height = fontPixels(points);
    c.weight = static_cast<int>(f.weight());
    c.italic = f.italic();
    c.underline = f.underline();
    c.strikeout = f.strikeOut();
    storeFontChoice(record, c);
    rowSpacing = rowSpacingFor(points, rowSpacing);
    return true;
}

// ---- Report options -------------------------------------------------------------------------------

ReportOptionsDialog::ReportOptionsDialog(Shell& shell, LayoutBlock& layout, QWidget* parent)
    : QDialog(parent), shell_(shell), layout_(layout), font_(shell.scenario().fonts[0]),
      rowSpacing_(layout.row_spacing), binder_(this, shell.scenario()) {
    setWindowTitle("Reports Options");
    const ReportOptions& r = shell_.scenario().report_options;
    auto* grid = new QGridLayout;
    const char* names[] = {"Title &1", "Title &2", "Title &3"};
    for (std::size_t i = 0; i < 3; ++i) {
        titleBoxes_[i] = new QCheckBox(names[i], this);
        titles_[i] = new QLineEdit(this);
        titles_[i]->setMaxLength(kMaxReportTitleChars);
        titles_[i]->setMinimumWidth(titles_[i]->fontMetrics().horizontalAdvance(QString(34, QLatin1Char('n'))));
        titleBoxes_[i]->setChecked(r.use_title[i] == 1);
        titles_[i]->setText(latin1(r.titles[i].str()));
        grid->addWidget(titleBoxes_[i], static_cast<int>(i), 0);
        grid->addWidget(titles_[i], static_cast<int>(i), 1);
    }
    binder_.build(kReportMarkRows, {});
    auto* content = new QVBoxLayout;
    content->addLayout(grid);
    for (const auto& row : kReportMarkRows)
        content->addWidget(binder_.widget(row.key), 0, row.kind == K::Button ? Qt::AlignLeft : Qt::Alignment());
    finishDialog(this, content, help_context::ReportOptions);
    binder_.fill(kReportMarkRows, reportMarks(layout_));
    // The chosen font waits for OK like every other field.
    connect(fontsButton(), &QPushButton::clicked, this, [this] { chooseFont(font_, rowSpacing_, this); });
}

void ReportOptionsDialog::accept() {
    Scenario& s = shell_.scenario();
    ReportOptionsForm f;
    for (std::size_t i = 0; i < 3; ++i) {
        f.use_title[i] = titleBoxes_[i]->isChecked();
        f.titles[i] = bytes(titles_[i]);
    }
    storeReportOptions(s.report_options, f);
    s.fonts[0] = font_;
    layout_.row_spacing = rowSpacing_;
    storeReportMarks(layout_, binder_.read<ReportMarksForm>(kReportMarkRows));
    shell_.scenarioEdited();
    QDialog::accept();
}

// ---- Preferences ----------------------------------------------------------------------------------

PreferencesDialog::PreferencesDialog(Shell& shell, LayoutBlock& layout, QWidget* parent)
    : QDialog(parent), shell_(shell), layout_(layout), binder_(this, shell.scenario()) {
    setWindowTitle("Preferences");
    binder_.build(kPreferencesRows, {});
    auto* content = new QVBoxLayout;
    for (const auto& row : kPreferencesRows)
        content->addWidget(binder_.widget(row.key));
    finishDialog(this, content, help_context::PreferencesAndDistribution);
    binder_.fill(kPreferencesRows, preferences(layout_));
    auto follow = [this] {
        folderFontsButton()->setEnabled(!defaultFontsBox()->isChecked());
        valueFontsButton()->setEnabled(!defaultFontsBox()->isChecked());
    };
    connect(defaultFontsBox(), &QCheckBox::toggled, this, follow);
    follow();
    connect(folderFontsButton(), &QPushButton::clicked, this, [this] { done(kChooseFont2); });
    connect(valueFontsButton(), &QPushButton::clicked, this, [this] { done(kChooseFont3); });
}

void PreferencesDialog::accept() {
    storePreferences(binder_.read<PreferencesForm>(kPreferencesRows), layout_, shell_.scenario().layout);
    shell_.scenarioEdited();
    QDialog::accept();
}

namespace {

// Edit > Fonts: one of the three font records, stored as soon as the chooser closes with OK.
void chooseBlockFont(Shell& shell, LayoutBlock& layout, int block, QWidget* parent) {
    Scenario& s = shell.scenario();
    const auto i = static_cast<std::size_t>(std::clamp(block, 1, 3) - 1);
    if (!chooseFont(s.fonts[i], layout.row_spacing, parent))
        return;
    if (block > 1)
        layout.custom_font = 1;
    shell.scenarioEdited();
}

} // namespace

void registerLayoutCommands(CommandTable& commands, Shell& shell, LayoutBlock& layout, QWidget* parent,
                            std::function<void()> refresh) {
    using G = CommandTable::Guard;
    Shell* sh = &shell;
    LayoutBlock* l = &layout;
    auto font = [sh, l, parent](int block) { chooseBlockFont(*sh, *l, block, parent); };
    commands.add(cmd::Preferences, [sh, l, parent, refresh, font] {
        PreferencesDialog d(*sh, *l, parent);
        const int r = d.exec();
        if (r == QDialog::Accepted)
            refresh();
        else if (r == PreferencesDialog::kChooseFont2 || r == PreferencesDialog::kChooseFont3)
            font(r);
    }, G::Guarded);
    commands.add(cmd::ReportOptions, [sh, l, parent] {
        ReportOptionsDialog d(*sh, *l, parent);
        d.exec();
    }, G::Guarded);
    commands.add(cmd::Font1, [font] { font(1); }, G::Guarded);
    commands.add(cmd::Font2, [font] { font(2); }, G::Guarded);
    commands.add(cmd::Font3, [font] { font(3); }, G::Guarded);
}

// ---- registration ---------------------------------------------------------------------------------

void registerSettingsEditors(EventEditors& editors, CommandTable& commands, std::shared_ptr<const Clock> clock) {
    editors.add(EditorKind::InitialValues, [clock](Shell& shell, const EditTarget&, QWidget* parent) {
        InitialValuesDialog d(shell, *clock, parent);
        return d.exec() == QDialog::Accepted;
    });
    editors.add(EditorKind::AssetAllocation, [](Shell& shell, const EditTarget&, QWidget* parent) {
        AssetAllocationDialog d(shell, parent);
        return d.exec() == QDialog::Accepted;
    });
    editors.add(EditorKind::MrdOptions, [](Shell& shell, const EditTarget&, QWidget* parent) {
        DistributionOptionsDialog d(shell, parent);
        return d.exec() == QDialog::Accepted;
    });
    using G = CommandTable::Guard;
    EventEditors* e = &editors;
    commands.add(cmd::InitialValues, [e] { e->openEditor(EditorKind::InitialValues, EditTarget{}); }, G::Guarded);
    commands.add(cmd::AssetAllocationOptions, [e] { e->openEditor(EditorKind::AssetAllocation, EditTarget{}); }, G::Guarded);
    commands.add(cmd::MrdOptions, [e] { e->openEditor(EditorKind::MrdOptions, EditTarget{}); }, G::Guarded);
}

} // namespace ovalune::app
