#pragma once
// Steps of a core operation that need the user's hand in an editor. The desktop program opens its
// dialog; the command line and tests confirm or script the answer.

namespace ovalune {

struct Scenario;

class AccountImportHook {
public:
    virtual ~AccountImportHook() = default;
    // Shows the account at table index `index` (filled with the import defaults, not yet counted)
    // for the user to complete. Returns true for OK. The caller then gives the record its ID and
    // counts it in, so the hook must not.
    virtual bool confirmImportedAccount(Scenario& s, int index) = 0;
};

// Accepts every imported account as it stands, as if OK were pressed at once.
class ConfirmEveryAccount : public AccountImportHook {
public:
    bool confirmImportedAccount(Scenario& s, int index) override;
};

} // namespace ovalune
