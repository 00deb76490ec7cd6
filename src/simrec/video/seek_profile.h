#pragma once

#include <QLoggingCategory>

#include <chrono>
#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(seek_log)

/// Where the time of one seek or step goes, for the debug category "zel.video.seek": the demuxer's seeks, the waits
/// for the scan of the key frames, reading, the packets sent to the decoder and how it takes them, the waits for its
/// frames, the flushes of the decoder, which wait for the frames that its threads are still decoding, and the
/// picture's conversion and hand-over. Counts nothing while the category is off.
class ZelSeekProfile {
public:
    enum Phase {
        demuxer_seek,
        awaiting_scan,
        reading,
        sending,
        receiving,
        flushing,
        converting,
        handing_over,
        phase_count
    };
    enum Count {
        tries,         ///< seeks of the demuxer, each with its decoding on to the target
        flushes,       ///< of the decoder
        packets_read,  ///< of the video stream
        passed_before, ///< passed over before they reached the decoder
        sent_skipped,  ///< sent for the decoder to pass over
        sent_decoded,  ///< sent and decoded
        sent_after,    ///< of those decoded, packets whose picture is shown after the target
        frames,        ///< given by the decoder
        count_count
    };

    /// Begins a new profile; what was counted before is dropped.
    void begin();
    /// Logs the profile under the name of the operation, once it has begun.
    void end(const char* operation);
    bool on() const { return on_; }
    void add(Count count)
    {
        if (on_)
            ++counts_[count];
    }

    /// Adds the time of its life to a phase.
    class Timer {
    public:
        Timer(ZelSeekProfile& profile, Phase phase) : profile_(profile.on_ ? &profile : nullptr), phase_(phase)
        {
            if (profile_)
                start_ = std::chrono::steady_clock::now();
        }
        ~Timer()
        {
            if (profile_)
                profile_->spent_[phase_] += std::chrono::steady_clock::now() - start_;
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

    private:
        ZelSeekProfile* profile_;
        Phase phase_;
        std::chrono::steady_clock::time_point start_;
    };

private:
    bool on_ = false;
    std::chrono::steady_clock::time_point begun_;
    std::chrono::steady_clock::duration spent_[phase_count] = {};
    int64_t counts_[count_count] = {};
};
