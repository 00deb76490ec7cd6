#include "simrec/video/key_frame_index.h"
#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"
#include "support/gui.h"

#include <QtEndian>

#include <functional>

using test_videos::Replay;

namespace {

/// Overwrites with zeros, or with the 8 bytes given, the identifier and size of the chunk that holds frame `frame` of
/// an AVI file's video; the frame's data and the index stay.
void blank_avi_chunk_header(const QString& path, int frame, const QByteArray& header = QByteArray(8, '\0'))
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
            content.replace(at, 8, header.left(8));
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

/// Rewrites the video's entries of an AVI file's index: `edit` takes them in the order listed, each 16 bytes of the
/// chunk's identifier, its flags, its place and its size, and may change, drop or keep them.
void edit_avi_index(const QString& path, const std::function<void(std::vector<QByteArray>&)>& edit)
{
    QByteArray content = test_support::read_file(path);
    const qsizetype index = content.lastIndexOf("idx1");
    ASSERT_GE(index, 0) << qUtf8Printable(path);
    const qsizetype end =
        std::min<qsizetype>(index + 8 + qFromLittleEndian<quint32>(content.constData() + index + 4), content.size());
    std::vector<QByteArray> video;
    QByteArray others;
    for (qsizetype entry = index + 8; entry + 16 <= end; entry += 16)
        (content.mid(entry + 2, 2) == "dc" ? video.emplace_back(content.mid(entry, 16))
                                           : others.append(content.mid(entry, 16)));
    ASSERT_EQ(video.size(), std::size_t(100)) << qUtf8Printable(path);
    edit(video);
    QByteArray entries = others;
    for (const QByteArray& entry : video)
        entries.append(entry);
    content.replace(index + 8, end - index - 8, entries);
    qToLittleEndian<quint32>(quint32(entries.size()), content.data() + index + 4);
    qToLittleEndian<quint32>(quint32(content.size() - 8), content.data() + 4);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size());
}

/// Cuts an AVI file inside its index, which keeps the size it states: of the index's entries, the share `kept` is left,
/// the last of them in part.
void cut_inside_avi_index(const QString& path, double kept)
{
    const QByteArray content = test_support::read_file(path);
    const qsizetype index = content.lastIndexOf("idx1");
    ASSERT_GE(index, 0) << qUtf8Printable(path);
    const qsizetype size = qFromLittleEndian<quint32>(content.constData() + index + 4);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(index + 8 + qsizetype(size * kept) / 16 * 16 + 7));
}

/// Moves where an index entry says its chunk lies by `bytes`.
void move_entry(QByteArray& entry, int bytes)
{
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(entry.constData() + 8) + quint32(bytes), entry.data() + 8);
}

/// Hands `edit` the five bytes of the presentation stamp of the `frame`th picture of a transport stream's video, as
/// bytes overwritten in its packet's header would change them: the file keeps its structure, and the pictures their
/// data.
void edit_ts_stamp(const QString& path, int frame, const std::function<void(uint8_t*)>& edit)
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
        edit(reinterpret_cast<uint8_t*>(content.data()) + payload + 9);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return;
    }
    FAIL() << "no picture " << frame << " in " << qUtf8Printable(path);
}

/// Moves the presentation stamp of the `frame`th picture of a transport stream's video by `seconds`.
void shift_ts_stamp(const QString& path, int frame, double seconds)
{
    edit_ts_stamp(path, frame, [&](uint8_t* stamp) {
        int64_t pts = int64_t(stamp[0] & 0x0e) << 29 | int64_t(stamp[1]) << 22 | int64_t(stamp[2] & 0xfe) << 14 |
                      int64_t(stamp[3]) << 7 | stamp[4] >> 1;
        pts = (pts + int64_t(seconds * 90000)) & ((int64_t(1) << 33) - 1);
        stamp[0] = uint8_t((stamp[0] & 0xf1) | ((pts >> 29) & 0x0e));
        stamp[1] = uint8_t(pts >> 22);
        stamp[2] = uint8_t(((pts >> 14) & 0xfe) | 1);
        stamp[3] = uint8_t(pts >> 7);
        stamp[4] = uint8_t(((pts << 1) & 0xfe) | 1);
    });
}

/// Where the packets of each picture of a transport stream's video, on its first program's PID, begin.
std::vector<int> ts_picture_starts(const QByteArray& content)
{
    std::vector<int> pictures;
    for (int at = 0; at + 188 <= content.size(); at += 188) {
        const bool unit_start = uint8_t(content[at + 1]) & 0x40;
        const int pid = (uint8_t(content[at + 1]) & 0x1f) << 8 | uint8_t(content[at + 2]);
        if (pid == 0x100 && unit_start)
            pictures.push_back(at);
    }
    return pictures;
}

/// Turns the packets of the transport stream that carry the first picture of its video into null packets, as where
/// they were lost whole: the demuxer passes over them.
void lose_first_ts_picture(const QString& path)
{
    QByteArray content = test_support::read_file(path);
    const auto byte = [&](int at) { return uint8_t(content[at]); };
    int video = -1;
    for (int at = 0; at + 188 <= content.size(); at += 188) {
        const bool unit_start = byte(at + 1) & 0x40;
        const int pid = (byte(at + 1) & 0x1f) << 8 | byte(at + 2);
        const int payload = at + 4 + ((byte(at + 3) & 0x20) ? 1 + byte(at + 4) : 0);
        if (video < 0 && unit_start && pid != 0 && content.mid(payload, 3) == QByteArray("\0\0\1", 3) &&
            (byte(payload + 3) & 0xf0) == 0xe0)
            video = pid;
        else if (pid != video || video < 0)
            continue;
        else if (unit_start)
            break;
        content[at + 1] = char(byte(at + 1) | 0x1f);
        content[at + 2] = char(0xff);
    }
    ASSERT_GE(video, 0) << qUtf8Printable(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

/// Clears the flag of the system clock in the first packet of a transport stream that carries one, as a multiplexer
/// that sends its clock elsewhere leaves it: the demuxer reads the bytes that held it as stuffing.
void drop_first_ts_clock(const QString& path)
{
    QByteArray content = test_support::read_file(path);
    for (int at = 0; at + 188 <= content.size(); at += 188) {
        const uint8_t flags = uint8_t(content[at + 5]);
        if ((uint8_t(content[at + 3]) & 0x20) && uint8_t(content[at + 4]) >= 7 && (flags & 0x10)) {
            content[at + 5] = char(flags & ~0x10);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
            return;
        }
    }
    FAIL() << "no system clock in " << qUtf8Printable(path);
}

/// Overwrites with zeros the start code and length of the header of the `packet`th packet of a program stream's video
/// (counted from 0): the demuxer loses that packet whole, and with it the pictures that begin in it.
void blank_ps_video_header(const QString& path, int packet)
{
    QByteArray content = test_support::read_file(path);
    const QByteArray code = QByteArray::fromHex("000001e0");
    qsizetype at = content.indexOf(code);
    for (int counted = 0; at >= 0 && counted < packet; ++counted)
        at = content.indexOf(code, at + 4);
    ASSERT_GE(at, 0) << "no packet " << packet << " in " << qUtf8Printable(path);
    content.replace(at, 8, QByteArray(8, '\0'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

/// The frames that a replay shows where a frame's time is not its count at one rate.
class TimedChecks {
public:
    TimedChecks(Replay& replay, std::function<double(int)> time_of) : replay_(replay), time_of_(std::move(time_of)) {}

    void check(const std::string& done, int frame)
    {
        if (replay_.frame() != frame || std::abs(replay_.time() - time_of_(frame)) > 1e-3)
            wrong_.push_back(done + ": frame " + std::to_string(replay_.frame()) + " at " +
                             std::to_string(replay_.time()) + " s, not " + std::to_string(frame));
    }
    void expect_none() const
    {
        EXPECT_TRUE(wrong_.empty()) << wrong_.size() << " wrong, the first: " << wrong_.front();
    }

private:
    Replay& replay_;
    std::function<double(int)> time_of_;
    std::vector<std::string> wrong_;
};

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

// A chunk header overwritten by one that looks like another chunk, an empty list, is passed over as one before the
// search for the next chunk begins in the frame's data: the frame lost there still counts, and the frames after it
// keep their times when the index is read anew from the chunks.
TEST(DamagedFiles, AnAviChunkHeaderOverwrittenByAnEmptyListMovesNoOtherFrame)
{
    test_support::TempDir folder;
    constexpr int lost = 20;
    QByteArray empty_list("LIST");
    empty_list.append(QByteArray(4, '\0'));
    for (const QString codec : {"mjpeg", "mpeg4"}) {
        SCOPED_TRACE(codec.toStdString());
        const QString path = test_videos::make_grey_video(folder, codec + ".avi", codec, {}, "96x64");
        blank_avi_chunk_header(path, lost, empty_list);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        // Seeks that jump about, so that each one goes back to a key frame.
        for (int seek = 0; seek < 100; ++seek) {
            const int frame = seek * 37 % 100;
            replay.pipeline().seek((frame + 0.5) / 25.0);
            checks.check("seek to " + std::to_string(frame), frame == lost ? lost - 1 : frame);
        }
        EXPECT_EQ(checks.report(), "");
    }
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

// The demuxer numbers an AVI index's entries as it reads them, so that where entries are missing every one after them
// takes an earlier frame's stamp, and an entry whose place was overwritten points into another chunk. Neither moves a
// frame from its time: playing, seeking to each frame and stepping from there show each frame under its own.
TEST(DamagedFiles, AnAviIndexThatLacksEntriesOrPointsAmissMovesNoFrame)
{
    const auto key_frames_only = [](std::vector<QByteArray>& entries) {
        std::erase_if(entries, [](const QByteArray& entry) { return !(entry[4] & 0x10); });
    };
    const auto hole = [](std::vector<QByteArray>& entries) {
        entries.erase(entries.begin() + 40, entries.begin() + 60);
    };
    const auto amiss = [](std::vector<QByteArray>& entries) {
        for (const int frame : {20, 23, 47, 71})
            move_entry(entries[std::size_t(frame)], 37);
    };
    const auto shifted = [](std::vector<QByteArray>& entries) {
        for (QByteArray& entry : entries)
            move_entry(entry, 4);
    };
    // As a writer that retried lists a chunk: the demuxer counts the copy, so that each frame after it would be late.
    const auto twice = [](std::vector<QByteArray>& entries) {
        for (const int frame : {70, 30})
            entries.insert(entries.begin() + frame, entries[std::size_t(frame)]);
    };
    const auto twice_of_key_frames = [&](std::vector<QByteArray>& entries) {
        key_frames_only(entries);
        entries.insert(entries.begin() + 3, entries[3]);
    };
    struct Case {
        const char* name;
        QString codec;
        QStringList options;
        std::function<void(std::vector<QByteArray>&)> damage;
        /// Of the index's bytes, how many the end of the file leaves, as where a recording was cut inside its index;
        /// all where none.
        double index_kept = 1.0;
    };
    const std::vector<Case> cases = {
        {"key frames only, MPEG-4", "mpeg4", {"-bf", "0"}, key_frames_only},
        {"key frames only, H.264", "libx264", {}, key_frames_only},
        {"a hole, MPEG-4 with B-frames", "mpeg4", {"-bf", "2"}, hole},
        {"a hole, Motion JPEG", "mjpeg", {}, hole},
        {"entries amiss, H.264", "libx264", {}, amiss},
        {"entries amiss, MPEG-4", "mpeg4", {"-bf", "0"}, amiss},
        {"every entry shifted, MPEG-4 with B-frames", "mpeg4", {"-bf", "2"}, shifted},
        {"entries listed twice, Motion JPEG", "mjpeg", {}, twice},
        {"a key frame listed twice in an index of key frames, H.264", "libx264", {}, twice_of_key_frames},
        {"entries listed twice, the index cut, H.264", "libx264", {}, twice, 0.8},
        {"entries listed twice, the index cut, MPEG-4 with B-frames", "mpeg4", {"-bf", "2"}, twice, 0.71},
        {"a hole, the index cut, MPEG-4", "mpeg4", {"-bf", "0"}, hole, 0.5},
    };
    test_support::TempDir folder;
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const QString path = test_videos::make_grey_video(folder, "grey.avi", damaged.codec, damaged.options, "96x64");
        edit_avi_index(path, damaged.damage);
        if (damaged.index_kept < 1.0)
            cut_inside_avi_index(path, damaged.index_kept);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.play_then_seek(100, {});
        checks.seek_to_each_and_step(100);
        EXPECT_EQ(checks.report(), "");
    }
}

// A picture whose stamp was damaged to lie hours ahead, between pictures a frame apart, is left out: a replay that
// waited for it would stand still, and a step from it would land at the end. So is the next one where the damage took
// its stamp too, to lie elsewhere ahead. A leap that the next picture keeps is a gap in the recording, whose frames
// are shown at their own times. A step back counts the frames that playing shows, without those left out.
TEST(DamagedFiles, ATransportStreamPictureStampedFarAheadIsLeftOut)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> shifts; ///< the pictures damaged and how far their stamps were moved
    };
    for (const Case& damage :
         {Case{"one picture", {{40, 7200.0}}}, Case{"two pictures in a row", {{40, 7200.0}, {41, 3600.0}}}}) {
        SCOPED_TRACE(damage.name);
        const QString path = test_videos::make_grey_video(folder, "grey.ts", "libx264", {"-bf", "0"});
        for (const auto& [picture, seconds] : damage.shifts)
            shift_ts_stamp(path, picture, seconds);
        const int first = damage.shifts.front().first;
        const int after = damage.shifts.back().first + 1;
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        for (int frame = 1; frame < 100; ++frame) {
            if (frame >= first && frame < after)
                continue;
            ASSERT_TRUE(replay.pipeline().step(1));
            checks.check("playing", frame);
        }
        replay.pipeline().seek((first + 0.5) / 25.0);
        checks.check("seek to the damaged frame", first - 1);
        replay.pipeline().step(1);
        checks.check("step from before it", after);
        replay.pipeline().step(-3);
        checks.check("step back", first - 3);
        replay.pipeline().seek((after + 10.5) / 25.0);
        checks.check("seek after it", after + 10);
        EXPECT_EQ(checks.report(), "");
    }
}

// A picture whose stamp bytes were all overwritten with ones stands at the very end of the 33-bit clock, some 26 hours
// on, whether the damage took the bits before the stamp with it or not; one whose stamp was zeroed stands more than a
// second before the file's first frame, or, where the clock wrapped, at the moment of the wrap, off the frames' steps.
// Where it is the last picture, no picture after it tells a gap from damage: it is left out all the same, and the
// frame before it ends the file.
TEST(DamagedFiles, ATransportStreamsLastPictureWithABrokenStampIsLeftOut)
{
    test_support::TempDir folder;
    enum class Damage { ones, ones_prefix_kept, zeroed };
    struct Case {
        const char* name;
        QString codec;
        QStringList options;
        Damage damage;
    };
    const QStringList wrapped = {"-bf", "0", "-output_ts_offset", "95441.0"}; // the clock wraps before frame 33
    for (const Case& made :
         {Case{"H.264", "libx264", {"-bf", "0"}, Damage::ones},
          Case{"H.264 with B-frames, the prefix kept", "libx264", {}, Damage::ones_prefix_kept},
          Case{"MPEG-2", "mpeg2video", {"-bf", "0"}, Damage::ones_prefix_kept},
          Case{"MPEG-2 with B-frames", "mpeg2video", {}, Damage::ones},
          Case{"H.264 with B-frames, zeroed", "libx264", {}, Damage::zeroed},
          Case{"MPEG-2, zeroed", "mpeg2video", {"-bf", "0"}, Damage::zeroed},
          Case{"HEVC, zeroed", "libx265", {"-x265-params", "bframes=0:log-level=none"}, Damage::zeroed},
          Case{"H.264 whose clock wrapped, zeroed", "libx264", wrapped, Damage::zeroed}}) {
        SCOPED_TRACE(made.name);
        const QString path = test_videos::make_grey_video(folder, "grey.ts", made.codec, made.options, "96x64");
        edit_ts_stamp(path, 99, [&](uint8_t* stamp) {
            if (made.damage == Damage::zeroed) {
                std::fill_n(stamp, 5, 0);
            } else {
                stamp[0] = made.damage == Damage::ones ? 0xff : uint8_t(stamp[0] | 0x0e);
                std::fill_n(stamp + 1, 4, 0xff);
            }
        });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.play_then_seek(99, {50, 98});
        replay.pipeline().seek(99.5 / 25.0);
        checks.check("seek to the damaged frame", 98);
        replay.pipeline().step(-2);
        checks.check("step back", 96);
        EXPECT_EQ(checks.report(), "");
    }
}

// A key frame whose stamp was zeroed or overwritten with ones is left out of the key frames searched, the last one too,
// which has no key frame after it to tell: the packets after it do. A step back counts the stamps of the packets
// from a key frame on, where the broken one would have counted as the first frame, or as the last one; it counts
// none there, and the frames before and after the damaged one keep their places.
TEST(DamagedFiles, ATransportStreamKeyFrameWithABrokenStampMovesNoStepOrSeek)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QString codec;
        QStringList options;
    };
    for (const Case& made : {Case{"H.264", "libx264", {"-bf", "0"}}, Case{"H.264 with B-frames", "libx264", {}},
                             Case{"MPEG-2", "mpeg2video", {"-bf", "0"}}}) {
        // Key frames at 0, 25, 50 and 75, each the picture of its place in decoding order.
        const QString whole = test_videos::make_grey_video(
            folder, "whole.ts", made.codec, made.options + QStringList{"-g", "25", "-sc_threshold", "0"});
        for (const int key : {50, 75}) {
            for (const uint8_t fill : {0x00, 0xff}) {
                SCOPED_TRACE(std::string(made.name) + ", key frame " + std::to_string(key) + ", fill " +
                             std::to_string(fill));
                const QString path = folder.filePath("damaged.ts");
                QFile::remove(path);
                ASSERT_TRUE(QFile::copy(whole, path));
                edit_ts_stamp(path, key, [&](uint8_t* stamp) { std::fill_n(stamp, 5, fill); });
                if (fill == 0x00) {
                    // The scan of key frames goes on to the end and answers for the frames after the damaged one
                    // with the key frame before it.
                    const ZelKeyFrameIndex undamaged(whole, 0, 0x100);
                    std::optional<ZelKeyFrameIndex::KeyFrame> damaged_key = undamaged.await_at_or_before(INT64_MAX - 1);
                    for (int later = 75; later > key && damaged_key; later -= 25)
                        damaged_key = undamaged.await_at_or_before(damaged_key->pts - 1);
                    ASSERT_TRUE(damaged_key);
                    const auto key_before = undamaged.await_at_or_before(damaged_key->pts - 1);
                    const ZelKeyFrameIndex index(path, 0, 0x100);
                    const auto found = index.await_at_or_before(damaged_key->pts + 20 * 3600);
                    ASSERT_TRUE(found && key_before);
                    EXPECT_EQ(found->pts, key_before->pts);
                }
                Replay replay(path);
                ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
                test_videos::FrameChecks checks(replay, 25.0);
                for (const auto& [seek, back] :
                     {std::pair{key + 20, 1}, std::pair{key - 2, 2}, std::pair{key + 5, 4}}) {
                    replay.pipeline().seek((seek + 0.5) / 25.0);
                    checks.check("seek to " + std::to_string(seek), seek);
                    replay.pipeline().step(-back);
                    checks.check(std::to_string(back) + " back from " + std::to_string(seek), seek - back);
                }
                // Across the damaged frame, which may be counted or not, never to the start of the file.
                replay.pipeline().seek((key + 1.5) / 25.0);
                replay.pipeline().step(-1);
                EXPECT_TRUE(replay.frame() == key || replay.frame() == key - 1) << replay.frame();
                EXPECT_NEAR(replay.time(), replay.frame() / 25.0, 1e-3);
                EXPECT_EQ(checks.report(), "");
            }
        }
    }
}

// Two recordings joined byte by byte, the second one's stamps covering the same time as the first one's: a step back
// goes by the frames' places in the file, within the second recording and across the join into the first one's last
// frames, and playing goes on from the frame it shows. Frames 0 to 74 are the first recording's, 75 to 124 the
// second's.
TEST(DamagedFiles, AStepBackInJoinedTransportStreamsGoesByThePlacesOfTheFrames)
{
    test_support::TempDir folder;
    for (const auto& [codec, options] :
         {std::pair{QString("libx264"), QStringList{}}, std::pair{QString("mpeg2video"), QStringList{"-bf", "0"}}}) {
        SCOPED_TRACE(codec.toStdString());
        QByteArray joined;
        for (const auto& [level, seconds] : {std::pair{"2*N", 3}, std::pair{"150+2*N", 2}}) {
            const QString part = folder.filePath("part.ts");
            const auto result = test_support::run_program(
                "ffmpeg",
                QStringList{
                    "-v", "error", "-y", "-f", "lavfi", "-i",
                    QString("color=c=black:s=64x48:r=25:d=%1,format=rgb24,geq=r=%2:g=%2:b=%2").arg(seconds).arg(level),
                    "-c:v", codec, "-q:v", "1", "-g", "25", "-sc_threshold", "0", "-pix_fmt", "yuv420p"} +
                    options + QStringList{part});
            ASSERT_EQ(result.exit_code, 0) << result.errors.constData();
            joined += test_support::read_file(part);
        }
        const QString path = folder.filePath("joined.ts");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(joined) == joined.size());
        file.close();
        for (const auto& [from, back] : {std::pair{80, 1}, std::pair{110, 12}, std::pair{76, 3}, std::pair{75, 1},
                                         std::pair{124, 30}, std::pair{60, 5}}) {
            SCOPED_TRACE(std::to_string(back) + " back from " + std::to_string(from));
            Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            ASSERT_TRUE(replay.pipeline().step(from));
            ASSERT_EQ(replay.frame(), from);
            EXPECT_TRUE(replay.pipeline().step(-back));
            EXPECT_EQ(replay.frame(), from - back);
            EXPECT_TRUE(replay.pipeline().step(2));
            EXPECT_EQ(replay.frame(), from - back + 2);
        }
    }
}

// A key frame whose presentation stamp was zeroed while its decoding stamp stands is shown by playing in its place: a
// step back near it lands on the frame that playing shows that many frames before, the key frame included.
TEST(DamagedFiles, AStepBackNearATransportStreamKeyFrameWithAZeroedStampLandsAsPlayingShows)
{
    test_support::TempDir folder;
    for (const auto& [codec, options] :
         {std::pair{QString("libx264"), QStringList{}}, std::pair{QString("mpeg2video"), QStringList{"-bf", "0"}}}) {
        SCOPED_TRACE(codec.toStdString());
        const QString path = test_videos::make_grey_video(folder, "damaged.ts", codec,
                                                          options + QStringList{"-g", "25", "-sc_threshold", "0"});
        edit_ts_stamp(path, 50, [](uint8_t* stamp) { std::fill_n(stamp, 5, 0); });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        ASSERT_TRUE(replay.pipeline().step(52));
        ASSERT_EQ(replay.frame(), 52);
        for (const int back : {1, 1, 1, 2}) {
            const int expected = replay.frame() - back;
            replay.pipeline().step(-back);
            EXPECT_EQ(replay.frame(), expected) << back << " back";
        }
        // From beyond the damaged key frame, as far back as the step decodes from.
        replay.pipeline().step(30);
        ASSERT_EQ(replay.frame(), 77);
        replay.pipeline().step(-30);
        EXPECT_EQ(replay.frame(), 47);
    }
}

// A picture of H.264 with B-frames whose presentation stamp was zeroed while its decoding stamp stands, a key frame or
// one between: a step back near it lands on the frame that playing shows that many frames before the one shown.
TEST(DamagedFiles, AStepBackNearATransportStreamPictureWithAZeroedStampCountsTheFramesPlayed)
{
    test_support::TempDir folder;
    for (const int damaged : {24, 31}) {
        SCOPED_TRACE("picture " + std::to_string(damaged) + " zeroed");
        const QString path =
            test_videos::make_grey_video(folder, "damaged.ts", "libx264", {"-g", "12", "-sc_threshold", "0"});
        edit_ts_stamp(path, damaged, [](uint8_t* stamp) { std::fill_n(stamp, 5, 0); });
        std::vector<int> played;
        {
            Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            for (played.push_back(replay.frame()); played.size() < 45 && replay.pipeline().step(1);)
                played.push_back(replay.frame());
        }
        ASSERT_EQ(played.size(), std::size_t(45));
        for (const auto& [from, back] : {std::pair{25, 1}, std::pair{27, 3}, std::pair{32, 1}, std::pair{34, 3},
                                         std::pair{36, 12}, std::pair{44, 30}}) {
            SCOPED_TRACE(std::to_string(back) + " back from the " + std::to_string(from) + "th frame played");
            Replay replay(path);
            for (int step = 0; step < from; ++step)
                replay.pipeline().step(1);
            ASSERT_EQ(replay.frame(), played[std::size_t(from)]);
            EXPECT_TRUE(replay.pipeline().step(-back));
            EXPECT_EQ(replay.frame(), played[std::size_t(from - back)]);
        }
    }
}

// A picture whose stamp was zeroed is left out as it plays, in an HEVC stream too. Shortly after the 33-bit clock
// wrapped, a zeroed stamp reads as the moment of the wrap, less than a frame before the picture's own time: it lies
// off the steps of the frames' rate, which no stamp written does, and is left out as well.
TEST(DamagedFiles, ATransportStreamPictureWithAZeroedStampIsLeftOutAsItPlays)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QString codec;
        QStringList options;
        int picture;
    };
    for (const Case& damage :
         {Case{"HEVC", "libx265", {"-x265-params", "bframes=0:log-level=none"}, 40},
          Case{"H.264 whose clock wraps before frame 8", "libx264", {"-bf", "0", "-output_ts_offset", "95442.0"}, 8}}) {
        SCOPED_TRACE(damage.name);
        const QString path = test_videos::make_grey_video(folder, "grey.ts", damage.codec, damage.options, "96x64");
        edit_ts_stamp(path, damage.picture, [](uint8_t* stamp) { std::fill_n(stamp, 5, 0); });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.check("opening", 0);
        for (int frame = 1; frame < 60; ++frame) {
            if (frame == damage.picture)
                continue;
            ASSERT_TRUE(replay.pipeline().step(1));
            checks.check("playing", frame);
        }
        replay.pipeline().seek((damage.picture + 3.5) / 25.0);
        replay.pipeline().step(-2);
        checks.check("step back", damage.picture + 1);
        EXPECT_EQ(checks.report(), "");
    }
}

// The demuxer takes a transport stream's start from its first stamp: where bytes overwrote the first picture's, every
// frame stood as far from its time as the broken stamp from the right one, or a wrap of the 33-bit clock away. The
// first packets tell the start, and the first picture its own time, whatever the broken stamp reads, in H.264, MPEG-2
// and HEVC alike, and where zeros or ones read as a stamp a whole number of frames before the others.
TEST(DamagedFiles, ATransportStreamsFirstPictureWithABrokenStampMovesNoFrame)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QString codec;
        QStringList options;
        uint8_t fill; ///< the byte that overwrote the stamp
    };
    for (const Case& damage :
         {Case{"H.264, ones", "libx264", {"-bf", "0"}, 0xff}, Case{"H.264 with B-frames, ones", "libx264", {}, 0xff},
          Case{"H.264 with B-frames, zeros", "libx264", {}, 0x00}, Case{"MPEG-2, ones", "mpeg2video", {}, 0xff},
          Case{"H.264 whose stamps wrap, zeros", "libx264", {"-output_ts_offset", "95433.7"}, 0},
          Case{"H.264 that begins three frames into its clock, zeros",
               "libx264",
               {"-bf", "0", "-muxdelay", "0", "-muxpreload", "0", "-output_ts_offset", "0.12"},
               0},
          Case{"HEVC that begins three frames into its clock, ones",
               "libx265",
               {"-x265-params", "bframes=0:log-level=none", "-muxdelay", "0", "-muxpreload", "0", "-output_ts_offset",
                "0.12"},
               0xff},
          Case{"HEVC with B-frames, zeros", "libx265", {"-x265-params", "log-level=none"}, 0x00},
          Case{"HEVC, ones", "libx265", {"-x265-params", "bframes=0:log-level=none"}, 0xff}}) {
        SCOPED_TRACE(damage.name);
        const QString path = test_videos::make_grey_video(folder, "grey.ts", damage.codec, damage.options, "96x64");
        edit_ts_stamp(path, 0, [&](uint8_t* stamp) { std::fill_n(stamp, 5, damage.fill); });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.play_then_seek(100, {0, 1, 50, 98});
        replay.pipeline().step(-3);
        checks.check("step back", 95);
        EXPECT_EQ(checks.report(), "");
    }
}

// A step back counts the stamps of the packets from a key frame on: a first picture's broken stamp, moved to lie among
// the others, would count as one more frame there. It keeps its mended place in that count too.
TEST(DamagedFiles, AStepBackCountsATransportStreamsFirstPictureAtItsMendedPlace)
{
    test_support::TempDir folder;
    for (const QString b_frames : {"0", "3"}) {
        SCOPED_TRACE(b_frames.toStdString());
        const QString path =
            test_videos::make_grey_video(folder, "grey.ts", "libx264", {"-bf", b_frames, "-g", "25"}, "96x64");
        shift_ts_stamp(path, 0, 30.5 / 25.0);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.check("opening", 0);
        for (const auto& [from, back] : {std::pair{20, 10}, std::pair{14, 14}, std::pair{40, 25}}) {
            replay.pipeline().seek((from + 0.5) / 25.0);
            replay.pipeline().step(-back);
            checks.check(std::to_string(back) + " back from " + std::to_string(from), from - back);
        }
        EXPECT_EQ(checks.report(), "");
    }
}

// Where the first picture's packets were lost whole, with the key frame that began the stream, the first group is cut
// short: where the key frames after it come at a steady distance, the stream began as far before the first one read,
// and in H.264, however far apart they lie, the first picture read tells by its number and order that it came right
// after the one lost. The frames that decode keep their times.
TEST(DamagedFiles, ATransportStreamThatLostItsFirstPictureWholeMovesNoFrame)
{
    test_support::TempDir folder;
    const QStringList uneven = {"-g", "1000", "-sc_threshold", "0", "-force_key_frames", "0,0.44,1.2,1.56,2.4,2.96"};
    const struct {
        const char* name;
        const char* codec;
        QStringList options;
        int first; ///< the first frame that decodes, the key frame after the lost one
    } cases[] = {
        {"MPEG-2", "mpeg2video", {"-bf", "0", "-g", "12"}, 12},
        {"MPEG-2 with B-frames", "mpeg2video", {"-bf", "2", "-g", "12"}, 12},
        {"H.264 with uneven groups", "libx264", QStringList{"-bf", "0"} + uneven, 11},
        {"H.264 with uneven groups and B-frames", "libx264", QStringList{"-bf", "3"} + uneven, 11},
        // In open groups the pictures shown before a key frame are decoded after it: the packets between key frames
        // vary in number while their stamps keep a steady distance.
        {"HEVC", "libx265", {"-g", "12", "-x265-params", "bframes=0:log-level=none"}, 12},
        {"HEVC with B-frames in open groups",
         "libx265",
         {"-x265-params", "keyint=25:min-keyint=25:log-level=none"},
         25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test_videos::make_grey_video(folder, "grey.ts", c.codec, c.options, "96x64");
        lose_first_ts_picture(path);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        // The pictures of the first group refer to the one lost: the first that decodes begins the second.
        checks.check("opening", c.first);
        for (int frame = c.first + 1; frame < 100; ++frame) {
            ASSERT_TRUE(replay.pipeline().step(1));
            checks.check("playing", frame);
        }
        for (const int frame : {c.first, 50, 98}) {
            replay.pipeline().seek((frame + 0.5) / 25.0);
            checks.check("seek to " + std::to_string(frame), frame);
        }
        replay.pipeline().step(-3);
        checks.check("step back", 95);
        EXPECT_EQ(checks.report(), "");
    }
}

// A packet of 188 bytes lost from the middle of the first picture, within the encoder's long message before its slices,
// leaves the demuxer's parser a first packet that holds the next picture too: the packets after it lie a frame
// earlier in the file than their stamps, while the first one's stamps still lie on the frames' steps before them. They
// are its own, and the frames that decode keep their times.
TEST(DamagedFiles, ATransportStreamThatLostAPacketOfItsFirstPictureMovesNoFrame)
{
    test_support::TempDir folder;
    const QString path =
        test_videos::make_grey_video(folder, "grey.ts", "libx264", {"-bf", "0", "-g", "25"}, "160x120");
    QByteArray content = test_support::read_file(path);
    // The packets of the video's stream, 0x100, from the first picture's first up to the second picture's.
    std::vector<int> first_picture;
    for (int at = 0; at + 188 <= content.size(); at += 188) {
        const bool unit_start = uint8_t(content[at + 1]) & 0x40;
        const int pid = (uint8_t(content[at + 1]) & 0x1f) << 8 | uint8_t(content[at + 2]);
        if (pid != 0x100)
            continue;
        if (unit_start && !first_picture.empty())
            break;
        first_picture.push_back(at);
    }
    ASSERT_GE(first_picture.size(), 3u) << "the first picture needs three packets";
    content.remove(first_picture[1 + (first_picture.size() - 1) / 2], 188);
    const QString damaged = folder.write("damaged.ts", content);
    Replay replay(damaged);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    test_videos::FrameChecks checks(replay, 25.0);
    // The first picture does not decode whole: the first frame shown is one of the first group that does, at the
    // latest the second key frame.
    const int first = replay.frame();
    ASSERT_GT(first, 0);
    ASSERT_LE(first, 25);
    checks.check("opening", first);
    for (int frame = first + 1; frame < 100; ++frame) {
        ASSERT_TRUE(replay.pipeline().step(1));
        checks.check("playing", frame);
    }
    for (const int frame : {first, 25, 50, 98}) {
        replay.pipeline().seek((frame + 0.5) / 25.0);
        checks.check("seek to " + std::to_string(frame), frame);
    }
    replay.pipeline().step(-3);
    checks.check("step back", 95);
    EXPECT_EQ(checks.report(), "");
}

// A recording that joined a stream late, or a file cut at its start, begins within a group whose key frame it never
// held: its frames keep the times that its stamps give from the first one read, however the cut fell. Only the
// whole packets of the first picture missing after a packet's start, with no part of a picture before them, tell
// the damage of a stream whose first key frame was lost.
TEST(DamagedFiles, ATransportStreamCutWithinAGroupAtItsStartKeepsItsFramesTimes)
{
    test_support::TempDir folder;
    const QString whole =
        test_videos::make_grey_video(folder, "whole.ts", "mpeg2video", {"-bf", "0", "-g", "12"}, "96x64");
    const QByteArray content = test_support::read_file(whole);
    const std::vector<int> pictures = ts_picture_starts(content);
    ASSERT_GT(pictures.size(), 5u);
    ASSERT_GT(pictures[1] - pictures[0], 188) << "the first picture needs two packets";
    struct Cut {
        const char* name;
        int at;    ///< the first byte kept
        int first; ///< the first picture read, whose stamp the times count from
    };
    for (const Cut& cut : {Cut{"between pictures", pictures[4], 4}, Cut{"inside the key frame", pictures[0] + 188, 1},
                           Cut{"inside a packet", pictures[1] - 100, 1}}) {
        SCOPED_TRACE(cut.name);
        const QString path = folder.filePath("cut.ts");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.write(content.mid(cut.at)) == content.size() - cut.at);
        file.close();
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        TimedChecks checks(replay, [&](int frame) { return (frame - cut.first) / 25.0; });
        const auto check = [&](const std::string& done, int frame) { checks.check(done, frame); };
        check("opening", 12);
        for (int frame = 13; frame < 60; ++frame) {
            ASSERT_TRUE(replay.pipeline().step(1));
            check("playing", frame);
        }
        replay.pipeline().seek((40.5 - cut.first) / 25.0);
        check("seek", 40);
        replay.pipeline().step(-5);
        check("step back", 35);
        checks.expect_none();
    }
}

// In HEVC as in other streams, a file that begins within a group counts its times from the earliest stamp read, not
// from the first packet's: a picture read first may be shown after those decoded next.
TEST(DamagedFiles, AnHevcTransportStreamCutWithinAGroupCountsItsTimesFromItsEarliestStamp)
{
    test_support::TempDir folder;
    const QString whole = test_videos::make_grey_video(
        folder, "whole.ts", "libx265",
        {"-x265-params", "keyint=12:min-keyint=12:bframes=3:b-adapt=0:open-gop=0:log-level=none"}, "96x64");
    const QByteArray content = test_support::read_file(whole);
    const std::vector<int> pictures = ts_picture_starts(content);
    ASSERT_EQ(pictures.size(), 100u);
    // The group is decoded as 0, 1, 5, 3, 2, 4, ...: the cut keeps it from picture 5 on, and 2 is the earliest shown.
    // The tables of the programs come before the first picture.
    constexpr int first = 2;
    Replay replay(folder.write("cut.ts", content.left(pictures[0]) + content.mid(pictures[2])));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    TimedChecks checks(replay, [&](int frame) { return (frame - first) / 25.0; });
    checks.check("opening", 12);
    for (int frame = 13; frame < 60; ++frame) {
        ASSERT_TRUE(replay.pipeline().step(1));
        checks.check("playing", frame);
    }
    replay.pipeline().seek((40.5 - first) / 25.0);
    checks.check("seek", 40);
    replay.pipeline().step(-5);
    checks.check("step back", 35);
    checks.expect_none();
}

// An H.264 encoder may number its reference pictures modulo 16, as x264 does: a recording that joined the stream where
// the numbers wrapped begins with a picture numbered as the one after an IDR picture is. The key frames after it, at a
// steady distance, tell that it began far within its group, not right after a lost IDR picture: its frames keep the
// times their stamps give.
TEST(DamagedFiles, AnH264TransportStreamJoinedWhereItsFrameNumbersWrappedKeepsItsFramesTimes)
{
    test_support::TempDir folder;
    const QString whole = test_videos::make_grey_video(folder, "whole.ts", "libx264",
                                                       {"-bf", "0", "-g", "30", "-sc_threshold", "0"}, "96x64");
    const QByteArray content = test_support::read_file(whole);
    const std::vector<int> pictures = ts_picture_starts(content);
    ASSERT_EQ(pictures.size(), 100u);
    // Picture 16 is numbered 0 again, 17 is numbered 1. The tables of the programs come before the first picture.
    constexpr int first = 17;
    Replay replay(folder.write("joined.ts", content.left(pictures[0]) + content.mid(pictures[first])));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    TimedChecks checks(replay, [&](int frame) { return (frame - first) / 25.0; });
    checks.check("opening", 30);
    for (int frame = 31; frame < 70; ++frame) {
        ASSERT_TRUE(replay.pipeline().step(1));
        checks.check("playing", frame);
    }
    replay.pipeline().seek((45.5 - first) / 25.0);
    checks.check("seek", 45);
    checks.expect_none();
}

// Where frames last differently, the packets after a first picture with a broken stamp tell its place: it is shown
// before all of them, and every frame keeps its time.
TEST(DamagedFiles, AVariableRateTransportStreamsFirstPictureWithABrokenStampMovesNoFrame)
{
    test_support::TempDir folder;
    const auto time_of = [](int frame) { return (frame + 2 * (frame / 3)) / 25.0; };
    for (const uint8_t fill : {0x00, 0xff}) {
        SCOPED_TRACE(int(fill));
        const QString path = test_videos::make_grey_video(
            folder, "uneven.ts", "libx264",
            {"-bf", "0", "-vf", "setpts=(N+2*floor(N/3))/(25*TB)", "-fps_mode", "passthrough"}, "96x64");
        edit_ts_stamp(path, 0, [&](uint8_t* stamp) { std::fill_n(stamp, 5, fill); });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        TimedChecks checks(replay, time_of);
        const auto check = [&](const std::string& done, int frame) { checks.check(done, frame); };
        check("opening", 0);
        for (int frame = 1; frame < 100; ++frame) {
            ASSERT_TRUE(replay.pipeline().step(1));
            check("playing", frame);
        }
        for (const int frame : {0, 1, 50, 98}) {
            replay.pipeline().seek(time_of(frame) + 0.02);
            check("seek to " + std::to_string(frame), frame);
        }
        replay.pipeline().step(-1);
        check("step back", 97);
        // A step back counts the packets' stamps, the first one's at its place.
        for (const auto& [from, back] : {std::pair{12, 3}, std::pair{4, 4}}) {
            replay.pipeline().seek(time_of(from) + 0.02);
            replay.pipeline().step(-back);
            check(std::to_string(back) + " back from " + std::to_string(from), from - back);
        }
        checks.expect_none();
    }
}

// A recording of a variable rate whose frames pause for more than a second after the first, as one that writes a
// frame only where the picture changed, keeps that pause: the system clock of the first picture's packet tells that
// its stamps are its own, and where the packet carries none, so do the fixed bits around its stamps, which bytes
// overwritten would have broken.
TEST(DamagedFiles, AVariableRateTransportStreamThatPausesAfterItsFirstFrameKeepsItsTimes)
{
    test_support::TempDir folder;
    const auto time_of = [](int frame) { return (frame + 2 * (frame / 3)) / 25.0 + (frame > 0 ? 1.6 : 0.0); };
    for (const bool clocked : {true, false}) {
        SCOPED_TRACE(clocked ? "a system clock" : "no system clock");
        const QString path = test_videos::make_grey_video(
            folder, "paused.ts", "libx264",
            {"-bf", "0", "-vf", "setpts=(N+2*floor(N/3))/(25*TB)+gte(N\\,1)*1.6/TB", "-fps_mode", "passthrough"},
            "96x64");
        if (!clocked)
            drop_first_ts_clock(path);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        TimedChecks checks(replay, time_of);
        const auto check = [&](const std::string& done, int frame) { checks.check(done, frame); };
        check("opening", 0);
        for (int frame = 1; frame < 40; ++frame) {
            ASSERT_TRUE(replay.pipeline().step(1));
            check("playing", frame);
        }
        for (const int frame : {0, 1, 30}) {
            replay.pipeline().seek(time_of(frame) + 0.02);
            check("seek to " + std::to_string(frame), frame);
        }
        checks.expect_none();
    }
}

// Where the damage took the presentation stamps of the first two pictures of a stream that shows its pictures in the
// order they are decoded, the first takes its own place, not the second's, which no stamp holds either. The second
// is left out, or keeps its time where its decoding stamp tells it, and every other frame keeps its time.
TEST(DamagedFiles, ATransportStreamsFirstTwoPicturesWithBrokenStampsMoveNoOtherFrame)
{
    test_support::TempDir folder;
    struct Case {
        QString codec;
        bool second_shown; ///< the decoder times the second picture by its decoding stamp
    };
    for (const Case& damage : {Case{"libx264", false}, Case{"mpeg2video", true}}) {
        SCOPED_TRACE(damage.codec.toStdString());
        const QString path = test_videos::make_grey_video(folder, "grey.ts", damage.codec, {"-bf", "0"}, "96x64");
        for (const int picture : {0, 1})
            edit_ts_stamp(path, picture, [](uint8_t* stamp) { std::fill_n(stamp, 5, 0); });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.check("opening", 0);
        for (int frame = damage.second_shown ? 1 : 2; frame < 100; ++frame) {
            ASSERT_TRUE(replay.pipeline().step(1));
            checks.check("playing", frame);
        }
        for (const int frame : {0, 2, 50, 98}) {
            replay.pipeline().seek((frame + 0.5) / 25.0);
            checks.check("seek to " + std::to_string(frame), frame);
        }
        EXPECT_EQ(checks.report(), "");
    }
}

// A picture's broken stamp that lies within the file, where no leap beyond its length gives it away, is told by its
// neighbours: one zeroed falls back before the picture shown before it, as does the next where it was zeroed too, and
// one of all ones in a recording whose stamps wrap at the end of the 33-bit clock lands a second or two on. Either
// would show out of order; it is left out, and every other frame keeps its time.
TEST(DamagedFiles, ATransportStreamPictureWithABrokenStampWithinTheFileIsLeftOut)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QStringList options;
        int damaged;      ///< the picture, in decoding order
        int stamps;       ///< the stamps overwritten: 1 presentation, 2 both
        uint8_t fill;     ///< the byte that overwrote them
        int lost;         ///< the frame left out
        int pictures = 1; ///< the pictures damaged in a row, and frames left out
    };
    for (const Case& damage :
         {Case{"zeros", {"-bf", "0"}, 41, 1, 0x00, 41}, Case{"two in a row, zeros", {"-bf", "0"}, 41, 1, 0x00, 41, 2},
          Case{"ones, stamps that wrap", {"-output_ts_offset", "95440.717"}, 60, 2, 0xff, 61}}) {
        SCOPED_TRACE(damage.name);
        const QString path = test_videos::make_grey_video(folder, "grey.ts", "libx264", damage.options, "96x64");
        for (int picture = damage.damaged; picture < damage.damaged + damage.pictures; ++picture)
            edit_ts_stamp(path, picture, [&](uint8_t* stamp) { std::fill_n(stamp, 5 * damage.stamps, damage.fill); });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.check("opening", 0);
        for (int frame = 1; frame < 100; ++frame) {
            if (frame >= damage.lost && frame < damage.lost + damage.pictures)
                continue;
            ASSERT_TRUE(replay.pipeline().step(1));
            checks.check("playing", frame);
        }
        for (const int frame : {damage.lost - 1, damage.lost + damage.pictures, damage.lost + 5}) {
            replay.pipeline().seek((frame + 0.5) / 25.0);
            checks.check("seek to " + std::to_string(frame), frame);
        }
        // The seek of a step back can land on the key frame after the frame counted, before the damage: that frame
        // keeps its place, and the one after it, which falls back, is the one that broke.
        replay.pipeline().seek((damage.lost - 0.5) / 25.0);
        replay.pipeline().step(-1);
        checks.check("step back", damage.lost - 2);
        EXPECT_EQ(checks.report(), "");
    }
}

// A stamp that leaps hours ahead, as a damaged one may, tells nothing of the key frames after it: until the scan of the
// file's key frames has read on from it, a seek beyond it is not sent to the last key frame before the leap, from which
// the replay would decode for minutes up to its target.
TEST(DamagedFiles, AStampThatLeapsAheadLeavesTheKeyFramesAfterItUnknownUntilTheScanReadsThem)
{
    test_support::TempDir folder;
    const QString path = folder.filePath("long.ts");
    const auto made = test_support::run_program(
        "ffmpeg", QString("-v error -y -f lavfi -i color=c=gray:s=64x48:r=25:d=600 -c:v libx264 -bf 0 -g 25 "
                          "-pix_fmt yuv420p")
                          .split(' ') +
                      QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    // A key frame two seconds in, without B-frames: its packet's only stamp is its decoding stamp too.
    shift_ts_stamp(path, 50, 4 * 3600.0);
    AVFormatContext* context = nullptr;
    ASSERT_EQ(avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr), 0);
    const av::Input input(context);
    ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
    const AVStream& stream = *context->streams[0];
    const auto pts_at = [&](double seconds) {
        return stream.start_time + av_rescale_q(std::llround(seconds * 25), AVRational{1, 25}, stream.time_base);
    };

    const ZelKeyFrameIndex index(path, stream.index, stream.id);
    ASSERT_TRUE(test_support::wait_until([&] { return index.at_or_before(pts_at(2.5)).has_value(); }, 10'000));
    for (const double seconds : {300.0, 590.0}) {
        const auto found = index.at_or_before(pts_at(seconds));
        EXPECT_TRUE(!found || found->pts > pts_at(seconds - 1.0)) << seconds << " s from " << found->pts;
    }
}

// A key frame whose stamps were zeroed or overwritten with ones, in a file whose frames last differently, leaves the
// key frames around it in order: seeks and steps back, which go by the key frames that the scan of the file finds,
// find every other frame at its time.
TEST(DamagedFiles, AVariableRateTransportStreamKeyFrameWithABrokenStampMovesNoOtherFrame)
{
    test_support::TempDir folder;
    const auto time_of = [](int frame) { return (frame + 2 * (frame / 3)) / 25.0; };
    constexpr int damaged = 40; ///< a key frame, shown as it is decoded
    struct Case {
        const char* name;
        QString codec;
        QStringList options;
        int stamps; ///< the stamps overwritten: 1 presentation, 2 both
        uint8_t fill;
    };
    const QStringList uneven = {"-vf", "setpts=(N+2*floor(N/3))/(25*TB)", "-fps_mode", "passthrough"};
    for (const Case& damage : {Case{"H.264, both zeroed", "libx264", {"-x264-params", "scenecut=0"}, 2, 0x00},
                               Case{"H.264, ones", "libx264", {"-x264-params", "scenecut=0"}, 1, 0xff},
                               Case{"MPEG-2, zeroed", "mpeg2video", {}, 1, 0x00}}) {
        SCOPED_TRACE(damage.name);
        const QString path = test_videos::make_grey_video(folder, "uneven.ts", damage.codec,
                                                          QStringList{"-bf", "0"} + damage.options + uneven, "96x64");
        edit_ts_stamp(path, damaged, [&](uint8_t* stamp) { std::fill_n(stamp, 5 * damage.stamps, damage.fill); });
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        TimedChecks checks(replay, time_of);
        for (int frame = 0; frame < 100; frame += 3) {
            replay.pipeline().seek(time_of(frame) + 0.02);
            checks.check("seek to " + std::to_string(frame), frame);
        }
        for (const auto& [from, back] : {std::pair{9, 1}, std::pair{39, 1}}) {
            replay.pipeline().seek(time_of(from) + 0.02);
            replay.pipeline().step(-back);
            checks.check(std::to_string(back) + " back from " + std::to_string(from), from - back);
        }
        checks.expect_none();
    }
}

// A last frame that comes three seconds after the one before, as where a camera stopped for a while, is kept where the
// file's length takes it in: an MP4 file with B-frames states its track's length in decoding time, which ends before.
TEST(DamagedFiles, ALastFrameLongAfterTheOneBeforeIsKeptWhereTheFileTakesItIn)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QString file;
        QString codec;
        QStringList options;
    };
    for (const Case& late : {Case{"MP4 H.264 with B-frames", "late.mp4", "libx264", {}},
                             Case{"MP4 MPEG-2 with B-frames", "late.mp4", "mpeg2video", {}},
                             Case{"a transport stream", "late.ts", "libx264", {}}}) {
        SCOPED_TRACE(late.name);
        const QString path = test_videos::make_grey_video(
            folder, late.file, late.codec,
            late.options + QStringList{"-vf", "setpts='if(eq(N,99),PTS+75,PTS)'", "-fps_mode", "passthrough"}, "96x64");
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        for (int frame = 1; frame < 99 && replay.pipeline().step(1); ++frame)
            checks.check("playing", frame);
        EXPECT_TRUE(replay.pipeline().step(1));
        EXPECT_EQ(replay.frame(), 99);
        EXPECT_NEAR(replay.time(), 174 / 25.0, 1e-3);
        EXPECT_FALSE(replay.pipeline().step(1));
        replay.pipeline().seek(98.5 / 25.0);
        checks.check("seek to the frame before", 98);
        replay.pipeline().seek(174.5 / 25.0);
        EXPECT_EQ(replay.frame(), 99);
        EXPECT_EQ(checks.report(), "");
    }
}

// A program stream's packet whose header was overwritten is lost with the pictures that begin in it, and the picture
// that began before it lacks its end. The frames after it keep their own times, for playing and seeking alike, however
// few the lost pictures: the stamps of the next packet are those of the first picture that begins in it, not of the end
// of the one lost before it.
TEST(DamagedFiles, AProgramStreamPacketWithADamagedHeaderMovesNoFrameAfterIt)
{
    test_support::TempDir folder;
    for (const QString codec : {"mpeg1video", "mpeg2video"}) {
        for (const int packet : {1, 3}) {
            SCOPED_TRACE(codec.toStdString() + ", packet " + std::to_string(packet));
            const QString path =
                test_videos::make_grey_video(folder, codec + ".mpg", codec, {"-bf", "0", "-f", "mpeg"}, "96x64");
            blank_ps_video_header(path, packet);
            Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            std::vector<int> held;
            int damaged = 0;
            do {
                const double shown = replay.time() * 25.0;
                EXPECT_NEAR(shown, std::round(shown), 1e-3);
                EXPECT_TRUE(held.empty() || std::lround(shown) > held.back()) << "at " << shown;
                // The picture whose end was lost is made up in part, but shown under its own time.
                if (replay.frame() != std::lround(shown))
                    ++damaged;
                held.push_back(int(std::lround(shown)));
            } while (replay.pipeline().step(1) && held.size() < 120);
            EXPECT_LE(damaged, 1);
            EXPECT_EQ(held.back(), 99);
            ASSERT_GT(held.size(), std::size_t(60));
            test_videos::FrameChecks checks(replay, 25.0);
            for (const int frame : {99, held[held.size() - 40], held[held.size() - 60], 0}) {
                replay.pipeline().seek((frame + 0.5) / 25.0);
                checks.check("seek to " + std::to_string(frame), frame);
            }
            EXPECT_EQ(checks.report(), "");
        }
    }
}
