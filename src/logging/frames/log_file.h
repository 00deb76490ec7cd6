#pragma once

#include "base/fast_path_lock.h"
#include "base/ring_buffer.h"
#include "can/can_frame.h"
#include "logging/frames/log_file_error.h"
#include "logging/frames/log_input.h"
#include "logging/frames/log_requests.h"
#include "logging/frames/log_settings.h"
#include "platform/output_file.h"

#include <QCoreApplication>

struct LogFacility;
class QWidget;
class ZelTrigger;
class ZelTriggerConsumer;

/// A file of CAN frames, being written or read. This class has what all formats share: the path, the limits, the
/// trigger and the frames before it. A format only encodes and decodes.
///
/// Frames are written on the interface's real-time thread. The GUI thread opens and closes; what it asks in between
/// takes no lock, so it can never hold up a frame. A reader is used by one thread at a time.
class LogFile {
    Q_DECLARE_TR_FUNCTIONS(LogFile)

public:
    explicit LogFile(const LogFacility& facility);
    /// A format that writes calls `close` in its own destructor.
    virtual ~LogFile();

    const LogFacility& facility() const { return facility_; }

    // Settings; changed while the file is closed

    const LogSettings& settings() const { return settings_; }
    void set_settings(const LogSettings& settings) { settings_ = settings; }
    bool is_active() const { return settings_.active; }
    const QString& filename() const { return settings_.filename; }
    void set_filename(const QString& name) { settings_.filename = name; }
    void set_write_mode(LogWriteMode mode) { settings_.write_mode = mode; }

    ZelTrigger* trigger() const;
    void set_trigger(ZelTrigger* trigger);
    /// A trigger is linked and enabled. Otherwise the owner starts the logger with `set_stopped(false)`.
    bool uses_trigger() const { return settings_.enable_trigger && trigger(); }

    /// Shows the format's own settings, if it has any. True when they changed.
    bool parameters_dialog(QWidget* parent);
    virtual void write_configuration(PnxConfigGroup& group) const;
    virtual void read_configuration(const PnxConfigGroup& group);

    /// Its thread carries out start and stop requests, and its databases name messages. Set before `open`.
    ZelSignalIf* signal_if() const { return requests_.signal_if(); }
    void set_interface(ZelSignalIf* signal_if) { requests_.set_signal_if(signal_if); }

    // The file

    /// Leaves the logger stopped, with no frames buffered; a trigger that is set already requests the start. A file
    /// that is still open is closed first.
    LogFileError open();
    /// `WriteError` when the file could not be completed; `stop_reason_text` then tells so. Safe when not open.
    LogFileError close();
    bool is_open() const { return is_open_; }
    /// The file that was opened, which may be a numbered variant of the file name.
    const QString& path() const { return path_; }

    // Writing

    /// Writes the frame, keeps it for a coming trigger, or drops it. Nothing happens while no file is open.
    LogFileError log_message(const CanFrame& frame);
    bool is_stopped() const { return stopped_; }
    void set_stopped(bool stopped) { stopped_ = stopped; }
    /// From any thread; they take effect before the next frame.
    void request_start() { requests_.add(LogRequests::Request::start); }
    void request_stop() { requests_.add(LogRequests::Request::stop); }
    /// For the owner's timer: the last frames before a silence must not wait in the buffer, where a crash loses them.
    void request_flush() { requests_.wake(); }
    /// Notes the end of the measurement in the file.
    void measurement_stopped();
    /// Why logging has stopped for good, with a line end; empty while it has not. Stays until the next `open`.
    QString stop_reason_text() const;

    // Reading

    /// The next frame of a file opened with `LogWriteMode::read`, or `EndOfFile`.
    virtual LogFileError read_frame(CanFrame& frame) = 0;

protected:
    // A format writes to `output`, whose first failure sticks and is checked here.

    /// False when a further run cannot go behind the content of this file. It then goes to a numbered one.
    virtual bool can_append_to(const QString& /*path*/) const { return true; }
    virtual void write_header() {}
    /// False when the format cannot hold another frame.
    virtual bool write_frame(const CanFrame&) { return false; }
    /// Writes a marker, in a format that has such lines.
    virtual void message(std::string_view /*text*/) {}
    virtual void write_trailer() {}
    /// A format that gathers its output before handing it to `output` writes it there now. False when that failed.
    virtual bool write_gathered() { return true; }
    /// What the format holds that `output` has not yet been given.
    virtual std::size_t gathered_size() const { return 0; }
    /// Resets the reader's state; `input` stands at the start of the file.
    virtual LogFileError begin_reading() = 0;

    platform::OutputFile& output() { return output_; }
    LogInput& input() { return input_; }

private:
    LogFileError open_for_reading();
    LogFileError open_for_writing();
    bool open_output();
    bool open_numbered_output();
    LogFileError close_output();

    void trigger_changed(bool is_set);
    bool accepts_frames() const { return output_.is_open() && !limit_reached_ && !write_error_; }
    void serve_requests();
    void start_logging();
    void stop_logging();
    void write_pretrigger();
    void write_and_count(const CanFrame& frame);
    /// What the format has written, given to `output` or not
    int64_t written_size() const { return output_.size() + int64_t(gathered_size()); }
    void flush();
    bool is_at_limit() const;

    const LogFacility& facility_;
    LogSettings settings_;
    LogRequests requests_;
    std::unique_ptr<ZelTriggerConsumer> trigger_consumer_;
    QString path_;
    LogInput input_;

    std::atomic<bool> is_open_ = false;
    std::atomic<bool> stopped_ = true;
    std::atomic<bool> limit_reached_ = false;
    std::atomic<bool> write_error_ = false;

    /// Guards the rest, and the format's state while it writes. The thread that writes frames passes it cheaply.
    ZelFastPathLock lock_;
    platform::OutputFile output_;
    std::unique_ptr<ZelChunkQueue<CanFrame>> pretrigger_; ///< null unless frames are kept for a trigger
    bool had_content_ = false;
    uint64_t message_count_ = 0;
    uint64_t byte_count_ = 0;
    uint32_t flush_time_ms_ = 0;
};
