// An XCP packet on UDP, as it goes to `transmit` and comes to `receive`:
//
//     LEN (2 bytes, least significant first) | CTR (2 bytes, the same) | PID or command code | parameters
//
// LEN counts from the command code on. A datagram may hold several packets one after the other. On CAN a packet
// has no header and fills one frame. WORD and DWORD fields follow the ECU's byte order.

#include "diag/masters/xcp_master.h"

#include "diag/masters/result_table.h"
#include "ecudesc/model/log_listener.h"
#include "interfaces/scripting/seed_key_handler.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint8_t pid_response = 0xff;
constexpr uint8_t pid_error = 0xfe;
constexpr uint8_t resource_daq = 0x04;
constexpr uint8_t synch_stop_all = 0;
constexpr uint32_t can_frame_size = 8;
constexpr std::size_t traced_bytes = 12;

// The names of the command codes from 0xc8 on, lowest first.
constexpr std::array<const char*, 0x38> command_names{
    "PROGRAM_VERIFY",
    "PROGRAM_MAX",
    "PROGRAM_NEXT",
    "PROGRAM_FORMAT",
    "PROGRAM_PREPARE",
    "GET_SECTOR_INFO",
    "GET_PGM_PROCESSOR_INFO",
    "PROGRAM_RESET",
    "PROGRAM",
    "PROGRAM_CLEAR",
    "PROGRAM_START",
    "ALLOC_ODT_ENTRY",
    "ALLOC_ODT",
    "ALLOC_DAQ",
    "FREE_DAQ",
    "GET_DAQ_EVENT_INFO",
    "GET_DAQ_LIST_INFO",
    "GET_DAQ_RESOLUTION_INFO",
    "GET_DAQ_PROCESSOR_INFO",
    "READ_DAQ",
    "GET_DAQ_CLOCK",
    "START_STOP_SYNCH",
    "START_STOP_DAQ_LIST",
    "GET_DAQ_LIST_MODE",
    "SET_DAQ_LIST_MODE",
    "WRITE_DAQ",
    "SET_DAQ_PTR",
    "CLEAR_DAQ_LIST",
    "COPY_CAL_PAGE",
    "GET_SEGMENT_MODE",
    "SET_SEGMENT_MODE",
    "GET_PAGE_INFO",
    "GET_SEGMENT_INFO",
    "GET_PAG_PROCESSOR_INFO",
    "GET_CAL_PAGE",
    "SET_CAL_PAGE",
    "MODIFY_BITS",
    "SHORT_DOWNLOAD",
    "DOWNLOAD_MAX",
    "DOWNLOAD_NEXT",
    "DOWNLOAD",
    "USER_CMD",
    "TRANSPORT_LAYER_CMD",
    "BUILD_CHECKSUM",
    "SHORT_UPLOAD",
    "UPLOAD",
    "SET_MTA",
    "UNLOCK",
    "GET_SEED",
    "SET_REQUEST",
    "GET_ID",
    "GET_COMM_MODE_INFO",
    "SYNCH",
    "GET_STATUS",
    "DISCONNECT",
    "CONNECT",
};

constexpr std::array results{
    MasterResult{XcpMaster::success, "Success", ecu_status::success},
    MasterResult{XcpMaster::timeout_result, "Timeout", ecu_status::timeout},
    MasterResult{XcpMaster::protocol_error_result, "ProtocolError", ecu_status::protocol_error},
    MasterResult{XcpMaster::tx_error, "TxError", ecu_status::transmit_error},
    // The ECU lost a command; what it did with it is unknown, so the command has failed.
    MasterResult{256, "ErrCmdSynch", ecu_status::protocol_error},
    MasterResult{272, "ErrCmdBusy", ecu_status::busy},
    MasterResult{273, "ErrDaqActive", ecu_status::busy},
    MasterResult{274, "ErrPgmActive", ecu_status::busy},
    MasterResult{288, "ErrCmdUnknown", ecu_status::protocol_error},
    MasterResult{289, "ErrCmdSyntax", ecu_status::protocol_error},
    MasterResult{290, "ErrOutOfRange", ecu_status::out_of_range},
    MasterResult{291, "ErrWriteProtected", ecu_status::access_denied},
    MasterResult{292, "ErrAccessDenied", ecu_status::access_denied},
    MasterResult{293, "ErrAccessLocked", ecu_status::access_denied},
    MasterResult{294, "ErrPageNotValid", ecu_status::out_of_range},
    MasterResult{295, "ErrModeNotValid", ecu_status::out_of_range},
    MasterResult{296, "ErrSegmentNotValid", ecu_status::out_of_range},
    MasterResult{297, "ErrSequence", ecu_status::protocol_error},
    MasterResult{304, "ErrMemoryOverflow", ecu_status::out_of_range},
    MasterResult{305, "ErrGeneric", ecu_status::protocol_error},
    MasterResult{306, "ErrVerify", ecu_status::protocol_error},
};

} // namespace

XcpMaster::XcpMaster(int transport_kind) : FramedMaster(max_packet_size)
{
    reset();
    set_transport_layer(transport_kind, transport_kind == on_can ? 0 : 2, transport_kind == on_can ? 0 : 2);
}

XcpMaster::~XcpMaster() = default;

void XcpMaster::reset()
{
    reset_base();
    pgm_available_ = stim_available_ = daq_available_ = cal_pag_available_ = false;
    slave_block_mode_ = optional_mode_info_ = interleaved_mode_ = master_block_mode_ = false;
    address_granularity_ = 1;
    set_byte_order(0);
    enable_timestamps_ = true;
    start_command(0);
    counter_ = 0;
    timestamp_fixed_ = true;
    timestamps_enabled_ = false;
    timestamp_unit_ = 6;
    first_pid_ = 0;
    session_status_ = resource_protection_ = 0;
    max_bs_ = min_st_ = queue_size_ = driver_version_ = 0;
    protocol_layer_version_ = transport_layer_version_ = 0;
    daq_properties_ = min_daq_ = daq_key_byte_ = 0;
    identification_field_type_ = 0;
    identification_field_size_ = 1;
    optimisation_type_ = 0;
    granularity_odt_entry_size_daq_ = max_odt_entry_size_daq_ = 0;
    granularity_odt_entry_size_stim_ = max_odt_entry_size_stim_ = 0;
    timestamp_size_ = 0;
    session_configuration_id_ = max_daq_ = max_event_channel_ = 0;
    timestamp_ticks_ = 1;
    daq_active_ = true;
    for (auto& text : identification_)
        text.clear();
    seed_.clear();
}

void XcpMaster::set_transport_layer(int kind, uint32_t ctr_size, uint32_t len_size)
{
    set_transport_kind(kind);
    ctr_size_ = std::min<uint32_t>(ctr_size, 4);
    len_size_ = std::min<uint32_t>(len_size, 4);
    header_size_ = ctr_size_ + len_size_;
}

const std::string& XcpMaster::identification(uint8_t type) const
{
    static const std::string none;
    return type < identification_.size() ? identification_[type] : none;
}

const char* XcpMaster::command_name(uint8_t code)
{
    return code >= 0xc8 ? command_names[code - 0xc8] : "<UNKONWN>";
}

const char* XcpMaster::result_name(int result)
{
    return master_result_name(results, result);
}

int XcpMaster::status_of(int result)
{
    return master_result_status(results, result);
}

// ---- Building and running commands

void XcpMaster::begin(uint8_t code)
{
    start_command(header_size_);
    put_byte(code);
}

uint16_t XcpMaster::get_word(std::size_t position) const
{
    const auto bytes = answer();
    return byte_order() == 1 ? uint16_t(bytes[position] << 8 | bytes[position + 1])
                             : uint16_t(bytes[position + 1] << 8 | bytes[position]);
}

uint32_t XcpMaster::get_dword(std::size_t position) const
{
    return byte_order() == 1 ? uint32_t(get_word(position)) << 16 | get_word(position + 2)
                             : uint32_t(get_word(position + 2)) << 16 | get_word(position);
}

std::span<const uint8_t> XcpMaster::answer() const
{
    const auto packet = response();
    return packet.size() > header_size_ ? packet.subspan(header_size_) : std::span<const uint8_t>();
}

uint32_t XcpMaster::command_limit() const
{
    return transport_kind() == on_can ? std::min(max_cto(), can_frame_size) : max_cto();
}

int XcpMaster::execute_command(std::size_t least_answer, std::size_t hidden_from)
{
    const auto header = command_packet();
    for (uint32_t i = 0; i < len_size_; ++i)
        header[i] = static_cast<uint8_t>(command_length() >> 8 * i);
    for (uint32_t i = 0; i < ctr_size_; ++i)
        header[len_size_ + i] = static_cast<uint8_t>(counter_ >> 8 * i);
    ++counter_;
    const std::span<const uint8_t> packet = header;

    int result = success;
    if (const int sent = send_command(packet); sent != 0)
        result = sent == ecu_status::transmit_error ? tx_error : protocol_error_result;
    else if (wait_for_response(0) != 0)
        result = timeout_result;
    else if (const auto bytes = answer(); bytes.empty())
        result = protocol_error_result;
    else if (bytes[0] == pid_error)
        result = bytes.size() >= 2 ? error_base + bytes[1] : protocol_error_result;
    else if (bytes[0] != pid_response || bytes.size() < least_answer)
        result = protocol_error_result;

    write_trace("XCP: ", command_name(command_code()), packet, traced_bytes, result_name(result),
                hidden_from == SIZE_MAX ? SIZE_MAX : header_size_ + hidden_from);
    return result;
}

// ---- The operations

int XcpMaster::connect()
{
    BusyScope busy(*this);
    int result = cmd_connect();
    for (uint8_t type = 0; type < identification_.size() && result == success; ++type)
        result = cmd_get_id(type);
    if (result == success && optional_mode_info_)
        cmd_get_comm_mode_info();
    if (result == success)
        result = cmd_get_status();
    if (result == success && (resource_protection_ & resource_daq))
        result = unlock_daq();
    return status_of(result);
}

int XcpMaster::unlock_daq()
{
    int result = cmd_get_seed(resource_daq);
    if (result != success || seed_.empty() || !seed_key_handler())
        return result;
    std::vector<uint8_t> key(seed_.size());
    const auto computed = seed_key_handler()->compute_key(seed_, key);
    key.resize(computed.key_length ? std::min(computed.key_length, key.size()) : seed_.size());
    result = cmd_unlock(key);
    std::ranges::fill(key, 0);
    if (result == success)
        result = cmd_get_status();
    return result;
}

int XcpMaster::disconnect()
{
    if (!is_connected())
        return ecu_status::not_connected;
    BusyScope busy(*this);
    cmd_start_stop_synch(synch_stop_all);
    return status_of(cmd_disconnect());
}

int XcpMaster::read_memory(uint32_t address, uint32_t address_extension, std::span<uint8_t> destination)
{
    if (!is_connected())
        return ecu_status::not_connected;
    BusyScope busy(*this);
    const std::size_t chunk_limit = command_limit() - 1;
    int result = success;
    for (std::size_t done = 0; done < destination.size() && result == success;) {
        const std::size_t chunk = std::min(chunk_limit, destination.size() - done);
        result = cmd_short_upload(address + done, address_extension, destination.subspan(done, chunk));
        done += chunk;
    }
    return status_of(result);
}

int XcpMaster::write_memory(uint32_t address, uint32_t address_extension, std::span<const uint8_t> source)
{
    if (!is_connected())
        return ecu_status::not_connected;
    BusyScope busy(*this);
    const uint32_t limit = command_limit();
    if (source.size() <= limit - 8)
        return status_of(cmd_short_download(address, address_extension, source));
    int result = cmd_set_mta(address, address_extension);
    for (std::size_t done = 0; done < source.size() && result == success;) {
        const std::size_t chunk = std::min<std::size_t>(limit - 2, source.size() - done);
        result = cmd_download(source.subspan(done, chunk));
        done += chunk;
    }
    return status_of(result);
}
