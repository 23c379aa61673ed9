#include "app/qt/form_binder.h"

#include "core/model/cash_flow_forms.h"

#include "app/qt/dialog_kit.h"
#include "app/qt/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace ovalune::app {

namespace {

QListWidget* accountList(QWidget* owner, const Scenario& s, bool withNone) {
    auto* list = new QListWidget(owner);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (withNone) {
        auto* none = new QListWidgetItem("No Selection", list);
        none->setData(Qt::UserRole, -1);
    }
    for (int index : accountsByName(s)) {
        const Account& a = s.accounts.records[static_cast<std::size_t>(index)];
        auto* item = new QListWidgetItem(latin1(a.name.str()), list);
        item->setData(Qt::UserRole, static_cast<int>(a.account_id));
    }
    // Three to six rows: a short list keeps its room to pick in, a long one scrolls.
    const int rows = std::clamp(list->count(), 3, 6);
    list->setFixedHeight(list->sizeHintForRow(0) * rows + 2 * list->frameWidth() + 2);
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('n'))));
    return list;
}

} // namespace

FormBinder::FormBinder(QWidget* owner, const Scenario& s) : owner_(owner), s_(s) {}

void FormBinder::add(const char* label, int key, FieldKind kind, int maxChars, const char* widest,
                     QFormLayout* place) {
    QWidget* w = nullptr;
    bool labelled = true;
    switch (kind) {
    case FieldKind::Text: {
        auto* e = new QLineEdit(owner_);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('n'))));
        w = e;
        break;
    }
    case FieldKind::Number:
        w = widest ? numberEdit(owner_, widest) : numberEdit(owner_);
        break;
    case FieldKind::Result:
        w = widest ? resultEdit(owner_, widest) : resultEdit(owner_);
        break;
    case FieldKind::Check:
        w = new QCheckBox(label, owner_);
        labelled = false;
        break;
    case FieldKind::Button:
        w = plainButton(label, owner_);
        labelled = false;
        break;
    case FieldKind::AccountList:
    case FieldKind::AccountListOrNone:
        w = accountList(owner_, s_, kind == FieldKind::AccountListOrNone);
        break;
    case FieldKind::AccountCombo:
    case FieldKind::AccountComboOrNone: {
        auto* box = new QComboBox(owner_);
        box->setMinimumContentsLength(24);
        w = box;
        break;
    }
    }
    if (auto* e = qobject_cast<QLineEdit*>(w); e && maxChars > 0)
        e->setMaxLength(maxChars);
    fields_.insert(key, w);
    if (!place) {
        if (labelled) {
            auto* l = new QLabel(label, owner_);
            l->setBuddy(w);
            labels_.insert(key, l);
        }
        return;
    }
    if (kind == FieldKind::Button)
        place->addRow(QString(), w);
    else if (labelled)
        place->addRow(label, w);
    else
        place->addRow(w);
}

QLineEdit* FormBinder::edit(FieldKey key) const { return qobject_cast<QLineEdit*>(widget(key)); }
QCheckBox* FormBinder::check(FieldKey key) const { return qobject_cast<QCheckBox*>(widget(key)); }
QListWidget* FormBinder::list(FieldKey key) const { return qobject_cast<QListWidget*>(widget(key)); }
QComboBox* FormBinder::combo(FieldKey key) const { return qobject_cast<QComboBox*>(widget(key)); }
QPushButton* FormBinder::button(FieldKey key) const { return qobject_cast<QPushButton*>(widget(key)); }

void FormBinder::set(int key, FieldKind kind, const std::string& text) const {
    // A description keeps its blanks; a number is shown without the padding of its printf form.
    if (QLineEdit* e = edit(key))
        e->setText(kind == FieldKind::Text ? latin1(text) : shownNumber(text));
}

void FormBinder::set(int key, FieldKind, bool on) const {
    if (QCheckBox* b = check(key))
        b->setChecked(on);
}

void FormBinder::set(int key, FieldKind kind, int accountId) const {
    if (QListWidget* l = list(key))
        selectAccount(l, accountId);
    else if (QComboBox* box = combo(key))
        fillAccountCombo(box, s_, kind == FieldKind::AccountComboOrNone, accountId);
}

void FormBinder::get(int key, std::string& text) const {
    if (const QLineEdit* e = edit(key))
        text = bytes(e);
}

void FormBinder::get(int key, bool& on) const {
    if (const QCheckBox* b = check(key))
        on = b->isChecked();
}

void FormBinder::get(int key, int& accountId) const {
    if (const QListWidget* l = list(key))
        accountId = selectedAccount(l);
    else if (const QComboBox* box = combo(key))
        accountId = chosenAccountId(box);
}

bool FormBinder::shown(const MaybeRefusal& r, Prompt& prompt) const {
    if (!r)
        return true;
    showRefusalInForm(*r, prompt, fields_);
    return false;
}

} // namespace ovalune::app
