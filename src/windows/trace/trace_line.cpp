/*
 * Keeps the newest frame of a message together with its count and the statistics of its cycle
 * times. Each interval passes `accepted` first and then goes into a ring of seven samples for the
 * average and into a histogram that becomes coarser as longer samples arrive. A line's histogram
 * is handed in by the caller, who has to pass the same one for the same line each time.
 */
#include "windows/trace/trace_line.h"

#include <QStringList>

#include <numeric>

namespace {

// In µs, thus 1000 s, which still fits into 32 bits.
constexpr int64_t longest_interval_us = 1'000'000'000;
constexpr uint32_t distinguishing_flags =
    CANMSG_FLAG_REMOTE | CANMSG_FLAG_EXT_ID | CANMSG_FLAG_ERROR | CANMSG_FLAG_TXACK | CANMSG_FLAG_TXRQ;

/// A bucket's time, as exact as its histogram is.
QString bucket_text(uint32_t bucket, uint32_t width_us)
{
    // At most 100 * 10000 = 1000000, so the product cannot overflow.
    const uint32_t time_us = bucket * width_us;
    if (width_us < 100)
        return QStringLiteral("%1µs").arg(time_us);
    // Bucket 15 of 100 µs is 1500 µs and reads "1.5ms".
    if (width_us < 1000)
        return QStringLiteral("%1.%2ms").arg(time_us / 1000).arg(time_us % 1000 / 100);
    return QStringLiteral("%1ms").arg(time_us / 1000);
}

} // namespace

std::optional<uint32_t> CycleTimeStatistics::accepted(int64_t sample_us)
{
    if (sample_us <= 0 || sample_us > longest_interval_us)
        return std::nullopt;
    return uint32_t(sample_us);
}

// An interval between 1 s and 1000 s counts for the average only, as the histogram ignores it.
void CycleTimeStatistics::record_interval(int64_t sample_us)
{
    if (const auto sample = accepted(sample_us)) {
        histogram_.record(*sample);
        recent_.record(*sample);
    }
}

void RecentIntervals::record(uint32_t sample_us)
{
    // The slot due next holds the oldest sample, or 0 as long as the ring is not full.
    uint32_t& oldest = recent_[sample_count_++ % recent_.size()];
    // The sum contains `oldest`, so the unsigned subtraction cannot go below zero.
    interval_sum_ = interval_sum_ - oldest + sample_us;
    oldest = sample_us;
}

uint32_t RecentIntervals::average() const
{
    // Divides by the samples present until there are seven: 300 µs from three samples give 100.
    // The lower limit of 1 avoids a division by zero.
    return uint32_t(interval_sum_ / std::clamp<uint64_t>(sample_count_, 1, recent_.size()));
}

void CycleTimeHistogram::record(uint32_t sample)
{
    // Must precede the coarsening, whose loop would run past the last width with a longer sample.
    if (sample > last_bucket * bucket_widths_us.back())
        return;
    if (sample > last_bucket * bucket_widths_us[width_index_])
        coarsen_for(sample);
    ++half_buckets_[half_bucket_of(sample)];
}

/// Each width divides by a constant, which spares the processor a division on every frame.
std::size_t CycleTimeHistogram::half_bucket_of(uint32_t sample) const
{
    static_assert(bucket_widths_us.size() == 4);
    switch (width_index_) {
    case 0: return sample / (bucket_widths_us[0] / 2);
    case 1: return sample / (bucket_widths_us[1] / 2);
    case 2: return sample / (bucket_widths_us[2] / 2);
    default: return sample / (bucket_widths_us[3] / 2);
    }
}

// From a width of 10, a sample of 25000 leads to 1000, a factor of 100, so half bucket 150 is
// added to number 1. Half bucket 0 stays where it is.
void CycleTimeHistogram::coarsen_for(uint32_t sample)
{
    const uint32_t former_width = bucket_widths_us[width_index_];
    while (sample > last_bucket * bucket_widths_us[width_index_])
        ++width_index_;
    const uint32_t factor = bucket_widths_us[width_index_] / former_width;
    // Each half bucket moves to one of a lower index, which has already been moved itself.
    for (std::size_t half = 1; half < half_buckets_.size(); ++half)
        half_buckets_[half / factor] += std::exchange(half_buckets_[half], 0);
}

QString CycleTimeHistogram::text() const
{
    const uint32_t width = bucket_widths_us[width_index_];
    const uint64_t total = std::accumulate(half_buckets_.begin(), half_buckets_.end(), uint64_t(0));

    QStringList buckets;
    for (uint32_t bucket = 0; bucket <= last_bucket; ++bucket) {
        // The samples that round to a bucket's time are those of the half buckets on both sides of it.
        const uint64_t count = half_buckets_[2 * bucket] + (bucket > 0 ? half_buckets_[2 * bucket - 1] : 0);
        // Besides leaving out empty buckets, this keeps `total` above 0 for the division; a
        // histogram without samples gives an empty text.
        if (count > 0) {
            const uint64_t percent = (count * 1000 + 5) / total / 10;
            buckets << QStringLiteral("%1:%2(%3%)").arg(bucket_text(bucket, width)).arg(count).arg(percent);
        }
    }
    return buckets.join(", ");
}

// The previous time is the frame's own, so the first `update` sees an interval of 0, which
// `accepted` refuses.
TraceLine::TraceLine(uint32_t key, const CanFrame& frame) : key_(key), frame_(frame), previous_time_us_(frame.time_us())
{
}

bool TraceLine::matches(uint32_t key, const CanFrame& frame) const
{
    // The exclusive or leaves the flags that differ; those outside the mask do not matter.
    return key == key_ && ((frame.flags ^ frame_.flags) & distinguishing_flags) == 0;
}

void TraceLine::update(const CanFrame& frame, CycleTimeHistogram& histogram)
{
    // The statistics lag by one frame: this is the interval that ended with the frame being replaced.
    if (const auto sample = CycleTimeStatistics::accepted(frame_.time_us() - previous_time_us_)) {
        histogram.record(*sample);
        recent_.record(*sample);
    }
    replace_frame(frame);
}

void TraceLine::take_over(uint32_t key, const CanFrame& frame, CycleTimeHistogram& histogram)
{
    key_ = key;
    recent_ = {};
    histogram = {};
    replace_frame(frame);
}

void TraceLine::replace_frame(const CanFrame& frame)
{
    // Has to be read before `frame_` is overwritten.
    previous_time_us_ = frame_.time_us();
    frame_ = frame;
    ++count_;
}

TraceRow TraceLine::row() const
{
    return {frame_, previous_time_us_, count_, recent_.average()};
}

QString TraceLine::cycle_time_text(const CycleTimeHistogram& histogram) const
{
    return QStringLiteral("ID=%1: %2\n").arg(key_, 3).arg(histogram.text());
}
