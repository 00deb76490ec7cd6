#include "simrec/video/broken_boxes.h"
#include "simrec/video/test_videos.h"

#include <QBuffer>
#include <QtEndian>

#include <string>
#include <vector>

namespace {

constexpr double rate = 25.0;
constexpr int frames = 500;

/// Frame n of the grey seconds has the grey level of n modulo 128; the time tells the others apart.
bool shows(const test_videos::Replay& replay, int frame)
{
    return replay.frame() == frame % 128 && std::abs(replay.time() * rate - frame) <= 1e-3;
}

QByteArray box(const char* type, const QByteArray& body)
{
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() + 8), size.data());
    return size + type + body;
}

/// A file in memory that counts the reads that reach it.
class CountedReads : public QBuffer {
public:
    explicit CountedReads(const QByteArray& data)
    {
        setData(data);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    int reads = 0;

protected:
    qint64 readData(char* data, qint64 length) override
    {
        ++reads;
        return QBuffer::readData(data, length);
    }
};

} // namespace

// A crafted file of many small boxes, or with the type of a fragment's box over and over after a broken header, costs
// the walk at opening a read for a block of them, not one for each.
TEST(BrokenBoxes, ManyBoxesCostFewReads)
{
    const QByteArray trex = box("trex", QByteArray::fromHex("000000000000000100000001000000000000000000000000"));
    const QByteArray start = box("ftyp", "isom") + box("moov", box("mvex", trex)) + box("moof", {});
    QByteArray small_boxes = start;
    QByteArray repeated_type = start + QByteArray(8, '\0');
    for (int i = 0; i < 50000; ++i) {
        small_boxes += box("free", {});
        repeated_type += "moofmoof";
    }
    for (const QByteArray& data : {small_boxes, repeated_type}) {
        CountedReads file(data);
        EXPECT_TRUE(ZelBrokenBoxes::find(file).empty());
        EXPECT_LT(file.reads, 1000);
    }
}

// A recorder writes an MP4 file as fragments, each a box of its frames' places and one of their data. A run of fill
// over a fragment's box headers would make the demuxer take the rest of the file for one box, losing every frame after
// it: the stretch up to the next fragment is read as free space instead, and the frames after the run show at their
// own times, while a seek into it shows the last frame before it.
TEST(BrokenBoxes, FramesAfterARunOverAFragmentsHeadersShow)
{
    const test_support::TempDir folder;
    const QByteArray data = test_support::read_file(test_videos::make_grey_seconds(
        folder, "fragments.mp4", {"-c:v", "libx264", "-movflags", "frag_keyframe+empty_moov"}));
    {
        QBuffer whole;
        whole.setData(data);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ZelBrokenBoxes::find(whole).empty());
    }
    // Each fragment holds one group of 10 frames, a few hundred bytes; the run begins in the last frame's data of one
    // and ends in the place box of the next.
    const qsizetype fragment = data.indexOf("moof", data.size() / 2) - 4;
    ASSERT_GT(fragment, 0);
    for (const char fill : {'\0', '\xff'}) {
        SCOPED_TRACE(fill ? "0xFF bytes" : "zeros");
        QByteArray damaged = data;
        damaged.replace(fragment - 16, 64, QByteArray(64, fill));
        const QString path = folder.write(QString("run_%1.mp4").arg(int(uint8_t(fill))), damaged);
        {
            QBuffer buffer;
            buffer.setData(damaged);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            EXPECT_FALSE(ZelBrokenBoxes::find(buffer).empty());
        }
        test_videos::Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        // The group that the run begins in, and the one whose places it broke.
        int lost_from = -1;
        std::vector<int> wrong;
        for (int frame = 0; frame < frames; ++frame) {
            replay.pipeline().seek((frame + 0.5) / rate);
            if (shows(replay, frame))
                continue;
            if (lost_from < 0)
                lost_from = frame / 10 * 10;
            const bool before = replay.time() * rate < frame + 1e-3 && replay.time() * rate >= lost_from - 1;
            if (frame >= lost_from + 20 || !before)
                wrong.push_back(frame);
        }
        EXPECT_GE(lost_from, 0);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames wrong, the first " << wrong.front();
        replay.pipeline().seek(0);
        int played = 1;
        while (played < frames && replay.pipeline().step(1))
            ++played;
        EXPECT_TRUE(shows(replay, frames - 1)) << replay.frame() << " at " << replay.time();
    }
}

// A run within a fragment's box, over the header of its track's fragment or over its table of frames, would keep the
// demuxer from opening the file at all: the fragment's box is passed over whole, losing its frames alone, and the
// frames of every other fragment show at their own times.
TEST(BrokenBoxes, FramesOfOtherFragmentsShowAfterARunWithinAFragment)
{
    const test_support::TempDir folder;
    const QByteArray data = test_support::read_file(test_videos::make_grey_seconds(
        folder, "fragments.mp4", {"-c:v", "libx264", "-bf", "0", "-movflags", "frag_keyframe+empty_moov"}));
    const qsizetype fragment = data.indexOf("moof", data.size() / 2) - 4;
    const qsizetype next = data.indexOf("moof", fragment + 8) - 4;
    ASSERT_GT(fragment, 0);
    ASSERT_GT(next, fragment);
    struct Run {
        const char* name;
        const char* box;
        int from;   ///< bytes after the box's header
        int length; ///< -1: to the end of the box
        char fill;  ///< 'r' for bytes of garbage
    };
    const Run runs[] = {
        {"0xFF over the track fragment's header", "tfhd", 0, -1, '\xff'},
        {"garbage over the track fragment's header", "tfhd", 0, -1, 'r'},
        {"0xFF over the table of frames", "trun", 0, -1, '\xff'},
        {"zeros over the sizes in the table of frames", "trun", 12, -1, '\0'},
        {"garbage over the table of frames", "trun", 4, 8, 'r'},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        QByteArray damaged = data;
        const qsizetype box = data.indexOf(run.box, fragment) - 4;
        ASSERT_GT(box, fragment);
        ASSERT_LT(box, next);
        const int size = int(qFromBigEndian<quint32>(data.constData() + box));
        const int length = run.length < 0 ? size - 8 - run.from : run.length;
        QByteArray bytes(length, run.fill);
        if (run.fill == 'r') {
            for (int i = 0; i < length; ++i)
                bytes[i] = char(0x5a ^ (i * 37));
        }
        damaged.replace(box + 8 + run.from, length, bytes);
        test_videos::Replay replay(folder.write("run.mp4", damaged));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        // The fragment's frames are lost: a seek into them shows the last frame before them.
        int lost = 0;
        std::vector<int> wrong;
        for (int frame = 0; frame < frames; ++frame) {
            replay.pipeline().seek((frame + 0.5) / rate);
            if (shows(replay, frame))
                continue;
            ++lost;
            if (lost > 10 || replay.time() * rate > frame)
                wrong.push_back(frame);
        }
        EXPECT_GT(lost, 0);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames wrong, the first " << wrong.front();
        replay.pipeline().seek(0);
        int played = 1;
        while (played < frames && replay.pipeline().step(1))
            ++played;
        EXPECT_TRUE(shows(replay, frames - 1)) << replay.frame() << " at " << replay.time();
        EXPECT_EQ(played, frames - lost);
    }
}

// A recorder that took its space beforehand and lost power after a fragment's box, before the frames that it places,
// leaves those frames among the unwritten tail: the demuxer then reads the file whole, and still through what mends the
// fragment that a run overwrote within.
TEST(BrokenBoxes, MendLastsWhereTheTailHoldsFrames)
{
    const test_support::TempDir folder;
    QByteArray data = test_support::read_file(test_videos::make_grey_seconds(
        folder, "fragments.mp4", {"-c:v", "libx264", "-bf", "0", "-movflags", "frag_keyframe+empty_moov"}));
    const qsizetype middle = data.indexOf("moof", data.size() / 2) - 4;
    const qsizetype header = data.indexOf("tfhd", middle) - 4;
    data.replace(header + 8, 8, QByteArray(8, '\xff'));
    // The last fragment's data box takes the space, and its frames lie at its end, unwritten.
    const qsizetype last = data.lastIndexOf("moof") - 4;
    const qsizetype table = data.indexOf("trun", last) - 4;
    const qsizetype box = data.indexOf("mdat", last) - 4;
    ASSERT_GT(middle, 0);
    ASSERT_GT(last, middle);
    ASSERT_EQ(uint8_t(data.at(int(table + 11))) & 1, 1) << "the table gives where its frames begin";
    constexpr quint32 taken = 4 * 1024 * 1024;
    const auto add = [&](qsizetype at, quint32 more) {
        qToBigEndian<quint32>(qFromBigEndian<quint32>(data.constData() + at) + more, data.data() + at);
    };
    data.truncate(box + qFromBigEndian<quint32>(data.constData() + box));
    add(table + 16, taken);
    add(box, taken);
    data.append(QByteArray(taken, '\0'));
    test_videos::Replay replay(folder.write("tail.mp4", data));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<int> wrong;
    for (const int frame : {0, 99, 150, frames - 40}) {
        replay.pipeline().seek((frame + 0.5) / rate);
        if (!shows(replay, frame))
            wrong.push_back(frame);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames wrong, the first " << wrong.front();
}

// A run over the start time of the first fragment leaves a start time longer than its version makes it, which the
// demuxer reads as the start of the movie: the fragment's frames are whole, and the file's other frames keep their
// times.
TEST(BrokenBoxes, FramesOfAFragmentWhoseStartTimeARunOverwroteShow)
{
    const test_support::TempDir folder;
    QByteArray data = test_support::read_file(test_videos::make_grey_seconds(
        folder, "fragments.mp4", {"-c:v", "libx264", "-bf", "2", "-movflags", "frag_keyframe+empty_moov"}));
    const qsizetype time = data.indexOf("tfdt", data.indexOf("moof")) - 4;
    ASSERT_GT(time, 0);
    ASSERT_EQ(qFromBigEndian<quint32>(data.constData() + time), 20u) << "a start time of 64 bits";
    data.replace(time + 8, 12, QByteArray(12, '\0'));
    test_videos::Replay replay(folder.write("run.mp4", data));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::vector<int> wrong;
    for (const int frame : {0, 5, 9, 10, 250, frames - 1}) {
        replay.pipeline().seek((frame + 0.5) / rate);
        if (!shows(replay, frame))
            wrong.push_back(frame);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames wrong, the first " << wrong.front();
}
