#include "diag/diag_if.h"

#include "diag/diag_frame_receiver.h"
#include "targets/ip_address.h"
#include "targets/udp_if.h"

namespace {

/// The limited broadcast, or the directed one of a /24 network, which answers come from any host of.
bool is_broadcast(uint32_t address)
{
    return address == platform::ipv4_broadcast || (address & 0xff) == 0xff;
}

} // namespace

int ZelDiagIf::send_datagram(std::span<const uint8_t> bytes)
{
    return static_cast<ZelUdpIf*>(udp_if_)->send_packet(bytes, false);
}

void ZelDiagIf::accept_udp_sender(DiagFrameReceiver& receiver) const
{
    const uint32_t remote = parse_ip_address(static_cast<ZelUdpIf*>(udp_if_)->settings().remote_address);
    if (!is_broadcast(remote))
        receiver.accept_only_from(remote);
}
