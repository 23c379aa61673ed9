// "Initial Values", "Asset Allocation Withdrawal Options", "Minimum Required Distribution Options" and
// the life-expectancy tables, driven as the Edit menu and the event list open them.
#include "app/editors/account_dialog.h"
#include "app/editors/budget_editor.h"
#include "app/editors/settings_editors.h"
#include "app/frame/commands.h"
#include "app/window/main_window.h"
#include "core/model/scenario_file.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Fills the record in the first unused slot, which is found from the current count, and then
// registers it. The returned id is what the scenario's settings store; the MRD test compares
// mrd_target_account_id with it.
int addAccount(Scenario& s, const char* name, AccountKind kind, float amount, float rate) {
    const int index = s.accountCount();
    // The fields are written before addAccountId, so the record is complete by the time it joins
    // the count.
    Account& a = s.accounts.records[static_cast<std::size_t>(index)];
    a.name.set(name);
    a.kind = static_cast<int16_t>(kind);
    a.initial_amount = amount;
    a.initial_rate = rate;
    return s.addAccountId();
}

// Every test builds its own Fixture, so each starts from a fresh shell and the same three
// accounts. The settings editors and layout commands are registered on the shell's command table
// so that run can reach them by command number.
struct Fixture {
    Fixture() {
        // clock is already built here because members are initialized before the constructor body
        // runs. The editors get the fixed clock, so birthday ages are measured from the fixed day
        // and not from the real one.
        registerSettingsEditors(shell.eventEditors(), shell.commands(), clock);
        // The callback counts refreshes; the preferences test expects exactly one after an OK.
        registerLayoutCommands(shell.commands(), shell, layout, nullptr, [this] { ++refreshed; });
        brokerage = addAccount(s, "Brokerage", AccountKind::InvestmentSavings, 50000, 7);
        ira = addAccount(s, "IRA", AccountKind::RetirementSavings, 120000, 6);
        // The house's id is not kept. It only adds to the totals, bringing the sum of the three
        // amounts to 470,000.
        addAccount(s, "House", AccountKind::Asset, 300000, 3);
    }
    TestShell shell;
    // Declared after shell, so the reference binds to a shell that is already built. Moving this
    // member above shell would bind it to an unconstructed object.
    Scenario& s = shell.scenario();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Date{2024, 2, 1});
    int brokerage = 0;
    int ira = 0;
    LayoutBlock layout; // the window's layout block
    // Incremented by the layout commands' refresh callback.
    int refreshed = 0;

    // Runs `command` with `act` answering the dialog it opens.
    void run(int command, const std::function<void(QWidget*)>& act) {
        // OnModal answers the next modal window with act. acted() is checked after run returns, so
        // a command that opened no dialog fails the test instead of passing silently.
        OnModal modal(act);
        shell.commands().run(command);
        QVERIFY(modal.acted());
    }
};

// A wrong window stops the run with its title, rather than leaving a null pointer to crash later
// inside a lambda.
template <class D> D* as(QWidget* w) {
    auto* d = qobject_cast<D*>(w);
    if (!d)
        qFatal("an unexpected window is open: %s", qPrintable(w->windowTitle()));
    return d;
}

// Answers the font chooser with `font`.
void pickFont(QWidget* w, const QFont& font) {
    auto* d = as<QFontDialog>(w);
    // The font is set on the chooser and accepted, so the chooser returns it as its result.
    d->setCurrentFont(font);
    d->accept();
}

// The end-age refusal text. It is used by the range rows and expected again for end-age text that
// is no number.
const char* kMessage7 = "This age must be between 1.0 and 120.0.";

} // namespace

// Each _data slot feeds rows to the slot of the same name without the suffix, as QtTest pairs
// them.
class TestSettingsEditors : public QObject {
    Q_OBJECT
private slots:
    void initialValuesRefuseAgeRanges_data();
    void initialValuesRefuseAgeRanges();
    void initialValuesStoreAndShowTotals();
    void initialValuesRefuseTextThatIsNoNumber();
    void useBirthdayShowsTheFractionOfTheInjectedDay();
    void cancelLeavesTheScenarioByteIdentical_data();
    void cancelLeavesTheScenarioByteIdentical();
    void tableTwoWarnsOfEqualNeighbours();
    void mrdTargetWarningKeepsTheChoice();
    void theUniformTableFillsEveryRowAndStaysEditable();
    void assetAllocationOffRemovesItsEventOnTheNextScenarioTab();
    void reportOptionsStoreTitlesMarksAndTheReportFont();
    void preferencesStoreTheMarksAndOpenTheListFonts();
    void aNewScenarioSetUpThroughTheDialogsSavesAndReopensToTheSameResults();
    void screenshots();
};

void TestSettingsEditors::initialValuesRefuseAgeRanges_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // 130 is past the allowed end age, so the end-age message and caption are expected.
    QTest::newRow("end past 120") << "30" << "130" << kMessage7 << "END AGE ERROR";
    // Both ages are in range, but a span of 100 years is refused with its own message and caption.
    QTest::newRow("a hundred years") << "20" << "120" << "The age range must be less than 100!"
                                     << "Age Range Error!";
}

void TestSettingsEditors::initialValuesRefuseAgeRanges() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    Fixture f;
    // The encoded bytes before the dialog opens. Comparing them afterwards shows the refused OK
    // changed nothing at all, not just the fields checked here.
    const std::vector<uint8_t> before = encodeScenarioFile(f.s);
    InitialValuesDialog d(f.shell, *f.clock);
    // Shown, so that isVisible after accept tells whether the dialog closed.
    d.show();
    d.startAgeEdit()->setText(start);
    d.endAgeEdit()->setText(end);
    // accept runs the dialog's checks. On a refusal it prompts and stays open instead of closing.
    d.accept();
    QVERIFY(d.isVisible()); // stays open with its values
    QCOMPARE(d.endAgeEdit()->text(), end);
    // The refusal makes one prompt and nothing more.
    QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(f.shell.prompt_.calls[0].text), text);
    QCOMPARE(QString::fromStdString(f.shell.prompt_.calls[0].caption), caption);
    QCOMPARE(encodeScenarioFile(f.s), before);
    // edited counts the notices of a changed scenario; zero means no window was told to refresh.
    QCOMPARE(f.shell.edited, 0);
}

void TestSettingsEditors::initialValuesRefuseTextThatIsNoNumber() {
    // Each field refuses what is no number exactly as it refuses a number out of range: the message of the
    // field, the cursor in it, the dialog open, the scenario untouched. None of these is read as 0.
    const struct {
        // A pointer to the dialog's getter for the field under test, so one loop body covers all
        // three fields.
        QLineEdit* (InitialValuesDialog::*edit)() const;
        const char* typed;
        const char* text;
        const char* caption;
    } cases[] = {
        {&InitialValuesDialog::taxRateEdit, "abc", "This rate must be between 0.0% and 1000.0%.", "TAX RATE ERROR"},
        {&InitialValuesDialog::inflationRateEdit, "", "This rate must be between 0.0% and 1000.0%.",
         "INFLATION RATE ERROR"},
        {&InitialValuesDialog::endAgeEdit, "90abc", "This age must be between 1.0 and 120.0.", "END AGE ERROR"},
    };
    // A fresh Fixture per case keeps the prompt count at one for each case. An empty field and
    // "90abc", a number followed by text, must both be refused like plain letters.
    for (const auto& c : cases) {
        Fixture f;
        const std::vector<uint8_t> before = encodeScenarioFile(f.s);
        InitialValuesDialog d(f.shell, *f.clock);
        d.show();
        // Calls the getter through the member pointer on this dialog.
        QLineEdit* field = (d.*c.edit)();
        field->setText(c.typed);
        d.accept();
        // The typed text is the failure message, so a failing case names itself.
        QVERIFY2(d.isVisible(), c.typed);
        // Focus goes back to the refused field, so the user can retype there.
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(field));
        QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(1));
        QCOMPARE(f.shell.prompt_.calls[0].text, std::string(c.text));
        QCOMPARE(f.shell.prompt_.calls[0].caption, std::string(c.caption));
        QCOMPARE(encodeScenarioFile(f.s), before);
        QCOMPARE(f.shell.edited, 0);
    }
}

void TestSettingsEditors::initialValuesStoreAndShowTotals() {
    Fixture f;
    f.run(cmd::InitialValues, [&](QWidget* w) {
        auto* d = as<InitialValuesDialog>(w);
        // The expected texts follow from the fixture: 50,000 is the brokerage amount, 6.00 matches
        // the IRA's rate, and 470,000 is the sum of all three amounts.
        QCOMPARE(d->summaryField(0)->text(), QString("$50,000.00"));
        QCOMPARE(d->summaryField(5)->text(), QString("6.00"));
        QCOMPARE(d->summaryField(10)->text(), QString("$470,000.00"));
        // The start age is shown with three decimals; the birthday test relies on this for
        // fractions of a year.
        QCOMPARE(d->startAgeEdit()->text(), QString("30.000"));
        d->startAgeEdit()->setText("45");
        d->endAgeEdit()->setText("95");
        d->taxRateEdit()->setText("22");
        d->inflationRateEdit()->setText("-1.5");
        d->accept();
    });
    QVERIFY(f.shell.prompt_.calls.empty());
    QCOMPARE(f.s.header.start_age, 45.0f);
    QCOMPARE(f.s.header.end_age, 95.0f);
    QCOMPARE(f.s.header.tax_rate, 22.0f);
    QCOMPARE(f.s.header.inflation_rate, -1.5f);
    // The OK brings the header totals up to date. Only the IRA's 120,000 counts as the retirement
    // total.
    QCOMPARE(f.s.header.retirement_total, 120000.0f);
    QVERIFY(f.s.resultsStale);
    // One edited notice, so windows refresh once.
    QCOMPARE(f.shell.edited, 1);
}

void TestSettingsEditors::useBirthdayShowsTheFractionOfTheInjectedDay() {
    Fixture f; // today is 1 February 2024
    InitialValuesDialog d(f.shell, *f.clock);
    d.show();
    d.startAgeEdit()->setText("40");
    d.birthMonthEdit()->setText("1");
    // Day 32 does not exist, so ticking the box is refused and the box stays unchecked.
    d.birthDayEdit()->setText("32");
    d.useBirthdayBox()->click();
    QVERIFY(!d.useBirthdayBox()->isChecked());
    QCOMPARE(f.shell.prompt_.calls.back().caption, std::string("BIRTH DAY ERROR"));
    QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.birthDayEdit()));

    d.birthDayEdit()->setText("31"); // a day ago: 1/365 of a year
    d.useBirthdayBox()->click();
    QVERIFY(d.useBirthdayBox()->isChecked());
    // Worked example: a birthday one day before the fixed day adds 1/365 ≈ 0.0027, shown to three
    // places as 40.003.
    QCOMPARE(d.startAgeEdit()->text(), QString("40.003"));
    QTest::keyClicks(d.birthMonthEdit(), "2", Qt::NoModifier); // "12": the birthday is 31 December
    // Month 12 puts the last birthday 32 days back: 32/365 ≈ 0.0877, so the age reads 40.088. The
    // age follows each keystroke while the box is checked.
    QCOMPARE(d.startAgeEdit()->text(), QString("40.088"));
    // Backspace brings the month back to 1, and the age back with it.
    QTest::keyClick(d.birthMonthEdit(), Qt::Key_Backspace);
    QCOMPARE(d.startAgeEdit()->text(), QString("40.003"));
    d.accept();
    QCOMPARE(f.s.header.use_birthday, int16_t(1));
    // The stored age is the unrounded 40 + 1/365, not the three-place text.
    QCOMPARE(f.s.header.start_age, 40 + 1.0f / 365);
    QCOMPARE(f.s.header.birth_month, int16_t(1));
    QCOMPARE(f.s.header.birth_day, int16_t(31));

    // Turning it off keeps the age as shown.
    InitialValuesDialog again(f.shell, *f.clock);
    // A second dialog reads the stored fields, so it shows the same age.
    QCOMPARE(again.startAgeEdit()->text(), QString("40.003"));
    again.useBirthdayBox()->click();
    QVERIFY(!again.useBirthdayBox()->isChecked());
}

void TestSettingsEditors::cancelLeavesTheScenarioByteIdentical_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("Initial Values") << int(cmd::InitialValues);
    QTest::newRow("Asset Allocation") << int(cmd::AssetAllocationOptions);
    QTest::newRow("MRD options and a table") << int(cmd::MrdOptions);
    QTest::newRow("Report Options and a font") << int(cmd::ReportOptions);
    QTest::newRow("Preferences") << int(cmd::Preferences);
}

void TestSettingsEditors::cancelLeavesTheScenarioByteIdentical() {
    QFETCH(int, command);
    Fixture f;
    // Stale totals in the header: only an OK may bring them up to date.
    f.s.header.investment_total = 1;
    const std::vector<uint8_t> before = encodeScenarioFile(f.s);
    f.run(command, [&](QWidget* w) {
        // Each branch changes several fields of whichever dialog the command opened, so that a
        // cancel has something to discard.
        if (auto* d = qobject_cast<InitialValuesDialog*>(w)) {
            d->startAgeEdit()->setText("50");
            d->birthMonthEdit()->setText("3");
            d->birthDayEdit()->setText("4");
            d->useBirthdayBox()->click();
        } else if (auto* a = qobject_cast<AssetAllocationDialog*>(w)) {
            a->equalBox()->click();
            a->startAgeEdit()->setText("70");
        } else if (auto* r = qobject_cast<ReportOptionsDialog*>(w)) {
            r->titleBox(0)->click();
            r->titleEdit(0)->setText("Plan");
            // binder() ties check boxes to layout keys. The compare of f.layout at the end shows
            // none of them reached the layout.
            r->binder().check(BoxingKey)->click();
            // A nested OnModal answers the font chooser that fontsButton opens while the options
            // dialog is still modal.
            OnModal chooser([](QWidget* c) { pickFont(c, QFont("DejaVu Serif", 15)); });
            r->fontsButton()->click();
            QVERIFY(chooser.acted());
        } else if (auto* p = qobject_cast<PreferencesDialog*>(w)) {
            p->binder().check(ListBandingKey)->click();
            p->defaultFontsBox()->click();
        } else {
            // The MRD options dialog is the only one left among the rows; as<> stops the run if
            // anything else came up.
            auto* m = as<DistributionOptionsDialog>(w);
            m->methodButton(1)->click();
            m->penaltyRateEdit()->setText("25");
            OnModal table([](QWidget* t) {
                auto* l = as<LifeTableDialog>(t);
                QCOMPARE(l->startAgeEdit()->text(), QString("70")); // the template's age for a new table
                l->nameEdit()->setText("Joint");
                l->divisorEdit(0)->setText("27.4");
                l->accept(); // the table's OK reaches only the options dialog's copy
            });
            m->tableButton(2)->click();
            QVERIFY(table.acted());
            // The name is now in the dialog's own settings copy, not in the scenario.
            QCOMPARE(m->settings().mrd_name[1].str(), std::string("Joint"));
        }
        // Closing the window is the cancel; nothing in this lambda accepts the outer dialog.
        w->close();
    });
    // The byte comparison also covers the stale investment total set above, which a cancel must
    // leave as it is.
    QCOMPARE(encodeScenarioFile(f.s), before);
    QCOMPARE(f.shell.edited, 0);
    // The layout block is compared with a default one, so no key or font choice leaked through.
    QCOMPARE(f.layout, LayoutBlock{});
}

void TestSettingsEditors::tableTwoWarnsOfEqualNeighbours() {
    // Rows 2 and 3 are equal. With start age 72, row 2 is age 74, the age named in the expected
    // warning for table 2.
    const float values[] = {27.4f, 26.5f, 25.6f, 25.6f, 23.8f};
    // Both tables get the same values; only table 2 warns, as the checks below show.
    for (int table : {1, 2}) {
        Fixture f;
        f.run(cmd::MrdOptions, [&](QWidget* w) {
            auto* m = as<DistributionOptionsDialog>(w);
            OnModal editor([&](QWidget* t) {
                auto* l = as<LifeTableDialog>(t);
                // The table's name is prefilled as "IRA".
                QCOMPARE(l->nameEdit()->text(), QString("IRA"));
                l->startAgeEdit()->selectAll();
                // The text is selected first, so the typing replaces the old age; the age labels
                // follow the typing.
                QTest::keyClicks(l->startAgeEdit(), "72");
                // Row 29 is 72 + 29 = 101.
                QCOMPARE(l->ageLabel(29)->text(), QString("101"));
                for (int row = 0; row < 5; ++row)
                    l->divisorEdit(row)->setText(QString::number(double(values[row])));
                l->accept();
            });
            m->tableButton(table)->click();
            QVERIFY(editor.acted());
            m->accept();
        });
        const auto t = static_cast<std::size_t>(table - 1);
        // Equal neighbours only draw a warning; the value is still stored.
        QCOMPARE(f.s.distribution.mrd_table[t][3], 25.6f); // stored all the same
        // mrdStartAge takes the table number from 1, while mrd_table is indexed from 0, hence
        // table - 1 above.
        QCOMPARE(f.s.distribution.mrdStartAge(table), 72);
        if (table == 1) {
            QVERIFY(f.shell.prompt_.calls.empty());
        } else {
            QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(1));
            QCOMPARE(f.shell.prompt_.calls[0].text,
                     std::string("Possible incorrect value 25.6 at age 74.\n"
                                 "Please check the IRS MRD Life Expectancy Tables."));
            QCOMPARE(f.shell.prompt_.calls[0].caption, std::string("Probable MRD Value Error"));
            QCOMPARE(f.shell.prompt_.calls[0].icon, Icon::Warning);
        }
    }
}

void TestSettingsEditors::theUniformTableFillsEveryRowAndStaysEditable() {
    Fixture f;
    DistributionSettings d;
    // The dialog edits d, a local settings block, and the last argument picks table 2.
    LifeTableDialog l(f.shell, d, 2);
    l.show();
    // The uniform button fills the fields only: start age 72 and divisors from 27.4 down to 6.0 at
    // row 29.
    l.uniformTableButton()->click();
    QCOMPARE(l.startAgeEdit()->text(), QString("72"));
    QCOMPARE(l.ageLabel(29)->text(), QString("101"));
    QCOMPARE(l.divisorEdit(0)->text(), QString("27.4"));
    QCOMPARE(l.divisorEdit(29)->text(), QString("6.0"));
    // Zero means no start age is stored for table 2 yet.
    QCOMPARE(d.mrdStartAge(2), 0); // nothing stored before OK
    l.divisorEdit(29)->setText("5.9"); // still the user's to change
    l.accept();
    QVERIFY(f.shell.prompt_.calls.empty()); // it falls strictly, so even table 2 has no warning
    QCOMPARE(d.mrdStartAge(2), 72);
    // Row 1 keeps the filled value 26.5, and row 29 holds the user's 5.9.
    QCOMPARE(d.mrd_table[1][1], 26.5f);
    QCOMPARE(d.mrd_table[1][29], 5.9f);
}

void TestSettingsEditors::mrdTargetWarningKeepsTheChoice() {
    Fixture f;
    f.run(cmd::MrdOptions, [&](QWidget* w) {
        auto* m = as<DistributionOptionsDialog>(w);
        QVERIFY(m->methodButton(3)->isChecked()); // nothing chosen yet: account order
        QCOMPARE(m->penaltyRateEdit()->text(), QString("50.0"));
        m->targetBox()->setCurrentIndex(m->targetBox()->findText("IRA"));
        // 101 is over the allowed rate. The refusal keeps the dialog open with the chosen target
        // still selected.
        m->penaltyRateEdit()->setText("101");
        m->accept();
        QCOMPARE(f.shell.prompt_.calls.back().caption, std::string("RATE ERROR"));
        QVERIFY(m->isVisible());
        m->penaltyRateEdit()->setText("25");
        m->methodButton(2)->click();
        // This OK passes the rate check but still warns about the target account. The warning does
        // not undo the choice, as the stored id below shows.
        m->accept();
    });
    // Two prompts in all: the rate error and the account warning.
    QCOMPARE(f.shell.prompt_.calls.size(), std::size_t(2));
    QCOMPARE(f.shell.prompt_.calls[1].caption, std::string("Probable MRD Account Error"));
    QCOMPARE(f.s.distribution.mrd_target_account_id, int16_t(f.ira));
    QCOMPARE(f.s.distribution.mrd_penalty_rate, 25.0f);
    // Method button 2 is stored as mrd_method 2.
    QCOMPARE(f.s.accounts.mrd_method, int16_t(2));
}

void TestSettingsEditors::assetAllocationOffRemovesItsEventOnTheNextScenarioTab() {
    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    // A full main window over a temporary folder, with recorded prompts and scripted file choices,
    // so no real dialog appears and no file outside dir is used.
    MainWindow window(std::filesystem::path(dir.path().toStdString()), {}, &prompt, &files);
    window.startUp();
    Scenario& s = window.scenario();
    // Counts the asset-allocation events by kind over the live event list.
    auto allocationEvents = [&] {
        int n = 0;
        for (int i = 0; i < s.eventCount(); ++i)
            n += s.events[static_cast<std::size_t>(i)].kind == EventKind::AssetAllocation;
        return n;
    };
    // Method 0 unchecks both boxes, 1 checks proportional and 2 checks equal. The age and minimum
    // are filled in each time.
    auto setMethod = [&](int method) {
        OnModal modal([&](QWidget* w) {
            auto* d = as<AssetAllocationDialog>(w);
            d->proportionalBox()->setChecked(method == 1);
            d->equalBox()->setChecked(method == 2);
            d->startAgeEdit()->setText("67");
            d->minimumEdit()->setText("2500");
            d->accept();
        });
        window.dispatch(cmd::AssetAllocationOptions);
        QVERIFY(modal.acted());
    };
    // The options are set while the Results tab is shown. The event list is brought up to date
    // only when the Scenario tab is selected.
    window.selectTab(TabResults);
    setMethod(1);
    setMethod(1); // edited in place, never a second event
    window.selectTab(TabScenario);
    QCOMPARE(allocationEvents(), 1);
    QCOMPARE(s.accounts.aa_method, int16_t(1));
    window.selectTab(TabResults);
    setMethod(0);
    // Still one event: turning the method off takes effect on the next Scenario tab, not at once.
    QCOMPARE(allocationEvents(), 1);
    window.selectTab(TabScenario);
    QCOMPARE(allocationEvents(), 0);
    // When an unexpected prompt appeared, its text becomes the failure message.
    QVERIFY2(prompt.calls.empty(), prompt.calls.empty() ? "" : prompt.calls[0].text.c_str());
}

void TestSettingsEditors::reportOptionsStoreTitlesMarksAndTheReportFont() {
    Fixture f;
    // Title 1 is checked and has text before the dialog opens. Unchecking it below must keep the
    // stored text, not take the typed one.
    f.s.report_options.titles[1].set("Kept while unused");
    f.s.report_options.use_title[1] = 1;
    f.s.fonts[0].bytes[4] = 7; // the width: the chooser has no say in it
    f.run(cmd::ReportOptions, [&](QWidget* w) {
        auto* r = as<ReportOptionsDialog>(w);
        QVERIFY(r->titleBox(1)->isChecked());
        r->titleBox(0)->click();
        r->titleEdit(0)->setText("The Smiths' retirement");
        r->titleEdit(1)->setText("typed, then unchecked");
        r->titleBox(1)->click();
        // These keys go to the layout block, not the scenario.
        r->binder().check(ReportBandingKey)->click();
        r->binder().check(ColumnsKey)->click();
        QFont chosen("DejaVu Sans", 14);
        chosen.setBold(true);
        OnModal chooser([&](QWidget* c) { pickFont(c, chosen); });
        r->fontsButton()->click();
        QVERIFY(chooser.acted());
        // The chosen font waits in the dialog until OK.
        QCOMPARE(f.s.fonts[0].bytes[4], uint8_t(7)); // nothing stored before OK
        r->accept();
    });
    const ReportOptions& ro = f.s.report_options;
    // Only title 0 ends up checked.
    QCOMPARE(ro.use_title, (std::array<int16_t, 3>{1, 0, 0}));
    QCOMPARE(ro.titles[0].str(), std::string("The Smiths' retirement"));
    QCOMPARE(ro.titles[1].str(), std::string("Kept while unused"));
    QCOMPARE(f.layout.banding_reports, 1);
    QCOMPARE(f.layout.report_columns, 1);
    // Boxing was not touched, so it stays 0.
    QCOMPARE(f.layout.report_boxing, 0);
    // readFontRecord decodes the stored record. Face, size and weight come from the chosen font,
    // and bold gives weight 700.
    const FontChoice font = readFontRecord(f.s.fonts[0]);
    QCOMPARE(font.face, std::string("DejaVu Sans"));
    QCOMPARE(fontPoints(font.pixel_height), 14);
    QCOMPARE(font.weight, 700);
    QCOMPARE(f.s.fonts[0].bytes[4], uint8_t(7));
    // After this OK the layout's row spacing reads 2.0.
    QCOMPARE(f.layout.row_spacing, 2.0f);
    // One edited notice for the whole OK.
    QCOMPARE(f.shell.edited, 1);
}

void TestSettingsEditors::preferencesStoreTheMarksAndOpenTheListFonts() {
    Fixture f;
    // Both copies are set, so the dialog opens with default fonts on and its font buttons
    // disabled.
    f.layout.default_fonts = f.layout.default_fonts_copy = 1;
    f.run(cmd::Preferences, [&](QWidget* w) {
        auto* p = as<PreferencesDialog>(w);
        QVERIFY(!p->folderFontsButton()->isEnabled());
        QVERIFY(!p->valueFontsButton()->isEnabled());
        p->binder().check(ListBandingKey)->click();
        p->binder().check(HideWelcomeKey)->click();
        p->accept();
    });
    QCOMPARE(f.layout.banding_lists, 1);
    QCOMPARE(f.layout.hide_welcome, 1);
    QCOMPARE(f.layout.default_fonts, 1);
    // hide_welcome reaches both the layout block and the scenario's own layout copy.
    QCOMPARE(f.s.layout.hide_welcome, 1);
    QCOMPARE(f.refreshed, 1);

    // A font button closes the dialog, storing nothing, and opens the chooser for its font.
    OnModalOf<QFontDialog> chooser([](QFontDialog* c) { pickFont(c, QFont("DejaVu Sans Mono", 13)); });
    f.run(cmd::Preferences, [&](QWidget* w) {
        auto* p = as<PreferencesDialog>(w);
        p->binder().check(ListBandingKey)->click();
        // Unticking default fonts enables the font buttons.
        p->defaultFontsBox()->click();
        QVERIFY(p->valueFontsButton()->isEnabled());
        p->valueFontsButton()->click();
    });
    QVERIFY(chooser.acted());
    // The banding click was not stored, because the font button closed the dialog without storing.
    QCOMPARE(f.layout.banding_lists, 1);
    QCOMPARE(f.layout.default_fonts, 1);
    QCOMPARE(readFontRecord(f.s.fonts[2]).face, std::string("DejaVu Sans Mono"));
    // Only record 2 was written; record 1 stays empty.
    QCOMPARE(readFontRecord(f.s.fonts[1]).face, std::string());
    QCOMPARE(f.layout.row_spacing, 0.5f);
    // Picking a list font sets row spacing to 0.5 and marks a custom font.
    QCOMPARE(f.layout.custom_font, 1);
}

// A person starts from nothing: a new scenario made by hand, three accounts, the initial values, the
// distributions of a retirement account, a budget activated; projected, saved, opened again: the same
// results.
void TestSettingsEditors::aNewScenarioSetUpThroughTheDialogsSavesAndReopensToTheSameResults() {
    QTemporaryDir dir;
    RecordingPrompt prompt;
    ScriptedFileChooser files;
    MainWindow window(std::filesystem::path(dir.path().toStdString()), {}, &prompt, &files);
    window.startUp();
    prompt.calls.clear();
    // When New asks how to start, this returns the index of the by-hand choice, so an account
    // dialog follows.
    window.choose = [](const QString&, const QStringList& choices) {
        return static_cast<int>(choices.indexOf("Create New Accounts By Hand"));
    };
    struct NewAccount {
        const char* name;
        int kind;
        const char* amount;
        const char* rate;
        bool mrd;
    };
    const NewAccount accounts[] = {{"Checking", 2, "15000", "1", false},
                                   {"Rollover IRA", 3, "240000", "6", true},
                                   {"Index Fund", 2, "80000", "7", false}};
    for (const NewAccount& a : accounts) {
        OnModal modal([&](QWidget* w) {
            auto* d = as<AccountDialog>(w);
            d->widgets().nameEdit->setText(a.name);
            d->widgets().kindBox->setCurrentIndex(a.kind);
            d->widgets().amountEdit->setText(a.amount);
            d->widgets().rateEdit->setText(a.rate);
            // The pointer difference gives 0, 1 and 2, so access orders 1 to 3 follow the list
            // order.
            d->widgets().accessOrderEdit->setText(QString::number(&a - accounts + 1));
            if (a.mrd)
                d->mrdBox(1)->setChecked(true);
            d->accept();
        });
        // The first account comes through New, which opens the account dialog after the choice;
        // the rest come through Add Account.
        window.dispatch(&a == accounts ? cmd::New : cmd::AddAccount);
        QVERIFY(modal.acted());
    }
    Scenario& s = window.scenario();
    QCOMPARE(s.accountCount(), 3);
    {
        OnModal modal([](QWidget* w) {
            auto* d = as<InitialValuesDialog>(w);
            d->startAgeEdit()->setText("58");
            d->endAgeEdit()->setText("92");
            d->taxRateEdit()->setText("18");
            d->inflationRateEdit()->setText("2.5");
            d->accept();
        });
        window.dispatch(cmd::InitialValues);
        QVERIFY(modal.acted());
    }
    {
        OnModal modal([&](QWidget* w) {
            auto* m = as<DistributionOptionsDialog>(w);
            m->targetBox()->setCurrentIndex(m->targetBox()->findText("Index Fund"));
            OnModal table([](QWidget* t) {
                auto* l = as<LifeTableDialog>(t);
                l->nameEdit()->setText("Own plan");
                l->startAgeEdit()->setText("73");
                for (int row = 0; row < kMrdTableAges; ++row) // falling by one a year, as an example
                    l->divisorEdit(row)->setText(QString::number(26 - row * 0.8, 'f', 1));
                l->accept();
            });
            m->tableButton(1)->click();
            QVERIFY(table.acted());
            m->accept();
        });
        window.dispatch(cmd::MrdOptions);
        QVERIFY(modal.acted());
    }
    {
        // A spending budget, activated: it becomes the scenario's one budget withdrawal.
        OnModal modal([](QWidget* w) {
            auto* b = as<BudgetDialog>(w);
            b->nameEdit()->setText("Living");
            b->startAgeEdit()->setText("60");
            b->endAgeEdit()->setText("90");
            b->activeBox()->setChecked(true);
            b->accountBox()->setCurrentIndex(b->accountBox()->findText("Checking"));
            b->itemNameEdit()->setText("Rent");
            b->itemAmountEdit()->setText("1500");
            b->itemInflationEdit()->setText("3");
            b->binder().check(MonthlyKey)->setChecked(true);
            // Enter adds the item to the budget before OK is pressed.
            b->enterButton()->click();
            b->okButton()->click();
        });
        window.dispatch(cmd::Budget1);
        QVERIFY(modal.acted());
    }
    // The account took table 1 before the table was filled in, and was told at once that an empty
    // table takes nothing; nothing else was said.
    QCOMPARE(prompt.calls.size(), std::size_t(1));
    // The account's MRD box was ticked before table 1 had divisors, so this one notice came then.
    QVERIFY(prompt.calls[0].text.starts_with("MRD table 1 (IRA 1) has no life-expectancy divisors yet"));
    prompt.calls.clear();
    window.selectTab(TabScenario); // the distribution event follows the account's table
    // Two events, one of which must be the distribution event.
    QCOMPARE(s.eventCount(), 2);
    QVERIFY(std::any_of(s.events.begin(), s.events.begin() + 2,
                        [](const ScenarioEvent& e) { return e.kind == EventKind::Mrd; }));
    window.selectTab(TabResults);
    // The baseline schedule, compared line by line after the file is opened again.
    const std::vector<std::string> before = window.schedule().lines();
    const auto mentions = [&](const char* text) {
        return std::any_of(before.begin(), before.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    QVERIFY(mentions("Own plan"));
    QVERIFY(mentions("Budget - Living - Withdraw"));
    QVERIFY(before.size() > 30);

    const QString file = dir.filePath("walk.RET");
    // The scripted chooser hands out queued names, one per file dialog, so Save As and Open each
    // take one.
    files.names << file;
    window.dispatch(cmd::SaveAs);
    // Saving clears the modified flag.
    QVERIFY(!s.scenarioModified);
    s.header.tax_rate = 50; // in memory only: opening the file must bring back what was saved
    files.names << file;
    window.dispatch(cmd::Open);
    QCOMPARE(s.accountCount(), 3);
    window.selectTab(TabResults);
    // Equal lines show that reading the file back restored every saved value, including the tax
    // rate changed in memory.
    QVERIFY(window.schedule().lines() == before);
    QVERIFY2(prompt.calls.empty(), prompt.calls.empty() ? "" : prompt.calls[0].text.c_str());
}

// Pictures for the documentation, taken only when OVALUNE_SCREENSHOTS names a directory.
void TestSettingsEditors::screenshots() {
    const QByteArray out = qgetenv("OVALUNE_SCREENSHOTS");
    // QSKIP ends the slot here when the variable is empty or unset.
    if (out.isEmpty())
        QSKIP("OVALUNE_SCREENSHOTS is not set");
    const QDir dir(QString::fromLocal8Bit(out));
    Fixture f;
    f.s.header.start_age = 52;
    f.s.header.end_age = 95;
    f.s.header.birth_month = 9;
    f.s.header.birth_day = 14;
    // A birthday is stored, so the picture shows the birthday fields filled.
    f.s.header.use_birthday = 1;
    InitialValuesDialog iv(f.shell, *f.clock);
    iv.show();
    QVERIFY(iv.grab().save(dir.filePath("dialog-initial-values.png")));
    AssetAllocationDialog aa(f.shell);
    aa.proportionalBox()->setChecked(true);
    aa.show();
    QVERIFY(aa.grab().save(dir.filePath("dialog-asset-allocation.png")));
    // Set before the dialog is built, so the dialog shows the brokerage as its target.
    f.s.distribution.mrd_target_account_id = static_cast<int16_t>(f.brokerage);
    DistributionOptionsDialog mrd(f.shell);
    mrd.show();
    QVERIFY(mrd.grab().save(dir.filePath("dialog-mrd-options.png")));
    // A copy, so naming and filling the table leave the scenario untouched.
    DistributionSettings d = f.s.distribution;
    d.mrd_name[0].set("Own IRA");
    LifeTableDialog table(f.shell, d, 1);
    // Filled before show, so the picture has every row.
    table.uniformTableButton()->click();
    table.show();
    QVERIFY(table.grab().save(dir.filePath("dialog-life-expectancy.png")));
    f.s.report_options.titles[0].set("Retirement plan of Pat Example");
    f.s.report_options.use_title[0] = 1;
    f.layout.banding_reports = 1;
    ReportOptionsDialog ro(f.shell, f.layout);
    ro.show();
    QVERIFY(ro.grab().save(dir.filePath("dialog-report-options.png")));
    f.layout.banding_lists = 1;
    f.layout.default_fonts = 1;
    PreferencesDialog prefs(f.shell, f.layout);
    prefs.show();
    QVERIFY(prefs.grab().save(dir.filePath("dialog-preferences.png")));
}

// Generates main, which runs each private slot in turn.
QTEST_MAIN(TestSettingsEditors)
#include "test_settings_editors.moc"
