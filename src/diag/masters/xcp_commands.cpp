// The XCP commands that the master sends, each with the fields that it takes from the response.

#include "diag/masters/xcp_master.h"

#include "ecudesc/model/log_listener.h"

#include <algorithm>
#include <array>

namespace {

enum Command : uint8_t {
    cmd_connect_code = 0xff,
    cmd_disconnect_code = 0xfe,
    cmd_get_status_code = 0xfd,
    cmd_get_comm_mode_info_code = 0xfb,
    cmd_get_id_code = 0xfa,
    cmd_get_seed_code = 0xf8,
    cmd_unlock_code = 0xf7,
    cmd_set_mta_code = 0xf6,
    cmd_upload_code = 0xf5,
    cmd_short_upload_code = 0xf4,
    cmd_download_code = 0xf0,
    cmd_short_download_code = 0xed,
    cmd_set_daq_ptr_code = 0xe2,
    cmd_write_daq_code = 0xe1,
    cmd_set_daq_list_mode_code = 0xe0,
    cmd_get_daq_list_mode_code = 0xdf,
    cmd_start_stop_daq_list_code = 0xde,
    cmd_start_stop_synch_code = 0xdd,
    cmd_get_daq_processor_info_code = 0xda,
    cmd_get_daq_resolution_info_code = 0xd9,
    cmd_free_daq_code = 0xd6,
    cmd_alloc_daq_code = 0xd5,
    cmd_alloc_odt_code = 0xd4,
    cmd_alloc_odt_entry_code = 0xd3,
};

constexpr uint8_t no_bit_offset = 0xff;
constexpr uint32_t longest_identification = 0x20000;
constexpr uint32_t smallest_packet_limit = 8;
constexpr uint32_t can_frame_size = 8;

struct Bit {
    uint8_t mask;
    const char* line;
};

constexpr std::array session_bits{
    Bit{0x01, "     STORE_CAL_REQ\n"}, Bit{0x04, "     STORE_DAQ_REQ\n"}, Bit{0x08, "     CLEAR_DAQ_REQ\n"},
    Bit{0x40, "     DAQ_RUNNING\n"},   Bit{0x80, "     RESUME\n"},
};
constexpr std::array protection_bits{
    Bit{0x01, "     CALPAG\n"},
    Bit{0x04, "     DAQ\n"},
    Bit{0x08, "     STIM\n"},
    Bit{0x10, "     PGM\n"},
};
constexpr std::array daq_property_bits{
    Bit{0x01, "      XCP_DAQ_PROP_DAQ_CONFIG_DYNAMIC\n"},  Bit{0x02, "      XCP_DAQ_PROP_PRESCALER_SUPPORTED\n"},
    Bit{0x04, "      XCP_DAQ_PROP_RESUME_SUPPORTED\n"},    Bit{0x08, "      XCP_DAQ_PROP_BIT_STIM_SUPPORTED\n"},
    Bit{0x10, "      XCP_DAQ_PROP_TIMESTAMP_SUPPORTED\n"}, Bit{0x20, "      XCP_DAQ_PROP_PID_OFF_SUPPORTED\n"},
    Bit{0x40, "      XCP_DAQ_PROP_OVERRUN_MSB\n"},         Bit{0x80, "      XCP_DAQ_PROP_OVERRUN_EVENT\n"},
};
constexpr std::array identification_field_lines{
    "      ABS_ODT\n",
    "      REL_ODT_ABS_DAQ_BYTE\n",
    "      REL_ODT_ABS_DAQ_WORD\n",
    "      REL_ODT_ABS_DAQ_WORD_ALIGNED\n",
};
constexpr std::array optimisation_lines{
    "      OPT_OM_DEFAULT\n",     "      OPT_OM_ODT_TYPE_16\n",    "      OPT_OM_ODT_TYPE_32\n",
    "      OPT_OM_ODT_TYPE_64\n", "      OPT_OM_ODT_TYPE_ALIGN\n", "      OPT_OM_MAX_ENTRY_SIZE\n",
};
constexpr std::array<uint8_t, 4> identification_field_sizes{1, 2, 3, 4};

} // namespace

int XcpMaster::cmd_connect()
{
    begin(cmd_connect_code);
    put_byte(0);
    int result = execute_command(8);
    if (result != success)
        return result;
    const auto bytes = answer();
    // The byte order comes first, since max DTO is read in it.
    set_byte_order(bytes[2] & 0x01);
    const uint32_t cto = bytes[3];
    const uint32_t dto = get_word(4);
    if (cto < smallest_packet_limit || dto < smallest_packet_limit) {
        detail("XCP_CONNECT: max_cto=%u, max_dto=%u out of range\n", cto, dto);
        return protocol_error_result;
    }
    set_max_cto(transport_kind() == on_can ? can_frame_size : cto);
    set_max_dto(dto);
    pgm_available_ = bytes[1] & 0x10;
    stim_available_ = bytes[1] & 0x08;
    daq_available_ = bytes[1] & 0x04;
    cal_pag_available_ = bytes[1] & 0x01;
    address_granularity_ = 1u << ((bytes[2] >> 1) & 0x03);
    slave_block_mode_ = bytes[2] & 0x40;
    optional_mode_info_ = bytes[2] & 0x80;
    protocol_layer_version_ = bytes[6];
    transport_layer_version_ = bytes[7];
    set_connected(true);
    detail("XCP_CONNECT:\n");
    detail("  byteorder =%d\n", byte_order());
    detail("  address_granularity =%d\n", address_granularity_);
    detail("  xcp_protocol_layer_version_number  =%d\n", protocol_layer_version_);
    detail("  xcp_transport_layer_version_number =%d\n", transport_layer_version_);
    detail("  max_cto   =%d\n", max_cto());
    detail("  max_dto   =%d\n", max_dto());
    detail("  opt_pgm   =%d\n", pgm_available_);
    detail("  opt_stim  =%d\n", stim_available_);
    detail("  opt_daq   =%d\n", daq_available_);
    detail("  opt_calpag=%d\n", cal_pag_available_);
    return result;
}

int XcpMaster::cmd_disconnect()
{
    begin(cmd_disconnect_code);
    const int result = execute_command();
    set_connected(false);
    return result;
}

int XcpMaster::cmd_get_status()
{
    begin(cmd_get_status_code);
    const int result = execute_command(6);
    if (result != success)
        return result;
    session_status_ = answer()[1];
    resource_protection_ = answer()[2];
    session_configuration_id_ = get_word(4);
    detail("XCP_GET_STATUS:\n");
    detail("  current_session_status =%02x\n", session_status_);
    for (const auto& bit : session_bits) {
        if (session_status_ & bit.mask)
            detail("%s", bit.line);
    }
    detail("  current_resource_protection_status =%02x\n", resource_protection_);
    for (const auto& bit : protection_bits) {
        if (resource_protection_ & bit.mask)
            detail("%s", bit.line);
    }
    detail("  session_configuration_id  =%d\n", session_configuration_id_);
    return result;
}

int XcpMaster::cmd_get_comm_mode_info()
{
    begin(cmd_get_comm_mode_info_code);
    const int result = execute_command(8);
    if (result != success)
        return result;
    const auto bytes = answer();
    interleaved_mode_ = bytes[2] & 0x02;
    master_block_mode_ = bytes[2] & 0x01;
    max_bs_ = bytes[4];
    min_st_ = bytes[5];
    queue_size_ = bytes[6];
    driver_version_ = bytes[7];
    detail("XCP_GET_COMM_MODE_INFO:\n");
    detail("  interleaved_mode  = %d\n", interleaved_mode_);
    detail("  master_block_mode = %d\n", master_block_mode_);
    detail("  max_bs            = %d\n", max_bs_);
    detail("  min_st            = %d\n", min_st_);
    detail("  queue_size        = %d\n", queue_size_);
    detail("  driver_version    = %d\n", driver_version_);
    return result;
}

int XcpMaster::cmd_get_id(uint8_t type)
{
    begin(cmd_get_id_code);
    put_byte(type);
    int result = execute_command(8);
    if (result != success)
        return result;
    const uint8_t mode = answer()[1];
    const uint32_t length = std::min(get_dword(4), longest_identification);
    std::string text;
    if (length != 0) {
        text.resize(length);
        if (mode == 1) {
            if (answer().size() < 8 + length)
                return protocol_error_result;
            std::copy_n(answer().begin() + 8, length, text.begin());
        } else if (result = cmd_upload(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
                   result != success) {
            return result;
        }
    }
    detail("XCP_ID: type=%d, length=%u, str='%s'\n", type, length, text.c_str());
    if (type < identification_.size())
        identification_[type] = std::move(text);
    return result;
}

int XcpMaster::cmd_get_seed(uint8_t resource)
{
    // A seed longer than the first response carries comes in further ones, each with what is still missing.
    const uint32_t chunk_limit = command_limit() - 2;
    seed_.clear();
    std::size_t total = 0;
    for (uint8_t mode = 0;; mode = 1) {
        begin(cmd_get_seed_code);
        put_byte(mode);
        put_byte(resource);
        const int result = execute_command(2);
        if (result != success)
            return result;
        if (mode == 0) {
            total = answer()[1];
            detail("XCP_GET_SEED:\n");
            detail("  seed_length  = %zu\n", total);
            seed_.reserve(total);
        }
        const std::size_t chunk = std::min<std::size_t>(chunk_limit, total - seed_.size());
        if (answer().size() < 2 + chunk)
            return protocol_error_result;
        seed_.insert(seed_.end(), answer().begin() + 2, answer().begin() + 2 + chunk);
        if (seed_.size() == total)
            return result;
    }
}

int XcpMaster::cmd_unlock(std::span<const uint8_t> key)
{
    detail("XCP_UNLOCK:\n");
    detail("  key_length  = %zu\n", key.size());
    const std::size_t chunk_limit = command_limit() - 2;
    int result = success;
    for (std::size_t sent = 0; sent < key.size() && result == success;) {
        const std::size_t chunk = std::min(chunk_limit, key.size() - sent);
        begin(cmd_unlock_code);
        put_byte(key.size() - sent);
        for (std::size_t i = 0; i < chunk; ++i)
            put_byte(key[sent + i]);
        result = execute_command(0, 2);
        sent += chunk;
    }
    return result;
}

int XcpMaster::cmd_set_mta(uint32_t address, uint8_t extension)
{
    begin(cmd_set_mta_code);
    put_byte(0);
    put_byte(0);
    put_byte(extension);
    put_dword(address);
    return execute_command();
}

int XcpMaster::cmd_upload(std::span<uint8_t> destination)
{
    const std::size_t chunk_limit = command_limit() - 1;
    for (std::size_t done = 0; done < destination.size();) {
        const std::size_t chunk = std::min(chunk_limit, destination.size() - done);
        begin(cmd_upload_code);
        put_byte(chunk);
        if (const int result = execute_command(1 + chunk); result != success)
            return result;
        std::copy_n(answer().begin() + 1, chunk, destination.begin() + done);
        done += chunk;
    }
    return success;
}

int XcpMaster::cmd_short_upload(uint32_t address, uint8_t extension, std::span<uint8_t> destination)
{
    begin(cmd_short_upload_code);
    put_byte(destination.size());
    put_byte(0);
    put_byte(extension);
    put_dword(address);
    const int result = execute_command(1 + destination.size());
    if (result == success)
        std::copy_n(answer().begin() + 1, destination.size(), destination.begin());
    return result;
}

int XcpMaster::cmd_download(std::span<const uint8_t> source)
{
    begin(cmd_download_code);
    put_byte(source.size());
    for (const uint8_t byte : source)
        put_byte(byte);
    return execute_command();
}

int XcpMaster::cmd_short_download(uint32_t address, uint8_t extension, std::span<const uint8_t> source)
{
    begin(cmd_short_download_code);
    put_byte(source.size());
    put_byte(0);
    put_byte(extension);
    put_dword(address);
    for (const uint8_t byte : source)
        put_byte(byte);
    return execute_command();
}

int XcpMaster::cmd_set_daq_ptr(uint16_t daq, uint8_t odt, uint8_t entry)
{
    begin(cmd_set_daq_ptr_code);
    put_byte(0);
    put_word(daq);
    put_byte(odt);
    put_byte(entry);
    const int result = execute_command();
    detail("XCP_CMD_SET_DAQ_PTR: daq=%d, odt=%d, odtentry=%d\n", daq, odt, entry);
    return result;
}

int XcpMaster::cmd_write_daq(uint8_t size, uint8_t extension, uint32_t address)
{
    begin(cmd_write_daq_code);
    put_byte(no_bit_offset);
    put_byte(size);
    put_byte(extension);
    put_dword(address);
    const int result = execute_command();
    detail("XCP_CMD_WRITE_DAQ: address=%d.%08x, size=%d, offset=%d\n", extension, address, size, no_bit_offset);
    return result;
}

int XcpMaster::cmd_set_daq_list_mode(uint8_t mode, uint16_t daq, uint16_t event_channel, uint8_t prescaler,
                                     uint8_t priority)
{
    begin(cmd_set_daq_list_mode_code);
    put_byte(mode);
    put_word(daq);
    put_word(event_channel);
    put_byte(prescaler);
    put_byte(priority);
    return execute_command();
}

int XcpMaster::cmd_get_daq_list_mode(uint16_t daq)
{
    begin(cmd_get_daq_list_mode_code);
    put_byte(0);
    put_word(daq);
    const int result = execute_command(8);
    if (result == success)
        detail("XCP_CMD_GET_DAQ_LIST_MODE: mode=%02x\n", answer()[1]);
    return result;
}

int XcpMaster::cmd_start_stop_daq_list(uint8_t mode, uint16_t daq, uint8_t& first_pid)
{
    begin(cmd_start_stop_daq_list_code);
    put_byte(mode);
    put_word(daq);
    const int result = execute_command(2);
    if (result == success)
        first_pid = answer()[1];
    return result;
}

int XcpMaster::cmd_start_stop_synch(uint8_t mode)
{
    begin(cmd_start_stop_synch_code);
    put_byte(mode);
    return execute_command();
}

int XcpMaster::cmd_get_daq_processor_info()
{
    begin(cmd_get_daq_processor_info_code);
    const int result = execute_command(8);
    if (result != success)
        return result;
    daq_properties_ = answer()[1];
    max_daq_ = get_word(2);
    max_event_channel_ = get_word(4);
    min_daq_ = answer()[6];
    daq_key_byte_ = answer()[7];
    identification_field_type_ = daq_key_byte_ >> 6;
    identification_field_size_ = identification_field_sizes[identification_field_type_];
    optimisation_type_ = daq_key_byte_ & 0x0f;
    detail("XCP_GET_DAQ_PROCESSOR_INFO:\n");
    detail("  daq_properties   =%d\n", daq_properties_);
    for (const auto& bit : daq_property_bits) {
        if (daq_properties_ & bit.mask)
            detail("%s", bit.line);
    }
    detail("  max_daq          =%d\n", max_daq_);
    detail("  max_event_channel=%d\n", max_event_channel_);
    detail("  min_daq          =%d\n", min_daq_);
    detail("  daq_key_byte     =%d\n", daq_key_byte_);
    detail("%s", identification_field_lines[identification_field_type_]);
    if (optimisation_type_ < optimisation_lines.size())
        detail("%s", optimisation_lines[optimisation_type_]);
    return result;
}

int XcpMaster::cmd_get_daq_resolution_info()
{
    begin(cmd_get_daq_resolution_info_code);
    const int result = execute_command(8);
    if (result != success)
        return result;
    const auto bytes = answer();
    granularity_odt_entry_size_daq_ = bytes[1];
    max_odt_entry_size_daq_ = bytes[2];
    granularity_odt_entry_size_stim_ = bytes[3];
    max_odt_entry_size_stim_ = bytes[4];
    const uint8_t mode = bytes[5];
    timestamp_size_ = mode & 0x07;
    timestamp_fixed_ = mode & 0x08;
    timestamp_unit_ = mode >> 4;
    timestamp_ticks_ = get_word(6);
    detail("XCP_CMD_GET_DAQ_RESOLUTION_INFO:\n");
    detail("  granularity_odt_entry_size_daq  =%d\n", granularity_odt_entry_size_daq_);
    detail("  max_odt_entry_size_daq          =%d\n", max_odt_entry_size_daq_);
    detail("  granularity_odt_entry_size_stim =%d\n", granularity_odt_entry_size_stim_);
    detail("  max_odt_entry_size_stim         =%d\n", max_odt_entry_size_stim_);
    detail("  timestamp_mode                  =%d\n", mode);
    detail("  timestamp_ticks                 =%d\n", timestamp_ticks_);
    detail("  timestamp_fixed                 =%d\n", timestamp_fixed_);
    detail("  timestamp_size                  =%d\n", timestamp_size_);
    detail("  timestamp_unit                  =%d\n", timestamp_unit_);
    return result;
}

int XcpMaster::cmd_free_daq()
{
    begin(cmd_free_daq_code);
    return execute_command();
}

int XcpMaster::cmd_alloc_daq(uint16_t count)
{
    begin(cmd_alloc_daq_code);
    put_byte(0);
    put_word(count);
    return execute_command();
}

int XcpMaster::cmd_alloc_odt(uint16_t daq, uint8_t count)
{
    begin(cmd_alloc_odt_code);
    put_byte(0);
    put_word(daq);
    put_byte(count);
    return execute_command();
}

int XcpMaster::cmd_alloc_odt_entry(uint16_t daq, uint8_t odt, uint8_t count)
{
    begin(cmd_alloc_odt_entry_code);
    put_byte(0);
    put_word(daq);
    put_byte(odt);
    put_byte(count);
    return execute_command();
}
