/*
 * Builds the shared field, button and account-list pieces for dialogs. Number fields are sized
 * from a sample string's width plus 16 pixels. Account combos and lists carry each account's ID as
 * item data, and -1 stands for none going in and coming out.
 */
#include "app/qt/dialog_kit.h"

#include "core/calculators/debt_events.h"
#include "core/validation/number_text.h"

#include "app/qt/text.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovalune::app {

QLineEdit* numberEdit(QWidget* parent, const char* widest) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    // The sample is read as Latin-1; the extra 16 pixels leave room around the text.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1String(widest)) + 16);
    return e;
}

QLineEdit* resultEdit(QWidget* parent, const char* widest) {
    QLineEdit* e = numberEdit(parent, widest);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QString shownNumber(const std::string& text) { return latin1(text).trimmed(); }

QString numberText(double v, int precision, int width) { return shownNumber(formatFixed(v, precision, width, true)); }

QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    // Turning off autoDefault also stops the button from becoming default while it has focus,
    // which setDefault(false) alone would not.
    b->setDefault(false);
    return b;
}

QPushButton* okButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(true);
    b->setDefault(true);
    return b;
}

void fillAccountCombo(QComboBox* box, const Scenario& s, bool withNone, int account_id) {
    box->clear();
    if (withNone)
        box->addItem("No Selection", -1);
    for (const int index : accountsByName(s)) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(index)];
        box->addItem(latin1(a.name.str()), static_cast<int>(a.account_id));
    }
    // The ID is first checked against the scenario, so an unknown ID selects nothing, or No
    // Selection when it is listed. For example, account_id -1 with withNone selects row 0.
    const int at = s.accountById(account_id) ? box->findData(account_id) : -1;
    box->setCurrentIndex(at >= 0 ? at : withNone ? 0 : -1);
}

int chosenAccountId(const QComboBox* box) {
    // Index -1 means nothing is chosen, and No Selection carries -1 as its data, so both give -1.
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : right)
        row->addWidget(w);
    return row;
}

void selectAccount(QListWidget* list, int id) {
    // Clearing first means an unlisted id leaves nothing selected, rather than the old row.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == id) {
            list->setCurrentRow(i);
            return;
        }
}

int selectedAccount(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    // Only the first selected item counts.
    return items.isEmpty() ? -1 : items.first()->data(Qt::UserRole).toInt();
}

} // namespace ovalune::app
