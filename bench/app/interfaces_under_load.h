#pragma once

#include "support/environment.h"

#include <QByteArray>

namespace load {

/// Counts the datagrams of its peer and answers each to its sender.
constexpr auto udp_echo_script = R"(
variables { int received = 0; }
on UdpPacket {
    received++;
    this.dest_ip = this.source_ip;
    this.dest_port = this.source_port;
    udpSendPacket(this);
}
on stopped { printf("datagrams received: %d\n", received); }
)";

/// A datagram interface that listens at the address and runs the script.
inline QByteArray listening_udp(const QByteArray& address, int port, const QByteArray& script_file)
{
    return "[Udp]\nactive=true\nname=\"Peer\"\nlocal_ip_address=\"" + address +
           "\"\nlocal_port_number=" + QByteArray::number(port) +
           "\nlocal_port_valid=true\nremote_port_valid=false\nscript_file=\"" + script_file + "\"\n";
}

/// The example plug-in. It asks for the CAN interface named "CAN 1" and answers its frames 0x100 with 0x101.
inline QByteArray echo_plugin()
{
    return "[DLL]\nactive=true\nname=\"Echo\"\ndllname=\"" + test_support::beside_programs("plugins/echo.so").toUtf8() +
           "\"\n";
}

} // namespace load
