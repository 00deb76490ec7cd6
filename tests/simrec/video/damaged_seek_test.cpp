// Seeks among frames that do not decode in files with B-frames, where the decoder holds the last picture before such
// a run back until the first frame after it decodes.

#include "test_videos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// 20 s at 25 frames a second with a key frame every 10 frames and B-frames; frame n has the grey level 2n, counted
/// again from 0 after each 128 frames.
QString make_grey_minutes(const test_support::TempDir& folder, const QString& name, const QStringList& encoder)
{
    const QString path = folder.filePath(name);
    const auto result = test_support::run_program(
        "ffmpeg",
        QStringList{
            "-v", "error", "-f", "lavfi", "-i",
            "color=c=black:s=64x48:r=25:d=20,format=rgb24,geq=r=2*mod(N\\,128):g=2*mod(N\\,128):b=2*mod(N\\,128)"} +
            encoder + QStringList{"-q:v", "1", "-g", "10", "-pix_fmt", "yuv420p", path});
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    return path;
}

// The frames from 60 up to the key frame at 200 do not decode. Seeks before the run, on its first frame, inside it
// both far from its end and within the packets that a seek reads on past its target, and on its last frame show frame
// 59 under its own time; from there a step goes on with frame 200, as does a seek just after the run.
TEST(DamagedSeek, ShowsTheLastFrameBeforeTheRunUnderItsOwnTime)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QStringList encoder;
    };
    const Case cases[] = {
        {"h264.avi", {"-c:v", "libx264", "-bf", "2", "-x264-params", "scenecut=0:b-pyramid=none:repeat-headers=1"}},
        {"pyramid.avi",
         {"-c:v", "libx264", "-bf", "3", "-x264-params", "scenecut=0:b-pyramid=normal:repeat-headers=1"}},
    };
    for (const Case& video : cases) {
        SCOPED_TRACE(video.name);
        const QString path = make_grey_minutes(folder, video.name, video.encoder);
        test_videos::blank_avi_frames(path, 60, 200);
        test_videos::Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& done, int expected) {
            // The grey level counts again from 0 after 128 frames; the time does not.
            if (replay.frame() != expected % 128 || std::abs(replay.time() * 25 - expected) > 1e-3)
                wrong.push_back(done + ": frame " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s, not " + std::to_string(expected));
        };
        for (const double target : {2.0, 2.36, 2.4, 4.4, 6.0, 7.5, 7.96, 8.0, 6.0, 2.4}) {
            const std::string seek = "seek to " + std::to_string(target);
            replay.pipeline().seek(target);
            const int expected = target < 2.36 ? int(target * 25 + 0.5) : target < 8.0 ? 59 : 200;
            check(seek, expected);
            replay.pipeline().step(1);
            check(seek + ", then a step", expected == 59 ? 200 : expected + 1);
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

} // namespace
