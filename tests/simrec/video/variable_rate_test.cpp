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

/// Makes MPEG-2 video of 24000/1001 frames a second into soft telecine: the sequence states 30000/1001 frames of
/// interlaced video, and the pictures, each progressive, show three fields and two in turn, as the flags that repeat
/// the first field and put the top one first tell in their coding extensions. The pictures are numbered in the order
/// they are shown by their groups and temporal references.
void make_soft_telecine(const QString& path, const std::function<std::pair<bool, bool>(int)>& flags = {})
{
    QByteArray data = test_support::read_file(path);
    const auto byte = [&](qsizetype at) -> uint8_t& { return reinterpret_cast<uint8_t&>(data.data()[at]); };
    // Top field first and repeat the first field, by the place of the picture shown, four at a time.
    constexpr std::array<std::pair<bool, bool>, 4> pattern = {
        {{true, true}, {false, false}, {false, true}, {true, false}}};
    // Given other flags, the sequence stays progressive at its rate, and each picture shows its frame two or three
    // times where it repeats the first field, and the top one first too.
    const bool progressive = bool(flags);
    int pictures = 0;
    int group_start = 0;
    int shown = -1;
    int patched = 0;
    for (qsizetype at = data.indexOf(QByteArray::fromHex("000001")); at >= 0 && at + 8 <= data.size();
         at = data.indexOf(QByteArray::fromHex("000001"), at + 3)) {
        const uint8_t code = byte(at + 3);
        if (code == 0xb3 && !progressive) {
            byte(at + 7) = uint8_t((byte(at + 7) & 0xf0) | 4); // the frame rate code of 30000/1001
        } else if (code == 0xb8) {
            group_start = pictures;
        } else if (code == 0x00) {
            shown = group_start + (byte(at + 4) << 2 | byte(at + 5) >> 6);
            ++pictures;
        } else if (code == 0xb5 && byte(at + 4) >> 4 == 1 && !progressive) {
            byte(at + 5) &= uint8_t(~0x08); // not a progressive sequence
        } else if (code == 0xb5 && byte(at + 4) >> 4 == 8 && shown >= 0) {
            const auto [top_first, repeat] = progressive ? flags(shown) : pattern[std::size_t(shown % 4)];
            byte(at + 7) = uint8_t((byte(at + 7) & ~0x82) | (top_first ? 0x80 : 0) | (repeat ? 0x02 : 0));
            ++patched;
        }
    }
    ASSERT_GT(patched, 0) << qUtf8Printable(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
}

/// The five bytes of a stamp in a pack or packet header of an MPEG-1 system stream, after the four bits `lead`.
QByteArray system_stamp(int64_t stamp, uint8_t lead)
{
    const std::array<uint8_t, 5> bytes = {uint8_t(lead | (stamp >> 29 & 0x0e) | 1), uint8_t(stamp >> 22),
                                          uint8_t((stamp >> 14 & 0xfe) | 1), uint8_t(stamp >> 7),
                                          uint8_t((stamp << 1 & 0xfe) | 1)};
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

/// An MPEG-1 system stream of MPEG-1 video without B-frames in which each picture, with the headers before it, begins
/// a packet whose header holds only its presentation stamp, at 1 s plus `time_of` its number.
QByteArray system_stream_of(const QByteArray& video, const std::function<double(int)>& time_of)
{
    std::vector<qsizetype> starts;
    qsizetype headers = -1;
    for (qsizetype at = video.indexOf(QByteArray::fromHex("000001")); at >= 0;
         at = video.indexOf(QByteArray::fromHex("000001"), at + 3)) {
        const auto code = uint8_t(video.at(int(at + 3)));
        if ((code == 0xb3 || code == 0xb8) && headers < 0)
            headers = at;
        if (code == 0x00) {
            starts.push_back(headers >= 0 ? headers : at);
            headers = -1;
        }
    }
    starts.push_back(video.size());
    QByteArray stream;
    for (std::size_t picture = 0; picture + 1 < starts.size(); ++picture) {
        const int64_t stamp = std::llround((1.0 + time_of(int(picture))) * 90000);
        QByteArray rest = video.mid(starts[picture], starts[picture + 1] - starts[picture]);
        for (bool first = true; first || !rest.isEmpty(); first = false) {
            stream +=
                QByteArray::fromHex("000001ba") + system_stamp(stamp - 9000, 0x20) + QByteArray::fromHex("800001");
            const QByteArray body = (first ? system_stamp(stamp, 0x20) : QByteArray(1, '\x0f')) + rest.left(2000);
            rest.remove(0, 2000);
            stream += QByteArray::fromHex("000001e0") + char(body.size() >> 8) + char(body.size() & 0xff) + body;
        }
    }
    return stream + QByteArray::fromHex("000001b9");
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
    // Groups of 25 frames, from whose middle a search by stamps lands after the frame shown.
    const QStringList b_frames = {"-bf", "3", "-g", "25", "-x264-params", "b-pyramid=normal"};
    const QStringList paths = make(folder, grey_source.arg(25).arg(frames / 25.0),
                                   {{"h264.ts", h264 + QStringList{"-bf", "0"}},
                                    {"h264-b.ts", h264 + b_frames},
                                    {"h264-b.m2ts", h264 + b_frames},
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

// The same in an MPEG-1 system stream, whose packet headers may hold a presentation stamp alone.
TEST(VariableRateReplay, SystemStreamsFindEachFrameByItsTime)
{
    test_support::TempDir folder;
    constexpr int frames = 300;
    const QString video =
        make(folder, grey_source.arg(25).arg(frames / 25.0),
             {{"film.m1v", {"-c:v", "mpeg1video", "-q:v", "1", "-g", "12", "-bf", "0", "-f", "mpeg1video"}}})
            .front();
    const auto time_of = [](int frame) { return (frame + 2 * (frame / 3)) / 25.0; };
    const QString path = folder.write("film.mpg", system_stream_of(test_support::read_file(video), time_of));
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    const std::vector<std::string> wrong = wrong_landings(replay, frames, time_of);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// Each frame lasts the fields it shows, three and two in turn, at 60000/1001 fields a second: frame n begins at field
// floor((5 n + 1) / 2).
TEST(VariableRateReplay, SoftTelecineInATransportStreamTimesEachFrameByItsFields)
{
    test_support::TempDir folder;
    constexpr int frames = 300;
    const QString raw =
        make(folder, grey_source.arg("24000/1001").arg((frames + 10) * 1.001 / 24),
             {{"film.m2v", {"-c:v", "mpeg2video", "-q:v", "1", "-g", "12", "-bf", "2", "-f", "mpeg2video"}}})
            .front();
    make_soft_telecine(raw);
    const auto probed = test_support::run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                              "frame=repeat_pict", "-of", "csv=p=0", raw});
    ASSERT_TRUE(QString::fromUtf8(probed.output).remove(QRegularExpression(R"(\s)")).startsWith("1,0,1,0,"))
        << probed.output.constData();
    // Each picture in a packet of its own, stamped by the fields that those before it show.
    const QString path = folder.filePath("film.ts");
    const auto copied =
        test_support::run_program("ffmpeg", {"-v", "error", "-y", "-fflags", "+genpts", "-i", raw, "-c", "copy", path});
    ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
    const auto time_of = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    // Short of the file's last frames, whose stamps the multiplexer made up.
    const std::vector<std::string> wrong = wrong_landings(replay, frames, time_of);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// The same raw, in open and closed groups and without B-frames: the parser counts the stamps in decoding order by the
// fields of the pictures read before, so that they lie up to a frame and a half from where the frames are shown.
TEST(VariableRateReplay, SoftTelecineInARawStreamTimesEachFrameByItsFields)
{
    test_support::TempDir folder;
    constexpr int frames = 300;
    const QStringList mpeg2 = {"-c:v", "mpeg2video", "-q:v", "1", "-g", "12", "-f", "mpeg2video"};
    const QStringList closed = {"-flags", "+cgop", "-sc_threshold", "1000000000"};
    const QStringList paths = make(folder, grey_source.arg("24000/1001").arg((frames + 10) * 1.001 / 24),
                                   {{"open.m2v", mpeg2 + QStringList{"-bf", "2"}},
                                    {"closed.m2v", mpeg2 + QStringList{"-bf", "2"} + closed},
                                    {"plain.m2v", mpeg2 + QStringList{"-bf", "0"}}});
    const auto time_of = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        make_soft_telecine(path);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const std::vector<std::string> wrong = wrong_landings(replay, frames, time_of);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// Damage that raises the temporal reference of a B-frame shown before an I-frame of an open group, in soft telecine,
// takes no picture: the scan of key frames counts that B-frame among those before the I-frame rather than make up one
// lost, so that seeks into the group land on the frames of their times.
TEST(VariableRateReplay, SoftTelecineInARawStreamWithADamagedBFrameReferencePlacesEachKeyFrame)
{
    test_support::TempDir folder;
    constexpr int frames = 300;
    const QString path =
        make(folder, grey_source.arg("24000/1001").arg((frames + 10) * 1.001 / 24),
             {{"film.m2v", {"-c:v", "mpeg2video", "-q:v", "1", "-g", "12", "-bf", "2", "-f", "mpeg2video"}}})
            .front();
    make_soft_telecine(path);
    QByteArray content = test_support::read_file(path);
    // In decoding order I0 P3 B1 B2 P6 B4 B5 P9 B7 B8 I12 B10 B11 ...: the reference of B10, 0 in its group, becomes 4.
    const QByteArray picture("\0\0\1\0", 4);
    qsizetype at = content.indexOf(picture);
    for (int index = 0; index < 11 && at >= 0; ++index)
        at = content.indexOf(picture, at + 4);
    ASSERT_GT(at, 0);
    ASSERT_EQ(uint8_t(content.at(int(at + 5))) >> 3 & 7, 3);
    ASSERT_EQ(uint8_t(content.at(int(at + 4))), 0);
    content[int(at + 4)] = 1;
    Replay replay(folder.write("damaged.m2v", content));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    const auto time_of = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    const std::vector<std::string> wrong = wrong_landings(replay, frames, time_of);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// A raw progressive sequence whose frames last one period each up to frame 60 and two from there on, as where film
// gives way to video: a long step goes by the mean length of the frames between the key frames that it spans, not by
// that of all frames before.
TEST(VariableRateReplay, LongStepsInARawStreamWhoseFramesChangeLengthFollowTheFramesSteppedOver)
{
    test_support::TempDir folder;
    constexpr int frames = 150;
    constexpr int changes = 60;
    const QString path = make(folder, grey_source.arg("24000/1001").arg((frames + 10) * 1.001 / 24),
                              {{"raw.m2v",
                                {"-c:v", "mpeg2video", "-q:v", "1", "-g", "12", "-bf", "2", "-frames:v",
                                 QString::number(frames), "-f", "mpeg2video"}}})
                             .front();
    make_soft_telecine(path, [](int frame) { return std::pair(false, frame >= changes); });
    const auto time_of = [](int frame) { return (frame < changes ? frame : 2 * frame - changes) * 1001 / 24000.0; };
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<std::string> wrong;
    for (const auto& [from, count] : std::vector<std::pair<int, int>>{{100, -25}, {120, -30}, {95, -20}, {70, 40}}) {
        replay.pipeline().seek((time_of(from) + time_of(from + 1)) / 2);
        replay.pipeline().step(count);
        const int expected = from + count;
        if (replay.frame() != expected % 100 || std::abs(replay.time() - time_of(expected)) > 1e-3)
            wrong.push_back("step from " + std::to_string(from) + " by " + std::to_string(count) + ": frame " +
                            std::to_string(replay.frame()) + " at " + std::to_string(replay.time()) + " s, not " +
                            std::to_string(expected % 100));
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// Two recordings of 50 frames joined, the second's stamps 10 s on, so that its frames begin at 9.92 s: a step back
// from its first frames counts on into the first one's last.
TEST(VariableRateReplay, StepsBackInJoinedTransportStreamsCrossTheirGap)
{
    test_support::TempDir folder;
    const QStringList h264 = {"-c:v", "libx264", "-g", "25", "-bf", "2"};
    const QString first = make(folder, grey_source.arg(25).arg(2), {{"first.ts", h264}}).front();
    const QString second =
        make(folder, grey_source.arg(25).arg(2), {{"second.ts", h264 + QStringList{"-output_ts_offset", "10"}}})
            .front();
    const QString path = folder.write("joined.ts", test_support::read_file(first) + test_support::read_file(second));
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    for (const auto& [count, frame, time] : {std::tuple{-1, 0, 9.92}, {-2, 49, 1.96}, {-3, 48, 1.92}}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(replay.pipeline().seek(9.96));
        ASSERT_EQ(replay.frame(), 1);
        EXPECT_TRUE(replay.pipeline().step(count));
        EXPECT_EQ(replay.frame(), frame);
        EXPECT_NEAR(replay.time(), time, 1e-3);
    }
}

// The same in a program stream, where small pictures share the container's packets: the anchor pictures have no stamps
// of their own and follow the fields of the frame before them. A packet lost on the way moves no frame after it back.
TEST(VariableRateReplay, SoftTelecineInAProgramStreamTimesEachFrameByItsFields)
{
    test_support::TempDir folder;
    constexpr int frames = 300;
    const QString raw =
        make(folder, grey_source.arg("24000/1001").arg((frames + 10) * 1.001 / 24),
             {{"film.m2v", {"-c:v", "mpeg2video", "-q:v", "1", "-g", "12", "-bf", "2", "-f", "mpeg2video"}}})
            .front();
    make_soft_telecine(raw);
    const auto time_of = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    for (const QString format : {"vob", "mpeg"}) {
        SCOPED_TRACE(format.toStdString());
        const QString path = folder.filePath("film." + format);
        const auto copied = test_support::run_program(
            "ffmpeg", {"-v", "error", "-y", "-fflags", "+genpts", "-i", raw, "-c", "copy", "-f", format, path});
        ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
        {
            Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            const std::vector<std::string> wrong = wrong_landings(replay, frames, time_of);
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
        // Without the sixth video packet: the frames after the loss keep their own times.
        QByteArray content = test_support::read_file(path);
        qsizetype at = -1;
        for (int packet = 0; packet < 6; ++packet)
            at = content.indexOf(QByteArray::fromHex("000001e0"), at + 1);
        ASSERT_GT(at, 0);
        content.remove(at, 6 + (uint8_t(content.at(int(at + 4))) << 8 | uint8_t(content.at(int(at + 5)))));
        Replay replay(folder.write("lost." + format, content));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::string> wrong;
        double before = -1.0;
        do {
            if (replay.time() <= before ||
                (replay.time() > 1.5 && std::abs(replay.time() - time_of(replay.frame())) > 1e-3))
                wrong.push_back("frame " + std::to_string(replay.frame()) + " at " + std::to_string(replay.time()) +
                                " s after " + std::to_string(before) + " s");
            before = replay.time();
        } while (replay.pipeline().step(1) && replay.time() < 4.0);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// Pictures of this size begin some groups inside a packet of the container, so that a seek there starts counting the
// fields from a picture without stamps of its own: the first picture after it that has them tells where it stands.
TEST(VariableRateReplay, SoftTelecineInAProgramStreamSeeksIntoGroupsThatBeginInsideAPacket)
{
    test_support::TempDir folder;
    constexpr int frames = 220;
    const QString raw =
        make(folder, QString(grey_source).replace("64x48", "96x64").arg("24000/1001").arg(frames * 1.001 / 24),
             {{"film.m2v", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-f", "mpeg2video"}}})
            .front();
    make_soft_telecine(raw);
    const QString path = folder.filePath("film.vob");
    const auto copied = test_support::run_program(
        "ffmpeg", {"-v", "error", "-y", "-fflags", "+genpts", "-i", raw, "-c", "copy", "-f", "vob", path});
    ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
    const auto time_of = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<std::string> wrong;
    for (int frame = 140; frame < 200; ++frame) {
        replay.pipeline().seek((time_of(frame) + time_of(frame + 1)) / 2);
        if (replay.frame() != frame % 100 || std::abs(replay.time() - time_of(frame)) > 1e-3)
            wrong.push_back("seek to " + std::to_string(frame) + ": frame " + std::to_string(replay.frame()) + " at " +
                            std::to_string(replay.time()) + " s");
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// A progressive sequence whose pictures show their frame two or three times: a step back by a few frames from where
// a seek landed counts the frames given on the way there.
TEST(VariableRateReplay, StepsBackInAProgramStreamWhosePicturesRepeatTheirFrame)
{
    test_support::TempDir folder;
    constexpr int frames = 120;
    const QString raw =
        make(folder, QString(grey_source).replace("64x48", "96x64").arg("24000/1001").arg(frames * 1.001 / 24),
             {{"film.m2v", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-f", "mpeg2video"}}})
            .front();
    // Three times every fifth frame, twice every third other one.
    const auto flags = [](int frame) { return std::pair(frame % 5 == 0, frame % 5 == 0 || frame % 3 == 0); };
    make_soft_telecine(raw, flags);
    const QString path = folder.filePath("film.vob");
    const auto copied = test_support::run_program(
        "ffmpeg", {"-v", "error", "-y", "-fflags", "+genpts", "-i", raw, "-c", "copy", "-f", "vob", path});
    ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
    std::vector<double> times = {0.0};
    for (int frame = 0; frame < frames; ++frame)
        times.push_back(times.back() + (frame % 5 == 0 ? 3 : frame % 3 == 0 ? 2 : 1) * 1001 / 24000.0);
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<std::string> wrong;
    for (int frame = 30; frame < 90; frame += 7) {
        for (const int count : {-2, -3, -5}) {
            replay.pipeline().seek((times[std::size_t(frame)] + times[std::size_t(frame) + 1]) / 2);
            replay.pipeline().step(count);
            const int expected = frame + count;
            if (replay.frame() != expected || std::abs(replay.time() - times[std::size_t(expected)]) > 1e-3)
                wrong.push_back("step from " + std::to_string(frame) + " by " + std::to_string(count) + ": frame " +
                                std::to_string(replay.frame()) + " at " + std::to_string(replay.time()) + " s");
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// Pictures of this size fill about a packet each: where one is lost, the decoder makes pictures up from what is left
// around it and may give one under a stamp after that of the next, so that the fields counted run ahead. The frames
// after the loss keep their own times all the same.
TEST(VariableRateReplay, SoftTelecineInAProgramStreamKeepsTheTimesOfTheFramesAfterAPacketLost)
{
    test_support::TempDir folder;
    const QString raw =
        make(folder, QString(grey_source).replace("64x48", "320x240").arg("24000/1001").arg(5 * 1.001),
             {{"film.m2v", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-f", "mpeg2video"}}})
            .front();
    make_soft_telecine(raw);
    const QString path = folder.filePath("film.vob");
    const auto copied = test_support::run_program(
        "ffmpeg", {"-v", "error", "-y", "-fflags", "+genpts", "-i", raw, "-c", "copy", "-f", "vob", path});
    ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
    const auto time_of = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    const QByteArray whole = test_support::read_file(path);
    std::vector<std::string> wrong;
    for (const int lost : {8, 14, 20}) {
        QByteArray content = whole;
        qsizetype at = -1;
        for (int packet = 0; packet <= lost; ++packet)
            at = content.indexOf(QByteArray::fromHex("000001e0"), at + 1);
        ASSERT_GT(at, 0);
        content.remove(at, 6 + (uint8_t(content.at(int(at + 4))) << 8 | uint8_t(content.at(int(at + 5)))));
        Replay replay(folder.write("lost.vob", content));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        do {
            if (replay.time() > 2.5 && std::abs(replay.time() - time_of(replay.frame())) > 1e-3)
                wrong.push_back("without packet " + std::to_string(lost) + ": frame " + std::to_string(replay.frame()) +
                                " at " + std::to_string(replay.time()) + " s");
        } while (replay.pipeline().step(1) && replay.time() < 4.0);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// In soft telecine, a raw stream that lost a picture, taken whole or merged with the packet before by a damaged start
// code, shows every frame after it under its own time in playing, seeks and steps back: the places of the pictures
// tell the frame lost, which lasts as long as the one shown two before or after it. An anchor picture lost leaves the
// decoder to make up the frames that refer to it, up to the next I-frame; the later ones are checked.
TEST(VariableRateReplay, SoftTelecineInARawStreamKeepsTheFramesAfterAPictureLostOnTheirTimes)
{
    test_support::TempDir folder;
    constexpr int frames = 120;
    const QStringList mpeg2 = {"-c:v", "mpeg2video", "-q:v",       "1",         "-g",
                               "12",   "-f",         "mpeg2video", "-frames:v", QString::number(frames)};
    const QStringList closed = {"-flags", "+cgop", "-sc_threshold", "1000000000"};
    const struct {
        QString name;
        QStringList options;
        int lost;                  ///< the frame whose picture is lost
        bool merged;               ///< by a damaged start code, else taken whole
        bool group_headers = true; ///< else the stream leaves them out
    } cases[] = {
        {"open.m2v", QStringList{"-bf", "2"}, 49, false},           // the B-frame after an I-frame
        {"open.m2v", QStringList{"-bf", "2"}, 29, true},            // the B-frame after a P-frame
        {"open.m2v", QStringList{"-bf", "2"}, 45, false},           // a P-frame
        {"closed.m2v", QStringList{"-bf", "2"} + closed, 20, true}, // an I-frame, with its group header left
        {"plain.m2v", QStringList{"-bf", "0"}, 30, false},          // a P-frame without B-frames
        // The P-frame after the first I-frame: the decoder gives none of the B-frames between them.
        {"open.m2v", QStringList{"-bf", "2"}, 3, false},
        // The same in closed groups: the decoder makes the B-frame between up and gives it before the I-frame.
        {"closed.m2v", QStringList{"-bf", "1"} + closed, 2, false},
        // The first B-frame shown before an I-frame of an open group, which the B-frame after it follows.
        {"open.m2v", QStringList{"-bf", "2"}, 34, false},
        {"open.m2v", QStringList{"-bf", "2"}, 45, false, false}, // a P-frame of a stream without group headers
        {"open.m2v", QStringList{"-bf", "2"}, 37, true, false},  // a B-frame of the same
    };
    const auto time_of = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    std::vector<std::string> wrong;
    for (const auto& damage : cases) {
        const QString made = make(folder, grey_source.arg("24000/1001").arg((frames + 10) * 1.001 / 24),
                                  {{damage.name, mpeg2 + damage.options}})
                                 .front();
        make_soft_telecine(made);
        QByteArray content = test_support::read_file(made);
        // Each picture's frame, by its group and temporal reference, and its type.
        struct Picture {
            qsizetype start;
            qsizetype end;
            int type;
            int frame;
        };
        std::vector<Picture> pictures;
        int group_start = 0;
        for (qsizetype at = content.indexOf(QByteArray::fromHex("000001")); at >= 0 && at + 6 <= content.size();
             at = content.indexOf(QByteArray::fromHex("000001"), at + 3)) {
            const auto code = uint8_t(content.at(int(at + 3)));
            if ((code == 0x00 || code == 0xb3 || code == 0xb8) && !pictures.empty() && pictures.back().end < 0)
                pictures.back().end = at;
            if (code == 0xb8)
                group_start = int(pictures.size());
            if (code == 0x00)
                pictures.push_back(
                    {at, -1, uint8_t(content.at(int(at + 5))) >> 3 & 7,
                     group_start + (uint8_t(content.at(int(at + 4))) << 2 | uint8_t(content.at(int(at + 5))) >> 6)});
        }
        const auto lost = std::ranges::find(pictures, damage.lost, &Picture::frame);
        ASSERT_NE(lost, pictures.end());
        // The frames decoded from what the decoder made up: up to the next I-frame after an anchor picture lost, from
        // the anchor before it on, which the decoder gives after the B-frames that it made up.
        int made_up_from = damage.lost;
        int made_up_to = damage.lost + 1;
        if (lost->type != 3) {
            made_up_from = 0;
            made_up_to = frames;
            for (const Picture& picture : pictures) {
                if (picture.type != 3 && picture.frame < damage.lost)
                    made_up_from = std::max(made_up_from, picture.frame);
                if (picture.type == 1 && picture.frame > damage.lost)
                    made_up_to = std::min(made_up_to, picture.frame);
            }
        }
        // The picture before a merged one takes its slices too.
        if (damage.merged)
            made_up_from = std::min(made_up_from, std::prev(lost)->frame);
        if (damage.merged)
            content[int(lost->start + 2)] = 2;
        else
            content.remove(lost->start, lost->end - lost->start);
        // A group header is its start code and four bytes.
        while (!damage.group_headers && content.contains(QByteArray::fromHex("000001b8")))
            content.remove(content.indexOf(QByteArray::fromHex("000001b8")), 8);
        const std::string name = damage.name.toStdString() + (damage.group_headers ? "" : " without group headers") +
                                 " without frame " + std::to_string(damage.lost);
        Replay replay(folder.write("lost.m2v", content));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const auto check = [&](const std::string& done, int expected) {
            if (expected >= made_up_from && expected < made_up_to)
                return;
            if (replay.frame() != expected % 100 || std::abs(replay.time() - time_of(expected)) > 1e-3)
                wrong.push_back(name + ", " + done + ": frame " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s, not " + std::to_string(expected) + " at " +
                                std::to_string(time_of(expected)) + " s");
        };
        for (int frame = 1; frame < made_up_to + 24; ++frame) {
            if (frame == damage.lost)
                continue;
            replay.pipeline().step(1);
            check("playing", frame);
        }
        for (int frame = made_up_to; frame < made_up_to + 24; frame += 5) {
            replay.pipeline().seek((time_of(frame) + time_of(frame + 1)) / 2);
            check("seek to " + std::to_string(frame), frame);
        }
        replay.pipeline().seek(time_of(made_up_to + 20));
        for (int frame = made_up_to + 19; frame >= made_up_to; --frame) {
            replay.pipeline().step(-1);
            check("step back", frame);
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// A raw stream cut exactly where a picture begins, as each reopening of a file still being written may find it: where
// the cut takes B-frames shown before the last anchor picture, that anchor still shows under its own time, whether the
// scan of key frames places it (a step back from the end) or the decoder gives it last (playing to the end), at a
// constant rate and in soft telecine alike. Cut inside the P-frame after an I-frame, the decoder is not given that
// P-frame, and the I-frame comes out last, under its own time after a seek past the end as well.
TEST(VariableRateReplay, RawStreamsCutWhereAPictureBeginsShowTheirLastAnchorUnderItsTime)
{
    test_support::TempDir folder;
    constexpr int frames = 30;
    const QStringList b_frames = {"-q:v", "1", "-g", "12", "-bf", "2", "-frames:v", QString::number(frames)};
    const auto constant = [](int frame) { return frame / 25.0; };
    const auto film = [](int frame) { return (5 * frame + 1) / 2 * 1001 / 60000.0; };
    const struct {
        QString name;
        QStringList options;
        QString rate;
        std::function<double(int)> time_of;
    } files[] = {{"open.m2v", QStringList{"-c:v", "mpeg2video", "-f", "mpeg2video"} + b_frames, "25", constant},
                 {"open.m1v", QStringList{"-c:v", "mpeg1video", "-f", "mpeg1video"} + b_frames, "25", constant},
                 {"film.m2v", QStringList{"-c:v", "mpeg2video", "-f", "mpeg2video"} + b_frames, "24000/1001", film}};
    std::vector<std::string> wrong;
    for (const auto& made : files) {
        const QString whole = make(folder, grey_source.arg(made.rate).arg(2), {{made.name, made.options}}).front();
        if (made.name.startsWith("film"))
            make_soft_telecine(whole);
        const QByteArray content = test_support::read_file(whole);
        // Picture 10 is the I-frame of frame 12, followed by the B-frames of frames 10 and 11; then P15, B13 and B14.
        const auto picture = QByteArray("\0\0\1\0", 4);
        std::vector<qsizetype> starts;
        for (qsizetype at = content.indexOf(picture); at >= 0 && starts.size() <= 16;
             at = content.indexOf(picture, at + 4))
            starts.push_back(at);
        ASSERT_EQ(starts.size(), 17u);
        // Cut where pictures 11 to 15 begin, and inside P15, which the decoder is not given: I12 comes out last.
        std::vector<std::pair<std::string, qsizetype>> cuts;
        for (std::size_t index = 11; index <= 15; ++index)
            cuts.emplace_back(" cut at picture " + std::to_string(index), starts[index]);
        cuts.emplace_back(" cut inside picture 13", (starts[13] + starts[14]) / 2);
        for (const auto& [where, length] : cuts) {
            const std::string name = made.name.toStdString() + where;
            Replay replay(folder.write("cut-" + made.name, content.left(length)));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened) << name;
            const auto check = [&](const std::string& done) {
                const int frame = replay.frame();
                if (frame < 0 || std::abs(replay.time() - made.time_of(frame)) > 1e-3)
                    wrong.push_back(name + ", " + done + ": frame " + std::to_string(frame) + " at " +
                                    std::to_string(replay.time()) + " s");
            };
            while (replay.pipeline().step(1))
                check("playing");
            replay.pipeline().seek(10.0);
            check("seek past the end");
            for (int step = 0; step < 3; ++step) {
                replay.pipeline().step(-1);
                check("step back");
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// Frames of 1/25 s up to 3.2 s and of 1/50 s from there on, as where a recording changed its rate. The lengths that
// demuxers give their frames last past the next frame here: those of Matroska and NUT follow the stated rate, and that
// of MP4 with B-frames is the same for each frame, 1/25 s in a file whose stamps were moved after it was written.
TEST(VariableRateReplay, ContainersFindEachFrameByItsTimeWhateverLengthTheirDemuxersGive)
{
    test_support::TempDir folder;
    constexpr int frames = 300;
    const QString stamps = "settb=1/1000,setpts='if(lt(N,80),N*40,3200+(N-80)*20)'";
    const QStringList faster = QStringList{"-vf", stamps, "-fps_mode", "passthrough", "-enc_time_base", "1:1000"} +
                               QStringList{"-c:v", "libx264", "-g", "12"};
    const QStringList b_frames = {"-bf", "3", "-x264-params", "b-pyramid=normal"};
    QStringList paths = make(folder, grey_source.arg(25).arg(frames / 25.0),
                             {{"h264.mkv", faster + QStringList{"-bf", "0"}},
                              {"h264-b.mkv", faster + b_frames},
                              {"h264-b.nut", faster + b_frames},
                              {"h264-b.mp4", faster + b_frames},
                              {"even.mp4", QStringList{"-c:v", "libx264", "-g", "12"} + b_frames}});
    const QString moved = folder.filePath("h264-b-moved.mp4");
    const auto remuxed = test_support::run_program(
        "ffmpeg", {"-v", "error", "-i", paths.takeLast(), "-c", "copy", "-bsf:v",
                   "setts=pts='if(lt(PTS*TB,3.2),PTS,1.6/TB+PTS/2)':dts='if(lt(DTS*TB,3.2),DTS,1.6/TB+DTS/2)'", moved});
    ASSERT_EQ(remuxed.exit_code, 0) << remuxed.errors.constData();
    paths.append(moved);
    const auto time_of = [](int frame) { return frame < 80 ? frame / 25.0 : 3.2 + (frame - 80) / 50.0; };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const std::vector<std::string> wrong = wrong_landings(replay, frames, time_of);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// Frames half a period apart here and there, at a stated 25 a second: the encoder rounds their stamps to the rate, so
// that two packets share a presentation stamp and the multiplexer moves one of them on. A seek into each frame, as
// stepping from the first shows them, lands on it.
TEST(VariableRateReplay, SeeksLandOnTheFramesAsSteppingShowsThemWhereStampsRepeat)
{
    test_support::TempDir folder;
    constexpr int frames = 200;
    const QStringList options = {
        "-vf", "setpts=(N+0.5*floor(N/7))/25/TB", "-fps_mode", "passthrough", "-c:v", "libx264", "-g", "50", "-bf",
        "3"};
    const QStringList paths =
        make(folder, grey_source.arg(25).arg(frames / 25.0), {{"film.ts", options}, {"film.mp4", options}});
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::pair<double, int>> shown = {{replay.time(), replay.frame()}};
        while (replay.pipeline().step(1) && replay.time() > shown.back().first)
            shown.emplace_back(replay.time(), replay.frame());
        ASSERT_GT(shown.size(), std::size_t(frames * 9 / 10));
        std::vector<std::string> wrong;
        for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
            replay.pipeline().seek(shown[i].first + 0.35 * (shown[i + 1].first - shown[i].first));
            if (replay.frame() != shown[i].second)
                wrong.push_back("frame " + std::to_string(replay.frame()) + " in frame " +
                                std::to_string(shown[i].second) + " at " + std::to_string(shown[i].first) + " s");
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}
