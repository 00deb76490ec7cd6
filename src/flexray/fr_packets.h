#pragma once

#include "base/packet.h"
#include "flexray/flexray_driver.h"

/// The columns of the packet trace's rows of FlexRay traffic: channel, flags, slot, cycle, length and payload.
ZelPacketFormat fr_packet_format();

/// Fills a packet of that format with the frame. Allocates nothing.
void fill_fr_packet(ZelPacket& packet, const FrFrame& frame);
