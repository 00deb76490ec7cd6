// Transport and program streams whose frames do not follow the rate that the demuxer states, and MPEG-2 whose pictures
// repeat a field: each frame is found by its own time, by seeks and by steps.

#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>

using test_videos::Replay;

namespace {

/// Frame n of the source has the grey level 2 (n mod 100).
const QString grey_source =
    R"(color=c=black:s=64x48:r=%1:d=%2,format=rgb24,geq=r=2*mod(N\,100):g=2*mod(N\,100):b=2*mod(N\,100))";

struct Made {
    QString name;
    QStringList options;
};

QStringList make(const test_support::TempDir& folder, const QString& source, const std::vector<Made>& files)
{
    QStringList arguments = {"-v", "error", "-y", "-f", "lavfi", "-i", source};
    QStringList paths;
    for (const Made& file : files) {
        paths.push_back(folder.filePath(file.name));
        arguments << "-map"
                  << "0:v" << file.options << "-pix_fmt"
                  << "yuv420p" << paths.back();
    }
    const auto encoded = test_support::run_program("ffmpeg", arguments);
    EXPECT_EQ(encoded.exit_code, 0) << encoded.errors.constData();
    return paths;
}

/// Plays the first frames, seeks into the middle of others and steps from them, backwards and further forwards than is
/// decoded frame by frame; collects where the frame shown is not the one at that time, or does not show its own time.
std::vector<std::string> wrong_landings(Replay& replay, int frames, const std::function<double(int)>& time_of)
{
    std::vector<std::string> wrong;
    const auto check = [&](const std::string& done, int expected) {
        if (replay.frame() != expected % 100 || std::abs(replay.time() - time_of(expected)) > 1e-3)
            wrong.push_back(done + ": frame " + std::to_string(replay.frame()) + " at " +
                            std::to_string(replay.time()) + " s, not " + std::to_string(expected % 100) + " at " +
                            std::to_string(time_of(expected)) + " s");
    };
    check("opening", 0);
    for (int frame = 1; frame < 40; ++frame) {
        replay.pipeline().step(1);
        check("playing", frame);
    }
    for (int frame = 7; frame < frames; frame += 23) {
        replay.pipeline().seek((time_of(frame) + time_of(frame + 1)) / 2);
        check("seek to " + std::to_string(frame), frame);
    }
    const std::vector<std::pair<int, int>> steps = {{40, -1}, {40, -3},  {13, -1},    {12, -1}, {1, -3},
                                                    {5, 251}, {30, 260}, {280, -260}, {2, 297}, {90, -25}};
    for (const auto& [from, count] : steps) {
        replay.pipeline().seek(time_of(from));
        const int expected = std::clamp(from + count, 0, frames - 1);
        replay.pipeline().step(count);
        check("step from " + std::to_string(from) + " by " + std::to_string(count), expected);
    }
    replay.pipeline().seek(time_of(30));
    for (int expected = 29; expected >= 20; --expected) {
        replay.pipeline().step(-1);
        check("step back to", expected);
    }
    return wrong;
}

} // namespace

// Frames of three lengths in turn, one, one and three periods of 1/25 s, so that they average 15 a second while the
// demuxer states 25; each begins a packet of the container: frame n stands at (n + 2 floor(n / 3)) / 25 s.
TEST(VariableRateReplay, TransportStreamsFindEachFrameByItsTime)
{
    test_support::TempDir folder;
    constexpr int frames = 300;
    const QStringList uneven = {"-vf", "setpts=(N+2*floor(N/3))/(25*TB)", "-fps_mode", "passthrough"};
    const QStringList h264 = uneven + QStringList{"-c:v", "libx264", "-g", "12"};
    const QStringList mpeg2 = uneven + QStringList{"-c:v", "mpeg2video", "-q:v", "1", "-g", "12"};
    const QStringList b_frames = {"-bf", "3", "-x264-params", "b-pyramid=normal"};
    const QStringList paths = make(folder, grey_source.arg(25).arg(frames / 25.0),
                                   {{"h264.ts", h264 + QStringList{"-bf", "0"}},
                                    {"h264-b.ts", h264 + b_frames},
                                    {"mpeg2.ts", mpeg2 + QStringList{"-bf", "2"}}});
    const auto time_of = [](int frame) { return (frame + 2 * (frame / 3)) / 25.0; };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const std::vector<std::string> wrong = wrong_landings(replay, frames, time_of);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}
