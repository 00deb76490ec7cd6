/*
 * Reads the DAQ block of XCP into the capabilities of a protocol or transport. `parse_xcp_daq`
 * takes a head of values in fixed order and then items in any order, and sends lists, events,
 * timestamp and stimulation settings to their own parsers. The constant tables translate keywords
 * into model values, so the XCP keyword table has to be in force while this code runs.
 * `select_daq_list` ties repeated mentions of a list number to one object through the index that
 * the caller passes in.
 */
#include "ecudesc/a2l/xcp.h"

namespace a2l {

namespace {

constexpr Choice<PhDaqConfigType> config_types[] = {
    {"STATIC"_xcp, PhDaqConfigType::static_lists},
    {"DYNAMIC"_xcp, PhDaqConfigType::dynamic_lists},
};

constexpr Choice<PhOptimisationType> optimisation_types[] = {
    {"OPTIMISATION_TYPE_DEFAULT"_xcp, PhOptimisationType::default_type},
    {"OPTIMISATION_TYPE_ODT_TYPE_16"_xcp, PhOptimisationType::odt_type_16},
    {"OPTIMISATION_TYPE_ODT_TYPE_32"_xcp, PhOptimisationType::odt_type_32},
    {"OPTIMISATION_TYPE_ODT_TYPE_64"_xcp, PhOptimisationType::odt_type_64},
    {"OPTIMISATION_TYPE_ODT_TYPE_ALIGNMENT"_xcp, PhOptimisationType::odt_type_alignment},
    {"OPTIMISATION_TYPE_MAX_ENTRY_SIZE"_xcp, PhOptimisationType::max_entry_size},
};

constexpr Choice<PhAddressExtensionType> address_extension_types[] = {
    {"ADDRESS_EXTENSION_FREE"_xcp, PhAddressExtensionType::free},
    {"ADDRESS_EXTENSION_ODT"_xcp, PhAddressExtensionType::odt},
    {"ADDRESS_EXTENSION_DAQ"_xcp, PhAddressExtensionType::daq},
};

constexpr Choice<PhIdentificationFieldType> identification_field_types[] = {
    {"IDENTIFICATION_FIELD_TYPE_ABSOLUTE"_xcp, PhIdentificationFieldType::absolute},
    {"IDENTIFICATION_FIELD_TYPE_RELATIVE_BYTE"_xcp, PhIdentificationFieldType::relative_byte},
    {"IDENTIFICATION_FIELD_TYPE_RELATIVE_WORD"_xcp, PhIdentificationFieldType::relative_word},
    {"IDENTIFICATION_FIELD_TYPE_RELATIVE_WORD_ALIGNED"_xcp, PhIdentificationFieldType::relative_word_aligned},
};

constexpr Choice<PhGranularity> daq_granularities[] = {
    {"GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE"_xcp, PhGranularity::byte},
    {"GRANULARITY_ODT_ENTRY_SIZE_DAQ_WORD"_xcp, PhGranularity::word},
    {"GRANULARITY_ODT_ENTRY_SIZE_DAQ_DWORD"_xcp, PhGranularity::dword},
    {"GRANULARITY_ODT_ENTRY_SIZE_DAQ_DLONG"_xcp, PhGranularity::dlong},
};

// Sizes in bytes rather than an enumeration, because `parse_stim` stores the value as an integer
// property.
constexpr Choice<int> stim_granularities[] = {
    {"GRANULARITY_ODT_ENTRY_SIZE_STIM_BYTE"_xcp, 1},
    {"GRANULARITY_ODT_ENTRY_SIZE_STIM_WORD"_xcp, 2},
    {"GRANULARITY_ODT_ENTRY_SIZE_STIM_DWORD"_xcp, 4},
    {"GRANULARITY_ODT_ENTRY_SIZE_STIM_DLONG"_xcp, 8},
};

constexpr Choice<PhOverloadIndication> overload_indications[] = {
    {"NO_OVERLOAD_INDICATION"_xcp, PhOverloadIndication::none},
    {"OVERLOAD_INDICATION_PID"_xcp, PhOverloadIndication::by_pid},
    {"OVERLOAD_INDICATION_EVENT"_xcp, PhOverloadIndication::by_event},
};

// Sizes in bytes: SIZE_DWORD is stored as 4, and 0 stands for no timestamp at all.
constexpr Choice<int> timestamp_sizes[] = {
    {"NO_TIME_STAMP"_xcp, 0},
    {"SIZE_BYTE"_xcp, 1},
    {"SIZE_WORD"_xcp, 2},
    {"SIZE_DWORD"_xcp, 4},
};

using enum PhTimeUnit;

// clang-format off
constexpr Choice<TimeStep> timestamp_units[] = {
    {"UNIT_1S"_xcp, {seconds, 1}},
    {"UNIT_1MS"_xcp, {milliseconds, 1}}, {"UNIT_10MS"_xcp, {milliseconds, 10}}, {"UNIT_100MS"_xcp, {milliseconds, 100}},
    {"UNIT_1US"_xcp, {microseconds, 1}}, {"UNIT_10US"_xcp, {microseconds, 10}}, {"UNIT_100US"_xcp, {microseconds, 100}},
    {"UNIT_1NS"_xcp, {nanoseconds, 1}}, {"UNIT_10NS"_xcp, {nanoseconds, 10}}, {"UNIT_100NS"_xcp, {nanoseconds, 100}},
    {"UNIT_1PS"_xcp, {picoseconds, 1}}, {"UNIT_10PS"_xcp, {picoseconds, 10}}, {"UNIT_100PS"_xcp, {picoseconds, 100}},
};

/// By their code, from 0.
constexpr TimeStep event_units[] = {
    {nanoseconds, 1}, {nanoseconds, 10}, {nanoseconds, 100},
    {microseconds, 1}, {microseconds, 10}, {microseconds, 100},
    {milliseconds, 1}, {milliseconds, 10}, {milliseconds, 100},
    {seconds, 1},
    {picoseconds, 1}, {picoseconds, 10}, {picoseconds, 100},
};

// The number is the count of values behind the keyword, so a flag without a value has 0. The
// blocks at the end are passed over whatever they contain.
constexpr Ignored ignored_in_daq[] = {
    {"STORE_DAQ_SUPPORTED"_xcp, 0}, {"DAQ_ALTERNATING_SUPPORTED"_xcp, 1},
    {"CPU_LOAD_MAX"_xcp, 1}, {"CPU_LOAD_MAX_TOTAL"_xcp, 1}, {"MAX_DAQ_TOTAL"_xcp, 1},
    {"MAX_ODT_TOTAL"_xcp, 1}, {"MAX_ODT_DAQ_TOTAL"_xcp, 1}, {"MAX_ODT_STIM_TOTAL"_xcp, 1},
    {"MAX_ODT_ENTRIES_TOTAL"_xcp, 1}, {"MAX_ODT_ENTRIES_DAQ_TOTAL"_xcp, 1}, {"MAX_ODT_ENTRIES_STIM_TOTAL"_xcp, 1},
    {block("CPU_LOAD_CONSUMPTION_DAQ"_xcp), Ignored::anything},
    {block("CPU_LOAD_CONSUMPTION_STIM"_xcp), Ignored::anything},
    {block("CPU_LOAD_CONSUMPTION_QUEUE"_xcp), Ignored::anything},
    {block("DAQ_MEMORY_CONSUMPTION"_xcp), Ignored::anything},
    {block("MIN_CYCLE_TIME"_xcp), Ignored::anything},
};
// clang-format on

constexpr Ignored ignored_in_event[] = {
    {"CONSISTENCY"_xcp, 1},
    {"COMPLEMENTARY_BYPASS_EVENT_CHANNEL_NUMBER"_xcp, 1},
    {"CPU_LOAD_MAX"_xcp, 1},
    {block("CPU_LOAD_CONSUMPTION_DAQ"_xcp), Ignored::anything},
    {block("CPU_LOAD_CONSUMPTION_STIM"_xcp), Ignored::anything},
    {block("CPU_LOAD_CONSUMPTION_QUEUE"_xcp), Ignored::anything},
    {block("MIN_CYCLE_TIME"_xcp), Ignored::anything},
};

/// False if the token is no direction.
bool read_direction(Input& in, bool& daq, bool& stim)
{
    // The token is consumed even if it is no direction, and then both flags stay as they were.
    // Flags are only added: DAQ_STIM sets both, and so does DAQ in one item followed by STIM in
    // another.
    const int code = in.next_token();
    const bool acquires = code == "DAQ"_xcp || code == "DAQ_STIM"_xcp;
    const bool stimulates = code == "STIM"_xcp || code == "DAQ_STIM"_xcp;
    daq |= acquires;
    stim |= stimulates;
    return acquires || stimulates;
}

void parse_stim(Input& in, PhPropertyList& settings)
{
    static constexpr Ignored ignored[] = {{"BIT_STIM_SUPPORTED"_xcp, 0}, {"MIN_ST_STIM"_xcp, 1}};
    settings.set_int("granularity_odt_entry_size_stim", in.read_choice(stim_granularities));
    in.read_integer(settings, "max_odt_entry_size_stim");
    while (const int item = in.next_item())
        in.ignore(item, ignored);
    // The loop was given no keyword to check, so the name after "/end" is still to be read here.
    in.expect("STIM"_xcp);
}

// TIMESTAMP_SUPPORTED ticks size unit [ "TIMESTAMP_FIXED" ]
void parse_timestamp(Input& in, PhDaqCapabilities& capabilities)
{
    // A token other than an integer is consumed as well and counts as 1 tick, so the size is read
    // from the token after it in either case.
    const int32_t ticks = in.next_token() == T_INTEGER ? in.token().integer : 1;
    const int size = in.read_choice(timestamp_sizes);
    capabilities.set_int_property("timestamp_size", size);
    capabilities.set_int_property("timestamp_resolution", 0);
    // For UNIT_10US the table gives 10 microseconds as the step, and the ticks read at the start
    // go along with it. The time has to exist before its size and its fixed flag can be set.
    capabilities.timestamp = make_time(in.read_choice(timestamp_units), ticks);
    capabilities.timestamp->size = ph_int(size);
    capabilities.timestamp->fixed = in.accept("TIMESTAMP_FIXED"_xcp);
    in.expect(T_END);
    in.expect("TIMESTAMP_SUPPORTED"_xcp);
}

// ODT number { "ODT_ENTRY" number address extension size bit_offset }
void parse_odt(Input& in)
{
    // Nothing of an ODT is kept. Its number and the five values of each entry are stepped over,
    // and only the frame of the block is checked.
    in.skip(1);
    while (in.accept("ODT_ENTRY"_xcp))
        in.skip(5);
    in.expect(T_END);
    in.expect("ODT"_xcp);
}

void parse_xcp_daq_list(Input& in, PhDaqList& list)
{
    while (const int item = in.next_item("DAQ_LIST"_xcp)) {
        switch (item) {
        case "DAQ_LIST_TYPE"_xcp:
            // A wrong direction costs only a warning, and the list goes on with its next item.
            if (!read_direction(in, list.daq, list.stim))
                in.warning("Unexpected token for DAQ_LIST_TYPE: %d", in.shown_code());
            break;
        case "MAX_ODT"_xcp: in.read_integer(list.max_odt); break;
        case "MAX_ODT_ENTRIES"_xcp: in.read_integer(list.max_odt_entries); break;
        case "FIRST_PID"_xcp: in.read_integer(list.first_pid); break;
        case "EVENT_FIXED"_xcp: in.read_integer(list.event_channel); break;
        case block("ODT"_xcp): parse_odt(in); break;
        case block("PREDEFINED"_xcp): in.skip_block("PREDEFINED"_xcp); break;
        default: in.unexpected_token();
        }
    }
}

/// The identifier NULL stands for an empty string.
PhString expect_string_or_null(Input& in)
{
    // NULL is no keyword and is known only by its text. The code is tested as well, so a quoted
    // "NULL" remains an ordinary string of four letters.
    if (in.next_token() == T_IDENTIFIER && in.token().text == "NULL")
        return "";
    in.put_back();
    return in.expect_string();
}

// EVENT name short_name channel direction max_daq_list cycle unit priority { item }
void parse_xcp_event(Input& in, PhDaqCapabilities& capabilities)
{
    // The raster belongs to the capabilities from the start and is filled in place, in the order
    // in which the values stand in the file.
    PhRaster& raster = capabilities.rasters.append_new();
    raster.set_name(in.expect_string());
    // Takes the raster's name, so it has to come after `set_name`.
    PhProperty& source = add_record(capabilities, "sources", raster.name());
    raster.event_short_name = expect_string_or_null(in);
    in.read_integer(raster.channel);
    // The channel is empty if no number was read, and then the source gets no id.
    if (raster.channel)
        append_named(source, "source_id", ph_int(raster.channel->to_int()));
    read_direction(in, raster.daq, raster.stim);
    in.read_integer(raster.max_daq_list);
    // The cycle stands before its unit in the file, so it is read in a statement of its own: C++
    // leaves the order open in which the arguments of one call are evaluated. A cycle of 10 with
    // unit code 6 means the entry for 1 millisecond, the seventh of `event_units`.
    const auto cycle = in.read_integer();
    raster.timing = make_cycle(event_units, in.read_integer(), cycle);
    in.read_integer(raster.priority);
    in.ignore_rest("EVENT"_xcp, ignored_in_event);
}

} // namespace

PhDaqList& select_daq_list(Input& in, PhDaqCapabilities& capabilities, DaqListIndex& index)
{
    // Without a number there is nothing to find the list by again, so it is new each time and
    // stays out of the index.
    const auto number = in.read_integer();
    if (!number)
        return capabilities.daq_lists.append_new();
    // Looking up an unknown key enters an empty reference, which the test below takes as the sign
    // of a new list. The id of the capabilities is part of the key, so list 3 of a transport and
    // list 3 of the protocol are two objects, while a second mention of list 3 in the same
    // capabilities answers the first one.
    PhRef<PhDaqList>& list = index[{capabilities.object_id(), *number}];
    if (!list) {
        list = &capabilities.daq_lists.append_new();
        // Set only for a new list; one found in the index has its number already.
        list->number = ph_int(*number);
    }
    return *list;
}

void parse_xcp_daq(Input& in, PhDaqCapabilities& capabilities, DaqListIndex& index)
{
    // The values up to the overload indication have no keywords that name them, so they are known
    // by their place alone, and the order of these reads has to follow the file.
    capabilities.daq_config_type = in.read_choice(config_types);
    in.read_integer(capabilities.max_daq);
    in.read_integer(capabilities.max_event_channel);
    in.read_integer(capabilities.min_daq);
    capabilities.optimisation_type = in.read_choice(optimisation_types);
    capabilities.address_extension_type = in.read_choice(address_extension_types);
    capabilities.identification_field_type = in.read_choice(identification_field_types);
    capabilities.granularity_odt_entry_size_daq = in.read_choice(daq_granularities);
    in.read_integer(capabilities.max_odt_entry_size_daq);
    capabilities.overload_indication = in.read_choice(overload_indications);

    while (const int item = in.next_item("DAQ"_xcp)) {
        switch (item) {
        case "PRESCALER_SUPPORTED"_xcp: capabilities.prescaler_supported = true; break;
        // Two spellings of one setting, both ending in the same flag.
        case "RESUME_SUPPORTED"_xcp:
        case "DAQ_RESUME_SUPPORTED"_xcp: capabilities.resume_supported = true; break;
        case "PID_OFF_SUPPORTED"_xcp: capabilities.pid_off_supported = true; break;
        case block("STIM"_xcp): parse_stim(in, *capabilities.properties); break;
        case block("TIMESTAMP_SUPPORTED"_xcp): parse_timestamp(in, capabilities); break;
        // The number stands before the items of the list. Selecting the list reads it, and as an
        // argument this is done before `parse_xcp_daq_list` starts on the items.
        case block("DAQ_LIST"_xcp): parse_xcp_daq_list(in, select_daq_list(in, capabilities, index)); break;
        case block("EVENT"_xcp): parse_xcp_event(in, capabilities); break;
        // Items that the model has no place for are looked up in the table, which tells how much
        // to pass over.
        default: in.ignore(item, ignored_in_daq);
        }
    }
}

} // namespace a2l
