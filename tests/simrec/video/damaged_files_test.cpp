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
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& done, int expected) {
            if (const std::string other = replay.shows_other_than(expected, 25.0); !other.empty())
                wrong.push_back(done + " " + other);
        };
        check("opening", 0);
        for (int frame = 1; frame < 100; ++frame) {
            if (frame == lost)
                continue;
            ASSERT_TRUE(replay.pipeline().step(1));
            check("playing", frame);
        }
        for (const int frame : {lost + 1, lost + 10, 99, lost - 1, 0}) {
            replay.pipeline().seek((frame + 0.5) / 25.0);
            check("seek to " + std::to_string(frame), frame);
        }
        replay.pipeline().seek((lost + 0.5) / 25.0);
        check("seek to the lost frame", lost - 1);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}
