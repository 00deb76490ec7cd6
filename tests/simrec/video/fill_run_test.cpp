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
// run is long. Playing, a step and a seek pass over it at once, and the frames after it show and keep their places.
TEST(RunOfFill, PlayingAndSteppingPassOverItAtOnce)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.ts", {"-c:v", "libx264"}));
    const qsizetype at = data.size() / 2 / 188 * 188;
    const qint64 run = qint64(1) << 30;
    const QString path = write_with_hole(folder.filePath("run.ts"), data, at, run);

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

    // Playing runs through to the last frame, and a pause asked for on the way runs at once.
    ASSERT_TRUE(pipeline.seek(4.0));
    pipeline.play();
    const auto started = std::chrono::steady_clock::now();
    while (pipeline.is_playing() && seconds_since(started) < 10.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(seconds_since(started), 3.0);
    EXPECT_EQ(shows(499), "");
    pipeline.pause();

    // A step across the run lands on the frame counted.
    ASSERT_TRUE(pipeline.seek(8.0));
    ASSERT_LT(pipeline.shown_place(), at);
    const auto stepped = std::chrono::steady_clock::now();
    ASSERT_TRUE(pipeline.step(100));
    EXPECT_LT(seconds_since(stepped), 3.0);
    EXPECT_GT(pipeline.shown_place(), at + run);
    EXPECT_EQ(shows(300), "");
    ASSERT_TRUE(pipeline.step(-1));
    EXPECT_EQ(shows(299), "");
    ASSERT_TRUE(pipeline.seek(17.0));
    EXPECT_EQ(shows(425), "");
}

// A pause asked for while playing reads through a run of fill: playing goes on through the run afterwards, each frame
// once and in its place, to the last frame, in every container, whether the pause ended that read or waited for it.
TEST(RunOfFill, PlayingGoesOnAfterAPauseWithinIt)
{
    const test_support::TempDir folder;
    for (const auto& [name, codec] : {std::pair{"data.ts", "libx264"},
                                      {"data.mkv", "libx264"},
                                      {"data.mpg", "mpeg2video"},
                                      {"data.h264", "libx264"}}) {
        SCOPED_TRACE(name);
        const QByteArray data = test_support::read_file(test_videos::make_grey_seconds(folder, name, {"-c:v", codec}));
        const qsizetype at = data.size() / 2 / 188 * 188;
        const QString path = write_with_hole(folder.filePath(QString("run.") + name), data, at, qint64(1) << 28);

        ZelVideoCounters counters;
        std::mutex mutex;
        std::vector<int> shown;
        ZelReplayPipeline pipeline(std::make_shared<FastClock>(), counters, [&](const QImage& image, double) {
            const std::scoped_lock lock(mutex);
            shown.push_back(test_videos::grey_frame(image));
        });
        ASSERT_EQ(pipeline.open(path), ZelReplayPipeline::opened);
        ASSERT_TRUE(pipeline.seek(4.0));
        {
            const std::scoped_lock lock(mutex);
            shown.clear();
        }
        pipeline.play();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pipeline.pause();
        pipeline.play();
        const auto started = std::chrono::steady_clock::now();
        while (pipeline.is_playing() && seconds_since(started) < 60.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_NEAR(pipeline.position(), 499 / rate, 1e-3);
        const std::scoped_lock lock(mutex);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 499 % 128);
        // Frames that the run took may be missing, but none comes twice or out of its order.
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const int ahead = (shown[i] - shown[i - 1] + 128) % 128;
            EXPECT_TRUE(ahead > 0 && ahead < 64) << "frame " << shown[i] << " after " << shown[i - 1];
        }
    }
}
