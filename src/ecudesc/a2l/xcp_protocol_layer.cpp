/*
 * Parses the body of an XCP PROTOCOL_LAYER block into the DAQ capabilities and their property
 * list. A fixed run of values comes first and is read purely by position: ten integers, the byte
 * order and the address granularity. Keyword items then follow in free order, each handled by a
 * case of the item loop or by a helper that takes its tokens from the same input. The helpers
 * leave the first token they can't use, so the caller can go on from it.
 */
#include "ecudesc/a2l/xcp.h"

#include <algorithm>

namespace a2l {

namespace {

// Property keys in the order in which their values stand in the file. The values carry no keyword,
// so swapping two keys would silently store both numbers under the wrong name.
constexpr const char* leading_numbers[] = {"xcp_version", "t1", "t2", "t3",      "t4",
                                           "t5",          "t6", "t7", "max_cto", "max_dto"};

constexpr Choice<PhByteOrder> byte_orders[] = {
    {"BYTE_ORDER_MSB_FIRST"_xcp, PhByteOrder::big_endian},
    {"BYTE_ORDER_MSB_LAST"_xcp, PhByteOrder::little_endian},
};

constexpr Choice<int> address_granularities[] = {
    {"ADDRESS_GRANULARITY_BYTE"_xcp, 1},
    {"ADDRESS_GRANULARITY_WORD"_xcp, 2},
    {"ADDRESS_GRANULARITY_DWORD"_xcp, 4},
};

/// The code of the first optional command; each of the others is one less than the one before it.
constexpr int first_command_code = 0xFB;

// clang-format off
constexpr int optional_commands[] = {
    "GET_COMM_MODE_INFO"_xcp, "GET_ID"_xcp, "SET_REQUEST"_xcp, "GET_SEED"_xcp, "UNLOCK"_xcp, "SET_MTA"_xcp,
    "UPLOAD"_xcp, "SHORT_UPLOAD"_xcp, "BUILD_CHECKSUM"_xcp, "TRANSPORT_LAYER_CMD"_xcp, "USER_CMD"_xcp, "DOWNLOAD"_xcp,
    "DOWNLOAD_NEXT"_xcp, "DOWNLOAD_MAX"_xcp, "SHORT_DOWNLOAD"_xcp, "MODIFY_BITS"_xcp, "SET_CAL_PAGE"_xcp,
    "GET_CAL_PAGE"_xcp, "GET_PAG_PROCESSOR_INFO"_xcp, "GET_SEGMENT_INFO"_xcp, "GET_PAGE_INFO"_xcp,
    "SET_SEGMENT_MODE"_xcp, "GET_SEGMENT_MODE"_xcp, "COPY_CAL_PAGE"_xcp, "CLEAR_DAQ_LIST"_xcp, "SET_DAQ_PTR"_xcp,
    "WRITE_DAQ"_xcp, "SET_DAQ_LIST_MODE"_xcp, "GET_DAQ_LIST_MODE"_xcp, "START_STOP_DAQ_LIST"_xcp,
    "START_STOP_SYNCH"_xcp, "GET_DAQ_CLOCK"_xcp, "READ_DAQ"_xcp, "GET_DAQ_PROCESSOR_INFO"_xcp,
    "GET_DAQ_RESOLUTION_INFO"_xcp, "GET_DAQ_LIST_INFO"_xcp, "GET_DAQ_EVENT_INFO"_xcp, "FREE_DAQ"_xcp, "ALLOC_DAQ"_xcp,
    "ALLOC_ODT"_xcp, "ALLOC_ODT_ENTRY"_xcp, "PROGRAM_START"_xcp, "PROGRAM_CLEAR"_xcp, "PROGRAM"_xcp,
    "PROGRAM_RESET"_xcp, "GET_PGM_PROCESSOR_INFO"_xcp, "GET_SECTOR_INFO"_xcp, "PROGRAM_PREPARE"_xcp,
    "PROGRAM_FORMAT"_xcp, "PROGRAM_NEXT"_xcp, "PROGRAM_MAX"_xcp, "PROGRAM_VERIFY"_xcp, "WRITE_DAQ_MULTIPLE"_xcp,
};
// clang-format on

void read_optional_command(Input& in, PhDaqCapabilities& capabilities)
{
    // The position in the table gives the command code: GET_COMM_MODE_INFO at index 0 gives 0xFB,
    // UNLOCK at index 4 gives 0xF7 and DOWNLOAD at index 11 gives 0xF0. Inserting, removing or
    // sorting names would shift the codes of those behind them. An unknown name adds nothing to
    // the list.
    const int* command = std::ranges::find(optional_commands, in.next_token());
    if (command == std::end(optional_commands))
        in.unexpected_token_warning();
    else
        list_setting(capabilities, "optional_cmd")
            .append(ph_int(first_command_code - int(command - optional_commands)));
}

// block_mode: { "SLAVE" | "MASTER" max_bs min_st }
void parse_xcp_block_mode(Input& in, PhPropertyList& settings)
{
    // SLAVE and MASTER may come in either order, and either may be absent. Only MASTER is followed
    // by numbers.
    while (true) {
        if (in.accept("SLAVE"_xcp)) {
            settings.set_int("slave_block_mode_supported", 1);
        } else if (in.accept("MASTER"_xcp)) {
            settings.set_int("master_block_mode_supported", 1);
            in.read_integer(settings, "max_bs");
            in.read_integer(settings, "min_st");
        } else {
            return;
        }
    }
}

// communication_mode: { "BLOCK" block_mode | "/begin" "BLOCK" block_mode "/end" "BLOCK" | "INTERLEAVED" queue_size }
void parse_xcp_communication_mode(Input& in, PhPropertyList& settings)
{
    while (true) {
        switch (in.next_token()) {
        case "BLOCK"_xcp: parse_xcp_block_mode(in, settings); break;
        case T_BEGIN:
            in.expect("BLOCK"_xcp);
            parse_xcp_block_mode(in, settings);
            in.expect_end("BLOCK"_xcp);
            break;
        case "INTERLEAVED"_xcp: in.read_integer(settings, "queue_size"); break;
        // The token has already been taken, so it must go back: it is either the "/end" that
        // closes the block form or the next item of the protocol layer.
        default: return in.put_back();
        }
    }
}

} // namespace

void parse_xcp_protocol_layer(Input& in, PhDaqCapabilities& capabilities)
{
    PhPropertyList& settings = *capabilities.properties;
    for (const char* key : leading_numbers)
        in.read_integer(settings, key);
    const PhByteOrder order = in.expect_choice(byte_orders);
    // The numeric code is 1 for MSB first and 0 for MSB last. The order itself goes to the
    // capabilities through set_byte_order.
    settings.set_int("xcp_byteorder_code", order == PhByteOrder::big_endian ? 1 : 0);
    set_byte_order(in, capabilities, order, "XCP/PROTOCOL_LAYER");
    settings.set_int("address_granularity", in.expect_choice(address_granularities));

    while (const int item = in.next_item("PROTOCOL_LAYER"_xcp)) {
        switch (item) {
        case "OPTIONAL_CMD"_xcp: read_optional_command(in, capabilities); break;
        case "COMMUNICATION_MODE_SUPPORTED"_xcp: parse_xcp_communication_mode(in, settings); break;
        // Only the form opened with "/begin" has a closing keyword to consume; the body is the
        // same for both.
        case block("COMMUNICATION_MODE_SUPPORTED"_xcp):
            parse_xcp_communication_mode(in, settings);
            in.expect_end("COMMUNICATION_MODE_SUPPORTED"_xcp);
            break;
        case "SEED_AND_KEY_EXTERNAL_FUNCTION"_xcp:
            if (in.next_token() == T_STRING)
                settings.set_string("seed_and_key_external_function", in.text());
            else
                in.error("String expected");
            break;
        // Takes an argument that isn't stored; it must still be skipped, or the loop would see the
        // number as an item.
        case "MAX_DTO_STIM"_xcp: in.skip(1); break;
        default: in.unexpected_token();
        }
    }
}

} // namespace a2l
