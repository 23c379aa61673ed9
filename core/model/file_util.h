#pragma once
// Small file helpers shared by the readers and writers of the core.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ovalune {

class Prompt;

// NotAFile: the name is a directory, a pipe, a device or a socket. Only regular files are read: a pipe
// nobody writes would hold the program forever, and a device may never end.
enum class ReadStatus { Ok, CannotOpen, TooLarge, NotAFile };

// Opens a file for reading only when it is a regular file (a link is followed to one). The check is made
// on the open descriptor, and the open itself never waits: a pipe is opened without blocking, seen for
// what it is and closed. Null with `status` saying why otherwise.
std::FILE* openRegularFile(const std::filesystem::path& file, ReadStatus& status);

// Reads at most maxBytes from the start of a file. False when it cannot be opened or is not a regular file.
bool readFileBytes(const std::filesystem::path& file, std::vector<uint8_t>& out, std::size_t maxBytes);
ReadStatus readFileBytesStatus(const std::filesystem::path& file, std::vector<uint8_t>& out, std::size_t maxBytes);

// Reads a whole file that must not exceed maxBytes. Never reads more than maxBytes + 1 bytes, so a
// huge file is refused at once; `out` is then left empty.
ReadStatus readFileCapped(const std::filesystem::path& file, std::string& out, std::size_t maxBytes);

// "NAME is too large to be read." — the refusal of a reader whose input passed its cap.
std::string fileTooLargeText(const std::filesystem::path& file);
// "NAME is not a file that can be read." — the refusal of a directory, pipe or device given as input.
std::string notAFileText(const std::filesystem::path& file);
// The refusal of a reader for a status other than Ok: the two above, or `cannotOpen` for CannotOpen.
std::string readRefusalText(ReadStatus status, const std::filesystem::path& file, const std::string& cannotOpen);
// "Cannot write NAME: REASON." — a write, flush or close that failed (a full disk, a quota).
std::string writeFailureText(const std::filesystem::path& file, int error);

// The name a save writes before renaming it over `target`: "NAME.saving-PID-N" in the same directory. A
// name near the system's limit of 255 bytes is shortened in its NAME part, never in PID-N, so every
// name that can be saved at all can be saved through its temporary file.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target, unsigned serial);
// Removes the temporary files "NAME.saving-PID-N" of saves of `target` whose process is gone (it was
// killed before renaming them). Those of a live process are left alone: it may be saving right now.
void removeDeadSaves(const std::filesystem::path& target);
// The same for every file of a folder: the working folder, once per run or build, rather than once for
// each of its many page files.
void removeDeadSavesIn(const std::filesystem::path& dir);

// An output file that appears only when it is complete. The content goes to a temporary file
// "NAME.saving-PID-N" beside the real target (a symlink is followed, so the link stays a link and its
// target gets the content), and commit() renames it over the target. Only a regular file is replaced:
// a link to a device or a pipe is refused, never renamed over. Until then the previous file is
// untouched; a file never committed is removed. The new file keeps the permission bits of the file it
// replaces (a new one gets 0666 less the umask) and is flushed to disk before and after the rename.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. False when it cannot be created (the target is left alone).
    bool open(const std::filesystem::path& target);
    bool isOpen() const { return fd_ >= 0; }
    // Buffered; a failed write is remembered and makes commit() fail.
    void write(std::string_view data);
    // Puts the file in place. False (and the previous file untouched) when any step failed.
    bool commit();
    // Drops the temporary file.
    void discard();
    // The system's error number of the step that failed last (0 when none did).
    int error() const { return error_; }
    // The name open() was given.
    const std::filesystem::path& target() const { return given_; }

private:
    bool flushBuffer();

    std::filesystem::path given_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string buffer_;
    bool failed_ = false;
    int error_ = 0;
};

// A working file another part of the program reads back: item, page, plot, print and calculator files.
// It is written under a temporary name beside the target and renamed over it when complete, so a link
// planted at the name is replaced, never followed, and a reader never meets half a file. commit() checks
// every write (the stream's error flag is sticky), the flush and the close. No sync to disk: these files
// are made again by the next run. The leftovers of a writer that was killed are cleared by the run or
// build that comes next (removeDeadSavesIn), not at every file.
class WorkFile {
public:
    WorkFile() = default;
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Creates the temporary file. False (error() says why) when it cannot be.
    bool open(const std::filesystem::path& target);
    bool isOpen() const { return file_ != nullptr; }
    std::FILE* stream() const { return file_; }
    void write(std::string_view text);
    // Puts the file in place. False when any write, the flush, the close or the rename failed; the
    // temporary file is then removed and the target left as it was.
    bool commit();
    // Drops the temporary file; the target is left as it was.
    void discard();
    int error() const { return error_; }
    const std::filesystem::path& target() const { return target_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    int error_ = 0;
};

// Finishes a work file; false after telling the user ("FILE ERROR", naming the file and the reason) when
// it could not be written whole. A file that is not open is no failure.
bool finishWorkFile(WorkFile& file, Prompt& prompt);

// Writes a whole working file through a WorkFile. False with the system's error number in `error`.
bool writeWorkFile(const std::filesystem::path& file, std::string_view text, int& error);

// Writes the whole content through an AtomicFile, so a failed or interrupted save never leaves the
// previous file damaged.
// `error`, when given, receives the system's error number of a failure.
bool writeFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, int* error = nullptr);
bool writeTextAtomically(const std::filesystem::path& file, const std::string& text, int* error = nullptr);

// True when the existing file can be opened for writing (nothing is changed).
bool canOpenForWriting(const std::filesystem::path& file);

// Reads up to maxLines text lines without their line ends; a line longer than maxChars is cut there
// and the rest of it skipped. Reads at most maxBytes of the file: TooLarge when the lines wanted go on
// past that, CannotOpen when the file cannot be opened.
ReadStatus readTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, std::size_t maxLines,
                         std::size_t maxChars, std::size_t maxBytes);
// The same with a cap of kTextReadCap; false when the file cannot be opened or is too large.
inline constexpr std::size_t kTextReadCap = std::size_t{64} << 20;
bool readTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, std::size_t maxLines,
                   std::size_t maxChars);

} // namespace ovalune
