/*
 * Builds the part shared by the dialogs. helpButton opens a help topic. okCancelHelpRow adds OK
 * and Cancel wired to accept() and reject(). contentAboveButtons stacks content over that row, and
 * finishDialog also fixes the size. shownOk turns a refusal into a message box and a false result.
 */
#include "app/frame/dialog_frame.h"

#include "app/frame/help_window.h"
#include "app/frame/shell.h"
#include "app/qt/refusal_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovalune::app {

QPushButton* helpButton(QWidget* parent, int context) {
    QPushButton* help = plainButton("&Help", parent);
    // Using `parent` as the connection's context drops the connection once the parent is
    // destroyed.
    QObject::connect(help, &QPushButton::clicked, parent, [parent, context] { showHelpTopic(context, parent); });
    return help;
}

QHBoxLayout* okCancelHelpRow(QDialog* d, int helpTopic, std::initializer_list<QWidget*> left) {
    QPushButton* ok = okButton("OK", d);
    QPushButton* cancel = plainButton("Cancel", d);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return buttonRow(left, {ok, cancel, helpButton(d, helpTopic)});
}

void contentAboveButtons(QDialog* d, QLayout* content, int helpTopic, std::initializer_list<QWidget*> left) {
    // Constructing the layout with `d` installs it as d's layout, so `d` must not have one yet.
    // finishDialog then reaches it through d->layout().
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(content);
    layout->addLayout(okCancelHelpRow(d, helpTopic, left));
}

void finishDialog(QDialog* d, QLayout* content, int helpTopic, std::initializer_list<QWidget*> left) {
    contentAboveButtons(d, content, helpTopic, left);
    // SetFixedSize keeps the dialog at its layout's size hint, so the user cannot resize it.
    d->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool shownOk(const MaybeRefusal& r, Shell& shell) {
    if (!r)
        return true;
    showRefusal(*r, shell.prompt());
    return false;
}

} // namespace ovalune::app
