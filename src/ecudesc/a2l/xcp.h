#pragma once

// The blocks of IF_DATA XCP.

#include "ecudesc/a2l/if_data.h"

namespace a2l {

/// Blocks that may stand at the top and in every transport, and of which nothing is kept.
inline constexpr Ignored ignored_xcp_blocks[] = {
    {block("DAQ_EVENT"_xcp), Ignored::anything},
    {block("PAG"_xcp), Ignored::anything},
    {block("PGM"_xcp), Ignored::anything},
    {block("SEGMENT"_xcp), Ignored::anything},
};

// xcp_protocol_layer.cpp
void parse_xcp_protocol_layer(Input& in, PhDaqCapabilities& capabilities);

// xcp_daq.cpp
void parse_xcp_daq(Input& in, PhDaqCapabilities& capabilities, DaqListIndex& index);

/// Reads a list's number, and answers the list of that number or else a new one.
PhDaqList& select_daq_list(Input& in, PhDaqCapabilities& capabilities, DaqListIndex& index);

// xcp_transports.cpp
void parse_xcp_on_can(Input& in, PhTransport& transport, DaqListIndex& index);
void parse_xcp_on_udp(Input& in, PhTransport& transport, DaqListIndex& index);
void parse_xcp_on_tcp(Input& in, PhTransport& transport, DaqListIndex& index);
void parse_xcp_on_flx(Input& in, PhTransport& transport, DaqListIndex& index);

} // namespace a2l
