#pragma once

#include "diag/masters/framed_master.h"

#include <array>
#include <string>
#include <vector>

/// Speaks XCP to one ECU, on CAN (packets without a transport header) or on UDP (LEN and CTR in front of every
/// packet, several packets to a datagram): connects, unlocks the DAQ resource with seed and key, reads and writes
/// memory, configures dynamic DAQ lists, starts them and hands the values of their DTOs to the entries.
class XcpMaster : public FramedMaster {
public:
    /// Transport kinds.
    static constexpr int on_can = 1;
    static constexpr int on_udp = 2;

    /// Result codes of single commands; an ERR response gives `error_base` + its error code.
    enum Result : int {
        success = 0,
        timeout_result = 1,
        protocol_error_result = 2,
        tx_error = 3,
        error_base = 256,
    };

    /// XCP on CAN unless told otherwise.
    explicit XcpMaster(int transport_kind = on_can);
    ~XcpMaster() override;

    /// The transport and its header: (on_can, 0, 0) for CAN, (on_udp, 2, 2) for UDP.
    void set_transport_layer(int kind, uint32_t ctr_size, uint32_t len_size);
    /// 0 Intel, 1 Motorola; CONNECT replaces it with the ECU's.
    /// Whether DTO time stamps are wanted when the ECU offers them (on unless set).
    void set_enable_timestamps(bool on) { enable_timestamps_ = on; }

    uint32_t packet_header_size() const override { return header_size_; }
    uint32_t dto_header_size() const override { return identification_field_size_; }
    int receive(uint32_t frame_identifier, std::span<const uint8_t> data) override;
    int connect() override;
    int disconnect() override;
    int read_memory(uint32_t address, uint32_t address_extension, std::span<uint8_t> destination) override;
    int write_memory(uint32_t address, uint32_t address_extension, std::span<const uint8_t> source) override;
    int setup_daq() override;

    /// What the ECU told.
    bool has_daq() const { return daq_available_; }
    bool has_calibration() const { return cal_pag_available_; }
    bool has_programming() const { return pgm_available_; }
    bool has_stimulation() const { return stim_available_; }
    uint32_t address_granularity() const { return address_granularity_; }
    uint8_t session_status() const { return session_status_; }
    uint8_t resource_protection() const { return resource_protection_; }
    /// 0 absolute ODT numbers; 1, 2 and 3 relative ones with a DAQ number of a byte, a word, an aligned word.
    uint8_t identification_field_type() const { return identification_field_type_; }
    uint8_t timestamp_size() const { return timestamp_size_; }
    bool timestamps_enabled() const { return timestamps_enabled_; }
    uint8_t max_odt_entry_size() const { return max_odt_entry_size_daq_; }
    uint32_t first_pid() const { return first_pid_; }
    /// The text of GET_ID for types 0 to 3; empty when the ECU had none.
    const std::string& identification(uint8_t type) const;

    /// The command's name in the trace.
    static const char* command_name(uint8_t code);
    /// The name of a result code, and the `ecu_status` code that it gives.
    static const char* result_name(int result);
    static int status_of(int result);

private:
    struct Odt;
    struct Placement;

    void reset();

    // Building and running commands.
    void begin(uint8_t code);
    /// Sends the command and takes its response, which must be RES with at least `least_answer` bytes. Bytes from
    /// `hidden_from` on (a key) show as "**" in the trace.
    int execute_command(std::size_t least_answer = 1, std::size_t hidden_from = SIZE_MAX);
    uint16_t get_word(std::size_t position) const;
    uint32_t get_dword(std::size_t position) const;
    /// The response after its header; only valid after a successful command.
    std::span<const uint8_t> answer() const;
    bool answer_has(std::size_t bytes) const { return answer().size() >= bytes; }
    /// Cuts a command's size to the packets that the transport carries.
    uint32_t command_limit() const;

    int cmd_connect();
    int cmd_disconnect();
    int cmd_get_status();
    int cmd_get_comm_mode_info();
    int cmd_get_id(uint8_t type);
    int cmd_get_seed(uint8_t resource);
    int cmd_unlock(std::span<const uint8_t> key);
    int cmd_set_mta(uint32_t address, uint8_t extension);
    int cmd_upload(std::span<uint8_t> destination);
    int cmd_short_upload(uint32_t address, uint8_t extension, std::span<uint8_t> destination);
    int cmd_download(std::span<const uint8_t> source);
    int cmd_short_download(uint32_t address, uint8_t extension, std::span<const uint8_t> source);
    int cmd_set_daq_ptr(uint16_t daq, uint8_t odt, uint8_t entry);
    int cmd_write_daq(uint8_t size, uint8_t extension, uint32_t address);
    int cmd_set_daq_list_mode(uint8_t mode, uint16_t daq, uint16_t event_channel, uint8_t prescaler, uint8_t priority);
    int cmd_get_daq_list_mode(uint16_t daq);
    int cmd_start_stop_daq_list(uint8_t mode, uint16_t daq, uint8_t& first_pid);
    int cmd_start_stop_synch(uint8_t mode);
    int cmd_get_daq_processor_info();
    int cmd_get_daq_resolution_info();
    int cmd_free_daq();
    int cmd_alloc_daq(uint16_t count);
    int cmd_alloc_odt(uint16_t daq, uint8_t count);
    int cmd_alloc_odt_entry(uint16_t daq, uint8_t odt, uint8_t count);

    int unlock_daq();
    /// Under the DAQ guard; entries that fit no ODT are left out and collected in `left_out`.
    std::vector<Placement> place_entries(std::vector<const DaqEntry*>& left_out);
    int send_daq_configuration(const std::vector<Placement>& placements);
    void handle_packet(uint32_t frame_identifier, std::span<const uint8_t> packet);
    void distribute(uint32_t frame_identifier, std::span<const uint8_t> dto);

    // Resources and modes from CONNECT and GET_COMM_MODE_INFO.
    bool pgm_available_ = false;
    bool stim_available_ = false;
    bool daq_available_ = false;
    bool cal_pag_available_ = false;
    bool slave_block_mode_ = false;
    bool optional_mode_info_ = false;
    bool interleaved_mode_ = false;
    bool master_block_mode_ = false;
    uint32_t address_granularity_ = 1;
    bool enable_timestamps_ = true;

    // The transport header in front of each command.
    uint32_t header_size_ = 4;
    uint32_t ctr_size_ = 2;
    uint32_t len_size_ = 2;
    uint32_t counter_ = 0;

    // Time stamps and DAQ processing.
    bool timestamp_fixed_ = true;
    bool timestamps_enabled_ = false;
    uint32_t timestamp_unit_ = 6;
    uint32_t first_pid_ = 0;
    uint8_t session_status_ = 0;
    uint8_t resource_protection_ = 0;
    uint8_t max_bs_ = 0;
    uint8_t min_st_ = 0;
    uint8_t queue_size_ = 0;
    uint8_t driver_version_ = 0;
    uint8_t protocol_layer_version_ = 0;
    uint8_t transport_layer_version_ = 0;
    uint8_t daq_properties_ = 0;
    uint8_t min_daq_ = 0;
    uint8_t daq_key_byte_ = 0;
    uint8_t identification_field_type_ = 0;
    uint8_t identification_field_size_ = 1;
    uint8_t optimisation_type_ = 0;
    uint8_t granularity_odt_entry_size_daq_ = 0;
    uint8_t max_odt_entry_size_daq_ = 0;
    uint8_t granularity_odt_entry_size_stim_ = 0;
    uint8_t max_odt_entry_size_stim_ = 0;
    uint8_t timestamp_size_ = 0;
    uint16_t session_configuration_id_ = 0;
    uint16_t max_daq_ = 0;
    uint16_t max_event_channel_ = 0;
    uint16_t timestamp_ticks_ = 1;

    /// How DTOs look, as `setup_daq` last set the lists up; it and the flag are guarded with the lists, since the
    /// fields above change on the command thread while DTOs come.
    struct DtoLayout {
        uint8_t identification_field_type = 0;
        uint8_t identification_field_size = 1;
        uint8_t timestamp_size = 0;
        bool timestamps = false;
        bool motorola = false;
        uint32_t first_pid = 0;
    };
    DtoLayout dto_layout_;
    /// Whether DTOs reach the entries: not while `setup_daq` places them anew.
    bool daq_active_ = true;

    std::array<std::string, 4> identification_;
    std::vector<uint8_t> seed_;
};
