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

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QLineEdit* nameEdit = nullptr;
        QLineEdit* amountEdit = nullptr;
        QLineEdit* rateEdit = nullptr;
        QPushButton* effectiveRateButton = nullptr;
        QLineEdit* randomMinEdit = nullptr;
        QLineEdit* randomMaxEdit = nullptr;
        QLineEdit* accessOrderEdit = nullptr;
        QComboBox* kindBox = nullptr;
        QComboBox* groupCombo = nullptr;
        QGroupBox* penaltyBox = nullptr;
        QLineEdit* penaltyAgeEdit = nullptr;
        QLineEdit* penaltyRateEdit = nullptr;
        QCheckBox* assetAllocationBox = nullptr;
    };
    const Widgets& widgets() const { return ui_; }
    QCheckBox* mrdBox(int table) const { return table >= 1 && table <= 3 ? mrd_[table - 1] : nullptr; }

private:
    void fill();
    void kindChanged(int kind);
    void mrdToggled(int table, bool on);

    Shell& shell_;
    Scenario& s_;
    int index_;
    Mode mode_;
    bool storedPartly_ = false;

    Widgets ui_;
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
