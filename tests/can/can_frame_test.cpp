#include "can/can_frame.h"

#include "base/bit_set.h"
#include "can/frame_receiver.h"
#include "can/id_filter_list.h"
#include "config/config.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

TEST(CanFrameText, ReadsBaseAndFlagsFromTrailingLetters)
{
    const struct {
        const char* text;
        uint32_t id;
        uint32_t flags;
    } cases[] = {
        {"100", 100, 0},
        {"7ffH", 0x7ff, 0},
        {"123xh", 0x123, CANMSG_FLAG_EXT_ID},
        {"1Arws", 1, CANMSG_FLAG_REMOTE | CANMSG_FLAG_WAKEUP | CANMSG_FLAG_ONE_SHOT},
        {"1FFFFFFFhxl+", 0x1fffffff, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_FDF | CANMSG_FLAG_BRS},
        {"err", 0, CANMSG_FLAG_ERROR},
        {"ErrorFrame", 0, CANMSG_FLAG_ERROR},
        {"ehr", 0xe, CANMSG_FLAG_REMOTE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CanFrame frame{.id = 77, .flags = CANMSG_FLAG_NERR};
        ASSERT_EQ(frame.parse_id_text(c.text), 0);
        EXPECT_EQ(std::pair(frame.id, frame.flags), std::pair(c.id, c.flags));

        CanFrame again;
        ASSERT_EQ(again.parse_id_text(frame.id_text()), 0);
        EXPECT_EQ(again, frame);
    }
    for (const char* text : {"", "er", "h", "ff", "Ramp", "error frames", "100000000h"})
        EXPECT_EQ(CanFrame().parse_id_text(text), -1) << text;
}

TEST(CanFrameText, ReadsAtMostSixtyFourDataBytes)
{
    CanFrame frame{.dlc = 4};
    frame.parse_data_text("11 a2b  f-f");
    EXPECT_EQ(frame.data_text(), "11 2B 00 FF");

    frame.parse_data_text(QByteArray("5 ").repeated(100).toStdString());
    EXPECT_THAT(frame.data, testing::Each(5));
}

TEST(CanFrameFifo, MarksTheFirstFrameAfterALoss)
{
    CanFrameFifo fifo(2, 2, 2);
    for (const uint32_t id : {1, 2, 3, 4})
        fifo.put({.id = id});
    fifo.flush();
    fifo.put({.id = 5});
    fifo.put({.id = 6});

    EXPECT_EQ(fifo.lost_count(), 2u);
    EXPECT_EQ(fifo.queue()[0].flags, CANMSG_FLAG_SW_OVERRUN);
    EXPECT_EQ(fifo.queue()[1].flags, 0u);
}

TEST(CanIdFilterList, MergesSplitsAndSurvivesSaving)
{
    CanIdFilterList list(false, CanIdFilterType::pass);
    list.add_range(0x7f0, 0x900);
    list.add_range(0x120, 0x108);
    list.add_range(0x100, 0x110);
    list.add_id(0x121);
    list.add_id(0x105);
    EXPECT_FALSE(list.add_id(0x800));
    list.optimize();
    list.remove_id(0x110);
    list.remove_id(0x7f0);
    EXPECT_THAT(list.ranges(),
                ElementsAre(CanIdRange{0x100, 0x10f}, CanIdRange{0x111, 0x121}, CanIdRange{0x7f1, 0x7ff}));

    PnxConfig saved;
    list.write_configuration(*saved.add_group("filter"));
    PnxConfig loaded;
    loaded.parse(saved.to_text());
    CanIdFilterList copy;
    copy.read_configuration(*loaded.get_group("filter"));
    EXPECT_EQ(copy, list);

    ZelBitSet passing(0, CAN_MAX_STD_ID + 1);
    copy.apply_to_bitset(passing);
    EXPECT_EQ(passing.count(), 48u);
    copy.set_filter_type(CanIdFilterType::block);
    copy.apply_to_bitset(passing);
    EXPECT_EQ(passing.count(), 2000u);
    EXPECT_TRUE(passing.test(0x110));
}
