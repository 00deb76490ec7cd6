// IF_DATA ASAP1B_GMLAN

#include "ecudesc/a2l/if_data.h"

namespace a2l {

namespace {

// The codes are those of the GMLAN keyword table, so a match needs that table in force, as it is
// throughout parse_gmlan.
constexpr Choice<PhByteOrder> byte_orders[] = {
    {"BYTEORDER_MSB_FIRST"_gmlan, PhByteOrder::big_endian},
    {"BYTEORDER_MSB_LAST"_gmlan, PhByteOrder::little_endian},
};

// The number counts the tokens after the keyword: RDBPI_PARAMETER takes two with it, QP_BLOB none.
// An item in none of the cases of parse_gmlan_source and not listed here ends the parse.
constexpr Ignored ignored_in_source[] = {
    {"QP_BLOB"_gmlan, 0},           {"FREERUNNINGMODE"_gmlan, 0}, {"QP_BLOB_VERSION"_gmlan, 1},
    {"TRANSMISSION_MODE"_gmlan, 1}, {"AVAILABLE_ON"_gmlan, 1},    {"RDBPI_PARAMETER"_gmlan, 2},
};

// For a block the count must be exact, because Input::ignore expects the "/end" right behind it:
// SESSION, three tokens, "/end", SESSION.
constexpr Ignored ignored_in_tp_blob[] = {
    {block("SESSION"_gmlan), 3},
    {block("DATA_ACCESS"_gmlan), 6},
    {block("DIAG_BAUD"_gmlan), 4},
};

constexpr Ignored ignored_in_can[] = {
    {"SamplePoint"_gmlan, 1},
    {"SamplesPerBit"_gmlan, 1},
    {"BTL_CYCLES"_gmlan, 1},
    {"SJW"_gmlan, 1},
    {"SYNC_EDGE"_gmlan, 1},
    {"NETWORK_LIMITS"_gmlan, 2},
    {"USDTP_TIMING"_gmlan, 7},
    {"USDTP_TIMING_DEFAULTS"_gmlan, 7},
    {block("ADDRESS_AND_LENGTH_FORMAT_IDENTIFIER"_gmlan), 1},
    {block("TransportProtocolVersion"_gmlan), 1},
};

void parse_id_range(Input& in, PhPropertyList& settings, const char* first_key, const char* last_key)
{
    // Both range blocks come through here, so the closing keyword is taken from the token that
    // opened the block. It must be saved before next_item reads on.
    const int keyword = in.token().code;
    while (const int item = in.next_item()) {
        switch (item) {
        case "FIRST_ID"_gmlan: in.read_integer(settings, first_key); break;
        case "LAST_ID"_gmlan: in.read_integer(settings, last_key); break;
        default: in.unexpected_token();
        }
    }
    in.expect(keyword);
}

void parse_uudt_can_ids(Input& in, PhPropertyList& settings, PhDaqList& list)
{
    while (const int item = in.next_item()) {
        switch (item) {
        case "FIRST_CAN_ID"_gmlan:
            // The first id is kept twice: among the settings, which all sources share, and in the
            // DAQ list of this source. Without a number neither is touched.
            if (const auto id = in.read_integer()) {
                settings.set_int("can_id_first", *id);
                list.can_id = ph_int(*id);
            }
            break;
        case "LAST_CAN_ID"_gmlan: in.read_integer(settings, "can_id_last"); break;
        default: in.unexpected_token();
        }
    }
    in.expect("UUDT_CAN_IDs"_gmlan);
}

void parse_source_can(Input& in, PhPropertyList& settings, PhDaqList& list)
{
    // Only UUDT_CAN_IDs blocks may stand here. The token that ends the loop is put back by accept,
    // so the expect below still sees the "/end".
    while (in.accept(T_BEGIN)) {
        in.expect("UUDT_CAN_IDs"_gmlan);
        parse_uudt_can_ids(in, settings, list);
    }
    in.expect(T_END);
    in.expect("CAN"_gmlan);
}

// SOURCE name number rate { item }. A source is a DAQ list and a raster at once.
void parse_gmlan_source(Input& in, PhDaqCapabilities& capabilities)
{
    PhDaqList& list = capabilities.daq_lists.append_new();
    PhRaster& raster = capabilities.rasters.append_new();
    const PhString name = in.expect_string();
    add_record(capabilities, "sources", name);
    list.set_name(name);
    raster.set_name(name);
    raster.event_short_name = name;
    raster.daq = true;
    in.read_integer(list.number);
    // This must follow the read above, since the raster's channel is the number of the DAQ list.
    raster.channel = list.number;
    // The rate is not kept.
    in.skip(1);

    PhPropertyList& settings = *capabilities.properties;
    while (const int item = in.next_item("SOURCE"_gmlan)) {
        switch (item) {
        case block("CAN"_gmlan): parse_source_can(in, settings, list); break;
        case block("AVAILABLE_PERIODIC_IDENTIFIER_RANGE"_gmlan):
            parse_id_range(in, settings, "packet_id_first", "packet_id_last");
            break;
        case block("AVAILABLE_PARAMETER_IDENTIFIER_RANGE"_gmlan):
            parse_id_range(in, settings, "parameter_id_first", "parameter_id_last");
            break;
        default: in.ignore(item, ignored_in_source);
        }
    }
}

void parse_gmlan_can(Input& in, PhTransport& transport)
{
    in.read_integer(*transport.properties, "bitrate");
    while (const int item = in.next_item("CAN"_gmlan)) {
        // The slave's id stands before the master's. Both are required in place: a token that is
        // no number is used up with a warning and leaves its field alone.
        if (item == block("ADDRESS"_gmlan)) {
            in.read_integer(transport.can_id_slave);
            in.read_integer(transport.can_id_master);
            in.expect(T_END);
            in.expect("ADDRESS"_gmlan);
        } else {
            in.ignore(item, ignored_in_can);
        }
    }
}

// TP_BLOB blob_version protocol_version byte_order { block }
void parse_gmlan_tp_blob(Input& in, PhProtocol& protocol)
{
    // The transport is added before any CAN block is seen, so a TP_BLOB without one still yields a
    // transport. Several CAN blocks would all write to this one.
    const auto transport = make_transport("CAN", PhTransportType::can);
    protocol.transports.append(transport);
    in.skip(2);
    in.next_token();
    // An unknown word only warns, and the capabilities keep the byte order that protocol_of gave
    // them from the module.
    if (const auto order = in.meaning(byte_orders))
        set_byte_order(in, *protocol.daq_capabilities, *order, "GMLAN/TP_BLOB");
    else
        in.warning("Invalid Byteorder %d in ASAP1B_GMLAN/TP_BLOB", in.shown_code());

    while (const int item = in.next_item("TP_BLOB"_gmlan)) {
        if (item == block("CAN"_gmlan))
            parse_gmlan_can(in, *transport);
        else
            in.ignore(item, ignored_in_tp_blob);
    }
}

} // namespace

void parse_gmlan(Input& in, Owner owner)
{
    // The former table must be back before parse_if_data checks the closing IF_DATA, whose code
    // belongs to that table. The end of this scope sees to it, also when an error is thrown.
    const TableScope scope(in, gmlan_table);
    while (in.accept(T_BEGIN)) {
        // Asked for inside the loop, so an IF_DATA without blocks makes no protocol, and later
        // blocks find the one made by the first. Without a module there is nowhere to store
        // anything, and the blocks are skipped by their nesting.
        PhProtocol* protocol = protocol_of(owner, "GMLAN", PhProtocolType::gmlan);
        const int keyword = in.next_token();
        if (!protocol)
            in.skip_block(keyword);
        else if (keyword == "SOURCE"_gmlan)
            parse_gmlan_source(in, *protocol->daq_capabilities);
        else if (keyword == "TP_BLOB"_gmlan)
            parse_gmlan_tp_blob(in, *protocol);
        else
            in.unexpected_token();
    }
    in.expect(T_END);
}

} // namespace a2l
