// Any bytes given as a scenario file: the reader must not crash, and what it accepts must write
// out and read back to the same bytes.
#include "core/model/scenario_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovalune;
    RecordingPrompt prompt;
    Scenario s;
    if (!decodeScenarioFile(std::span(data, size), "fuzz.ret", s, prompt))
        return 0;
    const std::vector<uint8_t> once = encodeScenarioFile(s);
    Scenario again;
    if (!decodeScenarioFile(once, "fuzz.ret", again, prompt))
        std::abort();
    if (encodeScenarioFile(again) != once)
        std::abort();
    return 0;
}
