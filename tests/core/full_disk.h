#pragma once
// A full disk for a test, for real where the machine allows it: a child process gets a private mount
// namespace with a 64 KiB tmpfs on the folder, filled to the last byte. Where mount namespaces are not
// permitted (an unprivileged CI runner), the child runs with a file size limit of 0 instead, so every
// write to a regular file fails as the kernel's own refusal (EFBIG), through the same code paths.
// Either way the test says which ran.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ovalune::test {

enum class FullDisk { Tmpfs, FileSizeLimit };

inline const char* describe(FullDisk how) {
    return how == FullDisk::Tmpfs ? "full disk: a 64 KiB tmpfs filled to the last byte, in a private mount namespace"
                                  : "full disk: no private mount namespace here (not permitted, or "
                                    "OVALUNE_TEST_NO_TMPFS set), so the writes are refused by a file size limit of 0 "
                                    "(EFBIG) instead";
}

struct ChildResult {
    bool finished = false; // false: killed after the time allowed (it hung)
    int code = -1;
    std::string text;
};

// Runs `fn` in a child process and gives back its code and text. `prepare` runs in the child first; when
// it fails the code is 125. A child still running after `seconds` is killed.
inline ChildResult inChild(const std::function<bool()>& prepare, const std::function<std::pair<int, std::string>()>& fn,
                           int seconds = 60) {
    ChildResult r;
    int fds[2];
    if (::pipe(fds) != 0)
        return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own, so a command it started that hangs goes down with it.
        ::setpgid(0, 0);
        ::close(fds[0]);
        std::pair<int, std::string> out{125, "could not prepare the child"};
        if (!prepare || prepare())
            out = fn();
        const std::string msg = std::to_string(out.first) + "\n" + out.second;
        for (std::size_t done = 0; done < msg.size();) {
            const ssize_t n = ::write(fds[1], msg.data() + done, msg.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::setpgid(pid, pid);
    ::close(fds[1]);
    std::string got;
    bool timedOut = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, seconds * 1000);
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (timedOut)
        return r;
    r.finished = true;
    const std::size_t nl = got.find('\n');
    r.code = std::atoi(got.substr(0, nl).c_str());
    r.text = nl == std::string::npos ? std::string() : got.substr(nl + 1);
    return r;
}

// Mounts a 64 KiB tmpfs on `dir` in this (child) process' own mount namespace and fills it.
inline bool mountFullTmpfs(const std::filesystem::path& dir) {
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Nothing mounted here may reach the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        return false;
    const int fd = ::open((dir / "fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
    return true;
}

// Every later write of this (child) process to a regular file fails with EFBIG.
inline bool refuseFileWrites() {
    std::signal(SIGXFSZ, SIG_IGN); // inherited across exec: the command run from the child ignores it too
    rlimit none{0, 0};
    return ::setrlimit(RLIMIT_FSIZE, &none) == 0;
}

// Which full disk this machine allows; probed once.
inline FullDisk fullDiskHere() {
    static const FullDisk how = [] {
        // Set to try the fallback where mount namespaces are allowed.
        if (std::getenv("OVALUNE_TEST_NO_TMPFS"))
            return FullDisk::FileSizeLimit;
        const std::filesystem::path probe =
            std::filesystem::temp_directory_path() / ("ovalune_tmpfs_probe_" + std::to_string(::getpid()));
        std::filesystem::create_directories(probe);
        const ChildResult r = inChild([&] { return mountFullTmpfs(probe); }, [] { return std::make_pair(0, std::string()); });
        std::filesystem::remove_all(probe);
        return r.finished && r.code == 0 ? FullDisk::Tmpfs : FullDisk::FileSizeLimit;
    }();
    return how;
}

// Makes `dir` full in the calling child process, the way this machine allows.
inline bool makeFull(const std::filesystem::path& dir) {
    return fullDiskHere() == FullDisk::Tmpfs ? mountFullTmpfs(dir) : refuseFileWrites();
}

// The reason a write on that full disk gives.
inline const char* fullDiskReason() {
    return fullDiskHere() == FullDisk::Tmpfs ? "No space left on device" : "File too large";
}

} // namespace ovalune::test
