#pragma once

#include "diag/masters/daq_list.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class PhLogListener;
class SeedKeyHandler;

/// What `connect`, `disconnect`, `read_memory`, `write_memory` and `setup_daq` answer. Each protocol maps its own
/// result codes onto these.
namespace ecu_status {
inline constexpr int success = 0;
inline constexpr int busy = -1;
inline constexpr int not_connected = -2; ///< refused without sending
inline constexpr int protocol_error = -3;
inline constexpr int timeout = -4;
inline constexpr int access_denied = -5; ///< or locked
inline constexpr int out_of_range = -6;  ///< a parameter or an address
inline constexpr int transmit_error = -7;
} // namespace ecu_status

/// Speaks one measurement-and-calibration protocol to one ECU. It knows no bus: its owner derives from a protocol's
/// master, sends what `transmit` is given, feeds every frame of the ECU to `receive` and turns the measured bytes that
/// reach `DaqEntry::store` into values.
///
/// Commands run on one thread at a time, the owner's: each sends a packet and waits for the ECU's answer, which
/// `receive` hands over from the bus thread, even while `transmit` is still running. A response that comes after its
/// command gave up is discarded before the next command goes out, so it never answers that one.
///
/// The DAQ lists are guarded: `receive` may run on the bus thread while `setup_daq`, also after a reconnect, numbers
/// the lists and places their entries. `DaqEntry::store` runs under that guard and must not call back into the
/// master.
class EcuMaster {
public:
    static constexpr std::chrono::milliseconds default_response_timeout{1000};
    /// The longest packet that a master accepts from the ECU.
    static constexpr std::size_t max_packet_size = 4096;

    EcuMaster(const EcuMaster&) = delete;
    EcuMaster& operator=(const EcuMaster&) = delete;
    virtual ~EcuMaster();

    /// Bytes of the transport header in front of every packet.
    virtual uint32_t packet_header_size() const = 0;
    /// Bytes in front of the measured data in a DTO. The generated DBC messages add it to an entry's offset.
    virtual uint32_t dto_header_size() const = 0;

    /// A frame of the ECU, on the bus thread: responses are handed to the waiting command, DTOs reach the entries.
    /// -3 for a length that the protocol never sends, else 0.
    virtual int receive(uint32_t frame_identifier, std::span<const uint8_t> data) = 0;
    /// Sends a packet: 0 on success, -7 for a transmit error, any other negative value for a protocol error.
    virtual int transmit(std::span<const uint8_t> packet) = 0;

    /// The owner calls `on_setup` once log and seed-and-key handler are set, and `on_shutdown` after the last
    /// `disconnect`.
    virtual int on_setup() { return 0; }
    virtual int on_shutdown() { return 0; }

    /// The protocol's connect, unlocking included.
    virtual int connect() = 0;
    virtual int disconnect() = 0;
    virtual int read_memory(uint32_t address, uint32_t address_extension, std::span<uint8_t> destination) = 0;
    virtual int write_memory(uint32_t address, uint32_t address_extension, std::span<const uint8_t> source) = 0;
    /// Configures the DAQ lists in the ECU and starts them; `disconnect` stops them. The first refused command ends it.
    virtual int setup_daq() = 0;
    /// An identification text that the ECU gave; empty when there is none.
    virtual std::string ecu_identification(int kind) const;

    /// True while `connect`, `disconnect`, `read_memory` or `write_memory` runs.
    bool is_busy() const { return busy_; }
    bool is_connected() const { return connected_; }

    /// Waits for the response to the command in progress: 0 when it came, -4 after the time (the response time-out
    /// for 0) or when `abort_wait` ended it.
    int wait_for_response(uint32_t milliseconds = 0);
    /// Ends the wait of the command in progress at once, as a time-out, and those of the commands after it until
    /// `resume_waits`: the owner is stopping, and no command may then hold it up. Any thread may call it.
    void abort_wait();
    void resume_waits();

    /// The master owns its lists. They are kept in ascending order of event channel, a new one in front of those with
    /// the same channel.
    int clear_daq_lists();
    int add_daq_list(std::unique_ptr<DaqList> list);
    const std::vector<std::unique_ptr<DaqList>>& daq_lists() const { return daq_lists_; }
    /// The first list with the event channel, or null.
    DaqList* find_daq_list(uint32_t event_channel) const;

    /// Not owned; null for none. Trace and detail lines go to the log through its `print`.
    PhLogListener* log() const { return log_; }
    void set_log(PhLogListener* log) { log_ = log; }
    /// Not owned; null for none.
    SeedKeyHandler* seed_key_handler() const { return seed_key_handler_; }
    void set_seed_key_handler(SeedKeyHandler* handler) { seed_key_handler_ = handler; }

    std::chrono::milliseconds response_timeout() const { return response_timeout_; }
    void set_response_timeout(std::chrono::milliseconds timeout) { response_timeout_ = timeout; }

    /// The time of the frame being received; the owner sets it before each `receive`, on the bus thread.
    EcuTime frame_time() const { return frame_time_; }
    void set_frame_time(EcuTime time) { frame_time_ = time; }

    /// The largest command and data packets; both 0 until the ECU has said.
    uint32_t max_cto() const { return max_cto_; }
    uint32_t max_dto() const { return max_dto_; }

    bool log_details() const { return log_details_; }
    void set_log_details(bool on) { log_details_ = on; }
    bool trace() const { return trace_; }
    void set_trace(bool on) { trace_ = on; }

    /// CCP and KWP unlock the ECU with seed and key during `connect` only when this is set.
    bool use_seed_key() const { return use_seed_key_; }
    void set_use_seed_key(bool on) { use_seed_key_ = on; }

    int transport_kind() const { return transport_kind_; }

protected:
    EcuMaster();

    /// Back to the state of a new master; the lists stay.
    void reset_base();
    void set_max_cto(uint32_t size) { max_cto_ = size; }
    void set_max_dto(uint32_t size) { max_dto_ = size; }
    void set_connected(bool connected) { connected_ = connected; }
    void set_transport_kind(int kind) { transport_kind_ = kind; }

    /// Sets the busy flag for its lifetime.
    class BusyScope {
    public:
        explicit BusyScope(EcuMaster& master) : master_(master) { master_.busy_ = true; }
        ~BusyScope() { master_.busy_ = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        EcuMaster& master_;
    };

    /// Sends a command: drops any response still pending from an earlier one, then transmits. The result is
    /// `transmit`'s.
    int send_command(std::span<const uint8_t> packet);
    /// Waits until the deadline for a response not yet taken; 0 with the packet in `response()`, else -4.
    int wait_for_response_until(std::chrono::steady_clock::time_point deadline);
    /// The response that the last successful wait took.
    std::span<const uint8_t> response() const { return std::span(response_->bytes).first(response_->length); }

    /// Hands a response packet to the waiting command; on the bus thread. Longer packets are cut.
    void post_response(std::span<const uint8_t> packet);

    /// Guards the lists against `receive`. Hold it only for short changes, never while sending or waiting.
    std::mutex& daq_mutex() const { return daq_mutex_; }

    /// Writes one trace line: the prefix, the command's name, the first `shown` bytes of the packet, the result's
    /// name. Bytes from `hidden_from` on (a key) show as "**". Only with the trace flag and a log.
    void write_trace(const char* prefix, const char* command, std::span<const uint8_t> packet, std::size_t shown,
                     const char* result, std::size_t hidden_from = SIZE_MAX) const;
    /// Writes to the log, with the log-details flag only.
    [[gnu::format(printf, 2, 3)]] void detail(const char* format, ...) const;

private:
    std::vector<std::unique_ptr<DaqList>> daq_lists_;
    mutable std::mutex daq_mutex_;

    PhLogListener* log_ = nullptr;
    SeedKeyHandler* seed_key_handler_ = nullptr;
    std::chrono::milliseconds response_timeout_ = default_response_timeout;
    int transport_kind_ = 0;
    EcuTime frame_time_;
    uint32_t max_cto_ = 0;
    uint32_t max_dto_ = 0;
    bool log_details_ = true;
    bool trace_ = true;
    std::atomic<bool> connected_ = false;
    std::atomic<bool> busy_ = false;
    bool use_seed_key_ = false;

    // The hand-over from the bus thread: packets that have come and not yet been taken, oldest first. A few fit,
    // since an ECU may answer twice in quick succession (a stale answer, "response pending").
    struct Packet {
        std::array<uint8_t, max_packet_size> bytes;
        std::size_t length = 0;
    };
    static constexpr std::size_t pending_capacity = 8;
    std::mutex response_mutex_;
    std::condition_variable response_arrived_;
    std::unique_ptr<std::array<Packet, pending_capacity>> pending_;
    std::size_t pending_first_ = 0;
    std::size_t pending_count_ = 0;
    bool aborted_ = false;

    // The command thread's copy of the response that it took.
    std::unique_ptr<Packet> response_;
};
