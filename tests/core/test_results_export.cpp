// The account-results export as a spreadsheet reads it: one field per account in the heading and in
// every row, whatever the account is called.

#include "test_engine_fixture.h"

#include "core/interaction/prompt.h"
#include "core/output/results_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace ovalune;
using namespace ovalune::test;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits a delimited text into records of fields. Comma files are read as RFC 4180 reads them (quoted
// fields may hold commas, doubled quotes and line ends); tab files have no quoting.
std::vector<std::vector<std::string>> parseRecords(const std::string& text, char sep) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (sep == ',' && quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (sep == ',' && c == '"' && field.empty()) {
            quoted = true;
        } else if (c == sep) {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n') {
            fields.push_back(field);
            field.clear();
            records.push_back(fields);
            fields.clear();
        } else {
            field.push_back(c);
        }
    }
    return records;
}

struct ExportCase {
    const char* what;
    const char* name;
    ResultsExport::Delimiter delimiter;
    const char* heading;      // the exact first line
    const char* storedAsRead; // the account's field as a spreadsheet reads it back
};

TEST(ResultsExport, EveryAccountNameIsOneFieldOverRowsOfTheSameWidth) {
    constexpr auto Tab = ResultsExport::Delimiter::Tab;
    constexpr auto Comma = ResultsExport::Delimiter::Comma;
    const ExportCase cases[] = {
        // Plain names are written exactly as they always were.
        {"plain, comma", "Savings", Comma, "Age,Savings,Equity,Total", "Savings"},
        {"plain, tab", "Savings", Tab, "Age\tSavings\tEquity\tTotal", "Savings"},
        {"comma in a comma file", "Savings, joint", Comma, "Age,\"Savings, joint\",Equity,Total", "Savings, joint"},
        {"comma in a tab file", "Savings, joint", Tab, "Age\tSavings, joint\tEquity\tTotal", "Savings, joint"},
        {"quote in a comma file", "The \"rainy day\"", Comma, "Age,\"The \"\"rainy day\"\"\",Equity,Total",
         "The \"rainy day\""},
        {"tab in a comma file", "Cash\tbox", Comma, "Age,Cash\tbox,Equity,Total", "Cash\tbox"},
        {"tab in a tab file", "Cash\tbox", Tab, "Age\tCash box\tEquity\tTotal", "Cash box"},
        {"line break in a comma file", "Cash\nbox", Comma, "Age,\"Cash", "Cash\nbox"},
        {"line break in a tab file", "Cash\nbox", Tab, "Age\tCash box\tEquity\tTotal", "Cash box"},
        {"carriage return in a tab file", "Cash\rbox", Tab, "Age\tCash box\tEquity\tTotal", "Cash box"},
    };
    const fs::path dir = fs::temp_directory_path() / ("ovalune_export_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s = makeScenario(30, 32);
        addAccount(s, c.name, AccountKind::InvestmentSavings, 10000, 4, "1");
        const fs::path file = dir / "out.txt";
        fs::remove(file);
        ProjectionRun run;
        RecordingPrompt prompt;
        RunOptions o;
        o.prompt = &prompt;
        o.workdir = dir;
        ASSERT_TRUE(exportResults(s, file, c.delimiter, run, o));
        const std::string text = readFile(file);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.heading);
        const char sep = c.delimiter == Comma ? ',' : '\t';
        const auto records = parseRecords(text, sep);
        ASSERT_EQ(records.size(), 4u); // the heading and ages 30, 31, 32
        for (const auto& r : records)
            EXPECT_EQ(r.size(), 4u) << text;
        EXPECT_EQ(records[0][1], c.storedAsRead);
        EXPECT_EQ(records[1][0], "30.00");
    }
    fs::remove_all(dir);
}

} // namespace
