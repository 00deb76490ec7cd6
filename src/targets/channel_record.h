#pragma once

// The record that a device's record hook sees as `this`, packed:
//
//     int sequence; int timestamp_s; int timestamp_us; int timestamp_ms; int channels;
//     double <name of each active input>;   // in input order, from byte 20 on
//
// It lies at an address of the script's data segment that is a multiple of 8.

#include "targets/channel_settings.h"

#include <optional>
#include <string_view>

class ZelSignalIf;
class ZelSignalIfCompiler;
class ZelTimestamp;

/// Where the record and its values lie; none while the script has no record hook.
struct ChannelRecordLayout {
    std::optional<uint32_t> address;
    /// Of each input; 0 for one without a member, also for a name that the record has already.
    std::array<uint32_t, device_channel_count> member_addresses{};
};

/// The names of a device's record hook and of the record's struct type.
struct ChannelRecordNames {
    const char* hook;
    const char* struct_type;
};

/// Serves the record hook while the script is compiled: declares the struct type with a member for each active
/// input and reserves the record. Any other hook is refused, and so is a second record hook.
int bind_channel_record_hook(ZelSignalIf& interface, std::string_view hook_name, ZelSignalIfCompiler* compiler,
                             ChannelRecordNames names, const DeviceChannels& channels, ChannelRecordLayout& layout);

/// Writes the record's head; the values go to their members one by one with `write_channel_value`.
void write_channel_record_head(ZelSignalIf& interface, const ChannelRecordLayout& layout, uint32_t sequence,
                               int32_t seconds, int32_t microseconds, int channel_count);
void write_channel_value(ZelSignalIf& interface, uint32_t member_address, double value);
