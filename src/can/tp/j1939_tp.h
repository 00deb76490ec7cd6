#pragma once

#include "can/tp/transport_protocol.h"

/// The transport protocol of SAE J1939-21. The two identifiers are those that the messages would have in a single
/// frame: they give the parameter group and the addresses, and with the destination the mode.
std::unique_ptr<ZelTransportProtocol> j1939tp_create(ZelTransportChannel& channel);
