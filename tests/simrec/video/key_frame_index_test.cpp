#include "simrec/video/key_frame_index.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/programs.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyFrameIndex, FindsEachKeyFrameAndThePlaceThatAByteSeekReadsItFrom)
{
    // 100 frames with a key frame every 25, and B-frames between, copied into a transport stream.
    test_support::TempDir folder;
    const QString path = folder.filePath("moving.ts");
    const QStringList options = QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v libx264 -g 25 -bf 3 "
                                        "-x264-params b-pyramid=normal:scenecut=0 -pix_fmt yuv420p")
                                    .split(' ');
    const auto made = test_support::run_program("ffmpeg", options + QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();

    AVFormatContext* context = nullptr;
    ASSERT_EQ(avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr), 0);
    const av::Input input(context);
    ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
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

} // namespace
