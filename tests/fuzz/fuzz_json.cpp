// Any text given as the JSON form of a scenario: refused with a message or accepted, and what is
// accepted writes out and reads back to the same scenario file bytes.
#include "core/model/json_form.h"
#include "core/model/scenario_file.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovalune;
    Scenario s;
    std::string error;
    if (!scenarioFromJsonText(std::string_view(reinterpret_cast<const char*>(data), size), s, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> bytes = encodeScenarioFile(s);
    Scenario again;
    if (!scenarioFromJsonText(scenarioToJsonText(s), again, error))
        std::abort();
    if (encodeScenarioFile(again) != bytes)
        std::abort();
    return 0;
}
