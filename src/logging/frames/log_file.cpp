#include "logging/frames/log_file.h"

#include "base/paths.h"
#include "config/config_group.h"
#include "interfaces/triggers/trigger_list.h"
#include "logging/frames/log_facility.h"

#include <QFileInfo>

namespace {

using OpenMode = platform::OutputFile::Mode;

constexpr int numbered_file_count = 1000;
constexpr int file_number_digits = 3;
constexpr std::size_t pretrigger_block_size = 4096;
constexpr std::size_t pretrigger_maximum = 500'000;
/// Frames reach the file this often even when the GUI thread hangs and asks for no flush.
constexpr uint32_t flush_interval_ms = 1000;

std::size_t pretrigger_count(const LogSettings& settings)
{
    return std::min<std::size_t>(settings.max_pretrigger_messages, pretrigger_maximum);
}

} // namespace

LogFile::LogFile(const LogFacility& facility)
    : facility_(facility), requests_([this] {
          const std::lock_guard lock(lock_);
          serve_requests();
          flush();
      })
{
}

LogFile::~LogFile()
{
    trigger_consumer_.reset();
    requests_.withdraw();
}

ZelTrigger* LogFile::trigger() const
{
    return trigger_consumer_ ? trigger_consumer_->trigger() : nullptr;
}

void LogFile::set_trigger(ZelTrigger* trigger)
{
    trigger_consumer_.reset();
    if (trigger) {
        trigger_consumer_ = std::make_unique<ZelTriggerConsumer>(trigger, "LogToFile",
                                                                 [this](bool is_set) { trigger_changed(is_set); });
    }
}

void LogFile::trigger_changed(bool is_set)
{
    if (is_open() && settings_.active && settings_.enable_trigger)
        requests_.add(is_set ? LogRequests::Request::start : LogRequests::Request::stop);
}

bool LogFile::parameters_dialog(QWidget* parent)
{
    return facility_.parameters_editor && facility_.parameters_editor(*this, parent);
}

void LogFile::write_configuration(PnxConfigGroup& group) const
{
    group.write_string("facility", facility_.name);
    settings_.write_configuration(group);
    group.write_string("trigger_name", trigger() ? trigger()->name() : QString());
}

void LogFile::read_configuration(const PnxConfigGroup& group)
{
    settings_ = LogSettings::from_configuration(group);
    settings_.filename = native_stored_path(settings_.filename);
    set_trigger(global_trigger_list().find(group.read_string("trigger_name")));
}

LogFileError LogFile::open()
{
    if (const LogFileError error = close(); error != LogFileError::Success)
        return error;

    const std::lock_guard lock(lock_);
    message_count_ = 0;
    byte_count_ = 0;
    limit_reached_ = false;
    write_error_ = false;
    stopped_ = true;
    path_ = settings_.filename;
    if (path_.isEmpty())
        return LogFileError::NoFilename;

    const LogFileError result = settings_.write_mode == LogWriteMode::read ? open_for_reading() : open_for_writing();
    is_open_ = result == LogFileError::Success;
    // A script's "init" hook runs before any log is opened, and the trigger may never change again.
    if (trigger() && trigger()->is_set())
        trigger_changed(true);
    return result;
}

LogFileError LogFile::open_for_reading()
{
    if (!input_.open(path_))
        return LogFileError::UnableToOpenFile;
    const LogFileError result = begin_reading();
    if (result != LogFileError::Success)
        input_.close();
    return result;
}

LogFileError LogFile::open_for_writing()
{
    if (!facility_.can_write())
        return LogFileError::NotImplemented;
    if (!open_output())
        return LogFileError::UnableToOpenFile;

    had_content_ = output_.size() > 0;
    write_header();
    if (!write_gathered() || !output_.flush()) {
        output_.close();
        return LogFileError::WriteError;
    }

    flush_time_ms_ = 0;
    if (uses_trigger() && settings_.max_pretrigger_messages > 0) {
        // The kept frames move through the ring and straddle blocks; with this much room it never has to grow.
        const std::size_t room = pretrigger_count(settings_) + pretrigger_block_size;
        pretrigger_ = std::make_unique<ZelChunkQueue<CanFrame>>(room, pretrigger_block_size, room);
    }
    return LogFileError::Success;
}

bool LogFile::open_output()
{
    switch (settings_.write_mode) {
    case LogWriteMode::append:
        return can_append_to(path_) ? output_.open(path_, OpenMode::append) : open_numbered_output();
    case LogWriteMode::overwrite: return output_.open(path_, OpenMode::truncate);
    case LogWriteMode::increment: return open_numbered_output();
    case LogWriteMode::read: break;
    }
    return false;
}

bool LogFile::open_numbered_output()
{
    const QString suffix = '.' + facility_.extension;
    const QString base = path_.endsWith(suffix, Qt::CaseInsensitive) ? path_.chopped(suffix.size()) : path_;
    for (int number = 0; number < numbered_file_count; ++number) {
        const QString candidate = base + QString::number(number).rightJustified(file_number_digits, '0') + suffix;
        if (output_.open(candidate, OpenMode::create_new)) {
            path_ = candidate;
            return true;
        }
    }
    return false;
}

LogFileError LogFile::close()
{
    is_open_ = false;
    requests_.withdraw();

    const std::lock_guard lock(lock_);
    input_.close();
    pretrigger_.reset();
    return output_.is_open() ? close_output() : LogFileError::Success;
}

LogFileError LogFile::close_output()
{
    write_trailer();
    const bool gathered = write_gathered();
    if (!output_.close() || !gathered) {
        write_error_ = true;
        return LogFileError::WriteError;
    }
    if (settings_.delete_empty_files && message_count_ == 0 && !had_content_ && QFileInfo(path_).isFile())
        QFile::remove(path_);
    return LogFileError::Success;
}

LogFileError LogFile::log_message(const CanFrame& frame)
{
    const ZelFastPathLock::FastPass pass(lock_);
    if (limit_reached_ || write_error_)
        return LogFileError::LimitReached;
    if (!output_.is_open())
        return LogFileError::Success;

    if (requests_.any())
        serve_requests();
    if (!stopped_) {
        write_pretrigger();
        write_and_count(frame);
    } else if (pretrigger_) {
        if (pretrigger_->count() == pretrigger_count(settings_))
            pretrigger_->advance_head(1);
        pretrigger_->push(frame);
    }
    if (frame.timestamp / flush_interval_ms != flush_time_ms_ / flush_interval_ms) {
        flush_time_ms_ = frame.timestamp;
        flush();
    }

    if (write_error_)
        return LogFileError::WriteError;
    if (!is_at_limit())
        return LogFileError::Success;
    message("Log-File Limit reached");
    limit_reached_ = true;
    return LogFileError::LimitReached;
}

bool LogFile::is_at_limit() const
{
    return (settings_.size_mode == LogSizeMode::messages && message_count_ >= settings_.max_messages) ||
           (settings_.size_mode == LogSizeMode::bytes && byte_count_ >= settings_.max_bytes);
}

void LogFile::serve_requests()
{
    for (const LogRequests::Request request : requests_.take()) {
        if (request == LogRequests::Request::start && accepts_frames())
            start_logging();
        else if (request == LogRequests::Request::stop && accepts_frames())
            stop_logging();
    }
}

void LogFile::start_logging()
{
    message("Logging STARTED");
    if (pretrigger_ && !pretrigger_->is_empty()) {
        message("Dumping Pre-Trigger Events ....");
        write_pretrigger();
        message("Logging Post-Trigger Events ....");
    }
    stopped_ = false;
}

void LogFile::stop_logging()
{
    stopped_ = true;
    write_pretrigger();
    message("Logging STOPPED");
}

void LogFile::write_pretrigger()
{
    if (!pretrigger_)
        return;
    for (CanFrame frame; pretrigger_->pop(frame);)
        write_and_count(frame);
}

void LogFile::write_and_count(const CanFrame& frame)
{
    // Only a limit in bytes needs the length of each frame's record, for which the format is asked twice.
    const bool counts_bytes = settings_.size_mode == LogSizeMode::bytes;
    const int64_t size_before = counts_bytes ? written_size() : 0;
    if (write_error_ || !write_frame(frame) || output_.failed()) {
        write_error_ = true;
        return;
    }
    ++message_count_;
    if (counts_bytes)
        byte_count_ += uint64_t(written_size() - size_before);
}

void LogFile::flush()
{
    if (output_.is_open() && (!write_gathered() || !output_.flush()))
        write_error_ = true;
}

void LogFile::measurement_stopped()
{
    const std::lock_guard lock(lock_);
    // A trigger in the last moment must still bring the frames before it into the file.
    serve_requests();
    if (output_.is_open())
        message("Measurement STOPPED");
}

QString LogFile::stop_reason_text() const
{
    if (write_error_)
        return tr("Logging to file stopped due to write error; the disc may be full!\n");
    if (!limit_reached_)
        return {};

    const QString stopped = tr("Logging to file stopped; ");
    switch (settings_.size_mode) {
    case LogSizeMode::messages: return stopped + tr("max number of messages reached!\n");
    case LogSizeMode::bytes: return stopped + tr("max file size reached!\n");
    case LogSizeMode::no_limit: break;
    }
    return stopped + tr("reason unknown!\n");
}
