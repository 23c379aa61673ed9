#pragma once
// "Account Information": creates, edits and completes one account record.

#include "app/frame/shell.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ovalune::app {

class AccountDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        New = 0,     // the record at index account_count, counted in on OK
        Edit = 1,    // an account in use
        Import = 99, // an imported record not yet counted: the importer gives it its ID and counts it
                     // after OK (AccountImportHook), so this dialog never does
    };

    // Works on the record at `index` of `s` (normally shell.scenario(); the importer passes its own).
    // A new account ignores `index`: it always takes the record at account_count.
    AccountDialog(Shell& shell, Scenario& s, int index, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // Whether OK gives the record a new ID and counts it in: only for a new account. An imported
    // one is counted by the importer, and counting it here as well would count it twice.
    bool countsAccount() const { return mode_ == Mode::New; }

    // OK: stores the fields in order; the first refusal is shown and the dialog stays open.
    void accept() override;
    // Cancel. Fields stored by a refused OK stay; for an account in use the scenario counts as edited.
    void reject() override;

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* amountEdit() const { return amount_; }
    QLineEdit* rateEdit() const { return rate_; }
    QLineEdit* randomMinEdit() const { return randomMin_; }
    QLineEdit* randomMaxEdit() const { return randomMax_; }
    QLineEdit* accessOrderEdit() const { return accessOrder_; }
    QLineEdit* penaltyAgeEdit() const { return penaltyAge_; }
    QLineEdit* penaltyRateEdit() const { return penaltyRate_; }
    QComboBox* kindBox() const { return kind_; }
    QComboBox* groupCombo() const { return group_; }
    QGroupBox* penaltyBox() const { return penalty_; }
    QCheckBox* assetAllocationBox() const { return assetAllocation_; }
    QCheckBox* mrdBox(int table) const { return table >= 1 && table <= 3 ? mrd_[table - 1] : nullptr; }
    QPushButton* effectiveRateButton() const { return effectiveRate_; }

private:
    void fill();
    void kindChanged(int kind);
    void mrdToggled(int table, bool on);

    Shell& shell_;
    Scenario& s_;
    int index_;
    Mode mode_;
    bool storedPartly_ = false;

    QLineEdit* name_;
    QLineEdit* amount_;
    QLineEdit* rate_;
    QPushButton* effectiveRate_;
    QLineEdit* randomMin_;
    QLineEdit* randomMax_;
    QLineEdit* accessOrder_;
    QComboBox* kind_;
    QComboBox* group_;
    QGroupBox* penalty_;
    QLineEdit* penaltyAge_;
    QLineEdit* penaltyRate_;
    QCheckBox* assetAllocation_;
    QCheckBox* mrd_[3];
};

// "Add" and the Edit menu's "Add Account": refused with a warning at 50 accounts, else "Account
// Information" for a new account. True when an account was added.
bool addAccount(Shell& shell, QWidget* parent);
// "Account Information" for the account at table index `index`; nothing for an index not in use.
// True on OK.
bool editAccount(Shell& shell, int index, QWidget* parent);

// The accounts' commands: Add Account, Group Names, Re-Index Accounts. `parent` owns their dialogs.
void registerAccountCommands(CommandTable& commands, Shell& shell, QWidget* parent);

} // namespace ovalune::app
