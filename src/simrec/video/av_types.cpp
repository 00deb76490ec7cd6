#include "simrec/video/av_types.h"

#include "simrec/video/bounded_input.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace av {

namespace {

/// The scaler's vector code writes whole blocks of pixels, past the end of a row whose width is no multiple of the
/// block: every row has room for 16 pixels more, the last one too.
constexpr qsizetype row_reserve = 64;

/// The threads that share the conversion of a picture, the calling one among them: a 1920 × 1080 one takes one of
/// them over half a millisecond.
constexpr int conversion_threads = 4;

void free_picture_memory(void* memory)
{
    av_free(memory);
}

/// The picture's memory stays with the picture.
void keep_picture_memory(void*, uint8_t*) {}

QImage padded_picture(int width, int height)
{
    const qsizetype stride = (qsizetype(width) * 4 + 2 * row_reserve - 1) / row_reserve * row_reserve;
    if (stride > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max() / stride)
        return {};
    auto* memory = static_cast<uchar*>(av_malloc(std::size_t(stride * height)));
    if (!memory)
        return {};
    return QImage(memory, width, height, int(stride), QImage::Format_RGB32, free_picture_memory, memory);
}

/// Writes each page of the memory once, so that the slow first touch of each, which the system answers by finding it a
/// page, comes now and not where a frame waits for the memory; false where `stop` ended it before the end.
bool touch_pages(uint8_t* memory, std::size_t size, const std::function<bool()>& stop)
{
    constexpr std::size_t page = 4096;
    // Asked between stretches of a few dozen microseconds.
    constexpr std::size_t stretch = 16 * page;
    for (std::size_t at = 0; at < size; at += page) {
        if (at % stretch == 0 && stop())
            return false;
        memory[at] = 0;
    }
    return true;
}

/// The count that tells a picture unshared is read without order: this fence makes what the last other holder did
/// with the picture, maybe on another thread, come before it is written over.
void acquire_released_picture()
{
    // The thread sanitizer follows no fence, and the holders let go inside Qt, where it does not look: it has nothing
    // to check here, and its warning would stop the sanitizer's build.
#ifdef __SANITIZE_THREAD__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
#endif
    std::atomic_thread_fence(std::memory_order_acquire);
#ifdef __SANITIZE_THREAD__
#pragma GCC diagnostic pop
#endif
}

} // namespace

void InputCloser::operator()(AVFormatContext* context) const
{
    AVIOContext* const own = context && (context->flags & AVFMT_FLAG_CUSTOM_IO) ? context->pb : nullptr;
    avformat_close_input(&context);
    free_bounded_reader(own);
}

void OutputCloser::operator()(AVFormatContext* context) const
{
    if (context && !(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

QString error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

Codec open_decoder(const AVStream& stream, int threads)
{
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder)
        return nullptr;
    Codec context(avcodec_alloc_context3(decoder));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
        return nullptr;
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    context->pkt_timebase = stream.time_base;
    if (avcodec_open2(context.get(), decoder, nullptr) < 0)
        return nullptr;
    return context;
}

bool fill_frame_pool(AVCodecContext& decoder, int frames, const std::function<bool()>& stop)
{
    // The decoder's threads ask for frames of the coded size, which may be larger than the picture shown.
    const int width = std::max(decoder.width, decoder.coded_width);
    const int height = std::max(decoder.height, decoder.coded_height);
    // Only a decoder that takes its frames from that pool keeps the buffers in it: another's would stay unused.
    if (width <= 0 || height <= 0 || decoder.pix_fmt == AV_PIX_FMT_NONE || !decoder.codec ||
        !(decoder.codec->capabilities & AV_CODEC_CAP_DR1) || decoder.get_buffer2 != avcodec_default_get_buffer2)
        return true;
    std::vector<Frame> held;
    held.reserve(std::size_t(std::max(0, frames)));
    for (int n = 0; n < frames; ++n) {
        Frame frame = make_frame();
        if (!frame)
            return true;
        frame->width = width;
        frame->height = height;
        frame->format = decoder.pix_fmt;
        if (avcodec_default_get_buffer2(&decoder, frame.get(), 0) < 0)
            return true;
        // A buffer taken from the pool for the first time is fresh memory; one that was in use costs nothing here.
        for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane]; ++plane) {
            if (!touch_pages(frame->buf[plane]->data, frame->buf[plane]->size, stop))
                return false;
        }
        held.push_back(std::move(frame));
    }
    return true;
}

ImageConverter::~ImageConverter()
{
    sws_freeContext(context_);
}

QImage& ImageConverter::unshared_picture(int width, int height)
{
    for (QImage& picture : pictures_) {
        if (picture.isDetached() && picture.width() == width && picture.height() == height) {
            acquire_released_picture();
            return picture;
        }
    }
    // Each is still shown or held: the oldest is left to its holders.
    QImage& picture = pictures_[next_picture_];
    next_picture_ = (next_picture_ + 1) % pictures_.size();
    picture = padded_picture(width, height);
    return picture;
}

bool ImageConverter::make_spare_picture(int width, int height, const std::function<bool()>& stop)
{
    const auto fits = [width, height](const QImage& picture) {
        return !picture.isNull() && picture.width() == width && picture.height() == height;
    };
    // The output holds two, the one shown and the one on its way, while the third is written: the last place is
    // left for a holder that keeps a picture longer, as a painting under way, and made only where one does.
    if (std::ranges::count_if(pictures_, fits) >= std::ssize(pictures_) - 1)
        return false;
    for (QImage& picture : pictures_) {
        if (fits(picture))
            continue;
        // Only a place that nobody else holds is taken, and only where no picture of that size could be reused.
        if (!picture.isNull() && !picture.isDetached())
            continue;
        picture = padded_picture(width, height);
        if (picture.isNull())
            return false;
        // Where the touch stops early, the conversion into the picture touches the rest.
        touch_pages(picture.bits(), std::size_t(picture.sizeInBytes()), stop);
        return true;
    }
    return false;
}

SwsContext* ImageConverter::context_for(const AVFrame& frame)
{
    const ScalerInput input = scaler_input(frame);
    if (context_ && frame.width == context_width_ && frame.height == context_height_ && input == context_input_)
        return context_;
    sws_freeContext(context_);
    context_ = make_bgra_scaler(frame.width, frame.height, input, conversion_threads);
    context_input_ = {};
    if (!context_)
        return nullptr;
    context_width_ = frame.width;
    context_height_ = frame.height;
    context_input_ = input;
    return context_;
}

QImage ImageConverter::convert(const AVFrame& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return {};
    if (ConversionStripes::suits(frame)) {
        if (!stripes_)
            stripes_ = std::make_unique<ConversionStripes>(conversion_threads - 1);
        QImage& picture = unshared_picture(frame.width, frame.height);
        if (picture.isNull())
            return {};
        if (!stripes_->convert(frame, picture.bits(), int(picture.bytesPerLine()))) {
            picture = QImage();
            return {};
        }
        return picture;
    }
    SwsContext* context = context_for(frame);
    if (!context)
        return {};
    QImage& picture = unshared_picture(frame.width, frame.height);
    if (picture.isNull())
        return {};
    // The scaler's threads write into the picture through a frame that lends them its memory.
    Frame target = make_frame();
    if (!target)
        return {};
    target->format = AV_PIX_FMT_BGRA;
    target->width = frame.width;
    target->height = frame.height;
    target->data[0] = picture.bits();
    target->linesize[0] = int(picture.bytesPerLine());
    target->buf[0] =
        av_buffer_create(picture.bits(), std::size_t(picture.sizeInBytes()), keep_picture_memory, nullptr, 0);
    if (!target->buf[0] || sws_scale_frame(context, target.get(), &frame) < 0) {
        picture = QImage();
        return {};
    }
    return picture;
}

FrameConverter::~FrameConverter()
{
    sws_freeContext(context_);
}

Frame FrameConverter::convert(const AVFrame& frame, AVPixelFormat format, AVColorRange range)
{
    const ScalerInput input = scaler_input(frame);
    const ScalerInput output = scaler_samples(format, range);
    if (!context_ || frame.width != context_width_ || frame.height != context_height_ || input != context_input_ ||
        output != context_output_) {
        sws_freeContext(context_);
        context_ = make_scaler(frame.width, frame.height, input, output, 1);
        context_width_ = frame.width;
        context_height_ = frame.height;
        context_input_ = input;
        context_output_ = output;
    }
    Frame converted = make_frame();
    if (!context_ || !converted)
        return nullptr;
    converted->format = format;
    converted->color_range = output.full_range ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    converted->width = frame.width;
    converted->height = frame.height;
    if (av_frame_get_buffer(converted.get(), 0) < 0)
        return nullptr;
    if (sws_scale(context_, frame.data, frame.linesize, 0, frame.height, converted->data, converted->linesize) !=
        frame.height)
        return nullptr;
    return converted;
}

} // namespace av

#ifdef __SANITIZE_THREAD__
// The decoder's threads hand frames and their buffers to each other and to the thread that drives them with atomic
// counters inside FFmpeg, which is not built for the thread sanitizer: it sees the allocations, copies and frees that
// FFmpeg makes on both sides but not the order between them. Only those are left out of its view; every access of our
// own to a frame is still checked. One thread at a time drives a decoder here. The scaler's threads, which share the
// rows of a picture, wait for each other through locks that FFmpeg takes in one of its libraries and lets go in
// another: the sanitizer sees only half of each.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libavutil.so.57\ncalled_from_lib:libavcodec.so.59\ncalled_from_lib:libswscale.so.6\n";
}
#endif
