// IF_DATA ASAP1B_CCP

#include "ecudesc/a2l/if_data.h"

namespace a2l {

namespace {

/// By their code, from 0.
constexpr TimeStep raster_units[] = {
    {PhTimeUnit::microseconds, 1}, {PhTimeUnit::microseconds, 10}, {PhTimeUnit::microseconds, 100},
    {PhTimeUnit::milliseconds, 1}, {PhTimeUnit::milliseconds, 10}, {PhTimeUnit::milliseconds, 100},
};

constexpr Choice<int> daq_modes[] = {{"ALTERNATING"_ccp, 0}, {"BURST"_ccp, 1}};
constexpr Choice<bool> extension_is_per_odt[] = {{"DAQ"_ccp, false}, {"ODT"_ccp, true}};

constexpr Ignored ignored_at_top[] = {{"ADDRESS_MAPPING"_ccp, 3}, {"ADDR_MAPPING"_ccp, 3}, {"DP_BLOB"_ccp, 3}};

constexpr Ignored ignored_in_tp_blob[] = {
    {"SAMPLE_POINT"_ccp, 1},
    {"SAMPLE_RATE"_ccp, 1},
    {"BTL_CYCLES"_ccp, 1},
    {"SJW"_ccp, 1},
    {"SYNC_EDGE"_ccp, 1},
    {"CONSISTENCY"_ccp, 1},
    {"RESUME_SUPPORTED"_ccp, 0},
    {"STORE_SUPPORTED"_ccp, 0},
    {"DAQ_RESUME_SUPPORTED"_ccp, 0},
    {block("CAN_PARAM"_ccp), 3},
};

constexpr Ignored page_attributes[] = {
    {"RAM"_ccp, 0},
    {"ROM"_ccp, 0},
    {"FLASH"_ccp, 0},
    {"EEPROM"_ccp, 0},
    {"RAM_INIT_BY_ECU"_ccp, 0},
    {"RAM_INIT_BY_TOOL"_ccp, 0},
    {"AUTO_FLASH_BACK"_ccp, 0},
    {"FLASH_BACK"_ccp, 0},
    {"DEFAULT"_ccp, 0},
};

// KP_BLOB extension address size { "RASTER" number }
void parse_kp_blob(Input& in, PhEntity* measurement)
{
    const auto read = [&] { return in.next_token() == T_INTEGER ? std::optional(in.low_32_bits()) : std::nullopt; };
    const auto extension = read();
    const auto address = read();
    in.skip(1);
    if (measurement && extension && address) {
        if (*address != 0)
            measurement->address = ph_int(*address);
        if (*extension != 0)
            measurement->address_extension = ph_int(*extension);
    }
    while (in.accept("RASTER"_ccp))
        in.skip(1);
}

/// A number that both the source's record and its DAQ list keep.
void read_source_number(Input& in, PhProperty& source, const char* key, PhRef<PhProperty>& field)
{
    if (const auto value = in.read_integer()) {
        append_named(source, key, ph_int(*value));
        field = ph_int(*value);
    }
}

void read_source_raster(Input& in, PhProperty& source, PhDaqList& list)
{
    if (in.next_token() == T_STRING) {
        append_named(source, "raster", ph_string(in.text()));
    } else if (in.token().code == T_INTEGER) {
        in.put_back();
        read_source_number(in, source, "source_id", list.event_channel);
    }
}

/// Stops after an "/end": its own, or without a "/begin" that of the SOURCE.
void parse_ccp_qp_blob(Input& in, PhProperty& source, PhDaqList& list)
{
    read_source_number(in, source, "daq_number", list.number);
    while (const int item = in.next_item()) {
        switch (item) {
        case "LENGTH"_ccp: in.read_integer(list.max_odt); break;
        case "CAN_ID_VARIABLE"_ccp:
            append_named(source, "can_id_variable", ph_int(1));
            list.can_id.reset();
            break;
        case "CAN_ID_FIXED"_ccp: read_source_number(in, source, "can_id_fixed", list.can_id); break;
        case "FIRST_PID"_ccp: read_source_number(in, source, "first_pid", list.first_pid); break;
        case "RASTER"_ccp: read_source_raster(in, source, list); break;
        case "EXCLUSIVE"_ccp: in.skip(1); break;
        case "REDUCTION_ALLOWED"_ccp: break;
        default: in.unexpected_token();
        }
    }
}

// SOURCE name scaling_unit period { item }
void parse_ccp_source(Input& in, PhDaqCapabilities& capabilities)
{
    PhDaqList& list = capabilities.daq_lists.append_new();
    list.set_name(in.expect_string());
    PhProperty& source = add_record(capabilities, "sources", list.name());
    for (const char* key : {"scaling_unit", "period"}) {
        if (const auto value = in.read_integer())
            append_named(source, key, ph_int(*value));
    }

    while (const int item = in.next_item("SOURCE"_ccp)) {
        switch (item) {
        case "DISPLAY_IDENTIFIER"_ccp: in.skip(1); break;
        case "QP_BLOB"_ccp:
            parse_ccp_qp_blob(in, source, list);
            in.put_back();
            break;
        case block("QP_BLOB"_ccp):
            parse_ccp_qp_blob(in, source, list);
            in.close_block("QP_BLOB"_ccp);
            break;
        default: in.unexpected_token();
        }
    }
}

// RASTER name short_name channel unit rate { "EXCLUSIVE" channel }
void parse_ccp_raster(Input& in, PhDaqCapabilities& capabilities)
{
    static constexpr Ignored ignored[] = {{"EXCLUSIVE"_ccp, 1}};

    PhRaster& raster = capabilities.rasters.append_new();
    raster.set_name(in.expect_string());
    raster.event_short_name = in.expect_identifier_or_string("String or Identifier expected");
    in.read_integer(raster.channel);
    const auto unit = in.read_integer();
    raster.timing = make_cycle(raster_units, unit, in.read_integer());
    in.ignore_rest("RASTER"_ccp, ignored);
}

// EVENT_GROUP long_name short_name { "RASTER" channel }
void parse_ccp_event_group(Input& in, PhDaqCapabilities& capabilities)
{
    const PhString long_name = in.expect_string();
    if (in.next_in_string_mode() != T_STRING)
        in.fail("String expected");
    PhProperty& group = add_record(capabilities, "event_groups", in.text());
    group.set_long_name(long_name);

    const auto rasters = ph_new<PhProperty>();
    while (in.accept("RASTER"_ccp)) {
        if (const auto channel = in.read_integer())
            rasters->append(ph_int(*channel));
    }
    if (rasters->is_list())
        append_named(group, "rasters", rasters);
    in.expect_end("EVENT_GROUP"_ccp);
}

void parse_ccp_seed_key(Input& in, PhDaqCapabilities& capabilities)
{
    in.next_in_string_mode();
    for (const char* key : {"seed_key_dll_name_cal", "seed_key_dll_name_daq", "seed_key_dll_name_pgm"}) {
        if (in.token().code != T_STRING) {
            in.warning("String expected");
            break;
        }
        capabilities.set_string_property(key, in.text());
        in.next_token();
    }
    in.put_back();
    in.expect_end("SEED_KEY"_ccp);
}

void parse_ccp_checksum(Input& in, PhDaqCapabilities& capabilities)
{
    capabilities.set_string_property("checksum_dll_name", in.expect_string());
    in.expect_end("CHECKSUM"_ccp);
}

/// The numbers are those of `PhByteOrder`.
std::optional<int32_t> read_byte_order_code(Input& in)
{
    if (!in.accept(T_IDENTIFIER))
        return in.read_integer();
    if (in.token().text == "MSB_FIRST")
        return int(PhByteOrder::big_endian);
    if (in.token().text == "MSB_LAST")
        return int(PhByteOrder::little_endian);
    in.warning("Invalid Byteorder '%s' in ASAP1B_CCP/TP_BLOB", in.text().c_str());
    return int(PhByteOrder::undefined);
}

void read_byte_order(Input& in, PhDaqCapabilities& capabilities)
{
    const auto code = read_byte_order_code(in);
    if (!code)
        return;
    capabilities.set_int_property("ccp_byteorder_code", *code);
    if (const auto order = PhByteOrder(*code); order == PhByteOrder::big_endian || order == PhByteOrder::little_endian)
        set_byte_order(in, capabilities, order, "CCP/TP_BLOB");
    else
        in.warning("Invalid Byteorder %d in ASAP1B_CCP/TP_BLOB", *code);
}

void read_address_extension(Input& in, PhDaqCapabilities& capabilities)
{
    const bool per_odt = in.read_choice(extension_is_per_odt);
    capabilities.set_int_property("address_extension", per_odt);
    capabilities.address_extension_type = per_odt ? PhAddressExtensionType::odt : PhAddressExtensionType::daq;
}

// DEFINED_PAGES number name extension address length { attribute }
void parse_ccp_defined_pages(Input& in)
{
    in.skip(5);
    in.ignore_rest("DEFINED_PAGES"_ccp, page_attributes);
}

// CHECKSUM_PARAM procedure limit { "CHECKSUM_CALCULATION" page }
void parse_ccp_checksum_param(Input& in)
{
    static constexpr Ignored ignored[] = {{"CHECKSUM_CALCULATION"_ccp, 1}};
    in.skip(2);
    in.ignore_rest("CHECKSUM_PARAM"_ccp, ignored);
}

// TP_BLOB ccp_version blob_version send_id receive_id station_address byte_order { item }
void parse_ccp_tp_blob(Input& in, PhProtocol& protocol)
{
    PhDaqCapabilities& capabilities = *protocol.daq_capabilities;
    const auto transport = make_transport("CAN", PhTransportType::can);
    protocol.transports.append(transport);
    in.skip(2);
    in.read_integer(transport->can_id_master);
    in.read_integer(transport->can_id_slave);
    in.read_integer(transport->station_address);
    read_byte_order(in, capabilities);

    while (const int item = in.next_item("TP_BLOB"_ccp)) {
        switch (item) {
        case "BAUDRATE"_ccp: in.read_integer(*transport->properties, "bitrate"); break;
        case "BYTES_ONLY"_ccp: transport->set_int_property("bytes_only", 1); break;
        case "DAQ_MODE"_ccp: capabilities.set_int_property("daq_mode", in.read_choice(daq_modes)); break;
        case "ADDRESS_EXTENSION"_ccp: read_address_extension(in, capabilities); break;
        case "OPTIONAL_CMD"_ccp:
            if (const auto command = in.read_integer())
                list_setting(capabilities, "optional_cmd").append(ph_int(*command));
            break;
        case block("DEFINED_PAGES"_ccp): parse_ccp_defined_pages(in); break;
        case block("CHECKSUM_PARAM"_ccp): parse_ccp_checksum_param(in); break;
        default: in.ignore(item, ignored_in_tp_blob);
        }
    }
}

void parse_ccp_block(Input& in, PhProtocol* protocol)
{
    const int keyword = in.token().code;
    if (!protocol || keyword == "KP_BLOB"_ccp)
        return in.skip_block(keyword);
    switch (keyword) {
    case "SOURCE"_ccp: return parse_ccp_source(in, *protocol->daq_capabilities);
    case "RASTER"_ccp: return parse_ccp_raster(in, *protocol->daq_capabilities);
    case "EVENT_GROUP"_ccp: return parse_ccp_event_group(in, *protocol->daq_capabilities);
    case "SEED_KEY"_ccp: return parse_ccp_seed_key(in, *protocol->daq_capabilities);
    case "CHECKSUM"_ccp: return parse_ccp_checksum(in, *protocol->daq_capabilities);
    case "TP_BLOB"_ccp: return parse_ccp_tp_blob(in, *protocol);
    default: in.unexpected_token();
    }
}

} // namespace

void parse_ccp(Input& in, Owner owner)
{
    const TableScope scope(in, ccp_table);
    while (const int item = in.next_item()) {
        if (is_block(item))
            parse_ccp_block(in, protocol_of(owner, "CCP", PhProtocolType::ccp));
        else if (item == "KP_BLOB"_ccp)
            parse_kp_blob(in, owner.measurement);
        else
            in.ignore(item, ignored_at_top);
    }
}

} // namespace a2l
