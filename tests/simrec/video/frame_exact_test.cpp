#include "simrec/video/key_frame_index.h"
#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <random>

using test_videos::grey_frame;
using test_videos::Replay;

namespace {

constexpr double seconds = 3.0;

/// A file of grey frames, frame n at the grey level 2 (n mod 100), for three seconds unless made longer, 64 × 48.
struct GreyFile {
    QString name;
    bool ntsc = false;      ///< 29.97 frames a second, not 25
    QStringList options;    ///< of the encoder
    QStringList remux = {}; ///< when set, the encoder writes raw H.264, which ffmpeg copies into the file with these
};

/// Encodes all files in one run of ffmpeg.
QStringList make(const test_support::TempDir& folder, const std::vector<GreyFile>& files, double length = seconds)
{
    const auto source = [length](const char* rate) {
        return QString(
                   R"(color=c=black:s=64x48:r=%1:d=%2,format=rgb24,geq=r=2*mod(N\,100):g=2*mod(N\,100):b=2*mod(N\,100))")
            .arg(rate)
            .arg(length);
    };
    QStringList arguments = {
        "-v", "error", "-y", "-f", "lavfi", "-i", source("25"), "-f", "lavfi", "-i", source("30000/1001")};
    QStringList paths;
    for (const GreyFile& file : files) {
        paths.push_back(folder.filePath(file.name));
        arguments << "-map" << (file.ntsc ? "1:v" : "0:v") << file.options << "-pix_fmt"
                  << "yuv420p" << (file.remux.isEmpty() ? paths.back() : paths.back() + ".h264");
    }
    const auto encoded = test_support::run_program("ffmpeg", arguments);
    EXPECT_EQ(encoded.exit_code, 0) << encoded.errors.constData();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].remux.isEmpty())
            continue;
        const auto copied = test_support::run_program(
            "ffmpeg", QStringList{"-v", "error", "-y"} + files[i].remux +
                          QStringList{"-i", paths[int(i)] + ".h264", "-c", "copy", paths[int(i)]});
        EXPECT_EQ(copied.exit_code, 0) << copied.errors.constData();
    }
    return paths;
}

QString make(const test_support::TempDir& folder, const GreyFile& file)
{
    return make(folder, std::vector{file}).front();
}

/// Takes the stamps out of the video packets of an MPEG-1 system stream but every `kept`-th packet with stamps,
/// as a multiplexer that stamps only now and then writes it. The headers keep their lengths.
void thin_out_stamps(const QString& from, const QString& to, int kept)
{
    QFile in(from);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray data = in.readAll();
    const auto byte = [&](int at) { return at < data.size() ? uint8_t(data[at]) : uint8_t(0); };
    int stamped = 0;
    for (int at = 0; at + 6 <= data.size();) {
        if (byte(at) != 0 || byte(at + 1) != 0 || byte(at + 2) != 1) {
            ++at;
            continue;
        }
        const uint8_t id = byte(at + 3);
        if (id == 0xba) {
            at += 12;
        } else if (id < 0xbb) {
            at += 4;
        } else {
            if (id == 0xe0) {
                int field = at + 6;
                while (byte(field) == 0xff)
                    ++field;
                const int buffer = (byte(field) & 0xc0) == 0x40 ? 2 : 0;
                const int length = (byte(field + buffer) & 0xf0) == 0x20   ? 5
                                   : (byte(field + buffer) & 0xf0) == 0x30 ? 10
                                                                           : 0;
                if (length > 0 && stamped++ % kept != 0) {
                    // Stuffing for the stamps, before the buffer size, then the mark of a packet without stamps.
                    const QByteArray buffer_size = data.mid(field, buffer);
                    data.replace(field, buffer + length, QByteArray(length - 1, char(0xff)) + buffer_size + char(0x0f));
                }
            }
            at += 6 + (byte(at + 4) << 8 | byte(at + 5));
        }
    }
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
}

const QStringList h264 = {"-c:v", "libx264", "-g", "10"};

TEST(FrameExactReplay, StepsForwardByExactlyTheCount)
{
    test_support::TempDir folder;
    for (const QString& path :
         make(folder, {{"mpeg4.avi", false, {"-c:v", "mpeg4", "-q:v", "1", "-g", "10", "-bf", "2"}},
                       {"h264.avi", false, h264}})) {
        SCOPED_TRACE(path.toStdString());
        Replay replay(path);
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
    Replay replay(make(folder, GreyFile{"raw.ts", false, h264 + QStringList{"-bf", "0"}, {"-r", "25"}}));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    // Each frame twice, from another and from within its own time.
    for (const int frame : {50, 13, 74, 0, 31}) {
        for (const double within : {0.01, 0.03}) {
            EXPECT_TRUE(replay.pipeline().seek(frame / 25.0 + within));
            EXPECT_EQ(replay.frame(), frame) << within;
            EXPECT_DOUBLE_EQ(replay.time(), frame / 25.0);
        }
    }
}

TEST(FrameExactReplay, SeeksAndStepsBackInAnIntraRefreshFile)
{
    test_support::TempDir folder;
    Replay replay(make(
        folder, GreyFile{"refresh.mp4", false, {"-c:v", "libx264", "-g", "10", "-x264-params", "intra-refresh=1"}}));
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

TEST(FrameExactReplay, FilesWithoutStampsOrWithAGapSeekByWhatTheyHold)
{
    test_support::TempDir folder;
    // Five seconds more between frames 39 and 40.
    const QString gap = R"(setts=ts=if(gte(N\,40)\,TS+5*12800\,TS))";
    const QStringList paths =
        make(folder, {{"raw.h264", false, h264}, {"gap.mp4", false, h264 + QStringList{"-bf", "0", "-bsf:v", gap}}});
    {
        // Without any stamp or index, frames are counted from the start.
        Replay replay(paths[0]);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        EXPECT_TRUE(replay.pipeline().seek(2.0));
        EXPECT_EQ(replay.frame(), 50);
        EXPECT_DOUBLE_EQ(replay.time(), 2.0);
        EXPECT_TRUE(replay.pipeline().step(-7));
        EXPECT_EQ(replay.frame(), 43);
        EXPECT_DOUBLE_EQ(replay.time(), 43 / 25.0);
        EXPECT_TRUE(replay.pipeline().seek(30.0));
        EXPECT_EQ(replay.frame(), 74);
    }
    Replay replay(paths[1]);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    // In the gap the frame before it stays; after it each frame has its own time.
    EXPECT_TRUE(replay.pipeline().seek(3.0));
    EXPECT_EQ(replay.frame(), 39);
    EXPECT_DOUBLE_EQ(replay.time(), 39 / 25.0);
    EXPECT_TRUE(replay.pipeline().step(1));
    EXPECT_EQ(replay.frame(), 40);
    EXPECT_DOUBLE_EQ(replay.time(), 6.6);
    EXPECT_TRUE(replay.pipeline().seek(7.0));
    EXPECT_EQ(replay.frame(), 50);
    EXPECT_DOUBLE_EQ(replay.time(), 7.0);
    EXPECT_TRUE(replay.pipeline().step(-2));
    EXPECT_EQ(replay.frame(), 48);
    EXPECT_DOUBLE_EQ(replay.time(), 6.92);
}

TEST(FrameExactReplay, RandomSeeksAndStepsShowTheFrameOfTheirTime)
{
    test_support::TempDir folder;
    const QStringList b_pyramid = {"-c:v", "libx264",     "-g", "25",           "-bf",
                                   "3",    "-b_strategy", "0",  "-x264-params", "b-pyramid=normal"};
    const QStringList mpeg4 = {"-c:v", "mpeg4", "-q:v", "1", "-g", "12", "-bf", "2"};
    const QStringList open_gop = {"-c:v", "libx264", "-g", "25", "-bf", "3", "-x264-params", "open-gop=1"};
    const std::vector<GreyFile> files = {
        {"pyramid.mp4", false, b_pyramid},
        {"pyramid.nut", false, b_pyramid},
        // Where B-frames follow the first MPEG-4 picture, its packet has no decoding stamp, and the demuxer tells no
        // start.
        {"mpeg4.nut", false, mpeg4},
        {"h264.mkv", false, h264},
        {"mpeg4.mov", false, mpeg4},
        {"mpeg4.avi", false, mpeg4},
        {"h264.avi", false, b_pyramid},
        {"raw.ts", false, h264 + QStringList{"-bf", "0"}, {"-r", "25"}},
        {"h264.ts", false, b_pyramid},
        {"mpeg2.mpg", false, {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}},
        {"h264.mpg", false, b_pyramid},
        // The index that ffmpeg writes gives every H.264 picture the temporal offset 0, and so its decoding time as
        // its presentation stamp; other writers fill the offsets in, and the demuxer moves the decoding stamps back.
        {"pyramid.mxf", false, b_pyramid},
        {"offsets.mxf", false, b_pyramid},
        // Only the first picture is an IDR one: a seek lands on an I picture after which B-frames shown before it
        // follow.
        {"open.mxf", false, open_gop},
        {"open-offsets.mxf", false, open_gop},
        // With one B-frame between anchors, the demuxer makes up decoding stamps unlike the presentation ones.
        {"open-one-b.mxf", false, {"-c:v", "libx264", "-g", "25", "-bf", "1", "-x264-params", "open-gop=1"}},
        // Raw streams: frames are counted, from the IDR pictures that the scan finds; an open group's key frames
        // are none.
        {"pyramid.h264", false, b_pyramid},
        {"open.h264", false, open_gop},
        {"refresh.mp4", false, {"-c:v", "libx264", "-g", "10", "-x264-params", "intra-refresh=1"}},
        {"ntsc.mp4", true, h264},
        // Its last frame is a key frame, stored before the B-frame shown ahead of it.
        {"ntsc.avi", true, {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-bf", "2"}},
    };
    const QStringList paths = make(folder, files);
    test_videos::write_mxf_temporal_offsets(folder.filePath("offsets.mxf"));
    test_videos::write_mxf_temporal_offsets(folder.filePath("open-offsets.mxf"));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name.toStdString());
        Replay replay(paths[int(i)]);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const double rate = files[i].ntsc ? 30000.0 / 1001 : 25.0;
        ASSERT_NEAR(replay.pipeline().frames_per_second(), rate, 1e-6);
        const int frames = int(std::ceil(seconds * rate));

        // The last frame, from the start.
        EXPECT_TRUE(replay.pipeline().seek(frames / rate + 0.1));
        EXPECT_EQ(replay.frame(), frames - 1);
        EXPECT_NEAR(replay.time(), (frames - 1) / rate, 1e-3);

        std::mt19937 random(28);
        int expected = frames - 1;
        std::vector<std::string> wrong;
        for (int operation = 0; operation < 45; ++operation) {
            std::string done;
            const unsigned kind = random() % 3;
            if (kind < 2) {
                // Anywhere in a frame's interval, and beyond the end, where the last frame stays; or within the
                // interval of the frame shown.
                const double time = kind == 0
                                        ? std::uniform_real_distribution<double>(0.0, frames / rate + 0.3)(random)
                                        : (expected + std::uniform_real_distribution<double>(0.0, 0.99)(random)) / rate;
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

// Frames of three lengths in turn, one frame period, one and three: frame n stands at (n + 2 floor(n / 3)) / 25 s.
TEST(FrameExactReplay, StepsThatSeekCountTheFramesOfAVariableRate)
{
    test_support::TempDir folder;
    const QStringList variable = {"-vf", "setpts=(N+2*floor(N/3))/(25*TB)", "-fps_mode", "passthrough"};
    const QStringList pyramid = {"-c:v", "libx264", "-g", "12", "-bf", "3", "-x264-params", "b-pyramid=normal"};
    const auto time_of = [](int frame) { return (frame + 2 * (frame / 3)) / 25.0; };
    constexpr int frames = 300;
    for (const QString& path : make(
             folder, {{"vfr.mkv", false, variable + pyramid}, {"vfr.mp4", false, variable + pyramid}}, frames / 25.0)) {
        SCOPED_TRACE(path.toStdString());
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        // From, count: back by one and three, across a key frame (one every 12 frames), beyond the start, forward
        // further than is decoded frame by frame, beyond the end, and back over many key frames.
        const std::vector<std::pair<int, int>> steps = {{40, -1}, {40, -3}, {13, -1},   {12, -1},    {37, -3}, {1, -3},
                                                        {0, -1},  {5, 251}, {200, 251}, {280, -260}, {2, 297}};
        for (const auto& [from, count] : steps) {
            SCOPED_TRACE(testing::Message() << from << " by " << count);
            ASSERT_TRUE(replay.pipeline().seek(time_of(from)));
            ASSERT_EQ(replay.frame(), from % 100);
            const int expected = std::clamp(from + count, 0, frames - 1);
            EXPECT_TRUE(replay.pipeline().step(count));
            EXPECT_EQ(replay.frame(), expected % 100);
            EXPECT_NEAR(replay.time(), time_of(expected), 1e-6);
        }
        // Steps one after another, as a user steps back through the frames.
        ASSERT_TRUE(replay.pipeline().seek(time_of(30)));
        for (int expected = 29; expected >= 20; --expected) {
            EXPECT_TRUE(replay.pipeline().step(-1));
            EXPECT_EQ(replay.frame(), expected % 100);
        }
    }
}

TEST(FrameExactReplay, ARawStreamThatBeginsWithinAGroupSeeksToTheFramesItPlays)
{
    // Recorded from the middle of a stream: its first pictures refer to ones before the file, and the decoder gives
    // none of them. A seek shows at each time the frame that playing from the start shows there.
    test_support::TempDir folder;
    const QString whole = make(
        folder, GreyFile{"whole.h264", false, {"-c:v", "libx264", "-g", "25", "-x264-params", "repeat-headers=1"}});
    const auto probed =
        test_support::run_program("ffprobe", {"-v", "quiet", "-show_entries", "packet=pos", "-of", "csv=p=0", whole});
    const QStringList positions = QString::fromUtf8(probed.output).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(positions.size(), 7);
    Replay replay(folder.write("within.h264", test_support::read_file(whole).mid(positions[7].toInt())));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<int> played = {replay.frame()};
    while (replay.pipeline().step(1) && replay.frame() != played.back())
        played.push_back(replay.frame());
    const double last = replay.time();
    // Guessed from the part the demuxer reads first, as the stream's first headers do not come first.
    const double rate = replay.pipeline().frames_per_second();
    ASSERT_GT(played.size(), 40U);
    EXPECT_NEAR(last, double(played.size() - 1) / rate, 1e-6);

    EXPECT_TRUE(replay.pipeline().seek(10.0));
    EXPECT_EQ(replay.frame(), played.back());
    EXPECT_DOUBLE_EQ(replay.time(), last);
    for (const std::size_t frame : {played.size() - 2, std::size_t(30), played.size() / 2, std::size_t(1)}) {
        EXPECT_TRUE(replay.pipeline().seek((double(frame) + 0.5) / rate));
        EXPECT_EQ(replay.frame(), played[frame]) << frame;
        EXPECT_NEAR(replay.time(), double(frame) / rate, 1e-6);
    }
}

TEST(FrameExactReplay, ARawStreamThatLostAPictureShowsEachOtherFrameAtItsOwnTime)
{
    // The units of a picture that no other refers to are cut out of the first of three groups: the frame before it
    // stays for its time, and every frame after it, in its group and the others, keeps its own.
    test_support::TempDir folder;
    const QString whole = make(
        folder, GreyFile{"whole.h264",
                         false,
                         {"-c:v", "libx264", "-g", "25", "-bf", "3", "-x264-params", "b-pyramid=normal:scenecut=0"}});
    QByteArray content = test_support::read_file(whole);
    std::vector<qsizetype> slices;
    std::size_t lost = 0;
    for (qsizetype at = content.indexOf(QByteArray("\0\0\1", 3)); at >= 0;
         at = content.indexOf(QByteArray("\0\0\1", 3), at + 3)) {
        if (const uint8_t header = uint8_t(content.at(at + 3)); (header & 0x1f) == 1 || (header & 0x1f) == 5) {
            if (lost == 0 && (header >> 5) == 0 && slices.size() > 12)
                lost = slices.size();
            slices.push_back(at);
        }
    }
    ASSERT_GT(lost, 0u);
    ASSERT_LT(lost + 1, slices.size());
    const int64_t place =
        *ZelKeyFrameIndex(whole, 0, 0, ZelKeyFrameIndex::Order::frame_count).await_place(int64_t(lost));
    ASSERT_LT(place, 24);
    content.remove(slices[lost], slices[lost + 1] - slices[lost]);

    Replay replay(folder.write("lost.h264", content));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<int> played = {replay.frame()};
    while (replay.pipeline().step(1) && replay.frame() != played.back()) {
        played.push_back(replay.frame());
        EXPECT_DOUBLE_EQ(replay.time(), played.back() / 25.0);
    }
    std::vector<int> expected(75);
    std::iota(expected.begin(), expected.end(), 0);
    expected.erase(expected.begin() + place);
    EXPECT_EQ(played, expected);

    EXPECT_TRUE(replay.pipeline().seek(double(place) / 25.0));
    EXPECT_EQ(replay.frame(), place - 1);
    EXPECT_DOUBLE_EQ(replay.time(), double(place - 1) / 25.0);
    EXPECT_TRUE(replay.pipeline().step(1));
    EXPECT_EQ(replay.frame(), place + 1);
    for (const int frame : {60, 30, int(place) + 2, 74}) {
        EXPECT_TRUE(replay.pipeline().seek(frame / 25.0));
        EXPECT_EQ(replay.frame(), frame);
        EXPECT_DOUBLE_EQ(replay.time(), frame / 25.0);
    }
}

TEST(FrameExactReplay, ReachesTheLastFramesOfAnOpenGroupAtTheEnd)
{
    // The last group begins with a key frame that is no IDR picture; the decoder loses the frame after it when it
    // begins there, at the end of the file.
    test_support::TempDir folder;
    const QStringList open_gop = {"-c:v", "libx264", "-g", "25", "-bf", "3", "-x264-params", "open-gop=1"};
    for (const QString& path : make(folder, {{"open.avi", false, open_gop}, {"open.mkv", false, open_gop}})) {
        SCOPED_TRACE(path.toStdString());
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        for (const double time : {74 / 25.0, 10.0}) {
            EXPECT_TRUE(replay.pipeline().seek(time));
            EXPECT_EQ(replay.frame(), 74) << time;
            EXPECT_DOUBLE_EQ(replay.time(), 74 / 25.0);
        }
        EXPECT_TRUE(replay.pipeline().seek(73 / 25.0));
        EXPECT_EQ(replay.frame(), 73);
        EXPECT_TRUE(replay.pipeline().step(1));
        EXPECT_EQ(replay.frame(), 74);
        EXPECT_TRUE(replay.pipeline().step(-3));
        EXPECT_EQ(replay.frame(), 71);
    }
}

TEST(FrameExactReplay, ProgramStreamsSeekAndStepToTheFrameOfTheirTime)
{
    // Small frames, many to a pack of the file, which begins anywhere in one: in its slices, in the headers before its
    // picture, or just before them.
    test_support::TempDir folder;
    const QStringList b_pyramid = {"-c:v", "libx264",     "-g", "25",           "-bf",
                                   "3",    "-b_strategy", "0",  "-x264-params", "b-pyramid=normal"};
    const QStringList mpeg2 = {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"};
    // Without B-frames, every picture is shown a frame after it is decoded, and the stamps of a pack may be given to
    // the frame before the first that begins in it.
    const QStringList no_b_frames = {"-g", "12", "-bf", "0"};
    // Groups open to the one before, whose key frames are no IDR pictures: a seek lands on one and places the
    // pictures after it from the stamps that some of them carry.
    const QStringList open_gop = {"-c:v", "libx264", "-g", "25", "-bf", "3", "-x264-params", "open-gop=1"};
    const QStringList paths =
        make(folder,
             {{"mpeg2.mpg", false, mpeg2},
              {"h264.mpg", false, b_pyramid},
              {"mpeg1.mpg", false, QStringList{"-c:v", "mpeg1video", "-q:v", "2", "-g", "12", "-bf", "2"}},
              {"mpeg1-i-p.mpg", false, QStringList{"-c:v", "mpeg1video", "-q:v", "2"} + no_b_frames},
              {"mpeg2-i-p.mpg", false, QStringList{"-c:v", "mpeg2video", "-q:v", "2"} + no_b_frames},
              {"h264-i-p.mpg", false, QStringList{"-c:v", "libx264"} + no_b_frames},
              {"h264-open.mpg", false, open_gop}},
             60.0);
    // Frames of a pack or more, whose first one the demuxer's first seek to the start passes: the grey level
    // 20 + 2 (n mod 100) under a fine pattern that averages out.
    const QString level = R"(20+2*mod(N\,100)+if(mod(X+Y+N\,2)\,6\,-6)+if(mod(floor(X/3)+floor(Y/5)\,3)\,2\,-4))";
    const QString busy = folder.filePath("busy.mpg");
    const auto made = test_support::run_program(
        "ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                              QString("color=c=black:s=160x120:r=25:d=12,format=rgb24,geq=r=%1:g=%1:b=%1").arg(level)} +
                      mpeg2 + QStringList{"-pix_fmt", "yuv420p", busy});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    // Stamps on one frame in forty: the demuxer makes up those of the others, which tell nothing of the landing.
    const QString thinned = folder.filePath("thinned.mpg");
    thin_out_stamps(busy, thinned, 40);
    struct File {
        QString path;
        int frames = 0;
        int grey_offset = 0; ///< of the level that tells frames apart
        /// Seeks to a time and, marked "step", steps by a number of frames, several of which land within a frame.
        QString landings;
    };
    const std::vector<File> files = {
        {paths[0], 1500, 0,
         "46.68 47.340948 48.742024 38.43362 step-19 step16 14.158944 step18 7.535516 56.359302 60.2"},
        {paths[1], 1500, 0,
         "53.696959 50.102565 42.134946 40.624133 step7 5.48779 step-21 32.005492 3.17614 step22 60.2"},
        {paths[2], 1500, 0, "59.9 59.78 3.86 step-3"},
        {paths[3], 1500, 0, "59.9 59.78 3.86 step-3"},
        {paths[4], 1500, 0, "59.9 59.78 3.86 step-3"},
        {paths[5], 1500, 0, "59.9 59.78 3.86 step-3"},
        {paths[6], 1500, 0, "59.9 59.78 3.86 step-3 2.0 step5 1.0 step-1"},
        {busy, 300, 10, "0.04 10.5 step-3"},
        {thinned, 300, 10, "2.788669 10.274531 step-4"},
    };
    constexpr double rate = 25.0;
    struct Operation {
        bool seek = true;
        double value = 0.0;
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.path.toStdString());
        Replay replay(file.path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<Operation> operations;
        for (const QString& landing : file.landings.split(' ')) {
            const bool step = landing.startsWith("step");
            operations.push_back({!step, landing.mid(step ? 4 : 0).toDouble()});
        }
        std::mt19937 random(25);
        for (int i = 0; i < 60; ++i) {
            if (random() % 2)
                operations.push_back({true, std::uniform_real_distribution<double>(0.0, file.frames / rate)(random)});
            else
                operations.push_back({false, double(std::uniform_int_distribution<int>(-30, 30)(random))});
        }
        int expected = 0;
        std::vector<std::string> wrong;
        for (const Operation& operation : operations) {
            if (operation.seek) {
                replay.pipeline().seek(operation.value);
                expected = std::min(int(std::floor(operation.value * rate)), file.frames - 1);
            } else {
                replay.pipeline().step(int(operation.value));
                expected = std::clamp(expected + int(operation.value), 0, file.frames - 1);
            }
            if (replay.frame() != expected % 100 + file.grey_offset ||
                std::abs(replay.time() - expected / rate) > 1e-3) {
                wrong.push_back((operation.seek ? "seek to " : "step by ") + std::to_string(operation.value) +
                                " showed frame " + std::to_string(replay.frame() - file.grey_offset) +
                                " (of a hundred) at " + std::to_string(replay.time()) + " s, not " +
                                std::to_string(expected));
                expected = int(std::lround(replay.time() * rate));
            }
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

} // namespace

TEST(FrameExactReplay, AProgramStreamWithAGapKeepsTheTimesOfItsFrames)
{
    // Five seconds more between frames 44 and 45 (the encoder holds back a few frames before the jump); the packs
    // hold stamps only for some of the frames.
    test_support::TempDir folder;
    const QStringList gap = {"-vf", R"(settb=1/25,setpts=N+if(gte(N\,40)\,125\,0))", "-fps_mode", "passthrough"};
    Replay replay(make(folder, GreyFile{"gap.mpg", false,
                                        gap + QStringList{"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}}));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    // Played on through the gap and sought to, each frame has the time that the file gives it.
    EXPECT_TRUE(replay.pipeline().step(46));
    EXPECT_EQ(replay.frame(), 46);
    EXPECT_NEAR(replay.time(), 6.84, 1e-3);
    EXPECT_TRUE(replay.pipeline().seek(3.0));
    EXPECT_EQ(replay.frame(), 44);
    EXPECT_NEAR(replay.time(), 1.76, 1e-3);
    EXPECT_TRUE(replay.pipeline().step(1));
    EXPECT_EQ(replay.frame(), 45);
    EXPECT_NEAR(replay.time(), 6.8, 1e-3);
    EXPECT_TRUE(replay.pipeline().seek(7.0));
    EXPECT_EQ(replay.frame(), 50);
    EXPECT_NEAR(replay.time(), 7.0, 1e-3);
    EXPECT_TRUE(replay.pipeline().step(-2));
    EXPECT_EQ(replay.frame(), 48);
    EXPECT_NEAR(replay.time(), 6.92, 1e-3);
}

namespace {

// A B-frame whose slice header cannot be read has no known order: the pictures after it in its group, shown before or
// after it, keep their places all the same, as the orders of the group run in even steps.
TEST(FrameExactReplay, AnH264MxfPictureWhoseOrderIsUnreadMovesNoOther)
{
    test_support::TempDir folder;
    const QString path = make(folder, {"whole.mxf", false, {"-c:v", "libx264"}});
    QByteArray content = test_support::read_file(path);
    // The slices of pictures that no other refers to, in decoding order; the 15th loses its header.
    const QByteArray slice("\0\0\1\1", 4);
    int at = -1;
    for (int found = 0; found < 15; ++found) {
        at = content.indexOf(slice, at + 1);
        ASSERT_GE(at, 0) << found;
    }
    content.replace(at + 4, 4, QByteArray(4, '\0'));
    Replay replay(folder.write("damaged.mxf", content));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<int> moved;
    int left_out = 0;
    for (int frame = 0; frame < 75; ++frame) {
        replay.pipeline().seek(frame / 25.0);
        EXPECT_NEAR(replay.time() * 25.0, replay.frame(), 1e-3) << frame;
        if (replay.frame() == frame - 1)
            ++left_out;
        else if (replay.frame() != frame)
            moved.push_back(frame);
    }
    EXPECT_LE(left_out, 1);
    EXPECT_TRUE(moved.empty()) << moved.size() << " moved, the first " << moved.front();
}

} // namespace

TEST(FrameExactReplay, AnAviWithDroppedFramesKeepsTheTimesOfItsFrames)
{
    // Frames 40 to 59 are left out, so that the decoding stamps jump; the B-frames make the decoder hold frames back.
    test_support::TempDir folder;
    const QStringList dropped = {"-vf", R"(select='not(between(n\,40\,59))')", "-vsync", "vfr"};
    for (const char* codec : {"libx264", "mpeg4"}) {
        SCOPED_TRACE(codec);
        Replay replay(
            test_videos::make_grey_video(folder, QString(codec) + ".avi", codec, dropped + QStringList{"-bf", "2"}));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<int> kept;
        for (int frame = 0; frame < 100; ++frame) {
            if (frame < 40 || frame >= 60)
                kept.push_back(frame);
        }
        test_videos::FrameChecks checks(replay, 25);
        checks.check("opening", 0);
        for (std::size_t at = 1; at < kept.size(); ++at) {
            EXPECT_TRUE(replay.pipeline().step(1));
            checks.check("playing", kept[at]);
        }
        // In the gap the frame before it stays; a step goes on to the frame after it.
        for (const double target : {1.6, 2.0, 2.36, 0.8, 3.0}) {
            replay.pipeline().seek(target);
            const int expected = *std::prev(std::upper_bound(kept.begin(), kept.end(), int(target * 25 + 1e-6)));
            checks.check("seek to " + std::to_string(target), expected);
            replay.pipeline().step(1);
            checks.check("then a step", *std::upper_bound(kept.begin(), kept.end(), expected));
        }
        EXPECT_EQ(checks.report(), "");
    }
}

TEST(FrameExactReplay, HevcInATransportStreamSeeksToEveryFrame)
{
    // The demuxer's search by stamps lands on any picture, key frame or not, as it does beyond the last key frame.
    test_support::TempDir folder;
    Replay replay(test_videos::make_grey_video(folder, "hevc.ts", "libx265",
                                               {"-x265-params", "log-level=error:keyint=25:min-keyint=25"}));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    test_videos::FrameChecks checks(replay, 25);
    checks.seek_to_each_and_step(100);
    EXPECT_EQ(checks.report(), "");
}

// Matroska and NUT store no decoding stamps: the demuxer makes them up from the presentation stamps, so that a picture
// shown before another may come after it by those. A step back counts the frames that playing shows, in HEVC and
// H.264 alike.
TEST(FrameExactReplay, StepsBackInContainersWithoutDecodingStampsCountTheFramesPlayed)
{
    test_support::TempDir folder;
    for (const char* name : {"hevc.mkv", "hevc.nut", "h264.mkv"}) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(name);
        const QStringList codec = QString(name).startsWith("hevc")
                                      ? QStringList{"-c:v", "libx265", "-x265-params", "log-level=none"}
                                      : QStringList{"-c:v", "libx264"};
        const auto made =
            test_support::run_program("ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i",
                                                            "testsrc2=s=96x64:r=30:d=10", "-pix_fmt", "yuv420p"} +
                                                    codec + QStringList{path});
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::pair<double, int>> played = {{replay.time(), replay.frame()}};
        while (replay.pipeline().step(1))
            played.emplace_back(replay.time(), replay.frame());
        ASSERT_EQ(played.size(), 300u);
        std::vector<std::string> wrong;
        for (std::size_t from = 10; from < played.size(); from += 15) {
            for (const std::size_t back : {std::size_t(1), std::size_t(170)}) {
                replay.pipeline().seek(played[from].first);
                replay.pipeline().step(-int(back));
                const auto& expected = played[from > back ? from - back : 0];
                if (std::abs(replay.time() - expected.first) > 1e-6 || replay.frame() != expected.second)
                    wrong.push_back(std::to_string(back) + " back from " + std::to_string(from) + " showed " +
                                    std::to_string(replay.time()) + " s");
            }
        }
        EXPECT_EQ(wrong, std::vector<std::string>());
    }
}

// A stream copy begun between key frames writes an MP4 file whose edit list leaves out the frames before the one it
// began at, among them the key frame that the first frames shown are decoded from. A step back counts those too.
TEST(FrameExactReplay, StepsBackInAnMp4FileWhoseEditListBeginsBetweenKeyFrames)
{
    test_support::TempDir folder;
    const QString whole =
        test_videos::make_grey_video(folder, "whole.mkv", "libx264", {"-bf", "3", "-g", "25"}, "96x64");
    const QString path = folder.filePath("copy.mp4");
    const auto made =
        test_support::run_program("ffmpeg", {"-v", "error", "-ss", "1.3", "-i", whole, "-c", "copy", path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<std::pair<double, int>> played = {{replay.time(), replay.frame()}};
    while (replay.pipeline().step(1))
        played.emplace_back(replay.time(), replay.frame());
    // The copy begins with frame 33, more than a frame after the key frame before it.
    ASSERT_EQ(played.front().second, 33);
    ASSERT_EQ(played.back().second - played.front().second + 1, int(played.size()));
    std::vector<std::string> wrong;
    for (const std::size_t from : {20, 30, 40}) {
        for (const std::size_t back : {std::size_t(3), std::size_t(12), from}) {
            replay.pipeline().seek(played[from].first);
            replay.pipeline().step(-int(back));
            const auto& expected = played[from - back];
            if (std::abs(replay.time() - expected.first) > 1e-6 || replay.frame() != expected.second)
                wrong.push_back(std::to_string(back) + " back from " + std::to_string(from) + " showed frame " +
                                std::to_string(replay.frame()));
        }
    }
    EXPECT_EQ(wrong, std::vector<std::string>());
}

TEST(FrameExactReplay, AnOggFileWithDroppedFramesSeeksToTheFramesItHolds)
{
    // The encoder leaves out frames, so that the stamps jump; playing the file tells which frames it holds and when.
    // A seek into the last page of an Ogg file finds no stamps there.
    test_support::TempDir folder;
    Replay replay(test_videos::make_grey_video(folder, "theora.ogv", "libtheora", {"-q:v", "10"}));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<std::pair<double, int>> held = {{replay.time(), replay.frame()}};
    while (replay.pipeline().step(1) && held.size() < 100)
        held.emplace_back(replay.time(), replay.frame());
    ASSERT_GT(held.size(), 50u);
    ASSERT_LT(held.size(), 100u);
    std::vector<std::string> wrong;
    for (int frame = 0; frame < 100; ++frame) {
        const double target = (frame + 0.5) / 25;
        replay.pipeline().seek(target);
        const auto expected = *std::prev(std::upper_bound(held.begin(), held.end(), std::pair(target, 0)));
        if (replay.frame() != expected.second || std::abs(replay.time() - expected.first) > 1e-6)
            wrong.push_back("seek to " + std::to_string(target) + " showed frame " + std::to_string(replay.frame()) +
                            " at " + std::to_string(replay.time()) + " s, not " + std::to_string(expected.second) +
                            " at " + std::to_string(expected.first));
    }
    EXPECT_EQ(wrong, std::vector<std::string>());
}

// Some recorders stamp each picture of a transport stream a little off its frame's time, so that a frame may lie
// a frame and a half after the one before, where the replay reads the frame after it ahead to judge the stamp. A seek
// or a step that leaves that place must not show the frame read ahead there: each seek into a frame's span, as
// playing gives the times, shows that frame, and each step from it the frame that many frames on.
TEST(FrameExactReplay, ATransportStreamWithJitteredStampsShowsTheFramesThatPlayingShows)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        const char* codec;
        QStringList options;
    } cases[] = {
        // A quarter of a frame late and early in turn.
        {"alternating.ts", "mpeg2video", {"-bsf:v", R"(setts=ts=TS+(1-2*mod(N\,2))*900)"}},
        // Up to 0.42 frames either way.
        {"h264.ts", "libx264", {"-bf", "0", "-g", "12", "-bsf:v", R"(setts=ts=TS+floor(random(0)*3000)-1500)"}},
        // The presentation stamps alone, of pictures that B-frames follow.
        {"b-frames.ts", "libx264", {"-g", "12", "-bsf:v", R"(setts=pts=PTS+floor(random(0)*2400)-1200)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay(test_videos::make_grey_video(folder, c.name, c.codec, c.options));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<double> times = {replay.time()};
        while (replay.pipeline().step(1) && times.size() < 200) {
            ASSERT_EQ(replay.frame(), int(times.size()));
            times.push_back(replay.time());
        }
        ASSERT_EQ(times.size(), 100u);
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& done, std::size_t expected) {
            if (replay.frame() != int(expected) || std::abs(replay.time() - times[expected]) > 1e-6)
                wrong.push_back(done + " showed frame " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s, not " + std::to_string(expected));
        };
        for (std::size_t frame = 0; frame < times.size(); ++frame) {
            const double from = times[frame];
            const double to = frame + 1 < times.size() ? times[frame + 1] : from + 0.04;
            for (const double at : {from + 1e-4, (from + to) / 2, to - 1e-4}) {
                replay.pipeline().seek(at);
                check("seek to " + std::to_string(at), frame);
            }
            for (const int count : {-5, -2, 1, 3}) {
                replay.pipeline().seek((from + to) / 2);
                replay.pipeline().step(count);
                check("step by " + std::to_string(count) + " from " + std::to_string(frame),
                      std::size_t(std::clamp(int(frame) + count, 0, int(times.size()) - 1)));
            }
        }
        EXPECT_EQ(wrong, std::vector<std::string>());
    }
}

TEST(FrameExactReplay, AnAviWhoseTimeBaseIsFinerThanItsFramesShowsEachFrameAtItsTime)
{
    // The muxer writes an empty chunk for each tick of the time base that no frame takes, so that the demuxer's
    // average rate is that of the time base. A copy from MP4 keeps the frames' own rate in their headers, an encoding
    // straight into the AVI under a finer time base does not; the B-frames make the decoder hold frames back. A file
    // cut short lost its index, which is read anew from the chunks, the empty ones among them.
    struct Case {
        const char* name;
        const char* codec;
        QStringList options;
        bool copied;       ///< from an MP4 file, or encoded straight into the AVI
        double kept = 1.0; ///< of the file's bytes
    };
    const std::vector<Case> cases = {
        {"h264_b.avi", "libx264", {"-bf", "2"}, true},
        {"h264.avi", "libx264", {"-bf", "0"}, true},
        {"mpeg4.avi", "mpeg4", {}, true},
        {"mpeg4_b.avi", "mpeg4", {"-bf", "2"}, true},
        {"direct_mpeg4.avi", "mpeg4", {"-bf", "2", "-enc_time_base", "1/50"}, false},
        {"direct_h264.avi", "libx264", {"-bf", "2", "-enc_time_base", "1/75"}, false},
        {"cut_h264_b.avi", "libx264", {"-bf", "2"}, true, 0.6},
    };
    test_support::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(c.name);
        const QString made = test_videos::make_grey_video(folder, c.copied ? QString(c.name) + ".mp4" : QString(c.name),
                                                          c.codec, c.options);
        if (c.copied) {
            const auto copied =
                test_support::run_program("ffmpeg", {"-v", "error", "-y", "-i", made, "-c", "copy", path});
            ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
        }
        if (c.kept < 1.0) {
            const QByteArray content = test_support::read_file(path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content.left(qsizetype(double(content.size()) * c.kept)));
        }
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        EXPECT_DOUBLE_EQ(replay.pipeline().frames_per_second(), 25.0);
        test_videos::FrameChecks checks(replay, 25);
        int last = 0;
        for (checks.check("opening", 0); replay.pipeline().step(1);)
            checks.check("playing", ++last);
        EXPECT_GE(last, c.kept < 1.0 ? 30 : 99);
        replay.pipeline().seek(1.0);
        checks.check("seek to 1 s", 25);
        checks.seek_to_each_and_step(last);
        EXPECT_EQ(checks.report(), "");
    }
}
