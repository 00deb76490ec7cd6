#pragma once

#include "can/acceptance_filter.h"

#include <QString>

#include <bitset>

class PnxConfigGroup;

enum class CanBusKind { can, lin };

/// "CAN" or "LIN": the bus in texts, and the type under which hardware user names are kept.
const char* bus_kind_name(CanBusKind bus);

/// How a CAN or LIN interface uses its bus.
struct CanSettings {
    static constexpr int default_can_bitrate = 500'000;
    static constexpr int default_data_bitrate = 2'000'000;
    static constexpr int default_lin_bitrate = 20'000;
    static constexpr std::size_t lin_id_count = 64;

    static CanSettings defaults(CanBusKind bus);

    QString channel{};    ///< the name of a hardware channel; empty for none
    QString connect_to{}; ///< the key of the interface whose receive queue this one shares; empty for none
    QString protocol{};   ///< the name of a message type; empty for none
    int bitrate = default_can_bitrate;
    bool canfd = false;
    int data_bitrate = default_data_bitrate;
    CanAcceptanceFilter filter_std{};
    CanAcceptanceFilter filter_ext{.extended_id = true};

    bool lin_master = true;
    bool enhanced_checksum = false;
    std::bitset<lin_id_count> enhanced_checksum_ids{};
    int break_length = 0; ///< extra bit times, up to 255; 0 for none

    bool operator==(const CanSettings&) const = default;

    /// A key that is missing or out of range leaves its setting as it is.
    void read_configuration(const PnxConfigGroup& group, CanBusKind bus);
    void write_configuration(PnxConfigGroup& group, CanBusKind bus) const;
};
