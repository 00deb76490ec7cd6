#pragma once

#include "targets/packet_if.h"

/// The interface "Udp": datagrams to and from a peer, for scripts and as the transport of other interfaces.
///
/// Another interface sends with `send_packet` from its own thread, and receives every datagram, with the sender's
/// address, as a frame subscriber under `packet_frame_key`.
class ZelUdpIf final : public ZelPacketIf {
public:
    static constexpr auto type_key = "Udp";

    static std::unique_ptr<ZelUdpIf> create(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                            ZelSignalIfNotification* notification);

    ZelUdpIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
};
