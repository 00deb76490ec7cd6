#include "simrec/video/live_pipeline.h"
#include "simrec/video/test_videos.h"
#include "simrec/video/video_sources.h"
#include "support/gui.h"

#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using test_support::wait_until;

namespace {

class LivePipeline : public testing::Test {
protected:
    LivePipeline() { prepare_video_libraries(); }

    /// A generated source that ends after a second, 25 pictures.
    static ZelVideoSource short_source() { return {"Short", "lavfi", "testsrc=size=64x48:rate=25:duration=1"}; }

    /// Lets the source's pictures come due until the thread ends.
    bool runs_to_the_end()
    {
        clock->advance(5.0);
        return wait_until([&] { return !pipeline.is_running(); });
    }

    bool is_whole_with(const QString& file, int frames) const
    {
        return test_videos::probe(file) == QString("mjpeg,%1").arg(frames) &&
               test_support::read_file(file).contains("idx1");
    }

    test_support::TempDir folder;
    std::shared_ptr<test_videos::ManualClock> clock = std::make_shared<test_videos::ManualClock>();
    ZelVideoCounters counters;
    ZelLivePipeline pipeline{clock, counters, {}};
};

TEST_F(LivePipeline, ASourceThatEndsSaysWhyKeepsItsRecordingWholeAndStartsAgain)
{
    const QString file = folder.filePath("capture.avi");
    ASSERT_EQ(pipeline.open(short_source(), ZelLivePipeline::Kind::capture, file, "mjpeg"), ZelLivePipeline::done);
    ASSERT_EQ(pipeline.start(), ZelLivePipeline::done);
    clock->advance(0.5);
    ASSERT_TRUE(wait_until([&] { return counters.frames >= 10; }));
    EXPECT_TRUE(pipeline.is_running());
    EXPECT_EQ(pipeline.source_end(), "");

    ASSERT_TRUE(runs_to_the_end());
    EXPECT_EQ(pipeline.source_end(), "End of file");
    const int delivered = counters.frames;
    const double last_time = counters.media_time;
    // Every picture of the second, the first too, here and after the source is opened anew.
    EXPECT_EQ(delivered, 25);

    // Started again without a stop, as after a pause, the source is opened anew and the recording goes on after its
    // last picture.
    ASSERT_EQ(pipeline.start(), ZelLivePipeline::done);
    EXPECT_EQ(pipeline.source_end(), "");
    ASSERT_TRUE(runs_to_the_end());
    EXPECT_EQ(counters.frames, 2 * delivered);
    EXPECT_NEAR(counters.media_time, 2 * last_time + 0.04, 1e-6);
    EXPECT_EQ(pipeline.stop(), ZelLivePipeline::done);
    EXPECT_EQ(pipeline.source_end(), "End of file");
    EXPECT_TRUE(is_whole_with(file, 2 * delivered)) << test_videos::probe(file).toStdString();

    // After the stop, a start records a new file.
    counters.clear();
    ASSERT_EQ(pipeline.start(), ZelLivePipeline::done);
    ASSERT_TRUE(runs_to_the_end());
    EXPECT_EQ(pipeline.stop(), ZelLivePipeline::done);
    EXPECT_EQ(counters.frames, delivered);
    EXPECT_TRUE(is_whole_with(file, delivered)) << test_videos::probe(file).toStdString();
}

TEST_F(LivePipeline, AStopIsNoEndOfTheSource)
{
    ASSERT_EQ(pipeline.open(short_source(), ZelLivePipeline::Kind::grabber), ZelLivePipeline::done);
    ASSERT_EQ(pipeline.start(), ZelLivePipeline::done);
    clock->advance(0.2);
    ASSERT_TRUE(wait_until([&] { return counters.frames >= 4; }));
    EXPECT_EQ(pipeline.stop(), ZelLivePipeline::done);
    EXPECT_FALSE(pipeline.is_running());
    EXPECT_EQ(pipeline.source_end(), "");
}

// A source that is there but gives no picture, as a camera that hangs, fails to open once the wait for its first
// pictures is over, rather than holding the thread that opens it for ever. Here it is a peer that takes the connection
// and sends nothing.
TEST_F(LivePipeline, ASourceThatGivesNoPictureFailsToOpen)
{
    // The connection waits in the listening socket's queue, never taken.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(silent, 1), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const ZelVideoSource source{"Silent", "mjpeg", QString("tcp://127.0.0.1:%1").arg(ntohs(address.sin_port))};
    std::atomic<bool> opened = false;
    std::thread time_passes([&] {
        while (!opened) {
            clock->advance(1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int result = pipeline.open(source, ZelLivePipeline::Kind::preview);
    opened = true;
    time_passes.join();
    close(silent);
    EXPECT_EQ(result, ZelLivePipeline::failed);
    EXPECT_FALSE(pipeline.is_running());
}

// A generated source makes its first picture as its opening looks at it, and a decoder of B-frames holds a picture
// back until the source ends: both belong to the recording, which then has every picture in order.
TEST(LivePipelinePictures, RecordsEveryPictureOfTheSourceFromItsFirstToItsLast)
{
    prepare_video_libraries();
    test_support::TempDir folder;
    struct Case {
        const char* name;
        ZelVideoSource source;
    };
    const QString held_back = test_videos::make_grey_video(folder, "held_back.mkv", "mpeg4", {"-bf", "2"});
    // The filter graph makes the pictures from a file, read as it goes: the filter that paints each grey level itself
    // shares its work among threads of its own, whose locks the thread checker cannot follow.
    const QString grey = test_videos::make_grey_video(folder, "grey.mkv", "ffv1");
    const Case cases[] = {
        {"generated", {"Grey", "lavfi", "movie=" + grey}},
        {"B-frames", {"File", "matroska", held_back}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto clock = std::make_shared<test_videos::ManualClock>();
        ZelVideoCounters counters;
        std::mutex mutex;
        std::vector<int> shown;
        ZelLivePipeline pipeline(clock, counters, [&](const QImage& frame, double) {
            const std::scoped_lock lock(mutex);
            shown.push_back(test_videos::grey_frame(frame));
        });
        const QString file = folder.filePath(QString("%1.avi").arg(each.name));
        ASSERT_EQ(pipeline.open(each.source, ZelLivePipeline::Kind::capture, file, "mjpeg"), ZelLivePipeline::done);
        ASSERT_EQ(pipeline.start(), ZelLivePipeline::done);
        clock->advance(5.0);
        ASSERT_TRUE(wait_until([&] { return !pipeline.is_running(); }));
        EXPECT_EQ(pipeline.source_end(), "End of file");
        EXPECT_EQ(pipeline.stop(), ZelLivePipeline::done);

        std::vector<int> every(100);
        std::iota(every.begin(), every.end(), 0);
        const std::scoped_lock lock(mutex);
        EXPECT_EQ(shown, every);
        EXPECT_EQ(counters.frames, 100);
        EXPECT_EQ(counters.dropped, 0);
        EXPECT_EQ(test_videos::probe(file), "mjpeg,100");
    }
}

} // namespace
