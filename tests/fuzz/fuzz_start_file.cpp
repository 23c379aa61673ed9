// Any text given as the start file.
#include "core/model/scenario_file.h"

#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ovalune;
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("ovalune_fuzz_start_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    std::ofstream(dir / "finance.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    StartFile sf;
    read_start_file(sf, dir);
    const auto name = workingCopyPath(sf, dir).filename().string();
    if (name.size() != std::string("temp01.ret").size())
        __builtin_trap();
    write_start_file(sf, sf.startup_name, 0, dir);
    return 0;
}
