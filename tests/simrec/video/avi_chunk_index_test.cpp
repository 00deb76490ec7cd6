#include "simrec/video/avi_chunk_index.h"
#include "simrec/video/test_videos.h"

#include <QtEndian>

// Reading an index anew costs a read of every chunk's header, seconds for an hour on a slow disk: it is done at opening
// only where the index lacks frames. One that a recording of variable rate wrote, without entries for the frames it
// dropped but with stamps that count them, is kept; one that lost entries from its middle is read anew.
TEST(AviChunkIndex, IsReadAnewAtOpeningOnlyWhereItLacksFrames)
{
    test_support::TempDir folder;
    const QString dropped = test_videos::make_grey_video(
        folder, "dropped.avi", "mpeg4", {"-vf", "select='not(eq(mod(n\\,7)\\,3))'", "-fps_mode", "passthrough"});
    const QString hole = test_videos::make_grey_video(folder, "hole.avi", "mpeg4");
    QByteArray content = test_support::read_file(hole);
    const qsizetype index = content.lastIndexOf("idx1");
    ASSERT_GE(index, 0);
    constexpr int entry = 16;
    content.remove(index + 8 + 40 * entry, 10 * entry);
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(content.constData() + index + 4) - 10 * entry,
                             content.data() + index + 4);
    qToLittleEndian<quint32>(quint32(content.size() - 8), content.data() + 4);
    folder.write("hole.avi", content);

    for (const auto& [path, read_anew] : {std::pair(dropped, false), std::pair(hole, true)}) {
        SCOPED_TRACE(path.toStdString());
        AVFormatContext* context = nullptr;
        ASSERT_GE(avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr), 0);
        const av::Input input(context);
        ASSERT_GE(context->nb_streams, 1u);
        AVStream& stream = *context->streams[0];
        ASSERT_EQ(stream.nb_frames, 100);
        ASSERT_LT(avformat_index_get_entries_count(&stream), 100);
        const ZelAviChunkIndex chunks(path, *context, stream);
        EXPECT_EQ(chunks.rebuilt(), read_anew);
        if (read_anew) {
            EXPECT_EQ(avformat_index_get_entries_count(&stream), 100);
        }
    }
}
