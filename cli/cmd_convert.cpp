// convert IN OUT: a scenario between its stored form (.ret) and its JSON form (.json).

#include "cli/cli.h"
#include "core/model/file_util.h"
#include "core/model/json_form.h"
#include "core/model/scenario_file.h"

#include <iostream>

namespace ovalune::cli {
namespace {

// Each path's form is chosen from its extension alone, never from the file's content, and both
// paths are checked before anything is read. The input is loaded into one Scenario, which is then
// saved in the output's form. Errors go to the prompt under a caption that names the stage that
// failed.
constexpr const char* kConvertCaption = "CONVERT ERROR";

enum class Form { Unknown, Ret, Json };

// For example, "plan.ret" gives Ret, "plan.json" gives Json, and "plan.txt" gives Unknown, which
// runConvert refuses.
Form formOf(const std::filesystem::path& p) {
    const std::string e = lowerExtension(p);
    return e == ".ret" ? Form::Ret : e == ".json" ? Form::Json : Form::Unknown;
}

bool load(Context& ctx, const std::filesystem::path& in, Form form, Scenario& s) {
    if (form == Form::Json) {
        std::string error;
        if (!readScenarioJsonFile(in, s, error)) {
            ctx.prompt.message(error, "JSON ERROR", Icon::Error);
            return false;
        }
        return true;
    }
    std::vector<uint8_t> bytes;
    // The status starts as CannotOpen, so readRefusalText is always given a set value.
    ReadStatus status = ReadStatus::CannotOpen;
    if (!readScenarioFileBytes(in, bytes, &status)) {
        ctx.prompt.message(readRefusalText(status, in, "Cannot open " + in.string() + "!"), "FILE ERROR", Icon::Error);
        return false;
    }
    // An invalid file is reported by the reader itself.
    return acceptScenarioFile(bytes, in.string(), s, ctx.prompt);
}

bool save(Context& ctx, const std::filesystem::path& out, Form form, Scenario& s) {
    if (form == Form::Json) {
        std::string error;
        if (!writeScenarioJsonFile(out, s, error)) {
            ctx.prompt.message(error, "FILE ERROR", Icon::Error);
            return false;
        }
        return true;
    }
    // Converting is not a Save As: an existing output is replaced without asking, as a build step needs.
    s.scenarioPath = out.string();
    return write_scenario(s, ctx.prompt);
}

int runConvert(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::cerr << "usage: ovalune-cli convert IN OUT   (each .ret or .json)\n";
        return kExitUsage;
    }
    const std::filesystem::path in = args[0], out = args[1];
    const Form from = formOf(in), to = formOf(out);
    // Both paths are checked before loading, so a wrong output extension fails before the input is
    // read.
    for (const auto& [path, form] : {std::pair{in, from}, std::pair{out, to}})
        if (form == Form::Unknown) {
            ctx.prompt.message(path.string() + " is neither a .ret nor a .json file.", kConvertCaption,
                               Icon::Error);
            return kExitFailure;
        }
    Scenario s;
    // Because of the short-circuit, save runs only after a successful load, and nothing is written
    // when the input cannot be read.
    if (!load(ctx, in, from, s) || !save(ctx, out, to, s))
        return kExitFailure;
    return kExitOk;
}

const bool reg = registerCommand({"convert", "convert IN OUT              scenario .ret <-> .json, by extension",
                                  runConvert});

} // namespace
} // namespace ovalune::cli
