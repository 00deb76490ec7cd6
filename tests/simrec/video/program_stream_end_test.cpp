#include "simrec/video/program_stream_end.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

/// An MPEG-2 pack header without stuffing: 14 bytes.
Bytes pack()
{
    return {0, 0, 1, 0xba, 0x44, 0, 4, 0, 4, 1, 0, 0, 3, 0xf8};
}

/// An MPEG-1 pack header: 12 bytes.
Bytes mpeg1_pack()
{
    return {0, 0, 1, 0xba, 0x21, 0, 1, 0, 1, 0x80, 0, 1};
}

/// A packet with an MPEG-2 header that holds a presentation stamp, then `data` bytes of 0x55; `stated` bytes of data
/// where the length field is to claim more than it holds.
Bytes packet(uint8_t stream, int data, int stated = -1)
{
    const int length = 3 + 5 + (stated < 0 ? data : stated);
    Bytes bytes = {0, 0, 1, stream, uint8_t(length >> 8), uint8_t(length), 0x81, 0x80, 5, 0x21, 0, 1, 0, 1};
    bytes.insert(bytes.end(), std::size_t(data), 0x55);
    return bytes;
}

/// A packet with an MPEG-1 header: two bytes of stuffing, the buffer size and both stamps.
Bytes mpeg1_packet(uint8_t stream, int data)
{
    const int length = 2 + 2 + 10 + data;
    Bytes bytes = {
        0, 0, 1, stream, uint8_t(length >> 8), uint8_t(length), 0xff, 0xff, 0x60, 0x00, 0x31, 0, 1, 0, 1, 0x11,
        0, 1, 0, 1};
    bytes.insert(bytes.end(), std::size_t(data), 0x55);
    return bytes;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

constexpr uint8_t video = 0xe0;
constexpr uint8_t sound = 0xc0;

} // namespace

TEST(ProgramStreamEnd, TellsAWholeStreamFromOneCutInsideAPacket)
{
    const Bytes first = join({pack(), packet(video, 100), packet(sound, 40)});
    const auto whole_size = int64_t(first.size()) + 14 + 14 + 60;
    const struct {
        const char* name;
        Bytes bytes;
        bool cut;
        int cut_stream;
        int64_t data_end;
        int64_t data_size;
    } cases[] = {
        {"whole, ending with a packet of video", join({first, pack(), packet(video, 60)}), false, 0, whole_size, 60},
        {"whole, with the end code", join({first, pack(), packet(video, 60), {0, 0, 1, 0xb9}}), false, 0, whole_size,
         60},
        {"cut inside the data of video", join({first, pack(), packet(video, 30, 60)}), true, video, whole_size - 30,
         30},
        {"cut inside a packet of sound after the video", join({first, pack(), packet(video, 60), packet(sound, 5, 40)}),
         true, sound, whole_size, 60},
        {"cut inside the header of a packet of video", join({first, pack(), Bytes{0, 0, 1, video, 0, 80, 0x81}}), true,
         video, 14 + 14 + 100, 100},
        {"cut inside a pack header", join({first, Bytes{0, 0, 1, 0xba, 0x44, 0}}), true, 0, 14 + 14 + 100, 100},
        {"ending inside a start code after a packet", join({first, Bytes{0, 0}}), false, 0, 14 + 14 + 100, 100},
        {"MPEG-1, whole", join({mpeg1_pack(), mpeg1_packet(video, 50)}), false, 0, 12 + 20 + 50, 50},
        {"MPEG-1, cut", join({mpeg1_pack(), mpeg1_packet(video, 50), mpeg1_pack(), Bytes{0, 0, 1, video, 0, 30}}), true,
         video, 12 + 20 + 50, 50},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto end = ZelProgramStreamEnd::read(test.bytes, 0, video);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->cut, test.cut);
        EXPECT_EQ(end->cut_stream, test.cut_stream);
        EXPECT_EQ(end->data_end, test.data_end);
        EXPECT_EQ(end->data_size, test.data_size);
    }
}

// The bytes read from the end of a file begin anywhere: inside a packet, or with data that look like a pack header.
TEST(ProgramStreamEnd, FindsTheChainInTheLastBytesOfALargeFile)
{
    Bytes stream;
    for (int i = 0; i < 200; ++i) {
        // Data of sound that hold a pack header's start code, which no chain follows from.
        Bytes noise = packet(sound, 40);
        noise[20] = 0, noise[21] = 0, noise[22] = 1, noise[23] = 0xba, noise[24] = 0x44;
        stream = join({stream, pack(), packet(video, 1000), noise});
    }
    const Bytes whole = join({stream, pack(), packet(video, 300)});
    QByteArray file(reinterpret_cast<const char*>(whole.data()), qsizetype(whole.size()));
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const auto end = ZelProgramStreamEnd::read(buffer, video, 5000);
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->cut);
    EXPECT_EQ(end->data_end, int64_t(whole.size()));
    EXPECT_EQ(end->data_size, 300);

    file.chop(100);
    buffer.seek(0);
    const auto cut = ZelProgramStreamEnd::read(buffer, video, 5000);
    ASSERT_TRUE(cut.has_value());
    EXPECT_TRUE(cut->cut);
    EXPECT_EQ(cut->data_end, int64_t(whole.size()) - 100);
    EXPECT_EQ(cut->data_size, 200);
}

TEST(ProgramStreamEnd, FindsNoChainInOtherBytes)
{
    for (const Bytes& bytes : {Bytes{}, Bytes{0, 0, 1, 0xbb}, Bytes(5000, 0), Bytes(5000, 0xff),
                               join({pack(), Bytes{0, 0, 1, 0x00, 0, 0}, packet(video, 10)}),
                               join({pack(), packet(video, 10), Bytes{1, 2, 3, 4, 5, 6}})}) {
        EXPECT_FALSE(ZelProgramStreamEnd::read(bytes, 0, video).has_value()) << bytes.size();
    }
    // Start codes of pack headers without end take no longer than those of a few packs.
    Bytes codes;
    for (int i = 0; i < 100000; ++i)
        codes.insert(codes.end(), {0, 0, 1, 0xba});
    EXPECT_FALSE(ZelProgramStreamEnd::read(codes, 0, video).has_value());
}

// Packs of one size cut between two of them, against a writer's last pack, which it pads or leaves short.
TEST(ProgramStreamEnd, TellsAFullLastPack)
{
    const Bytes full = join({pack(), packet(video, 2048 - 14 - 14)});
    const Bytes header_left_out = packet(video, 2048 - 14);
    const Bytes padding = {0, 0, 1, 0xbe, 0, 4, 0xff, 0xff, 0xff, 0xff};
    const struct {
        const char* name;
        Bytes bytes;
        bool full;
    } cases[] = {
        {"packs of one size", join({full, full, full}), true},
        {"a packet without its pack header", join({full, header_left_out}), true},
        {"a single pack of a sector", full, true},
        {"a shorter last pack", join({full, full, pack(), packet(video, 500)}), false},
        {"a padded last pack", join({full, pack(), packet(video, 2048 - 14 - 14 - 10), padding}), false},
        {"a single shorter pack", join({pack(), packet(video, 500)}), false},
        // The first bytes of the next start code count for nothing.
        {"packs of one size, then a start code begun", join({full, full, Bytes{0, 0, 1}}), true},
        {"a shorter last pack, then a start code begun", join({full, pack(), packet(video, 500), Bytes{0}}), false},
    };
    for (const auto& test : cases) {
        const auto end = ZelProgramStreamEnd::read(test.bytes, 0, video);
        ASSERT_TRUE(end.has_value()) << test.name;
        EXPECT_FALSE(end->cut) << test.name;
        EXPECT_EQ(end->full_last_pack, test.full) << test.name;
    }
}

// Padding right after the video's last packet, in its pack, shows that the writer had no more video to put there.
TEST(ProgramStreamEnd, TellsVideoDataThatPaddingFollows)
{
    const Bytes padding = {0, 0, 1, 0xbe, 0, 4, 0xff, 0xff, 0xff, 0xff};
    const Bytes first = join({pack(), packet(video, 100)});
    const struct {
        const char* name;
        Bytes bytes;
        bool padded;
    } cases[] = {
        {"padding after the video", join({first, padding}), true},
        {"sound after the padded video", join({first, padding, pack(), packet(sound, 40), padding}), true},
        {"cut inside the padding", join({first, Bytes(padding.begin(), padding.begin() + 5)}), true},
        {"cut in the sound after the padded video", join({first, padding, pack(), packet(sound, 5, 40)}), true},
        {"sound between", join({first, packet(sound, 40), padding}), false},
        {"a pack header between", join({first, pack(), padding}), false},
        {"more video after the padding", join({first, padding, pack(), packet(video, 30)}), false},
        {"video cut inside", join({pack(), packet(video, 30, 100)}), false},
    };
    for (const auto& test : cases) {
        const auto end = ZelProgramStreamEnd::read(test.bytes, 0, video);
        ASSERT_TRUE(end.has_value()) << test.name;
        EXPECT_EQ(end->data_padded, test.padded) << test.name;
    }
}

// Damaged bytes far before the end break the chain from every pack before them; the packs after them still tell.
TEST(ProgramStreamEnd, FindsTheChainAfterDamageInsideTheLastBytes)
{
    Bytes stream;
    for (int i = 0; i < 300; ++i) {
        stream = join({stream, pack(), packet(video, 1000), packet(sound, 40)});
        if (i == 200)
            stream.insert(stream.end(), 50, 0x11);
    }
    const Bytes cut = join({stream, pack(), packet(video, 300, 400)});
    QByteArray file(reinterpret_cast<const char*>(cut.data()), qsizetype(cut.size()));
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const auto end = ZelProgramStreamEnd::read(buffer, video);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->cut);
    EXPECT_EQ(end->cut_stream, video);
    EXPECT_EQ(end->data_end, int64_t(cut.size()));
    EXPECT_EQ(end->data_size, 300);
}

// A file still being written: its end, as a reader found it, lies inside the packet that has come on since.
TEST(ProgramStreamEnd, ReadsAFileAsFarAsItWasRead)
{
    const Bytes whole = join({pack(), packet(video, 100), pack(), packet(video, 60)});
    QByteArray file(reinterpret_cast<const char*>(whole.data()), qsizetype(whole.size()));
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const int64_t reached = int64_t(whole.size()) - 20;
    const auto end = ZelProgramStreamEnd::read(buffer, video, ZelProgramStreamEnd::default_window, reached);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->cut);
    EXPECT_EQ(end->data_end, reached);
    EXPECT_EQ(end->data_size, 40);
    const auto grown = ZelProgramStreamEnd::read(buffer, video);
    ASSERT_TRUE(grown.has_value());
    EXPECT_FALSE(grown->cut);
}
