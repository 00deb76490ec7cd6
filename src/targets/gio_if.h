#pragma once

#include "targets/gio_units.h"
#include "targets/packet_if.h"

/// The interface "GIO": datagrams to and from a GIO I/O unit, and the table of its 32 units, which the configuration
/// keeps for the user.
class ZelGioIf final : public ZelPacketIf {
public:
    static constexpr auto type_key = "GIO";

    static std::unique_ptr<ZelGioIf> create(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                            ZelSignalIfNotification* notification);

    ZelGioIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);

    const GioUnits& units() const { return units_; }
    /// Takes the settings and the units over; true when anything changed, which is announced.
    bool apply(const PacketIfSettings& settings, const GioUnits& units);

    int write_configuration(PnxConfig& config) override;

private:
    void read_units(const PnxConfigGroup& group);

    GioUnits units_ = default_gio_units();
};
