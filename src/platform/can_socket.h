#pragma once

#include "platform/descriptor.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct canfd_frame;
struct mmsghdr;

namespace platform {

/// A CAN network device of the kernel.
struct CanDevice {
    std::string name;
    std::string driver;         ///< empty for a device without hardware
    int port = 0;               ///< on a card with several
    uint32_t serial_number = 0; ///< 0 unless the card has a decimal one
};

/// The devices under `folder`, by name.
std::vector<CanDevice> list_can_devices(const std::string& folder = "/sys/class/net");

enum class CanSocketStatus { ok, no_device, device_down, not_supported, queue_full, invalid_frame, failed };

struct CanSocketFrame {
    uint32_t id = 0;
    bool extended = false;
    bool remote = false;
    bool fd = false;
    bool bitrate_switch = false;
    bool error_state = false;
    uint8_t length = 0;
    std::array<uint8_t, 64> data{};

    bool operator==(const CanSocketFrame&) const = default;
};

/// What a socket reads: a frame, or news from the controller.
struct CanSocketEvent {
    enum class Kind { frame, own_frame, bus_error, controller };
    enum class State { active, warning, passive, bus_off };
    struct ErrorCounters {
        int transmit;
        int receive;
    };

    Kind kind = Kind::frame;
    CanSocketFrame frame{};
    std::optional<State> state{};
    std::optional<ErrorCounters> error_counters{};
    bool controller_overrun = false;
    bool queue_overrun = false; ///< the socket dropped frames before this one
    bool device_down = false;   ///< the device was taken down: the state is bus-off until it is up again
    int64_t age_us = 0;         ///< since the kernel received it
};

/// A raw CAN socket that never blocks. It reads its own frames back once they have been on the bus.
class CanSocket {
public:
    /// The most events that one system call reads.
    static constexpr std::size_t batch_capacity = 64;

    CanSocket();
    /// Takes over a datagram socket that carries the kernel's frame layout, on the named device if any.
    explicit CanSocket(Descriptor descriptor, const std::string& device = {});
    CanSocket(CanSocket&&) noexcept;
    CanSocket& operator=(CanSocket&&) noexcept;
    ~CanSocket();

    CanSocketStatus open(const std::string& device, bool with_fd);
    Handle handle() const { return descriptor_.handle(); }

    CanSocketStatus write(const CanSocketFrame& frame);
    /// Nothing when no more is waiting.
    std::optional<CanSocketEvent> read();
    /// What one system call read, up to `most` events, whose ages come from one reading of the clock. Events that
    /// the caller leaves with `consume` come first the next time, before anything is read. Empty when nothing waits.
    std::span<const CanSocketEvent> read_batch(std::size_t most = batch_capacity);
    /// Of the events that `read_batch` gave, the first `count` are taken.
    void consume(std::size_t count);
    /// Whether the socket's device is up and has its carrier. The socket learns when the device goes down, but not
    /// when it comes up again.
    bool is_device_running() const;

private:
    /// Whether the count of frames that the socket dropped has grown.
    bool note_dropped(uint32_t count);
    /// A report of frames dropped since the last one read, if any.
    std::optional<CanSocketEvent> dropped_meanwhile();

    struct Batch;

    CanSocketEvent event_of(mmsghdr& received, const canfd_frame& raw, std::chrono::system_clock::time_point now);

    Descriptor descriptor_;
    unsigned device_index_ = 0; ///< of the device the socket is bound to; 0 when none is known
    uint32_t dropped_count_ = 0;
    /// Made once, so that reading allocates nothing
    std::unique_ptr<Batch> batch_;
};

} // namespace platform
