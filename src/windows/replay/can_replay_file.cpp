#include "windows/replay/can_replay_file.h"

#include "base/cross_thread.h"
#include "base/paths.h"
#include "can/can_if.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"

#include <QFileInfo>

namespace {

/// Before the first frame, and in place of a gap that cannot be true.
constexpr uint32_t default_gap_ms = 100;
constexpr uint32_t longest_gap_ms = 3'600'000;
constexpr int most_frames_per_tick = 9;
// For one frame
constexpr int most_reopens = 2;
constexpr int most_skipped_records = 5;

bool is_bad_record(LogFileError error)
{
    return error <= LogFileError::InvalidTimestamp;
}

} // namespace

CanReplayFile::CanReplayFile() = default;

CanReplayFile::~CanReplayFile()
{
    leave_wheel();
}

void CanReplayFile::set_filename(const QString& filename)
{
    const QString path = native_stored_path(filename);
    const std::scoped_lock lock(mutex_);
    filename_ = path;
    if (is_single_step())
        rewind(); // there is no start that would turn to the new file
}

void CanReplayFile::set_timing(int timing)
{
    if (timing_.exchange(timing) == timing || timing != one_message)
        return;
    if (running_)
        stop();
    const std::scoped_lock lock(mutex_);
    rewind();
}

void CanReplayFile::measurement_starts()
{
    ZelRowJob::measurement_starts();
    const std::scoped_lock lock(mutex_);
    measuring_ = true;
    if (open_file() && is_single_step())
        read_next();
}

void CanReplayFile::measurement_stopped()
{
    ZelRowJob::measurement_stopped();
    const std::scoped_lock lock(mutex_);
    measuring_ = false;
    reader_.reset();
    has_frame_ = false;
}

void CanReplayFile::send()
{
    if (is_single_step())
        step();
    else if (running_)
        stop();
    else
        start();
}

void CanReplayFile::start()
{
    {
        // Without the wheel's lock: a slow disk must not hold up the frames of other rows.
        const std::scoped_lock lock(mutex_);
        if (running_ || !rewind())
            return;
        transmitted_ = 0;
        running_ = true;
    }
    arm(default_gap_ms);
}

void CanReplayFile::stop()
{
    const auto wheel_lock = lock_wheel();
    const std::scoped_lock lock(mutex_);
    end_run();
    finish();
}

void CanReplayFile::step()
{
    const std::scoped_lock lock(mutex_);
    if (!reader_)
        rewind();
    if (!has_frame_ || !channel())
        return;
    send_current();
    read_next();
}

void CanReplayFile::expired(uint32_t, uint32_t)
{
    if (!running_)
        return;
    const std::scoped_lock lock(mutex_);
    const uint32_t gap_ms = send_due_frames();
    if (running_)
        arm(gap_ms);
}

uint32_t CanReplayFile::send_due_frames()
{
    for (int count = 0; count < most_frames_per_tick && has_frame_ && channel(); ++count) {
        const uint32_t sent_stamp = frame_.timestamp;
        send_current();
        if (!read_next())
            break;
        if (const int fixed_gap_ms = timing_; fixed_gap_ms > 0)
            return uint32_t(fixed_gap_ms);
        // A stamp that goes backwards wraps around, and so is too far ahead as well.
        if (const uint32_t gap_ms = frame_.timestamp - sent_stamp; gap_ms != 0)
            return gap_ms > longest_gap_ms ? default_gap_ms : gap_ms;
    }
    return 0;
}

void CanReplayFile::send_current()
{
    const std::array channels{channel(), second_channel()};
    if (frame_.channel < channels.size() && channels[frame_.channel]) {
        channels[frame_.channel]->send_message(frame_);
        ++transmitted_;
    }
}

void CanReplayFile::queue_info(const QString& text)
{
    call_across_threads(this, [this, text] { emit info(text); });
}

void CanReplayFile::queue_error(const QString& text)
{
    call_across_threads(this, [this, text] { emit error(text); });
}

bool CanReplayFile::open_file()
{
    reader_.reset();
    has_frame_ = false;
    time_offset_ = 0;
    if (!has_active_channel() || filename_.isEmpty())
        return false;

    const QFileInfo file(filename_);
    if (!file.exists()) {
        queue_error(tr("File '%1' not found\n").arg(filename_));
        return false;
    }
    const LogFacility* facility = LogFacility::find_by_extension(file.completeSuffix());
    if (!facility) {
        queue_error(tr("Unable to determine type of logfile '%1'").arg(filename_));
        return false;
    }
    std::unique_ptr<LogFile> reader = LogFacility::create_by_name(facility->name);
    if (!reader) {
        queue_error(tr("Unable to create replay object '%1' for file '%2', extension '%3'")
                        .arg(facility->name, filename_, facility->extension));
        return false;
    }

    reader->set_filename(filename_);
    reader->set_write_mode(LogWriteMode::read);
    reader->set_interface(channel());
    if (const LogFileError result = reader->open(); result != LogFileError::Success) {
        queue_error(tr("Unable to open logfile '%1', rc=%2").arg(filename_, QString::number(int(result))));
        return false;
    }
    reader_ = std::move(reader);
    return true;
}

bool CanReplayFile::rewind()
{
    return measuring_ && open_file() && read_next();
}

bool CanReplayFile::read_next()
{
    int reopens = 0;
    int skipped_records = 0;
    for (;;) {
        const LogFileError result = reader_->read_frame(frame_);
        if (result == LogFileError::Success)
            break;
        if (result == LogFileError::EndOfFile && endless_ && ++reopens <= most_reopens) {
            reopen_at_end();
            continue;
        }
        if (result != LogFileError::EndOfFile)
            queue_error(tr("Error reading message, rc=%1 (%2)").arg(int(result)).arg(log_file_error_text(result)));
        if (!is_bad_record(result) || ++skipped_records > most_skipped_records) {
            finish();
            return false;
        }
    }
    frame_.timestamp += time_offset_;
    has_frame_ = true;
    return true;
}

void CanReplayFile::reopen_at_end()
{
    // The last frame's stamp, or 0 with a reader that clears the frame before it reads.
    time_offset_ = frame_.timestamp;
    queue_info(tr("Reopen file '%1'").arg(reader_->filename()));
    reader_->open(); // a failure shows in the next read
}

void CanReplayFile::finish()
{
    if (reader_)
        reader_->close();
    has_frame_ = false;
    running_ = false;
    queue_info(tr("Replay stopped"));
}
