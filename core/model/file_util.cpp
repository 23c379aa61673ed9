#include "core/model/file_util.h"

#include <cstdio>
#include <fstream>
#include <atomic>

#include <unistd.h>

namespace ovalune {

bool readFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::size_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    out.assign(maxBytes, 0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(maxBytes));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

bool writeFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    if (file.empty())
        return false;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return false;
    std::filesystem::path tmp = file;
    // Unique per process and call, so two saves never share a temporary file.
    static std::atomic<unsigned> counter{0};
    tmp += ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool writeTextAtomically(const std::filesystem::path& file, const std::string& text) {
    return writeFileAtomically(file, std::vector<uint8_t>(text.begin(), text.end()));
}

bool canOpenForWriting(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    return static_cast<bool>(out);
}

bool readTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, std::size_t maxLines,
                   std::size_t maxChars) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    lines.clear();
    std::string line;
    while (lines.size() < maxLines) {
        line.clear();
        int c;
        bool any = false;
        while ((c = in.get()) != EOF) {
            any = true;
            if (c == '\n')
                break;
            if (line.size() < maxChars)
                line.push_back(static_cast<char>(c));
        }
        if (!any)
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (c == EOF)
            break;
    }
    return true;
}

} // namespace ovalune
