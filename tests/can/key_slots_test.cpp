#include "can/key_slots.h"

#include "can/can_frame.h"

#include <gtest/gtest.h>

TEST(CanKeySlots, NumbersKeysInOrderOfComingAndKeepsStandardAndExtendedApart)
{
    CanKeySlots table;
    table.reset(2);
    const struct {
        uint32_t key;
        uint32_t slot;
        bool is_new;
    } cases[] = {
        {0x123, 0, true},
        {0x123 | CANDB_KEY_EXTENDED, 1, true},
        {0x123, 0, false},
        {0x7ff, 2, true},
        {0x20000010, 3, true}, // a key of another kind
        {0x123 | CANDB_KEY_EXTENDED, 1, false},
        // The other keys are full now: a new one gets no slot, the known ones and the standard identifiers still do.
        {0x456 | CANDB_KEY_EXTENDED, CanKeySlots::no_slot, false},
        {0x20000010, 3, false},
        {0x0, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const CanKeySlots::Found found = table.find_or_add(c.key);
        EXPECT_EQ(found.slot, c.slot);
        EXPECT_EQ(found.is_new, c.is_new);
    }
    EXPECT_EQ(table.size(), 5u);

    table.reset(2);
    EXPECT_EQ(table.find_or_add(0x456 | CANDB_KEY_EXTENDED).slot, 0u);
    EXPECT_TRUE(table.find_or_add(0x123).is_new);
}

TEST(CanKeySlots, FindsEveryKeyOfAFullTable)
{
    // Identifiers that differ in their high bits only would share places under a hash of the low ones.
    CanKeySlots table;
    constexpr uint32_t count = 3000;
    table.reset(count);
    const auto key_of = [](uint32_t n) { return (n << 17 | 0x55) | CANDB_KEY_EXTENDED; };
    for (uint32_t n = 0; n < count; ++n)
        ASSERT_EQ(table.find_or_add(key_of(n)).slot, n);
    for (uint32_t n = 0; n < count; ++n)
        ASSERT_EQ(table.find_or_add(key_of(n)).slot, n);
    EXPECT_EQ(table.find_or_add(key_of(count)).slot, CanKeySlots::no_slot);
}
