#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <QFileInfo>

using test_videos::Replay;

// Without its first bytes an AVI file is no longer known as one, and its Motion JPEG chunks are read as a raw stream,
// as a raw file of Motion JPEG is, the chunks of sound between them read as zeros: the demuxer makes the stamps up,
// counting the frames from where it began reading.
// A seek by bytes to a key frame that the scan found would count from there anew; each frame keeps its own time.
TEST(LostStart, MotionJpegWithoutStampsSeeksToTheFrameOfItsTime)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QString file;
        int lost;           ///< bytes cut from the start
        bool sound = false; ///< chunks of sound lie between the pictures
    };
    for (const Case& cut : {Case{"an AVI file without its first kilobyte", "grey.avi", 1000},
                            Case{"an AVI file that lost all of its header but the movie", "grey.avi", 4000},
                            Case{"one with sound", "grey.avi", 4000, true}, Case{"a raw stream", "grey.mjpeg", 0}}) {
        SCOPED_TRACE(cut.name);
        QString path = test_videos::make_grey_video(folder, cut.file, "mjpeg", {}, "96x64");
        if (cut.sound) {
            const QString silent = path;
            path = folder.filePath("sound.avi");
            const auto muxed = test_support::run_program(
                "ffmpeg", {"-v", "error", "-y", "-i", silent, "-f", "lavfi", "-i", "sine=d=4", "-map", "0:v", "-map",
                           "1:a", "-c:v", "copy", "-c:a", "pcm_s16le", "-shortest", path});
            ASSERT_EQ(muxed.exit_code, 0) << muxed.errors.constData();
        }
        const QByteArray content = test_support::read_file(path);
        folder.write(QFileInfo(path).fileName(), content.mid(cut.lost));
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.play_then_seek(100, {});
        checks.seek_to_each_and_step(100);
        replay.pipeline().step(-3);
        checks.check("step back from the end", 96);
        EXPECT_EQ(checks.report(), "");
    }
}

// An MPEG-4 AVI file without its first bytes, or with them overwritten, is read as a raw MPEG-4 stream, each picture
// followed by the header of the next chunk and the last by the index: those bytes are left out of the pictures, and the
// last one, which the index follows, is shown. Where the last chunk is not whole, or in a raw stream cut in its last
// picture, the decoder flags that picture as made up in part, and it is left out rather than shown made up. A raw
// stream keeps its last picture where it is whole.
TEST(LostStart, AnMpeg4StreamShowsNoLastFrameThatTheEndCut)
{
    test_support::TempDir folder;
    struct Case {
        const char* name;
        QString file;
        QStringList options;
        int lost;            ///< bytes cut from the start
        int cut;             ///< bytes cut from the end
        int last;            ///< the last frame shown
        bool zeroed = false; ///< the bytes lost are overwritten with zeros instead of cut
        QString size = "96x64";
        bool sound = false;    ///< chunks of sound lie between the pictures, and between the last one and the index
        bool in_sound = false; ///< the end cuts the chunk of sound after the last picture in half instead
    };
    for (const Case& lost :
         {Case{"an AVI file without its first 100 bytes", "grey.avi", {"-bf", "0"}, 100, 0, 99},
          Case{"one without its first kilobyte", "grey.avi", {"-bf", "0"}, 1000, 0, 99},
          Case{"one that lost its header", "grey.avi", {"-bf", "0"}, 4000, 0, 99},
          Case{"one whose header was overwritten, with B-frames", "grey.avi", {"-bf", "2"}, 4000, 0, 99, true},
          Case{"one whose header was overwritten, in large pictures",
               "grey.avi",
               {"-bf", "0"},
               4000,
               0,
               99,
               true,
               "1280x720"},
          Case{"one whose index the end cut", "grey.avi", {"-bf", "2"}, 4000, 900, 99, true},
          Case{"one cut in its last chunk", "grey.avi", {"-bf", "0"}, 4000, 1700, 98, true},
          Case{"a raw stream", "grey.m4v", {"-bf", "2", "-f", "m4v"}, 0, 0, 99},
          Case{"a raw stream cut in its last picture", "grey.m4v", {"-bf", "0", "-f", "m4v"}, 0, 300, 96},
          Case{"one whose last picture, a key frame, is cut",
               "grey.m4v",
               {"-bf", "0", "-g", "33", "-f", "m4v"},
               0,
               40,
               98},
          Case{"an AVI file that lost its header, its last picture a key frame",
               "grey.avi",
               {"-bf", "0", "-g", "33"},
               4000,
               0,
               99},
          Case{"one with sound whose header was overwritten, with B-frames",
               "grey.avi",
               {"-bf", "2"},
               4000,
               0,
               99,
               true,
               "96x64",
               true},
          Case{"one with sound cut inside the sound after its last picture",
               "grey.avi",
               {"-bf", "0"},
               4000,
               0,
               99,
               true,
               "96x64",
               true,
               true},
          Case{"one with sound and B-frames cut so",
               "grey.avi",
               {"-bf", "2"},
               4000,
               0,
               99,
               false,
               "96x64",
               true,
               true}}) {
        SCOPED_TRACE(lost.name);
        QString path = test_videos::make_grey_video(folder, lost.file, "mpeg4", lost.options, lost.size);
        if (lost.sound) {
            const QString silent = path;
            path = folder.filePath("sound.avi");
            const auto muxed = test_support::run_program(
                "ffmpeg", {"-v", "error", "-y", "-i", silent, "-f", "lavfi", "-i", "sine=d=4", "-map", "0:v", "-map",
                           "1:a", "-c:v", "copy", "-c:a", "pcm_s16le", "-shortest", path});
            ASSERT_EQ(muxed.exit_code, 0) << muxed.errors.constData();
        }
        QByteArray content = test_support::read_file(path);
        content = lost.zeroed ? content.replace(0, lost.lost, QByteArray(lost.lost, '\0')) : content.mid(lost.lost);
        qsizetype end = content.size() - lost.cut;
        if (lost.in_sound) {
            const qsizetype picture = content.lastIndexOf("00dc", content.lastIndexOf("idx1"));
            const qsizetype sound = content.indexOf("01wb", picture);
            ASSERT_GT(sound, picture);
            end = sound + 8 + qFromLittleEndian<quint32>(content.constData() + sound + 4) / 2;
        }
        folder.write(QFileInfo(path).fileName(), content.left(end));
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.play_then_seek(lost.last + 1, {});
        replay.pipeline().seek(99.5 / 25.0);
        checks.check("seek to the end after playing", lost.last);
        for (const int frame : {lost.last / 2, lost.last}) {
            replay.pipeline().seek((frame + 0.5) / 25.0);
            checks.check("seek to " + std::to_string(frame), frame);
        }
        replay.pipeline().seek(99.5 / 25.0);
        checks.check("seek to the end", lost.last);
        replay.pipeline().step(-2);
        checks.check("step back from the end", lost.last - 2);
        EXPECT_EQ(checks.report(), "");
    }
}

// An MXF file whose first bytes were overwritten lost its header partition's key, and with more of them the header's
// metadata: its demuxer cannot read it, and its pictures are read as a raw stream without the rest of the header
// before them and the footer's index after them, which would read as pictures of their own.
TEST(LostStart, AnMxfFileWithoutItsHeaderShowsEachFrameAtItsTime)
{
    test_support::TempDir folder;
    for (const char* codec : {"mpeg2video", "libx264"}) {
        const QString whole = test_videos::make_grey_video(folder, QString("%1.mxf").arg(codec), codec, {}, "96x64");
        const QByteArray content = test_support::read_file(whole);
        for (const int lost : {16, 1000}) {
            SCOPED_TRACE(std::string(codec) + ", " + std::to_string(lost) + " bytes zeroed");
            QByteArray damaged = content;
            const QString path = folder.write("damaged.mxf", damaged.replace(0, lost, QByteArray(lost, '\0')));
            Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            test_videos::FrameChecks checks(replay, 25.0);
            checks.play_then_seek(100, {60, 20, 99, 5});
            replay.pipeline().step(-2);
            checks.check("step back", 3);
            EXPECT_EQ(checks.report(), "");
        }
    }
}

// A whole file of another container can hold the name of an AVI chunk by chance, as in a title of "10db attenuation"
// among its first bytes: it is read as it stands, not as the chunks of an AVI file that lost its header.
TEST(LostStart, AFileOfAnotherContainerThatNamesAChunkIsReadWhole)
{
    test_support::TempDir folder;
    for (const char* file : {"titled.mkv", "titled.mp4", "titled.ts"}) {
        SCOPED_TRACE(file);
        const QString path =
            test_videos::make_grey_video(folder, file, "libx264", {"-metadata", "title=10db attenuation"}, "96x64");
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        test_videos::FrameChecks checks(replay, 25.0);
        checks.play_then_seek(100, {60, 20, 99, 5});
        EXPECT_EQ(checks.report(), "");
    }
}
