#include "simrec/video/av_types.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <random>

namespace {

/// A frame of that format whose every byte is noise, so that any pixel converted differently shows.
av::Frame noise_frame(AVPixelFormat format, int width, int height, unsigned seed)
{
    av::Frame frame = av::make_frame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    std::mt19937 random(seed);
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane]; ++plane) {
        for (std::size_t byte = 0; byte < frame->buf[plane]->size; ++byte)
            frame->buf[plane]->data[byte] = uint8_t(random());
    }
    return frame;
}

/// What one plain conversion of the whole frame at once gives, into rows with ample room after them.
QImage converted_at_once(const AVFrame& frame)
{
    SwsContext* context = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                         frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int stride = frame.width * 4 + 256;
    std::vector<uint8_t> memory(std::size_t(stride) * std::size_t(frame.height));
    uint8_t* planes[4] = {memory.data(), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    EXPECT_EQ(sws_scale(context, frame.data, frame.linesize, 0, frame.height, planes, strides), frame.height);
    sws_freeContext(context);
    return QImage(memory.data(), frame.width, frame.height, stride, QImage::Format_RGB32).copy();
}

} // namespace

TEST(ImageConverter, ConvertsEachFormatAndSizeAsAFreshConversion)
{
    // One converter for all, so that each case also changes the format or the size of the one before. Widths that are
    // no multiple of 16 pixels are written in whole blocks by the scaler: a picture without room after its rows is
    // written beyond its end.
    av::ImageConverter converter;
    const struct {
        AVPixelFormat format;
        int width;
        int height;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, 1920, 1080},
        {AV_PIX_FMT_YUV420P, 854, 480},
        {AV_PIX_FMT_YUV420P, 318, 242},
        {AV_PIX_FMT_YUVJ420P, 320, 240},
        {AV_PIX_FMT_YUV422P, 641, 361},
        {AV_PIX_FMT_YUV444P, 200, 97},
        {AV_PIX_FMT_NV12, 320, 180},
        {AV_PIX_FMT_GRAY8, 64, 48},
        {AV_PIX_FMT_YUV420P, 2, 2},
        // 4:2:0 video is converted in stripes of rows: stripes that do not divide the height evenly, an odd width, a
        // height too small for stripes, and an odd one, which the scaler converts differently, as a whole.
        {AV_PIX_FMT_YUV420P, 1279, 722},
        {AV_PIX_FMT_YUVJ420P, 1920, 1080},
        {AV_PIX_FMT_YUV420P, 640, 130},
        {AV_PIX_FMT_YUV420P, 96, 126},
        {AV_PIX_FMT_YUV420P, 1280, 721},
    };
    unsigned seed = 0;
    for (const auto& [format, width, height] : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(format) << ' ' << width << "x" << height);
        const av::Frame frame = noise_frame(format, width, height, ++seed);
        const QImage image = converter.convert(*frame);
        ASSERT_EQ(image.size(), QSize(width, height));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_TRUE(image == converted_at_once(*frame));
        // A picture of that format holds 0xff in each pixel's top byte, which painting and comparing may read.
        bool opaque = true;
        for (int y = 0; y < height && opaque; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            opaque = std::all_of(row, row + width, [](QRgb pixel) { return qAlpha(pixel) == 0xff; });
        }
        EXPECT_TRUE(opaque);
    }
    AVFrame empty{};
    EXPECT_TRUE(converter.convert(empty).isNull());
}

TEST(ImageConverter, WritesOverOnlyPicturesThatNobodyHolds)
{
    av::ImageConverter converter;
    std::vector<av::Frame> frames;
    for (unsigned seed = 1; seed <= 10; ++seed)
        frames.push_back(noise_frame(AV_PIX_FMT_YUV420P, 320, 240, seed));

    // Held all along, while more frames pass than the converter keeps pictures.
    const QImage held = converter.convert(*frames[0]);
    const QImage copy = held.copy();
    std::vector<QImage> also_held;
    for (std::size_t frame = 1; frame < frames.size(); ++frame) {
        const QImage image = converter.convert(*frames[frame]);
        EXPECT_TRUE(image == converted_at_once(*frames[frame])) << frame;
        if (frame % 3 == 0)
            also_held.push_back(image);
    }
    EXPECT_TRUE(held == copy);
    for (std::size_t kept = 0; kept < also_held.size(); ++kept)
        EXPECT_TRUE(also_held[kept] == converted_at_once(*frames[3 * (kept + 1)])) << kept;

    // A picture let go is written over, without new memory.
    const uchar* memory = converter.convert(*frames[1]).constBits();
    const QImage next = converter.convert(*frames[2]);
    EXPECT_EQ(next.constBits(), memory);
    EXPECT_TRUE(next == converted_at_once(*frames[2]));
}

TEST(ImageConverter, MakesSparePicturesThatLaterFramesUseWithoutTouchingHeldOnes)
{
    av::ImageConverter converter;
    const av::Frame small = noise_frame(AV_PIX_FMT_YUV420P, 320, 240, 1);
    const QImage held = converter.convert(*small);
    const QImage copy = held.copy();

    // Three ready for frames of the new size, in the places beside the held picture, and no more.
    int spares = 0;
    while (converter.make_spare_picture(640, 480, [] { return false; }))
        ++spares;
    EXPECT_EQ(spares, 3);
    EXPECT_TRUE(held == copy);

    // The output keeps the newest two while the third is written: the spares take them in turn.
    std::vector<const uchar*> memory;
    std::vector<QImage> kept;
    for (unsigned seed = 2; seed <= 8; ++seed) {
        const av::Frame frame = noise_frame(AV_PIX_FMT_YUV420P, 640, 480, seed);
        kept.push_back(converter.convert(*frame));
        EXPECT_TRUE(kept.back() == converted_at_once(*frame)) << seed;
        if (std::ranges::find(memory, kept.back().constBits()) == memory.end())
            memory.push_back(kept.back().constBits());
        if (kept.size() > 2)
            kept.erase(kept.begin());
    }
    EXPECT_EQ(memory.size(), 3U);
    EXPECT_TRUE(held == copy);
}

namespace {

std::atomic<int> scaler_warnings = 0;

void count_warnings(void*, int level, const char*, va_list)
{
    if (level <= AV_LOG_WARNING)
        ++scaler_warnings;
}

} // namespace

// Samples over the full range, as a YUVJ format or the frame's range tells, read so: the darkest grey of video's range
// stays a little above black, where it would be black read in video's range. One converter for all, so that a change
// of the range alone makes the scaler anew. The scaler warns of no format.
TEST(ImageConverter, ReadsSamplesInTheRangeThatTheFrameTells)
{
    av::ImageConverter converter;
    const struct {
        AVPixelFormat format;
        AVColorRange range;
        int width;
        int height;
        int grey;
    } cases[] = {
        {AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, 1920, 1080, 16},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 1920, 1080, 0},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, 1920, 1080, 16},
        {AV_PIX_FMT_YUVJ422P, AVCOL_RANGE_JPEG, 320, 240, 16},
        {AV_PIX_FMT_YUV422P, AVCOL_RANGE_UNSPECIFIED, 320, 240, 0},
        {AV_PIX_FMT_YUV444P, AVCOL_RANGE_JPEG, 64, 48, 16},
    };
    scaler_warnings = 0;
    av_log_set_callback(count_warnings);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(c.format) << " range " << c.range);
        av::Frame frame = noise_frame(c.format, c.width, c.height, 1);
        frame->color_range = c.range;
        const int chroma_rows =
            c.format == AV_PIX_FMT_YUV420P || c.format == AV_PIX_FMT_YUVJ420P ? c.height / 2 : c.height;
        std::fill_n(frame->data[0], std::size_t(frame->linesize[0]) * std::size_t(c.height), uint8_t(16));
        for (int plane = 1; plane < 3; ++plane)
            std::fill_n(frame->data[plane], std::size_t(frame->linesize[plane]) * std::size_t(chroma_rows),
                        uint8_t(128));
        const QImage image = converter.convert(*frame);
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_NEAR(qGreen(image.pixel(c.width / 2, c.height / 2)), c.grey, 1);
        EXPECT_NEAR(qRed(image.pixel(c.width - 1, c.height - 1)), c.grey, 1);
    }
    av_log_set_callback(av_log_default_callback);
    EXPECT_EQ(scaler_warnings, 0);
}

// The recorder's pictures go into the encoder's format over the range that it writes: a YUVJ format, as the MJPEG
// encoder takes, in full range, the plain ones in video's range unless told otherwise. What a frame gives is read as
// the replay reads it. Video's darkest grey, 16, is black in full range; full range's 16 is 30 in video's.
TEST(FrameConverter, ConvertsBetweenTheRangesThatFormatsAndFramesTell)
{
    av::FrameConverter converter;
    const struct {
        AVPixelFormat from;
        AVColorRange from_range;
        AVPixelFormat to;
        AVColorRange to_range;
        int luma;
    } cases[] = {
        {AV_PIX_FMT_YUVJ422P, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, 30},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, 30},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, 0},
        {AV_PIX_FMT_YUV422P, AVCOL_RANGE_UNSPECIFIED, AV_PIX_FMT_YUVJ422P, AVCOL_RANGE_UNSPECIFIED, 0},
        {AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_JPEG, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, 16},
        {AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, 0},
    };
    scaler_warnings = 0;
    av_log_set_callback(count_warnings);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(c.from) << " range " << c.from_range << " to "
                                        << av_get_pix_fmt_name(c.to) << " range " << c.to_range);
        const int width = 320;
        const int height = 240;
        av::Frame frame = noise_frame(c.from, width, height, 2);
        frame->color_range = c.from_range;
        std::fill_n(frame->data[0], std::size_t(frame->linesize[0]) * std::size_t(height), uint8_t(16));
        const av::Frame converted = converter.convert(*frame, c.to, c.to_range);
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->format, c.to);
        EXPECT_NEAR(converted->data[0][std::size_t(height / 2) * std::size_t(converted->linesize[0]) + width / 2],
                    c.luma, 1);
    }
    av_log_set_callback(av_log_default_callback);
    EXPECT_EQ(scaler_warnings, 0);
}
