#include "core/model/scenario_file.h"

#include "core/model/preferences.h"

#include "core/model/file_util.h"
#include "core/model/record_codec.h"
#include "core/model/scenario_check.h"

#include <cstdio>
#include <cstring>

namespace ovalune {
namespace {

constexpr const char* kInvalidFileText = " doesn't seem to be a valid K&V Ovalune file.";
constexpr const char* kWorkingCopyFallback = "tmp01.ret";

// A reader that hands out successive blocks and says how many bytes each one really got.
class BlockReader {
public:
    explicit BlockReader(std::span<const uint8_t> b) : bytes_(b) {}
    // Copies up to out.size() bytes into `out` (leaving the rest of it as it was); returns the count.
    std::size_t read(std::span<uint8_t> out) {
        const std::size_t n = std::min(out.size(), bytes_.size() - pos_);
        // An empty file has no bytes at all to copy from (its data pointer may be null).
        if (n > 0)
            std::memcpy(out.data(), bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Reads one block over the record's current value, so a short block keeps what the record held
// for the bytes it lacks, exactly as reading into the record in place would.
template <typename Record, std::size_t Size>
std::size_t readOver(BlockReader& in, Record& r, void (*encode)(const Record&, std::span<uint8_t>),
                     void (*decode)(std::span<const uint8_t>, Record&)) {
    std::array<uint8_t, Size> buf{};
    encode(r, buf);
    const std::size_t got = in.read(buf);
    decode(buf, r);
    return got;
}

void refillSlots(Scenario& s) {
    for (int i = 0; i < kMaxAccounts; ++i) {
        s.accounts.records[i].slot = static_cast<int16_t>(i);
        s.distribution.penalty_rate[i] = s.header.default_penalty_rate;
        s.distribution.penalty_age[i] = s.header.default_penalty_age;
        s.distribution.in_asset_allocation[i] = 0;
    }
}

bool rateOutOfRange(float r) { return !(r >= -50.0f && r <= 100.0f); }

void checkGroupRates(GroupTable& g) {
    for (int i = 0; i < kMaxGroups; ++i) {
        if (rateOutOfRange(g.group_min_rate[i]))
            g.group_min_rate[i] = 0;
        if (rateOutOfRange(g.group_max_rate[i]))
            g.group_max_rate[i] = 0;
        if (g.group_min_rate[i] > g.group_max_rate[i])
            g.group_min_rate[i] = g.group_max_rate[i] = 0;
    }
}

void encodeFirstBlocks(const Scenario& s, std::vector<uint8_t>& out, int n) {
    out.resize(workingCopyBytes(n));
    ScenarioHeader h = s.header;
    h.event_count = static_cast<int16_t>(n);
    encodeHeader(h, std::span(out).subspan(0, kHeaderBytes));
    for (int i = 0; i < n; ++i)
        encodeEvent(s.events[i], std::span(out).subspan(kHeaderBytes + kEventBytes * i, kEventBytes));
    encodeAccountTable(s.accounts, std::span(out).subspan(kHeaderBytes + kEventBytes * n, kAccountTableBytes));
}

} // namespace

std::vector<uint8_t> encodeWorkingCopy(const Scenario& s) {
    std::vector<uint8_t> out;
    encodeFirstBlocks(s, out, s.eventCount());
    return out;
}

std::vector<uint8_t> encodeScenarioFile(const Scenario& s) {
    const int n = s.eventCount();
    std::vector<uint8_t> out;
    encodeFirstBlocks(s, out, n);
    out.resize(scenarioFileBytes(n));
    std::size_t off = workingCopyBytes(n);
    auto next = [&](std::size_t size) {
        auto span = std::span(out).subspan(off, size);
        off += size;
        return span;
    };
    encodeGroupTable(s.groups, next(kGroupTableBytes));
    encodeReportOptions(s.report_options, next(kReportOptionsBytes));
    encodeDistribution(s.distribution, next(kDistributionBytes));
    for (const FontRecord& f : s.fonts) {
        auto span = next(kFontBytes);
        std::memcpy(span.data(), f.bytes.data(), kFontBytes);
    }
    encodeLayout(s.layout, next(kLayoutBytes));
    for (const Budget& b : s.budgets)
        encodeBudget(b, next(kBudgetBytes));
    return out;
}

bool decodeScenarioFile(std::span<const uint8_t> bytes, const std::string& name, Scenario& s, Prompt& prompt) {
    // Start from an empty scenario: nothing of the one in memory may leak into the loaded file.
    s.events[0] = ScenarioEvent{};
    s.distribution = DistributionSettings{};
    s.budgets = {};
    s.event_count = 0;
    s.reset_scenario();

    auto invalid = [&] {
        prompt.message(name + kInvalidFileText, "FILE WARNING", Icon::Warning);
        s.reset_scenario();
        s.event_count = 0;
        s.scenarioPath = kWorkingCopyFallback;
        return false;
    };

    BlockReader in(bytes);
    std::array<uint8_t, kHeaderBytes> hb{};
    if (in.read(hb) < kHeaderBytes)
        return invalid();
    ScenarioHeader header;
    decodeHeader(hb, header);
    // The count decides how many records follow; a count outside the table is not a scenario.
    if (header.event_count < 0 || header.event_count > kMaxEvents)
        return invalid();
    s.header = header;
    for (int i = 0; i < header.event_count; ++i) {
        std::array<uint8_t, kEventBytes> eb{};
        if (in.read(eb) < kEventBytes)
            return invalid();
        decodeEvent(eb, s.events[i]);
    }
    {
        std::array<uint8_t, kAccountTableBytes> ab{};
        if (in.read(ab) < kAccountTableBytes)
            return invalid();
        decodeAccountTable(ab, s.accounts);
    }
    readOver<GroupTable, kGroupTableBytes>(in, s.groups, encodeGroupTable, decodeGroupTable);
    if (readOver<ReportOptions, kReportOptionsBytes>(in, s.report_options, encodeReportOptions,
                                                     decodeReportOptions) < kReportOptionsBytes) {
        s.report_options.use_title = {0, 0, 0};
        for (auto& t : s.report_options.titles)
            t.set("");
        refillSlots(s);
    }
    if (readOver<DistributionSettings, kDistributionBytes>(in, s.distribution, encodeDistribution,
                                                           decodeDistribution) < kDistributionBytes)
        refillSlots(s);
    s.repair_slots();
    for (FontRecord& f : s.fonts)
        in.read(f.bytes);
    if (readOver<LayoutBlock, kLayoutBytes>(in, s.layout, encodeLayout, decodeLayout) < kLayoutBytes) {
        // Files from before page setup existed: one inch all round but half an inch on the right.
        s.layout.margins = {1000, 1000, 500, 1000};
        s.layout.page_setup_default = 1;
    }
    for (Budget& b : s.budgets)
        readOver<Budget, kBudgetBytes>(in, b, encodeBudget, decodeBudget);
    // Also after a budget block cut short inside its first budget: a name left empty there would be
    // saved empty and come back as "Budget 1" the next time, so the file would not read back as saved.
    for (int b = 0; b < kMaxBudgets; ++b)
        if (s.budgets[b].name.empty())
            s.budgets[b].name.set("Budget " + std::to_string(b + 1));

    checkGroupRates(s.groups);
    s.event_count = header.event_count;
    s.scenarioPath = name;
    s.scenarioModified = false;
    s.resultsStale = true;
    return true;
}

bool readScenarioFileBytes(const std::filesystem::path& name, std::vector<uint8_t>& bytes, ReadStatus* status) {
    // Bytes past the largest scenario have always been ignored; a file many times that size is no
    // scenario at all (a device such as /dev/zero never ends).
    constexpr std::size_t kScenarioFileCap = std::size_t{1} << 20;
    std::string raw;
    const ReadStatus read = readFileCapped(name, raw, kScenarioFileCap);
    if (status)
        *status = read;
    bytes.clear();
    if (read == ReadStatus::CannotOpen || read == ReadStatus::NotAFile)
        return false;
    const std::size_t used = std::min(raw.size(), scenarioFileBytes(kMaxEvents));
    bytes.assign(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

bool acceptScenarioFile(std::span<const uint8_t> bytes, const std::string& name, Scenario& s, Prompt& prompt) {
    if (!decodeScenarioFile(bytes, name, s, prompt))
        return false;
    const MaybeRefusal refusal = checkScenarioValues(s);
    if (!refusal)
        return true;
    // No value can stand in for a lost amount or rate, so the file is refused whole, as a damaged one.
    prompt.message(name + kInvalidFileText, "FILE WARNING", Icon::Warning);
    showRefusal(*refusal, prompt);
    s.reset_scenario();
    s.event_count = 0;
    s.scenarioPath = kWorkingCopyFallback;
    return false;
}

bool read_scenario(Scenario& s, const std::filesystem::path& name, Prompt& prompt) {
    removeDeadSaves(name);
    std::vector<uint8_t> bytes;
    ReadStatus status = ReadStatus::CannotOpen;
    if (!readScenarioFileBytes(name, bytes, &status)) {
        // A file that cannot be opened is told by the caller, which knows how the name was chosen.
        if (status == ReadStatus::NotAFile)
            prompt.message(notAFileText(name), "FILE ERROR", Icon::Error);
        return false;
    }
    return acceptScenarioFile(bytes, name.string(), s, prompt);
}

namespace {

// The one gate for what is stored: a file the readers would refuse must never replace the user's file,
// so the writers refuse it with the same message, and the old file stays as it was.
bool readableOrSaid(const Scenario& s, Prompt& prompt) {
    const MaybeRefusal refusal = checkScenarioValues(s);
    if (refusal)
        showRefusal(*refusal, prompt);
    return !refusal;
}

} // namespace

bool write_scenario(Scenario& s, Prompt& prompt) {
    s.header.event_count = static_cast<int16_t>(s.eventCount());
    if (!readableOrSaid(s, prompt))
        return false;
    AtomicFile out;
    if (!out.open(s.scenarioPath)) {
        prompt.message("Cannot open file!", "FILE ERROR", Icon::Error);
        return false;
    }
    const std::vector<uint8_t> bytes = encodeScenarioFile(s);
    out.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Opened but not written whole (a full disk): the previous file is untouched, and the user hears why.
    if (!out.commit()) {
        prompt.message(writeFailureText(s.scenarioPath, out.error()), "FILE ERROR", Icon::Error);
        return false;
    }
    s.scenarioModified = false;
    return true;
}

bool save_scenario_as(Scenario& s, const std::filesystem::path& name, Prompt& prompt) {
    // Refused before the overwrite question: no answer could make such a file readable.
    if (!readableOrSaid(s, prompt))
        return false;
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) {
        if (prompt.question(name.string() + " exits - Overwrite anyway?", "FILE WARNING", Buttons::YesNo,
                            Icon::Warning) != Answer::Yes)
            return false;
        if (!canOpenForWriting(name)) {
            prompt.message("Cannot open " + name.string() + "!", "FILE ERROR", Icon::Error);
            return false;
        }
    }
    const std::string previous = s.scenarioPath;
    s.scenarioPath = name.string();
    if (!write_scenario(s, prompt)) {
        s.scenarioPath = previous;
        return false;
    }
    return true;
}

std::filesystem::path workingCopyPath(const StartFile& sf, const std::filesystem::path& workdir) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "temp%d%d.ret", sf.startCounter(), 1);
    return workdir / buf;
}

bool write_working_copy(Scenario& s, const StartFile& sf, const std::filesystem::path& workdir, Prompt& prompt) {
    const std::filesystem::path name = workingCopyPath(sf, workdir);
    std::error_code ec;
    const bool existed = std::filesystem::exists(name, ec);
    s.header.event_count = static_cast<int16_t>(s.eventCount());
    if (!readableOrSaid(s, prompt))
        return false;
    if (!writeFileAtomically(name, encodeWorkingCopy(s))) {
        if (existed)
            prompt.message("Cannot open " + name.string() + "!", "FILE ERROR", Icon::Error);
        else
            prompt.message("Cannot open temporary file!", "FILE ERROR", Icon::Error);
        return false;
    }
    s.scenarioPath = name.string();
    return true;
}

bool new_scenario(Scenario& s, const StartFile& sf, const std::filesystem::path& workdir, Prompt& prompt) {
    s.scenarioModified = false;
    s.event_count = 0;
    s.reset_scenario();
    if (!write_working_copy(s, sf, workdir, prompt))
        return false;
    s.clear_distribution_flags();
    for (int t = 1; t <= 3; ++t) {
        s.distribution.setMrdStartAge(t, 70);
        s.distribution.mrd_name[t - 1].set("IRA " + std::to_string(t));
    }
    s.resultsStale = true;
    return true;
}

Answer ask_to_save(Scenario& s, Prompt& prompt) {
    if (!s.scenarioModified)
        return Answer::Yes;
    const Answer a = prompt.question("Do you wish to save the file " + s.scenarioPath + "?",
                                     "K&V Ovalune -- Pro", Buttons::YesNoCancel);
    // A file that could not be written keeps the program open, so that the changes are not lost.
    if (a == Answer::Yes && !write_scenario(s, prompt))
        return Answer::Cancel;
    return a;
}

namespace {

// A whole path as the system allows it (PATH_MAX with its terminator): a longer line was never written.
constexpr std::size_t kStartLineMax = 4095;
// Eight such lines are all the file holds; the rest of the cap is margin.
constexpr std::size_t kStartFileCap = 64 * 1024;

// The name as a line of the file; one holding a line break is left out (an empty line), as it would
// shift every line after it.
std::string startLine(const std::string& name) { return hasLineBreak(name) ? std::string() : name; }

std::string startNumbersLine(const StartFile& sf, float counter) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %1d\n", counter,
                  sf.numbers[1], sf.numbers[2], sf.numbers[3], sf.numbers[4], sf.numbers[5], sf.numbers[6],
                  sf.numbers[7], sf.flag);
    return buf;
}

} // namespace

int read_start_file(StartFile& sf, const std::filesystem::path& workdir, Prompt* prompt) {
    const std::filesystem::path file = workdir / "finance.dat";
    std::vector<std::string> lines;
    removeDeadSaves(file);
    const ReadStatus read = readTextLines(file, lines, 8, kStartLineMax, kStartFileCap);
    if ((read == ReadStatus::TooLarge || read == ReadStatus::NotAFile) && prompt)
        prompt->message(readRefusalText(read, file, std::string()), "FILE ERROR", Icon::Error);
    if (read == ReadStatus::NotAFile) {
        // A pipe, device or folder under the name is left as it is; the program starts as on a first run.
        sf = StartFile{};
        return 0;
    }
    if (read != ReadStatus::Ok) {
        sf = StartFile{};
        std::string text = "\n" + startNumbersLine(sf, 1.0f);
        for (int i = 0; i < 6; ++i)
            text += "\n";
        writeTextAtomically(file, text);
        return 0;
    }
    lines.resize(8);
    sf.startup_name = lines[0];
    float n[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int flag = 0;
    std::sscanf(lines[1].c_str(), "%f %f %f %f %f %f %f %f %d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6],
                &n[7], &flag);
    for (int i = 0; i < 8; ++i)
        sf.numbers[i] = n[i];
    sf.flag = flag;
    // A counter that is not a small whole number would name a working copy outside temp01..temp81.
    if (!(sf.numbers[0] >= 0.0f && sf.numbers[0] < 9.0f))
        sf.numbers[0] = 0;
    for (int i = 0; i < 6; ++i)
        sf.recent[i] = lines[2 + i];

    std::string text = startLine(sf.startup_name) + "\n" + startNumbersLine(sf, sf.numbers[0] + 1.0f);
    for (const std::string& r : sf.recent)
        text += startLine(r) + "\n";
    writeTextAtomically(file, text);
    return 1;
}

bool write_start_file(StartFile& sf, const std::string& currentName, int seed_examples,
                      const std::filesystem::path& workdir) {
    std::string text;
    if (seed_examples == 1) {
        sf.startup_name = "EXAMPLE6.RET";
        for (int i = 0; i < 6; ++i)
            sf.recent[i] = "EXAMPLE" + std::to_string(i + 1) + ".RET";
        text = sf.startup_name + "\n" + startNumbersLine(sf, sf.numbers[0]);
        for (const std::string& r : sf.recent)
            text += r + "\n";
    } else {
        text = startLine(currentName) + "\n" + startNumbersLine(sf, sf.numbers[0]);
        for (const std::string& r : sf.recent)
            if (r.size() >= 2 && !hasLineBreak(r))
                text += r + "\n";
    }
    return writeTextAtomically(workdir / "finance.dat", text);
}

} // namespace ovalune
