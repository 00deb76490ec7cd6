#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <QtEndian>

using test_videos::Replay;

namespace {

/// Overwrites with zeros the identifier and size of the chunk that holds frame `frame` of an AVI file's video; the
/// frame's data and the index stay.
void blank_avi_chunk_header(const QString& path, int frame)
{
    QByteArray content = test_support::read_file(path);
    qsizetype at = content.indexOf("movi");
    ASSERT_GE(at, 0) << qUtf8Printable(path);
    int counted = 0;
    for (at += 4; at + 8 <= content.size() && content.mid(at, 4) != "idx1";) {
        if (content.mid(at, 4) == "LIST") {
            at += 12;
            continue;
        }
        const qsizetype size = qFromLittleEndian<quint32>(content.constData() + at + 4);
        if (content.mid(at + 2, 2) == "dc" && counted++ == frame) {
            content.replace(at, 8, QByteArray(8, '\0'));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
            return;
        }
        at += 8 + size + (size & 1);
    }
    FAIL() << "no frame " << frame << " in " << qUtf8Printable(path);
}

/// Exchanges, in the index of an AVI file, where the chunks of the video's frames `frame` and `frame + 1` lie: the
/// index then disagrees with the order of the chunks in the file, which stay as they are.
void swap_avi_index_entries(const QString& path, int frame)
{
    QByteArray content = test_support::read_file(path);
    const qsizetype index = content.lastIndexOf("idx1");
    ASSERT_GE(index, 0) << qUtf8Printable(path);
    const qsizetype end = index + 8 + qFromLittleEndian<quint32>(content.constData() + index + 4);
    std::vector<qsizetype> video;
    for (qsizetype entry = index + 8; entry + 16 <= std::min<qsizetype>(end, content.size()); entry += 16) {
        if (content.mid(entry + 2, 2) == "dc")
            video.push_back(entry);
    }
    ASSERT_GT(video.size(), std::size_t(frame + 1)) << qUtf8Printable(path);
    // Each entry: the chunk's identifier, its flags, its place and its size.
    const QByteArray first = content.mid(video[frame] + 8, 8);
    content.replace(video[frame] + 8, 8, content.mid(video[frame + 1] + 8, 8));
    content.replace(video[frame + 1] + 8, 8, first);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

/// Moves the presentation stamp of the `frame`th picture of a transport stream's video by `seconds`, as bytes
/// overwritten in its packet's header would: the file keeps its structure, and the pictures their data.
void shift_ts_stamp(const QString& path, int frame, double seconds)
{
    QByteArray content = test_support::read_file(path);
    const auto byte = [&](int at) { return uint8_t(content[at]); };
    int counted = 0;
    for (int at = 0; at + 188 <= content.size(); at += 188) {
        ASSERT_EQ(byte(at), 0x47) << qUtf8Printable(path);
        const bool unit_start = byte(at + 1) & 0x40;
        const int pid = (byte(at + 1) & 0x1f) << 8 | byte(at + 2);
        int payload = at + 4 + ((byte(at + 3) & 0x20) ? 1 + byte(at + 4) : 0);
        // The first packet of each picture's PES packet: a start code and a video stream id.
        if (!unit_start || pid == 0 || content.mid(payload, 3) != QByteArray("\0\0\1", 3) ||
            (byte(payload + 3) & 0xf0) != 0xe0 || !(byte(payload + 7) & 0x80) || counted++ != frame)
            continue;
        const int stamp = payload + 9;
        int64_t pts = int64_t(byte(stamp) & 0x0e) << 29 | int64_t(byte(stamp + 1)) << 22 |
                      int64_t(byte(stamp + 2) & 0xfe) << 14 | int64_t(byte(stamp + 3)) << 7 | byte(stamp + 4) >> 1;
        pts = (pts + int64_t(seconds * 90000)) & ((int64_t(1) << 33) - 1);
        content[stamp] = char((byte(stamp) & 0xf1) | ((pts >> 29) & 0x0e));
        content[stamp + 1] = char(pts >> 22);
        content[stamp + 2] = char(((pts >> 14) & 0xfe) | 1);
        content[stamp + 3] = char(pts >> 7);
        content[stamp + 4] = char(((pts << 1) & 0xfe) | 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return;
    }
    FAIL() << "no picture " << frame << " in " << qUtf8Printable(path);
}

} // namespace

// Where a chunk's header is lost, the demuxer finds the next chunk and would stamp it, and every frame after it, as
// the frame before; the index tells each chunk's frame. The frame lost is left out, and the others keep their times.
TEST(DamagedFiles, AnAviChunkWithoutItsHeaderMovesNoOtherFrame)
{
    test_support::TempDir folder;
    constexpr int lost = 40;
    for (const QString codec : {"mjpeg", "mpeg4"}) {
        SCOPED_TRACE(codec.toStdString());
        const QString path = test_videos::make_grey_video(folder, codec + ".avi", codec, {"-g", "1"});
        blank_avi_chunk_header(path, lost);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.check("opening", 0);
        for (int frame = 1; frame < 100; ++frame) {
            if (frame == lost)
                continue;
            ASSERT_TRUE(replay.pipeline().step(1));
            checks.check("playing", frame);
        }
        for (const int frame : {lost + 1, lost + 10, 99, lost - 1, 0}) {
            replay.pipeline().seek((frame + 0.5) / 25.0);
            checks.check("seek to " + std::to_string(frame), frame);
        }
        replay.pipeline().seek((lost + 0.5) / 25.0);
        checks.check("seek to the lost frame", lost - 1);
        EXPECT_EQ(checks.report(), "");
    }
}

// Where the first key frame of an AVI file does not decode and entries of its index are overwritten, so that the
// demuxer no longer takes its key frames from the index, a seek into the first group lands at the second key frame
// and goes back to the file's first byte. There the demuxer counts the chunks on from the last one that it read:
// the frame shown, the first that decodes, would stand as many frames late. It keeps its own time, and so do the
// frames after it.
TEST(DamagedFiles, TheFirstFrameThatDecodesInAnAviKeepsItsTime)
{
    test_support::TempDir folder;
    constexpr int key = 12;
    const QString path = test_videos::make_grey_video(folder, "first.avi", "libx264", {"-g", "12"});
    QByteArray content = test_support::read_file(path);
    const qsizetype movi = content.indexOf("movi");
    const qsizetype index = content.lastIndexOf("idx1");
    ASSERT_TRUE(movi > 0 && index > movi && content.mid(movi + 4, 4) == "00dc");
    const qsizetype first_size = qFromLittleEndian<quint32>(content.constData() + movi + 8);
    // The second half of the first key frame, and six entries of the index in its middle.
    content.replace(movi + 12 + first_size / 2, first_size - first_size / 2,
                    QByteArray(first_size - first_size / 2, '\x5a'));
    content.replace(index + 8 + 16 * 60, 16 * 6, QByteArray(16 * 6, '\xa5'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    test_videos::FrameChecks checks(replay, 25.0);
    checks.check("opening", key);
    ASSERT_TRUE(replay.pipeline().step(1));
    checks.check("a step", key + 1);
    for (const int frame : {3, key - 1, 0}) {
        replay.pipeline().seek((frame + 0.5) / 25.0);
        checks.check("seek to " + std::to_string(frame), key);
    }
    replay.pipeline().seek((key + 20.5) / 25.0);
    checks.check("seek after them", key + 20);
    EXPECT_EQ(checks.report(), "");
}

// An index that lists two chunks between key frames in the other order than the file holds them tells nothing of
// their frames: the chunks are counted as they come, and every frame keeps its time.
TEST(DamagedFiles, AnAviIndexOutOfTheFilesOrderMovesNoFrame)
{
    test_support::TempDir folder;
    const QString path = test_videos::make_grey_video(folder, "grey.avi", "mpeg4");
    swap_avi_index_entries(path, 41);
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    test_videos::FrameChecks checks(replay, 25.0);
    checks.play_then_seek(100, {41, 42, 43, 0, 99});
    EXPECT_EQ(checks.report(), "");
}

// A picture whose stamp was damaged to lie hours ahead, between pictures a frame apart, is left out: a replay that
// waited for it would stand still, and a step from it would land at the end. A leap that the next picture keeps is a
// gap in the recording, whose frames are shown at their own times.
TEST(DamagedFiles, ATransportStreamPictureStampedFarAheadIsLeftOut)
{
    test_support::TempDir folder;
    constexpr int damaged = 40;
    const QString path = test_videos::make_grey_video(folder, "grey.ts", "libx264", {"-bf", "0"});
    shift_ts_stamp(path, damaged, 7200.0);
    Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    test_videos::FrameChecks checks(replay, 25.0);
    for (int frame = 1; frame < 100; ++frame) {
        if (frame == damaged)
            continue;
        ASSERT_TRUE(replay.pipeline().step(1));
        checks.check("playing", frame);
    }
    replay.pipeline().seek((damaged + 0.5) / 25.0);
    checks.check("seek to the damaged frame", damaged - 1);
    replay.pipeline().step(1);
    checks.check("step from before it", damaged + 1);
    replay.pipeline().step(-3);
    checks.check("step back", damaged - 2);
    EXPECT_EQ(checks.report(), "");
}
