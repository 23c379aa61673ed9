// accounts-import and accounts-update: the delimited-file account commands.
#include "cli/cli.h"
#include "core/model/accounts_file.h"
#include "core/model/scenario_file.h"

#include <iostream>

namespace ovalune::cli {
namespace {

bool delimiterOf(Args& a, bool& comma) {
    const bool tab = a.flag("--tab");
    const bool csv = a.flag("--csv");
    if (tab == csv) {
        std::cerr << "ovalune-cli: give exactly one of --tab or --csv\n";
        return false;
    }
    comma = csv;
    return true;
}

int accountsImport(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    bool comma = false;
    if (!delimiterOf(a, comma) || a.rest().size() != 2) {
        std::cerr << "usage: ovalune-cli accounts-import FILE OUT.ret --tab|--csv\n";
        return kExitUsage;
    }
    const std::filesystem::path file = a.rest()[0];
    const std::filesystem::path out = a.rest()[1];
    Scenario s;
    s.event_count = 0;
    ConfirmEveryAccount confirm;
    int created = 0;
    if (!create_accounts_from(s, file, comma, ctx.workdir, ctx.prompt, confirm, &created)) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            ctx.prompt.message("Cannot open " + file.string() + ".", "FILE ERROR", Icon::Error);
        return kExitFailure;
    }
    if (created == 0) {
        ctx.prompt.message("Found 0 accounts in the file " + file.string() +
                               ".\nPlease make sure this is the correct delimited file type.",
                           "Possible incorrect file type.", Icon::Warning);
        return kExitFailure;
    }
    s.recompute_summary();
    s.scenarioPath = out.string();
    if (!write_scenario(s, ctx.prompt))
        return kExitFailure;
    std::cout << "Created " << created << " accounts in " << out.string() << "\n";
    return kExitOk;
}

int accountsUpdate(Context& ctx, const std::vector<std::string>& args) {
    Args a(args);
    bool comma = false;
    if (!delimiterOf(a, comma) || a.rest().size() != 2) {
        std::cerr << "usage: ovalune-cli accounts-update SCENARIO FILE --tab|--csv\n";
        return kExitUsage;
    }
    const std::filesystem::path scenario = a.rest()[0];
    const std::filesystem::path file = a.rest()[1];
    Scenario s;
    if (!loadScenario(ctx, scenario.string(), s))
        return kExitFailure;
    std::error_code ec;
    ConfirmEveryAccount confirm;
    if (!update_accounts_from(s, file, comma, ctx.workdir, ctx.prompt, confirm, {})) {
        if (!std::filesystem::exists(file, ec))
            ctx.prompt.message("Cannot open " + file.string() + ".", "FILE ERROR", Icon::Error);
        return kExitFailure;
    }
    s.recompute_summary();
    if (!write_scenario(s, ctx.prompt))
        return kExitFailure;
    std::cout << "Updated the accounts of " << scenario.string() << "\n";
    return kExitOk;
}

const bool reg1 = registerCommand({"accounts-import",
                                   "accounts-import FILE OUT.ret --tab|--csv   create a scenario's accounts from a "
                                   "delimited file",
                                   accountsImport});
const bool reg2 = registerCommand({"accounts-update",
                                   "accounts-update SCENARIO FILE --tab|--csv  update account amounts from a "
                                   "delimited file",
                                   accountsUpdate});

} // namespace
} // namespace ovalune::cli
