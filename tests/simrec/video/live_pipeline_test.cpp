#include "simrec/video/live_pipeline.h"
#include "simrec/video/test_videos.h"
#include "simrec/video/video_sources.h"
#include "support/gui.h"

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
    EXPECT_GE(delivered, 20);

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

} // namespace
