/*
 * Opens each imported record in the account dialog's import mode and returns true only on OK; an
 * index outside 0..kMaxAccounts-1 is refused at once.
 */
#include "app/editors/account_import_hook.h"

#include "app/editors/account_dialog.h"

namespace ovalune::app {

bool QtAccountImportHook::confirmImportedAccount(Scenario& s, int index) {
    if (index < 0 || index >= kMaxAccounts)
        return false;
    AccountDialog d(shell_, s, index, AccountDialog::Mode::Import, parent_);
    return d.exec() == QDialog::Accepted;
}

} // namespace ovalune::app
