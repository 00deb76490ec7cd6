// A raw H.264 stream whose recording lost the IDR picture of a group: the pictures of the group before are all shown
// under their own times, whatever the decoder held of them for reordering, and those after keep theirs.

#include "simrec/video/test_videos.h"

#include <QFile>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using test_videos::Replay;

/// 100 frames of a raw stream, frame n of grey level 2n, with those encoder parameters.
QString make_raw_grey(const test_support::TempDir& folder, const QString& name, const QString& parameters)
{
    const QString path = folder.filePath(name);
    const auto made = test_support::run_program(
        "ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=4,format=rgb24,geq=r=2*N:g=2*N:b=2*N",
         "-c:v", "libx264", "-x264-params", parameters, "-pix_fmt", "yuv420p", path});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    return path;
}

/// Removes the slices of the IDR picture that the stream holds after `skipped` others.
void lose_idr_picture(const QString& path, int skipped)
{
    QByteArray content = test_support::read_file(path);
    const QByteArray start_code("\0\0\1", 3);
    std::vector<qsizetype> idr_slices;
    for (qsizetype at = content.indexOf(start_code); at >= 0; at = content.indexOf(start_code, at + 3)) {
        if ((content.at(at + 3) & 0x1f) == 5)
            idr_slices.push_back(at);
    }
    ASSERT_GT(idr_slices.size(), std::size_t(skipped));
    const qsizetype from = idr_slices[std::size_t(skipped)];
    const qsizetype to = content.indexOf(start_code, from + 3);
    content.remove(from, (to < 0 ? content.size() : to) - from);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

} // namespace

// Groups of a steady length with B-frames in a pyramid, whose decoder holds up to the last eight pictures of a group
// back: the IDR picture of the third group lost. Playing on, stepping back and seeking show every frame of the groups
// before and after it at its own time; a frame of the group that lost its IDR picture, where one is shown at all, is
// shown at its time too, and a seek to one that is not shows the last frame before it.
TEST(LostIdr, EveryFrameOfTheGroupBeforeIsShownAtItsTime)
{
    struct Case {
        const char* name;
        const char* parameters;
        int group;
    };
    test_support::TempDir folder;
    for (const Case& kind : {Case{"seven B-frames", "keyint=25:scenecut=0:bframes=7:b-adapt=0:b-pyramid=normal", 25},
                             Case{"three B-frames", "keyint=12:scenecut=0:bframes=3:b-adapt=0:b-pyramid=normal", 12},
                             Case{"two B-frames", "keyint=12:scenecut=0:bframes=2:b-adapt=0:b-pyramid=normal", 12}}) {
        SCOPED_TRACE(kind.name);
        const QString path = make_raw_grey(folder, QString("%1.h264").arg(kind.group), kind.parameters);
        lose_idr_picture(path, 2);
        ASSERT_FALSE(HasFailure());
        const int lost_from = 2 * kind.group;
        const int lost_to = 3 * kind.group;
        const auto lost = [&](int frame) { return frame >= lost_from && frame < lost_to; };
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        replay.pipeline().pause();
        std::vector<std::string> wrong;
        const auto at_its_time = [&](const char* done) {
            if (const std::string other = replay.shows_other_than(replay.frame(), 25.0); !other.empty())
                wrong.push_back(std::string(done) + " " + other);
        };
        std::set<int> shown{replay.frame()};
        while (replay.pipeline().step(1)) {
            at_its_time("playing");
            shown.insert(replay.frame());
        }
        for (int frame = 0; frame < 100; ++frame) {
            if (!lost(frame) && !shown.contains(frame))
                wrong.push_back("frame " + std::to_string(frame) + " not shown while playing");
        }
        std::set<int> shown_back{replay.frame()};
        while (replay.time() > 0 && replay.pipeline().step(-1)) {
            at_its_time("stepping back");
            shown_back.insert(replay.frame());
        }
        if (shown_back != shown)
            wrong.push_back("stepping back shows other frames than playing");
        for (int frame = 0; frame < 100; ++frame) {
            replay.pipeline().seek((frame + 0.5) / 25.0);
            const int expected = *std::prev(shown.upper_bound(frame));
            if (const std::string other = replay.shows_other_than(expected, 25.0); !other.empty())
                wrong.push_back("seek to " + std::to_string(frame) + " " + other);
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}
