/*
 * Measures one operation at a time: begin() decides whether to record, timers and counts then add
 * to shared totals, and end() logs these in one line and stops the recording.
 */
#include "simrec/video/seek_profile.h"

#include <algorithm>

Q_LOGGING_CATEGORY(seek_log, "zel.video.seek", QtWarningMsg)

void ZelSeekProfile::begin()
{
    // Read once, so that a category switched on midway does not yield a profile with half its
    // counts.
    on_ = seek_log().isDebugEnabled();
    if (!on_)
        return;
    // This also drops time added by a Timer that outlived the last end().
    std::ranges::fill(spent_, std::chrono::steady_clock::duration::zero());
    std::ranges::fill(counts_, 0);
    begun_ = std::chrono::steady_clock::now();
}

void ZelSeekProfile::end(const char* operation)
{
    // Cleared as it is tested: a second end() without a new begin() logs nothing.
    if (!std::exchange(on_, false))
        return;
    // Keeps fractions: 1500 microseconds give 1.5, not 1.
    const auto ms = [](std::chrono::steady_clock::duration time) {
        return std::chrono::duration<double, std::milli>(time).count();
    };
    // The first time is all that passed since begin(), including work that no phase covers.
    qCDebug(seek_log,
            "%s %.1f ms: demuxer seeks %.1f ms, waiting for the scan %.1f, reading %.1f, sending %.1f, receiving %.1f, "
            "flushing %.1f, converting %.1f, handing over %.1f; tries %lld, flushes %lld, packets read %lld, passed "
            "over %lld before the decoder and %lld in "
            "it, decoded %lld (%lld after the target), frames %lld",
            operation, ms(std::chrono::steady_clock::now() - begun_), ms(spent_[demuxer_seek]),
            ms(spent_[awaiting_scan]), ms(spent_[reading]), ms(spent_[sending]), ms(spent_[receiving]),
            ms(spent_[flushing]), ms(spent_[converting]), ms(spent_[handing_over]),
            static_cast<long long>(counts_[tries]), static_cast<long long>(counts_[flushes]),
            static_cast<long long>(counts_[packets_read]), static_cast<long long>(counts_[passed_before]),
            static_cast<long long>(counts_[sent_skipped]), static_cast<long long>(counts_[sent_decoded]),
            static_cast<long long>(counts_[sent_after]), static_cast<long long>(counts_[frames]));
}
