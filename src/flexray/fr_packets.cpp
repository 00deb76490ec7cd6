#include "flexray/fr_packets.h"

#include <array>

namespace {

namespace column {
constexpr int channel = 0;
constexpr int flags = 1;
constexpr int id = 2;
constexpr int cycle = 3;
constexpr int length = 4;
constexpr int data = 5;
constexpr int count = 6;
} // namespace column

struct FlagLetter {
    char letter;
    uint32_t flag;
};

constexpr std::array flag_letters{
    FlagLetter{'F', FRMSG_FLAG_FILTER},        FlagLetter{'A', FRMSG_FLAG_TXACK},
    FlagLetter{'S', FRMSG_FLAG_STARTUP},       FlagLetter{'Y', FRMSG_FLAG_SYNC},
    FlagLetter{'N', FRMSG_FLAG_NULL_FRAME},    FlagLetter{'P', FRMSG_FLAG_PAYLOAD_PREAMBLE},
    FlagLetter{'V', FRMSG_FLAG_VALID_FRAME},   FlagLetter{'E', FRMSG_FLAG_SYNTAX_ERROR},
    FlagLetter{'C', FRMSG_FLAG_CONTENT_ERROR}, FlagLetter{'B', FRMSG_FLAG_SLOT_BOUNDARY_VIOLATION},
    FlagLetter{'T', FRMSG_FLAG_TIMESTAMP},
};

std::string_view channel_text(uint8_t channel)
{
    switch (channel) {
    case 1: return "A ";
    case 2: return " B";
    case 3: return "AB";
    default: return "  ";
    }
}

} // namespace

ZelPacketFormat fr_packet_format()
{
    using Type = ZelPacketFormat::Type;
    ZelPacketFormat format(column::count);
    format.define_column(column::channel, "Channel", "FlexRay Channel", Type::text, 3);
    format.define_column(
        column::flags, "Flags",
        "<p>Flags:<ul><li><b>F</b>: Filter</li><li><b>A</b>: Transmit Acknowledge</li><li><b>S</b>: "
        "Startup Frame</li><li><b>Y</b>: Sync Frame</li><li><b>N</b>: Null Frame</li><li><b>P</b>: "
        "Payload Preamble</li><li><b>V</b>: Valid Frame</li><li><b>E</b>: Syntax Error</li><li><b>C</b>"
        ": Content Error</li><li><b>B</b>: Slot Boundary Violation</li><li><b>T</b>: Timestamp</li>"
        "</ul></p>",
        Type::text, 14);
    format.define_column(column::id, "ID", "FlexRay ID", Type::unsigned_integer);
    format.define_column(column::cycle, "Cycle", "Cylce Counter", Type::unsigned_integer);
    format.define_column(column::length, "Length", "Packet Length", Type::unsigned_integer);
    format.define_column(column::data, "Data", "Contents of the Packet", Type::bytes, 256);
    return format;
}

void fill_fr_packet(ZelPacket& packet, const FrFrame& frame)
{
    packet.reset();
    packet.set_time(frame.time_ms());
    packet.set_string(column::channel, channel_text(frame.channel));
    std::array<char, flag_letters.size()> letters{};
    for (std::size_t i = 0; i < flag_letters.size(); ++i)
        letters[i] = (frame.flags & flag_letters[i].flag) != 0 ? flag_letters[i].letter : ' ';
    packet.set_string(column::flags, std::string_view(letters.data(), letters.size()));
    packet.set_uint(column::id, frame.id);
    packet.set_uint(column::cycle, frame.cycle);
    packet.set_uint(column::length, frame.length);
    packet.set_blob(column::data, frame.payload());
}
