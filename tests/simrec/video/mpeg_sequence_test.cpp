#include "simrec/video/mpeg_sequence.h"
#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

// A picture of 240 lines has 15 rows of macroblocks. MPEG-2 begins a slice in each; MPEG-1 as its encoder's threads
// split them, here in five slices of three rows, whose last begins in row 13, or, on one thread, in a single slice.
// Cut before a slice, the rows after are lacking; whole, the picture lacks none. A picture left with its first slice
// alone is taken whole, as one of a single slice is.
TEST(MpegSequence, TellsAPictureThatLacksItsLastRowsInSlicesOfOneRowOrOfSeveral)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        QStringList encoder;
        std::vector<char> cut_before; ///< the rows of slices before which the picture is cut
    } cases[] = {
        {"rows.m2v", {"-c:v", "mpeg2video"}, {2, 8, 15}},
        {"slices.m1v", {"-c:v", "mpeg1video", "-slices", "5"}, {7, 10, 13}},
        {"one.m1v", {"-c:v", "mpeg1video", "-threads", "1"}, {}},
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

// A drop-frame time code leaves out the first two frame numbers of each minute but every tenth, so that groups across
// a minute follow each other without a gap at 29.97 frames a second.
TEST(MpegSequence, CountsTheFramesOfATimeCode)
{
    const struct {
        MpegTimeCode code;
        int per_second;
        int64_t frames;
    } cases[] = {
        {{.seconds = 3, .pictures = 4}, 25, 79},
        {{.hours = 1, .minutes = 2, .seconds = 3, .pictures = 4}, 25, 93079},
        {{.minutes = 1, .pictures = 2}, 30, 1802},
        {{.drop = true, .minutes = 1, .pictures = 2}, 30, 1800},
        {{.drop = true, .minutes = 10}, 30, 17982},
        {{.drop = true, .minutes = 11, .pictures = 4}, 60, 39564},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(c.code.frames(c.per_second), c.frames);
    }
}
