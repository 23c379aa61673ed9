#pragma once
// The largest scenario the tables hold: 150 events, 50 accounts, 99 ages.

#include "core/model/scenario.h"

#include <string>

namespace ovalune {

inline Scenario largestScenario() {
    Scenario s;
    s.header.start_age = 21;
    s.header.end_age = 120;
    s.header.tax_rate = 20;
    s.header.inflation_rate = 3;
    static const AccountKind kinds[] = {AccountKind::InvestmentSavings, AccountKind::RetirementSavings,
                                        AccountKind::TaxFreeSavings, AccountKind::Asset, AccountKind::Equity};
    for (int i = 0; i < kMaxAccounts; ++i) {
        const int id = s.addAccountId();
        Account& a = s.accounts.records[static_cast<std::size_t>(i)];
        a.name.set("Account " + std::to_string(i));
        a.kind = static_cast<int16_t>(kinds[i % 5]);
        a.initial_amount = 20000.0f + 1000.0f * static_cast<float>(i);
        a.initial_rate = 3.0f + static_cast<float>(i % 4);
        a.random_min_rate = 1;
        a.random_max_rate = 9;
        a.access_order.set(std::to_string(i % 17));
        a.group = static_cast<int16_t>(i % 10);
        a.penalty = a.kind == static_cast<int16_t>(AccountKind::RetirementSavings) ? 1 : 0;
        s.distribution.mrd_code[static_cast<std::size_t>(s.slotOf(i))] =
            a.kind == static_cast<int16_t>(AccountKind::RetirementSavings) ? 10 : 0;
        (void)id;
    }
    s.distribution.mrd_start_age1 = 70;
    for (int k = 0; k < kMrdTableAges; ++k)
        s.distribution.mrd_table[0][static_cast<std::size_t>(k)] = 27.0f - 0.8f * static_cast<float>(k);
    s.distribution.mrd_target_account_id = 0;
    for (int g = 0; g < kMaxGroups; ++g)
        s.groups.names[static_cast<std::size_t>(g)].set("Group " + std::to_string(g));
    s.recompute_summary();

    for (int i = 0; i < kMaxEvents; ++i) {
        ScenarioEvent& e = s.events[static_cast<std::size_t>(s.appendEvent())];
        e.description.set("Event " + std::to_string(i));
        e.start_age = 21.0f + static_cast<float>(i % 60);
        e.end_age = e.start_age + 30.0f;
        e.account_id = static_cast<int16_t>(i % kMaxAccounts);
        switch (i % 10) {
        case 0: case 1: case 2:
            e.kind = EventKind::Deposit;
            e.amount = 2000;
            e.inflate = 1;
            break;
        case 3: case 4: case 5:
            e.kind = EventKind::Withdrawal;
            e.amount = 3000;
            e.adjust_rate = 2;
            e.option = 1;
            e.extra = 1000;
            break;
        case 6:
            e.kind = EventKind::Transfer;
            e.amount = 500;
            e.option = static_cast<int16_t>((i + 1) % kMaxAccounts);
            break;
        case 7:
            e.kind = EventKind::Mortgage;
            e.amount = 250000;
            e.amount2 = 50000;
            e.account_id = 0;
            e.rate = 5;
            e.years = 25;
            e.rate2 = 2;
            e.extra = 3000;
            e.inflate = 1;
            e.adjust_rate = e.start_age + 20.0f;
            e.selling_pct = 6;
            break;
        case 8:
            e.kind = EventKind::Loan;
            e.amount = 20000;
            e.rate = 7;
            e.years = 5;
            break;
        default:
            e.kind = EventKind::Loan;
            e.inflate = kCreditCardMarker;
            e.amount = 5000;
            e.rate = 18;
            e.monthly_payment = 250;
            e.extra = 100;
            break;
        }
    }
    return s;
}

} // namespace ovalune
