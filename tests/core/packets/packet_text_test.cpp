/*
 * Checks how packet values and times become cell text, and how the line store behaves when packets
 * overflow it. The formatting tests build a packet of at most one column and compare the text for
 * a given width. The store test feeds packets through the listener and collects them at intervals,
 * as a display would.
 */
#include "core/packets/packet_lines.h"
#include "core/packets/packet_text.h"

using Type = ZelPacketFormat::Type;

namespace {

ZelPacketFormat one_column(Type type, int size = -1)
{
    ZelPacketFormat format(1);
    format.define_column(0, "Value", "", type, size);
    return format;
}

} // namespace

TEST(PacketText, FormatsEachKindOfColumn)
{
    // A number is right-aligned in one character less than the width: with 5, 4294967294 keeps its
    // last four digits, 7294. Text is cut on the right and counted in characters, not bytes. A
    // symbol that needs two UTF-16 units is dropped whole if just one fits. Control characters
    // become a dot or spaces, and decimal bytes take three places each, so 0xab appears as 171.
    const struct {
        Type type;
        uint32_t number;
        std::string_view bytes;
        int width;
        QString text;
        ByteMode mode = ByteMode::hexadecimal;
    } cases[] = {
        {Type::integer, 0xfffffffe, "", 5, "  -2"},
        {Type::unsigned_integer, 0xfffffffe, "", 5, "7294"},
        {Type::unsigned_integer, 1, "", 0, ""},
        {Type::text, 0, "a\tb\r\nc", 80, "a.b  c"},
        {Type::utf8_text, 0, "Größe 温度", 7, "Größe 温"},
        {Type::utf8_text, 0, "a😀", 2, "a"},
        {Type::bytes, 0, "\x01\xab\xff", 7, "01 ab f"},
        {Type::bytes, 0, "\x01\xab", 80, "  1 171", ByteMode::decimal},
        {Type::eight_bytes, 1, "", 8, ""},
    };
    for (const auto& c : cases) {
        const ZelPacketFormat format = one_column(c.type);
        ZelPacket packet(format);
        // Bytes must be tested first, since the remaining variable columns take a string and the
        // others a number.
        if (c.type == Type::bytes)
            packet.set_blob(0, {reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()});
        else if (format.column(0).is_variable())
            packet.set_string(0, c.bytes);
        else
            packet.set_uint(0, c.number);
        EXPECT_EQ(value_cell(packet, 0, c.width, c.mode), c.text);
    }
}

TEST(PacketText, ShowsTheTimeInSeconds)
{
    const ZelPacketFormat format(0);
    ZelPacket packet(format);
    // Without a time the cell stays empty instead of showing zero.
    EXPECT_EQ(time_cell(packet, 0, 16), "");
    packet.set_time(83456);
    EXPECT_EQ(time_cell(packet, 0, 16), "        83.456");
    // The second argument is the reference time in milliseconds: 83456 - 83450 gives 0.006
    // seconds. A later reference makes the result negative.
    EXPECT_EQ(time_cell(packet, 83450, 6), " 0.006");
    EXPECT_EQ(time_cell(packet, 83460, 6), "-0.004");
}

TEST(PacketLines, LargePacketsPushOutTheOldestBeforeTheStoreIsFull)
{
    const ZelPacketFormat format = one_column(Type::bytes, 4000);
    // 1048576 bytes hold at most 262 packets of 4000 bytes, so most of the 1000 must be pushed
    // out.
    ZelPacketLines lines(1 << 20);
    lines.set_format(format);
    ZelPacket packet(format);
    packet.set_blob(0, std::vector<uint8_t>(4000));

    for (uint32_t number = 1; number <= 1000; ++number) {
        packet.set_counter(number);
        ASSERT_EQ(lines.listener().on_packet(packet), 0);
        // Collecting every 50 packets, about 200000 bytes, keeps the reader ahead of the overflow.
        if (number % 50 == 0)
            lines.take_new_lines();
        if (number == 50)
            lines.toggle_selection(1);
    }
    EXPECT_EQ(lines.packet(lines.total_lines()).counter(), 1000u);
    // Counters and line numbers both start at 1, so they stay equal as long as dropped lines keep
    // their numbers.
    EXPECT_EQ(lines.packet(lines.first_line()).counter(), lines.first_line());
    EXPECT_EQ(lines.selected_count(), 0);
}
