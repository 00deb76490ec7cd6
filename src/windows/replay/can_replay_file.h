#pragma once

#include "can/can_frame.h"
#include "windows/action_table/row_job.h"

#include <memory>

class LogFile;

/// Plays a log file back: its channel 0 onto the job's channel, its channel 1 onto a second one. It reads one frame
/// ahead, and each expiry sends what is due and arms the timer with the gap to that frame.
///
/// One lock guards the file; it is taken after the wheel's, never before.
class CanReplayFile final : public ZelRowJob {
    Q_OBJECT

public:
    /// A positive timing is a fixed gap in milliseconds; any other but `one_message` keeps the file's gaps.
    static constexpr int file_timing = -2;
    static constexpr int one_message = -1;

    CanReplayFile();
    ~CanReplayFile() override;

    ZelCanIf* second_channel() const { return second_channel_; }
    void set_second_channel(ZelCanIf* channel) { second_channel_ = channel; }
    /// Applies from the next start on.
    void set_filename(const QString& filename);
    int timing() const { return timing_; }
    /// Changing to `one_message` stops a run and goes back to the first frame.
    void set_timing(int timing);
    void set_endless(bool endless) { endless_ = endless; }

    void send() override;
    bool is_single_step() const override { return timing_ == one_message; }
    /// Opens the file, so that a fault is reported at once. The row's action tries again.
    void measurement_starts() override;
    void measurement_stopped() override;
    void expired(uint32_t now, uint32_t target) override;

signals:
    /// Lines for the message window, on the GUI thread.
    void info(const QString& text);
    void error(const QString& text);

private:
    void start();
    void stop();
    void step();
    /// Lines come from any thread with locks held, so their signals follow later on the GUI thread.
    void queue_info(const QString& text);
    void queue_error(const QString& text);

    // With the file's lock held

    bool open_file();
    /// Opens the file anew and reads its first frame. Does nothing outside a measurement.
    bool rewind();
    /// False when the replay has stopped.
    bool read_next();
    void reopen_at_end();
    void finish();
    void send_current();
    /// Answers the milliseconds until the next frame is due.
    uint32_t send_due_frames();

    std::atomic<ZelCanIf*> second_channel_ = nullptr;
    std::atomic<int> timing_ = file_timing;
    std::atomic<bool> endless_ = false;

    std::mutex mutex_;
    QString filename_;
    bool measuring_ = false;
    std::unique_ptr<LogFile> reader_; ///< null unless the last attempt to open the file succeeded
    CanFrame frame_;
    bool has_frame_ = false;   ///< `frame_` is read and not yet sent
    uint32_t time_offset_ = 0; ///< added to the stamps, so that a further pass continues the time line
};
