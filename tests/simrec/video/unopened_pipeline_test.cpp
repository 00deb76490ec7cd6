#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <functional>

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

} // namespace
