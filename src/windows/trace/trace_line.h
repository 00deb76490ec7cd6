#pragma once

#include "can/can_frame.h"

#include <QString>

#include <optional>

/// What one row of the trace shows.
struct TraceRow {
    CanFrame frame{};
    int64_t previous_time_us = 0; ///< of the frame to which the time difference refers
    int64_t counter = 0;
    std::optional<uint32_t> average_interval_us{}; ///< rows of the scroll list have none
    bool selected = false;
};

/// The cycle times of one message: a moving average, and histograms of those up to a second.
class CycleTimeStatistics {
public:
    /// Ignores what is not above 0 or longer than 1000 s.
    void record_interval(int64_t sample_us);
    /// Of the last seven samples, in µs; 0 without any.
    uint32_t average_interval() const;
    /// The finest histogram that holds all samples up to a second, like "100µs:3(75%), 110µs:1(25%)".
    QString histogram_text() const;

private:
    static constexpr uint32_t last_bucket = 100;
    static constexpr std::array<uint32_t, 4> bucket_widths_us{10, 100, 1'000, 10'000};
    /// Counts of half buckets of the finest histogram that holds every sample so far. A bucket, whose samples round to
    /// its time, is two half buckets; a bucket of a coarser histogram is a whole run of them, so the histogram can be
    /// coarsened exactly when a longer sample comes, and one count serves all four.
    static constexpr std::size_t half_bucket_count = 2 * last_bucket + 1;

    void coarsen_for(uint32_t sample);
    std::size_t half_bucket_of(uint32_t sample) const;

    std::array<uint32_t, 7> recent_{};
    uint64_t sample_count_ = 0;
    uint64_t interval_sum_ = 0;
    std::size_t width_index_ = 0;
    std::array<uint64_t, half_bucket_count> half_buckets_{};
};

/// One line of the fixed-position table: the newest frame of a message, its count and its cycle times.
class TraceLine {
public:
    TraceLine(uint32_t key, const CanFrame& frame);

    /// Direction, frame type and identifier length set frames of one key apart.
    bool matches(uint32_t key, const CanFrame& frame) const;
    /// Takes the next frame of its message.
    void update(const CanFrame& frame);
    /// Takes a frame of another message: the count goes on and the cycle times start again.
    void take_over(uint32_t key, const CanFrame& frame);

    /// Asks the processor for what `update` touches, ahead of it.
    void fetch_ahead() const
    {
        constexpr std::size_t cache_line = 64;
        const auto* start = reinterpret_cast<const char*>(this);
        for (std::size_t offset = 0; offset < fetched_bytes; offset += cache_line)
            __builtin_prefetch(start + offset, 1);
    }

    TraceRow row() const;
    /// The line of the cycle-time report.
    QString cycle_time_text() const;

private:
    /// Up to the statistics' histogram, of which `update` touches only a count
    static constexpr std::size_t fetched_bytes = 256;

    void replace_frame(const CanFrame& frame);

    uint32_t key_;
    CanFrame frame_;
    int64_t previous_time_us_;
    int64_t count_ = 1;
    CycleTimeStatistics statistics_;
};
