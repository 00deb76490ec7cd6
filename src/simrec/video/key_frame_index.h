#pragma once

#include "simrec/video/av_types.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// The key frames of one stream of a file, found by reading the file's packets once, without decoding, on a thread
/// of its own. For demuxers that know key frames only as far as they have read: with the place of each in the file,
/// a seek goes straight to the right one instead of searching the file by its stamps.
///
/// What the scan has found is answered while it goes on; a key frame counts as known once the scan has passed its
/// stamp. An entry costs 16 bytes, so that even an hour of key frames only is little memory.
class ZelKeyFrameIndex {
public:
    struct KeyFrame {
        int64_t pts = 0;      ///< in the stream's time base, as the demuxer gives it
        int64_t position = 0; ///< of the packet in the file, for a seek by bytes
    };

    /// Starts reading the file; the stream is known by its place among the file's streams and its id in the
    /// container (`AVStream::id`), which must both match.
    ZelKeyFrameIndex(const QString& path, int stream_index, int stream_id);
    /// Stops the scan without waiting for it to reach the end.
    ~ZelKeyFrameIndex();
    ZelKeyFrameIndex(const ZelKeyFrameIndex&) = delete;
    ZelKeyFrameIndex& operator=(const ZelKeyFrameIndex&) = delete;

    /// The last key frame with a stamp at or before `pts`. Empty while the scan has not passed the stamp, beyond the
    /// last frame that the scan read, when no key frame comes before it, or when the file's stamps do not order its
    /// key frames.
    std::optional<KeyFrame> at_or_before(int64_t pts) const;

private:
    void scan(const QString& path, int stream_index, int stream_id);
    /// Under the lock: from now on nothing is answered.
    void give_up();

    mutable std::mutex mutex_;
    std::vector<KeyFrame> key_frames_;
    /// Every key frame with a stamp below this is in `key_frames_`.
    int64_t covered_ = INT64_MIN;
    bool usable_ = true;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};
