// Any text given as a delimited account file, through reduction, creation and update.
#include "core/model/accounts_file.h"

#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovalune;
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("ovalune_fuzz_delim_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const bool comma = size > 0 && (data[0] & 1);
    std::ofstream(dir / "in.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    RecordingPrompt prompt;
    prompt.fallback = Answer::Yes;
    ConfirmEveryAccount confirm;
    Scenario s;
    create_accounts_from(s, dir / "in.txt", comma, dir, prompt, confirm);
    if (s.accountCount() > kMaxAccounts)
        __builtin_trap();
    update_accounts_from(s, dir / "in.txt", comma, dir, prompt, confirm, {AccountSortColumn::Name, false});
    if (s.accountCount() > kMaxAccounts)
        __builtin_trap();
    return 0;
}
