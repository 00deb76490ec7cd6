#pragma once

// Owning handles for the decoder library's objects, and the few conversions that every pipeline needs.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "simrec/video/conversion_stripes.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace av {

/// Closes the context, and the reader that `open_input` gave it where it did.
struct InputCloser {
    void operator()(AVFormatContext* context) const;
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const;
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

inline Frame make_frame()
{
    return Frame(av_frame_alloc());
}
inline Packet make_packet()
{
    return Packet(av_packet_alloc());
}

/// The library's text for an error code.
QString error_text(int code);

/// Opens the decoder of a stream, with that many threads of its own; null when there is none.
Codec open_decoder(const AVStream& stream, int threads);

/// Grows the decoder's pool of frame buffers to hold `frames` frames of the size and format that it decodes now, their
/// memory touched, so that decoding many frames at once later takes buffers that are ready. Where the decoder keeps its
/// buffers elsewhere, this costs that memory for a moment and nothing more. False where `stop` ended it early: the
/// buffers touched so far stay in the pool, and a later call takes them again at no cost.
bool fill_frame_pool(AVCodecContext& decoder, int frames, const std::function<bool()>& stop);

/// Converts decoded frames to pictures that Qt paints, reusing its context while the format stays. A few threads share
/// each picture's rows, as a frame shown after a seek or step waits for its picture: 4:2:0 video in stripes that the
/// calling thread takes part in, other formats among the scaler's own threads.
///
/// The pictures' memory is reused too: a picture that nobody holds any more is written over by a later conversion,
/// so that a frame costs no fresh memory, whose first touch is slow. A picture still held anywhere stays as it is.
class ImageConverter {
public:
    ImageConverter() = default;
    ~ImageConverter();
    ImageConverter(const ImageConverter&) = delete;
    ImageConverter& operator=(const ImageConverter&) = delete;

    /// Null when the frame cannot be converted.
    QImage convert(const AVFrame& frame);
    /// Makes one more picture of that size ready for a later conversion, its memory touched until `stop` tells; false
    /// once as many are ready as seeks and steps in turn use, or where no memory is left.
    bool make_spare_picture(int width, int height, const std::function<bool()>& stop);

private:
    /// A picture of that size that only this converter holds.
    QImage& unshared_picture(int width, int height);
    /// The scaler for frames of that size and input, made anew when either changes; null when there is none.
    SwsContext* context_for(const AVFrame& frame);

    SwsContext* context_ = nullptr;
    std::unique_ptr<ConversionStripes> stripes_; ///< made for the first frame converted so
    int context_width_ = 0;
    int context_height_ = 0;
    ScalerInput context_input_;
    /// The pictures given out last; the output keeps the newest two, one shown and one on its way.
    std::array<QImage, 4> pictures_;
    std::size_t next_picture_ = 0;
};

/// Converts frames into another pixel format of the same size, for an encoder.
class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    /// Null when the conversion fails.
    /// Into `format` over the range that `range` tells, where the format itself does not, as a YUVJ one does.
    Frame convert(const AVFrame& frame, AVPixelFormat format, AVColorRange range = AVCOL_RANGE_UNSPECIFIED);

private:
    SwsContext* context_ = nullptr;
    int context_width_ = 0;
    int context_height_ = 0;
    ScalerInput context_input_;
    ScalerInput context_output_;
};

} // namespace av
