// ZelSimRecIf: construction, configuration, files and the video side.

#include "simrec/simrec_if.h"

#include "base/paths.h"
#include "config/config.h"
#include "interfaces/log_format.h"
#include "interfaces/measurement_time.h"
#include "interfaces/notification.h"
#include "interfaces/runtime_host.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_list.h"
#include "interfaces/source_files.h"
#include "simrec/video/video_engine.h"

#include <QFileInfo>

#include <tuple>

namespace {

constexpr int video_signal_rate_ms = 1000;

} // namespace

ZelSignalIfType ZelSimRecIf::type()
{
    return {.name = type_key,
            .title = tr("SimRec Interface"),
            .description = tr("SimRec  Interface"),
            .factory = make_interface<ZelSimRecIf>};
}

ZelSimRecIf::ZelSimRecIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), engine_(std::make_unique<ZelVideoEngine>())
{
    create_video_signals();
}

ZelSimRecIf::~ZelSimRecIf()
{
    if (timer_wheel())
        timer_wheel()->cancel_timer(replay_timer_);
    engine_->setVideoWidget(nullptr);
    engine_.reset();
    close_data_file();
}

void ZelSimRecIf::create_video_signals()
{
    video_time_ = &add_video_signal("Video.Time", ZelSignalType::real);
    video_time_->set_max(100.0);
    video_frames_ = &add_video_signal("Video.Frames", ZelSignalType::integer);
    video_dropped_ = &add_video_signal("Video.DroppedFrames", ZelSignalType::integer);
}

ZelSignal& ZelSimRecIf::add_video_signal(const QString& name, ZelSignalType type)
{
    auto signal = std::make_unique<ZelSignal>(name);
    signal->set_owner(this);
    signal->set_value_type(type);
    signal->set_direction(ZelSignalDirection::input);
    signal->set_characteristic(ZelSignalCharacteristic::continuous);
    signal->set_rate(video_signal_rate_ms);
    signal->set_mode(ZelSignalMode::event);
    signal->set_min(0.0);
    signal->set_max(10000.0);
    signal->set_flags(ZelSignal::defined | ZelSignal::predefined);
    return *signal_list().at(signal_list().add(std::move(signal)));
}

void ZelSimRecIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    video_mode_ = VideoMode(std::clamp(group.read_int("video_mode", int(VideoMode::replay)), 0, 3));
    video_file_ = group.read_string("video_file");
    data_file_ = group.read_string("data_file");
    if (video_mode_ == VideoMode::capture || video_mode_ == VideoMode::grabber)
        capture_device_ = group.read_string("capture_device");
    if (video_mode_ == VideoMode::capture)
        compressor_ = group.read_string("compressor");
    set_script_file(group.read_string("script_file"));

    if (!data_file_.isEmpty()) {
        log_info(tr("Reading data file '%1' ...").arg(data_file_));
        read_data_file();
    }
    if (!video_file_.isEmpty()) {
        log_info(tr("Reading video file '%1' ...").arg(video_file_));
        check_video_file();
    }
    if (!script_file().isEmpty()) {
        log_info(tr("Reading script file '%1' ...").arg(script_file()));
        reload_script();
    }
}

int ZelSimRecIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_int("video_mode", int(video_mode_));
    group.write_string("data_file", data_file_);
    group.write_string("video_file", video_file_);
    group.write_string("script_file", script_file());
    if (video_mode_ == VideoMode::capture)
        group.write_string("compressor", compressor_);
    if (video_mode_ == VideoMode::capture || video_mode_ == VideoMode::grabber)
        group.write_string("capture_device", capture_device_);
    return 0;
}

ZelSimRecIf::Settings ZelSimRecIf::settings() const
{
    return {is_active(), video_mode_, data_file_, video_file_, script_file(), compressor_, capture_device_};
}

bool ZelSimRecIf::apply_settings(const Settings& settings)
{
    bool changed = false;
    bool recompile = false;
    if (settings.video_mode != video_mode_) {
        video_mode_ = settings.video_mode;
        changed = true;
        engine_->close();
    }
    // The dialog always names a camera when there is one; only a mode that keeps the device or the compressor takes
    // it, so that OK on a replay's settings changes nothing.
    const bool capturing = video_mode_ == VideoMode::capture;
    const bool with_device = capturing || video_mode_ == VideoMode::grabber;
    for (auto [present, wanted, kept] : {std::tuple{&compressor_, &settings.compressor, capturing},
                                         std::tuple{&capture_device_, &settings.capture_device, with_device}}) {
        if (kept && *present != *wanted) {
            *present = *wanted;
            changed = true;
            engine_->close();
        }
    }
    if (settings.data_file != data_file_) {
        data_file_ = settings.data_file;
        changed = true;
        if (!data_file_.isEmpty()) {
            log_info(tr("Reading Data file '%1' ...").arg(data_file_));
            read_data_file();
            recompile = true;
        }
    }
    if (settings.video_file != video_file_) {
        video_file_ = settings.video_file;
        changed = true;
        engine_->close();
        if (!video_file_.isEmpty()) {
            log_info(tr("Reading Video file '%1' ...").arg(video_file_));
            check_video_file();
        }
    }
    // A script taken away is compiled away too, so that it no longer runs in the next measurement.
    if (settings.script_file != script_file()) {
        set_script_file(settings.script_file);
        changed = true;
        recompile = true;
        if (!script_file().isEmpty())
            log_info(tr("Reading script file '%1' ...").arg(script_file()));
    }
    if (recompile)
        reload_script();
    if (settings.active != is_active()) {
        set_active(settings.active);
        changed = true;
    }
    if (changed) {
        if (notification())
            notification()->emit_interface_configuration_changed(name());
        setup_video(false);
    }
    return changed;
}

bool ZelSimRecIf::has_source_files() const
{
    return !data_file_.isEmpty() || !video_file_.isEmpty() || ZelSignalIf::has_source_files();
}

// A changed data or video file is asked about even under remote control: the replay would go wrong unnoticed. "Yes"
// reloads, "No" asks no more about this change, "Cancel" cancels the start.
int ZelSimRecIf::ask_about_change(const QString& question, int (ZelSimRecIf::*reload)(), QDateTime& stamp,
                                  const QDateTime& time, bool& reloaded)
{
    const ZelReloadAnswer answer = host() ? host()->ask_reload(question, tr("Yes")) : ZelReloadAnswer::yes;
    switch (answer) {
    case ZelReloadAnswer::yes: reloaded = true; return (this->*reload)();
    case ZelReloadAnswer::no: stamp = time; return 0;
    case ZelReloadAnswer::cancel: break;
    }
    return check_cancelled;
}

int ZelSimRecIf::check_files_changed()
{
    int result = 0;
    if (!data_file_.isEmpty()) {
        bool read = false;
        if (!data_loaded_ || !data_file_stamp_.isValid()) {
            result = read_data_file();
            read = true;
        } else if (const QDateTime time = modification_time(data_file_); time.isValid() && time > data_file_stamp_) {
            result = ask_about_change(
                tr("Data file '%1' has been altered on disk.\nDo you want to reload ?").arg(data_file_),
                &ZelSimRecIf::read_data_file, data_file_stamp_, time, read);
        }
        if (!data_loaded_)
            return -1;
        // The record of the "DataRecord" hook follows the columns.
        if (read && !script_file().isEmpty())
            reload_script();
    }
    if (data_file_.isEmpty() || !data_file_stamp_.isValid())
        log_warning(tr("Data file should be assigned to SimRecIf module."));

    if (result == 0 && !video_file_.isEmpty() && video_mode_ == VideoMode::replay) {
        bool read = false;
        if (!video_checked_ || !video_file_stamp_.isValid()) {
            result = check_video_file();
            read = true;
        } else if (const QDateTime time = modification_time(video_file_); time.isValid() && time > video_file_stamp_) {
            result = ask_about_change(
                tr("Video file '%1' has been altered on disk.\nDo you want to reload ?").arg(video_file_),
                &ZelSimRecIf::check_video_file, video_file_stamp_, time, read);
            // What the user keeps plays on from the file as it was opened, also where a recorder goes on writing it.
            if (result == 0 && !read)
                engine_->keep_file_as_opened();
        }
        if (read)
            reopen_changed_replay();
    }
    return result == 0 ? ZelSignalIf::check_files_changed() : result;
}

int ZelSimRecIf::reload_files()
{
    if (!data_file_.isEmpty()) {
        if (const int result = read_data_file(); result != 0)
            return result;
    }
    if (!video_file_.isEmpty()) {
        if (const int result = check_video_file(); result != 0)
            return result;
        reopen_changed_replay();
    }
    return script_file().isEmpty() ? 0 : reload_script();
}

void ZelSimRecIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    ZelSignalIf::rebase_file_paths(old_directory, new_directory);
    data_file_ = rebase_path(data_file_, old_directory, new_directory);
    video_file_ = rebase_path(video_file_, old_directory, new_directory);
}

int ZelSimRecIf::check_video_file()
{
    video_checked_ = false;
    // What exists and can be read passes: where it is no file on a disk, as a pipe, the replay that refuses it tells.
    const QFileInfo file(native_stored_path(video_file_));
    if (file.exists() && file.isReadable())
        video_file_stamp_ = file.lastModified();
    else if (video_mode_ != VideoMode::capture || file.exists()) // a recording makes its file
        log_error(tr("Unable to open video file '%1'.").arg(video_file_));
    video_checked_ = true;
    return 0;
}

std::unique_ptr<ZelSignal> ZelSimRecIf::create_signal(const QString& name, uint32_t flags)
{
    if (!(flags & ZelSignal::from_data_file))
        return ZelSignalIf::create_signal(name, flags);
    auto signal = std::make_unique<ZelSignal>(name);
    signal->set_flags(ZelSignal::from_data_file);
    return signal;
}

// The video window

void ZelSimRecIf::register_video_window(const QObject* window, ZelVideoOutput* output)
{
    if (video_window_) {
        qCDebug(runtime_log, "ZelSimRecIf::register_video_window (): Already registered");
        return;
    }
    video_window_ = window;
    video_output_ = output;
    if (is_recording())
        engine_->setVideoWidget(output);
    else
        setup_video(false);
}

void ZelSimRecIf::unregister_video_window(const QObject* window)
{
    if (!window || window != video_window_) {
        qCDebug(runtime_log, "ZelSimRecIf::unregister_video_window () does not match");
        return;
    }
    video_window_ = nullptr;
    video_output_ = nullptr;
    // A recording goes on without its picture.
    if (is_recording())
        engine_->setVideoWidget(nullptr);
    else
        setup_video(false);
}

void ZelSimRecIf::resize_video_window(const QObject* window, QSize size)
{
    if (window && window == video_window_)
        engine_->resizeVideoWindow(size.width(), size.height());
}

// Only a measurement opens the capture or the grabber; the script may stop it and start it again until the end.
bool ZelSimRecIf::is_recording() const
{
    return engine_->mode() == ZelVideoEngine::live_capture && engine_->state() != ZelVideoEngine::not_set_up;
}

void ZelSimRecIf::setup_video(bool for_start)
{
    engine_->close();
    // Also while inactive: the engine must not keep the picture of a window that has gone.
    engine_->setVideoWidget(video_output_);
    if (!is_active())
        return;
    engine_->setFileName(native_stored_path(video_file_));
    engine_->setDeviceName(capture_device_);
    engine_->setCompressorName(compressor_);

    const QString device = device_text();
    if (for_start) {
        int result = ZelVideoEngine::ok;
        if (video_mode_ == VideoMode::replay && video_window_) {
            open_replay();
        } else if (video_mode_ == VideoMode::capture && !video_file_.isEmpty()) {
            if ((result = engine_->openCapture()) != ZelVideoEngine::ok)
                log_error(
                    tr("Unable to record '%1' into the video file '%2' (%3).").arg(device, video_file_).arg(result));
        } else if (video_mode_ == VideoMode::grabber) {
            if ((result = engine_->openGrabber()) != ZelVideoEngine::ok)
                log_error(tr("Unable to grab frames from '%1' (%2).").arg(device).arg(result));
        }
        return;
    }
    if (!video_window_)
        return;
    if (video_mode_ == VideoMode::replay) {
        open_replay();
    } else if (video_mode_ == VideoMode::capture || video_mode_ == VideoMode::grabber) {
        if (engine_->openCapturePreview() == ZelVideoEngine::ok)
            engine_->start();
    }
}

QString ZelSimRecIf::device_text() const
{
    return capture_device_.isEmpty() ? tr("the first capture device") : capture_device_;
}

// The recording holds the pictures up to there; the measurement went on without them.
void ZelSimRecIf::report_source_end()
{
    const QString reason = engine_->source_end();
    if (reason.isEmpty())
        return;
    double seconds = 0;
    engine_->getTime(&seconds, nullptr, nullptr);
    log_error(tr("'%1' stopped delivering pictures after %2 s: %3.")
                  .arg(device_text(), QString::number(seconds, 'f', 1), reason));
}

// Without a name there is nothing to play, and nothing to report.
void ZelSimRecIf::open_replay()
{
    replay_opened_stamp_ = modification_time(video_file_);
    if (const int result = engine_->openReplay(); result != ZelVideoEngine::ok && !video_file_.isEmpty())
        log_error(tr("Unable to replay the video file '%1' (%2).").arg(video_file_).arg(result));
}

// The replay reads the file that it opened: one replaced since goes on unseen, one rewritten in place reads as damaged.
void ZelSimRecIf::reopen_changed_replay()
{
    if (video_mode_ == VideoMode::replay && video_window_ && is_active() &&
        modification_time(video_file_) != replay_opened_stamp_)
        setup_video(false);
}

void ZelSimRecIf::update_video_signals()
{
    double time = 0;
    int frames = 0;
    int dropped = 0;
    engine_->getTime(&time, &frames, &dropped);
    if (time == last_video_time_)
        return;
    const ZelTimestamp now = get_measurement_time();
    last_video_time_ = time;
    video_time_->notify_consumers(ZelSignalValue(time, now));
    if (frames != last_frames_) {
        if (video_frames_->registration()) {
            last_frames_ = frames;
            video_frames_->notify_consumers(ZelSignalValue(int32_t(frames), now));
        }
        if (video_dropped_->registration()) {
            last_dropped_ = dropped;
            video_dropped_->notify_consumers(ZelSignalValue(int32_t(dropped), now));
        }
    }
}

// The measurement

int ZelSimRecIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    data_paused_ = false;
    if (video_mode_ == VideoMode::capture || video_mode_ == VideoMode::grabber)
        setup_video(true);
    else if (video_mode_ == VideoMode::replay)
        engine_->stop();

    return start_replay();
}

int ZelSimRecIf::start_thread()
{
    last_video_time_ = 0.0;
    last_frames_ = 0;
    last_dropped_ = 0;
    {
        const std::scoped_lock lock(script_host().mutex());
        std::ranges::fill(record_values_, 0.0);
        std::ranges::fill(record_bytes_, 0);
        if (record_address_ != 0)
            script_host().runtime().program().data_write_bytes(record_address_, record_bytes_);
    }
    engine_->start();
    return ZelSignalIf::start_thread();
}

// The replay ends before the thread: the lines it would deliver meanwhile could no longer reach the hook. Where the
// thread does not end in time, the script goes on running until a later stop, but the replay, its video signals and
// the video end all the same; only the live preview waits for the stop that succeeds.
int ZelSimRecIf::stop()
{
    if (timer_wheel())
        timer_wheel()->cancel_timer(replay_timer_);
    const bool thread_ended = ZelSignalIf::stop() == 0;
    close_data_file();
    const bool live = video_mode_ == VideoMode::capture || video_mode_ == VideoMode::grabber;
    if (video_mode_ == VideoMode::replay) {
        engine_->pause();
    } else if (live) {
        const int stopped = engine_->stop();
        report_source_end();
        if (stopped == ZelVideoEngine::render_failed)
            log_error(tr("Unable to complete the video file '%1'.").arg(video_file_));
        engine_->close();
    }
    if (!thread_ended)
        return -1;
    report_lost_records();
    if (live)
        setup_video(false);
    return 0;
}

void register_simrec_interface_type(ZelSignalIfRegistry& registry)
{
    registry.append(ZelSimRecIf::type());
}
