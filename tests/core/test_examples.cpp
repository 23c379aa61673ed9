// The example scenarios shipped with the program: converted from examples/*.json at build time, they
// must load cleanly and hold what the editors would have stored, since users start from them.

#include "core/calculators/loan_math.h"
#include "core/model/file_util.h"
#include "core/model/scenario_file.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include <sys/wait.h>

namespace ovalune {
namespace {

namespace fs = std::filesystem;

// The number of shipped examples. Every test walks EXAMPLE1 through EXAMPLE6, so adding an example
// file means raising this count.
constexpr int kExamples = 6;

// For n = 3 this gives OVALUNE_EXAMPLES_DIR/EXAMPLE3.RET, with the name and extension in upper
// case.
fs::path examplePath(int n) { return fs::path(OVALUNE_EXAMPLES_DIR) / ("EXAMPLE" + std::to_string(n) + ".RET"); }

// Reads through a RecordingPrompt so that any message read_scenario raises becomes a test failure
// that carries its caption and text. The scenario is returned even when the read fails, so callers
// go on checking whatever was read.
Scenario loadExample(int n) {
    Scenario s;
    RecordingPrompt prompt;
    EXPECT_TRUE(read_scenario(s, examplePath(n), prompt)) << examplePath(n);
    for (const auto& call : prompt.calls)
        ADD_FAILURE() << call.caption << ": " << call.text;
    return s;
}

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::vector<uint8_t> b;
    // The read is capped at 1 << 20 bytes (1 MiB). On failure the expectation fails, and whatever
    // b holds is returned.
    EXPECT_TRUE(readFileBytes(p, b, 1 << 20)) << p;
    return b;
}

// True for 65.0 and false for 65.5. A NaN age is also false, because NaN never equals its own
// trunc.
bool whole(float age) { return age == std::trunc(age); }

// The account IDs an event refers to, by what each kind stores where.
std::vector<int> accountsOf(const ScenarioEvent& e) {
    std::vector<int> ids;
    switch (e.kind) {
    case EventKind::Deposit: ids.push_back(e.account_id); break;
    // A transfer names two accounts: one in option and one in account_id.
    case EventKind::Transfer: ids = {e.option, e.account_id}; break;
    case EventKind::Loan:
        // A loan that is not a credit card always names account_id. A credit card names it only
        // when years holds kChosenAccountMarker, so years doubles as the flag.
        if (!e.isCreditCard())
            ids.push_back(e.account_id);
        else if (e.years == kChosenAccountMarker)
            ids.push_back(e.account_id);
        break;
    case EventKind::Withdrawal:
        if (e.years == kChosenAccountMarker)
            ids.push_back(e.account_id);
        break;
    case EventKind::Fundamentals:
    case EventKind::BudgetLine:
        // Here a negative account_id means the event names no account.
        if (e.account_id >= 0)
            ids.push_back(e.account_id);
        break;
    default: break;
    }
    // A non-card loan or a mortgage also names payment_account_id when pay_mode holds the marker,
    // so a loan can yield two IDs.
    if ((e.kind == EventKind::Loan || e.kind == EventKind::Mortgage) && !e.isCreditCard() &&
        e.pay_mode == kChosenAccountMarker)
        ids.push_back(e.payment_account_id);
    return ids;
}

TEST(Examples, LoadWithoutAMessage) {
    for (int n = 1; n <= kExamples; ++n) {
        SCOPED_TRACE(n);
        const Scenario s = loadExample(n);
        EXPECT_GT(s.event_count, 0);
        EXPECT_GT(s.accountCount(), 0);
        // The file size must equal what scenarioFileBytes gives for the event count, so no example
        // may carry extra or missing bytes.
        EXPECT_EQ(bytesOf(examplePath(n)).size(), scenarioFileBytes(s.event_count));
    }
}

// This collects kinds across all examples together, so each kind needs to appear in only one of
// them. Credit cards and ordinary loans share EventKind::Loan and are told apart by isCreditCard,
// so each is tracked on its own.
TEST(Examples, TogetherUseEveryEventAndAccountKind) {
    std::set<int> eventKinds, accountKinds;
    bool creditCard = false, loan = false;
    for (int n = 1; n <= kExamples; ++n) {
        const Scenario s = loadExample(n);
        for (int i = 0; i < s.event_count; ++i) {
            const ScenarioEvent& e = s.events[i];
            eventKinds.insert(e.kind);
            creditCard |= e.isCreditCard();
            loan |= e.kind == EventKind::Loan && !e.isCreditCard();
        }
        for (int i = 0; i < s.accountCount(); ++i)
            accountKinds.insert(s.accounts.records[i].kind);
    }
    // An exact set: a kind outside it, or one missing from every example, fails the test.
    EXPECT_EQ(eventKinds, (std::set<int>{-2, -1, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(creditCard);
    EXPECT_TRUE(loan);
    EXPECT_EQ(accountKinds, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(Examples, EveryAccountReferredToExists) {
    for (int n = 1; n <= kExamples; ++n) {
        SCOPED_TRACE(n);
        const Scenario s = loadExample(n);
        for (int i = 0; i < s.event_count; ++i)
            for (int id : accountsOf(s.events[i]))
                EXPECT_GE(s.find_account(id), 0) << s.events[i].description.str() << " names account " << id;
        for (const Budget& b : s.budgets)
            if (b.account_id >= 0) {
                EXPECT_GE(s.find_account(b.account_id), 0) << b.name.str();
            }
        bool distributes = false;
        for (int i = 0; i < s.event_count; ++i)
            distributes |= s.events[i].kind == EventKind::Mrd;
        // The MRD target account is checked only in examples that contain an Mrd event.
        if (distributes) {
            EXPECT_GE(s.find_account(s.distribution.mrd_target_account_id), 0);
        }
    }
}

TEST(Examples, HoldWhatTheEditorsWouldStore) {
    for (int n = 1; n <= kExamples; ++n) {
        SCOPED_TRACE(n);
        const Scenario s = loadExample(n);
        const ScenarioHeader& h = s.header;
        // Initial Values: whole ages, a range below 100 years.
        EXPECT_TRUE(whole(h.start_age) && whole(h.end_age));
        EXPECT_LT(h.start_age, h.end_age);
        EXPECT_LT(h.end_age - h.start_age, 100.0f);

        // The summary the Initial Values editor shows, recomputed from the accounts.
        Scenario recomputed = s;
        recomputed.recompute_summary();
        EXPECT_EQ(recomputed.header, s.header);

        std::set<int> ids, slots;
        for (int i = 0; i < s.accountCount(); ++i) {
            const Account& a = s.accounts.records[i];
            // insert().second is false on a duplicate, so both IDs and slots must be unique within
            // each example.
            EXPECT_TRUE(ids.insert(a.account_id).second) << "ID " << a.account_id << " twice";
            EXPECT_TRUE(slots.insert(a.slot).second) << "slot " << a.slot << " twice";
            // Every ID must lie below next_account_id, so the next account added gets an unused
            // ID.
            EXPECT_LT(a.account_id, s.accounts.next_account_id);
            EXPECT_LE(a.name.length(), static_cast<std::size_t>(kMaxNameChars));
            // A nonzero penalty is allowed only on account kinds 3 and 4.
            if (a.penalty != 0) {
                EXPECT_TRUE(a.kind == 3 || a.kind == 4) << a.name.str();
            }
        }

        for (int i = 0; i < s.event_count; ++i) {
            const ScenarioEvent& e = s.events[i];
            SCOPED_TRACE(e.description.str());
            EXPECT_TRUE(whole(e.start_age) && whole(e.end_age));
            EXPECT_LE(e.start_age, e.end_age);
            if (e.kind == EventKind::Withdrawal || e.isCreditCard()) {
                // Withdrawals and credit cards name their own account exactly when years holds the
                // marker. A mismatch either way fails.
                EXPECT_EQ(e.account_id >= 0, e.years == kChosenAccountMarker);
                // An account in an asset allocation cannot be a withdrawal's own account.
                if (e.account_id >= 0) {
                    EXPECT_EQ(s.distribution.in_asset_allocation[s.slotOf(s.find_account(e.account_id))], 0);
                }
            }
            if ((e.kind == EventKind::Loan && !e.isCreditCard()) || e.kind == EventKind::Mortgage) {
                EXPECT_EQ(e.payment_account_id >= 0, e.pay_mode == kChosenAccountMarker);
                // Exact float equality: the stored payment must equal, bit for bit, the one
                // computed from the principal (amount minus amount2), the monthly rate and years *
                // 12 months.
                EXPECT_EQ(e.monthly_payment, monthlyPayment(e.amount - e.amount2, monthlyRateOf(e.rate), e.years * 12));
            }
            if (e.kind == EventKind::Loan && !e.isCreditCard()) {
                // The find_account result indexes the records directly. An unknown account is
                // reported by EveryAccountReferredToExists.
                EXPECT_EQ(e.rate2, s.accounts.records[s.find_account(e.account_id)].initial_rate);
            }
            if (e.kind == EventKind::Withdrawal && e.subtype == 1) {
                // budget_no counts from 1, so budget 1 is budgets[0]. ASSERT stops this example
                // before an out-of-range index.
                ASSERT_TRUE(e.budget_no >= 1 && e.budget_no <= kMaxBudgets);
                const Budget& b = s.budgets[e.budget_no - 1];
                EXPECT_EQ(b.active, 1);
                EXPECT_EQ(e.amount, b.yearly_total);
                EXPECT_EQ(e.start_age, b.start_age);
                EXPECT_GT(i, 0) << "the budget editor never finds its withdrawal in slot 0";
            }
            if (e.kind == EventKind::Mrd) {
                bool used = false;
                for (int a = 0; a < s.accountCount(); ++a)
                    used |= s.mrd_table_of(a) == e.option;
                EXPECT_TRUE(used) << "MRD table " << e.option << " has no account";
                EXPECT_EQ(e.start_age, static_cast<float>(s.distribution.mrdStartAge(e.option)));
                EXPECT_EQ(e.end_age, 120.0f);
            }
            if (e.kind == EventKind::AssetAllocation) {
                EXPECT_NE(s.accounts.aa_method, 0);
                EXPECT_EQ(e.start_age, s.accounts.aa_start_age);
                EXPECT_EQ(e.end_age, 120.0f);
            }
        }
    }
}

TEST(Examples, CommandLineRoundTripIsByteExact) {
    // The process ID keeps concurrent runs from sharing a directory. remove_all clears leftovers
    // from an earlier run.
    const fs::path dir = fs::temp_directory_path() / ("ovalune_examples_round_trip-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Runs the command-line tool through the shell with every path quoted. Success means system
    // returned 0.
    auto convert = [](const fs::path& in, const fs::path& out) {
        const std::string cmd =
            std::string("\"") + OVALUNE_CLI + "\" convert \"" + in.string() + "\" \"" + out.string() + "\"";
        return std::system(cmd.c_str()) == 0;
    };
    for (int n = 1; n <= kExamples; ++n) {
        SCOPED_TRACE(n);
        // The chain is RET, JSON, RET, JSON, RET, using extensions in both letter cases. Each
        // second conversion must reproduce the first file of its format byte for byte.
        const fs::path ret = examplePath(n), a = dir / "a.json", b = dir / "b.ret", c = dir / "c.JSON",
                       d = dir / "d.RET";
        ASSERT_TRUE(convert(ret, a));
        ASSERT_TRUE(convert(a, b));
        ASSERT_TRUE(convert(b, c));
        ASSERT_TRUE(convert(c, d));
        EXPECT_EQ(bytesOf(b), bytesOf(ret));
        EXPECT_EQ(bytesOf(c), bytesOf(a));
        EXPECT_EQ(bytesOf(d), bytesOf(ret));
    }
    fs::remove_all(dir);
}

TEST(Examples, CommandLineRefusesABadFormAndWritesNothing) {
    const fs::path dir = fs::temp_directory_path() / ("ovalune_examples_refused-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The block ends the stream, so the file is complete before the tool reads it.
        std::ofstream(dir / "typo.json") << R"({"events": [{"kind": 2, "amout": 5}]})";
    }
    // Standard error goes to err.txt so its first line can be checked.
    const std::string cmd = std::string("\"") + OVALUNE_CLI + "\" convert \"" + (dir / "typo.json").string() +
                            "\" \"" + (dir / "typo.ret").string() + "\" 2>\"" + (dir / "err.txt").string() + "\"";
    const int status = std::system(cmd.c_str());
    // WEXITSTATUS is meaningful only after a normal exit, hence the ASSERT before it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // A refused form must leave no output file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(dir / "typo.ret"));
    std::ifstream err(dir / "err.txt");
    std::string line;
    std::getline(err, line);
    EXPECT_NE(line.find("JSON ERROR: "), std::string::npos) << line;
    // The message must name the field's path, events[0], along with the misspelt key.
    EXPECT_NE(line.find(R"(events[0]: unknown field "amout")"), std::string::npos) << line;
    fs::remove_all(dir);
}

} // namespace
} // namespace ovalune
