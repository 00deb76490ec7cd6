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
