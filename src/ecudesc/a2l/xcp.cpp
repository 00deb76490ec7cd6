/*
 * Reads the XCP part of an IF_DATA, one inner block at a time. `parse_xcp` puts the XCP keyword
 * table in force and passes each block to `parse_xcp_block`, which fills the protocol or makes a
 * transport. The parsers of both share one index of DAQ lists. Merging the lists of the last CAN
 * transport into the protocol waits for the closing "/end", because the blocks may come in any
 * order.
 */
#include "ecudesc/a2l/xcp.h"

#include "ecudesc/model/reader.h"

namespace a2l {

namespace {

struct TransportKind {
    const char* name;
    PhTransportType type;
    void (*parse)(Input&, PhTransport&, DaqListIndex&);
};

constexpr Choice<TransportKind> transport_kinds[] = {
    {"XCP_ON_CAN"_xcp, {"CAN", PhTransportType::can, parse_xcp_on_can}},
    {"XCP_ON_UDP_IP"_xcp, {"UDP", PhTransportType::udp, parse_xcp_on_udp}},
    {"XCP_ON_TCP_IP"_xcp, {"TCP", PhTransportType::tcp, parse_xcp_on_tcp}},
    {"XCP_ON_FLX"_xcp, {"FlexRay", PhTransportType::flexray, parse_xcp_on_flx}},
};

/// What one IF_DATA has held so far.
struct Interface {
    PhProtocol* protocol = nullptr;
    PhRef<PhTransport> last_on_can;
    bool has_protocol_layer = false;
};

void parse_xcp_block(Input& in, Interface& interface, DaqListIndex& index)
{
    const int keyword = in.token().code;
    if (const auto kind = in.meaning(transport_kinds)) {
        const auto transport = make_transport(kind->name, kind->type);
        // Attached before it is parsed, so that a syntax error leaves what was read of it. Without
        // a protocol the block is still parsed, but its transport is attached to nothing.
        if (interface.protocol)
            interface.protocol->transports.append(transport);
        if (kind->type == PhTransportType::can)
            interface.last_on_can = transport;
        kind->parse(in, *transport, index);
    } else if (keyword != "DAQ"_xcp && keyword != "PROTOCOL_LAYER"_xcp) {
        // The table holds block codes, while the token after "/begin" has the plain keyword's
        // code, hence the conversion.
        in.ignore(block(keyword), ignored_xcp_blocks);
    } else if (!interface.protocol) {
        in.skip_block(keyword);
    } else if (keyword == "DAQ"_xcp) {
        parse_xcp_daq(in, *interface.protocol->daq_capabilities, index);
    } else {
        parse_xcp_protocol_layer(in, *interface.protocol->daq_capabilities);
        interface.has_protocol_layer = true;
    }
}

/// Moves the CAN identifiers of the transport's DAQ lists to the protocol's lists of the same numbers.
void merge_daq_lists(const PhReader& reader, const PhProtocol& protocol, PhTransport& can, const DaqListIndex& index)
{
    if (!can.has_daq_capabilities() || can.daq_capabilities().daq_lists.empty())
        return;
    PhDaqCapabilities& own = can.daq_capabilities();
    if (!protocol.daq_lists().empty())
        reader.log("Merging DAQ-Lists ... \n");
    for (const PhDaqList* list : own.daq_lists) {
        if (!list->number)
            continue;
        // The key holds the id of the protocol's capabilities, so the transport's list 3 finds the
        // protocol's list 3 and not itself. Only the `can_id` is taken over.
        const auto match = index.find({protocol.daq_capabilities->object_id(), list->number->to_int()});
        if (match != index.end())
            match->second->can_id = list->can_id;
    }
    own.daq_lists = {};
    // With its lists gone, the transport keeps its capabilities only for rasters or properties.
    if (own.rasters.empty() && own.properties->count() == 0) {
        reader.log("Delete PhDaqCapabilities\n");
        can.drop_daq_capabilities();
    }
}

} // namespace

void parse_xcp(Input& in, Owner owner)
{
    DaqListIndex local_index;
    // The index of a module outlives this call, so a later IF_DATA of the same module finds the
    // lists read here.
    DaqListIndex& index = owner.module ? owner.module->daq_lists : local_index;
    Interface interface;
    // Has to be in force before the first `accept`, because a word gets its code when it is read.
    const TableScope scope(in, xcp_table);
    while (in.accept(T_BEGIN)) {
        interface.protocol = protocol_of(owner, "XCP", PhProtocolType::xcp);
        in.next_token();
        parse_xcp_block(in, interface, index);
    }
    in.expect(T_END);
    if (interface.has_protocol_layer && interface.last_on_can)
        merge_daq_lists(in.reader(), *interface.protocol, *interface.last_on_can, index);
}

} // namespace a2l
