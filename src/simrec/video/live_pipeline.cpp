#include "simrec/video/live_pipeline.h"

#include "simrec/video/avi_recorder.h"

#include <QLoggingCategory>

#include <QScopeGuard>

#include <cmath>
#include <limits>

extern "C" {
#include <libavdevice/avdevice.h>
}

namespace {

Q_LOGGING_CATEGORY(live_log, "zel.video.live", QtWarningMsg)

/// How long opening a source may wait for the pictures that tell its size and rate, in seconds of the clock: a camera
/// that is there but gives none fails to open rather than holding the thread that opens it.
constexpr double opening_wait = 10.0;

} // namespace

// A read that waits, or the look at the first pictures while a source has none ready, gives up on the thread's end
// and, while the source opens, once the wait for its first pictures is over.
int ZelLivePipeline::interrupted(void* opaque)
{
    const auto& pipeline = *static_cast<const ZelLivePipeline*>(opaque);
    return pipeline.stopping_ || pipeline.clock_->now() >= pipeline.give_up_at_ ? 1 : 0;
}

ZelLivePipeline::ZelLivePipeline(std::shared_ptr<ZelVideoClock> clock, ZelVideoCounters& counters, Show show)
    : clock_(std::move(clock)), counters_(counters), show_(std::move(show))
{
}

ZelLivePipeline::~ZelLivePipeline()
{
    stop();
}

int ZelLivePipeline::open(const ZelVideoSource& source, Kind kind, const QString& file_name, const QString& compressor)
{
    kind_ = kind;
    source_ = source;
    file_name_ = file_name;
    compressor_ = compressor;
    if (const int result = open_source(); result != done)
        return result;
    return open_recorder();
}

int ZelLivePipeline::open_source()
{
    decoder_.reset();
    stream_ = nullptr;
    input_.reset();
    const AVInputFormat* format = av_find_input_format(source_.format.toUtf8().constData());
    if (!format)
        return failed;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return failed;
    context->interrupt_callback = {interrupted, this};
    give_up_at_ = clock_->now() + opening_wait;
    const auto waits_no_longer = qScopeGuard([this] { give_up_at_ = std::numeric_limits<double>::infinity(); });
    // A camera's blocking read waits for its next picture and asks nobody whether to give up: one that stops
    // delivering without going away would hold the stop for ever. It is read without blocking, and asked again a
    // little later while it has no picture ready.
    if (source_.takes_pictures_unread)
        context->flags |= AVFMT_FLAG_NONBLOCK;
    if (const int error = avformat_open_input(&context, source_.url.toUtf8().constData(), format, nullptr); error < 0) {
        qCDebug(live_log, "Cannot open '%s': %s", qUtf8Printable(source_.url), qUtf8Printable(av::error_text(error)));
        return failed;
    }
    input_.reset(context);
    if (const int error = avformat_find_stream_info(context, nullptr); error < 0) {
        qCDebug(live_log, "Cannot read the pictures of '%s': %s", qUtf8Printable(source_.url),
                qUtf8Printable(av::error_text(error)));
        return failed;
    }
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return failed;
    // Where the wait for the first pictures gave up, the libraries may still say what they know: the size is not
    // among it, and nothing can be shown or recorded without it.
    if (context->streams[index]->codecpar->width <= 0 || context->streams[index]->codecpar->height <= 0) {
        qCDebug(live_log, "No picture came from '%s'", qUtf8Printable(source_.url));
        return failed;
    }
    stream_ = context->streams[index];
    decoder_ = av::open_decoder(*stream_, 1);
    if (!decoder_)
        return failed;
    const AVRational rate = stream_->avg_frame_rate.num > 0 ? stream_->avg_frame_rate : stream_->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        frames_per_second_ = av_q2d(rate);
    return done;
}

// A capture records from its open on; one that was stopped records a new file from its next start.
int ZelLivePipeline::open_recorder()
{
    if (kind_ != Kind::capture || recorder_)
        return done;
    recorder_ = std::make_unique<ZelAviRecorder>();
    QString error;
    if (!recorder_->open(file_name_, compressor_, decoder_->width, decoder_->height, frames_per_second_, error)) {
        qCDebug(live_log, "Cannot record into '%s': %s", qUtf8Printable(file_name_), qUtf8Printable(error));
        recorder_.reset();
        return failed;
    }
    return done;
}

int ZelLivePipeline::start()
{
    if (reading_)
        return done;
    // The thread of a source that stopped delivering has ended without a stop: its recording goes on.
    const bool goes_on = thread_.joinable();
    if (goes_on)
        thread_.join();
    // Opening the source anew must not give up at once as if the thread were to end.
    stopping_ = false;
    if (!source_end().isEmpty()) {
        if (open_source() != done)
            return failed;
    } else if (!input_) {
        return done;
    }
    run_start_ = goes_on && counters_.frames > 0 ? counters_.media_time + 1.0 / frames_per_second_ : 0.0;
    if (const int result = open_recorder(); result != done)
        return result;
    {
        const std::scoped_lock lock(end_mutex_);
        end_.clear();
    }
    has_first_ = false;
    first_clock_ = clock_->now();
    // What a camera took while nobody read, as the pictures that its opening looked at, belongs to no picture of this
    // run; those of a generated source are its first.
    if (source_.takes_pictures_unread)
        avformat_flush(input_.get());
    reading_ = true;
    thread_ = std::thread([this] { run(); });
    return done;
}

int ZelLivePipeline::stop()
{
    if (thread_.joinable()) {
        {
            const std::scoped_lock lock(wait_mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    if (!recorder_)
        return done;
    const bool complete = recorder_->finish();
    if (!complete)
        qCDebug(live_log, "Cannot complete '%s'", qUtf8Printable(file_name_));
    recorder_.reset();
    return complete ? done : failed;
}

QString ZelLivePipeline::source_end() const
{
    const std::scoped_lock lock(end_mutex_);
    return end_;
}

QImage ZelLivePipeline::newest_frame() const
{
    const std::scoped_lock lock(frame_mutex_);
    return newest_;
}

void ZelLivePipeline::run()
{
    av::Frame frame = av::make_frame();
    if (!frame)
        end_source(AVERROR(ENOMEM));
    while (frame && !stopping_ && read_frame(*frame)) {
        handle(*frame);
        av_frame_unref(frame.get());
    }
    reading_ = false;
}

bool ZelLivePipeline::read_frame(AVFrame& frame)
{
    av::Packet packet = av::make_packet();
    while (!stopping_) {
        const int received = avcodec_receive_frame(decoder_.get(), &frame);
        if (received == 0)
            return true;
        // The decoder has given the last of what it held at the source's end.
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN)) {
            end_source(received);
            return false;
        }
        if (const int read = av_read_frame(input_.get(), packet.get()); read < 0) {
            if (read == AVERROR(EAGAIN)) {
                wait_before_reading_again();
                continue;
            }
            end_source(read);
            // The pictures that the decoder still holds were delivered before the end: they are shown and recorded.
            if (avcodec_send_packet(decoder_.get(), nullptr) < 0)
                return false;
            continue;
        }
        if (packet->stream_index == stream_->index)
            send(*packet);
        av_packet_unref(packet.get());
    }
    return false;
}

// A device read without blocking has no picture ready: it is asked again a little later, and no more once the thread is
// to end.
void ZelLivePipeline::wait_before_reading_again()
{
    std::unique_lock lock(wait_mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return stopping_.load(); });
}

void ZelLivePipeline::end_source(int error)
{
    // A read that the stop broke off is no end of the source.
    if (stopping_)
        return;
    const QString reason = av::error_text(error);
    qCDebug(live_log, "Reading '%s' ended: %s", qUtf8Printable(source_.url), qUtf8Printable(reason));
    // What went wrong while the decoder gave what it held after the end is not why the source ended.
    const std::scoped_lock lock(end_mutex_);
    if (end_.isEmpty())
        end_ = reason;
}

// The decoder has given all it held before the packet comes, so it takes the packet or refuses its picture: that is a
// picture of the source that could not be kept, and reading goes on with the next.
void ZelLivePipeline::send(const AVPacket& packet)
{
    const int sent = avcodec_send_packet(decoder_.get(), &packet);
    if (sent >= 0)
        return;
    qCDebug(live_log, "'%s': a picture does not decode: %s", qUtf8Printable(source_.url),
            qUtf8Printable(av::error_text(sent)));
    if (!paused_)
        ++counters_.dropped;
}

void ZelLivePipeline::handle(const AVFrame& frame)
{
    const int64_t stamp = frame.best_effort_timestamp;
    const double time = stamp == AV_NOPTS_VALUE ? clock_->now() : double(stamp) * av_q2d(stream_->time_base);
    if (!has_first_) {
        has_first_ = true;
        first_time_ = time;
    }
    // A generated source gives its pictures at once; a device when they are taken. Either way they keep their pace.
    if (!wait_until(first_clock_ + time - first_time_) || paused_)
        return;
    const double since_start = run_start_ + time - first_time_;

    const QImage image = converter_.convert(frame);
    if (kind_ == Kind::grabber) {
        const std::scoped_lock lock(frame_mutex_);
        newest_ = image;
    }
    if (show_ && !image.isNull())
        show_(image, since_start);
    if (recorder_ && !recorder_->write(frame, std::llround(since_start * frames_per_second_)))
        ++counters_.dropped;
    ++counters_.frames;
    counters_.media_time = since_start;
}

bool ZelLivePipeline::wait_until(double clock_time)
{
    std::unique_lock lock(wait_mutex_);
    for (double early = clock_time - clock_->now(); early > 0 && !stopping_; early = clock_time - clock_->now())
        wake_.wait_for(lock, clock_->wait_for(early));
    return !stopping_;
}
