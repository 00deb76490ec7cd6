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

/// The average of the last seven cycle times of a message.
class RecentIntervals {
public:
    void record(uint32_t sample_us);
    /// In µs; 0 without any.
    uint32_t average() const;

private:
    std::array<uint32_t, 7> recent_{};
    uint64_t sample_count_ = 0;
    uint64_t interval_sum_ = 0;
};

/// The cycle times of a message up to a second, in buckets of the finest width that holds them all.
class CycleTimeHistogram {
public:
    /// Ignores what is longer than a second.
    void record(uint32_t sample_us);
    /// Like "100µs:3(75%), 110µs:1(25%)".
    QString text() const;

private:
    static constexpr uint32_t last_bucket = 100;
    static constexpr std::array<uint32_t, 4> bucket_widths_us{10, 100, 1'000, 10'000};
    /// Counts of half buckets of the finest histogram that holds every sample so far. A bucket, whose samples round to
    /// its time, is two half buckets; a bucket of a coarser histogram is a whole run of them, so the histogram can be
    /// coarsened exactly when a longer sample comes, and one count serves all four.
    static constexpr std::size_t half_bucket_count = 2 * last_bucket + 1;

    void coarsen_for(uint32_t sample);
    std::size_t half_bucket_of(uint32_t sample) const;

    std::size_t width_index_ = 0;
    std::array<uint64_t, half_bucket_count> half_buckets_{};
};

/// The cycle times of one message: a moving average, and histograms of those up to a second.
class CycleTimeStatistics {
public:
    /// The sample that counts, of one that may be anything: none when it is not above 0 or longer than 1000 s.
    static std::optional<uint32_t> accepted(int64_t sample_us);

    void record_interval(int64_t sample_us);
    /// Of the last seven samples, in µs; 0 without any.
    uint32_t average_interval() const { return recent_.average(); }
    /// The finest histogram that holds all samples up to a second, like "100µs:3(75%), 110µs:1(25%)".
    QString histogram_text() const { return histogram_.text(); }

private:
    RecentIntervals recent_;
    CycleTimeHistogram histogram_;
};

/// One line of the fixed-position table: the newest frame of a message, its count and its cycle times. The
/// histogram of its cycle times, which a frame touches in one place only, is kept apart by the table, so that the lines
/// themselves stay few enough for the caches.
class TraceLine {
public:
    TraceLine(uint32_t key, const CanFrame& frame);

    /// Direction, frame type and identifier length set frames of one key apart.
    bool matches(uint32_t key, const CanFrame& frame) const;
    /// Takes the next frame of its message.
    void update(const CanFrame& frame, CycleTimeHistogram& histogram);
    /// Takes a frame of another message: the count goes on and the cycle times start again.
    void take_over(uint32_t key, const CanFrame& frame, CycleTimeHistogram& histogram);

    /// Asks the processor for the line ahead of `update`.
    void fetch_ahead() const
    {
        constexpr std::size_t cache_line = 64;
        const auto* start = reinterpret_cast<const char*>(this);
        for (std::size_t offset = 0; offset < sizeof(*this); offset += cache_line)
            __builtin_prefetch(start + offset, 1);
    }

    TraceRow row() const;
    /// The line of the cycle-time report.
    QString cycle_time_text(const CycleTimeHistogram& histogram) const;

private:
    void replace_frame(const CanFrame& frame);

    uint32_t key_;
    CanFrame frame_;
    int64_t previous_time_us_;
    int64_t count_ = 1;
    RecentIntervals recent_;
};
