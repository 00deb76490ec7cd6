// The data of the objects that are looked at:
//
//   CAN message       0 channel, from 1  2 flags  3 data length  4 identifier  8 eight data bytes
//   CAN error frame   0 channel
//
// Every other object, such as a system variable, is passed over.

#include "logging/frames/log_file_blf.h"

#include "base/byte_order.h"

#include <array>
#include <cstring>

namespace {

enum ObjectType { can_message = 1, can_error_frame = 2 };
enum FrameOffset { at_channel = 0, at_flags = 2, at_dlc = 3, at_id = 4, at_data = 8 };
constexpr std::size_t can_message_size = 16;
constexpr std::size_t can_error_frame_size = 4;

struct FlagBits {
    uint8_t bits;
    uint32_t flag;
};

constexpr FlagBits flag_bits[] = {
    {0x0f, CANMSG_FLAG_TXACK}, {0x20, CANMSG_FLAG_NERR}, {0x40, CANMSG_FLAG_WAKEUP}, {0x80, CANMSG_FLAG_REMOTE}};

/// The frame's flags for each value of the flags byte, so that a frame looks them up at once.
constexpr auto flags_of_byte = [] {
    std::array<uint32_t, 256> flags{};
    for (std::size_t byte = 0; byte < flags.size(); ++byte) {
        for (const auto& [bits, flag] : flag_bits)
            flags[byte] |= (byte & bits) ? flag : 0;
    }
    return flags;
}();

void decode_message(std::string_view data, CanFrame& frame)
{
    frame.set_key(load_le<uint32_t>(&data[at_id]) & (CANDB_KEY_EXTENDED | CAN_MAX_EXT_ID));
    frame.flags |= flags_of_byte[uint8_t(data[at_flags])];
    frame.dlc = std::min<uint8_t>(uint8_t(data[at_dlc]), CAN_MAX_CLASSIC_LENGTH);
    std::memcpy(frame.data.data(), &data[at_data], CAN_MAX_CLASSIC_LENGTH);
}

/// False for an object that is no frame.
bool decode_frame(const BlfObjectRecord& object, CanFrame& frame)
{
    if (object.type == can_message && object.data.size() >= can_message_size)
        decode_message(object.data, frame);
    else if (object.type == can_error_frame && object.data.size() >= can_error_frame_size)
        frame.flags = CANMSG_FLAG_ERROR;
    else
        return false;

    frame.channel = uint8_t(std::clamp(load_le<uint16_t>(&object.data[at_channel]) - 1, 0, UINT8_MAX));
    frame.set_time_us(int64_t(object.time_us));
    return true;
}

} // namespace

LogFileError LogFileBlf::begin_reading()
{
    blf_.emplace(input());
    return LogFileError::Success;
}

LogFileError LogFileBlf::read_frame(CanFrame& frame)
{
    frame = {};
    if (!input().is_open())
        return LogFileError::ReadError;

    for (BlfObjectRecord object;;) {
        const LogFileError result = blf_->next_object(object);
        if (result != LogFileError::Success || decode_frame(object, frame))
            return result;
    }
}
