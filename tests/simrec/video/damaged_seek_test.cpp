// Seeks among frames that do not decode in files with B-frames, where the decoder holds the last pictures before such
// a run back until the first frame after it decodes, or until it is emptied.

#include "test_videos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

/// For each frame of a file's video in the order shown, its place in decoding order, as ffprobe tells them.
std::vector<int> decoding_places(const QString& path)
{
    const auto probe = [&](const char* entries) {
        const auto result = test_support::run_program(
            "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", entries, "-of", "csv=p=0", path});
        return QString::fromUtf8(result.output).split('\n', Qt::SkipEmptyParts);
    };
    std::map<QString, int> packet_at;
    for (const QString& position : probe("packet=pos"))
        packet_at.emplace(position.trimmed(), int(packet_at.size()));
    std::vector<int> places;
    for (const QString& position : probe("frame=pkt_pos"))
        places.push_back(packet_at.contains(position.trimmed()) ? packet_at.at(position.trimmed()) : -1);
    return places;
}

// The packets from `first` up to a key frame, in decoding order, do not decode; with B-frames, those shown
// just before the run may be decoded before it or within it. Seeks before the run, on its edges, inside it both far
// from its end and within the packets that a seek reads on past its target, and just after it show the last frame at
// or before the target that decodes, under its own time, and a step goes on from there.
TEST(DamagedSeek, ShowsTheLastFrameThatDecodesUnderItsOwnTime)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QStringList encoder;
        int first;
        int end = 200; ///< a key frame
    };
    const auto options = [](const char* line) { return QString(line).split(' '); };
    const QStringList h264 = options("-c:v libx264 -bf 2 -x264-params scenecut=0:b-pyramid=none:repeat-headers=1");
    const QStringList pyramid = options("-c:v libx264 -bf 3 -x264-params scenecut=0:b-pyramid=normal:repeat-headers=1");
    const QStringList mpeg4 = options("-c:v mpeg4 -bf 2 -flags +cgop -sc_threshold 1000000000");
    // The runs that begin at 58 take the B-frames shown before the last anchor picture decoded before them.
    const Case cases[] = {
        {"h264.avi", h264, 60},
        {"h264-b.avi", h264, 58},
        {"pyramid.avi", pyramid, 60},
        {"mpeg4.avi", mpeg4, 60},
        {"mpeg4-b.avi", mpeg4, 58},
        // Begins with the second B-frame decoded after the first P-frame of a group whose key frame has none after it.
        {"h264-p.avi", h264, 63, 70},
        {"mpeg4-p.avi", mpeg4, 63, 70},
        // As many B-frames as the encoder chose, not as after the P-frames before.
        {"pyramid-p.avi", pyramid, 63, 70},
        // Shorter than a decoder holds frames back, so that a seek reads on through it.
        {"short.avi", h264, 60, 70},
    };
    for (const Case& video : cases) {
        SCOPED_TRACE(video.name);
        const QString path = test_videos::make_grey_seconds(folder, video.name, video.encoder);
        const std::vector<int> places = decoding_places(path);
        ASSERT_EQ(places.size(), 500u);
        test_videos::blank_avi_frames(path, video.first, video.end);
        std::set<int> decodes;
        for (int frame = 0; frame < int(places.size()); ++frame) {
            if (places[frame] < video.first || places[frame] >= video.end)
                decodes.insert(frame);
        }
        ASSERT_TRUE(decodes.contains(video.end));
        const int last_before = *std::prev(decodes.lower_bound(video.end));
        test_videos::Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& done, int expected) {
            // The grey level counts again from 0 after 128 frames; the time does not.
            if (replay.frame() != expected % 128 || std::abs(replay.time() * 25 - expected) > 1e-3)
                wrong.push_back(done + ": frame " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s, not " + std::to_string(expected));
        };
        const double frame_time = 1 / 25.0;
        for (const double target :
             {2.0, 2.24, 2.28, 2.32, 2.36, 2.4, 2.6, 2.76, 2.8, 4.4, 6.0, 7.5, 7.96, 8.0, 8.04, 6.0, 2.32}) {
            const std::string seek = "seek to " + std::to_string(target);
            replay.pipeline().seek(target);
            const int expected = *std::prev(decodes.upper_bound(int(target / frame_time + 1e-6)));
            check(seek, expected);
            replay.pipeline().step(1);
            check(seek + ", then a step", *decodes.upper_bound(expected));
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front()
                                   << "; the last frame before "
                                   << "the run is " << last_before;
    }
}

} // namespace
