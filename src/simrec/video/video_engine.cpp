#include "simrec/video/video_engine.h"

#include "simrec/video/live_pipeline.h"
#include "simrec/video/replay_pipeline.h"
#include "simrec/video/video_output.h"
#include "simrec/video/video_sources.h"

#include <QLoggingCategory>

#include <cmath>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(engine_log, "zel.video", QtWarningMsg)

/// Counts a call that ends what is played, from before it takes the engine's lock until it has ended it.
class Leaving {
public:
    explicit Leaving(std::atomic<int>& count) : count_(&count) { ++*count_; }
    ~Leaving() { done(); }
    Leaving(const Leaving&) = delete;
    Leaving& operator=(const Leaving&) = delete;
    void done()
    {
        if (count_)
            --*std::exchange(count_, nullptr);
    }

private:
    std::atomic<int>* count_;
};

} // namespace

ZelVideoEngine::ZelVideoEngine(std::shared_ptr<ZelVideoClock> clock) : clock_(std::move(clock))
{
    prepare_video_libraries();
}

ZelVideoEngine::~ZelVideoEngine()
{
    const Leaving leaving(leaving_);
    const std::scoped_lock lock(mutex_);
    stop_locked();
    release();
}

void ZelVideoEngine::setVideoWidget(ZelVideoOutput* output)
{
    const std::scoped_lock lock(output_mutex_);
    output_ = output;
}

void ZelVideoEngine::setFileName(const QString& name)
{
    const std::scoped_lock lock(names_mutex_);
    file_name_ = name;
}

void ZelVideoEngine::setDeviceName(const QString& name)
{
    const std::scoped_lock lock(names_mutex_);
    device_name_ = name;
}

void ZelVideoEngine::setCompressorName(const QString& name)
{
    const std::scoped_lock lock(names_mutex_);
    compressor_name_ = name;
}

QString ZelVideoEngine::named(const QString& name) const
{
    const std::scoped_lock lock(names_mutex_);
    return name;
}

ZelVideoEngine::Mode ZelVideoEngine::mode() const
{
    const std::scoped_lock lock(mutex_);
    return mode_;
}

ZelVideoEngine::State ZelVideoEngine::state() const
{
    const std::scoped_lock lock(mutex_);
    return state_;
}

QString ZelVideoEngine::source_end() const
{
    const std::scoped_lock lock(mutex_);
    return live_ ? live_->source_end() : QString();
}

int ZelVideoEngine::openReplay()
{
    Leaving leaving(leaving_);
    const std::scoped_lock lock(mutex_);
    stop_locked();
    release();
    leaving.done();
    mode_ = replay;
    const QString file_name = named(file_name_);
    if (file_name.isEmpty())
        return no_file_name;
    clear_picture();
    auto pipeline = std::make_unique<ZelReplayPipeline>(
        clock_, counters_, [this](const QImage& frame, double time) { show(frame, time); });
    pipeline->give_up_waits_while(leaving_);
    pipeline->set_opened_anew_when_written(true);
    replayed_file_ = file_name;
    unopened_mark_ = {-1, -1};
    kept_as_opened_ = false;
    int result = pipeline->open(file_name);
    // A file that can be read needs a widget before its pictures are looked at.
    if (result != ZelReplayPipeline::unreadable) {
        const std::scoped_lock output_lock(output_mutex_);
        if (!output_)
            result = no_video_widget;
    }
    if (result != ZelReplayPipeline::opened) {
        qCDebug(engine_log, "openReplay '%s' -> %d", qUtf8Printable(file_name), result);
        // What the opening made stays until the next one: a replay that opened its file, never one that did not.
        if (result == no_video_widget && pipeline->is_open())
            replay_ = std::move(pipeline);
        return result;
    }
    replay_ = std::move(pipeline);
    state_ = stopped;
    return ok;
}

int ZelVideoEngine::openCapture()
{
    return open_live(int(ZelLivePipeline::Kind::capture));
}

int ZelVideoEngine::openGrabber()
{
    return open_live(int(ZelLivePipeline::Kind::grabber));
}

int ZelVideoEngine::openCapturePreview()
{
    return open_live(int(ZelLivePipeline::Kind::preview));
}

int ZelVideoEngine::open_live(int kind_number)
{
    const auto kind = ZelLivePipeline::Kind(kind_number);
    Leaving leaving(leaving_);
    const std::scoped_lock lock(mutex_);
    stop_locked();
    release();
    leaving.done();
    mode_ = kind == ZelLivePipeline::Kind::preview ? live_preview : live_capture;
    const QString file_name = named(file_name_);
    if (kind == ZelLivePipeline::Kind::capture && file_name.isEmpty())
        return no_file_name;
    clear_picture();
    ZelVideoSource source;
    if (!find_video_source(named(device_name_), source)) {
        qCDebug(engine_log, "No capture device found!");
        return no_device;
    }
    QString compressor = named(compressor_name_);
    if (!compressor.isEmpty() && !video_compressors().contains(compressor)) {
        qCDebug(engine_log, "No Video Compressor");
        compressor.clear();
    }
    auto pipeline = std::make_unique<ZelLivePipeline>(clock_, counters_,
                                                      [this](const QImage& frame, double time) { show(frame, time); });
    if (const int result = pipeline->open(source, kind, file_name, compressor); result != ZelLivePipeline::done) {
        qCDebug(engine_log, "Couldn't render the video preview stream of '%s'.", qUtf8Printable(source.name));
        return result;
    }
    live_ = std::move(pipeline);
    // A recording or a grabber goes on without a picture; a preview is nothing but its picture.
    if (kind == ZelLivePipeline::Kind::preview) {
        const std::scoped_lock output_lock(output_mutex_);
        if (!output_)
            return no_video_widget;
    }
    state_ = stopped;
    return ok;
}

int ZelVideoEngine::start()
{
    const std::scoped_lock lock(mutex_);
    return start_locked();
}

int ZelVideoEngine::start_locked()
{
    if (state_ == not_set_up)
        return missing_object;
    if (state_ == running)
        return ok;
    if (state_ == stopped) {
        counters_.clear();
        if (replay_ && !replay_->seek(0.0))
            return render_failed;
    }
    if (replay_) {
        replay_->play();
        start_following();
    } else if (live_) {
        live_->set_paused(false);
        if (live_->start() != ZelLivePipeline::done)
            return render_failed;
    }
    state_ = running;
    return ok;
}

int ZelVideoEngine::stop()
{
    const Leaving leaving(leaving_);
    const std::scoped_lock lock(mutex_);
    return stop_locked(true);
}

int ZelVideoEngine::stop_locked(bool showing_start)
{
    // A failed open leaves its mode: then there is nothing to stop, which is no failure.
    if (mode_ == none)
        return missing_object;
    if (state_ != running && state_ != paused)
        return ok;
    int result = ok;
    if (replay_) {
        replay_->pause();
        // Stopping ends whatever the replay was reading at once; its own way back to the first frame runs whole.
        replay_->seek(0.0, showing_start);
    } else if (live_->stop() != ZelLivePipeline::done) {
        // The recording has ended all the same; its file is not whole.
        result = render_failed;
    }
    state_ = stopped;
    return result;
}

int ZelVideoEngine::pause()
{
    const std::scoped_lock lock(mutex_);
    return pause_locked();
}

int ZelVideoEngine::pause_locked()
{
    if (state_ != running)
        return ok;
    if (replay_)
        replay_->pause();
    else if (live_)
        live_->set_paused(true);
    else
        return missing_object;
    state_ = paused;
    return ok;
}

int ZelVideoEngine::close()
{
    const Leaving leaving(leaving_);
    const std::scoped_lock lock(mutex_);
    // Closing with nothing open is nothing to do; ending a recording whose file could not be completed is a failure.
    const bool completed = stop_locked() != render_failed;
    release();
    clear_picture();
    return completed ? ok : render_failed;
}

void ZelVideoEngine::release()
{
    stop_following();
    replay_.reset();
    live_.reset();
    flush_video_library_messages();
    mode_ = none;
    state_ = not_set_up;
}

int ZelVideoEngine::stepOneFrame()
{
    const std::scoped_lock lock(mutex_);
    return step_locked(1, true);
}

int ZelVideoEngine::stepFrames(int count)
{
    const std::scoped_lock lock(mutex_);
    return step_locked(count, false);
}

int ZelVideoEngine::step_locked(int count, bool from_stopped)
{
    if (mode_ != replay)
        return wrong_mode;
    if (state_ == running)
        pause_locked();
    if (state_ != paused && !(from_stopped && state_ == stopped))
        return wrong_state;
    if (!replay_)
        return missing_object;
    if (count > 0 && replayed_file_changed())
        return step_in_changed_file(count);
    return replay_->step(count) ? ok : render_failed;
}

int ZelVideoEngine::setPositionAbs(double seconds)
{
    const std::scoped_lock lock(mutex_);
    return seek_locked(seconds, false);
}

int ZelVideoEngine::setPositionRel(double seconds)
{
    const std::scoped_lock lock(mutex_);
    return seek_locked(seconds, true);
}

int ZelVideoEngine::seek_locked(double seconds, bool relative)
{
    // Live sources cannot be positioned; a replay that is not running or paused stays where it is.
    if (mode_ != replay)
        return missing_object;
    if (state_ != running && state_ != paused)
        return ok;
    if (!replay_)
        return missing_object;
    const double target = relative ? replay_->position() + seconds : seconds;
    if (!std::isfinite(target))
        return render_failed;
    if (target > 0.0 && replayed_file_changed())
        return seek_in_changed_file(target);
    return replay_->seek(std::max(0.0, target)) ? ok : render_failed;
}

int ZelVideoEngine::setRate(double rate)
{
    const std::scoped_lock lock(mutex_);
    if (replay_)
        return replay_->set_rate(rate) ? ok : render_failed;
    // A live source has the pace of its pictures. After a failed open, as for a position, nothing is there to change.
    if (live_)
        return render_failed;
    return mode_ == none ? missing_object : ok;
}

int ZelVideoEngine::adjustRate(double delta)
{
    const std::scoped_lock lock(mutex_);
    // As for a rate that is set: nothing opened is a failure, even when there is nothing to change; a failed open
    // leaves nothing to change.
    if (!replay_ && !live_)
        return mode_ == none ? missing_object : ok;
    if (delta == 0.0)
        return ok;
    if (replay_)
        return replay_->set_rate(replay_->rate() + delta) ? ok : render_failed;
    return render_failed;
}

int ZelVideoEngine::toggleFullScreen()
{
    const std::scoped_lock lock(mutex_);
    // Only a picture goes to the full screen: nothing is shown while no file or source is open, as after a file
    // without pictures.
    if (!replay_ && !live_)
        return ok;
    const std::scoped_lock output_lock(output_mutex_);
    if (output_)
        output_->request_full_screen_toggle();
    return ok;
}

int ZelVideoEngine::grabSample(const QString& file_name)
{
    const std::scoped_lock lock(mutex_);
    if (!live_ || file_name.isEmpty())
        return wrong_mode;
    const QImage frame = live_->newest_frame();
    if (frame.isNull())
        return wrong_mode;
    qCDebug(engine_log, "grabSample: width=%d, height=%d, size=%lld", frame.width(), frame.height(),
            static_cast<long long>(frame.sizeInBytes()));
    return frame.save(file_name, "JPEG") ? ok : wrong_mode;
}

int ZelVideoEngine::getTime(double* seconds, int* frames, int* dropped_frames) const
{
    if (seconds)
        *seconds = counters_.media_time;
    if (frames)
        *frames = counters_.frames;
    if (dropped_frames)
        *dropped_frames = counters_.dropped;
    return ok;
}

int ZelVideoEngine::resizeVideoWindow(int /*width*/, int /*height*/)
{
    const std::scoped_lock lock(mutex_);
    if (mode_ == none)
        return missing_object;
    const std::scoped_lock output_lock(output_mutex_);
    // The output scales its pictures to whatever size it has.
    return output_ ? ok : no_video_widget;
}

QStringList ZelVideoEngine::captureDevices()
{
    QStringList names;
    for (const ZelVideoSource& source : video_sources())
        names.append(source.name);
    return names;
}

QStringList ZelVideoEngine::videoCompressors()
{
    return video_compressors();
}

void ZelVideoEngine::show(const QImage& frame, double time)
{
    const std::scoped_lock lock(output_mutex_);
    if (holding_)
        held_.emplace(frame, time);
    else if (output_)
        output_->publish(frame, time);
}

// The picture of the file or source that was open goes, and with it the full screen, which would stay black.
void ZelVideoEngine::clear_picture()
{
    const std::scoped_lock lock(output_mutex_);
    if (!output_)
        return;
    output_->publish(QImage(), 0.0);
    output_->request_full_screen_end();
}
