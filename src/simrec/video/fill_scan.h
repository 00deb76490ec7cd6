#pragma once

// Reading the stretch that a few probes took for a file's unwritten tail through, for data that they missed.

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace av {

/// A read, in a thread of its own, of the bytes from `from` to `size` of a file for any other than `fill`. The probes
/// that place the start of an unwritten tail cannot tell a run of the fill within the data, as a lost flash block or a
/// zeroed stretch followed by more frames, from the tail itself when they all miss what follows it; this read tells.
/// It reads from the end backwards, so that it stops at the last byte of data.
class FillScan {
public:
    /// The read of that stretch of the file at `path`, shared by every reader of the file that asks for the same one,
    /// as the replay's demuxer and the scan of its key frames do; started when none of them holds it yet, and ended at
    /// once where one has read it through before and the file has not been written since.
    static std::shared_ptr<FillScan> shared(const QString& path, int64_t from, int64_t size, char fill);

    FillScan(const QString& path, int64_t from, int64_t size, char fill);
    /// One that has ended, where an earlier read of the same stretch, with the file unchanged since, found `data_end`.
    explicit FillScan(int64_t data_end);
    ~FillScan();
    FillScan(const FillScan&) = delete;
    FillScan& operator=(const FillScan&) = delete;

    /// Where the data end within the stretch, after its last byte other than the fill (`from` where it holds none or
    /// cannot be read); none while the read goes on.
    std::optional<int64_t> data_end() const;
    /// The same, waiting for the read at most `longest`.
    std::optional<int64_t> await_data_end(std::chrono::steady_clock::duration longest) const;

private:
    void read(const std::stop_token& stop, const QString& path);

    const int64_t from_;
    const int64_t size_;
    const char fill_;
    const qint64 modified_ = 0; ///< when the file was last written, in nanoseconds, as the read began
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::optional<int64_t> data_end_;
    std::jthread thread_;
};

} // namespace av
