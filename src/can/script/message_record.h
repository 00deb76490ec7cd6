#pragma once

// The script's `CanMessage`: id, timestamp, timestamp_us (int); channel, dlc, reserved_1, reserved_2 (byte);
// flags (int); data (64 bytes).

#include "can/can_frame.h"
#include "can/script/message_structs.h"

namespace can_message_record {

inline constexpr std::string_view name = "CanMessage";
inline constexpr std::size_t size = 84;

MessageRecordLayout layout();

// A record has `size` bytes.
void store(const CanFrame& frame, std::span<uint8_t> record);
/// Without the time and the channel.
CanFrame load(std::span<const uint8_t> record);
uint32_t load_flags(std::span<const uint8_t> record);

} // namespace can_message_record
