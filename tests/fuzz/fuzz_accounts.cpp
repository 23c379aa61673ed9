// Any bytes given as an accounts file.
#include "core/model/accounts_file.h"

#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovalune;
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ovalune_fuzz_acc_" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    RecordingPrompt prompt;
    Scenario s;
    if (read_accounts_file(s, file, prompt)) {
        sortAccounts(s, {AccountSortColumn::Amount, false});
        sortAccounts(s, {AccountSortColumn::Group, true});
        (void)s.account_name(s.accounts.records[0].account_id);
        s.recompute_summary();
    }
    return 0;
}
