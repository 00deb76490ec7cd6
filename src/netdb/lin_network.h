#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t LIN_MAX_ID = 0x3f;
inline constexpr uint32_t LIN_MASTER_REQUEST_ID = 0x3c;
inline constexpr uint32_t LIN_SLAVE_RESPONSE_ID = 0x3d;

/// The six bits of a frame identifier with their two parity bits, as sent in the header.
constexpr uint8_t lin_protected_id(uint32_t id)
{
    const auto bit = [id](int number) { return (id >> number) & 1; };
    const uint32_t even = bit(0) ^ bit(1) ^ bit(2) ^ bit(4);
    const uint32_t odd = bit(1) ^ bit(3) ^ bit(4) ^ bit(5) ^ 1;
    return uint8_t((id & LIN_MAX_ID) | even << 6 | odd << 7);
}

/// One slot of a schedule table.
struct CANdbLinSlot {
    enum class Kind {
        unconditional,   ///< the header of `id`, answered by the frame's publisher
        event_triggered, ///< the header of `id`, answered by a slave that has news in one of the associated frames
        sporadic,        ///< the first of the associated frames in which the master has news, else silence
        master_request,  ///< `request`, or else a pending diagnostic request
        slave_response
    };

    Kind kind = Kind::unconditional;
    std::string name; ///< of the frame or the configuration command
    uint32_t id = 0;  ///< of a sporadic slot: that of its first frame
    double delay_ms = 0;
    std::vector<uint32_t> associated_ids;
    std::string collision_table;                   ///< event-triggered: the table that resolves a collision, if any
    std::optional<std::array<uint8_t, 8>> request; ///< the payload of a configuration command
};

struct CANdbLinScheduleTable {
    std::string name;
    std::vector<CANdbLinSlot> entries;
};

/// What a LIN slave says of itself.
struct CANdbLinSlave {
    std::string name;
    std::string protocol_version; ///< that of the network unless the node has its own
    uint8_t configured_nad = 0;
    uint8_t initial_nad = 0;
    uint16_t supplier_id = 0x7fff; ///< the wildcard unless given
    uint16_t function_id = 0xffff; ///< the wildcard unless given
};

/// What a LIN description holds beyond nodes, messages and signals. A frame's publisher is its message's transmitter.
struct CANdbLinNetwork {
    std::string protocol_version;
    uint32_t bitrate = 0; ///< bit/s
    std::string master;
    double time_base_ms = 0;
    double jitter_ms = 0;
    std::vector<CANdbLinSlave> slaves;
    std::vector<CANdbLinScheduleTable> schedule_tables;

    const CANdbLinScheduleTable* find_schedule_table(std::string_view name) const
    {
        for (const CANdbLinScheduleTable& table : schedule_tables) {
            if (table.name == name)
                return &table;
        }
        return nullptr;
    }
};
