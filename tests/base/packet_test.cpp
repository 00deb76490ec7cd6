#include "base/packet_store.h"

#include <gtest/gtest.h>

using Type = ZelPacketFormat::Type;

namespace {

ZelPacketFormat three_columns(int text_size, int bytes_size, Type text_type = Type::text)
{
    ZelPacketFormat format(3);
    format.define_column(0, "Id", "", Type::unsigned_integer);
    format.define_column(1, "Name", "", text_type, text_size);
    format.define_column(2, "Data", "", Type::bytes, bytes_size);
    return format;
}

} // namespace

TEST(Packet, LaysOutCutsAndResetsItsColumns)
{
    const auto format = three_columns(16, 8192);
    EXPECT_EQ(format.column(2).offset, 24u);
    EXPECT_EQ(format.minimum_size(), 30u);
    EXPECT_EQ(format.maximum_size(), 8238u);

    ZelPacket packet(format);
    packet.set_time(12345);
    packet.set_uint(0, 0xdeadbeef);
    packet.set_string(1, "12345678901234567890");
    packet.set_blob(2, std::vector<uint8_t>(9000, 1));
    EXPECT_EQ(packet.time_ms(), 12345u);
    EXPECT_EQ(packet.uint_value(0), 0xdeadbeef);
    EXPECT_EQ(packet.text(1), "123456789012345");
    EXPECT_EQ(packet.field(2).size(), 8192u);

    packet.reset();
    packet.set_blob(2, std::vector<uint8_t>(5, 'x'));
    EXPECT_EQ(packet.text(1), "");
    EXPECT_EQ(packet.flags(), 0);
}

TEST(Packet, NeverOutgrowsItsLengthFieldNorCutsACharacter)
{
    const auto format = three_columns(5, 100'000, Type::utf8_text);
    ZelPacket packet(format);
    packet.set_string(1, "温度");
    packet.set_blob(2, std::vector<uint8_t>(100'000));
    EXPECT_EQ(packet.text(1), "温");
    EXPECT_EQ(packet.record().size(), 65535u);

    ZelPacketStore store(1 << 20);
    store.on_packet(packet);
    ZelPacket copy(format);
    ASSERT_EQ(store.peek_record(copy), 0);
    EXPECT_TRUE(std::ranges::equal(copy.record(), packet.record()));
}

TEST(PacketStore, RefusesWholeRecordsWhenFullAndGoesOnOnceOldOnesAreDropped)
{
    const auto format = three_columns(16, 1000);
    ZelPacketSource source("test", format);
    ZelPacketStore store(50'000);
    source.add_listener(store);
    ZelPacket packet(format);
    const auto send = [&](uint32_t id) {
        packet.reset();
        packet.set_uint(0, id);
        packet.set_blob(2, std::vector<uint8_t>(968));
        source.notify(packet);
    };
    for (uint32_t id = 0; id <= 50; ++id)
        send(id);
    EXPECT_EQ(store.record_count(), 50u);
    EXPECT_TRUE(store.has_overflowed());

    store.skip_head_records(20);
    send(51);
    source.remove_listener(store);
    send(52);
    store.record_flags(30) |= ZelPacket::selected;
    store.move_cursor_records(30);
    ASSERT_EQ(store.peek_record(packet), 0);
    EXPECT_EQ(packet.uint_value(0), 51u);
    EXPECT_EQ(packet.flags(), ZelPacket::selected);
    EXPECT_EQ(store.move_cursor_records(5), 4);
    EXPECT_EQ(store.peek_record(packet), -1);

    store.clear();
    EXPECT_EQ(store.byte_count(), 0u);
    EXPECT_FALSE(store.has_overflowed());
}

TEST(PacketSource, LetsAListenerChangeTheListenersWhileItIsCalled)
{
    struct Listener : ZelPacketListener {
        int on_packet(ZelPacket&) override
        {
            ++calls;
            if (on_call)
                std::exchange(on_call, nullptr)();
            return 0;
        }
        int calls = 0;
        std::function<void()> on_call;
    };
    const auto format = three_columns(8, 8);
    ZelPacketSource source("test", format);
    Listener first, second, late;
    source.add_listener(first);
    source.add_listener(second);
    first.on_call = [&] {
        source.remove_listener(first);
        source.remove_listener(second);
        source.add_listener(late);
    };

    ZelPacket packet(format);
    source.notify(packet);
    EXPECT_EQ(first.calls + second.calls + late.calls, 1);
    source.notify(packet);
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(first.calls + second.calls, 1);
}
