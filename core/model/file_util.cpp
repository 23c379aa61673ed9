#include "core/model/file_util.h"

#include "core/interaction/prompt.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovalune {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr const char* kTempMark = ".saving-";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openForReading(const std::filesystem::path& file, ReadStatus& status) {
    return FilePtr(openRegularFile(file, status));
}

// The file a save really replaces: a symlink is followed to its final target, so the link survives.
std::filesystem::path followLinks(const std::filesystem::path& file) {
    std::filesystem::path p = file;
    std::error_code ec;
    // More hops than any system allows means a loop; the rename then fails as it would have.
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(p, ec); ++hop) {
        const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec)
            break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

// The umask without changing it: umask() itself would race with other threads creating files.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

// Unique per process and call, so two saves never share a temporary file.
unsigned nextSerial() {
    static std::atomic<unsigned> counter{0};
    return counter++;
}

// A file name's longest length on the systems the program runs on.
constexpr std::size_t kNameMax = 255;
// Room for ".saving-" and the largest PID-N: two 10-digit numbers and their dash.
constexpr std::size_t kTempSuffixRoom = 8 + 10 + 1 + 10;

// The NAME part of a temporary name: the file name, cut where the suffix would pass the limit, and never
// inside a UTF-8 character, so the leftover of a crash still reads as the file it belonged to.
std::string temporaryBase(const std::filesystem::path& target) {
    std::string base = target.filename().string();
    if (base.size() + kTempSuffixRoom <= kNameMax)
        return base;
    std::size_t cut = kNameMax - kTempSuffixRoom;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
        --cut;
    base.resize(cut);
    return base;
}

bool processGone(const std::string& pidText) {
    char* end = nullptr;
    const long pid = std::strtol(pidText.c_str(), &end, 10);
    if (end == pidText.c_str() || pid <= 0 || pid == static_cast<long>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void syncDirectory(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::filesystem::path temporaryNameFor(const std::filesystem::path& target, unsigned serial) {
    std::filesystem::path temp = target.parent_path();
    temp /= temporaryBase(target) + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(serial);
    return temp;
}

namespace {

// Removes "<prefix>PID-N" files of dead processes in `dir`; an empty prefix takes any "NAME.saving-".
void removeDeadSavesWith(const std::filesystem::path& dir, const std::string& prefix) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::size_t restAt = prefix.size();
        if (prefix.empty()) {
            const std::size_t mark = name.rfind(kTempMark);
            if (mark == std::string::npos || mark == 0)
                continue;
            restAt = mark + std::char_traits<char>::length(kTempMark);
        } else if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string rest = name.substr(restAt);
        // Only "PID-N": a name of the user's that happens to hold the mark is no temporary file.
        const std::size_t dash = rest.find('-');
        const auto digits = [](const std::string& t) {
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) ||
            !processGone(rest.substr(0, dash)))
            continue;
        std::error_code st;
        if (it->symlink_status(st).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(it->path(), st);
    }
}

} // namespace

void removeDeadSaves(const std::filesystem::path& target) {
    if (target.filename().empty())
        return;
    removeDeadSavesWith(target.has_parent_path() ? target.parent_path() : ".", temporaryBase(target) + kTempMark);
}

void removeDeadSavesIn(const std::filesystem::path& dir) { removeDeadSavesWith(dir.empty() ? "." : dir, std::string()); }

std::FILE* openRegularFile(const std::filesystem::path& file, ReadStatus& status) {
    status = ReadStatus::CannotOpen;
    struct stat st {};
    // Looked at before opening, so no device is opened at all; a name that changes in between is caught
    // on the descriptor below.
    if (::stat(file.c_str(), &st) != 0)
        return nullptr;
    if (!S_ISREG(st.st_mode)) {
        status = ReadStatus::NotAFile;
        return nullptr;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        status = S_ISREG(st.st_mode) ? ReadStatus::CannotOpen : ReadStatus::NotAFile;
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    status = ReadStatus::Ok;
    return f;
}

ReadStatus readFileBytesStatus(const std::filesystem::path& file, std::vector<uint8_t>& out, std::size_t maxBytes) {
    out.clear();
    ReadStatus status = ReadStatus::CannotOpen;
    FilePtr f = openForReading(file, status);
    if (!f)
        return status;
    out.assign(maxBytes, 0);
    std::size_t got = 0;
    while (got < maxBytes) {
        const std::size_t n = std::fread(out.data() + got, 1, maxBytes - got, f.get());
        got += n;
        if (n == 0)
            break;
    }
    out.resize(got);
    if (std::ferror(f.get())) {
        out.clear();
        return ReadStatus::CannotOpen;
    }
    return ReadStatus::Ok;
}

bool readFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::size_t maxBytes) {
    return readFileBytesStatus(file, out, maxBytes) == ReadStatus::Ok;
}

ReadStatus readFileCapped(const std::filesystem::path& file, std::string& out, std::size_t maxBytes) {
    out.clear();
    ReadStatus status = ReadStatus::CannotOpen;
    FilePtr f = openForReading(file, status);
    if (!f)
        return status;
    char buf[kChunk];
    // One byte past the cap is enough to know the file is too large.
    while (out.size() <= maxBytes) {
        const std::size_t want = std::min(sizeof buf, maxBytes + 1 - out.size());
        const std::size_t n = std::fread(buf, 1, want, f.get());
        out.append(buf, n);
        if (n < want)
            break;
    }
    if (std::ferror(f.get())) {
        out.clear();
        return ReadStatus::CannotOpen;
    }
    if (out.size() > maxBytes) {
        out.clear();
        return ReadStatus::TooLarge;
    }
    return ReadStatus::Ok;
}

std::string fileTooLargeText(const std::filesystem::path& file) { return file.string() + " is too large to be read."; }

std::string notAFileText(const std::filesystem::path& file) {
    return file.string() + " is not a file that can be read.";
}

std::string readRefusalText(ReadStatus status, const std::filesystem::path& file, const std::string& cannotOpen) {
    switch (status) {
    case ReadStatus::TooLarge: return fileTooLargeText(file);
    case ReadStatus::NotAFile: return notAFileText(file);
    case ReadStatus::Ok:
    case ReadStatus::CannotOpen: break;
    }
    return cannotOpen;
}

std::string writeFailureText(const std::filesystem::path& file, int error) {
    if (error == 0)
        return "Cannot write " + file.string() + ".";
    return "Cannot write " + file.string() + ": " + std::generic_category().message(error) + ".";
}

// ---- AtomicFile ----

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const std::filesystem::path& target) {
    discard();
    failed_ = false;
    error_ = 0;
    given_ = target;
    if (target.empty())
        return false;
    std::error_code ec;
    target_ = followLinks(target);
    if (std::filesystem::is_directory(target_, ec)) {
        error_ = EISDIR;
        return false;
    }
    // A device or a pipe at the name is no file of ours: renamed over, /dev/null would be gone.
    const std::filesystem::file_status st = std::filesystem::status(target_, ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        error_ = EINVAL;
        return false;
    }
    temp_ = temporaryNameFor(target_, nextSerial());
    // Readable by the owner only until commit() gives it the final mode: a private file's content is
    // never exposed through a more open temporary copy.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = errno;
        temp_.clear();
        return false;
    }
    return true;
}

bool AtomicFile::flushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            failed_ = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return !failed_;
}

void AtomicFile::write(std::string_view data) {
    if (fd_ < 0 || failed_)
        return;
    buffer_.append(data);
    if (buffer_.size() >= kChunk)
        flushBuffer();
}

bool AtomicFile::commit() {
    if (fd_ < 0)
        return false;
    if (!flushBuffer()) {
        discard();
        return false;
    }
    struct stat old {};
    mode_t mode = 0666 & ~currentUmask();
    if (::stat(target_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
        // The group of a shared file is kept where the owner may; failing that the new file has ours.
        if (old.st_gid != ::getegid() && ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        }
    }
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
        error_ = errno;
        discard();
        return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        discard();
        return false;
    }
    temp_.clear();
    syncDirectory(target_);
    removeDeadSaves(target_);
    return true;
}

void AtomicFile::discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

namespace {
bool saveWhole(const std::filesystem::path& file, std::string_view data, int* error) {
    AtomicFile f;
    bool ok = f.open(file);
    if (ok) {
        f.write(data);
        ok = f.commit();
    }
    if (error)
        *error = ok ? 0 : f.error();
    return ok;
}
} // namespace

bool writeFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, int* error) {
    return saveWhole(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool writeTextAtomically(const std::filesystem::path& file, const std::string& text, int* error) {
    return saveWhole(file, text, error);
}

// ---- WorkFile ----

namespace {

// The stream's write function: the system's error number of a failed write is kept for the message,
// where stdio would keep only a flag.
struct WorkFileCookie {
    int fd = -1;
    int* error = nullptr;
};

ssize_t workFileWrite(void* cookie, const char* data, std::size_t size) {
    auto* c = static_cast<WorkFileCookie*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(c->fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *c->error = n < 0 ? errno : ENOSPC;
            // Nothing of a failed buffer counts as written: the stream then sets its error flag.
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int workFileClose(void* cookie) {
    auto* c = static_cast<WorkFileCookie*>(cookie);
    const int closed = ::close(c->fd);
    if (closed != 0 && *c->error == 0)
        *c->error = errno;
    delete c;
    return closed;
}

} // namespace

WorkFile::~WorkFile() { discard(); }

bool WorkFile::open(const std::filesystem::path& target) {
    discard();
    error_ = 0;
    target_ = target;
    if (target.filename().empty()) {
        error_ = EISDIR;
        return false;
    }
    temp_ = temporaryNameFor(target, nextSerial());
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = errno;
        temp_.clear();
        return false;
    }
    auto* cookie = new WorkFileCookie{fd, &error_};
    file_ = ::fopencookie(cookie, "w", cookie_io_functions_t{nullptr, workFileWrite, nullptr, workFileClose});
    if (!file_) {
        error_ = errno;
        delete cookie;
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    // A run writes tens of thousands of short lines: a larger buffer saves most of the system calls.
    std::setvbuf(file_, nullptr, _IOFBF, kChunk);
    return true;
}

void WorkFile::write(std::string_view text) {
    if (file_ && !text.empty())
        std::fwrite(text.data(), 1, text.size(), file_);
}

bool WorkFile::commit() {
    if (!file_)
        return false;
    const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    // The old file goes first: renamed over, a file that held data makes the file system write the new
    // one out at once, which costs more than the whole page. Unlinking a planted link removes the link.
    if (written && closed)
        ::unlink(target_.c_str());
    if (!written || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        if (error_ == 0)
            error_ = (written && closed) ? errno : EIO;
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void WorkFile::discard() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool finishWorkFile(WorkFile& file, Prompt& prompt) {
    if (!file.isOpen() || file.commit())
        return true;
    prompt.message(writeFailureText(file.target(), file.error()), "FILE ERROR", Icon::Error);
    return false;
}

bool writeWorkFile(const std::filesystem::path& file, std::string_view text, int& error) {
    removeDeadSaves(file);
    WorkFile f;
    if (!f.open(file)) {
        error = f.error();
        return false;
    }
    f.write(text);
    const bool ok = f.commit();
    error = f.error();
    return ok;
}

bool canOpenForWriting(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    return static_cast<bool>(out);
}

ReadStatus readTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, std::size_t maxLines,
                         std::size_t maxChars, std::size_t maxBytes) {
    ReadStatus status = ReadStatus::CannotOpen;
    FilePtr f = openForReading(file, status);
    if (!f)
        return status;
    lines.clear();
    std::string line;
    bool inLine = false; // bytes of a line not yet ended have been seen
    std::size_t total = 0;
    char buf[kChunk];
    while (lines.size() < maxLines) {
        // Read no further than one byte past the cap.
        const std::size_t want = std::min(sizeof buf, maxBytes + 1 - total);
        const std::size_t n = std::fread(buf, 1, want, f.get());
        for (std::size_t i = 0; i < n && lines.size() < maxLines; ++i) {
            if (total + i >= maxBytes) {
                lines.clear();
                return ReadStatus::TooLarge;
            }
            const char c = buf[i];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(line);
                line.clear();
                inLine = false;
                continue;
            }
            inLine = true;
            if (line.size() < maxChars)
                line.push_back(c);
        }
        total += n;
        if (n < want)
            break;
    }
    if (std::ferror(f.get())) {
        lines.clear();
        return ReadStatus::CannotOpen;
    }
    if (inLine && lines.size() < maxLines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return ReadStatus::Ok;
}

bool readTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, std::size_t maxLines,
                   std::size_t maxChars) {
    return readTextLines(file, lines, maxLines, maxChars, kTextReadCap) == ReadStatus::Ok;
}

} // namespace ovalune
