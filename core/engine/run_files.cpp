#include "core/engine/run_files.h"

#include "core/interaction/prompt.h"
#include "core/text/format.h"

#include <ostream>

namespace ovalune {

namespace {
// The item lines' shared form: "%5.1f\t%s\t...%13.2f\n".
void itemLine(WorkFile& f, float age, std::string_view name, const int* code, float amount) {
    if (!f.isOpen())
        return;
    std::string line;
    line.reserve(64);
    appendFixed(line, static_cast<double>(age), 1, 5);
    line.push_back('\t');
    line.append(name);
    line.push_back('\t');
    if (code) {
        line.append(std::to_string(*code));
        line.push_back('\t');
    }
    appendFixed(line, static_cast<double>(amount), 2, 13);
    line.push_back('\n');
    f.write(line);
}
} // namespace

RunFiles::~RunFiles() = default;

void RunFiles::put(WorkFile& f, std::string_view text) { f.write(text); }

bool RunFiles::openSchedule(const std::filesystem::path& path) { return schedule_.open(path); }

bool RunFiles::openResultsFile(const std::filesystem::path& path) {
    closeSchedule();
    // A file the user may not write stays refused, as when it was written in place.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !canOpenForWriting(path))
        return false;
    return results_.open(path);
}

void RunFiles::scheduleWrite(std::string_view text) {
    if (schedule_stream_)
        schedule_stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
    else if (results_.isOpen())
        results_.write(text);
    else
        put(schedule_, text);
}

void RunFiles::closeSchedule() {
    if (schedule_stream_)
        schedule_stream_->flush();
    schedule_stream_ = nullptr;
    schedule_.discard();
    results_.discard();
}

bool RunFiles::commitSchedule(Prompt& prompt) {
    bool ok = finishWorkFile(schedule_, prompt);
    if (results_.isOpen() && !results_.commit()) {
        prompt.message(writeFailureText(results_.target(), results_.error()), "FILE ERROR", Icon::Error);
        ok = false;
    }
    closeSchedule();
    return ok;
}

bool RunFiles::emptySchedule(Prompt& prompt) {
    results_.discard();
    return commitSchedule(prompt);
}

void RunFiles::openItemFiles(const std::filesystem::path& workdir, Prompt& prompt) {
    // Once a run: what a run killed half-way left behind goes before this one writes.
    removeDeadSavesIn(workdir);
    if (!big_.open(workdir / kBigFile))
        prompt.message("Cannot open temporary print file -- bigfile.tmp", "FILE ERROR", Icon::Error);
    if (!out_.open(workdir / kOutFile))
        prompt.message("Cannot open temporary print file -- iofile.tmp", "FILE ERROR", Icon::Error);
    if (!in_.open(workdir / kInFile))
        prompt.message("Cannot open temporary print file -- infile.tmp", "FILE ERROR", Icon::Error);
}

void RunFiles::bigItem(float age, std::string_view name, int code, float amount) {
    itemLine(big_, age, name, &code, amount);
}
void RunFiles::inItem(float age, std::string_view name, float amount) { itemLine(in_, age, name, nullptr, amount); }
void RunFiles::outItem(float age, std::string_view name, float amount) {
    itemLine(out_, age, name, nullptr, amount);
}
void RunFiles::inWrite(std::string_view text) { put(in_, text); }

bool RunFiles::finishItemFiles(Prompt& prompt) {
    put(big_, kItemTerminator);
    put(in_, kItemTerminator);
    put(out_, kItemTerminator);
    // Each is told on its own: the message names the file.
    const bool big = finishWorkFile(big_, prompt);
    const bool in = finishWorkFile(in_, prompt);
    const bool out = finishWorkFile(out_, prompt);
    return big && in && out;
}

bool RunFiles::openPlot(const std::filesystem::path& workdir) { return plot_.open(workdir / kPlotFile); }
void RunFiles::plotWrite(std::string_view text) { put(plot_, text); }
void RunFiles::closePlot() { plot_.discard(); }
bool RunFiles::commitPlot(Prompt& prompt) { return finishWorkFile(plot_, prompt); }

} // namespace ovalune
