#include "simrec/video/lost_header.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

/// An AVI file's movie without its header lists: `count` video chunks of one byte each, each padded to an even size.
QByteArray tiny_chunks(int count)
{
    QByteArray movie;
    movie.reserve(count * 10);
    for (int i = 0; i < count; ++i) {
        movie.append("00dc\x01\0\0\0", 8);
        movie.append(char('A' + i % 26));
        movie.append('\x7f');
    }
    return movie;
}

/// What the walk should leave of the bytes from `at` on: each chunk's one byte, zeros around it.
QByteArray pictures_of(const QByteArray& movie, int at, int size)
{
    QByteArray expected(size, '\0');
    for (int i = 0; i < size; ++i) {
        if ((at + i) % 10 == 8)
            expected[i] = movie[at + i];
    }
    return expected;
}

} // namespace

// A file of millions of tiny chunks, read at its end, then back at its start and in its middle: the ranges held stay
// bounded however far the walk went, and the bytes read again from the marks are blanked as in the first walk.
TEST(LostHeader, HoldsABoundedNumberOfRangesInAFileOfTinyChunks)
{
    constexpr int count = 4'500'000;
    QByteArray movie = tiny_chunks(count);
    QBuffer file(&movie);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::optional<ZelLostHeader> lost = ZelLostHeader::find(file);
    ASSERT_TRUE(lost);

    constexpr int block = 32 * 1024;
    const int size = int(movie.size());
    const std::vector<int> reads{size - block, 0, size / 2 + 3, size / 3, size - 2 * block, 17, size - block};
    for (const int at : reads) {
        const int read = std::min(block, size - at);
        QByteArray buffer = movie.mid(at, read);
        lost->blank(file, at, reinterpret_cast<uint8_t*>(buffer.data()), read);
        EXPECT_EQ(buffer, pictures_of(movie, at, read)) << "read at " << at;
        EXPECT_LE(lost->ranges_held(), 2 * ZelLostHeader::held_limit) << "read at " << at;
    }
}

// A file of a few thousand chunks, as a real recording's kilobytes each are, keeps all of their ranges once walked.
TEST(LostHeader, KeepsEveryRangeOfAFileOfFewChunks)
{
    constexpr int count = 20'000;
    QByteArray movie = tiny_chunks(count);
    QBuffer file(&movie);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::optional<ZelLostHeader> lost = ZelLostHeader::find(file);
    ASSERT_TRUE(lost);
    QByteArray buffer = movie.right(10);
    lost->blank(file, movie.size() - 10, reinterpret_cast<uint8_t*>(buffer.data()), 10);
    EXPECT_EQ(lost->ranges_held(), std::size_t(count));
    buffer = movie.left(10);
    lost->blank(file, 0, reinterpret_cast<uint8_t*>(buffer.data()), 10);
    EXPECT_EQ(buffer, pictures_of(movie, 0, 10));
    EXPECT_EQ(lost->ranges_held(), std::size_t(count));
}
