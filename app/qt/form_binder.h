#pragma once
// A form listed once: each row of a dialog's table names its label, the number its refusals give the
// field, the kind of widget and the member of the core form it carries. The binder builds the widgets
// from the table, fills them from a form, reads them back into one and shows a refusal with the cursor
// in its field, so no field can be shown without being read, or read without being listed for refusals.

#include "app/qt/dialog_kit.h"
#include "app/qt/refusal_view.h"

#include <QHash>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLabel;

namespace ovalune::app {

enum class FieldKind {
    Text,               // a description: left-aligned, about 30 characters wide
    Number,             // right-aligned, as wide as `widest`
    Result,             // read-only, never refused, never focused
    Check,              // a check box; the row's label is its text
    Button,             // a push button in the field column that never answers Enter
    AccountList,        // the accounts by name
    AccountListOrNone,  // the same, headed by "No Selection" (-1)
    AccountCombo,       // the accounts by name in a drop-down list
    AccountComboOrNone, // the same, headed by "No Selection" (-1)
};

// Keys of widgets no refusal names (results, check boxes, buttons) start here, clear of every form's
// field numbers.
inline constexpr int kOwnKeys = 1000;

// A field number of any of the core's field enums, or an own key.
struct FieldKey {
    int value;
    template <class E>
        requires std::is_enum_v<E> || std::is_integral_v<E>
    constexpr FieldKey(E e) : value(static_cast<int>(e)) {}
};

template <class Form>
using FormMember = std::variant<std::monostate, std::string Form::*, bool Form::*, int Form::*>;

// One row of a form's table.
template <class Form> struct FormRow {
    const char* label;
    FieldKey key;
    FieldKind kind;
    FormMember<Form> member = {}; // monostate: built and listed, filled and read by the dialog itself
    int place = 0;                // the dialog's layout it goes into; kPlacedByDialog: with label()
    int max_chars = 0;            // Text and Number: how many characters it takes; 0 keeps Qt's limit
    const char* widest = nullptr; // Number and Result: the widest figure; null: the kit's default
};

inline constexpr int kPlacedByDialog = -1;

// The form of rows a dialog fills and reads itself (marks of a settings block, buttons).
struct NoMembers {};

class FormBinder {
public:
    // `owner` parents the widgets; `s` gives the account lists their accounts.
    FormBinder(QWidget* owner, const Scenario& s);

    // Builds the rows in order (their creation order is the tab order) into `places[row.place]`.
    template <class Rows> void build(const Rows& rows, std::initializer_list<QFormLayout*> places) {
        const std::vector<QFormLayout*> at(places);
        for (const auto& r : rows)
            add(r.label, r.key.value, r.kind, r.max_chars, r.widest,
                r.place >= 0 && r.place < static_cast<int>(at.size()) ? at[static_cast<std::size_t>(r.place)]
                                                                        : nullptr);
    }

    template <class Rows, class Form> void fill(const Rows& rows, const Form& f) const {
        for (const auto& r : rows)
            std::visit(
                [&](auto m) {
                    if constexpr (!std::is_same_v<decltype(m), std::monostate>)
                        set(r.key.value, r.kind, f.*m);
                },
                r.member);
    }

    template <class Rows, class Form> void read(const Rows& rows, Form& f) const {
        for (const auto& r : rows)
            std::visit(
                [&](auto m) {
                    if constexpr (!std::is_same_v<decltype(m), std::monostate>)
                        get(r.key.value, f.*m);
                },
                r.member);
    }

    template <class Form, class Rows> Form read(const Rows& rows) const {
        Form f;
        read(rows, f);
        return f;
    }

    // A calculator's step: the rows read into `remembered` (what the calculator shows when it is opened
    // again), then `calculate` on them. Its result, or nothing after the refusal was shown.
    template <class Rows, class Inputs, class Calculate>
    auto calculated(const Rows& rows, Inputs& remembered, Calculate calculate, Prompt& prompt) const {
        remembered = read<Inputs>(rows);
        auto out = calculate(remembered);
        return shown(out.refusal, prompt) ? std::optional(std::move(out.result)) : std::nullopt;
    }

    QWidget* widget(FieldKey key) const { return fields_.value(key.value); }
    QLineEdit* edit(FieldKey key) const;
    QCheckBox* check(FieldKey key) const;
    QListWidget* list(FieldKey key) const;
    QComboBox* combo(FieldKey key) const;
    QPushButton* button(FieldKey key) const;
    // The label of a row the dialog places itself, its buddy the row's widget; null for other rows.
    QLabel* label(FieldKey key) const { return labels_.value(key.value); }
    // Every widget by its key, for refusals.
    const FieldWidgets& fields() const { return fields_; }

    // True when nothing was refused; otherwise shows the refusal and puts the cursor in its field.
    bool shown(const MaybeRefusal& r, Prompt& prompt) const;

private:
    void add(const char* label, int key, FieldKind kind, int maxChars, const char* widest, QFormLayout* place);
    void set(int key, FieldKind kind, const std::string& text) const;
    void set(int key, FieldKind kind, bool on) const;
    void set(int key, FieldKind kind, int accountId) const;
    void get(int key, std::string& text) const;
    void get(int key, bool& on) const;
    void get(int key, int& accountId) const;

    QWidget* owner_;
    const Scenario& s_;
    FieldWidgets fields_;
    QHash<int, QLabel*> labels_;
};

} // namespace ovalune::app
