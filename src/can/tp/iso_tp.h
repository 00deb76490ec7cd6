#pragma once

#include "can/tp/transport_protocol.h"

/// ISO 15765-2 with normal addressing. It sends classic frames, and also receives CAN FD frames.
std::unique_ptr<ZelTransportProtocol> isotp_create(ZelTransportChannel& channel);
