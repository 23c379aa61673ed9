#pragma once
// The settings dialogs: "Initial Values", "Asset Allocation Withdrawal Options", "Minimum Required
// Distribution Options" and its life-expectancy tables. Each works on a copy of what it edits and writes
// it back only when OK has stored every field, so Cancel leaves the scenario as it was.

#include "app/frame/shell.h"
#include "app/qt/form_binder.h"
#include "core/model/date_time.h"
#include "core/model/settings_forms.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ovalune::app {

class EventEditors;
class CommandTable;

// Keys of the settings dialogs' widgets that no refusal names.
enum SettingsKey {
    UseBirthdayKey = kOwnKeys,
    ProportionalKey,
    EqualKey,
    ReportBandingKey,
    BoxingKey,
    ColumnsKey,
    FontsKey,
    ListBandingKey,
    HideWelcomeKey,
    DefaultFontsKey,
    FolderFontsKey,
    ValueFontsKey,
};

class InitialValuesDialog : public QDialog {
    Q_OBJECT
public:
    // `clock` gives today's date for the birthday fraction.
    InitialValuesDialog(Shell& shell, const Clock& clock, QWidget* parent = nullptr);

    void accept() override;

    QLineEdit* startAgeEdit() const { return binder_.edit(SettingsField::StartAge); }
    QLineEdit* endAgeEdit() const { return binder_.edit(SettingsField::EndAge); }
    QLineEdit* birthMonthEdit() const { return binder_.edit(SettingsField::BirthMonth); }
    QLineEdit* birthDayEdit() const { return binder_.edit(SettingsField::BirthDay); }
    QCheckBox* useBirthdayBox() const { return binder_.check(UseBirthdayKey); }
    QLineEdit* taxRateEdit() const { return binder_.edit(SettingsField::TaxRate); }
    QLineEdit* inflationRateEdit() const { return binder_.edit(SettingsField::InflationRate); }
    // The read-only totals, in the order they are shown.
    QLineEdit* summaryField(int i) const { return summary_[static_cast<std::size_t>(i)]; }

private:
    InitialValuesForm form() const;
    void useBirthdayClicked();
    void birthdayEdited();

    Shell& shell_;
    const Clock& clock_;
    bool birthdayOn_;
    FormBinder binder_;
    std::array<QLineEdit*, 11> summary_{};
};

class AssetAllocationDialog : public QDialog {
    Q_OBJECT
public:
    explicit AssetAllocationDialog(Shell& shell, QWidget* parent = nullptr);

    void accept() override;

    QCheckBox* proportionalBox() const { return binder_.check(ProportionalKey); }
    QCheckBox* equalBox() const { return binder_.check(EqualKey); }
    QLineEdit* startAgeEdit() const { return binder_.edit(SettingsField::AllocationAge); }
    QLineEdit* minimumEdit() const { return binder_.edit(SettingsField::AllocationAmount); }

private:
    Shell& shell_;
    FormBinder binder_;
};

// One life-expectancy table of `settings` (the distribution dialog's working copy).
class LifeTableDialog : public QDialog {
    Q_OBJECT
public:
    LifeTableDialog(Shell& shell, DistributionSettings& settings, int table, QWidget* parent = nullptr);

    void accept() override;

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* startAgeEdit() const { return startAge_; }
    QLineEdit* divisorEdit(int row) const { return divisors_[static_cast<std::size_t>(row)]; }
    QLabel* ageLabel(int row) const { return ages_[static_cast<std::size_t>(row)]; }
    // Fills the start age and the divisors with the IRS Uniform Lifetime Table; stored only on OK.
    QPushButton* uniformTableButton() const { return uniform_; }

private:
    void relabelAges();
    void fillUniformTable();

    Shell& shell_;
    DistributionSettings& settings_;
    int table_;
    QLineEdit* name_;
    QLineEdit* startAge_;
    std::array<QLineEdit*, kMrdTableAges> divisors_{};
    std::array<QLabel*, kMrdTableAges> ages_{};
    QPushButton* uniform_;
    QHash<int, QWidget*> fields_;
};

class DistributionOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DistributionOptionsDialog(Shell& shell, QWidget* parent = nullptr);

    void accept() override;

    QRadioButton* methodButton(int method) const; // 1..3
    QLineEdit* penaltyRateEdit() const { return penaltyRate_; }
    QComboBox* targetBox() const { return target_; }
    QPushButton* tableButton(int t) const { return tableButtons_[static_cast<std::size_t>(t - 1)]; }
    // The tables as edited so far; they reach the scenario with this dialog's OK.
    const DistributionSettings& settings() const { return settings_; }

private:
    Shell& shell_;
    DistributionSettings settings_;
    std::array<QRadioButton*, 3> methods_{};
    QLineEdit* penaltyRate_;
    QComboBox* target_;
    std::array<QPushButton*, 3> tableButtons_{};
};

// The font chooser on one stored font record: the platform's font dialog, opened on the record's font.
// OK stores the choice into `record` (keeping the bytes the chooser has no say in) and the row spacing
// the size asks for into `rowSpacing`; returns false when cancelled.
bool chooseFont(FontRecord& record, float& rowSpacing, QWidget* parent);

// "Reports Options": the alternative report titles (in the scenario) and the report styling marks of
// `layout` (the window's layout block), with "Fonts" for the report and printer font.
class ReportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ReportOptionsDialog(Shell& shell, LayoutBlock& layout, QWidget* parent = nullptr);

    void accept() override;

    QCheckBox* titleBox(int i) const { return titleBoxes_[static_cast<std::size_t>(i)]; }
    QLineEdit* titleEdit(int i) const { return titles_[static_cast<std::size_t>(i)]; }
    // Every field by its key in the row table; the ones named below are those the dialog's own code uses.
    const FormBinder& binder() const { return binder_; }
    QPushButton* fontsButton() const { return binder_.button(FontsKey); }

private:
    Shell& shell_;
    LayoutBlock& layout_;
    FontRecord font_;
    float rowSpacing_;
    std::array<QCheckBox*, 3> titleBoxes_{};
    std::array<QLineEdit*, 3> titles_{};
    FormBinder binder_;
};

// "Preferences": list banding, the welcome folder and the default fonts of `layout`. The two font
// buttons close the dialog with kChooseFont2 or kChooseFont3 (nothing stored) for the caller to open the
// font chooser of that block.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kChooseFont2 = 2;
    static constexpr int kChooseFont3 = 3;

    PreferencesDialog(Shell& shell, LayoutBlock& layout, QWidget* parent = nullptr);

    void accept() override;

    // Every field by its key in the row table; the ones named below are those the dialog's own code uses.
    const FormBinder& binder() const { return binder_; }
    QCheckBox* defaultFontsBox() const { return binder_.check(DefaultFontsKey); }
    QPushButton* folderFontsButton() const { return binder_.button(FolderFontsKey); }
    QPushButton* valueFontsButton() const { return binder_.button(ValueFontsKey); }

private:
    Shell& shell_;
    LayoutBlock& layout_;
    FormBinder binder_;
};

// The Edit menu's Preferences, Report Options and three font commands on the window's layout block
// `layout`; `refresh` repaints what shows the results or the event list after a change.
void registerLayoutCommands(CommandTable& commands, Shell& shell, LayoutBlock& layout, QWidget* parent,
                            std::function<void()> refresh);

// Registers the editors of the initial values, the asset-allocation option and the distribution
// options, and the Edit menu's commands that open them. `clock` must outlive the editors.
void registerSettingsEditors(EventEditors& editors, CommandTable& commands, std::shared_ptr<const Clock> clock);

} // namespace ovalune::app
