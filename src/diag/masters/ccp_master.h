#pragma once

#include "diag/masters/framed_master.h"

#include <array>
#include <string>
#include <vector>

/// Speaks CCP to one ECU over CAN: command frames of at most 8 bytes out, command returns and DTOs back. Connects to
/// a station, reads its identification, unlocks the DAQ resource with a 4-byte seed and key when asked to, reads and
/// writes memory, and configures and starts static DAQ lists.
class CcpMaster : public FramedMaster {
public:
    /// Result codes of single commands besides the ECU's own return codes.
    enum Result : int {
        success = 0,
        timeout_result = 113,
        protocol_error_result = 114,
        tx_error = 115,
        not_connected_result = 116,
    };

    CcpMaster();
    ~CcpMaster() override;

    uint32_t station_address() const { return station_address_; }
    void set_station_address(uint32_t address) { station_address_ = address; }

    uint32_t packet_header_size() const override { return 1; }
    uint32_t dto_header_size() const override { return 0; }
    int receive(uint32_t frame_identifier, std::span<const uint8_t> data) override;
    int connect() override;
    int disconnect() override;
    int read_memory(uint32_t address, uint32_t address_extension, std::span<uint8_t> destination) override;
    int write_memory(uint32_t address, uint32_t address_extension, std::span<const uint8_t> source) override;
    int setup_daq() override;
    /// The text of EXCHANGE_ID, whatever the kind.
    std::string ecu_identification(int kind) const override;

    static const char* command_name(uint8_t code);
    static const char* result_name(int result);
    static int status_of(int result);

private:
    void reset();

    void begin(uint8_t code);
    /// Sends the CRO and takes the CRM with its counter, which must have at least `least_answer` bytes. The frame's
    /// bytes from `hidden_from` on (a key) show as "**" in the trace.
    int execute_command(std::size_t least_answer = 0, std::size_t hidden_from = SIZE_MAX);
    /// The status of a sequence that a result ended: one that stopped early, also at a request code, never counts
    /// as done.
    static int transfer_status(int result);
    /// The CRM's bytes, PID first; only valid after a successful command.
    std::span<const uint8_t> answer() const { return response(); }

    int cmd_connect();
    int cmd_disconnect();
    int cmd_exchange_id();
    int cmd_get_seed(uint8_t resource, bool& locked);
    int cmd_unlock(const std::array<uint8_t, 4>& key);
    int cmd_set_mta(uint32_t address, uint8_t extension);
    int cmd_upload(std::span<uint8_t> destination);
    int cmd_short_upload(uint32_t address, uint8_t extension, std::span<uint8_t> destination);
    int cmd_download(std::span<const uint8_t> source);
    int cmd_download_6(std::span<const uint8_t> source);
    int cmd_start_stop(uint8_t mode, uint8_t daq, uint8_t last_odt, uint8_t event_channel, uint16_t prescaler);
    int cmd_set_s_status(uint8_t status);
    int cmd_get_daq_size(uint8_t daq, uint32_t dto_identifier, uint8_t& size, uint8_t& first_pid);
    int cmd_set_daq_ptr(uint8_t daq, uint8_t odt, uint8_t element);
    int cmd_write_daq(uint8_t size, uint8_t extension, uint32_t address);

    int unlock_daq();
    int place_entries(DaqList& list, uint8_t odt_limit, std::vector<const DaqEntry*>& left_out);

    uint32_t station_address_ = 0x1234;
    uint32_t counter_ = 0;
    uint32_t expected_counter_ = 0;
    std::string identification_;
    std::array<uint8_t, 4> seed_{};
    /// Whether DTOs reach the entries: not while `setup_daq` places them anew.
    bool daq_active_ = true;
};
