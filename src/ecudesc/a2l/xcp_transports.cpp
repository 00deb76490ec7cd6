/*
 * Parses the XCP transport blocks for CAN, UDP, TCP and FlexRay into a PhTransport. Each entry
 * point reads its leading positional values, then loops over keyword items until the block ends,
 * and hands items it doesn't know to a common handler for nested protocol layer and DAQ blocks.
 * UDP and TCP share one body parser and differ only in the closing keyword. FlexRay also builds a
 * list of buffers, and the slots of its two initial buffers are copied into the master and slave
 * identifiers of the transport. The DAQ list index is passed through to the parsers that select or
 * read DAQ lists.
 */
#include "ecudesc/a2l/xcp.h"

namespace a2l {

namespace {

// The codes start at 1, so the 0 that read_flx_choice returns for an unknown header type can't be
// mistaken for one of these.
constexpr Choice<int> header_types[] = {
    {"HEADER_NAX"_xcp, 1},         {"HEADER_NAX_FILL"_xcp, 2},      {"HEADER_NAX_CTR"_xcp, 3},
    {"HEADER_NAX_FILL3"_xcp, 4},   {"HEADER_NAX_CTR_FILL2"_xcp, 5}, {"HEADER_NAX_LEN"_xcp, 6},
    {"HEADER_NAX_CTR_LEN"_xcp, 7}, {"HEADER_NAX_FILL2_LEN"_xcp, 8}, {"HEADER_NAX_CTR_FILL_LEN"_xcp, 9},
};

constexpr Choice<PhPacketAlignment> packet_alignments[] = {
    {"PACKET_ALIGNMENT_8"_xcp, PhPacketAlignment::bits_8},
    {"PACKET_ALIGNMENT_16"_xcp, PhPacketAlignment::bits_16},
    {"PACKET_ALIGNMENT_32"_xcp, PhPacketAlignment::bits_32},
};

constexpr Choice<PhFlxChannel> channels[] = {{"A"_xcp, PhFlxChannel::a}, {"B"_xcp, PhFlxChannel::b}};

// Maps each keyword to the buffer member it sets, so parse_xcp_packet can assign through the
// pointer without a case for each packet type.
constexpr Choice<PhPacketAssignment PhFlxBuffer::*> packet_types[] = {
    {"CMD"_xcp, &PhFlxBuffer::packet_cmd},         {"RES_ERR"_xcp, &PhFlxBuffer::packet_res_err},
    {"EV_SERV"_xcp, &PhFlxBuffer::packet_ev_serv}, {"DAQ"_xcp, &PhFlxBuffer::packet_daq},
    {"STIM"_xcp, &PhFlxBuffer::packet_stim},
};

constexpr Choice<PhPacketAssignment> packet_assignments[] = {
    {"NOT_ALLOWED"_xcp, PhPacketAssignment::not_allowed},
    {"FIXED"_xcp, PhPacketAssignment::fixed},
    {"VARIABLE_INITIALISED"_xcp, PhPacketAssignment::variable_initialised},
    {"VARIABLE"_xcp, PhPacketAssignment::variable},
};

/// The blocks that every transport may have, for settings that hold on it only.
void parse_common_item(Input& in, PhTransport& transport, DaqListIndex& index, int item)
{
    // Nested blocks write to the capabilities of this transport, not to those of another one in
    // the same description.
    switch (item) {
    case block("PROTOCOL_LAYER"_xcp): return parse_xcp_protocol_layer(in, transport.daq_capabilities());
    case block("DAQ"_xcp): return parse_xcp_daq(in, transport.daq_capabilities(), index);
    default: return in.ignore(item, ignored_xcp_blocks);
    }
}

// DAQ_LIST_CAN_ID number [ "VARIABLE" ] [ "FIXED" identifier ]
void parse_daq_list_can_id(Input& in, PhTransport& transport, DaqListIndex& index)
{
    // Selecting the list comes first because the number that names it is the first thing in the
    // block. VARIABLE is accepted but stores nothing; only FIXED carries an identifier, so without
    // it can_id keeps its value.
    PhDaqList& list = select_daq_list(in, transport.daq_capabilities(), index);
    in.accept("VARIABLE"_xcp);
    if (in.accept("FIXED"_xcp))
        in.read_integer(list.can_id);
    in.expect(T_END);
    in.expect("DAQ_LIST_CAN_ID"_xcp);
}

/// Stops after the "/end".
void parse_xcp_on_ip(Input& in, PhTransport& transport, DaqListIndex& index)
{
    in.skip(1); // version
    in.read_integer(transport.port);
    // The loop is called without a block name because two kinds of block end here. The caller has
    // to consume the name after "/end".
    while (const int item = in.next_item()) {
        switch (item) {
        case "ADDRESS"_xcp: transport.set_string_property("ip", in.expect_string()); break;
        case "HOST_NAME"_xcp: transport.set_string_property("hostname", in.expect_string()); break;
        case "IPV6"_xcp: transport.set_string_property("ipv6", in.expect_string()); break;
        // Each of these has one argument, which is dropped.
        case "MAX_BUS_LOAD"_xcp:
        case "MAX_BIT_RATE"_xcp: in.skip(1); break;
        default: parse_common_item(in, transport, index, item);
        }
    }
}

void read_value(Input& in, PhFlxSetting<PhRef<PhProperty>>& setting, bool variable)
{
    // A failed read leaves the setting as it was. Otherwise value and flag are replaced together,
    // so the flag can't belong to an older value.
    if (const auto value = in.read_integer())
        setting = {ph_int(*value), variable};
}

void read_value(Input& in, PhFlxSetting<PhFlxChannel>& setting, bool variable)
{
    setting = {in.expect_choice(channels), variable};
}

// setting: { "FIXED" value | "VARIABLE" "INITIAL_VALUE" value }
template <class Value>
void parse_setting(Input& in, PhFlxSetting<Value>& setting)
{
    // Handles both forms: "FIXED 3" stores 3 with the flag false, and "VARIABLE INITIAL_VALUE 5"
    // stores 5 with it true. If several follow each other, the last one read wins. No match at all
    // leaves the setting untouched.
    while (in.accept("FIXED"_xcp) || in.accept("VARIABLE"_xcp)) {
        // Must be evaluated before the next token is read, since it asks which of the two keywords
        // was just accepted.
        const bool variable = in.token().code == "VARIABLE"_xcp;
        if (variable)
            in.expect("INITIAL_VALUE"_xcp);
        read_value(in, setting, variable);
    }
}

void parse_slot_id(Input& in, PhTransport& transport, PhFlxBuffer& buffer)
{
    // Needs buffer_kind to be set already, as it decides where the slot goes. The initial command
    // buffer supplies the master identifier and the initial response buffer the slave identifier;
    // a pool buffer changes neither. Without a slot value, the identifiers read so far are kept.
    parse_setting(in, buffer.slot_id);
    if (!buffer.slot_id.value)
        return;
    if (buffer.buffer_kind == PhFlxBufferKind::initial_cmd)
        transport.can_id_master = buffer.slot_id.value;
    else if (buffer.buffer_kind == PhFlxBufferKind::initial_res_err)
        transport.can_id_slave = buffer.slot_id.value;
}

void parse_xcp_lpdu_id(Input& in, PhTransport& transport, PhFlxBuffer& buffer)
{
    while (true) {
        switch (in.next_token()) {
        case "FLX_SLOT_ID"_xcp: parse_slot_id(in, transport, buffer); break;
        case "OFFSET"_xcp: parse_setting(in, buffer.offset); break;
        case "CYCLE_REPETITION"_xcp: parse_setting(in, buffer.cycle_repetition); break;
        case "CHANNEL"_xcp: parse_setting(in, buffer.channel); break;
        // The "/end" has been taken by next_token, so only the block name is left to close.
        case T_END: return in.close_block("LPDU_ID"_xcp);
        default: in.unexpected_token();
        }
    }
}

void parse_xcp_packet(Input& in, PhFlxBuffer& buffer)
{
    // Pairs of packet type and assignment may come in any order. A token that names no packet type
    // is passed over, but the end of the input is reported, since no "/end" can follow it.
    while (in.next_token() != T_END) {
        if (const auto type = in.meaning(packet_types))
            buffer.*type.value() = in.expect_choice(packet_assignments);
        else if (in.token().code == T_EOF)
            in.unexpected_token();
    }
    in.close_block("XCP_PACKET"_xcp);
}

void parse_xcp_flx_buffer(Input& in, PhTransport& transport, PhFlxBufferKind kind)
{
    // Saved now because reading the number replaces the current token. The same function serves
    // three block names, and the saved one is what must follow the closing "/end".
    const int keyword = in.token().code;
    PhFlxBuffer& buffer = transport.flx_buffers.append_new();
    // Set before the items are read, because parse_slot_id depends on it.
    buffer.buffer_kind = kind;
    if (const auto number = in.read_integer())
        buffer.number.value = *number;

    while (const int item = in.next_item()) {
        switch (item) {
        case "MAX_FLX_LEN_BUF"_xcp:
            // Unlike the LPDU settings, VARIABLE is followed directly by the number here, with no
            // INITIAL_VALUE, so parse_setting can't be used.
            while (in.accept("FIXED"_xcp) || in.accept("VARIABLE"_xcp))
                read_value(in, buffer.max_flx_len_buf, in.token().code == "VARIABLE"_xcp);
            break;
        case block("LPDU_ID"_xcp): parse_xcp_lpdu_id(in, transport, buffer); break;
        case block("XCP_PACKET"_xcp): parse_xcp_packet(in, buffer); break;
        default: in.unexpected_token();
        }
    }
    in.expect(keyword, "Keyword 'INITIAL_CMD_BUFFER' or'INITIAL_RES_ERR_BUFFER' or'POOL_BUFFER' expected after /end");
}

// Takes exactly one token whether or not it is known, which keeps the positional values behind it
// in step. An unknown token gives a warning and the zero value of the type instead of ending the
// parse.
template <class Value, std::size_t size>
Value read_flx_choice(Input& in, const Choice<Value> (&choices)[size], const char* field)
{
    in.next_token();
    const auto value = in.meaning(choices);
    if (!value)
        in.warning("Unexpected token for %s: %d", field, in.shown_code());
    return value.value_or(Value{});
}

} // namespace

void parse_xcp_on_can(Input& in, PhTransport& transport, DaqListIndex& index)
{
    in.skip(1); // version
    while (const int item = in.next_item("XCP_ON_CAN"_xcp)) {
        switch (item) {
        case "BAUDRATE"_xcp: in.read_integer(*transport.properties, "bitrate"); break;
        case "CAN_ID_MASTER"_xcp: in.read_integer(transport.can_id_master); break;
        case "CAN_ID_SLAVE"_xcp: in.read_integer(transport.can_id_slave); break;
        // A bare keyword without an argument: its presence is the value, stored as 1.
        case "MAX_DLC_REQUIRED"_xcp: transport.set_int_property("max_dlc_required", 1); break;
        case "TRANSPORT_LAYER_INSTANCE"_xcp: transport.instance_name = in.read_text(); break;
        case block("DAQ_LIST_CAN_ID"_xcp): parse_daq_list_can_id(in, transport, index); break;
        // These items have one argument each, which is skipped and not stored.
        case "CAN_ID_BROADCAST"_xcp:
        case "SAMPLE_POINT"_xcp:
        case "SAMPLE_RATE"_xcp:
        case "BTL_CYCLES"_xcp:
        case "SJW"_xcp:
        case "MAX_BUS_LOAD"_xcp:
        case "SYNC_EDGE"_xcp: in.skip(1); break;
        default: parse_common_item(in, transport, index, item);
        }
    }
}

void parse_xcp_on_udp(Input& in, PhTransport& transport, DaqListIndex& index)
{
    parse_xcp_on_ip(in, transport, index);
    in.expect("XCP_ON_UDP_IP"_xcp, "Keyword 'XCP_ON_UDP' expected after /end");
}

void parse_xcp_on_tcp(Input& in, PhTransport& transport, DaqListIndex& index)
{
    parse_xcp_on_ip(in, transport, index);
    in.expect("XCP_ON_TCP_IP"_xcp, "Keyword 'XCP_ON_TCP' expected after /end");
}

// XCP_ON_FLX version t1 fibex_file cluster_id node_address header_type packet_alignment { item }
void parse_xcp_on_flx(Input& in, PhTransport& transport, DaqListIndex& index)
{
    in.skip(1);
    in.read_integer(*transport.properties, "T1_FLX");
    // Each pass takes one token even if it isn't a string. The property then stays unset, and the
    // node address is still read from its own position.
    for (const char* key : {"FIBEX_FILE", "CLUSTER_ID"}) {
        if (in.next_token() == T_STRING)
            transport.set_string_property(key, in.text());
    }
    in.read_integer(transport.station_address);
    transport.header_type = read_flx_choice(in, header_types, "Header-Type");
    transport.packet_alignment = read_flx_choice(in, packet_alignments, "Packet-Alignment");

    using enum PhFlxBufferKind;
    // The loop starts only after the positional values, which have no keywords to recognise them
    // by. Buffers are appended in file order.
    while (const int item = in.next_item("XCP_ON_FLX"_xcp)) {
        switch (item) {
        case "TRANSPORT_LAYER_INSTANCE"_xcp: transport.instance_name = in.read_text(); break;
        case block("INITIAL_CMD_BUFFER"_xcp): parse_xcp_flx_buffer(in, transport, initial_cmd); break;
        case block("INITIAL_RES_ERR_BUFFER"_xcp): parse_xcp_flx_buffer(in, transport, initial_res_err); break;
        case block("POOL_BUFFER"_xcp): parse_xcp_flx_buffer(in, transport, pool); break;
        default: parse_common_item(in, transport, index, item);
        }
    }
}

} // namespace a2l
