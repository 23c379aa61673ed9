#pragma once
// The cash-flow event editors: "Withdrawal", "Deposit", "Transfer" and "Fundamentals" with its
// "Account Rate". Each edits a copy of the current event slot and writes it back only when OK has
// stored every field, so Cancel, or an OK that was refused, leaves the scenario as it was.

#include "app/frame/shell.h"
#include "app/qt/form_binder.h"
#include "core/model/cash_flow_forms.h"
#include "core/model/event_table.h"

#include <QDialog>
#include <QHash>
#include <QSet>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QFormLayout;

namespace ovalune::app {

class EventEditors;

// Keys of the editors' widgets that no refusal names.
enum CashFlowKey {
    OneTimeKey = kOwnKeys,
    InflateKey,
    SmartKey,
    TaxedKey,
    AllFundsKey,
    AccountRateButtonKey,
};

// What the cash-flow editors share: the slot and its working copy, the form's widgets, OK/Cancel/Help,
// showing a refusal.
class CashFlowDialog : public QDialog {
    Q_OBJECT
public:
    // Edits the target's slot: its values for an existing event, else a new event of the editor's
    // defaults.
    CashFlowDialog(Shell& shell, const EditTarget& target, const char* title, int helpTopic, QWidget* parent);

    // OK: stores the form into a copy of the slot; the first refusal is shown and the dialog stays open.
    void accept() override;

    // Every field by its key in the row table, null where this editor has no such field; the ones named
    // below are those the editors' own code uses.
    const FormBinder& binder() const { return binder_; }
    QLineEdit* endAgeEdit() const { return binder_.edit(EventField::EndAge); }
    QLineEdit* amountEdit() const { return binder_.edit(EventField::Amount); }
    QLineEdit* applyRateEdit() const { return binder_.edit(EventField::ApplyRate); }
    QListWidget* accountList() const { return binder_.list(EventField::Account); }
    QCheckBox* oneTimeBox() const { return binder_.check(OneTimeKey); }
    QCheckBox* inflateBox() const { return binder_.check(InflateKey); }
    QCheckBox* allFundsBox() const { return binder_.check(AllFundsKey); }

protected:
    // After a completed OK, before the slot is written: anything else the editor changes.
    virtual void storeExtras() {}

    // Builds the editor's rows, then OK, Cancel and Help under them, and shows `shown` in them. OK reads
    // the rows back into a form and stores it into a copy of the slot with `store(scenario, event, form)`,
    // which returns the first refusal.
    template <class Rows, class Form, class Store> void build(const Rows& rows, const Form& shown, Store store) {
        binder_.build(rows, {form_});
        finishLayout();
        binder_.fill(rows, shown);
        store_ = [this, &rows, store](ScenarioEvent& e) {
            Form f;
            binder_.read(rows, f);
            return store(s_, e, f);
        };
    }

    Shell& shell_;
    Scenario& s_;
    int slot_;
    bool editing_;
    ScenarioEvent event_;
    QFormLayout* form_;
    FormBinder binder_;

private:
    void finishLayout();

    int helpTopic_;
    std::function<MaybeRefusal(ScenarioEvent&)> store_;
};

class WithdrawalDialog : public CashFlowDialog {
    Q_OBJECT
public:
    WithdrawalDialog(Shell& shell, const EditTarget& target, QWidget* parent = nullptr);
};

class DepositDialog : public CashFlowDialog {
    Q_OBJECT
public:
    DepositDialog(Shell& shell, const EditTarget& target, QWidget* parent = nullptr);
};

class TransferDialog : public CashFlowDialog {
    Q_OBJECT
public:
    TransferDialog(Shell& shell, const EditTarget& target, QWidget* parent = nullptr);

private:
    void allFundsToggled(bool on);
};

class FundamentalsDialog : public CashFlowDialog {
    Q_OBJECT
public:
    FundamentalsDialog(Shell& shell, const EditTarget& target, QWidget* parent = nullptr);

    // The button and a double-click on an account: "Account Rate" for the selected account. A rate
    // confirmed there reaches the account only with this dialog's OK.
    void openAccountRate();
    // How "Account Rate" is opened; tests replace it to answer the dialog.
    std::function<int(class AccountRateDialog&)> runAccountRate;

    QPushButton* accountRateButton() const { return binder_.button(AccountRateButtonKey); }

protected:
    void storeExtras() override;

private:
    // The form as read, with what "Account Rate" did to the account it names.
    MaybeRefusal storePicked(ScenarioEvent& e, FundamentalsForm& f) const;
    float workingRate(int id) const;

    QSet<int> rateOpened_;        // accounts "Account Rate" was opened for
    QHash<int, float> confirmed_; // and the rates its OK accepted
};

// "Account Rate": an account's working rate, with "Calculate Effective Yearly Rate".
class AccountRateDialog : public QDialog {
    Q_OBJECT
public:
    AccountRateDialog(Shell& shell, const QString& accountName, float rate, QWidget* parent = nullptr);

    void accept() override;
    float rate() const { return rate_; }

    QLineEdit* rateEdit() const { return edit_; }
    QPushButton* effectiveRateButton() const { return effective_; }

private:
    Shell& shell_;
    QLineEdit* edit_;
    QPushButton* effective_;
    float rate_;
};

// Registers the four editors with the shell's event editors.
void registerCashFlowEditors(EventEditors& editors);

} // namespace ovalune::app
