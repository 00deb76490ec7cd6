#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every operation of a pipeline that has no file open, never opened or failed to open one, does nothing and says so.
TEST(UnopenedPipeline, EveryOperationAnswersThatItDidNothing)
{
    const test_support::TempDir folder;
    const QString sound = folder.filePath("sound.avi");
    ASSERT_EQ(test_support::run_program("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=d=1", sound}).exit_code,
              0);
    const QString video = test_videos::make_grey_video(folder, "grey.avi", "mpeg4");
    const struct {
        const char* what;
        std::function<int(ZelReplayPipeline&)> open;
        int result;
        bool open_tried = true;
    } cases[] = {
        {"never opened", [](ZelReplayPipeline&) { return int(ZelReplayPipeline::unreadable); },
         ZelReplayPipeline::unreadable, false},
        {"a missing file", [&](ZelReplayPipeline& p) { return p.open(folder.filePath("missing.avi")); },
         ZelReplayPipeline::unreadable},
        {"a file without pictures", [&](ZelReplayPipeline& p) { return p.open(sound); }, ZelReplayPipeline::no_video},
    };
    for (const auto& tried : cases) {
        SCOPED_TRACE(tried.what);
        ZelVideoCounters counters;
        int shown = 0;
        ZelReplayPipeline pipeline(std::make_shared<test_videos::ManualClock>(), counters,
                                   [&](const QImage&, double) { ++shown; });
        EXPECT_EQ(tried.open(pipeline), tried.result);
        EXPECT_FALSE(pipeline.is_open());
        EXPECT_FALSE(pipeline.seek(1.0));
        for (const int count : {0, 1, -3, 1000})
            EXPECT_FALSE(pipeline.step(count)) << count;
        EXPECT_FALSE(pipeline.set_rate(2.0));
        EXPECT_DOUBLE_EQ(pipeline.rate(), 1.0);
        EXPECT_FALSE(pipeline.play());
        EXPECT_FALSE(pipeline.is_playing());
        EXPECT_FALSE(pipeline.pause());
        EXPECT_EQ(pipeline.position(), 0.0);
        EXPECT_EQ(pipeline.shown_place(), -1);
        EXPECT_EQ(shown, 0);
        // A pipeline tries one opening: another file needs another pipeline.
        if (tried.open_tried) {
            EXPECT_EQ(pipeline.open(video), ZelReplayPipeline::unreadable);
            EXPECT_FALSE(pipeline.seek(1.0));
        }
    }
    // One that opened opens nothing more, and goes on with its file.
    ZelVideoCounters counters;
    ZelReplayPipeline pipeline(std::make_shared<test_videos::ManualClock>(), counters, [](const QImage&, double) {});
    ASSERT_EQ(pipeline.open(video), ZelReplayPipeline::opened);
    EXPECT_EQ(pipeline.open(sound), ZelReplayPipeline::unreadable);
    EXPECT_TRUE(pipeline.is_open());
    EXPECT_TRUE(pipeline.seek(2.0));
    EXPECT_NEAR(pipeline.position(), 2.0, 1e-6);
}

// A pipe without a writer, a device or a name that only a protocol reads is no file to replay: the opening fails at
// once instead of waiting for a writer or reading for ever.
TEST(UnopenedPipeline, APipeADeviceOrAProtocolIsNoFileToReplay)
{
    const test_support::TempDir folder;
    const QString pipe = folder.filePath("pipe.avi");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::atomic<bool> done = false;
    // Where an opening waits for a writer, one comes after a while, so that the test fails rather than hangs.
    std::thread writer([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    });
    for (const QString& path : {pipe, QString("/dev/zero"), folder.path(), QString("pipe:0")}) {
        SCOPED_TRACE(path.toStdString());
        ZelVideoCounters counters;
        ZelReplayPipeline pipeline(std::make_shared<test_videos::ManualClock>(), counters,
                                   [](const QImage&, double) {});
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(pipeline.open(path), ZelReplayPipeline::unreadable);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
    done = true;
    writer.join();
}

} // namespace
