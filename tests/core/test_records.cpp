#include "core/model/record_codec.h"
#include "core/model/scenario.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovalune {
namespace {

TEST(Records, EventFieldsLandAtTheirOffsets) {
    ScenarioEvent e;
    e.kind = EventKind::Mortgage;
    e.amount = 1.0f;
    e.account_id = -1;
    e.description.set("House");
    e.payment_account_id = 0x1234;
    std::vector<uint8_t> b(kEventBytes);
    encodeEvent(e, b);
    EXPECT_EQ(b[16], 4);
    EXPECT_EQ(b[17], 0);
    // 1.0f is 0x3F800000, little-endian.
    EXPECT_EQ(b[18], 0x00);
    EXPECT_EQ(b[21], 0x3F);
    EXPECT_EQ(b[24], 0xFF);
    EXPECT_EQ(b[25], 0xFF);
    EXPECT_EQ(b[70], 'H');
    EXPECT_EQ(b[75], 0);
    EXPECT_EQ(b[158], 0x34);
    EXPECT_EQ(b[159], 0x12);
    ScenarioEvent back;
    decodeEvent(b, back);
    EXPECT_EQ(back, e);
}

TEST(Records, AccountTableTailOffsets) {
    AccountTable t;
    t.account_count = 2;
    t.records[1].slot = 7;
    t.next_account_id = 0x01020304;
    t.mrd_method = 2;
    t.aa_method = 1;
    std::vector<uint8_t> b(kAccountTableBytes);
    encodeAccountTable(t, b);
    EXPECT_EQ(b[2 + 82 + 80], 7);
    EXPECT_EQ(b[4102], 4);
    EXPECT_EQ(b[4105], 1);
    EXPECT_EQ(b[4118], 2);
    EXPECT_EQ(b[4122], 1);
    AccountTable back;
    decodeAccountTable(b, back);
    EXPECT_EQ(back, t);
}

} // namespace
} // namespace ovalune
