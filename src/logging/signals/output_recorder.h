#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class OutputWriter;
struct ZelSignalValue;

/// Turns the signal values of a measurement into the rows of a writer. Values may come from any thread;
/// start() and stop() belong to one.
class OutputRecorder {
public:
    /// Completes a running recording.
    ~OutputRecorder() { stop(); }

    /// Opens the writer's file and writes its header; false when that fails. The writer must have its channels and
    /// its file name, and must live and be left alone until stop().
    bool start(OutputWriter& writer);

    /// Stores a value in its channel. The values of the one channel that `drives_rows` also write the rows that are due
    /// by their time. Does nothing outside a recording and after a failed write.
    void record(int channel, const ZelSignalValue& value, bool drives_rows);

    /// For the owner's timer: the last rows before a silence must not wait in the buffer, where a crash loses them.
    void flush();

    /// Completes and closes the file.
    void stop();

    /// True once for a recording in which a write has failed. Ask now and then, and after stop().
    bool take_failure() { return unreported_failure_.exchange(false); }

private:
    void write_rows_until(int64_t time_ms);
    void write_row();
    void check(bool succeeded);

    std::mutex mutex_;
    OutputWriter* writer_ = nullptr;
    bool failed_ = false;
    bool row_written_ = false;
    std::atomic<bool> unreported_failure_ = false;
};
