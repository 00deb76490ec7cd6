// MPEG-1 video, raw and in a program stream, with and without B-frames and at the common rates: each frame is found
// by its own time, by seeks and by steps, as in the same pictures of MPEG-2.

#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <algorithm>
#include <numeric>

using test_videos::Replay;

namespace {

struct Case {
    QString name;
    QString rate;
    double frames_per_second;
    QStringList options;
};

/// 200 frames at the rate given; frame n has the grey level 2 (n mod 100).
QString make_grey(const test_support::TempDir& folder, const Case& made)
{
    const QString path = folder.filePath(made.name);
    const QString source =
        QString(R"(color=c=black:s=64x48:r=%1:d=%2,format=rgb24,geq=r=2*mod(N\,100):g=2*mod(N\,100):b=2*mod(N\,100))")
            .arg(made.rate)
            .arg(200.5 / made.frames_per_second);
    const auto result =
        test_support::run_program("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v",
                                                        "200", "-pix_fmt", "yuv420p"} +
                                                made.options + QStringList{path});
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    return path;
}

/// Plays the 48 frames of a stream at 25 frames a second that lost frame `lost`, from the first one shown, and seeks
/// into each: the lost one's time shows the frame before it.
void play_and_seek_past_a_lost_frame(Replay& replay, test_videos::FrameChecks& checks, int lost)
{
    checks.check("opening", 0);
    for (int frame = 1; frame < 48; ++frame) {
        if (frame == lost)
            continue;
        replay.pipeline().step(1);
        checks.check("playing", frame);
    }
    for (int frame = 0; frame < 48; ++frame) {
        replay.pipeline().seek((frame + 0.5) / 25);
        checks.check("seek to " + std::to_string(frame), frame == lost ? frame - 1 : frame);
    }
}

} // namespace

TEST(RawMpeg1Replay, SeeksAndStepsLandOnTheFrameOfTheirTime)
{
    test_support::TempDir folder;
    const QStringList mpeg1 = {"-c:v", "mpeg1video"};
    const QStringList mpeg2 = {"-c:v", "mpeg2video"};
    const std::vector<Case> cases = {
        {"plain.m1v", "25", 25.0, mpeg1 + QStringList{"-bf", "0"}},
        {"b.m1v", "25", 25.0, mpeg1 + QStringList{"-bf", "2"}},
        {"film.m1v", "24000/1001", 24000 / 1001.0, mpeg1 + QStringList{"-bf", "2"}},
        {"ntsc.m1v", "30000/1001", 30000 / 1001.0, mpeg1 + QStringList{"-bf", "0"}},
        {"fifty.m1v", "50", 50.0, mpeg1 + QStringList{"-bf", "2"}},
        {"b.mpg", "25", 25.0, mpeg1 + QStringList{"-bf", "2", "-f", "mpeg"}},
        {"b.m2v", "25", 25.0, mpeg2 + QStringList{"-bf", "2"}},
        {"plain.m2v", "25", 25.0, mpeg2 + QStringList{"-bf", "0"}},
    };
    for (const Case& made : cases) {
        SCOPED_TRACE(made.name.toStdString());
        Replay replay(make_grey(folder, made));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const double rate = made.frames_per_second;
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& done, int expected) {
            if (replay.frame() != expected % 100 || std::abs(replay.time() * rate - expected) > 1e-3)
                wrong.push_back(done + ": frame " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s, not " + std::to_string(expected % 100));
        };
        check("opening", 0);
        for (int frame = 0; frame < 200; ++frame) {
            replay.pipeline().seek((frame + 0.5) / rate);
            check("seek to " + std::to_string(frame), frame);
        }
        const std::vector<std::pair<int, int>> steps = {{0, 1}, {40, -1}, {13, -3}, {5, 30}, {100, 99}, {190, -150}};
        for (const auto& [from, count] : steps) {
            replay.pipeline().seek(from / rate);
            replay.pipeline().step(count);
            check("step from " + std::to_string(from) + " by " + std::to_string(count),
                  std::clamp(from + count, 0, 199));
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// The end of the file cuts an I-frame before its slices, where the I-frame before, of an open group, is the last anchor
// shown. A seek by bytes lands on that I-frame, whose B-frames before it the decoder cannot give: the frames up to the
// last whole one still show under their own times. In a file this short the demuxer's probe reads the cut picture,
// whose coding extension it lacks, as a field, and counts the stamps of the first read from half a frame on.
TEST(RawMpeg1Replay, AStreamCutInTheHeadersOfAnIFrameShowsEachWholeFrameUnderItsTime)
{
    test_support::TempDir folder;
    struct Cut {
        QString name;
        QStringList options;
        bool last_i_frame; ///< the cut lies in the last I-frame, else in the first after 60 % of the bytes
    };
    const std::vector<Cut> cuts = {{"long.m2v", {"-bf", "2", "-g", "12", "-q:v", "2"}, false},
                                   {"short.m2v", {"-bf", "2", "-g", "12", "-q:v", "2", "-frames:v", "19"}, true}};
    for (const Cut& made : cuts) {
        SCOPED_TRACE(made.name.toStdString());
        const QString path = test_videos::make_grey_video(folder, made.name, "mpeg2video", made.options);
        QByteArray content = test_support::read_file(path);
        const QByteArray picture("\0\0\1\0", 4);
        qsizetype at = -1;
        for (qsizetype found = content.indexOf(picture, made.last_i_frame ? 0 : content.size() * 6 / 10);
             found >= 0 && found + 5 < content.size() && (at < 0 || made.last_i_frame);
             found = content.indexOf(picture, found + 4)) {
            if ((uint8_t(content.at(int(found + 5))) >> 3 & 7) == 1)
                at = found;
        }
        ASSERT_GT(at, 0);
        const qsizetype extension = content.indexOf(QByteArray("\0\0\1\xb5", 4), at);
        ASSERT_GT(extension, at);
        content.truncate(extension + 6);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        const auto counted =
            test_support::run_program("ffprobe", {"-v", "quiet", "-select_streams", "v:0", "-count_frames",
                                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
        const int last = QString::fromUtf8(counted.output).section(',', 0, 0).trimmed().toInt() - 1;
        ASSERT_GT(last, made.last_i_frame ? 10 : 50);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::string> wrong;
        for (int frame = 0; frame <= last; ++frame) {
            replay.pipeline().seek((frame + 0.5) / 25);
            if (replay.frame() != frame || std::abs(replay.time() * 25 - frame) > 1e-3)
                wrong.push_back("seek to " + std::to_string(frame) + ": frame " + std::to_string(replay.frame()) +
                                " at " + std::to_string(replay.time()) + " s");
        }
        // From the last frame, shown past the end, back to the one before it, decoded from the key frame before.
        replay.pipeline().seek(10.0);
        replay.pipeline().step(-1);
        if (replay.frame() != last - 1 || std::abs(replay.time() * 25 - (last - 1)) > 1e-3)
            wrong.push_back("step back from the end: frame " + std::to_string(replay.frame()) + " at " +
                            std::to_string(replay.time()) + " s");
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// Damage to the start code of a B-picture merges it with the packet before: the decoder never sees that picture, and
// the parser, which counts the stamps by the packets, would place every frame after it a frame early. The temporal
// references of the pictures tell where each lies, in playing, after seeks and in steps back alike, also in a stream
// that left out its group of pictures headers, whose groups begin at their I-pictures.
TEST(RawMpeg1Replay, FramesAfterABPictureMergedWithTheOneBeforeKeepTheirTimes)
{
    test_support::TempDir folder;
    // In decoding order I0 P3 B1 B2 P6 B4 B5 P9 B7 B8 I12 B10 B11 P15 B13 B14 ...: the first and the last B-frame shown
    // before an I-frame of an open group, and one between two P-frames.
    const struct {
        QString name;
        bool headless;
        std::size_t index;
        int lost;
    } cases[] = {{"b.m1v", false, 11, 10},         {"b.m1v", false, 12, 11},         {"b.m1v", false, 14, 13},
                 {"b.m1v", false, 24, 23},         {"headless-b.m1v", true, 11, 10}, {"headless-b.m1v", true, 14, 13},
                 {"headless-b.m2v", true, 12, 11}, {"headless-b.m2v", true, 24, 23}};
    for (const auto& made : cases) {
        SCOPED_TRACE(made.name.toStdString() + " " + std::to_string(made.lost));
        const QString format = made.name.endsWith("m1v") ? "mpeg1video" : "mpeg2video";
        const QString path = test_videos::make_grey_video(folder, made.name, format,
                                                          {"-bf", "2", "-g", "12", "-frames:v", "48", "-f", format});
        QByteArray damaged = test_support::read_file(path);
        const QByteArray group("\0\0\1\xb8", 4);
        for (int at = damaged.indexOf(group); made.headless && at >= 0; at = damaged.indexOf(group, at))
            damaged.remove(at, 8);
        const QByteArray picture("\0\0\1\0", 4);
        std::vector<qsizetype> starts;
        for (qsizetype at = damaged.indexOf(picture); at >= 0; at = damaged.indexOf(picture, at + 4))
            starts.push_back(at);
        ASSERT_EQ(starts.size(), 48u);
        ASSERT_EQ(uint8_t(damaged.at(int(starts[made.index] + 5))) >> 3 & 7, 3);
        damaged[int(starts[made.index] + 2)] = 2;
        Replay replay(folder.write("merged-" + made.name, damaged));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        play_and_seek_past_a_lost_frame(replay, checks, made.lost);
        replay.pipeline().seek(40.5 / 25);
        for (int frame = 39; frame > made.lost; --frame) {
            replay.pipeline().step(-1);
            checks.check("step back", frame);
        }
        EXPECT_EQ(checks.report(), "");
    }
}

// The parser stamps the I-pictures of MPEG-1 without B-frames itself, as it shows each picture as it is decoded: a
// P-picture lost whole before one still moves no key frame, so that a seek beyond it shows the frame of its time.
TEST(RawMpeg1Replay, SeeksBeyondAPPictureLostWholeInMpeg1WithoutBFramesLandOnTheirFrames)
{
    test_support::TempDir folder;
    const QString path =
        test_videos::make_grey_video(folder, "p.m1v", "mpeg1video", {"-bf", "0", "-g", "12", "-frames:v", "48"});
    QByteArray damaged = test_support::read_file(path);
    // P16, in the group of frames 12 to 23: the pictures after it refer to another one than their own, up to I24.
    const QByteArray picture("\0\0\1\0", 4);
    const int lost = damaged.indexOf(picture, [&] {
        int at = -1;
        for (int i = 0; i < 17; ++i)
            at = damaged.indexOf(picture, at + 1);
        return at;
    }());
    const int next = damaged.indexOf(picture, lost + 4);
    ASSERT_GT(next, lost);
    ASSERT_EQ(uint8_t(damaged.at(lost + 5)) >> 3 & 7, 2);
    damaged.remove(lost, next - lost);
    Replay replay(folder.write("lost-p.m1v", damaged));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    test_videos::FrameChecks checks(replay, 25.0);
    for (const int frame : {24, 30, 47, 35, 25, 12, 15}) {
        replay.pipeline().seek((frame + 0.5) / 25);
        checks.check("seek to " + std::to_string(frame), frame);
    }
    replay.pipeline().seek(30.5 / 25);
    replay.pipeline().step(-3);
    checks.check("step back", 27);
    EXPECT_EQ(checks.report(), "");
}

// A capture that loses a B-picture in every group loses many in all, though only one at each place: the frames after
// the hundredth keep their times as those after the first, in playing and after seeks alike.
TEST(RawMpeg1Replay, FramesAfterManyBPicturesMergedAlongTheStreamKeepTheirTimes)
{
    test_support::TempDir folder;
    const QString path = folder.filePath("long.m1v");
    // I0, then groups of three frames, I2 B0 B1 in decoding order; frame n has the grey level 2 (n mod 100).
    const auto made = test_support::run_program(
        "ffmpeg",
        {"-v", "error", "-f", "lavfi", "-i",
         R"(color=c=black:s=64x48:r=25:d=12,format=rgb24,geq=r=2*mod(N\,100):g=2*mod(N\,100):b=2*mod(N\,100))", "-c:v",
         "mpeg1video", "-q:v", "1", "-g", "3", "-bf", "2", "-pix_fmt", "yuv420p", "-f", "mpeg1video", path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    QByteArray damaged = test_support::read_file(path);
    const QByteArray picture("\0\0\1\0", 4);
    std::vector<qsizetype> starts;
    for (qsizetype at = damaged.indexOf(picture); at >= 0; at = damaged.indexOf(picture, at + 4))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), 300u);
    // The first B-frame of each group of three from the second on, frame 3k - 2, merges with its I-frame.
    for (std::size_t group = 2; group < 99; ++group) {
        ASSERT_EQ(uint8_t(damaged.at(int(starts[3 * group - 1] + 5))) >> 3 & 7, 3);
        damaged[int(starts[3 * group - 1] + 2)] = 2;
    }
    Replay replay(folder.write("merged.m1v", damaged));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<std::string> wrong;
    const auto check = [&](const std::string& done, int frame) {
        if (replay.frame() != frame % 100 || std::abs(replay.time() * 25 - frame) > 1e-3)
            wrong.push_back(done + " " + std::to_string(frame) + ": frame " + std::to_string(replay.frame()) + " at " +
                            std::to_string(replay.time()) + " s");
    };
    for (int frame = 1; frame < 299; ++frame) {
        if (frame >= 4 && frame < 295 && frame % 3 == 1)
            continue;
        replay.pipeline().step(1);
        check("playing", frame);
    }
    for (const int frame : {290, 251, 212, 296, 200, 5}) {
        replay.pipeline().seek((frame + 0.5) / 25);
        check("seek to", frame);
    }
    EXPECT_EQ(wrong, std::vector<std::string>());
}

// A flipped bit in the temporal reference of a P-frame leaves every picture in the stream: the references of its group
// no longer fit the order of its pictures, and no frame moves, as where one was taken to be lost, in MPEG-1 and MPEG-2
// alike.
TEST(RawMpeg1Replay, ADamagedTemporalReferenceMovesNoFrame)
{
    test_support::TempDir folder;
    // In decoding order I0 P3 B1 B2 P6 B4 B5 P9 B7 B8, then I12 B10 B11 P15 B13 B14 P18 ... in groups of 12, or without
    // B-frames in the order shown.
    const struct {
        QString name;
        QStringList options;
        std::size_t damaged;
        int type;
    } cases[] = {{"b.m1v", {"-g", "12", "-bf", "2", "-f", "mpeg1video"}, 16, 2},
                 {"b.m2v", {"-g", "12", "-bf", "2", "-f", "mpeg2video"}, 16, 2},
                 {"p.m2v", {"-g", "12", "-bf", "0", "-f", "mpeg2video"}, 8, 2},
                 {"bbb.m2v", {"-g", "15", "-bf", "3", "-f", "mpeg2video"}, 10, 3}};
    for (const auto& made : cases) {
        SCOPED_TRACE(made.name.toStdString());
        const QString path =
            test_videos::make_grey_video(folder, made.name, made.name.endsWith("m1v") ? "mpeg1video" : "mpeg2video",
                                         QStringList{"-frames:v", "48"} + made.options);
        QByteArray content = test_support::read_file(path);
        const QByteArray picture("\0\0\1\0", 4);
        std::vector<qsizetype> starts;
        for (qsizetype at = content.indexOf(picture); at >= 0; at = content.indexOf(picture, at + 4))
            starts.push_back(at);
        ASSERT_EQ(starts.size(), 48u);
        const int at = int(starts[made.damaged] + 4);
        ASSERT_EQ(uint8_t(content.at(at + 1)) >> 3 & 7, made.type);
        // The reference of P18, 8 in its group of frames 10 to 21, becomes 12, as does that of P8 without B-frames;
        // with three B-frames in groups of 15 (I0 P4 B1 B2 B3 P8 B5 B6 B7 P12 B9 ...), that of B9 becomes 13.
        content[at] = char(content.at(at) ^ 0x01);
        Replay replay(folder.write("damaged-" + made.name, content));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        std::vector<int> seeks(48);
        std::iota(seeks.begin(), seeks.end(), 0);
        checks.play_then_seek(48, seeks);
        EXPECT_EQ(checks.report(), "");
    }
}

// Damage that raises the temporal reference of a B-frame by one reads as the frame before it lost, until the next
// B-frame collides with it: the frames after the two keep their times, in MPEG-1 and MPEG-2 alike. The damaged one
// comes out of the decoder before that next one is read, and still shows under its own time, also where it is among
// the pictures that a seek read ahead as it landed on the I-frame of its closed group.
TEST(RawMpeg1Replay, ABReferenceRaisedByOneMovesNoFrame)
{
    test_support::TempDir folder;
    const QStringList closed = {"-flags", "+cgop", "-sc_threshold", "1000000000"};
    const struct {
        QString format;
        QStringList options;
        int index; ///< of the picture raised, in decoding order
        int reference;
    } cases[] = {
        // I12 B10 B11 P15 B13 B14 ... from the 11th picture on: B13 has the reference 3 of its group.
        {"mpeg1video", {}, 14, 3},
        {"mpeg2video", {}, 14, 3},
        // Groups of ten, I10 P13 B11 B12 ... from the 11th picture on.
        {"mpeg2video", closed, 12, 1},
    };
    for (const auto& made : cases) {
        SCOPED_TRACE(made.format.toStdString() + " " + std::to_string(made.index));
        const QString name = QString("%1-%2.mpg").arg(made.format).arg(made.index);
        const QString path = test_videos::make_grey_video(
            folder, name, made.format,
            QStringList{"-bf", "2", "-g", "12", "-frames:v", "48", "-f", made.format} + made.options);
        QByteArray damaged = test_support::read_file(path);
        const QByteArray picture("\0\0\1\0", 4);
        int at = -1;
        for (int i = 0; i <= made.index; ++i)
            at = damaged.indexOf(picture, at + 1);
        ASSERT_EQ(uint8_t(damaged.at(at + 5)) >> 3 & 7, 3);
        ASSERT_EQ(uint8_t(damaged.at(at + 4)) << 2 | uint8_t(damaged.at(at + 5)) >> 6, made.reference);
        const int raised = made.reference + 1;
        damaged[at + 4] = char(raised >> 2);
        damaged[at + 5] = char((uint8_t(damaged.at(at + 5)) & 0x3f) | (raised & 3) << 6);
        Replay replay(folder.write("raised-" + name, damaged));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        std::vector<int> seeks(48);
        std::iota(seeks.begin(), seeks.end(), 0);
        checks.play_then_seek(48, seeks);
        replay.pipeline().seek(23.5 / 25);
        for (int frame = 22; frame > 10; --frame) {
            replay.pipeline().step(-1);
            checks.check("step back", frame);
        }
        EXPECT_EQ(checks.report(), "");
    }
}

// The anchor picture that a group shows last, lost whole, leaves no gap in the references of its group, which reads as
// one a frame shorter: the time codes of the group headers tell it, while a group that was encoded shorter, as at a
// key frame forced in between, keeps its frames where they are. A stream may state its rate, at which the time codes
// count, in its first sequence header alone, which a seek into the group passes over.
TEST(RawMpeg1Replay, AGroupThatLostItsLastPictureWholeIsToldByTheTimeCodes)
{
    test_support::TempDir folder;
    const struct {
        QString name;
        QStringList options;
        int lost; ///< the picture taken out, shown as that frame; -1 for none
        bool rate_once = false;
    } cases[] = {
        {"p.m1v", {"-g", "12"}, 23},
        {"p.m2v", {"-g", "12"}, 23},
        {"once.m2v", {"-g", "12"}, 23, true},
        // Groups of frames 0 to 11, 12 to 22 and 23 on.
        {"forced.m2v", {"-g", "12", "-force_key_frames", "expr:eq(n,23)"}, -1},
        {"forced.m1v", {"-g", "12", "-force_key_frames", "expr:eq(n,23)"}, 22},
    };
    const QByteArray sequence("\0\0\1\xb3", 4);
    const QByteArray group("\0\0\1\xb8", 4);
    for (const auto& made : cases) {
        SCOPED_TRACE(made.name.toStdString());
        const QString format = made.name.endsWith("m1v") ? "mpeg1video" : "mpeg2video";
        const QString path = test_videos::make_grey_video(
            folder, made.name, format, QStringList{"-bf", "0", "-frames:v", "48", "-f", format} + made.options);
        QByteArray content = test_support::read_file(path);
        // The sequence headers after the first, with their extensions, up to the group header that follows each.
        for (int at = content.indexOf(sequence, 4); made.rate_once && at >= 0; at = content.indexOf(sequence, at))
            content.remove(at, content.indexOf(group, at) - at);
        if (made.lost >= 0) {
            // Without B-frames the pictures are sent in the order shown; the picture ends where the headers before
            // the next group begin.
            const QByteArray picture("\0\0\1\0", 4);
            int at = -1;
            for (int i = 0; i <= made.lost; ++i)
                at = content.indexOf(picture, at + 1);
            ASSERT_EQ(uint8_t(content.at(at + 5)) >> 3 & 7, 2);
            const int headers = content.indexOf(made.rate_once ? group : sequence, at);
            ASSERT_LT(headers, content.indexOf(picture, at + 1));
            content.remove(at, headers - at);
        }
        Replay replay(folder.write("lost-" + made.name, content));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        play_and_seek_past_a_lost_frame(replay, checks, made.lost);
        replay.pipeline().seek(30.5 / 25);
        for (int frame = 29; frame > 15; --frame) {
            if (frame == made.lost)
                continue;
            replay.pipeline().step(-1);
            checks.check("step back", frame);
        }
        EXPECT_EQ(checks.report(), "");
    }
}

// After a picture lost, the parser's stamps that the demuxer searches by lie a frame early up to the end: a seek into
// the last frame or beyond the end lands on the key frames that the scan placed, and shows the last frame under its
// own time, whether the picture lost merged with the one before or was taken whole.
TEST(RawMpeg1Replay, SeeksPastTheStartOfTheLastFrameAfterAPictureLostShowItUnderItsTime)
{
    test_support::TempDir folder;
    const struct {
        QString format;
        QStringList options;
        int index; ///< of the B-frame lost, in decoding order
        bool whole;
    } cases[] = {
        // I0 P3 B1 B2 P6 B4 B5 P9 B7 B8 I12 B10 ...: B10 merges with I12 before it.
        {"mpeg1video", {"-bf", "2", "-g", "12"}, 11, false},
        // I0 P4 B1 B2 B3 P8 B5 B6 B7 P12 B9 B10 B11, then I16 B13 B14 B15 P20 B17 ...: B17 is taken.
        {"mpeg2video", {"-bf", "3", "-g", "16"}, 18, true},
    };
    for (const auto& made : cases) {
        SCOPED_TRACE(made.format.toStdString());
        const QString path =
            test_videos::make_grey_video(folder, made.format + ".mpg", made.format,
                                         QStringList{"-frames:v", "100", "-f", made.format} + made.options);
        QByteArray damaged = test_support::read_file(path);
        const QByteArray picture("\0\0\1\0", 4);
        int at = -1;
        for (int i = 0; i <= made.index; ++i)
            at = damaged.indexOf(picture, at + 1);
        ASSERT_EQ(uint8_t(damaged.at(at + 5)) >> 3 & 7, 3);
        if (made.whole)
            damaged.remove(at, damaged.indexOf(picture, at + 1) - at);
        else
            damaged[at + 2] = 2;
        Replay replay(folder.write("lost-" + made.format + ".mpg", damaged));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        replay.pipeline().seek(98.5 / 25);
        checks.check("seek to 98", 98);
        // From the frame before, and from the last frame itself.
        for (const double past : {0.1, 0.9, 1.5, 12.0}) {
            replay.pipeline().seek((99 + past) / 25);
            checks.check("seek to " + std::to_string(99 + past), 99);
            replay.pipeline().seek((99 + past + 2.0) / 25);
            checks.check("seek to " + std::to_string(99 + past + 2.0), 99);
            replay.pipeline().step(-1);
            checks.check("step back", 98);
        }
        EXPECT_EQ(checks.report(), "");
    }
}

// A stream whose group of pictures headers are gone still restarts its temporal references at each I-picture that
// began a group. Each file ends with such an I-picture, the anchor that the decoder gives last at the end, which
// is placed from its own reference.
TEST(RawMpeg1Replay, AStreamWithoutGroupHeadersShowsItsLastFrameAtItsTime)
{
    test_support::TempDir folder;
    const struct {
        QString name;
        int frames;
        QStringList options;
    } cases[] = {{"b1.m2v", 37, {"-g", "12", "-bf", "1"}},
                 {"b2.m2v", 49, {"-g", "12", "-bf", "2"}},
                 {"i-b.m2v", 50, {"-g", "3", "-bf", "2"}},
                 {"b2.m1v", 49, {"-g", "12", "-bf", "2"}}};
    for (const auto& made : cases) {
        SCOPED_TRACE(made.name.toStdString());
        const QString path =
            test_videos::make_grey_video(folder, made.name, made.name.endsWith("m1v") ? "mpeg1video" : "mpeg2video",
                                         QStringList{"-frames:v", QString::number(made.frames), "-f",
                                                     made.name.endsWith("m1v") ? "mpeg1video" : "mpeg2video"} +
                                             made.options);
        QByteArray content = test_support::read_file(path);
        // The header is its start code and four bytes of time code and flags.
        const QByteArray group("\0\0\1\xb8", 4);
        int removed = 0;
        for (qsizetype at = content.indexOf(group); at >= 0; at = content.indexOf(group, at), ++removed)
            content.remove(at, 8);
        ASSERT_GT(removed, 1);
        Replay replay(folder.write("headless-" + made.name, content));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.play_then_seek(made.frames, {made.frames - 1, 0, made.frames - 2});
        EXPECT_EQ(checks.report(), "");
    }
}

// The end of a stream without group of pictures headers cut off the B-frames that its last I-picture begins a group
// with, as in a file still being written: the scan of key frames places that I-picture at the time that its reference
// tells, as the replay does, so that a step back from it shows the frame before those cut.
TEST(RawMpeg1Replay, AStepBackFromTheLastIPictureOfAHeadlessStreamCutBeforeItsBFramesShowsTheFrameBefore)
{
    test_support::TempDir folder;
    const struct {
        QString name;
        int frames;
        int b_frames;
    } cases[] = {{"b1.m2v", 37, 1}, {"b1.m1v", 37, 1}, {"b2.m2v", 49, 2}};
    for (const auto& made : cases) {
        SCOPED_TRACE(made.name.toStdString());
        const QString format = made.name.endsWith("m1v") ? "mpeg1video" : "mpeg2video";
        const QString path = test_videos::make_grey_video(folder, made.name, format,
                                                          {"-frames:v", QString::number(made.frames), "-f", format,
                                                           "-g", "12", "-bf", QString::number(made.b_frames)});
        QByteArray content = test_support::read_file(path);
        const QByteArray group("\0\0\1\xb8", 4);
        for (qsizetype at = content.indexOf(group); at >= 0; at = content.indexOf(group, at))
            content.remove(at, 8);
        // The B-frames follow the I-picture, the last anchor picture sent.
        const QByteArray picture("\0\0\1\0", 4);
        qsizetype cut = content.size();
        for (int b = 0; b < made.b_frames; ++b)
            cut = content.lastIndexOf(picture, cut - 1);
        content.truncate(cut);
        Replay replay(folder.write("cut-" + made.name, content));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        const int last = made.frames - 1;
        const int before = last - made.b_frames - 1;
        replay.pipeline().seek((last + 0.5) / 25.0);
        EXPECT_EQ(replay.shows_other_than(last, 25.0), "");
        replay.pipeline().step(-1);
        EXPECT_EQ(replay.shows_other_than(before, 25.0), "");
        replay.pipeline().step(1);
        EXPECT_EQ(replay.shows_other_than(last, 25.0), "");
    }
}
