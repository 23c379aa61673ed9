#pragma once
// The desktop program's side of the delimited import: every imported account is shown in "Account
// Information" for the user to complete before it joins the scenario.

#include "app/frame/shell.h"
#include "core/interaction/editor_hooks.h"

class QWidget;

namespace ovalune::app {

class QtAccountImportHook : public AccountImportHook {
public:
    QtAccountImportHook(Shell& shell, QWidget* parent) : shell_(shell), parent_(parent) {}

    // Opens "Account Information" on the record in its import mode. OK stores the fields and returns
    // true; the importer then gives the account its ID and counts it (the dialog does neither).
    bool confirmImportedAccount(Scenario& s, int index) override;

private:
    Shell& shell_;
    QWidget* parent_;
};

} // namespace ovalune::app
