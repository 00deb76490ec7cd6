#include "simrec/video/key_frame_index.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/programs.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

/// Reads a file made for the test with a demuxer of its own, to check the index's answers against.
class KeyFrameIndex : public testing::Test {
protected:
    void open(const QString& path)
    {
        AVFormatContext* context = nullptr;
        ASSERT_EQ(avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr), 0);
        input.reset(context);
        ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
    }

    av::Input input;
};

TEST_F(KeyFrameIndex, FindsEachKeyFrameAndThePlaceThatAByteSeekReadsItFrom)
{
    // 100 frames with a key frame every 25, and B-frames between, copied into a transport stream.
    test_support::TempDir folder;
    const QString path = folder.filePath("moving.ts");
    const QStringList options = QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v libx264 -g 25 -bf 3 "
                                        "-x264-params b-pyramid=normal:scenecut=0 -pix_fmt yuv420p")
                                    .split(' ');
    const auto made = test_support::run_program("ffmpeg", options + QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();

    ASSERT_NO_FATAL_FAILURE(open(path));
    AVFormatContext* context = input.get();
    const AVStream& stream = *context->streams[0];
    const auto frame_pts = [&](int frame) {
        return stream.start_time + av_rescale_q(frame, AVRational{1, 25}, stream.time_base);
    };

    ZelKeyFrameIndex index(path, stream.index, stream.id);
    ASSERT_TRUE(test_support::wait_until([&] { return index.at_or_before(frame_pts(99)).has_value(); }, 10'000));
    EXPECT_FALSE(index.at_or_before(frame_pts(0) - 1));
    av::Packet packet = av::make_packet();
    for (const int key : {0, 25, 50, 75}) {
        SCOPED_TRACE(key);
        for (const int frame : {key, key + 1, key + 24}) {
            const auto found = index.at_or_before(frame_pts(frame));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->pts, frame_pts(key)) << frame;
        }
        ASSERT_GE(av_seek_frame(context, -1, index.at_or_before(frame_pts(key))->position, AVSEEK_FLAG_BYTE), 0);
        ASSERT_EQ(av_read_frame(context, packet.get()), 0);
        EXPECT_TRUE(packet->flags & AV_PKT_FLAG_KEY);
        EXPECT_EQ(packet->pts, frame_pts(key));
        av_packet_unref(packet.get());
    }
}

TEST_F(KeyFrameIndex, FindsTheFirstKeyFrameOfAProgramStream)
{
    // Its demuxer makes the stream known only with the stream's first packet, which holds the first key frame.
    test_support::TempDir folder;
    const QString path = folder.filePath("start.mpg");
    const auto made = test_support::run_program(
        "ffmpeg",
        QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=2 -c:v libx264 -g 25 -bf 3 -pix_fmt yuv420p")
                .split(' ') +
            QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();

    ASSERT_NO_FATAL_FAILURE(open(path));
    AVFormatContext* context = input.get();
    const AVStream& stream = *context->streams[0];
    const int64_t second_frame = stream.start_time + av_rescale_q(1, AVRational{1, 25}, stream.time_base);

    const ZelKeyFrameIndex index(path, stream.index, stream.id);
    ASSERT_TRUE(test_support::wait_until([&] { return index.at_or_before(second_frame).has_value(); }, 10'000));
    const auto found = index.at_or_before(second_frame);
    EXPECT_EQ(found->pts, stream.start_time);
    ASSERT_GE(av_seek_frame(context, -1, found->position, AVSEEK_FLAG_BYTE), 0);
    av::Packet packet = av::make_packet();
    ASSERT_EQ(av_read_frame(context, packet.get()), 0);
    EXPECT_TRUE(packet->flags & AV_PKT_FLAG_KEY);
    EXPECT_EQ(packet->pts, stream.start_time);
}

TEST_F(KeyFrameIndex, AnswersNothingBeyondTheEndOfTheFileAsItWasRead)
{
    // Two seconds of a transport stream and the two after them, which the file gains once it has been read, as a
    // recording still being written does.
    test_support::TempDir folder;
    const QString path = folder.filePath("growing.ts");
    const QString rest = folder.filePath("rest.ts");
    const auto part = [](int offset, const QString& to) {
        return QString("-v error -y -f lavfi -i testsrc2=s=64x48:r=25:d=2 -c:v libx264 -g 25 -bf 2 -pix_fmt yuv420p "
                       "-output_ts_offset %1 %2")
            .arg(offset)
            .arg(to)
            .split(' ');
    };
    for (const auto& [offset, to] : {std::pair{0, path}, std::pair{2, rest}}) {
        const auto made = test_support::run_program("ffmpeg", part(offset, to));
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    }

    ASSERT_NO_FATAL_FAILURE(open(path));
    AVFormatContext* context = input.get();
    const AVStream& stream = *context->streams[0];
    const auto pts_at = [&](double seconds) {
        return stream.start_time + av_rescale_q(std::llround(seconds * 25), AVRational{1, 25}, stream.time_base);
    };

    const ZelKeyFrameIndex index(path, stream.index, stream.id);
    // Its last frame is known once the whole file is read.
    ASSERT_TRUE(test_support::wait_until([&] { return index.at_or_before(pts_at(1.96)).has_value(); }, 10'000));
    EXPECT_EQ(index.at_or_before(pts_at(1.96))->pts, pts_at(1.0));
    QFile file(path);
    QFile more(rest);
    ASSERT_TRUE(file.open(QIODevice::Append) && more.open(QIODevice::ReadOnly));
    ASSERT_GT(file.write(more.readAll()), 0);
    file.close();
    // Unless the scan was still reading, it never saw the key frames at 2 and 3 s: a seek there must not go to the
    // one at 1 s and decode on.
    for (const double seconds : {2.0, 3.5}) {
        const auto found = index.at_or_before(pts_at(seconds));
        EXPECT_TRUE(!found || found->pts >= pts_at(2.0)) << seconds;
    }
}

} // namespace
