// What the program writes it can read back. Every scenario of the fuzz corpora that a reader accepts,
// and every example, is put through the editors' rules with values far beyond what a file holds; after
// each edit, refused or not, the scenario held must pass the writers' gate and read back byte for byte,
// so that no save the user reaches is ever refused and nothing saved comes back changed.

#include "core/calculators/debt_events.h"
#include "core/calculators/refinance.h"
#include "core/interaction/editor_hooks.h"
#include "core/model/account_rules.h"
#include "core/model/accounts_file.h"
#include "core/model/budget_rules.h"
#include "core/model/cash_flow_forms.h"
#include "core/model/json_form.h"
#include "core/model/scenario_check.h"
#include "core/model/scenario_file.h"
#include "core/model/settings_forms.h"
#include "core/model/system_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace ovalune;
namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(OVALUNE_TEST_DATA) / ".." / ".." / "fuzz" / "corpus";

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("ovalune_stored_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Texts beyond what a file holds in money, rate and age fields, and one that is no number a float holds.
const char* const kHuge[] = {"5e12", "-5e12", "999999999999", "1e38", "5000", "-5000", "150", "500"};

int firstOf(const Scenario& s, int16_t kind) {
    for (int i = 0; i < s.eventCount(); ++i)
        if (s.events[static_cast<std::size_t>(i)].kind == kind)
            return i;
    return -1;
}

// One edit as its dialog makes it: the form's texts into the core's rule, and OK when it is taken.
using Edit = std::function<void(Scenario&, const char* v, const fs::path& workdir)>;

struct NamedEdit {
    const char* what;
    Edit apply;
};

// The copy file of Paste All holding `v` as an end age, an amount and an inflation rate.
fs::path pasteFile(const fs::path& dir, const char* v) {
    const fs::path file = dir / ("budout_" + std::string(v) + ".tmp");
    if (!fs::exists(file))
        std::ofstream(file) << "1\nPasted\n 60\n" << v << "\nYacht\t" << v << "\t1\t0\t" << v << "\nDooone\n";
    return file;
}

void newEvent(Scenario& s, const std::function<MaybeRefusal(ScenarioEvent&)>& store) {
    const int slot = s.eventCount();
    if (slot >= kMaxEvents)
        return;
    ScenarioEvent e = emptiedEvent(s.events[static_cast<std::size_t>(slot)]);
    if (!store(e))
        commitEvent(s, slot, e);
}

const NamedEdit kEdits[] = {
    {"account", [](Scenario& s, const char* v, const fs::path&) {
         if (s.accountCount() == 0)
             return;
         const Account& a = s.accounts.records[0];
         AccountForm f;
         f.name = a.name.str();
         f.kind = a.kind;
         f.amount = v;
         f.rate = v;
         f.random_min = "0";
         f.random_max = v;
         f.access_order = a.access_order.str();
         f.penalty = true;
         f.penalty_rate = v;
         f.penalty_age = v;
         storeAccountForm(s, 0, f, false);
     }},
    {"account's MRD table", [](Scenario& s, const char* v, const fs::path&) {
         // A table taken into use gets its distribution event: what the table holds is then read.
         if (s.accountCount() == 0)
             return;
         const Account& a = s.accounts.records[0];
         AccountForm f;
         f.name = a.name.str();
         f.kind = static_cast<int16_t>(AccountKind::RetirementSavings);
         f.amount = "1000";
         f.rate = "5";
         f.random_min = "0";
         f.random_max = "0";
         f.access_order = a.access_order.str();
         f.mrd_table = 1 + static_cast<int>(std::string(v).size() % 3);
         if (!storeAccountForm(s, 0, f, false))
             syncSystemEvents(s);
     }},
    {"fundamentals", [](Scenario& s, const char* v, const fs::path&) {
         newEvent(s, [&](ScenarioEvent& e) {
             FundamentalsForm f;
             f.description = "Rates";
             f.start_age = "60";
             f.tax_rate = v;
             f.inflation_rate = v;
             return storeFundamentals(e, f);
         });
     }},
    {"transfer", [](Scenario& s, const char* v, const fs::path&) {
         if (s.accountCount() < 2)
             return;
         newEvent(s, [&](ScenarioEvent& e) {
             TransferForm f;
             f.description = "Move";
             f.start_age = "60";
             f.end_age = "70";
             f.amount = v;
             f.apply_rate = v;
             f.from_id = s.accounts.records[0].account_id;
             f.to_id = s.accounts.records[1].account_id;
             return storeTransfer(s, e, f);
         });
     }},
    {"loan", [](Scenario& s, const char* v, const fs::path&) {
         if (s.accountCount() == 0)
             return;
         newEvent(s, [&](ScenarioEvent& e) {
             LoanForm f;
             f.description = "Car";
             f.start_age = "50";
             f.payoff_age = "60";
             f.sell_age = "0";
             f.amount = v;
             f.down_payment = "0";
             f.rate = "6";
             f.years = "10";
             f.deposit_account_id = s.accounts.records[0].account_id;
             return storeLoanForm(s, e, f, DebtStep::Ok);
         });
     }},
    {"deposit", [](Scenario& s, const char* v, const fs::path&) {
         newEvent(s, [&](ScenarioEvent& e) {
             DepositForm f;
             f.description = "Gift";
             f.start_age = "60";
             f.end_age = "70";
             f.amount = v;
             f.apply_rate = "0";
             f.account_id = s.accountCount() > 0 ? s.accounts.records[0].account_id : -1;
             return storeDeposit(s, e, f);
         });
     }},
    {"withdrawal", [](Scenario& s, const char* v, const fs::path&) {
         newEvent(s, [&](ScenarioEvent& e) {
             WithdrawalForm f;
             f.description = "Roof";
             f.start_age = "60";
             f.end_age = "70";
             f.amount = v;
             f.apply_rate = "0";
             f.minimum_smart = v;
             return storeWithdrawal(s, e, f);
         });
     }},
    {"mortgage", [](Scenario& s, const char* v, const fs::path&) {
         newEvent(s, [&](ScenarioEvent& e) {
             MortgageForm f;
             f.description = "House";
             f.start_age = "50";
             f.payoff_age = "80";
             f.amount = "200000";
             f.down_payment = "0";
             f.rate = "6";
             f.years = "30";
             f.appreciation_rate = v;
             f.sell_age = "0";
             f.closing_costs = v;
             f.selling_pct = v;
             f.taxes = v;
             f.accel_payment = "0";
             return storeMortgageForm(s, e, f, DebtStep::Ok);
         });
     }},
    {"credit card", [](Scenario& s, const char* v, const fs::path&) {
         newEvent(s, [&](ScenarioEvent& e) {
             CreditCardForm f;
             f.company = "Card";
             f.balance = v;
             f.rate = "18";
             f.start_age = std::to_string(static_cast<int>(s.header.start_age) + 1);
             f.payoff_age = "90";
             f.monthly_payments = "100";
             f.monthly_purchases = v;
             return storeCreditCardForm(s, e, f, DebtStep::Ok);
         });
     }},
    {"initial values", [](Scenario& s, const char* v, const fs::path&) {
         InitialValuesForm f;
         f.start_age = "40";
         f.end_age = "90";
         f.birth_month = v;
         f.birth_day = v;
         f.tax_rate = v;
         f.inflation_rate = v;
         storeInitialValues(s.header, f, Date{2026, 6, 1});
     }},
    {"asset allocation", [](Scenario& s, const char* v, const fs::path&) {
         AssetAllocationForm f;
         f.method = 1;
         f.start_age = "70";
         f.minimum = v;
         storeAssetAllocation(s, f);
     }},
    {"distribution", [](Scenario& s, const char* v, const fs::path&) {
         DistributionForm f;
         f.penalty_rate = v;
         storeDistributionOptions(s, f);
     }},
    {"life table", [](Scenario& s, const char* v, const fs::path&) {
         LifeTableForm f;
         f.name = "Table";
         f.start_age = "70";
         for (auto& d : f.divisors)
             d = "20";
         f.divisors[3] = v;
         storeLifeTable(s.distribution, 1, f);
     }},
    {"groups", [](Scenario& s, const char* v, const fs::path&) {
         std::array<GroupRow, kMaxGroups> rows = groupRows(s.groups);
         rows[1].name = "Stocks";
         rows[1].min_rate = "0";
         rows[1].max_rate = v;
         storeGroupRows(s.groups, rows);
     }},
    {"budget item", [](Scenario& s, const char* v, const fs::path&) {
         Budget b = s.budgets[0];
         BudgetItemForm item;
         item.name = "Yacht";
         item.amount = v;
         item.inflation = v;
         item.monthly = true;
         enterBudgetItem(b, item);
         BudgetForm f;
         f.name = b.name.str();
         f.start_age = "65";
         f.end_age = "90";
         f.active = true;
         storeBudget(s, 0, b, f);
     }},
    {"budget pasted", [](Scenario& s, const char* v, const fs::path& dir) {
         Budget b = s.budgets[1];
         RecordingPrompt quiet;
         readBudgetFile(b, pasteFile(dir, v), quiet);
         BudgetForm f;
         f.name = b.name.str();
         f.start_age = std::to_string(b.start_age);
         f.end_age = std::to_string(b.end_age);
         storeBudget(s, 1, b, f);
     }},
    {"refinance", [](Scenario& s, const char* v, const fs::path&) {
         const int m = firstOf(s, EventKind::Mortgage);
         if (m < 0)
             return;
         RefinanceInputs in = refinanceInputsFor(s.events[static_cast<std::size_t>(m)], RefinanceInputs{});
         in.refinancing_age = std::to_string(std::clamp(static_cast<int>(s.events[static_cast<std::size_t>(m)].start_age) + 1, 1, 120));
         in.new_rate = "6";
         in.new_years = "30";
         in.cash_out = "0";
         in.closing_costs = v;
         in.points = v;
         in.include_closing_costs = in.include_points = true;
         createRefinanceEvent(s, m, in);
     }},
};

struct Tally {
    int scenarios = 0;
    int edits = 0;
    int refusedOrUnchanged = 0;
    // Each fault once, by what was edited and what went wrong, with the first scenario that showed it.
    std::map<std::string, std::string> faults;
};

// The writers' gate, then the bytes the file would hold read back and written again. Empty when the
// scenario saves and reads back unchanged, else what went wrong.
std::string saveAndReadBack(const Scenario& s) {
    if (const MaybeRefusal gate = checkScenarioValues(s))
        return "a save is refused: " + gate->path + ": " + gate->message;
    const std::vector<uint8_t> bytes = encodeScenarioFile(s);
    Scenario back;
    RecordingPrompt prompt;
    if (!acceptScenarioFile(bytes, "saved.ret", back, prompt))
        return "the saved file is refused";
    if (encodeScenarioFile(back) != bytes)
        return "the saved file reads back changed";
    return {};
}

// `perScenario` of the values per edit, taken in turn from one scenario to the next, so that over the
// corpora every value meets every edit many times while the whole run stays short.
void editEverywhere(const Scenario& opened, const std::string& name, const fs::path& workdir, Tally& t,
                    int perScenario) {
    ++t.scenarios;
    if (std::string fault = saveAndReadBack(opened); !fault.empty())
        t.faults.emplace("as opened: " + fault, name);
    const std::vector<uint8_t> before = encodeScenarioFile(opened);
    constexpr int kValues = static_cast<int>(std::size(kHuge));
    for (const NamedEdit& e : kEdits)
        for (int k = 0; k < perScenario; ++k) {
            const char* v = kHuge[(t.scenarios * perScenario + k) % kValues];
            Scenario s = opened;
            e.apply(s, v, workdir);
            ++t.edits;
            if (encodeScenarioFile(s) == before)
                ++t.refusedOrUnchanged;
            if (std::string fault = saveAndReadBack(s); !fault.empty()) {
                // The field's place without its record's number, so one fault is listed once.
                const std::size_t dot = fault.find('.', fault.find(": ") + 2);
                t.faults.emplace(std::string(e.what) + ": " + fault.substr(0, dot),
                                 name + ", " + v + "\n    " + fault);
            }
        }
}

std::string listed(const Tally& t) {
    std::string out;
    for (const auto& [fault, where] : t.faults)
        out += fault + "\n    (" + where + ")\n";
    return out;
}

// Every corpus file in the normal build; every 16th under the sanitizers, where the whole sweep would
// take minutes and the memory checks need only the paths, not every value on them.
#ifdef OVALUNE_SANITIZED
constexpr std::size_t kCorpusStride = 16;
#else
constexpr std::size_t kCorpusStride = 1;
#endif

std::vector<fs::path> filesIn(const fs::path& dir, std::size_t stride = 1) {
    std::vector<fs::path> all;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            all.push_back(entry.path());
    std::sort(all.begin(), all.end());
    std::vector<fs::path> out;
    for (std::size_t i = 0; i < all.size(); i += stride)
        out.push_back(all[i]);
    return out;
}

} // namespace

TEST(StoredValues, EveryEditOfEveryReadableCorpusScenarioSavesAndReadsBack) {
    const auto started = std::chrono::steady_clock::now();
    TempDir dir;
    Tally t;
    for (const char* corpus : {"scenario", "engine"})
        for (const fs::path& file : filesIn(kCorpus / corpus, kCorpusStride)) {
            const std::string text = readText(file);
            Scenario s;
            RecordingPrompt quiet;
            if (!acceptScenarioFile(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                    file.filename().string(), s, quiet))
                continue;
            editEverywhere(s, std::string(corpus) + "/" + file.filename().string(), dir.path, t, 1);
        }
    for (const fs::path& file : filesIn(kCorpus / "json", kCorpusStride)) {
        Scenario s;
        std::string error;
        if (!readScenarioJsonFile(file, s, error))
            continue;
        editEverywhere(s, "json/" + file.filename().string(), dir.path, t, 1);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("scenarios", t.scenarios);
    RecordProperty("edits", t.edits);
    std::printf("%d readable corpus scenarios, %d edits (%d refused or changing nothing) in %.2f s\n", t.scenarios,
                t.edits, t.refusedOrUnchanged, seconds);
    EXPECT_TRUE(t.faults.empty()) << listed(t);
    EXPECT_GT(t.scenarios, 100) << "the corpora hold far more readable scenarios than this";
    // Values this far out are refused by every rule; none may slip through as a changed scenario.
    EXPECT_GT(t.refusedOrUnchanged, 0);
}

// The examples through the real writer and reader, and the imports: an accounts file from the corpus and
// delimited statements from the corpus, created as new accounts and as updates of existing ones.
TEST(StoredValues, ExamplesEditedAndImportedIntoSaveAndReopenAsSaved) {
    TempDir dir;
    Tally t;
    const std::vector<fs::path> accounts = filesIn(kCorpus / "accounts");
    const std::vector<fs::path> statements = filesIn(kCorpus / "delimited");
    int imports = 0;
    for (int n = 1; n <= 6; ++n) {
        const fs::path example = fs::path(OVALUNE_EXAMPLES_DIR) / ("EXAMPLE" + std::to_string(n) + ".RET");
        Scenario opened;
        RecordingPrompt prompt;
        ASSERT_TRUE(read_scenario(opened, example, prompt)) << example;
        editEverywhere(opened, example.filename().string(), dir.path, t, static_cast<int>(std::size(kHuge)));

        // Imports: each accounts file of the corpus once across the six examples, and every 48th
        // statement (each reduction writes its intermediate file to disk).
        std::vector<std::function<void(Scenario&)>> importsHere;
        for (std::size_t i = static_cast<std::size_t>(n - 1); i < accounts.size(); i += 6)
            importsHere.push_back([&, i](Scenario& s) {
                RecordingPrompt quiet;
                read_accounts_file(s, accounts[i], quiet);
            });
        for (std::size_t i = static_cast<std::size_t>(n - 1) * 8; i < statements.size(); i += 48)
            importsHere.push_back([&, i, k = importsHere.size()](Scenario& s) {
                RecordingPrompt quiet;
                quiet.fallback = Answer::Yes;
                ConfirmEveryAccount confirm;
                // Tab and comma files, created and updated, in turn.
                const bool comma = k % 2 == 1;
                if (k / 2 % 2 == 0)
                    create_accounts_from(s, statements[i], comma, dir.path, quiet, confirm);
                else
                    update_accounts_from(s, statements[i], comma, dir.path, quiet, confirm,
                                         {AccountSortColumn::Name, false});
            });
        for (const auto& import : importsHere) {
            Scenario s = opened;
            import(s);
            ++imports;
            if (std::string fault = saveAndReadBack(s); !fault.empty())
                t.faults.emplace("import: " + fault, example.filename().string());
        }

        // Saved by Save itself and opened again: the same bytes, and the same scenario.
        Scenario s = opened;
        s.scenarioPath = (dir.path / "saved.ret").string();
        ASSERT_TRUE(write_scenario(s, prompt));
        Scenario reopened;
        ASSERT_TRUE(read_scenario(reopened, dir.path / "saved.ret", prompt));
        EXPECT_EQ(readText(dir.path / "saved.ret"), readText(example)) << example;
        EXPECT_TRUE(prompt.calls.empty());
    }
    EXPECT_TRUE(t.faults.empty()) << listed(t);
    std::printf("6 examples, %d edits, %d imports\n", t.edits, imports);
}

// What `convert` writes from a JSON file reads back as written: the scenario file reader's one repair
// of a valid file (an empty budget name reads as "Budget N") is the JSON reader's too, and a group whose
// lowest rate is above its highest (which the scenario file reader would set to 0 0) is refused.
TEST(StoredValues, AJsonFileConvertedReadsBackAsConverted) {
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(Scenario&)> change;
        const char* refusedWith; // or null when it converts
    };
    const Case cases[] = {
        {"an empty budget name", [](Scenario& s) { s.budgets[2].name.set(""); }, nullptr},
        {"a group from 8 down to 2",
         [](Scenario& s) {
             s.groups.names[1].set("Stocks");
             s.groups.group_min_rate[1] = 8;
             s.groups.group_max_rate[1] = 2;
         },
         "groups[1].group_min_rate: Group 1 \"Stocks\": group_min_rate is 8; it must not be greater than "
         "group_max_rate (2)."},
    };
    Scenario example;
    RecordingPrompt prompt;
    ASSERT_TRUE(read_scenario(example, fs::path(OVALUNE_EXAMPLES_DIR) / "EXAMPLE1.RET", prompt));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario typed = example;
        c.change(typed);
        std::ofstream(dir.path / "plan.json") << scenarioToJsonText(typed);
        Scenario s;
        std::string error;
        const bool read = readScenarioJsonFile(dir.path / "plan.json", s, error);
        if (c.refusedWith) {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.refusedWith), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(saveAndReadBack(s), "");
    }
}
