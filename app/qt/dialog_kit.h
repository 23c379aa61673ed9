#pragma once
// Small pieces the event editors and calculator windows are built from, so every one of them looks and
// answers the keyboard the same way: right-aligned number fields as wide as their widest figure, read-only
// result fields, and a row of buttons in which only OK answers Enter.

#include "core/validation/refusal.h"

#include <QObject>
#include <QPushButton>
#include <QString>

#include <initializer_list>
#include <string>

class QBoxLayout;
class QHBoxLayout;
class QComboBox;
class QDialog;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace ovalune {
struct Scenario;
}

namespace ovalune::app {

// A number field wide enough for `widest`.
QLineEdit* numberEdit(QWidget* parent, const char* widest = "-100000000.00");
// A read-only result field.
QLineEdit* resultEdit(QWidget* parent, const char* widest = "$100,000,000.00");
// A number as the core gives it, without the padding blanks of its printf form.
QString shownNumber(const std::string& text);
// A stored number as a field shows it: printf's "%-W.Pf" without the padding blanks.
QString numberText(double v, int precision, int width);

// A push button that never answers Enter: only the dialog's OK does.
QPushButton* plainButton(const QString& text, QWidget* parent);
// OK as the dialog's default button (Enter); Esc stays with QDialog::reject.
QPushButton* okButton(const QString& text, QWidget* parent);

// Buttons in a row: `left` from the left edge, `right` against the right edge.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right);
// A plain button that calls `onClick`.
template <class F> QPushButton* actionButton(const QString& text, QWidget* parent, F onClick);

// The accounts in a list ordered by name, each item carrying its account ID; "No Selection" (ID -1)
// first when `withNone`. Selects `account_id`, or nothing (or "No Selection") when it names no account.
void fillAccountCombo(QComboBox* box, const Scenario& s, bool withNone, int account_id);
// The ID of the chosen account; -1 for "No Selection" or nothing chosen.
int chosenAccountId(const QComboBox* box);
// The same for a list of accounts whose items carry their IDs: selects `id`, or nothing when it is not
// listed; the ID of the selected item, -1 for "No Selection" and for nothing selected.
void selectAccount(QListWidget* list, int id);
int selectedAccount(const QListWidget* list);

template <class F> QPushButton* actionButton(const QString& text, QWidget* parent, F onClick) {
    QPushButton* b = plainButton(text, parent);
    QObject::connect(b, &QPushButton::clicked, parent, onClick);
    return b;
}

} // namespace ovalune::app
