// What opening and stepping cost in AVI files whose index is read anew from their chunks, as crafted ones of many
// tiny chunks: counted in the bytes that the process reads, which tell the work alike on any machine.

#include "test_videos.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

/// The bytes that the process has read so far, as the kernel counts them.
qint64 bytes_read()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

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
    const qint64 before = bytes_read();
    test_videos::Replay replay(path);
    const qint64 read = bytes_read() - before;
    av_log_set_level(logged);
    EXPECT_EQ(replay.opened(), ZelReplayPipeline::unreadable);
    EXPECT_LT(read, 2 * content.size());
}
