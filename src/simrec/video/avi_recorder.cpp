/*
 * Encodes pictures and multiplexes them into an AVI file through FFmpeg. `open` sets up the
 * multiplexer, the encoder and its stream, then writes the header; `write` converts a picture and
 * hands it to `send`, which moves the packets that are ready into the file. `finish` drains the
 * encoder through `send` as well before it writes the trailer. `header_written_` ties them
 * together: without it `write` refuses pictures and `finish` writes no trailer.
 */
#include "simrec/video/avi_recorder.h"

#include <cmath>

namespace {

constexpr char raw_encoder[] = "rawvideo";

AVPixelFormat encoder_format(const AVCodec& encoder)
{
    // Raw pictures go as planar YUV, which every player shows the right way up.
    if (encoder.id == AV_CODEC_ID_RAWVIDEO || !encoder.pix_fmts)
        return AV_PIX_FMT_YUV420P;
    return encoder.pix_fmts[0];
}

} // namespace

bool ZelAviRecorder::open(const QString& file_name, const QString& compressor, int width, int height,
                          double frames_per_second, QString& error)
{
    const QByteArray encoder_name = (compressor.isEmpty() ? QString(raw_encoder) : compressor).toUtf8();
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoder_name.constData());
    if (!encoder || encoder->type != AVMEDIA_TYPE_VIDEO) {
        error = QString("no encoder '%1'").arg(QString::fromUtf8(encoder_name));
        return false;
    }
    AVFormatContext* context = nullptr;
    const QByteArray path = file_name.toUtf8();
    if (avformat_alloc_output_context2(&context, nullptr, "avi", path.constData()) < 0 || !context) {
        error = "no AVI multiplexer";
        return false;
    }
    output_.reset(context);

    encoder_.reset(avcodec_alloc_context3(encoder));
    stream_ = avformat_new_stream(context, nullptr);
    if (!encoder_ || !stream_) {
        error = "out of memory";
        return false;
    }
    // A rate of zero, below zero or NaN becomes 25. The time base is the rate's inverse, so that
    // timestamps count frame periods: 12.5 gives 25/2 and ticks of 2/25 s.
    const AVRational rate = av_d2q(frames_per_second > 0 ? frames_per_second : 25.0, 1000);
    encoder_->width = width;
    encoder_->height = height;
    encoder_->pix_fmt = encoder_format(*encoder);
    encoder_->time_base = av_inv_q(rate);
    encoder_->framerate = rate;
    encoder_->thread_count = 1;
    // These two encode at a constant quantiser of 3 rather than towards a bit rate.
    if (encoder->id == AV_CODEC_ID_MPEG4 || encoder->id == AV_CODEC_ID_MJPEG) {
        encoder_->flags |= AV_CODEC_FLAG_QSCALE;
        encoder_->global_quality = FF_QP2LAMBDA * 3;
    }
    if (context->oformat->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int result = avcodec_open2(encoder_.get(), encoder, nullptr); result < 0) {
        error = av::error_text(result);
        return false;
    }
    // Only after the encoder is opened, as opening fills in the extradata that the stream's header
    // needs.
    avcodec_parameters_from_context(stream_->codecpar, encoder_.get());
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = rate;

    if (const int result = avio_open(&context->pb, path.constData(), AVIO_FLAG_WRITE); result < 0) {
        error = av::error_text(result);
        return false;
    }
    if (const int result = avformat_write_header(context, nullptr); result < 0) {
        error = av::error_text(result);
        return false;
    }
    header_written_ = true;
    return true;
}

bool ZelAviRecorder::write(const AVFrame& frame, int64_t index)
{
    if (!header_written_)
        return false;
    av::Frame converted = converter_.convert(frame, encoder_->pix_fmt, encoder_->color_range);
    if (!converted || converted->width != encoder_->width || converted->height != encoder_->height)
        return false;
    // Timestamps must rise strictly: indices 0, 3, 3, 2 are written as 0, 3, 4, 5. A gap stays a
    // gap.
    last_index_ = std::max(index, last_index_ + 1);
    converted->pts = last_index_;
    return send(converted.get());
}

// One frame may yield no packet or several, so packets are taken until the encoder asks for more
// input, or, after the null frame that drains it, reports its end.
bool ZelAviRecorder::send(const AVFrame* frame)
{
    if (avcodec_send_frame(encoder_.get(), frame) < 0)
        return false;
    for (;;) {
        const int received = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // Writing the header may have changed the stream's time base from the one that `open`
        // asked for.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        const int written = av_interleaved_write_frame(output_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (written < 0)
            return false;
    }
}

bool ZelAviRecorder::finish()
{
    bool complete = true;
    if (header_written_) {
        // Cleared first, so that a second call, as the destructor's after an explicit one, writes
        // no second trailer.
        header_written_ = false;
        // What the encoder still holds belongs in the file; the trailer carries the index that players seek by.
        complete = send(nullptr);
        // The call stands before `complete`, so that the trailer is written even where draining
        // failed.
        complete = av_write_trailer(output_.get()) >= 0 && complete;
        AVIOContext*& file = output_->pb;
        if (file) {
            // Bytes still buffered may fail only now, as on a full disk; the flush brings that out
            // before `error` is read.
            avio_flush(file);
            complete = file->error >= 0 && complete;
            complete = avio_closep(&file) >= 0 && complete;
        }
    }
    output_.reset();
    encoder_.reset();
    return complete;
}
