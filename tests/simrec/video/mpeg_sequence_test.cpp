#include "simrec/video/mpeg_sequence.h"
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

// A picture of 240 lines has 15 rows of macroblocks. MPEG-2 begins a slice in each; MPEG-1 as its encoder's threads
// split them, here in five slices of three rows, whose last begins in row 13. Cut before a slice, the rows after are
// lacking; whole, the picture lacks none.
TEST(MpegSequence, TellsAPictureThatLacksItsLastRowsInSlicesOfOneRowOrOfSeveral)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        QStringList encoder;
        std::vector<char> cut_before; ///< the rows of slices before which the picture is cut
    } cases[] = {
        {"rows.m2v", {"-c:v", "mpeg2video"}, {2, 8, 15}},
        {"slices.m1v", {"-c:v", "mpeg1video", "-slices", "5"}, {4, 10, 13}},
    };
    for (const auto& made : cases) {
        SCOPED_TRACE(made.name);
        const QString path = folder.filePath(made.name);
        const auto result = test_support::run_program("ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i",
                                                                            "testsrc2=s=320x240:r=25", "-frames:v", "1",
                                                                            "-pix_fmt", "yuv420p"} +
                                                                    made.encoder + QStringList{path});
        ASSERT_EQ(result.exit_code, 0) << result.errors.constData();
        const QByteArray content = test_support::read_file(path);
        const auto lacks_rows = [](const QByteArray& bytes) {
            return mpeg_picture_lacks_rows(
                std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 240);
        };
        EXPECT_FALSE(lacks_rows(content));
        for (const char row : made.cut_before) {
            const qsizetype slice = content.indexOf(QByteArray("\0\0\1", 3) + QByteArray(1, row));
            ASSERT_GT(slice, 0) << int(row);
            EXPECT_TRUE(lacks_rows(content.left(slice))) << int(row);
        }
    }
}
