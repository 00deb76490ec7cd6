#pragma once

#include "diag/masters/framed_master.h"

#include <array>
#include <chrono>
#include <string>

/// Speaks the KWP 2000 of one car maker's ECUs, every request and response a single CAN frame (a length byte, then
/// the service bytes): opens a diagnostic session, unlocks with a 2-byte seed and key when asked to, and reads
/// memory by address. It writes no memory and runs no DAQ lists.
class KwpTamberlo : public FramedMaster {
public:
    /// Result codes besides the ECU's negative response codes.
    enum Result : int {
        success = 0,
        response_pending = 0x78,
        timeout_result = 113,
        protocol_error_result = 114,
        tx_error = 115,
    };
    /// How long answers of "response pending" may delay one request in all.
    static constexpr std::chrono::milliseconds default_pending_limit{10000};

    KwpTamberlo();
    ~KwpTamberlo() override;

    void set_pending_limit(std::chrono::milliseconds limit) { pending_limit_ = limit; }

    uint32_t packet_header_size() const override { return 0; }
    uint32_t dto_header_size() const override { return 0; }
    int receive(uint32_t frame_identifier, std::span<const uint8_t> data) override;
    int connect() override;
    int disconnect() override;
    /// Only addresses up to 0xffffff exist.
    int read_memory(uint32_t address, uint32_t address_extension, std::span<uint8_t> destination) override;
    /// Refused: the protocol has no write.
    int write_memory(uint32_t address, uint32_t address_extension, std::span<const uint8_t> source) override;
    int setup_daq() override { return 0; }

    static const char* service_name(uint8_t sid);
    static const char* result_name(int result);
    static int status_of(int result);

private:
    void reset();

    void begin(uint8_t sid);
    /// Sends the request and waits for its response, which must have at least `least_answer` service bytes. The
    /// request's bytes from `hidden_from` on (a key) show as "**" in the trace.
    int execute_command(std::size_t least_answer = 0, std::size_t hidden_from = SIZE_MAX);
    /// The service bytes of the last response, its SID first.
    std::span<const uint8_t> answer() const;

    int start_session(uint8_t mode);
    int request_seed();
    int send_key(const std::array<uint8_t, 2>& key);
    int read_by_address(uint32_t address, std::span<uint8_t> destination);
    int leave_session();

    std::array<uint8_t, 2> seed_{};
    std::chrono::milliseconds pending_limit_ = default_pending_limit;
};
