// What opening and stepping cost in AVI files whose index is read anew from their chunks, as crafted ones of many
// tiny chunks: counted in the bytes that the process reads, which tell the work alike on any machine.

#include "test_videos.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <map>

namespace {

QByteArray little(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* name, const QByteArray& data)
{
    QByteArray bytes = QByteArray(name, 4) + little(quint32(data.size())) + data;
    if (data.size() & 1)
        bytes += '\0';
    return bytes;
}

QByteArray list(const char* name, const QByteArray& data)
{
    return "LIST" + little(quint32(data.size() + 4)) + QByteArray(name, 4) + data;
}

/// A 16 × 16 Motion JPEG AVI file at 25 frames a second of `frames` chunks of one byte each, none of which decodes,
/// without an index, so that it is read anew from the chunks.
QByteArray tiny_chunks(int frames)
{
    const auto words = [](std::initializer_list<quint32> values) {
        QByteArray bytes;
        for (const quint32 value : values)
            bytes += little(value);
        return bytes;
    };
    const QByteArray main_header = words({40000, 0, 0, 0x10, quint32(frames), 0, 1, 0, 16, 16, 0, 0, 0, 0});
    const QByteArray stream_header =
        "vidsMJPG" + words({0, 0, 0, 1, 25, 0, quint32(frames), 16, 0xffffffff, 0}) + words({0, 16 | 16u << 16});
    const QByteArray format = words({40, 16, 16, 1 | 24u << 16}) + "MJPG" + words({16 * 16 * 3, 0, 0, 0, 0});
    const QByteArray header =
        list("hdrl", chunk("avih", main_header) + list("strl", chunk("strh", stream_header) + chunk("strf", format)));
    QByteArray movie;
    movie.reserve(qsizetype(frames) * 10);
    for (int frame = 0; frame < frames; ++frame)
        movie += chunk("00dc", QByteArray(1, char('A' + frame % 26)));
    const QByteArray body = header + list("movi", movie);
    return "RIFF" + little(quint32(body.size() + 4)) + "AVI " + body;
}

} // namespace

// Each key frame after the first of such a file is probed and found not to decode, and the file is then decoded to its
// end, twice: millions of chunks took seconds before the opening failed. The search ends once far more packets and key
// frames than any recording's damaged stretch holds have given no frame.
TEST(CraftedAvi, OpeningAFileOfTinyChunksThatNeverDecodeEndsSoon)
{
    test_support::TempDir folder;
    const QByteArray content = tiny_chunks(600'000);
    const QString path = folder.write("tiny.avi", content);
    // The decoder's complaint about each chunk, hundreds of thousands of lines, says nothing here.
    const int logged = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    const qint64 before = test_videos::bytes_read();
    test_videos::Replay replay(path);
    const qint64 read = test_videos::bytes_read() - before;
    av_log_set_level(logged);
    EXPECT_EQ(replay.opened(), ZelReplayPipeline::unreadable);
    EXPECT_LT(read, 2 * content.size());
}

// The count of frames for a step backwards reads the packets' stamps with a demuxer of its own, which found a stamp of
// a file without an index only by reading it from its start: it is given the index read anew, and reads about a group.
TEST(CraftedAvi, StepBackInAFileWithoutItsIndexReadsAboutAGroup)
{
    test_support::TempDir folder;
    const QString path = folder.filePath("noisy.avi");
    const QString level = "2*mod(N\\,128)+min(2*mod(N\\,128)\\,40)*(2*gt(random(0)\\,0.5)-1)";
    // The noise of each thread of the filter and each slice of the encoder differs: one of each makes the same file
    // on any machine.
    const QStringList arguments =
        QString("-v error -f lavfi -i color=c=black:s=160x120:r=25:d=20 -filter_threads 1 "
                "-vf format=rgb24,geq=r=%1:g=%1:b=%1 -c:v mpeg4 -q:v 1 -g 10 -pix_fmt yuv420p "
                "-threads 1")
            .arg(level)
            .split(' ');
    const auto made = test_support::run_program("ffmpeg", arguments + QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    QByteArray content = test_support::read_file(path);
    const qsizetype index = content.lastIndexOf("idx1");
    ASSERT_GT(index, 0);
    content.truncate(index);
    qToLittleEndian<quint32>(quint32(content.size() - 8), content.data() + 4);
    folder.write("noisy.avi", content);

    test_videos::Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    // The noise moves the grey level of a frame by one or so: the frames stepped to are told by those that seeks show.
    std::map<int, int> shown;
    for (const int frame : {448, 449}) {
        ASSERT_TRUE(replay.pipeline().seek((frame + 0.5) / 25));
        shown[frame] = replay.frame();
    }
    ASSERT_NE(shown[448], shown[449]);
    ASSERT_TRUE(replay.pipeline().seek(450.5 / 25));
    // A group holds about 250 kB here; the first step also opens the demuxer that counts the frames, some 1 MB more.
    for (const int expected : {449, 448}) {
        const qint64 before = test_videos::bytes_read();
        ASSERT_TRUE(replay.pipeline().step(-1));
        EXPECT_LT(test_videos::bytes_read() - before, content.size() / 4) << expected;
        EXPECT_EQ(replay.frame(), shown[expected]);
        EXPECT_NEAR(replay.time(), expected / 25.0, 1e-3);
    }
}
