#pragma once

// The script's `FrMessage`, 270 bytes: id, timestamp (int); channel, dlc, reserved_1, reserved_2 (byte); flags (int);
// data (254 bytes).

#include "can/script/message_structs.h"
#include "flexray/flexray_driver.h"

#include <optional>
#include <span>

namespace fr_message_record {

inline constexpr std::string_view name = "FrMessage";
inline constexpr std::size_t size = 270;

MessageRecordLayout layout();

/// A record has `size` bytes. The filter flag is left out.
void store(const FrFrame& frame, std::span<uint8_t> record);
/// Id, length, flags and data.
FrFrame load(std::span<const uint8_t> record);
uint32_t load_flags(std::span<const uint8_t> record);

/// The raw value that a physical one is written as: the quotient truncated, unless it lies within rounding error
/// of an integer; nothing for a factor of 0.
std::optional<double> physical_to_raw(double factor, double offset, double physical);

} // namespace fr_message_record
