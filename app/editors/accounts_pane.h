#pragma once
// The accounts tab: every account of the scenario in a sortable table, with the buttons that add,
// edit, import and delete accounts.

#include "app/frame/shell.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ovalune::app {

// The accounts of the scenario as table rows, in table order. It reads the scenario on every
// request; reload() after the table changed.
class AccountsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AccountsModel(Shell& shell, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void reload();

private:
    Shell& shell_;
    int rows_ = 0;
    int columns_ = 13;
};

class AccountsPane : public QWidget {
    Q_OBJECT
public:
    explicit AccountsPane(Shell& shell, QWidget* parent = nullptr);

    // Shows the scenario's accounts again (after any change to the table, groups or settings).
    void refill();
    // The order the table was last sorted in; an import that updates accounts sorts by it.
    AccountSort currentSort() const { return sort_; }

    // Table index of the selected row, or -1.
    int selectedIndex() const;
    void selectIndex(int index);

    // "Add" (and the Edit menu's "Add Account").
    void addAccount();
    // "Edit" and a double-click: the account at table index `index`.
    void editAccount(int index);
    // "Delete": no question; the events that need the account are named instead.
    void deleteAccount(int index);
    // A click on the header of column 0..8: that column's direction flips and the table is sorted.
    void sortByColumn(int column);

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        QTableView* table = nullptr;
        QCheckBox* withdrawalOrderBox = nullptr;
        QLineEdit* countField = nullptr;
        QLineEdit* totalField = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* importButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* helpButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }
    AccountsModel* model() const { return model_; }

signals:
    // "Help": the main window opens the accounts help page.
    void helpRequested();
    // "Import": the main window runs its Import Account Data command.
    void importRequested();
    // The list was sorted by a column: an import while the list is not shown keeps this order.
    void sortChanged(const AccountSort& sort);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sortBy(AccountSort sort);
    void applyColumnWidths();
    void showSortIndicator();
    // Puts the scenario's accounts back in the order this list stands for.
    void keepOrder();

    Shell& shell_;
    AccountsModel* model_;
    Widgets ui_;

    AccountSort sort_;
    bool sorted_ = false;                 // the table was sorted here since the pane was made
    std::array<bool, 9> ascendingNext_{}; // per sortable column: the direction its next click sorts in
    std::vector<int16_t> shownIds_;       // account IDs in the order last shown
};

// Deletes the account at table index `index` unless events need it; each such event is named in its
// own message, then the user is told to change the scenario. True when the account was deleted.
bool deleteAccount(Shell& shell, int index);

// File menu "Re-Index Accounts": asks first, then sorts the accounts by name and numbers them from 0.
// True when re-indexed; the caller then says so and shows the scenario tab.
bool askAndReindexAccounts(Shell& shell);

} // namespace ovalune::app
