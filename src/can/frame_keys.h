#pragma once

#include "can/can_frame.h"

inline constexpr uint32_t CAN_KEY_REMOTE = 0x40000000;
inline constexpr uint32_t CAN_KEY_ERROR_FRAME = 0xffff;

/// The key by which trigger conditions and script hooks pick frames. A LIN header that nobody answered counts as a
/// remote frame, and a response with a wrong checksum as an error frame.
inline uint32_t selection_key(const CanFrame& frame)
{
    if (frame.has_flag(CANMSG_FLAG_ERROR | CANMSG_FLAG_LIN_CHECKSUM))
        return CAN_KEY_ERROR_FRAME;
    return frame.has_flag(CANMSG_FLAG_REMOTE | CANMSG_FLAG_LIN_HEADER) ? frame.key() | CAN_KEY_REMOTE : frame.key();
}

/// True for a data frame that arrived intact.
inline bool has_valid_data(const CanFrame& frame)
{
    const bool is_wakeup_pulse = frame.has_flag(CANMSG_FLAG_WAKEUP) && frame.dlc == 0;
    return !is_wakeup_pulse &&
           !frame.has_flag(CANMSG_FLAG_ERROR | CANMSG_FLAG_REMOTE | CANMSG_FLAG_LIN_HEADER | CANMSG_FLAG_LIN_CHECKSUM);
}
