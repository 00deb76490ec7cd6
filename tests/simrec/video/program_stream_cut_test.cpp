#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <algorithm>
#include <cmath>

using test_videos::FrameChecks;
using test_videos::Replay;

namespace {

/// A program stream of grey frames, 25 a second: frame n has the grey level 2n, counted from `first`.
QString make_grey(const test_support::TempDir& folder, const QString& name, const QStringList& options,
                  const QString& size = "96x64", int first = 0, double seconds = 4)
{
    const QString path = folder.filePath(name);
    const QString level = QString("2*(N+%1)").arg(first);
    const auto made = test_support::run_program(
        "ffmpeg",
        QStringList{
            "-v", "error", "-y", "-f", "lavfi", "-i",
            QString("color=c=black:s=%1:r=25:d=%2,format=rgb24,geq=r=mod(%3\\,256):g=mod(%3\\,256):b=mod(%3\\,256)")
                .arg(size)
                .arg(seconds)
                .arg(level)} +
            options + QStringList{"-pix_fmt", "yuv420p", "-f", "mpeg", path});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    return path;
}

/// What went wrong in a file cut at `size` bytes: playing shows each frame under its own time, in order; a seek shows
/// the frame of its time, or where that one is left out at the cut end, the last one played. With `every_frame`,
/// playing leaves none out before that end; without `seek`, only playing is checked.
std::vector<std::string> check_cut(const test_support::TempDir& folder, const QByteArray& content, qsizetype size,
                                   bool every_frame, bool seek)
{
    std::vector<std::string> wrong;
    Replay replay(folder.write("cut.mpg", content.left(size)));
    if (replay.opened() != ZelReplayPipeline::opened)
        return wrong;
    const std::string where = std::to_string(size) + " bytes: ";
    std::vector<int> held;
    do {
        const int frame = replay.frame();
        const bool gap = !held.empty() && (every_frame ? frame != held.back() + 1 : frame <= held.back());
        if (frame != std::lround(replay.time() * 25.0) || gap)
            wrong.push_back(where + "playing showed frame " + std::to_string(frame) + " at " +
                            std::to_string(replay.time()) + " s after frame " +
                            std::to_string(held.empty() ? -1 : held.back()));
        held.push_back(frame);
    } while (replay.pipeline().step(1) && held.size() < 150);
    for (int frame = 0; seek && frame < 100; frame += 1 + frame % 3) {
        replay.pipeline().seek((frame + 0.5) / 25.0);
        const int shown = replay.frame();
        const auto after = std::upper_bound(held.begin(), held.end(), frame);
        const int expected = after == held.begin() ? held.front() : *(after - 1);
        const bool right = std::binary_search(held.begin(), held.end(), frame) ? shown == frame : shown == expected;
        if (!right || std::abs(replay.time() * 25.0 - shown) > 1e-3)
            wrong.push_back(where + "a seek to frame " + std::to_string(frame) + " showed frame " +
                            std::to_string(shown) + " at " + std::to_string(replay.time()) + " s");
    }
    return wrong;
}

/// The program stream of MPEG-1's system layer, as ffmpeg writes it, with every video packet that states a decoding
/// stamp beside its presentation stamp rewritten to state the presentation stamp alone, as some writers do: the five
/// bytes of the decoding stamp become stuffing before it.
QByteArray without_decoding_stamps(QByteArray stream)
{
    const auto byte = [&](qsizetype at) { return at < stream.size() ? uint8_t(stream.at(int(at))) : uint8_t(0); };
    for (qsizetype at = stream.indexOf(QByteArray::fromHex("000001")); at >= 0 && at + 6 <= stream.size();
         at = stream.indexOf(QByteArray::fromHex("000001"), at)) {
        const uint8_t id = byte(at + 3);
        if (id == 0xba) {
            at += 12;
            continue;
        }
        if (id < 0xbb) {
            at += 3;
            continue;
        }
        const qsizetype end = at + 6 + (byte(at + 4) << 8 | byte(at + 5));
        if (id >= 0xe0 && id <= 0xef) {
            const qsizetype header = at + 6;
            qsizetype stamps = header;
            while (byte(stamps) == 0xff)
                ++stamps;
            const qsizetype stuffing = stamps - header;
            const qsizetype buffer = (byte(stamps) >> 6) == 1 ? 2 : 0;
            stamps += buffer;
            if (byte(stamps) >> 4 == 3 && stamps + 10 <= stream.size()) {
                const QByteArray kept = stream.mid(stamps - buffer, buffer);
                QByteArray presentation = stream.mid(stamps, 5);
                presentation[0] = char((presentation[0] & 0x0f) | 0x20);
                stream.replace(header, stamps + 10 - header, QByteArray(stuffing + 5, '\xff') + kept + presentation);
            }
        }
        at = end;
    }
    return stream;
}

/// Seeks on both sides of the join of two recordings of `first` and `second` frames show each frame under its own
/// time, counted on from the first recording.
void expect_counted_on(Replay& replay, int first, int second)
{
    const int last = first + second - 1;
    for (const int frame : {first + 3, 10, last, first - 1, first, last - 20, 0}) {
        replay.pipeline().seek((frame + 0.5) / 25.0);
        // The grey level of a frame counts on from 254 to 0.
        EXPECT_EQ(replay.frame(), frame % 128) << "a seek to frame " << frame;
        EXPECT_NEAR(replay.time(), frame / 25.0, 1e-6) << "a seek to frame " << frame;
    }
}

} // namespace

// Tiny H.264 pictures without B-frames share a packet, and pictures that change alike from frame to frame repeat the
// same bytes: cut inside a packet, the file loses only the picture that the cut ends, never one of the same bytes
// before it.
TEST(ProgramStreamCuts, RepeatedPicturesBeforeTheCutArePlayed)
{
    test_support::TempDir folder;
    const QByteArray content =
        test_support::read_file(make_grey(folder, "still.mpg", {"-c:v", "libx264", "-g", "25", "-bf", "0"}));
    std::vector<std::string> wrong;
    for (qsizetype size = content.size() * 28 / 100; size < content.size() * 32 / 100; ++size) {
        for (std::string& text : check_cut(folder, content, size, true, false))
            wrong.push_back(std::move(text));
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// The parser gives the stamps of a packet of the container to the picture that ends in it as well as to the one that
// begins in it: the one before keeps its own time, also where the end of the file cuts the one after.
TEST(ProgramStreamCuts, APictureThatEndsInAPacketKeepsItsOwnTime)
{
    test_support::TempDir folder;
    const QByteArray content =
        test_support::read_file(make_grey(folder, "still.mpg", {"-c:v", "libx264", "-g", "25", "-bf", "0"}));
    std::vector<std::string> wrong;
    for (qsizetype size = content.size() * 66 / 100; size < content.size() * 72 / 100; size += 3) {
        for (std::string& text : check_cut(folder, content, size, true, false))
            wrong.push_back(std::move(text));
    }
    for (std::string& text : check_cut(folder, content, content.size(), true, false))
        wrong.push_back(std::move(text));
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// Small program streams cut at every twentieth of their bytes, H.264 with and without B-frames and sound, and MPEG-2:
// every frame shown is the file's frame for its time.
TEST(ProgramStreamCuts, EveryFrameShownAfterASeekIsTheOneOfItsTime)
{
    test_support::TempDir folder;
    const QStringList sound = {"-f", "lavfi", "-i", "sine=d=4", "-c:a", "mp2", "-b:a", "64k"};
    const QStringList h264 = {"-c:v", "libx264", "-g", "25"};
    const struct {
        QString name;
        QStringList options;
        bool b_frames;
    } files[] = {
        {"h264.mpg", h264 + QStringList{"-bf", "0"}, false},
        {"h264-sound.mpg", sound + h264 + QStringList{"-bf", "0"}, false},
        {"h264-b.mpg", h264 + QStringList{"-bf", "3"}, true},
        {"h264-b-sound.mpg", sound + h264 + QStringList{"-bf", "3"}, true},
        {"mpeg2.mpg", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}, true},
    };
    for (const auto& file : files) {
        const QByteArray content = test_support::read_file(make_grey(folder, file.name, file.options));
        std::vector<std::string> wrong;
        for (int percent = 5; percent <= 100; percent += 5) {
            for (std::string& text : check_cut(folder, content, content.size() * percent / 100, !file.b_frames, true))
                wrong.push_back(std::move(text));
        }
        EXPECT_TRUE(wrong.empty()) << file.name.toStdString() << ": " << wrong.size()
                                   << " wrong, the first: " << wrong.front();
    }
}

// Two recordings joined into one file, the second one's stamps below the first one's: the time runs on from the first
// recording's frames, each frame a frame's duration after the one before, and a seek reaches those of the second.
TEST(ProgramStreamCuts, JoinedRecordingsWhoseStampsJumpBackPlayOn)
{
    test_support::TempDir folder;
    const struct {
        QString name;
        QStringList options;
    } codecs[] = {
        {"mpeg2.mpg", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}},
        {"mpeg1.mpg", {"-c:v", "mpeg1video", "-q:v", "2", "-g", "12", "-bf", "0"}},
        {"h264.mpg", {"-c:v", "libx264", "-g", "12", "-bf", "0"}},
        {"h264-b.mpg", {"-c:v", "libx264", "-g", "12", "-bf", "2"}},
    };
    for (const auto& codec : codecs) {
        SCOPED_TRACE(codec.name.toStdString());
        const QString first = make_grey(folder, "first-" + codec.name,
                                        codec.options + QStringList{"-output_ts_offset", "20"}, "160x120", 0, 2);
        const QString second = make_grey(folder, "second-" + codec.name, codec.options, "160x120", 50, 2);
        Replay replay(
            folder.write("joined-" + codec.name, test_support::read_file(first) + test_support::read_file(second)));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        FrameChecks checks(replay, 25.0);
        checks.play_then_seek(100, {75, 12, 99, 50, 49, 30, 62, 0, 88});
        EXPECT_TRUE(replay.pipeline().step(-3));
        checks.check("step back", 85);
        EXPECT_EQ(checks.report(), "");
    }
}

// A short recording joined after a long one, or before it, lies between the places evenly through the file: the
// stamps that jump back at its start or end are found all the same, and each frame is shown under its own time.
TEST(ProgramStreamCuts, AShortRecordingJoinedToALongOneIsCountedOn)
{
    test_support::TempDir folder;
    const QStringList options = {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"};
    const struct {
        int first;  ///< frames
        int second; ///< frames
    } joins[] = {{500, 50}, {100, 1000}};
    for (const auto& join : joins) {
        SCOPED_TRACE(std::to_string(join.first) + " + " + std::to_string(join.second) + " frames");
        const QString first = make_grey(folder, "first.mpg", options, "160x120", 0, join.first / 25.0);
        const QString second = make_grey(folder, "second.mpg", options, "160x120", join.first, join.second / 25.0);
        Replay replay(folder.write("joined.mpg", test_support::read_file(first) + test_support::read_file(second)));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        expect_counted_on(replay, join.first, join.second);
    }
}

// Joins that the stamps at places spread through the file hardly show, or not at all: a second recording that begins
// half a second before the first one ended, a short first recording before a long one, and two joined before a tail of
// zeros that holds all but the first of those places. The time runs on from the first recording all the same.
TEST(ProgramStreamCuts, JoinsThatTheSampledPlacesHardlyShowAreCountedOn)
{
    test_support::TempDir folder;
    const QStringList options = {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"};
    const struct {
        const char* name;
        int first;            ///< frames
        double first_offset;  ///< seconds
        int second;           ///< frames
        double second_offset; ///< seconds
        qsizetype zeros;      ///< bytes after the second
    } joins[] = {
        {"overlapping by half a second", 50, 20.0, 50, 21.5, 0},
        {"2.2 s before 40 s", 55, 0.0, 1000, 0.0, 0},
        {"before a tail of zeros", 50, 20.0, 50, 0.0, 8 << 20},
    };
    for (const auto& join : joins) {
        SCOPED_TRACE(join.name);
        const QString first = make_grey(folder, "first.mpg",
                                        options + QStringList{"-output_ts_offset", QString::number(join.first_offset)},
                                        "160x120", 0, join.first / 25.0);
        const QString second = make_grey(
            folder, "second.mpg", options + QStringList{"-output_ts_offset", QString::number(join.second_offset)},
            "160x120", join.first, join.second / 25.0);
        Replay replay(folder.write("joined.mpg", test_support::read_file(first) + test_support::read_file(second) +
                                                     QByteArray(join.zeros, '\0')));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        expect_counted_on(replay, join.first, join.second);
    }
}

// Anchor pictures whose packets state their presentation stamp alone lie ahead of the B-frames decoded after them by
// as many frames as those: in a short recording, the stamps found at two places near each other fall by several
// frames without any join. A recording with a gap in it plays as the same one whose packets state both stamps:
// counted on as a join, it would lose its gap, its frames after the gap shown two seconds early.
TEST(ProgramStreamCuts, AnchorPicturesStampedForTheirPresentationAloneMakeNoJoin)
{
    test_support::TempDir folder;
    // Noise makes each picture fill packets of its own, in the order decoded.
    const QStringList options = {"-c:v", "mpeg2video", "-q:v", "1", "-qmin", "1", "-g", "15", "-bf", "7"};
    const auto make = [&](const QString& name, int first, double offset) {
        const QString path = folder.filePath(name);
        const QString level = QString("mod(2*(N+%1)+1\\,256)").arg(first);
        const QString source =
            QString("color=c=black:s=352x288:r=25:d=0.6,format=rgb24,geq=r=%1:g=%1:b=%1,noise=alls=8:allf=t")
                .arg(level);
        const auto made = test_support::run_program(
            "ffmpeg",
            QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source} + options +
                QStringList{"-output_ts_offset", QString::number(offset), "-pix_fmt", "yuv420p", "-f", "mpeg", path});
        EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
        return test_support::read_file(path);
    };
    const QByteArray both = make("first.mpg", 0, 0) + make("second.mpg", 15, 3);
    Replay stated(folder.write("both.mpg", both));
    Replay presented(folder.write("presented.mpg", without_decoding_stamps(both)));
    ASSERT_EQ(stated.opened(), ZelReplayPipeline::opened);
    ASSERT_EQ(presented.opened(), ZelReplayPipeline::opened);
    // The frames after the gap count on from the first B-frame's stamps there, and may come half a frame late.
    for (const double time : {2.5, 0.3, 3.0, 2.7, 1.5, 0.55}) {
        stated.pipeline().seek(time);
        presented.pipeline().seek(time);
        EXPECT_NEAR(presented.frame(), stated.frame(), 1) << "a seek to " << time << " s";
        EXPECT_NEAR(presented.time(), stated.time(), 0.5 / 25 + 1e-6) << "a seek to " << time << " s";
    }
    ASSERT_TRUE(presented.pipeline().step(5));
    EXPECT_GT(presented.time(), 0.8);
}

// Where the end of the file cuts the picture that owns the stamps that the one before it was given too, a seek that
// lands in the packet of the container before counts its frames from the right one.
TEST(ProgramStreamCuts, ASeekNearTheCutEndShowsTheFrameOfItsTime)
{
    test_support::TempDir folder;
    const QByteArray content =
        test_support::read_file(make_grey(folder, "still.mpg", {"-c:v", "libx264", "-g", "25", "-bf", "0"}));
    std::vector<std::string> wrong;
    for (qsizetype size = content.size() * 66 / 100; size < content.size() * 72 / 100; size += 13) {
        for (std::string& text : check_cut(folder, content, size, true, true))
            wrong.push_back(std::move(text));
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// A few pictures of MPEG-2 cut to about two leave the demuxer too little to measure their rate by: it comes out as
// that of the fields, or between. The sequence header's rate holds, with the extension that scales it, and every frame
// is shown under its own time.
TEST(ProgramStreamCuts, ATinyCutFileKeepsTheRateOfItsSequenceHeader)
{
    test_support::TempDir folder;
    const QByteArray content = test_support::read_file(
        make_grey(folder, "four.mpg", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "0"}, "96x64", 0, 0.16));
    std::vector<std::string> wrong;
    for (qsizetype size = content.size() / 10; size <= content.size(); size += 31) {
        Replay replay(folder.write("cut.mpg", content.left(size)));
        if (replay.opened() != ZelReplayPipeline::opened)
            continue;
        if (replay.pipeline().frames_per_second() != 25.0)
            wrong.push_back(std::to_string(size) + " bytes: " + std::to_string(replay.pipeline().frames_per_second()) +
                            " frames a second");
        for (std::string& text : check_cut(folder, content, size, true, true))
            wrong.push_back(std::move(text));
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();

    // 12 frames a second are stated as 24 halved by the extension.
    const QByteArray slow = test_support::read_file(make_grey(
        folder, "slow.mpg", {"-r", "12", "-c:v", "mpeg2video", "-q:v", "2", "-bf", "0"}, "96x64", 0, 5 / 12.0));
    for (qsizetype size = slow.size() / 10; size <= slow.size(); size += 31) {
        Replay replay(folder.write("cut.mpg", slow.left(size)));
        if (replay.opened() == ZelReplayPipeline::opened) {
            EXPECT_EQ(replay.pipeline().frames_per_second(), 12.0) << size << " bytes";
        }
    }
}

// A program stream that lost its first bytes begins within a group of pictures: its first anchor picture is decoded
// before B-frames that refer to the frames lost, which the decoder leaves out. That anchor is the first frame shown,
// and each frame after it comes its own number of frame periods later, for playing and seeking alike.
TEST(ProgramStreamCuts, AStreamThatLostItsStartShowsEveryFrameAfterTheFirstOneAtItsDistance)
{
    test_support::TempDir folder;
    std::vector<std::string> wrong;
    for (const QString codec : {"mpeg1video", "mpeg2video"}) {
        const QByteArray content =
            test_support::read_file(make_grey(folder, codec + ".mpg", {"-c:v", codec, "-g", "12", "-bf", "2"}));
        for (const qsizetype lost : {34, 200, 1500, 2200, 3000, 4000}) {
            Replay replay(folder.write("lost.mpg", content.mid(lost)));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened) << qUtf8Printable(codec) << " " << lost;
            const std::string where = codec.toStdString() + " without " + std::to_string(lost) + " bytes: ";
            const int first = replay.frame();
            const double start = replay.time() * 25.0 - first;
            const auto check = [&](const std::string& done, int expected) {
                if (replay.frame() != expected || std::abs(replay.time() * 25.0 - start - expected) > 1e-3)
                    wrong.push_back(where + done + " showed frame " + std::to_string(replay.frame()) + " at " +
                                    std::to_string(replay.time()) + " s, not " + std::to_string(expected));
            };
            for (int frame = first + 1; frame < 100; ++frame) {
                replay.pipeline().step(1);
                check("playing", frame);
            }
            for (const int frame : {first + 1, 99, first + 20, first}) {
                replay.pipeline().seek((frame + start + 0.5) / 25.0);
                check("a seek to frame " + std::to_string(frame), frame);
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}

// Where the file lost the start of its first packet of the container, the stamps of the next one are the only ones
// left, and the frames before them, from the first one shown on, are counted back from them: the first frame shown
// after opening lies as far before the next ones as after a seek.
TEST(ProgramStreamCuts, TheFirstFrameOfAStreamWithASingleStampKeepsItsDistance)
{
    test_support::TempDir folder;
    std::vector<std::string> wrong;
    for (const QString codec : {"mpeg1video", "mpeg2video"}) {
        const QByteArray content = test_support::read_file(
            make_grey(folder, codec + ".mpg", {"-c:v", codec, "-g", "12", "-bf", "2", "-packetsize", "6000"}, "64x48"));
        const qsizetype second = content.indexOf(QByteArray::fromHex("000001e0"), 100);
        ASSERT_GT(second, 0) << qUtf8Printable(codec);
        ASSERT_EQ(content.indexOf(QByteArray::fromHex("000001e0"), second + 4), -1) << qUtf8Printable(codec);
        Replay replay(folder.write("lost.mpg", content.mid(second - 20)));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened) << qUtf8Printable(codec);
        std::vector<std::pair<int, double>> shown;
        do {
            shown.emplace_back(replay.frame(), replay.time() * 25.0);
        } while (replay.pipeline().step(1) && shown.size() < 100);
        ASSERT_GT(shown.size(), 3u) << qUtf8Printable(codec);
        const double start = shown[1].second - shown[1].first;
        for (const auto& [frame, time] : shown) {
            if (std::abs(time - start - frame) > 1e-3)
                wrong.push_back(codec.toStdString() + ": playing showed frame " + std::to_string(frame) + " at " +
                                std::to_string(time / 25.0) + " s");
        }
        replay.pipeline().seek((shown[0].first + start + 0.5) / 25.0);
        if (replay.frame() != shown[0].first || std::abs(replay.time() * 25.0 - start - shown[0].first) > 1e-3)
            wrong.push_back(codec.toStdString() + ": a seek to the first frame showed frame " +
                            std::to_string(replay.frame()) + " at " + std::to_string(replay.time()) + " s");
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
}
