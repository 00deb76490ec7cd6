#include "simrec/video/sent_stamps.h"

#include "simrec/video/av_types.h"

#include <algorithm>

void ZelSentStamps::restart(uint64_t longest_step)
{
    count_ = 0;
    forgotten_last_ = INT64_MIN;
    last_dts_ = INT64_MIN;
    longest_step_ = longest_step;
    broken_ = false;
}

void ZelSentStamps::sent(int64_t pts, int64_t dts)
{
    if (broken_)
        return;
    const bool first = last_dts_ == INT64_MIN;
    // The stamps are the file's: their difference, once known to be positive, is taken without overflow.
    const auto apart = [](int64_t later, int64_t earlier) { return uint64_t(later) - uint64_t(earlier); };
    broken_ = pts == AV_NOPTS_VALUE || dts == AV_NOPTS_VALUE || pts < dts || apart(pts, dts) > longest_step_ ||
              (!first && (dts <= last_dts_ || apart(dts, last_dts_) > longest_step_));
    // Two pictures with one presentation stamp are not both shown there: the one shown later may be placed by its
    // decoding stamp, before the smallest presentation stamp after.
    const std::size_t held = std::min(count_, kept);
    broken_ = broken_ || std::find(recent_.begin(), recent_.begin() + held, pts) != recent_.begin() + held;
    if (broken_)
        return;
    last_dts_ = dts;
    int64_t& slot = recent_[count_++ % kept];
    if (count_ > kept)
        forgotten_last_ = std::max(forgotten_last_, slot);
    slot = pts;
}

std::optional<int64_t> ZelSentStamps::end_after(int64_t pts) const
{
    if (broken_ || count_ == 0 || forgotten_last_ > pts)
        return std::nullopt;
    std::optional<int64_t> end;
    const std::size_t held = std::min(count_, kept);
    for (std::size_t i = 0; i < held; ++i) {
        if (recent_[i] > pts && (!end || recent_[i] < *end))
            end = recent_[i];
    }
    if (!end || *end > last_dts_)
        return std::nullopt;
    return end;
}
