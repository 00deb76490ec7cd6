#pragma once

#include "platform/ip_socket.h"

#include <QString>

#include <cstdint>

/// The address of a dotted text, in host byte order. Each component counts modulo 256, characters other than digits
/// are passed over, fewer than four components fill the last octets ("10.1" is 0.0.10.1) and of more than four the
/// last four count. An empty text gives 0.0.0.0.
uint32_t parse_ip_address(const QString& text);

/// "a.b.c.d".
QString ip_address_text(uint32_t address);
/// "a.b.c.d:port".
QString endpoint_text(platform::Ipv4Endpoint endpoint);

/// The form in which the scripts' packet structures hold an address: the first octet in the least significant byte.
constexpr int32_t script_ip(uint32_t address)
{
    return int32_t((address >> 24) | ((address >> 8) & 0xff00) | ((address << 8) & 0xff0000) | (address << 24));
}
constexpr uint32_t from_script_ip(int32_t value)
{
    return uint32_t(script_ip(uint32_t(value)));
}
