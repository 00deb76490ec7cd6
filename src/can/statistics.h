#pragma once

#include "can/can_settings.h"
#include "can/providers/hw_channel.h"

#include <atomic>

class ZelSignal;
class ZelSignalIf;

/// The "Statistic." signals of a bus interface, which its signal list owns.
struct BusStatisticSignals {
    /// Creates the signals.
    explicit BusStatisticSignals(ZelSignalIf& owner);

    ZelSignal& bus_load;
    ZelSignal& message_rate;
    ZelSignal& bus_status;
    ZelSignal& tx_errors;
    ZelSignal& rx_errors;
    ZelSignal& standard_messages;
    ZelSignal& extended_messages;
    ZelSignal& error_frames;
};

/// How many bit times a frame occupies, with the gap behind it and without stuff bits.
struct FrameBits {
    uint32_t nominal = 0;
    uint32_t fast = 0; ///< at the data bit rate

    bool operator==(const FrameBits&) const = default;
};

FrameBits can_frame_bits(const CanFrame& frame);
FrameBits lin_frame_bits(const CanFrame& frame, int extra_break_length);

/// Counts the frames on a bus and feeds the statistic signals once a second.
class CanStatistics {
public:
    explicit CanStatistics(ZelSignalIf& owner) : signals_(owner) {}

    void start(CanBusKind bus, const CanSettings& settings, int64_t now_us);
    /// A frame that was sent; any thread.
    void count_sent(const CanFrame& frame);
    /// A frame that came in; for the receiving thread.
    void count_received(const CanFrame& frame);

    // For the receiving thread

    /// Publishes all figures when their time has come, and a changed bus status at once.
    void update(const CanControllerState& state, int64_t now_us);
    /// Publishes the frame counts.
    void publish_counts(int64_t now_us);
    CanBusStatus bus_status() const { return bus_status_; }

private:
    static constexpr std::size_t cache_line = 64;

    struct Counters {
        std::atomic<uint64_t> standard = 0;
        std::atomic<uint64_t> extended = 0;
        std::atomic<uint64_t> errors = 0;
        std::atomic<uint64_t> nominal_bits = 0;
        std::atomic<uint64_t> fast_bits = 0;

        void clear();
    };

    template <class Add>
    void count(const CanFrame& frame, Counters& counters, Add add) const;
    uint64_t frame_count() const;
    void publish_rates(int64_t now_us);

    BusStatisticSignals signals_;
    CanBusKind bus_ = CanBusKind::can;
    CanSettings settings_;
    CanBusStatus bus_status_ = CanBusStatus::active;

    // Only the receiving thread counts what comes in, without the atomic additions that the senders need; the
    // other threads read it.
    alignas(cache_line) Counters received_;
    alignas(cache_line) Counters sent_;

    // At the last publication
    int64_t period_start_us_ = 0;
    uint64_t frames_before_period_ = 0;
    uint64_t received_nominal_bits_before_ = 0;
    uint64_t received_fast_bits_before_ = 0;
};
