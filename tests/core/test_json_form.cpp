#include "core/model/json_form.h"
#include "core/model/record_codec.h"
#include "core/model/scenario_file.h"

#include <ctime>
#include <unistd.h>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

namespace ovalune {
namespace {

// Fills a record with random bytes through its decoder, so every field, reserved bytes included,
// holds a value no default has; random floats also bring NaNs with payloads, infinities and
// denormals with them.
template <class R, std::size_t Size>
void randomise(R& r, void (*decode)(std::span<const uint8_t>, R&), std::mt19937& g) {
    std::array<uint8_t, Size> bytes;
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(g());
    decode(bytes, r);
}

// Texts hold no bytes after their terminator in a file this program writes; the high bytes check
// the single-byte mapping.
std::string text(const char* what, int i) { return std::string(what) + " \xE9\xFF " + std::to_string(i); }

Scenario distinctiveScenario(unsigned seed, int events) {
    std::mt19937 g(seed);
    Scenario s;
    randomise<ScenarioHeader, kHeaderBytes>(s.header, decodeHeader, g);
    s.event_count = events;
    for (int i = 0; i < events; ++i) {
        randomise<ScenarioEvent, kEventBytes>(s.events[i], decodeEvent, g);
        s.events[i].description.set(text("Event", i));
    }
    randomise<AccountTable, kAccountTableBytes>(s.accounts, decodeAccountTable, g);
    for (int i = 0; i < kMaxAccounts; ++i) {
        s.accounts.records[i].name.set(text("Account", i));
        s.accounts.records[i].access_order.set(std::to_string(i % 1000));
    }
    randomise<GroupTable, kGroupTableBytes>(s.groups, decodeGroupTable, g);
    for (int i = 0; i < kMaxGroups; ++i)
        s.groups.names[i].set(text("Group", i));
    randomise<ReportOptions, kReportOptionsBytes>(s.report_options, decodeReportOptions, g);
    for (int i = 0; i < 3; ++i)
        s.report_options.titles[i].set(text("Title", i));
    randomise<DistributionSettings, kDistributionBytes>(s.distribution, decodeDistribution, g);
    for (int i = 0; i < 3; ++i)
        s.distribution.mrd_name[i].set(text("Table", i));
    for (FontRecord& f : s.fonts)
        for (uint8_t& b : f.bytes)
            b = static_cast<uint8_t>(g());
    randomise<LayoutBlock, kLayoutBytes>(s.layout, decodeLayout, g);
    for (int b = 0; b < kMaxBudgets; ++b) {
        randomise<Budget, kBudgetBytes>(s.budgets[b], decodeBudget, g);
        s.budgets[b].name.set(text("Budget", b));
        for (int i = 0; i < kBudgetItems; ++i)
            s.budgets[b].item_name[i].set(text("Item", i));
    }
    return s;
}

std::vector<uint8_t> throughJson(const Scenario& s) {
    Scenario back;
    std::string error;
    EXPECT_TRUE(scenarioFromJsonText(scenarioToJsonText(s), back, error)) << error;
    return encodeScenarioFile(back);
}

TEST(JsonForm, EveryStoredFieldSurvivesTheJsonForm) {
    // Random account counts are mostly outside 0..50, so the seeds also cover a table whose records
    // are all listed as unused; the forced counts cover a full and a partly used table.
    struct Case {
        unsigned seed;
        int events;
        int accountCount; // -1: keep the random value
    } cases[] = {{1, 0, -1}, {2, 3, 7}, {3, 150, 50}, {4, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Scenario s = distinctiveScenario(c.seed, c.events);
        if (c.accountCount >= 0)
            s.accounts.account_count = static_cast<int16_t>(c.accountCount);
        EXPECT_EQ(throughJson(s), encodeScenarioFile(s));
    }
}

TEST(JsonForm, ScenarioFileRoundTripsByteForByte) {
    // A file as this program writes it: slots distinct, group rates within what the reader keeps,
    // budgets named. Everything else is distinctive.
    Scenario s = distinctiveScenario(7, 9);
    s.accounts.account_count = 11;
    for (int i = 0; i < kMaxAccounts; ++i)
        s.accounts.records[i].slot = static_cast<int16_t>(kMaxAccounts - 1 - i);
    for (int g = 0; g < kMaxGroups; ++g) {
        s.groups.group_min_rate[g] = -2.5f + static_cast<float>(g);
        s.groups.group_max_rate[g] = 12.25f + static_cast<float>(g);
    }
    const std::vector<uint8_t> file = encodeScenarioFile(s);

    Scenario loaded;
    RecordingPrompt prompt;
    ASSERT_TRUE(decodeScenarioFile(file, "distinct.ret", loaded, prompt));
    ASSERT_TRUE(prompt.calls.empty());
    ASSERT_EQ(encodeScenarioFile(loaded), file) << "the reader changed the file it loaded";

    EXPECT_EQ(throughJson(loaded), file);
}

TEST(JsonForm, NewScenarioIsJustItsVersion) {
    EXPECT_EQ(scenarioToJson(Scenario()), ScenarioJson({{"version", kScenarioJsonVersion}}));
    Scenario s;
    s.events[0].kind = EventKind::Deposit; // a leftover the empty form must not keep
    std::string error;
    ASSERT_TRUE(scenarioFromJsonText("{}", s, error)) << error;
    EXPECT_EQ(encodeScenarioFile(s), encodeScenarioFile(Scenario()));
}

TEST(JsonForm, FloatsKeepTheirExactBits) {
    const float values[] = {0.1f,
                            1e-7f,
                            0.3f,
                            2.675f,
                            123456.789f,
                            -0.0f,
                            16777216.0f,
                            100000000.0f,
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            std::bit_cast<float>(0xFFA00001u)};
    for (float v : values) {
        SCOPED_TRACE(v);
        Scenario s;
        s.event_count = 1;
        s.events[0].kind = EventKind::Deposit;
        s.events[0].amount = v;
        Scenario back;
        std::string error;
        ASSERT_TRUE(scenarioFromJsonText(scenarioToJsonText(s), back, error)) << error;
        EXPECT_EQ(std::bit_cast<uint32_t>(back.events[0].amount), std::bit_cast<uint32_t>(v));
    }
    // The shortest text that reads back as the float, not the float's long double expansion.
    Scenario s;
    s.event_count = 1;
    s.events[0].amount = 0.1f;
    s.events[0].rate = 1e-7f;
    const std::string json = scenarioToJsonText(s);
    EXPECT_NE(json.find("\"amount\": 0.1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"rate\": 1e-07"), std::string::npos) << json;
}

TEST(JsonForm, MistakesAreRefusedWithTheirPlace) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"events": [{"kind": 2, "amout": 5}]})", R"(events[0]: unknown field "amout")"},
        {R"({"heder": {}})", R"(unknown field "heder")"},
        {R"({"accounts": {"records": [{"name": "A", "intial_rate": 4}]}})",
         R"(accounts.records[0]: unknown field "intial_rate")"},
        {R"({"budgets": [{"items": [{"item_nam": "Rent"}]}]})", R"(budgets[0].items[0]: unknown field "item_nam")"},
        {R"({"header": {"tax_rate": 15, "tax_rate": 20}})", R"(the field "tax_rate" appears twice)"},
        {R"({"events": [{"kind": 40000}]})", "events[0].kind: the value 40000 is out of range (-32768 to 32767)"},
        {R"({"events": [{"kind": 2.5}]})", "events[0].kind: expected a whole number"},
        {R"({"header": {"start_age": "thirty"}})", "header.start_age: expected a number"},
        {R"({"header": {"end_age": 1e39}})", "header.end_age: the value 1e+39 is too large for a 32-bit number"},
        {R"({"events": [{"description": "Price in €"}]})", "events[0].description: holds a character outside"},
        {R"({"accounts": {"records": [{"name": "A name far longer than thirty bytes"}]}})",
         "accounts.records[0].name: the text is longer than the 30 characters its field holds"},
        {R"({"events": [{"reserved150": "0102"}]})", "events[0].reserved150: expected 8 hex digits"},
        {R"({"groups": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]})", "groups: a scenario holds at most 10 groups"},
        {R"({"accounts": {"unused_records": [{"index": 50}]}})", "accounts.unused_records[0].index: expected an index"},
        {R"({"version": 2})", "version: this program reads version 1"},
        {R"({"events": [)", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Scenario s;
        s.header.tax_rate = 33;
        std::string error;
        EXPECT_FALSE(scenarioFromJsonText(c.json, s, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(s.header.tax_rate, 33) << "a refused form must leave the scenario as it was";
    }
}

TEST(JsonForm, LeftOutFieldsTakeWhatTheEditorsWouldStore) {
    const char* json = R"({
      "accounts": {"records": [
        {"name": "Brokerage", "kind": 2, "account_id": 3, "initial_amount": 1000, "initial_rate": 4},
        {"name": "Savings", "kind": 2, "account_id": 7, "initial_amount": 3000, "initial_rate": 6},
        {"name": "House", "kind": 0, "account_id": 5, "initial_amount": 250000, "initial_rate": 3}
      ]},
      "budgets": [{"items": [
        {"item_name": "Rent", "item_amount": 100, "item_monthly": 1},
        {"item_name": "Travel", "item_amount": 500}
      ]}]
    })";
    Scenario s;
    std::string error;
    ASSERT_TRUE(scenarioFromJsonText(json, s, error)) << error;

    // The Initial Values summary: sums and plain means per kind.
    EXPECT_EQ(s.header.investment_total, 4000.0f);
    EXPECT_EQ(s.header.investment_rate, 5.0f);
    EXPECT_EQ(s.header.asset_total, 250000.0f);
    EXPECT_EQ(s.header.asset_rate, 3.0f);
    EXPECT_EQ(s.header.retirement_rate, 0.0f); // a kind without accounts
    EXPECT_EQ(s.header.reserved_rate, 0.0f);
    // A projection's working values start from the initial ones.
    EXPECT_EQ(s.accounts.records[1].balance, 3000.0f);
    EXPECT_EQ(s.accounts.records[1].cur_rate, 6.0f);
    // The accounts editor hands out the ID after the highest one in use.
    EXPECT_EQ(s.accounts.account_count, 3);
    EXPECT_EQ(s.accounts.next_account_id, 8);
    EXPECT_EQ(s.accounts.records[2].slot, 2);
    EXPECT_EQ(s.accounts.records[3].access_order.str(), " ");
    EXPECT_EQ(s.distribution.penalty_age[0], 59.0f);
    // The budget editor: 100 a month is 1200 a year; the total is the sum of the yearly amounts.
    const Budget& b = s.budgets[0];
    EXPECT_EQ(b.item_count, 2);
    EXPECT_EQ(b.item_yearly[0], 1200.0f);
    EXPECT_EQ(b.item_current[0], 1200.0f);
    EXPECT_EQ(b.item_yearly[1], 500.0f);
    EXPECT_EQ(b.yearly_total, 1700.0f);
    EXPECT_EQ(b.name.str(), "Budget 1");
    EXPECT_EQ(b.account_id, -1);
    EXPECT_EQ(s.budgets[4].name.str(), "Budget 5");

    // What was derived is what the writer leaves out again.
    const ScenarioJson back = scenarioToJson(s);
    EXPECT_FALSE(back.contains("header"));
    EXPECT_FALSE(back["accounts"].contains("next_account_id"));
    EXPECT_FALSE(back["budgets"][0].contains("yearly_total"));
    EXPECT_FALSE(back["budgets"][0]["items"][0].contains("item_yearly"));
}

TEST(JsonForm, PerAccountSettingsFollowTheSlot) {
    Scenario s;
    s.accounts.account_count = 2;
    s.accounts.records[0].account_id = 0;
    s.accounts.records[0].slot = 9;
    s.accounts.records[1].account_id = 1;
    s.accounts.records[9].slot = 0; // the spare record that took slot 0 in exchange
    s.distribution.mrd_code[9] = 20;
    s.distribution.penalty_age[9] = 55;
    s.distribution.in_asset_allocation[1] = 1;

    const ScenarioJson j = scenarioToJson(s);
    const ScenarioJson& first = j["accounts"]["records"][0];
    EXPECT_EQ(first["slot"], 9);
    EXPECT_EQ(first["mrd_code"], 20);
    EXPECT_EQ(first["penalty_age"], 55);
    EXPECT_EQ(j["accounts"]["records"][1]["in_asset_allocation"], 1);
    EXPECT_EQ(throughJson(s), encodeScenarioFile(s));
}

TEST(JsonForm, SingleByteTextIsLatin1InTheJson) {
    Scenario s;
    s.event_count = 1;
    s.events[0].description.set("Caf\xE9");
    const std::string json = scenarioToJsonText(s);
    EXPECT_NE(json.find("\"Caf\xC3\xA9\""), std::string::npos) << json;
    Scenario back;
    std::string error;
    ASSERT_TRUE(scenarioFromJsonText(json, back, error)) << error;
    EXPECT_EQ(back.events[0].description.str(), "Caf\xE9");
}


// Texts a probe sent: each must be refused with a short message, quickly, and without exhausting the stack.

std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

TEST(JsonForm, NestingDeeperThanTheFormIsRefused) {
    const std::size_t limit = kMaxScenarioJsonDepth;
    const std::string nestedTooDeep = "nested more than " + std::to_string(limit) + " deep";
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {std::string(70000, '['), nestedTooDeep},
        {R"({"events": )" + std::string(70000, '[') + std::string(70000, ']') + "}", nestedTooDeep},
        {repeated(R"({"a": )", 70000) + "0" + std::string(70000, '}'), nestedTooDeep},
        // At the limit a mistaken value is still named with its field.
        {R"({"header": {"start_age": )" + std::string(limit - 2, '[') + std::string(limit - 2, ']') + "}}",
         "header.start_age: expected a number, found [[["},
        {R"({"header": {"start_age": )" + std::string(limit - 1, '[') + std::string(limit - 1, ']') + "}}",
         nestedTooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 60));
        Scenario s;
        std::string error;
        EXPECT_FALSE(scenarioFromJsonText(c.json, s, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }

    // A value built in code has no parser to stop it; its message still quotes only the start of it.
    ScenarioJson deep = ScenarioJson::array();
    for (int i = 0; i < 100000; ++i)
        deep = ScenarioJson::array({std::move(deep)});
    Scenario s;
    std::string error;
    EXPECT_FALSE(scenarioFromJson({{"events", std::move(deep)}}, s, error));
    EXPECT_EQ(error, "events[0]: expected an object, found " + std::string(60, '[') + "...");
}

TEST(JsonForm, TextsLongerThanAnyScenarioAreRefusedUnread) {
    const std::string tooLong = "longer than " + std::to_string(kMaxScenarioJsonBytes) + " bytes";
    Scenario s;
    std::string error;
    const std::string atTheLimit = "{}" + std::string(kMaxScenarioJsonBytes - 2, ' ');
    EXPECT_TRUE(scenarioFromJsonText(atTheLimit, s, error)) << error;
    EXPECT_FALSE(scenarioFromJsonText(atTheLimit + " ", s, error));
    EXPECT_NE(error.find(tooLong), std::string::npos) << error;

    // A file is read no further than the limit: an endless one ends the reading too.
    const std::filesystem::path big = std::filesystem::temp_directory_path() / ("ovalune_json_big-" + std::to_string(::getpid()) + ".json");
    std::ofstream(big).close();
    std::filesystem::resize_file(big, 100'000'000); // sparse: no disk is used
    EXPECT_FALSE(readScenarioJsonFile(big, s, error));
    EXPECT_EQ(error.rfind(big.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(tooLong), std::string::npos) << error;
    std::filesystem::remove(big);
    // A device that never ends is no file to read: refused before a byte of it is read.
    EXPECT_FALSE(readScenarioJsonFile("/dev/zero", s, error));
    EXPECT_EQ(error, "/dev/zero is not a file that can be read.");
}

// A text of about `size` bytes made of `unit`s, so the parser meets as many small values as fit.
std::string filledTo(std::size_t size, const std::string& head, const std::function<std::string(std::size_t)>& unit,
                     const std::string& tail) {
    std::string out = head;
    for (std::size_t i = 0;; ++i) {
        const std::string next = (i > 0 ? "," : "") + unit(i);
        if (out.size() + next.size() + tail.size() > size)
            break;
        out += next;
    }
    return out + tail;
}

TEST(JsonForm, LargeTextsAreReadInLinearTime) {
    // Half the size limit: a parse whose time grew with the square of the size took 15 to 45 seconds
    // on these in an optimised build; a linear one takes a tenth of a second, and about one second
    // with sanitizers.
    const std::size_t size = kMaxScenarioJsonBytes / 2;
    const auto key = [](std::size_t i) { return "\"k" + std::to_string(i) + "\":0"; };
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {filledTo(size, R"({"events": [)", [](std::size_t) { return "{}"; }, "]}"),
         "events: a scenario holds at most 150 events, found "},
        {filledTo(size, R"({"header": {)", key, "}}"), R"(header: unknown field "k0")"},
        {filledTo(size, R"({"header": {)", key, R"(,"k0":0}})"), R"(the field "k0" appears twice in one object)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Scenario s;
        std::string error;
        // Processor time, not the wall clock: other work on a busy machine must not fail it.
        const std::clock_t start = std::clock();
        EXPECT_FALSE(scenarioFromJsonText(c.json, s, error));
        const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_LT(took, 5.0);
    }
}

TEST(JsonForm, MessagesQuoteOnlyTheStartOfALongInput) {
    const std::string x(1'000'000, 'x');
    const std::string cut = std::string(60, 'x') + "...";
    const struct {
        std::string json;
        std::string message; // the whole message, or its start when it ends in "..."
    } cases[] = {
        {R"({"events": ")" + x + "\"}", R"(events: expected a list, found ")" + std::string(59, 'x') + "..."},
        // Cut between characters, never inside one.
        {R"({"events": ")" + repeated("\u00e9", 100000) + "\"}",
         R"(events: expected a list, found ")" + repeated("\u00e9", 29) + "..."},
        {R"({"header": {"start_age": [)" + repeated("1,", 100000) + "1]}}",
         "header.start_age: expected a number, found [" + repeated("1,", 29) + "1..."},
        {R"({")" + x + R"(": 0})", "unknown field \"" + cut + "\""},
        {R"({")" + x + R"(": 0, ")" + x + R"(": 0})", "the field \"" + cut + "\" appears twice in one object"},
        {R"({"events": ")" + x + "\x01",
         "parse error at line 1, column 1000013: syntax error while parsing value - invalid string: control "
         "character U+0001 (SOH) must be escaped to \\u0001; last read: '\"" +
             std::string(59, 'x') + "...'"},
        {R"({"events": 1)" + std::string(1000, '0') + "}", "number overflow parsing '1" + std::string(59, '0') + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Scenario s;
        std::string error;
        EXPECT_FALSE(scenarioFromJsonText(c.json, s, error));
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
} // namespace ovalune
