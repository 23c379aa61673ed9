#pragma once
// Runs the built ovalune-cli and captures what it prints.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace ovalune::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `args` is appended to the command line as it stands (quote paths with spaces yourself).
inline CliResult runCli(const std::string& args, const std::filesystem::path& cwd) {
    const std::filesystem::path errFile = cwd / ".cli-stderr";
    const std::string cmd = "cd '" + cwd.string() + "' && '" OVALUNE_CLI "' " + args + " 2>'" + errFile.string() + "'";
    CliResult r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    std::filesystem::remove(errFile);
    return r;
}

} // namespace ovalune::test
