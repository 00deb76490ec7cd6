// CCP frames on CAN:
//
//     command (CRO)          code | counter | parameters (up to 6 bytes)
//     command return (CRM)   0xff | return code | counter | data (up to 5 bytes)
//     data (DTO)             PID | the ODT's elements (up to 7 bytes)
//
// WORD and DWORD parameters follow the ECU's byte order; the station address is always least significant byte first.

#include "diag/masters/ccp_master.h"

#include "diag/masters/result_table.h"
#include "ecudesc/model/log_listener.h"
#include "interfaces/scripting/seed_key_handler.h"

#include <algorithm>

namespace {

enum Command : uint8_t {
    cmd_connect_code = 0x01,
    cmd_set_mta_code = 0x02,
    cmd_dnload_code = 0x03,
    cmd_upload_code = 0x04,
    cmd_start_stop_code = 0x06,
    cmd_disconnect_code = 0x07,
    cmd_set_s_status_code = 0x0c,
    cmd_short_up_code = 0x0f,
    cmd_get_seed_code = 0x12,
    cmd_unlock_code = 0x13,
    cmd_get_daq_size_code = 0x14,
    cmd_set_daq_ptr_code = 0x15,
    cmd_write_daq_code = 0x16,
    cmd_exchange_id_code = 0x17,
    cmd_dnload_6_code = 0x23,
};

constexpr std::array command_names{
    CodeName{1, "CMD_CONNECT"},
    CodeName{2, "CMD_SET_MTA"},
    CodeName{3, "CMD_DNLOAD"},
    CodeName{4, "CMD_UPLOAD"},
    CodeName{5, "CMD_TEST"},
    CodeName{6, "CMD_START_STOP"},
    CodeName{7, "CMD_DISCONNECT"},
    CodeName{8, "CMD_START_STOP_ALL"},
    CodeName{9, "CMD_GET_ACTIVE_CAL_PAGE"},
    CodeName{12, "CMD_SET_S_STATUS"},
    CodeName{13, "CMD_GET_S_STATUS"},
    CodeName{14, "CMD_BUILD_CHKSUM"},
    CodeName{15, "CMD_SHORT_UP"},
    CodeName{16, "CMD_CLEAR_MEMORY"},
    CodeName{17, "CMD_SELECT_CAL_PAGE"},
    CodeName{18, "CMD_GET_SEED"},
    CodeName{19, "CMD_UNLOCK"},
    CodeName{20, "CMD_GET_DAQ_SIZE"},
    CodeName{21, "CMD_SET_DAQ_PTR"},
    CodeName{22, "CMD_WRITE_DAQ"},
    CodeName{23, "CMD_EXCHANGE_ID"},
    CodeName{24, "CMD_PROGRAM"},
    CodeName{25, "CMD_MOVE"},
    CodeName{27, "CMD_GET_CCP_VERSION"},
    CodeName{32, "CMD_DIAG_SERVICE"},
    CodeName{33, "CMD_ACTION_SERVICE"},
    CodeName{34, "CMD_PROGRAM_6"},
    CodeName{35, "CMD_DNLOAD_6"},
};

constexpr std::array results{
    MasterResult{0, "Success", ecu_status::success},
    MasterResult{1, "RcDaqProcessorOverload", ecu_status::protocol_error},
    MasterResult{16, "RcCmdProcessorBusy", ecu_status::busy},
    MasterResult{17, "RcDaqProcessorBusy", ecu_status::busy},
    MasterResult{18, "RcInternalTimeout", ecu_status::timeout},
    MasterResult{24, "RcKeyRequest", ecu_status::success},
    MasterResult{25, "RcSessionStatusRequest", ecu_status::success},
    MasterResult{32, "RcColdStartRequest", ecu_status::success},
    MasterResult{33, "RcCalDataInitRequest", ecu_status::success},
    MasterResult{34, "RcDaqListInitRequest", ecu_status::success},
    MasterResult{35, "RcCodeUpdateRequest", ecu_status::success},
    MasterResult{48, "RcUnkownCommand", ecu_status::protocol_error},
    MasterResult{49, "RcCommandSyntax", ecu_status::protocol_error},
    MasterResult{50, "RcParametersOutOfRange", ecu_status::out_of_range},
    MasterResult{51, "RcAccessDenied", ecu_status::access_denied},
    MasterResult{52, "RcOverload", ecu_status::protocol_error},
    MasterResult{53, "RcAccessLocked", ecu_status::access_denied},
    MasterResult{54, "RcResFunNotAvailable", ecu_status::protocol_error},
    MasterResult{CcpMaster::timeout_result, "Timeout", ecu_status::timeout},
    MasterResult{CcpMaster::protocol_error_result, "ProtocolError", ecu_status::protocol_error},
    MasterResult{CcpMaster::tx_error, "TxError", ecu_status::transmit_error},
    MasterResult{CcpMaster::not_connected_result, "Not Connected", ecu_status::not_connected},
};

constexpr uint8_t crm_pid = 0xff;
constexpr uint8_t resource_daq = 0x02;
constexpr uint8_t end_of_session = 1;
constexpr uint8_t session_daq = 0x02;
constexpr uint8_t start_mode = 1;
constexpr uint16_t prescaler = 1;
constexpr std::size_t frame_size = 8;
constexpr std::size_t smallest_dto = 2;
constexpr std::size_t smallest_crm = 3;
constexpr std::size_t crm_data = 3;
constexpr std::size_t short_transfer = 5;

} // namespace

CcpMaster::CcpMaster() : FramedMaster(frame_size)
{
    reset();
}

CcpMaster::~CcpMaster() = default;

void CcpMaster::reset()
{
    reset_base();
    set_max_cto(frame_size);
    set_max_dto(frame_size);
    station_address_ = 0x1234;
    set_byte_order(0);
    start_command(0);
    counter_ = 0;
    expected_counter_ = 0;
    identification_.clear();
    seed_.fill(0);
    daq_active_ = true;
}

std::string CcpMaster::ecu_identification(int) const
{
    return identification_;
}

const char* CcpMaster::command_name(uint8_t code)
{
    return master_code_name(command_names, code);
}

const char* CcpMaster::result_name(int result)
{
    return master_result_name(results, result);
}

int CcpMaster::status_of(int result)
{
    return master_result_status(results, result);
}

int CcpMaster::transfer_status(int result)
{
    // A request code means the ECU did not do the command: what it ends has failed, as surely as after an error.
    const int status = status_of(result);
    return result != success && status == ecu_status::success ? ecu_status::protocol_error : status;
}

// ---- Building and running commands

void CcpMaster::begin(uint8_t code)
{
    start_command(0);
    put_byte(code);
    expected_counter_ = counter_;
    put_byte(counter_);
    counter_ = (counter_ + 1) % 256;
}

int CcpMaster::execute_command(std::size_t least_answer, std::size_t hidden_from)
{
    const std::span<const uint8_t> frame = command_packet();
    int result = success;
    if (const int sent = send_command(frame); sent != 0) {
        result = sent == ecu_status::transmit_error ? tx_error : protocol_error_result;
    } else {
        // CRMs with another counter answer earlier commands; they do not make the wait longer.
        const auto deadline = std::chrono::steady_clock::now() + response_timeout();
        for (;;) {
            if (wait_for_response_until(deadline) != 0) {
                result = timeout_result;
                break;
            }
            if (answer()[2] != expected_counter_)
                continue;
            result = answer()[1];
            if (result == success && answer().size() < least_answer)
                result = protocol_error_result;
            break;
        }
    }
    write_trace("CCP: ", command_name(command_code()), frame, frame_size, result_name(result), hidden_from);
    return result;
}

// ---- Commands

int CcpMaster::cmd_connect()
{
    begin(cmd_connect_code);
    put_byte(station_address_);
    put_byte(station_address_ >> 8);
    const int result = execute_command();
    if (result == success) {
        set_connected(true);
        detail("CCP_CONNECT: ->Success\n");
    }
    return result;
}

int CcpMaster::cmd_disconnect()
{
    begin(cmd_disconnect_code);
    put_byte(end_of_session);
    put_byte(0);
    put_byte(station_address_);
    put_byte(station_address_ >> 8);
    put_byte(0);
    put_byte(0);
    const int result = execute_command();
    set_connected(false);
    return result;
}

int CcpMaster::cmd_exchange_id()
{
    begin(cmd_exchange_id_code);
    for (int i = 0; i < 6; ++i)
        put_byte(0);
    int result = execute_command(crm_data + 1);
    if (result != success)
        return result;
    const std::size_t length = answer()[3];
    std::string text(length, '\0');
    if (length != 0) {
        result = cmd_upload(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
        if (result != success)
            return result;
    }
    detail("CCP_ID: length=%zu, str='%s'\n", length, text.c_str());
    identification_ = std::move(text);
    return result;
}

int CcpMaster::cmd_get_seed(uint8_t resource, bool& locked)
{
    begin(cmd_get_seed_code);
    put_byte(resource);
    const int result = execute_command(frame_size);
    if (result == success) {
        locked = answer()[3] != 0;
        std::copy_n(answer().begin() + 4, seed_.size(), seed_.begin());
    }
    return result;
}

int CcpMaster::cmd_unlock(const std::array<uint8_t, 4>& key)
{
    begin(cmd_unlock_code);
    for (const uint8_t byte : key)
        put_byte(byte);
    return execute_command(0, 2);
}

int CcpMaster::cmd_set_mta(uint32_t address, uint8_t extension)
{
    begin(cmd_set_mta_code);
    put_byte(0);
    put_byte(extension);
    put_dword(address);
    return execute_command();
}

int CcpMaster::cmd_upload(std::span<uint8_t> destination)
{
    const std::size_t chunk_limit = max_dto() - crm_data;
    for (std::size_t done = 0; done < destination.size();) {
        const std::size_t chunk = std::min(chunk_limit, destination.size() - done);
        begin(cmd_upload_code);
        put_byte(chunk);
        if (const int result = execute_command(crm_data + chunk); result != success)
            return result;
        std::copy_n(answer().begin() + crm_data, chunk, destination.begin() + done);
        done += chunk;
    }
    return success;
}

int CcpMaster::cmd_short_upload(uint32_t address, uint8_t extension, std::span<uint8_t> destination)
{
    const std::size_t chunk_limit = max_dto() - crm_data;
    for (std::size_t done = 0; done < destination.size();) {
        const std::size_t chunk = std::min(chunk_limit, destination.size() - done);
        begin(cmd_short_up_code);
        put_byte(chunk);
        put_byte(extension);
        put_dword(address + uint32_t(done));
        if (const int result = execute_command(crm_data + chunk); result != success)
            return result;
        std::copy_n(answer().begin() + crm_data, chunk, destination.begin() + done);
        done += chunk;
    }
    return success;
}

int CcpMaster::cmd_download(std::span<const uint8_t> source)
{
    begin(cmd_dnload_code);
    put_byte(source.size());
    for (const uint8_t byte : source)
        put_byte(byte);
    return execute_command();
}

int CcpMaster::cmd_download_6(std::span<const uint8_t> source)
{
    begin(cmd_dnload_6_code);
    for (const uint8_t byte : source)
        put_byte(byte);
    return execute_command();
}

int CcpMaster::cmd_start_stop(uint8_t mode, uint8_t daq, uint8_t last_odt, uint8_t event_channel,
                              uint16_t prescaler_value)
{
    if (trace() && log())
        log()->print("CCP_START/STOP: mode=%d, daq=%d, last_odt=%d, evtch=%d, prescaler=%d\n", mode, daq, last_odt,
                     event_channel, prescaler_value);
    begin(cmd_start_stop_code);
    put_byte(mode);
    put_byte(daq);
    put_byte(last_odt);
    put_byte(event_channel);
    put_word(prescaler_value);
    return execute_command();
}

int CcpMaster::cmd_set_s_status(uint8_t status)
{
    begin(cmd_set_s_status_code);
    put_byte(status);
    for (int i = 0; i < 5; ++i)
        put_byte(0);
    return execute_command();
}

int CcpMaster::cmd_get_daq_size(uint8_t daq, uint32_t dto_identifier, uint8_t& size, uint8_t& first_pid)
{
    begin(cmd_get_daq_size_code);
    put_byte(daq);
    put_byte(0);
    put_dword(dto_identifier);
    const int result = execute_command(crm_data + 2);
    if (result != success)
        return result;
    size = answer()[3];
    first_pid = answer()[4];
    if (trace() && log())
        log()->print("CCP_GET_DAQ_SIZE: daq_size=%d, first_pid=%d\n", size, first_pid);
    return result;
}

int CcpMaster::cmd_set_daq_ptr(uint8_t daq, uint8_t odt, uint8_t element)
{
    if (trace() && log())
        log()->print("CCP_SET_DAQ_PTR: daq_list_number=%d, odt_number=%d, odt_entry_number=%d\n", daq, odt, element);
    begin(cmd_set_daq_ptr_code);
    put_byte(daq);
    put_byte(odt);
    put_byte(element);
    return execute_command();
}

int CcpMaster::cmd_write_daq(uint8_t size, uint8_t extension, uint32_t address)
{
    if (trace() && log())
        log()->print("CCP_WRITE_DAQ: size=%d, address=%04x, address_ext=%d\n", size, address, extension);
    begin(cmd_write_daq_code);
    put_byte(size);
    put_byte(extension);
    put_dword(address);
    return execute_command();
}

// ---- The operations

int CcpMaster::connect()
{
    BusyScope busy(*this);
    int result = cmd_connect();
    if (result == success)
        result = cmd_exchange_id();
    if (result == success && use_seed_key())
        result = unlock_daq();
    return transfer_status(result);
}

int CcpMaster::unlock_daq()
{
    bool locked = false;
    const int result = cmd_get_seed(resource_daq, locked);
    if (result != success)
        return result;
    detail("seed=(%02x %02x %02x %02x), locked=%d\n", seed_[0], seed_[1], seed_[2], seed_[3], locked);
    if (!locked)
        return result;
    std::array<uint8_t, 4> key{};
    if (seed_key_handler()) {
        seed_key_handler()->compute_key(seed_, key);
        detail("key=(**,**,**,**)\n");
    }
    const int unlocked = cmd_unlock(key);
    key.fill(0);
    return unlocked;
}

int CcpMaster::disconnect()
{
    if (!is_connected())
        return ecu_status::not_connected;
    BusyScope busy(*this);
    if (!daq_lists().empty())
        cmd_start_stop(0, 0, 0, 0, 0);
    return status_of(cmd_disconnect());
}

int CcpMaster::read_memory(uint32_t address, uint32_t address_extension, std::span<uint8_t> destination)
{
    if (!is_connected())
        return ecu_status::not_connected;
    BusyScope busy(*this);
    if (destination.size() <= short_transfer)
        return transfer_status(cmd_short_upload(address, address_extension, destination));
    int result = cmd_set_mta(address, address_extension);
    if (result == success)
        result = cmd_upload(destination);
    return transfer_status(result);
}

int CcpMaster::write_memory(uint32_t address, uint32_t address_extension, std::span<const uint8_t> source)
{
    if (!is_connected())
        return ecu_status::not_connected;
    BusyScope busy(*this);
    int result = cmd_set_mta(address, address_extension);
    std::size_t done = 0;
    for (; result == success && source.size() - done >= 6; done += 6)
        result = cmd_download_6(source.subspan(done, 6));
    if (result == success && done < source.size())
        result = cmd_download(source.subspan(done));
    return transfer_status(result);
}

int CcpMaster::setup_daq()
{
    {
        std::lock_guard lock(daq_mutex());
        daq_active_ = false;
    }
    cmd_set_s_status(0);
    int running = 0;
    std::vector<const DaqEntry*> left_out;
    int result = success;
    for (const auto& list : daq_lists()) {
        if (list->daq_number() != -1)
            running = list->daq_number();
        if (list->empty())
            continue;
        uint8_t size = 0;
        uint8_t first_pid = 0;
        result = cmd_get_daq_size(uint8_t(running), list->dto_identifier(), size, first_pid);
        if (result != success)
            break;
        {
            std::lock_guard lock(daq_mutex());
            list->set_first_pid(first_pid);
            list->set_daq_number(running);
            list->set_odt_count(0);
        }
        result = place_entries(*list, size, left_out);
        if (result != success)
            break;
        ++running;
    }
    for (const DaqEntry* entry : left_out) {
        if (log())
            log()->warning("CCP: '%s' (%u bytes at 0x%08x) does not fit the DAQ list and is not measured",
                           entry->name().c_str(), entry->size(), entry->address());
    }
    {
        std::lock_guard lock(daq_mutex());
        daq_active_ = true;
    }
    if (result != success)
        return transfer_status(result);
    cmd_set_s_status(session_daq);
    for (const auto& list : daq_lists()) {
        if (list->odt_count() == 0)
            continue;
        result = cmd_start_stop(start_mode, uint8_t(list->daq_number()), uint8_t(list->odt_count() - 1),
                                uint8_t(list->event_channel()), prescaler);
        if (result != success)
            return transfer_status(result);
    }
    return ecu_status::success;
}

// Places the entries in address order, one ODT after the other, each ODT's data behind its PID.
int CcpMaster::place_entries(DaqList& list, uint8_t odt_limit, std::vector<const DaqEntry*>& left_out)
{
    uint32_t odt = 0;
    uint32_t element = 0;
    uint32_t offset = 1;
    uint32_t odt_count = 0;
    for (const auto& entry : list.entries()) {
        {
            std::lock_guard lock(daq_mutex());
            entry->set_odt_number(DaqEntry::unplaced);
        }
        if (entry->size() == 0 || entry->size() > frame_size - 1) {
            left_out.push_back(entry.get());
            continue;
        }
        if (entry->size() + offset > frame_size) {
            ++odt;
            element = 0;
            offset = 1;
        }
        if (odt >= odt_limit) {
            left_out.push_back(entry.get());
            continue;
        }
        if (const int result = cmd_set_daq_ptr(uint8_t(list.daq_number()), uint8_t(odt), uint8_t(element));
            result != success)
            return result;
        const int result = cmd_write_daq(uint8_t(entry->size()), uint8_t(entry->address_extension()), entry->address());
        if (result != success)
            return result;
        {
            std::lock_guard lock(daq_mutex());
            entry->set_odt_number(odt);
            entry->set_offset(offset);
            odt_count = odt + 1;
            list.set_odt_count(odt_count);
        }
        offset += entry->size();
        ++element;
    }
    return success;
}

int CcpMaster::receive(uint32_t frame_identifier, std::span<const uint8_t> data)
{
    if (data.size() < smallest_dto || data.size() > max_dto())
        return ecu_status::protocol_error;
    const uint32_t pid = data[0];
    if (pid == crm_pid) {
        if (data.size() < smallest_crm)
            return ecu_status::protocol_error;
        post_response(data);
        return 0;
    }
    std::lock_guard lock(daq_mutex());
    if (!daq_active_)
        return 0;
    for (const auto& list : daq_lists()) {
        if ((list->has_dto_identifier() && list->dto_identifier() != frame_identifier) || list->first_pid() > pid)
            continue;
        const uint32_t odt = pid - list->first_pid();
        for (const auto& entry : list->entries()) {
            if (entry->odt_number() == odt && entry->offset() < data.size() &&
                entry->size() <= data.size() - entry->offset())
                entry->store(data.subspan(entry->offset(), entry->size()), frame_time());
        }
    }
    return 0;
}
