#pragma once

#include "can/tp/transport_protocol.h"

/// VW TP 2.0. Identifiers from 0x200 to 0x2ef are those of the channel set-up, in which the two nodes agree on a
/// pair for their data; any others are taken as that pair. Whoever sends first opens the connection.
std::unique_ptr<ZelTransportProtocol> vwtp20_create(ZelTransportChannel& channel);
