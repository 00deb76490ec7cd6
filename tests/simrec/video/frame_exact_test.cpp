#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <cmath>
#include <mutex>
#include <random>

using test_videos::grey_frame;

namespace {

/// A file of grey frames, frame n at the grey level 2n, `rate` frames a second for three seconds, 64 × 48.
struct GreyFile {
    QString name;
    QString rate;           ///< as ffmpeg takes it
    QStringList options;    ///< of the encoder
    QStringList remux = {}; ///< when set, the encoder writes raw H.264 that ffmpeg then copies into the file so
};

QString make(const test_support::TempDir& folder, const GreyFile& file)
{
    const QString source = QString("color=c=black:s=64x48:r=%1:d=3,format=rgb24,geq=r=2*N:g=2*N:b=2*N").arg(file.rate);
    const QString path = folder.filePath(file.name);
    const QString encoded = file.remux.isEmpty() ? path : folder.filePath(file.name + ".h264");
    auto result = test_support::run_program("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source} +
                                                          file.options + QStringList{"-pix_fmt", "yuv420p", encoded});
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    if (!file.remux.isEmpty()) {
        result = test_support::run_program("ffmpeg", QStringList{"-v", "error", "-y"} + file.remux +
                                                         QStringList{"-i", encoded, "-c", "copy", path});
        EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    }
    return path;
}

/// Plays a file with the pipeline alone and keeps what it shows.
class Replay {
public:
    explicit Replay(const QString& path)
        : pipeline_(std::make_shared<test_videos::ManualClock>(), counters_, [this](const QImage& image, double time) {
              const std::scoped_lock lock(mutex_);
              frame_ = grey_frame(image);
              time_ = time;
          })
    {
        opened_ = pipeline_.open(path);
    }

    int opened() const { return opened_; }
    ZelReplayPipeline& pipeline() { return pipeline_; }
    int frame() const
    {
        const std::scoped_lock lock(mutex_);
        return frame_;
    }
    double time() const { return pipeline_.position(); }

private:
    ZelVideoCounters counters_;
    mutable std::mutex mutex_;
    int frame_ = -1;
    double time_ = -1;
    ZelReplayPipeline pipeline_;
    int opened_ = -1;
};

const QStringList h264 = {"-c:v", "libx264", "-g", "10"};

TEST(FrameExactReplay, StepsForwardByExactlyTheCount)
{
    test_support::TempDir folder;
    for (const GreyFile& file : {GreyFile{"mpeg4.avi", "25", {"-c:v", "mpeg4", "-q:v", "1", "-g", "10", "-bf", "2"}},
                                 GreyFile{"h264.avi", "25", h264}}) {
        SCOPED_TRACE(file.name.toStdString());
        Replay replay(make(folder, file));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        ASSERT_EQ(replay.frame(), 0);
        for (const int start : {0, 3, 40}) {
            ASSERT_TRUE(replay.pipeline().seek(start / 25.0));
            ASSERT_EQ(replay.frame(), start);
            EXPECT_TRUE(replay.pipeline().step(17));
            EXPECT_EQ(replay.frame(), start + 17);
            EXPECT_DOUBLE_EQ(replay.time(), (start + 17) / 25.0);
        }
    }
}

TEST(FrameExactReplay, SeeksInATransportStreamOfRawH264)
{
    test_support::TempDir folder;
    Replay replay(make(folder, GreyFile{"raw.ts", "25", h264 + QStringList{"-bf", "0"}, {"-r", "25"}}));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    for (const int frame : {50, 13, 74, 0, 31}) {
        EXPECT_TRUE(replay.pipeline().seek(frame / 25.0 + 0.01));
        EXPECT_EQ(replay.frame(), frame);
        EXPECT_DOUBLE_EQ(replay.time(), frame / 25.0);
    }
}

TEST(FrameExactReplay, SeeksAndStepsBackInAnIntraRefreshFile)
{
    test_support::TempDir folder;
    Replay replay(make(
        folder, GreyFile{"refresh.mp4", "25", {"-c:v", "libx264", "-g", "10", "-x264-params", "intra-refresh=1"}}));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    ASSERT_TRUE(replay.pipeline().seek(36 / 25.0));
    EXPECT_EQ(replay.frame(), 36);
    EXPECT_TRUE(replay.pipeline().seek(2.48));
    EXPECT_EQ(replay.frame(), 62);
    EXPECT_DOUBLE_EQ(replay.time(), 2.48);
    ASSERT_TRUE(replay.pipeline().seek(36 / 25.0));
    EXPECT_TRUE(replay.pipeline().step(-4));
    EXPECT_EQ(replay.frame(), 32);
    EXPECT_DOUBLE_EQ(replay.time(), 32 / 25.0);
}

TEST(FrameExactReplay, RandomSeeksAndStepsShowTheFrameOfTheirTime)
{
    test_support::TempDir folder;
    const QStringList b_pyramid = {"-c:v", "libx264",     "-g", "25",           "-bf",
                                   "3",    "-b_strategy", "0",  "-x264-params", "b-pyramid=normal"};
    const QStringList mpeg4 = {"-c:v", "mpeg4", "-q:v", "1", "-g", "12", "-bf", "2"};
    const std::vector<GreyFile> files = {
        {"pyramid.mp4", "25", b_pyramid},
        {"h264.mkv", "25", h264},
        {"mpeg4.mov", "25", mpeg4},
        {"mpeg4.avi", "25", mpeg4},
        {"h264.avi", "25", b_pyramid},
        {"raw.ts", "25", h264 + QStringList{"-bf", "0"}, {"-r", "25"}},
        {"h264.ts", "25", b_pyramid},
        {"refresh.mp4", "25", {"-c:v", "libx264", "-g", "10", "-x264-params", "intra-refresh=1"}},
        {"ntsc.mp4", "30000/1001", h264},
    };
    for (const GreyFile& file : files) {
        SCOPED_TRACE(file.name.toStdString());
        const QString path = make(folder, file);
        const int frames = test_videos::probe(path).section('\n', 0, 0).section(',', 1).toInt();
        ASSERT_GT(frames, 70);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const double rate = replay.pipeline().frames_per_second();
        ASSERT_NEAR(rate, file.rate == "25" ? 25.0 : 29.97, 0.01);

        std::mt19937 random(28);
        int expected = 0;
        std::vector<std::string> wrong;
        for (int operation = 0; operation < 40; ++operation) {
            std::string done;
            if (random() % 2 == 0) {
                // Anywhere in a frame's interval, and beyond the end, where the last frame stays.
                const double time = std::uniform_real_distribution<double>(0.0, frames / rate + 0.3)(random);
                replay.pipeline().seek(time);
                expected = std::min(int(std::floor(time * rate)), frames - 1);
                done = "seek to " + std::to_string(time);
            } else {
                const int count = std::uniform_int_distribution<int>(-30, 30)(random);
                replay.pipeline().step(count);
                expected = std::clamp(expected + count, 0, frames - 1);
                done = "step by " + std::to_string(count);
            }
            if (replay.frame() != expected || std::abs(replay.time() - expected / rate) > 1e-3) {
                wrong.push_back(done + " showed frame " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s, not " + std::to_string(expected));
                expected = replay.frame();
            }
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

} // namespace
