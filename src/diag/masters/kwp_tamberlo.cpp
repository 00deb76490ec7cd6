// KWP 2000 in single CAN frames:
//
//     request             length | service identifier (SID) | parameters
//     positive response   length | SID + 0x40 | data
//     negative response   length | 0x7f | SID | response code
//
// The length counts the bytes behind it; a first byte above 0x0f is no single frame.

#include "diag/masters/kwp_tamberlo.h"

#include "diag/masters/result_table.h"
#include "ecudesc/model/log_listener.h"
#include "interfaces/scripting/seed_key_handler.h"

#include <algorithm>

namespace {

enum Service : uint8_t {
    sid_start_session = 0x10,
    sid_get_id = 0x1a,
    sid_read_by_address = 0x23,
    sid_security_access = 0x27,
    sid_tester_present = 0x3e,
};

constexpr std::array service_names{
    CodeName{sid_start_session, "START_SESSION"},     CodeName{sid_get_id, "GET_ID"},
    CodeName{sid_read_by_address, "READ_BY_ADDRESS"}, CodeName{sid_security_access, "GET_SEED"},
    CodeName{sid_tester_present, "TESTER_PRESENT"},
};

constexpr std::array results{
    MasterResult{0, "Success", ecu_status::success},
    MasterResult{0x12, "RcInvalidMode", ecu_status::out_of_range},
    MasterResult{0x33, "RcNoSecurityAccess", ecu_status::access_denied},
    MasterResult{0x35, "RcInvalidKey", ecu_status::access_denied},
    MasterResult{0x37, "RcTimeoutNotExpired", ecu_status::access_denied},
    MasterResult{KwpTamberlo::timeout_result, "Timeout", ecu_status::timeout},
    MasterResult{KwpTamberlo::protocol_error_result, "ProtocolError", ecu_status::protocol_error},
    MasterResult{KwpTamberlo::tx_error, "TxError", ecu_status::transmit_error},
};

constexpr uint8_t negative_response = 0x7f;
constexpr uint8_t positive_offset = 0x40;
constexpr uint8_t single_frame_limit = 0x0f;
constexpr uint8_t session_unlock = 0x89;
constexpr uint8_t session_diagnostic = 0x86;
constexpr uint8_t session_leave = 0x81;
constexpr uint8_t request_seed_mode = 0x01;
constexpr uint8_t send_key_mode = 0x02;
constexpr std::size_t frame_size = 8;
constexpr std::size_t length_byte = 1;
constexpr std::size_t smallest_frame = 3;
constexpr std::size_t read_chunk = 5;
constexpr uint32_t highest_address = 0xffffff;

} // namespace

KwpTamberlo::KwpTamberlo() : FramedMaster(frame_size)
{
    reset();
}

KwpTamberlo::~KwpTamberlo() = default;

void KwpTamberlo::reset()
{
    reset_base();
    start_command(0);
    seed_.fill(0);
}

const char* KwpTamberlo::service_name(uint8_t sid)
{
    return master_code_name(service_names, sid);
}

const char* KwpTamberlo::result_name(int result)
{
    return master_result_name(results, result);
}

int KwpTamberlo::status_of(int result)
{
    return master_result_status(results, result);
}

std::span<const uint8_t> KwpTamberlo::answer() const
{
    // The length byte says how much of the frame is service bytes; padding behind them is no data.
    const auto frame = response();
    if (frame.empty())
        return {};
    return frame.subspan(1, std::min<std::size_t>(frame[0], frame.size() - 1));
}

// ---- Building and running requests

void KwpTamberlo::begin(uint8_t sid)
{
    start_command(length_byte);
    put_byte(sid);
}

int KwpTamberlo::execute_command(std::size_t least_answer, std::size_t hidden_from)
{
    const auto request = command_packet();
    request[0] = static_cast<uint8_t>(command_length());
    const std::span<const uint8_t> frame = request;
    const uint8_t sid = command_code();
    int result = success;
    if (const int sent = send_command(frame); sent != 0) {
        result = sent == ecu_status::transmit_error ? tx_error : protocol_error_result;
    } else {
        // Only a response to this request answers it; each "response pending" gives the ECU time once more.
        const auto start = std::chrono::steady_clock::now();
        auto deadline = start + response_timeout();
        for (;;) {
            const int waited = wait_for_response_until(deadline);
            if (trace() && log())
                log()->print("KwpTamberlo::execute_kwp_command () - wait -> %d\n", waited);
            if (waited != 0) {
                result = timeout_result;
                break;
            }
            const auto bytes = answer();
            if (!bytes.empty() && bytes[0] == uint8_t(sid + positive_offset)) {
                result = bytes.size() < least_answer ? protocol_error_result : success;
                break;
            }
            if (bytes.size() < 2 || bytes[0] != negative_response || bytes[1] != sid)
                continue;
            if (bytes.size() < 3) {
                result = protocol_error_result;
                break;
            }
            if (bytes[2] != response_pending) {
                result = bytes[2];
                break;
            }
            deadline = std::min(std::chrono::steady_clock::now() + response_timeout(), start + pending_limit_);
        }
    }
    write_trace("KWP: ", service_name(sid), frame, frame_size, result_name(result), hidden_from);
    return result;
}

// ---- Requests

int KwpTamberlo::start_session(uint8_t mode)
{
    begin(sid_start_session);
    put_byte(mode);
    const int result = execute_command();
    if (result == success) {
        set_connected(true);
        detail("KWP_CONNECT: ->Success\n");
    }
    return result;
}

int KwpTamberlo::request_seed()
{
    begin(sid_security_access);
    put_byte(request_seed_mode);
    const int result = execute_command(4);
    if (result == success)
        std::copy_n(answer().begin() + 2, seed_.size(), seed_.begin());
    return result;
}

int KwpTamberlo::send_key(const std::array<uint8_t, 2>& key)
{
    begin(sid_security_access);
    put_byte(send_key_mode);
    for (const uint8_t byte : key)
        put_byte(byte);
    return execute_command(0, 3);
}

int KwpTamberlo::read_by_address(uint32_t address, std::span<uint8_t> destination)
{
    begin(sid_read_by_address);
    put_byte(address >> 16);
    put_byte(address >> 8);
    put_byte(address);
    put_byte(destination.size());
    const int result = execute_command(1 + destination.size());
    if (result == success)
        std::copy_n(answer().begin() + 1, destination.size(), destination.begin());
    return result;
}

int KwpTamberlo::leave_session()
{
    begin(sid_start_session);
    put_byte(session_leave);
    put_byte(0);
    const int result = execute_command();
    set_connected(false);
    return result;
}

// ---- The operations

int KwpTamberlo::connect()
{
    BusyScope busy(*this);
    if (log())
        log()->print("KWP: CONNECT\n");
    int result = start_session(session_unlock);
    if (result == success && use_seed_key()) {
        result = request_seed();
        if (result == success) {
            std::array<uint8_t, 2> key{};
            if (seed_key_handler()) {
                const auto computed = seed_key_handler()->compute_key(seed_, key);
                if (log())
                    log()->print("KWP: seed=(%02x %02x), key=(**,**), result=%d\n", seed_[0], seed_[1],
                                 computed.status);
            }
            result = send_key(key);
            key.fill(0);
        }
    }
    if (result == success)
        result = start_session(session_diagnostic);
    return status_of(result);
}

int KwpTamberlo::disconnect()
{
    if (!is_connected())
        return ecu_status::not_connected;
    BusyScope busy(*this);
    return status_of(leave_session());
}

int KwpTamberlo::read_memory(uint32_t address, uint32_t, std::span<uint8_t> destination)
{
    if (!is_connected())
        return ecu_status::not_connected;
    if (!destination.empty() && (address > highest_address || destination.size() - 1 > highest_address - address))
        return ecu_status::out_of_range;
    BusyScope busy(*this);
    int result = success;
    for (std::size_t done = 0; done < destination.size() && result == success;) {
        const std::size_t chunk = std::min(read_chunk, destination.size() - done);
        if (log())
            log()->print("Read @%08x, len=%zu\n", uint32_t(address + done), destination.size() - done);
        result = read_by_address(address + uint32_t(done), destination.subspan(done, chunk));
        done += chunk;
    }
    return status_of(result);
}

int KwpTamberlo::write_memory(uint32_t, uint32_t, std::span<const uint8_t>)
{
    return is_connected() ? ecu_status::access_denied : ecu_status::not_connected;
}

int KwpTamberlo::receive(uint32_t, std::span<const uint8_t> data)
{
    if (log()) {
        const auto byte = [&](std::size_t i) { return i < data.size() ? data[i] : 0; };
        log()->print("RX: length=%zu, data=(%02x %02x %02x)\n", data.size(), byte(0), byte(1), byte(2));
    }
    if (data.size() < smallest_frame || data.size() > frame_size)
        return ecu_status::protocol_error;
    if (data[0] > single_frame_limit)
        return 0;
    if (log())
        log()->print("RX: wakeup()\n");
    post_response(data);
    return 0;
}
