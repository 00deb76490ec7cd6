#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr double rate = 25.0;

/// Runs a hundred times as fast as the machine's, so that playing comes to the end of a file at once.
class FastClock final : public ZelVideoClock {
public:
    double now() const override
    {
        return 100.0 * std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    std::chrono::nanoseconds wait_for(double seconds) const override
    {
        return std::chrono::nanoseconds(int64_t(seconds * 1e7));
    }
};

/// Writes `data` with a stretch of `length` zero bytes at `at` that the file system keeps as a hole.
QString write_with_hole(const QString& path, const QByteArray& data, qsizetype at, qint64 length)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data.left(at));
    file.seek(at + length);
    file.write(data.mid(at));
    return path;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The demuxer of a transport stream looks for the next packet through a run of fill byte by byte, for seconds where the
// run is long. A pause asked for while playing passes over it runs at once; a step after it goes on through the run to
// the next frame, and the frames after the run keep their places for seeks.
TEST(RunOfFill, PauseWhilePlayingThroughItRunsAtOnce)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.ts", {"-c:v", "libx264"}));
    const qsizetype at = data.size() / 2 / 188 * 188;
    const QString path = write_with_hole(folder.filePath("run.ts"), data, at, qint64(1) << 30);

    ZelVideoCounters counters;
    std::mutex mutex;
    int shown = -1;
    ZelReplayPipeline pipeline(std::make_shared<FastClock>(), counters, [&](const QImage& image, double) {
        const std::scoped_lock lock(mutex);
        shown = test_videos::grey_frame(image);
    });
    ASSERT_EQ(pipeline.open(path), ZelReplayPipeline::opened);
    const auto shows = [&](int frame) {
        const std::scoped_lock lock(mutex);
        if (shown == frame % 128 && std::abs(pipeline.position() * rate - frame) <= 1e-3)
            return std::string();
        return "frame " + std::to_string(shown) + " at " + std::to_string(pipeline.position()) + " s, not " +
               std::to_string(frame);
    };
    ASSERT_TRUE(pipeline.seek(4.0));
    pipeline.play();
    // Playing comes to the run within a few frames' decoding, and passes over it for seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto asked = std::chrono::steady_clock::now();
    pipeline.pause();
    EXPECT_LT(seconds_since(asked), 1.0);
    const double before = pipeline.position();
    EXPECT_GT(before, 4.0);
    EXPECT_LT(before, 15.0);

    // Stepping goes on from where playing stood.
    const int last = int(std::lround(before * rate));
    EXPECT_EQ(shows(last), "");
    ASSERT_TRUE(pipeline.step(1));
    EXPECT_EQ(shows(last + 1), "");
    ASSERT_TRUE(pipeline.seek(17.0));
    EXPECT_EQ(shows(425), "");
    ASSERT_TRUE(pipeline.step(-1));
    EXPECT_EQ(shows(424), "");
}
