#include "simrec/video/h264_picture_order.h"
#include "simrec/video/key_frame_index.h"
#include "simrec/video/key_frame_probe.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/programs.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <numeric>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace {

/// Where each picture's slice begins in a raw stream of one slice to a picture, in decoding order.
std::vector<qsizetype> slice_starts(const QByteArray& content)
{
    std::vector<qsizetype> slices;
    for (qsizetype at = content.indexOf(QByteArray("\0\0\1", 3)); at >= 0;
         at = content.indexOf(QByteArray("\0\0\1", 3), at + 3)) {
        if (const int type = content.at(at + 3) & 0x1f; type == 1 || type == 5)
            slices.push_back(at);
    }
    return slices;
}

/// The order of each picture whose slice begins at one of `slices` of the stream, as its slice header tells, in
/// decoding order; the least value where it cannot be read.
std::vector<int64_t> picture_orders(const QByteArray& stream, const std::vector<qsizetype>& slices)
{
    ZelH264PictureOrder reader({});
    std::vector<int64_t> orders;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const qsizetype from = i == 0 ? 0 : slices[i];
        const qsizetype to = i + 1 == slices.size() ? stream.size() : slices[i + 1];
        const auto picture =
            reader.read(std::span(reinterpret_cast<const uint8_t*>(stream.constData()) + from, std::size_t(to - from)));
        orders.push_back(picture ? picture->order : INT64_MIN);
    }
    return orders;
}

/// Reads a file made for the test with a demuxer of its own, to check the index's answers against.
class KeyFrameIndex : public testing::Test {
protected:
    void open(const QString& path)
    {
        AVFormatContext* context = nullptr;
        ASSERT_EQ(avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr), 0);
        input.reset(context);
        ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
    }

    /// A raw H.264 stream of that many seconds of the test picture, with those encoder parameters.
    static QString make_raw(const test_support::TempDir& folder, const QString& name, int seconds,
                            const QString& parameters)
    {
        const QString raw = folder.filePath(name);
        const auto made = test_support::run_program(
            "ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=%1 -c:v libx264 -x264-params %2 "
                              "-pix_fmt yuv420p")
                              .arg(seconds)
                              .arg(parameters)
                              .split(' ') +
                          QStringList{raw});
        EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
        return raw;
    }

    /// Four seconds of a raw stream with those encoder parameters, one slice to each of its 100 pictures.
    struct RawPictures {
        QByteArray content;
        std::vector<qsizetype> slices;              ///< where each picture's slice begins, in decoding order
        std::vector<int64_t> orders;                ///< each picture's order, in decoding order
        std::vector<std::optional<int64_t>> places; ///< the places that a scan gives the pictures
    };

    static RawPictures raw_pictures(const test_support::TempDir& folder, const QString& parameters)
    {
        const QString raw = make_raw(folder, "whole.h264", 4, parameters);
        RawPictures stream;
        stream.content = test_support::read_file(raw);
        stream.slices = slice_starts(stream.content);
        EXPECT_EQ(stream.slices.size(), 100u);
        stream.orders = picture_orders(stream.content, stream.slices);
        stream.places = places_of(raw, 100);
        return stream;
    }

    /// The stream with one bit flipped in the header of the slice that begins at `slice`, counted from the first
    /// byte after its start code.
    static QByteArray with_bit_flipped(const QByteArray& content, qsizetype slice, int bit)
    {
        QByteArray flipped = content;
        const int at = int(slice) + 3 + bit / 8;
        flipped[at] = char(flipped.at(at) ^ (0x80 >> bit % 8));
        return flipped;
    }

    /// Flips each of the first 48 bits after the start code of each of those pictures' slice headers, one at a time,
    /// and where that changes the order of that picture alone, to one that `damaged` takes, checks that the pictures
    /// from `kept_from` on keep their places; the number of flips so checked.
    static int check_lone_damaged_orders(const test_support::TempDir& folder, const RawPictures& stream,
                                         const std::vector<std::size_t>& pictures,
                                         const std::function<bool(int64_t)>& damaged, std::size_t kept_from)
    {
        int checked = 0;
        for (const std::size_t picture : pictures) {
            for (int bit = 8; bit < 48; ++bit) {
                const QByteArray flipped = with_bit_flipped(stream.content, stream.slices[picture], bit);
                std::vector<int64_t> read = picture_orders(flipped, stream.slices);
                const int64_t order = std::exchange(read[picture], stream.orders[picture]);
                if (!damaged(order) || read != stream.orders)
                    continue;
                SCOPED_TRACE(testing::Message() << "picture " << picture << ", bit " << bit << ", order " << order);
                ++checked;
                const std::vector<std::optional<int64_t>> damaged_places =
                    places_of(folder.write("damaged.h264", flipped), 100);
                for (std::size_t i = kept_from; i < 100; ++i)
                    EXPECT_EQ(damaged_places[i], stream.places[i]) << i;
            }
        }
        return checked;
    }

    /// The places that a scan of the whole raw stream gives its first pictures.
    static std::vector<std::optional<int64_t>> places_of(const QString& raw, int64_t pictures)
    {
        const ZelKeyFrameIndex index(raw, 0, 0, ZelKeyFrameIndex::Order::frame_count);
        std::vector<std::optional<int64_t>> places;
        for (int64_t i = 0; i < pictures; ++i)
            places.push_back(index.await_place(i));
        return places;
    }

    av::Input input;
};

TEST_F(KeyFrameIndex, FindsEachKeyFrameAndThePlaceThatAByteSeekReadsItFrom)
{
    // 100 frames with a key frame every 25, and B-frames between, copied into a transport stream.
    test_support::TempDir folder;
    const QString path = folder.filePath("moving.ts");
    const QStringList options = QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v libx264 -g 25 -bf 3 "
                                        "-x264-params b-pyramid=normal:scenecut=0 -pix_fmt yuv420p")
                                    .split(' ');
    const auto made = test_support::run_program("ffmpeg", options + QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();

    ASSERT_NO_FATAL_FAILURE(open(path));
    AVFormatContext* context = input.get();
    const AVStream& stream = *context->streams[0];
    const auto frame_pts = [&](int frame) {
        return stream.start_time + av_rescale_q(frame, AVRational{1, 25}, stream.time_base);
    };

    // Asked at once, a wait long enough for the scan to read the file finds the key frame as a wait without end does.
    {
        const ZelKeyFrameIndex fresh(path, stream.index, stream.id);
        const auto found = fresh.await_at_or_before(frame_pts(60), std::chrono::seconds(10));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->pts, frame_pts(50));
    }

    ZelKeyFrameIndex index(path, stream.index, stream.id);
    ASSERT_TRUE(test_support::wait_until([&] { return index.at_or_before(frame_pts(99)).has_value(); }, 10'000));
    EXPECT_FALSE(index.at_or_before(frame_pts(0) - 1));
    av::Packet packet = av::make_packet();
    for (const int key : {0, 25, 50, 75}) {
        SCOPED_TRACE(key);
        for (const int frame : {key, key + 1, key + 24}) {
            const auto found = index.at_or_before(frame_pts(frame));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->pts, frame_pts(key)) << frame;
        }
        ASSERT_GE(av_seek_frame(context, -1, index.at_or_before(frame_pts(key))->position, AVSEEK_FLAG_BYTE), 0);
        ASSERT_EQ(av_read_frame(context, packet.get()), 0);
        EXPECT_TRUE(packet->flags & AV_PKT_FLAG_KEY);
        EXPECT_EQ(packet->pts, frame_pts(key));
        av_packet_unref(packet.get());
    }
}

// The parser gives an I-frame of raw MPEG video no presentation stamp, only the decoding stamp that it counts. Each
// group is found all the same, from the place where its I-frame's packet begins, and a frame is answered with the
// group that decodes it: in open groups, the B-frames shown before the I-frame belong to the group before.
TEST_F(KeyFrameIndex, FindsEachGroupOfRawMpegVideo)
{
    test_support::TempDir folder;
    for (const auto& [name, options] :
         {std::pair{"open.m1v", "-c:v mpeg1video -bf 2"}, {"plain.m2v", "-c:v mpeg2video -bf 0"}}) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(name);
        const auto made = test_support::run_program(
            "ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -g 12 -pix_fmt yuv420p %1")
                              .arg(options)
                              .split(' ') +
                          QStringList{path});
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
        ASSERT_NO_FATAL_FAILURE(open(path));
        AVFormatContext* context = input.get();
        const AVStream& stream = *context->streams[0];
        std::vector<int64_t> groups;
        av::Packet packet = av::make_packet();
        while (av_read_frame(context, packet.get()) >= 0) {
            if (packet->flags & AV_PKT_FLAG_KEY)
                groups.push_back(packet->pos);
            av_packet_unref(packet.get());
        }
        ASSERT_EQ(groups.size(), 9U);
        const ZelKeyFrameIndex index(path, stream.index, stream.id);
        for (int frame = 0; frame < 100; ++frame) {
            const auto found = index.await_at_or_before(av_rescale_q(frame, AVRational{1, 25}, stream.time_base));
            ASSERT_TRUE(found) << frame;
            EXPECT_EQ(found->position, groups[std::size_t(frame / 12)]) << frame;
        }
    }
}

// The MPEG-2 parser begins a packet at the coding extension of a picture whose start code was damaged, and flags it by
// the picture read before: where that was an I-frame, the packet is no key frame, and the I-frame, which waited for
// the B-frames shown before it, keeps its place, as do the key frames after it.
TEST_F(KeyFrameIndex, ARawMpeg2BPictureWithADamagedStartCodeAfterAnIFrameKeepsEveryGroup)
{
    test_support::TempDir folder;
    const QString path = folder.filePath("whole.m2v");
    const auto made = test_support::run_program(
        "ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=64x48:r=25:d=2 -frames:v 48 -c:v mpeg2video -bf 2 -g 12 "
                          "-pix_fmt yuv420p -f mpeg2video")
                          .split(' ') +
                      QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    ASSERT_NO_FATAL_FAILURE(open(path));
    const AVStream& stream = *input->streams[0];
    const auto stamp = [&](int frame) { return av_rescale_q(frame, AVRational{1, 25}, stream.time_base); };
    std::vector<ZelKeyFrameIndex::KeyFrame> keys;
    {
        const ZelKeyFrameIndex index(path, stream.index, stream.id);
        for (int frame = 0; frame < 48; ++frame) {
            const auto found = index.await_at_or_before(stamp(frame));
            ASSERT_TRUE(found) << frame;
            keys.push_back(*found);
        }
    }
    // Groups of 12 and a last one of two: I0 P3 B1 B2 P6 B4 B5 P9 B7 B8, I12 B10 B11 P15 ..., I47 B46.
    EXPECT_EQ(keys[11].pts, 0);
    EXPECT_EQ(keys[12].pts, stamp(12));
    EXPECT_EQ(keys[46].pts, stamp(36));
    EXPECT_EQ(keys[47].pts, stamp(47));
    const QByteArray whole = test_support::read_file(path);
    std::vector<qsizetype> pictures;
    for (qsizetype at = whole.indexOf(QByteArray("\0\0\1\0", 4)); at >= 0;
         at = whole.indexOf(QByteArray("\0\0\1\0", 4), at + 4))
        pictures.push_back(at);
    ASSERT_EQ(pictures.size(), 48U);
    // The first B-frame after the I-frame of the second, third or fourth group.
    for (const std::size_t damaged : {11U, 23U, 35U}) {
        SCOPED_TRACE(damaged);
        ASSERT_EQ(uint8_t(whole.at(int(pictures[damaged] + 5))) >> 3 & 7, 3);
        QByteArray content = whole;
        content[int(pictures[damaged] + 2)] = 2;
        const ZelKeyFrameIndex index(folder.write("damaged.m2v", content), stream.index, stream.id);
        for (int frame = 0; frame < 48; ++frame) {
            const auto found = index.await_at_or_before(stamp(frame));
            ASSERT_TRUE(found) << frame;
            EXPECT_EQ(found->position, keys[std::size_t(frame)].position) << frame;
            EXPECT_EQ(found->pts, keys[std::size_t(frame)].pts) << frame;
        }
    }
}

TEST_F(KeyFrameIndex, FindsTheFirstKeyFrameOfAProgramStream)
{
    // Its demuxer makes the stream known only with the stream's first packet, which holds the first key frame.
    test_support::TempDir folder;
    const QString path = folder.filePath("start.mpg");
    const auto made = test_support::run_program(
        "ffmpeg",
        QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=2 -c:v libx264 -g 25 -bf 3 -pix_fmt yuv420p")
                .split(' ') +
            QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();

    ASSERT_NO_FATAL_FAILURE(open(path));
    AVFormatContext* context = input.get();
    const AVStream& stream = *context->streams[0];
    const int64_t second_frame = stream.start_time + av_rescale_q(1, AVRational{1, 25}, stream.time_base);

    const ZelKeyFrameIndex index(path, stream.index, stream.id);
    ASSERT_TRUE(test_support::wait_until([&] { return index.at_or_before(second_frame).has_value(); }, 10'000));
    const auto found = index.at_or_before(second_frame);
    EXPECT_EQ(found->pts, stream.start_time);
    ASSERT_GE(av_seek_frame(context, -1, found->position, AVSEEK_FLAG_BYTE), 0);
    av::Packet packet = av::make_packet();
    ASSERT_EQ(av_read_frame(context, packet.get()), 0);
    EXPECT_TRUE(packet->flags & AV_PKT_FLAG_KEY);
    EXPECT_EQ(packet->pts, stream.start_time);
}

TEST_F(KeyFrameIndex, AnswersNothingBeyondTheEndOfTheFileAsItWasRead)
{
    // Two seconds of a transport stream and the two after them, which the file gains once it has been read, as a
    // recording still being written does.
    test_support::TempDir folder;
    const QString path = folder.filePath("growing.ts");
    const QString rest = folder.filePath("rest.ts");
    const auto part = [](int offset, const QString& to) {
        return QString("-v error -y -f lavfi -i testsrc2=s=64x48:r=25:d=2 -c:v libx264 -g 25 -bf 2 -pix_fmt yuv420p "
                       "-output_ts_offset %1 %2")
            .arg(offset)
            .arg(to)
            .split(' ');
    };
    for (const auto& [offset, to] : {std::pair{0, path}, std::pair{2, rest}}) {
        const auto made = test_support::run_program("ffmpeg", part(offset, to));
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    }

    ASSERT_NO_FATAL_FAILURE(open(path));
    AVFormatContext* context = input.get();
    const AVStream& stream = *context->streams[0];
    const auto pts_at = [&](double seconds) {
        return stream.start_time + av_rescale_q(std::llround(seconds * 25), AVRational{1, 25}, stream.time_base);
    };

    const ZelKeyFrameIndex index(path, stream.index, stream.id);
    // Its last frame is known once the whole file is read.
    ASSERT_TRUE(test_support::wait_until([&] { return index.at_or_before(pts_at(1.96)).has_value(); }, 10'000));
    EXPECT_EQ(index.at_or_before(pts_at(1.96))->pts, pts_at(1.0));
    QFile file(path);
    QFile more(rest);
    ASSERT_TRUE(file.open(QIODevice::Append) && more.open(QIODevice::ReadOnly));
    ASSERT_GT(file.write(more.readAll()), 0);
    file.close();
    // Unless the scan was still reading, it never saw the key frames at 2 and 3 s: a seek there must not go to the
    // one at 1 s and decode on.
    for (const double seconds : {2.0, 3.5}) {
        const auto found = index.at_or_before(pts_at(seconds));
        EXPECT_TRUE(!found || found->pts >= pts_at(2.0)) << seconds;
    }
}

TEST_F(KeyFrameIndex, PlacesThePicturesOfARawStreamAsTheStampsOfItsCopyInAnMp4File)
{
    // 100 frames, with B-frames in a pyramid, then a cut that takes the last B-frames with the anchor picture decoded
    // before them: the pictures left keep their places.
    test_support::TempDir folder;
    const QString mp4 = folder.filePath("picture.mp4");
    const QString raw = folder.filePath("picture.h264");
    auto made = test_support::run_program(
        "ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v libx264 -g 25 -bf 3 -b_strategy 0 "
                          "-x264-params b-pyramid=normal:scenecut=0 -pix_fmt yuv420p")
                          .split(' ') +
                      QStringList{mp4});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    made = test_support::run_program(
        "ffmpeg", {"-v", "error", "-y", "-i", mp4, "-c", "copy", "-bsf:v", "h264_mp4toannexb", "-f", "h264", raw});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();

    ASSERT_NO_FATAL_FAILURE(open(mp4));
    AVFormatContext* context = input.get();
    const AVStream& stream = *context->streams[0];
    std::vector<int64_t> places; ///< in decoding order
    std::vector<int64_t> ends;   ///< of each packet in the raw stream
    av::Packet packet = av::make_packet();
    int64_t size = 0;
    while (av_read_frame(context, packet.get()) >= 0) {
        places.push_back(av_rescale_q(packet->pts - stream.start_time, stream.time_base, AVRational{1, 25}));
        size += packet->size;
        ends.push_back(size);
        av_packet_unref(packet.get());
    }
    ASSERT_EQ(places.size(), 100u);

    {
        const ZelKeyFrameIndex index(raw, 0, 0, ZelKeyFrameIndex::Order::frame_count);
        for (std::size_t i = 0; i < places.size(); ++i)
            EXPECT_EQ(index.await_place(int64_t(i)), places[i]) << i;
        EXPECT_EQ(index.await_place(100), std::nullopt);
        EXPECT_EQ(index.await_at_or_before(99)->pts, 75);
    }

    // The last anchor picture is decoded first of the last frames; the cut keeps it and the first B-frame after it.
    const auto anchor = std::ranges::max_element(places.begin() + 90, places.end()) - places.begin();
    const QByteArray content = test_support::read_file(raw);
    // Its parameter sets and SEI message make the raw stream's first packet longer than its copy in the MP4 file.
    const int64_t headers = content.size() - size;
    const QString cut = folder.write("cut.h264", content.left(headers + ends[std::size_t(anchor) + 1]));
    const ZelKeyFrameIndex index(cut, 0, 0, ZelKeyFrameIndex::Order::frame_count);
    for (std::size_t i = 0; i <= std::size_t(anchor) + 1; ++i)
        EXPECT_EQ(index.await_place(int64_t(i)), places[i]) << i;
    EXPECT_EQ(index.await_place(anchor + 2), std::nullopt);
}

TEST_F(KeyFrameIndex, PlacesEveryPictureOfAStreamWhoseIdrPictureCameAPictureEarly)
{
    // Groups of 25, one of them a picture short, as an encoder of a fixed interval writes them where a change of
    // scene makes it start a group early, without B-frames and with them: every picture lies where its group's
    // orders put it, the frames after the short group as well as the frames before it.
    test_support::TempDir folder;
    for (const char* parameters : {"keyint=25:scenecut=0:bframes=0", "keyint=25:scenecut=0:bframes=2:b-adapt=0"}) {
        SCOPED_TRACE(parameters);
        const QString raw = folder.filePath("early.h264");
        const auto made = test_support::run_program(
            "ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=6 -c:v libx264 -x264-params %1 "
                              "-force_key_frames expr:eq(n,74) -pix_fmt yuv420p")
                              .arg(parameters)
                              .split(' ') +
                          QStringList{raw});
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
        const QByteArray content = test_support::read_file(raw);
        const std::vector<qsizetype> slices = slice_starts(content);
        ASSERT_EQ(slices.size(), 150u);
        const std::vector<int64_t> orders = picture_orders(content, slices);
        std::vector<std::size_t> group_starts;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            if ((content.at(slices[i] + 3) & 0x1f) == 5)
                group_starts.push_back(i);
        }
        ASSERT_EQ(group_starts, (std::vector<std::size_t>{0, 25, 50, 74, 99, 124, 149}));

        const std::vector<std::optional<int64_t>> places = places_of(raw, 150);
        for (std::size_t g = 0; g < group_starts.size(); ++g) {
            const std::size_t first = group_starts[g];
            const std::size_t end = g + 1 < group_starts.size() ? group_starts[g + 1] : slices.size();
            for (std::size_t i = first; i < end; ++i) {
                const auto below = std::count_if(orders.begin() + first, orders.begin() + end,
                                                 [&](int64_t order) { return order < orders[i]; });
                EXPECT_EQ(places[i], int64_t(first) + below) << i;
            }
        }
    }
}

TEST_F(KeyFrameIndex, PlacesThePicturesOfALongGroupBeforeItsEnd)
{
    // One IDR picture at the start and none after it, as in a stream refreshed without them: the pictures are placed
    // while the file is still being read, and seeks and the first frame need not wait for the whole file.
    test_support::TempDir folder;
    const QString raw = make_raw(folder, "one_group.h264", 12, "keyint=1000:scenecut=0");
    ASSERT_FALSE(HasFailure());
    const std::vector<std::optional<int64_t>> places = places_of(raw, 300);
    ASSERT_TRUE(std::ranges::all_of(places, [](const auto& place) { return place.has_value(); }));
    EXPECT_EQ(*std::ranges::max_element(places), 299);

    // The first half of the file comes through a pipe, the rest only once the places asked for are answered.
    const QString pipe = folder.filePath("pipe.h264");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray content = test_support::read_file(raw);
    std::promise<void> answered;
    std::thread writer([&, done = answered.get_future()] {
        QFile file(pipe);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        file.write(content.left(content.size() / 2));
        done.wait();
        file.write(content.mid(content.size() / 2));
    });
    {
        const ZelKeyFrameIndex index(pipe, 0, 0, ZelKeyFrameIndex::Order::frame_count);
        auto early = std::async(std::launch::async, [&] {
            std::vector<std::optional<int64_t>> found;
            for (int64_t i = 0; i < 50; ++i)
                found.push_back(index.await_place(i));
            return found;
        });
        const bool in_time = early.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        answered.set_value();
        writer.join();
        ASSERT_TRUE(in_time);
        EXPECT_EQ(early.get(), std::vector(places.begin(), places.begin() + 50));
        EXPECT_EQ(index.await_place(299), places[299]);
    }
}

TEST_F(KeyFrameIndex, ADamagedPictureMovesNoPictureOfTheOtherGroups)
{
    // Two groups of 50; the slice header of a picture that no other refers to, in the first, is overwritten, so that
    // its order is read wrong or not at all.
    test_support::TempDir folder;
    const QString raw = make_raw(folder, "clean.h264", 4, "keyint=50:scenecut=0:b-pyramid=none");
    ASSERT_FALSE(HasFailure());
    const std::vector<std::optional<int64_t>> places = places_of(raw, 100);
    QByteArray content = test_support::read_file(raw);
    int unreferenced = 0;
    qsizetype damaged = -1;
    for (qsizetype at = content.indexOf(QByteArray("\0\0\1", 3)); at >= 0 && damaged < 0;
         at = content.indexOf(QByteArray("\0\0\1", 3), at + 3)) {
        const uint8_t header = uint8_t(content.at(int(at + 3)));
        if ((header & 0x1f) == 1 && (header >> 5) == 0 && ++unreferenced == 10)
            damaged = at + 4;
    }
    ASSERT_GT(damaged, 0);
    content.replace(damaged, 3, QByteArray(3, char(0xff)));
    const ZelKeyFrameIndex index(folder.write("damaged.h264", content), 0, 0, ZelKeyFrameIndex::Order::frame_count);
    for (int64_t i = 50; i < 100; ++i)
        EXPECT_EQ(index.await_place(i), places[std::size_t(i)]) << i;
}

TEST_F(KeyFrameIndex, APictureLostFromTheMiddleLeavesItsPlaceEmptyAndMovesNoOther)
{
    // Two groups of 50 with B-frames in a pyramid, one slice to a picture; each picture of the first group in turn
    // is cut out, whether others refer to it or not, but for the IDR picture and the last one decoded, which is the
    // last one shown: that one leaves no trace, as the next group's IDR picture counts its orders afresh.
    test_support::TempDir folder;
    const QString raw = make_raw(folder, "whole.h264", 4, "keyint=50:scenecut=0:bframes=3:b-pyramid=normal");
    ASSERT_FALSE(HasFailure());
    const std::vector<std::optional<int64_t>> places = places_of(raw, 100);
    ASSERT_EQ(places[49], 49);
    ASSERT_EQ(places[50], 50);
    const QByteArray content = test_support::read_file(raw);
    std::vector<qsizetype> slices = slice_starts(content);
    ASSERT_EQ(slices.size(), 100u);
    for (std::size_t lost = 1; lost < 49; ++lost) {
        SCOPED_TRACE(testing::Message() << "picture " << lost << " lost");
        QByteArray cut = content;
        cut.remove(slices[lost], slices[lost + 1] - slices[lost]);
        const ZelKeyFrameIndex index(folder.write("lost.h264", cut), 0, 0, ZelKeyFrameIndex::Order::frame_count);
        for (std::size_t i = 0; i < 99; ++i)
            EXPECT_EQ(index.await_place(int64_t(i)), places[i < lost ? i : i + 1]) << i;
        EXPECT_FALSE(index.await_held(*places[lost]));
        EXPECT_TRUE(index.await_held(*places[lost] + 1));
        EXPECT_TRUE(index.await_held(99));
        const auto key = index.await_at_or_before(60);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->pts, 50);
        EXPECT_EQ(key->decoded, 49);
    }
}

TEST_F(KeyFrameIndex, AnOrderDamagedAboveTheOthersOfItsGroupMovesNoPictureOfTheGroupsAfter)
{
    // Two groups of 50 with B-frames in a pyramid, one slice to a picture. A flipped bit in a slice header of the
    // first group that sends its picture's order two or more places above all others of the group looks like pictures
    // lost at the group's end; the second group's pictures keep their places all the same.
    test_support::TempDir folder;
    const RawPictures stream = raw_pictures(folder, "keyint=50:scenecut=0:bframes=3:b-pyramid=normal");
    ASSERT_FALSE(HasFailure());
    const auto& [content, slices, orders, places] = stream;
    const int64_t highest = *std::max_element(orders.begin(), orders.begin() + 50);
    const int64_t step = orders[1] / *places[1];
    const int damaged = check_lone_damaged_orders(
        folder, stream, {20, 45, 49}, [&](int64_t order) { return order >= highest + 2 * step; }, 50);
    EXPECT_GT(damaged, 2);
}

TEST_F(KeyFrameIndex, AnOrderDamagedOntoAnotherOfItsGroupMovesNoOtherPicture)
{
    // Two groups of 50 with B-frames in a pyramid, one slice to a picture. A flipped bit in a slice header that gives
    // its picture the order of another picture of the group leaves every other picture, in its group and after it, in
    // its place.
    test_support::TempDir folder;
    const RawPictures stream = raw_pictures(folder, "keyint=50:scenecut=0:bframes=3:b-pyramid=normal");
    ASSERT_FALSE(HasFailure());
    const auto& [content, slices, orders, places] = stream;
    int damaged = 0;
    for (const std::size_t picture : {14u, 20u, 33u, 45u}) {
        for (int bit = 9; bit < 48; ++bit) {
            const QByteArray flipped = with_bit_flipped(content, slices[picture], bit);
            std::vector<int64_t> read = picture_orders(flipped, slices);
            const int64_t order = read[picture];
            read[picture] = orders[picture];
            if (read != orders || std::find(orders.begin(), orders.begin() + 50, order) == orders.begin() + 50)
                continue;
            SCOPED_TRACE(testing::Message() << "picture " << picture << ", order " << order);
            ++damaged;
            const std::vector<std::optional<int64_t>> damaged_places =
                places_of(folder.write("damaged.h264", flipped), 100);
            for (std::size_t i = 0; i < 100; ++i) {
                if (i != picture) {
                    EXPECT_EQ(damaged_places[i], places[i]) << i;
                }
            }
        }
    }
    EXPECT_GE(damaged, 2);
}

TEST_F(KeyFrameIndex, ALostIdrPictureOrLastPictureShownMovesNoOtherPicture)
{
    // Groups of 12 with two B-frames between anchor pictures, and groups of 25 without B-frames, one slice to a
    // picture. A group's IDR picture lost leaves the pictures after it counting their orders from it; the last
    // picture shown of a group lost, where the B-frame decoded after it is shown last, leaves the group a place short
    // of the others. Either way only the lost picture's place stays empty, from the third group on, where the groups
    // before tell their length.
    struct Case {
        const char* name;
        const QString& raw;
        int64_t group;   ///< pictures in each group
        bool last_shown; ///< its last picture shown lost, not its IDR picture
    };
    test_support::TempDir folder;
    const QString fixed_b = make_raw(folder, "b.h264", 4, "keyint=12:scenecut=0:bframes=2:b-adapt=0:b-pyramid=none");
    const QString no_b = make_raw(folder, "p.h264", 4, "keyint=25:scenecut=0:bframes=0");
    // With one B-frame, the orders of the group after a lost IDR picture, counted on, follow those of the group before
    // as though it went on: only its steady length tells that it has ended.
    const QString one_b = make_raw(folder, "b1.h264", 4, "keyint=10:scenecut=0:bframes=1:b-adapt=0");
    const QString one_b_odd = make_raw(folder, "b1-odd.h264", 4, "keyint=25:scenecut=0:bframes=1:b-adapt=0");
    ASSERT_FALSE(HasFailure());
    for (const Case& kind :
         {Case{"B-frames, IDR lost", fixed_b, 12, false}, Case{"B-frames, last shown lost", fixed_b, 12, true},
          Case{"no B-frames, IDR lost", no_b, 25, false}, Case{"one B-frame, IDR lost", one_b, 10, false},
          Case{"one B-frame, groups of 25, IDR lost", one_b_odd, 25, false}}) {
        const std::vector<std::optional<int64_t>> places = places_of(kind.raw, 100);
        const QByteArray content = test_support::read_file(kind.raw);
        const std::vector<qsizetype> slices = slice_starts(content);
        ASSERT_EQ(slices.size(), 100u);
        const int64_t group = kind.group;
        for (int64_t first = 2 * group; first + group < 100; first += group) {
            const int64_t lost_place = kind.last_shown ? first + group - 1 : first;
            const auto lost = std::size_t(std::ranges::find(places, std::optional(lost_place)) - places.begin());
            SCOPED_TRACE(testing::Message() << kind.name << ", picture " << lost);
            QByteArray cut = content;
            cut.remove(slices[lost], (lost + 1 < slices.size() ? slices[lost + 1] : content.size()) - slices[lost]);
            const ZelKeyFrameIndex index(folder.write("lost.h264", cut), 0, 0, ZelKeyFrameIndex::Order::frame_count);
            for (std::size_t i = 0; i < 99; ++i)
                EXPECT_EQ(index.await_place(int64_t(i)), places[i < lost ? i : i + 1]) << i;
            EXPECT_FALSE(index.await_held(lost_place));
            EXPECT_TRUE(index.await_held(99));
        }
    }
}

TEST_F(KeyFrameIndex, AnOrderDamagedToOneAboveTheOthersOfAGroupOfSteadyLengthMovesNoPictureOfTheGroupsAfter)
{
    // Groups of 12 with two B-frames between anchor pictures, one slice to a picture. A flipped bit in a slice header
    // of the fourth group that sends its picture's order a single place above all others of the group looks like the
    // group's last picture shown lost before the next; the groups before tell that it holds all its pictures.
    test_support::TempDir folder;
    const RawPictures stream = raw_pictures(folder, "keyint=12:scenecut=0:bframes=2:b-adapt=0:b-pyramid=none");
    ASSERT_FALSE(HasFailure());
    const auto& [content, slices, orders, places] = stream;
    const int64_t highest = *std::max_element(orders.begin() + 36, orders.begin() + 48);
    std::vector<std::size_t> pictures(11);
    std::iota(pictures.begin(), pictures.end(), 37);
    const int damaged = check_lone_damaged_orders(
        folder, stream, pictures, [&](int64_t order) { return order == highest + 2; }, 48);
    EXPECT_GE(damaged, 1);
}

TEST_F(KeyFrameIndex, AFlippedBitReadAsAResetOfTheReferencesMovesNoOtherPicture)
{
    // Groups of 25 without B-frames, one slice to a picture. A flipped bit in the slice header of a picture that
    // others refer to, which reads as a marking that forgets every reference and so restarts the order, leaves the
    // pictures after it in their places: the next picture's order, counted from it, does not lie near it.
    test_support::TempDir folder;
    const RawPictures stream = raw_pictures(folder, "keyint=25:scenecut=0:bframes=0");
    ASSERT_FALSE(HasFailure());
    const auto& [content, slices, orders, places] = stream;
    int damaged = 0;
    for (std::size_t picture = 1; picture < 99; ++picture) {
        for (int bit = 8; bit < 64; ++bit) {
            const QByteArray flipped = with_bit_flipped(content, slices[picture], bit);
            ZelH264PictureOrder reader({});
            reader.read(std::span(reinterpret_cast<const uint8_t*>(flipped.constData()), std::size_t(slices[1])));
            const auto read =
                reader.read(std::span(reinterpret_cast<const uint8_t*>(flipped.constData()) + slices[picture],
                                      std::size_t(slices[picture + 1] - slices[picture])));
            if (!read || !read->restarts || read->idr)
                continue;
            SCOPED_TRACE(testing::Message() << "picture " << picture << ", bit " << bit);
            ++damaged;
            const std::vector<std::optional<int64_t>> damaged_places =
                places_of(folder.write("damaged.h264", flipped), 100);
            for (std::size_t i = picture + 1; i < 100; ++i)
                EXPECT_EQ(damaged_places[i], places[i]) << i;
        }
    }
    EXPECT_GE(damaged, 1);
}

TEST_F(KeyFrameIndex, AFrameNumberDamagedWhereTheOrdersFollowTheDecodingOrderKeepsItsPicture)
{
    // Groups of 25 without B-frames, whose orders count the frame numbers, one slice to a picture. A flipped bit in
    // a frame number of a picture that the next refers to carries a wrong order on to that one; counted without it,
    // the next follows the picture before the damaged one a place further on, and that place is the damaged one's.
    test_support::TempDir folder;
    const RawPictures stream = raw_pictures(folder, "keyint=25:scenecut=0:bframes=0");
    ASSERT_FALSE(HasFailure());
    const auto& [content, slices, orders, places] = stream;
    int damaged = 0;
    for (std::size_t picture = 3; picture < 98; picture += 5) {
        for (int bit = 8; bit < 24; ++bit) {
            const QByteArray flipped = with_bit_flipped(content, slices[picture], bit);
            const std::vector<int64_t> read = picture_orders(flipped, slices);
            if (read[picture] == orders[picture] || read[picture + 1] == orders[picture + 1] ||
                orders[picture + 1] == 0)
                continue;
            SCOPED_TRACE(testing::Message() << "picture " << picture << ", bit " << bit);
            ++damaged;
            EXPECT_EQ(places_of(folder.write("damaged.h264", flipped), 99),
                      std::vector(places.begin(), places.begin() + 99));
        }
    }
    EXPECT_GE(damaged, 5);
}

TEST_F(KeyFrameIndex, LeavesOutTheLastPictureWhereTheEndOfTheFileCutsIt)
{
    // Groups of 25 with B-frames, one slice to a picture. A cut inside a picture's slice leaves no frame shown at its
    // place, and a seek decodes from no IDR picture so cut; one between two pictures leaves every picture whole. The
    // pictures before keep their places.
    test_support::TempDir folder;
    const QString raw = make_raw(folder, "whole.h264", 4, "keyint=25:scenecut=0");
    ASSERT_FALSE(HasFailure());
    const std::vector<std::optional<int64_t>> places = places_of(raw, 100);
    const QByteArray content = test_support::read_file(raw);
    std::vector<qsizetype> slices = slice_starts(content);
    ASSERT_EQ(slices.size(), 100u);
    slices.push_back(content.size());
    struct Cut {
        std::size_t picture; ///< the last that the file holds any of
        double kept;         ///< of its slice
    };
    // The IDR picture of the second group, a picture that others refer to, one that none does, and each at its end.
    const auto idr = std::size_t(std::ranges::find(places, std::optional<int64_t>(25)) - places.begin());
    const auto anchor =
        std::size_t(std::ranges::max_element(places.begin() + 50, places.begin() + 75) - places.begin());
    for (const Cut cut :
         {Cut{idr, 0.5}, Cut{anchor, 0.3}, Cut{anchor + 1, 0.9}, Cut{anchor, 1.0}, Cut{99, 1.0}, Cut{99, 0.99}}) {
        const qsizetype end =
            slices[cut.picture] + qsizetype(double(slices[cut.picture + 1] - slices[cut.picture]) * cut.kept);
        SCOPED_TRACE(testing::Message() << "picture " << cut.picture << ", " << cut.kept << " of it");
        const ZelKeyFrameIndex index(folder.write("cut.h264", content.left(end)), 0, 0,
                                     ZelKeyFrameIndex::Order::frame_count);
        const bool whole = end == slices[cut.picture + 1];
        EXPECT_EQ(index.await_held(*places[cut.picture]), whole);
        EXPECT_EQ(index.await_end_cut(), !whole);
        if (!whole && cut.picture == idr) {
            EXPECT_EQ(index.await_at_or_before(1000)->pts, 0);
        }
        for (std::size_t i = 0; i < cut.picture; ++i)
            EXPECT_EQ(index.await_place(int64_t(i)), places[i]) << i;
    }
}

TEST_F(KeyFrameIndex, TellsTheCutLastPictureOfALargeGroupSoon)
{
    // 70 pictures of 3840 × 2160, which hold as many macroblocks as 280 of 1920 × 1080, in one group: decoding it
    // again would take about a second, and the last picture's cut is told without it.
    test_support::TempDir folder;
    const QString raw = folder.filePath("large.h264");
    const auto made = test_support::run_program(
        "ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=3840x2160:r=25:d=2.8 -c:v libx264 -preset ultrafast "
                          "-x264-params keyint=100 -pix_fmt yuv420p")
                          .split(' ') +
                      QStringList{raw});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    const QByteArray content = test_support::read_file(raw);
    for (const bool cut : {true, false}) {
        const ZelKeyFrameIndex index(folder.write("end.h264", cut ? content.left(content.size() - 1000) : content), 0,
                                     0, ZelKeyFrameIndex::Order::frame_count);
        EXPECT_EQ(index.await_end_cut(), cut);
        EXPECT_EQ(index.await_held(69), !cut);
        EXPECT_EQ(index.await_place(68), 68);
    }
}

} // namespace

// A stream of key frames alone, as a crafted file of millions of tiny pictures is: beyond the limit, those held are
// thinned evenly, a seek still finds one close before its target, and the raw stream's pictures keep their places.
TEST_F(KeyFrameIndex, HoldsABoundedNumberOfKeyFramesSpreadEvenlyOverTheStream)
{
    test_support::TempDir folder;
    const QString raw = folder.filePath("intra.h264");
    const QString ts = folder.filePath("intra.ts");
    auto made = test_support::run_program(
        "ffmpeg",
        QString("-v error -y -f lavfi -i testsrc2=s=32x32:r=25:d=40 -c:v libx264 -g 1 -pix_fmt yuv420p").split(' ') +
            QStringList{raw});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    made = test_support::run_program("ffmpeg", {"-v", "error", "-y", "-r", "25", "-i", raw, "-c", "copy", ts});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    constexpr int64_t frames = 1000;

    struct Case {
        QString path;
        ZelKeyFrameIndex::Order order;
        int64_t frame_ticks; ///< between the stamps of frames one after the other
    };
    for (const auto& [path, order, frame_ticks] :
         {Case{raw, ZelKeyFrameIndex::Order::frame_count, 1}, Case{ts, ZelKeyFrameIndex::Order::stamps, 3600}}) {
        SCOPED_TRACE(path.toStdString());
        {
            const ZelKeyFrameIndex all(path, 0, path == ts ? 256 : 0, order);
            const auto last = all.await_at_or_before(INT64_MAX / 2);
            ASSERT_TRUE(last);
            EXPECT_EQ(all.key_frames_held(), std::size_t(frames));
            EXPECT_EQ(all.held_one_in(), 1u);
        }
        const ZelKeyFrameIndex index(path, 0, path == ts ? 256 : 0, order, 64);
        const auto last = index.await_at_or_before(INT64_MAX / 2);
        ASSERT_TRUE(last);
        EXPECT_LE(index.key_frames_held(), 64u);
        const int64_t spread = int64_t(index.held_one_in());
        EXPECT_GE(spread, int64_t(frames / 64));
        const int64_t first = index.at_or_after(INT64_MIN)->pts;
        for (int64_t frame = 0; frame < frames; ++frame) {
            const int64_t target = first + frame * frame_ticks;
            const auto key = index.at_or_before(target);
            ASSERT_TRUE(key) << frame;
            EXPECT_LE(key->pts, target) << frame;
            EXPECT_LT(target - key->pts, 2 * spread * frame_ticks) << frame;
            if (order == ZelKeyFrameIndex::Order::frame_count) {
                EXPECT_EQ(index.await_place(frame), frame);
            }
        }
    }
}

// A seek that walks back through a crafted file of a great many key frames that do not decode probes each once: the
// answers are held as runs, a second walk over them decodes nothing again, and answers that lie apart stay within the
// limit, those probed last kept.
TEST_F(KeyFrameIndex, TheProbeOfKeyFramesHoldsItsAnswersAsABoundedNumberOfRuns)
{
    test_support::TempDir folder;
    const QString path = folder.filePath("picture.avi");
    const auto made = test_support::run_program(
        "ffmpeg",
        QString("-v error -y -f lavfi -i testsrc2=s=32x32:r=25:d=1 -c:v mjpeg").split(' ') + QStringList{path});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    ASSERT_NO_FATAL_FAILURE(open(path));
    av::Packet picture = av::make_packet();
    ASSERT_GE(av_read_frame(input.get(), picture.get()), 0);
    av::Packet damaged = av::make_packet();
    ASSERT_GE(av_new_packet(damaged.get(), 1), 0);
    damaged->data[0] = 0x7f;
    damaged->flags = AV_PKT_FLAG_KEY;

    ZelKeyFrameProbe probe(*input->streams[0], 16);
    // As a seek walks key frame by key frame, here from 999 down to 0, with a whole one at 500: how many it decoded.
    const auto walk_back = [&] {
        int probed = 0;
        std::optional<int64_t> beside;
        for (int64_t stamp = 999; stamp >= 0; beside = stamp--) {
            if (probe.known(stamp))
                continue;
            ++probed;
            EXPECT_EQ(probe.decodes(stamp, stamp == 500 ? *picture : *damaged, beside), stamp == 500) << stamp;
        }
        return probed;
    };
    EXPECT_EQ(walk_back(), 1000);
    EXPECT_EQ(probe.runs_held(), 3u);
    EXPECT_EQ(walk_back(), 0);
    for (const auto& [stamp, decodes] : {std::pair(0, false), {499, false}, {500, true}, {501, false}, {999, false}})
        EXPECT_EQ(probe.known(stamp), decodes) << stamp;
    EXPECT_EQ(probe.known(1000), std::nullopt);

    // Key frames probed apart, as by seeks here and there, each their own run.
    for (int64_t stamp = 2000; stamp < 3000; ++stamp) {
        probe.decodes(stamp * 2, stamp % 2 ? *picture : *damaged);
        EXPECT_LE(probe.runs_held(), 16u);
    }
    EXPECT_EQ(probe.known(2999 * 2), true);
    EXPECT_EQ(probe.known(2998 * 2), false);
    EXPECT_EQ(probe.known(500), std::nullopt);
}
