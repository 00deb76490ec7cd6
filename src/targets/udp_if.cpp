/*
 * Makes the UDP flavour of the shared packet interface: a table of names and message texts goes to
 * the ZelPacketIf constructor, and `create` adds the stored configuration.
 */
#include "targets/udp_if.h"

namespace {

const ZelPacketIf::Variant& udp_variant()
{
    // Built on the first call and shared by all instances, so the texts keep the language of that
    // moment. As a static it outlives the interfaces that are given the reference.
    static const ZelPacketIf::Variant variant{
        .type_name = ZelUdpIf::type_key,
        .class_name = "ZelUdpIf",
        .struct_name = "UdpPacket",
        .trace_script_packets = true,
        .connected = ZelPacketIf::tr("ZelUdpIf: Connected to %1.%2.%3.%4:%5."),
        .listen_bind_failed = ZelPacketIf::tr("Error in ZelUdpIf: bind() failed (r=%1)."),
        .listen_bind_failure_is_info = true,
        .listening = ZelPacketIf::tr("Listen on %1.%2.%3.%4:%5."),
        .bind_failed = ZelPacketIf::tr("bind() failed (r=%1)"),
        .local_address = ZelPacketIf::tr("ZelUdpIf: Local address is %1.%2.%3.%4:%5."),
        .event_failed = ZelPacketIf::tr("WSAEventSelect(): r=%1"),
    };
    return variant;
}

} // namespace

std::unique_ptr<ZelUdpIf> ZelUdpIf::create(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                           ZelSignalIfNotification* notification)
{
    auto udp = std::make_unique<ZelUdpIf>(host, notification);
    // Without a group the new interface keeps the state its constructor gave it.
    if (group)
        udp->read_configuration(*group, true);
    return udp;
}

ZelUdpIf::ZelUdpIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelPacketIf(udp_variant(), host, notification)
{
}
