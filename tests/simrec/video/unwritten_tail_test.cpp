#include "simrec/video/av_types.h"
#include "simrec/video/bounded_input.h"
#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr double rate = 25.0;
constexpr int frames = 500;

/// Frame n of the grey seconds has the grey level of n modulo 128; the time tells the others apart.
std::string shows_other_than(const test_videos::Replay& replay, int expected)
{
    if (replay.frame() == expected % 128 && std::abs(replay.time() * rate - expected) <= 1e-3)
        return {};
    return "frame " + std::to_string(replay.frame()) + " at " + std::to_string(replay.time()) + " s, not " +
           std::to_string(expected);
}

} // namespace

// A recorder that died before it wrote the space it had taken leaves zeros after its last frame, one on erased flash
// 0xFF bytes. The demuxer reads the file only up to shortly after the data, and every frame, the last one too, shows
// under its own time, as in the file without the tail.
TEST(UnwrittenTail, EveryFrameShowsAsInTheFileWithoutIt)
{
    const test_support::TempDir folder;
    const struct {
        const char* name;
        QStringList encoder;
    } videos[] = {
        {"h264.ts", {"-c:v", "libx264"}},      {"h264.mpg", {"-c:v", "libx264"}}, {"h264.mkv", {"-c:v", "libx264"}},
        {"mpeg4.avi", {"-c:v", "mpeg4"}},      {"raw.h264", {"-c:v", "libx264"}}, {"raw.m2v", {"-c:v", "mpeg2video"}},
        {"mpeg2.mpg", {"-c:v", "mpeg2video"}},
    };
    for (const auto& video : videos) {
        const QByteArray data =
            test_support::read_file(test_videos::make_grey_seconds(folder, video.name, video.encoder));
        for (const char fill : {'\0', '\xff'}) {
            SCOPED_TRACE(std::string(video.name) + (fill ? " before 0xFF bytes" : " before zeros"));
            const QString path = folder.write(QString("tail_%1_%2").arg(int(uint8_t(fill))).arg(video.name),
                                              data + QByteArray(3 << 20, fill));
            {
                AVFormatContext* context = nullptr;
                ASSERT_GE(av::open_input(&context, path), 0);
                const av::Input input(context);
                // Data may end in 0xFF bytes of their own, as a program stream's padding.
                EXPECT_GE(av::readable_size(*context), data.size() - (fill == 0 ? 0 : 4096));
                EXPECT_LE(av::readable_size(*context), data.size() + (fill == 0 ? av::zero_tail_margin : 0));
            }
            test_videos::Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            std::vector<std::string> wrong;
            const auto check = [&](const std::string& done, int expected) {
                if (const std::string other = shows_other_than(replay, expected); !other.empty())
                    wrong.push_back(done + " showed " + other);
            };
            check("opening", 0);
            for (int frame = 1; frame < frames && replay.pipeline().step(1); ++frame)
                check("playing", frame);
            replay.pipeline().step(1);
            check("a step past the end", frames - 1);
            for (const int frame : {frames - 1, 475, 0, 250, frames - 2}) {
                replay.pipeline().seek((frame + 0.5) / rate);
                check("a seek to " + std::to_string(frame), frame);
            }
            replay.pipeline().seek(30.0);
            check("a seek past the end", frames - 1);
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
    }
}

// A file that merely ends with a few bytes of the fill, as an index's last zero fields, or with a tail too short to
// cost anything, is read whole.
TEST(UnwrittenTail, ShortTailsAreReadWhole)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.ts", {"-c:v", "libx264"}));
    for (const qsizetype tail : {qsizetype(0), qsizetype(3), qsizetype(av::shortest_bounded_tail - 1)}) {
        for (const char fill : {'\0', '\xff'}) {
            const QString path = folder.write("short.ts", data + QByteArray(tail, fill));
            AVFormatContext* context = nullptr;
            ASSERT_GE(av::open_input(&context, path), 0);
            const av::Input input(context);
            EXPECT_EQ(av::readable_size(*context), data.size() + tail) << tail;
        }
    }
}

// A reader that the context's interrupt tells to stop, as a scan in the background when its file is closed, ends its
// reads there, as that of a file opened by its name does, and is not kept looking for the next packet of a transport
// stream through a run of fill within the data.
TEST(UnwrittenTail, InterruptEndsTheReads)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.ts", {"-c:v", "libx264"}));
    const qsizetype at = data.size() * 4 / 5 / 188 * 188;
    for (const qsizetype tail : {qsizetype(3) << 20, qsizetype(0)}) {
        SCOPED_TRACE(tail > 0 ? "before a tail" : "and no tail");
        const QString path = folder.write("run.ts", data.left(at) + QByteArray(8 << 20, '\xff') + data.mid(at) +
                                                        QByteArray(tail, '\xff'));
        std::atomic<bool> stop = false;
        AVFormatContext* context = avformat_alloc_context();
        ASSERT_NE(context, nullptr);
        context->interrupt_callback = {[](void* flag) { return int(static_cast<std::atomic<bool>*>(flag)->load()); },
                                       &stop};
        ASSERT_GE(av::open_input(&context, path), 0);
        const av::Input input(context);
        av::read_through_fill(*context);
        const av::Packet packet = av::make_packet();
        ASSERT_GE(av_read_frame(context, packet.get()), 0);
        stop = true;
        int64_t furthest = packet->pos;
        for (av_packet_unref(packet.get()); av_read_frame(context, packet.get()) >= 0; av_packet_unref(packet.get()))
            furthest = std::max(furthest, packet->pos);
        EXPECT_LT(furthest, at);
    }
}

// Fill of the file's own is data, not a tail: black frames of uncompressed video at the end of a file whose index
// comes first, or in its middle where a little padding ends the file. Every frame shows.
TEST(UnwrittenTail, FillThatIsDataIsRead)
{
    const test_support::TempDir folder;
    const struct {
        const char* name;
        int frames;
        int first_black;
        QStringList options;
        qsizetype padding;
    } videos[] = {
        {"black_end.mov", 30, 20, {"-movflags", "+faststart"}, 0},
        {"black_middle.avi", 41, 10, {}, 8192},
    };
    for (const auto& video : videos) {
        SCOPED_TRACE(video.name);
        const int last_black = video.first_black + 19;
        const QString level = QString("if(between(N\\,%1\\,%2)\\,0\\,2*N)").arg(video.first_black).arg(last_black);
        const QString path = folder.filePath(video.name);
        const auto made = test_support::run_program(
            "ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i",
                                  QString("color=c=black:s=320x240:r=25:d=%1,format=rgb24,geq=r=%2:g=%2:b=%2")
                                      .arg(video.frames / rate)
                                      .arg(level),
                                  "-c:v", "rawvideo", "-pix_fmt", "bgr24"} +
                          video.options + QStringList{path});
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
        if (video.padding > 0) {
            // A JUNK chunk after the index.
            QByteArray junk = QByteArray("JUNK") + QByteArray(4, '\0') + QByteArray(video.padding, '\0');
            qToLittleEndian<quint32>(quint32(video.padding), junk.data() + 4);
            folder.write(video.name, test_support::read_file(path) + junk);
        }
        test_videos::Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& done, int frame) {
            const int expected = frame >= video.first_black && frame <= last_black ? 0 : frame;
            if (replay.frame() != expected || std::abs(replay.time() * rate - frame) > 1e-3)
                wrong.push_back(done + " showed " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s, not frame " + std::to_string(frame));
        };
        check("opening", 0);
        int played = 1;
        for (; played < video.frames && replay.pipeline().step(1); ++played)
            check("playing", played);
        EXPECT_EQ(played, video.frames);
        replay.pipeline().seek((video.frames - 0.5) / rate);
        check("a seek to the last frame", video.frames - 1);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();

        // Kept to its length as it was opened, as where the user chose not to reload it, it stays so as it grows.
        AVFormatContext* context = nullptr;
        ASSERT_GE(av::open_input(&context, path), 0);
        const av::Input input(context);
        const QByteArray opened = test_support::read_file(path);
        av::keep_to_length(*context, opened.size());
        folder.write(video.name, opened + QByteArray(2 << 20, '\x55'));
        EXPECT_EQ(avio_size(context->pb), opened.size());
    }
}

// A recorder still writing, which took the file's space beforehand and fills it in: what it writes after the file was
// opened is read, as the tail of zeros shrinks.
TEST(UnwrittenTail, SpaceFilledInAfterOpeningIsRead)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "whole.ts", {"-c:v", "libx264"}));
    const qsizetype written = data.size() / 4;
    const QString path = folder.write("growing.ts", data.left(written) + QByteArray(data.size() + (2 << 20), '\0'));
    test_videos::Replay replay(path);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(written));
        ASSERT_EQ(file.write(data.mid(written)), data.size() - written);
    }
    for (const int frame : {400, frames - 1}) {
        replay.pipeline().seek((frame + 0.5) / rate);
        EXPECT_EQ(shows_other_than(replay, frame), "") << "a seek to " << frame;
    }
}

// A run of the fill within the data, as a lost flash block or a zeroed stretch, longer than the reads spread over what
// follows it can tell from the tail, before more frames and then the unwritten tail: the frames after it are read. So
// they are where the file has no tail and is read whole; the demuxer of a transport stream looks for the next packet
// however long the run.
TEST(UnwrittenTail, FramesAfterARunOfFillWithinTheDataShow)
{
    const test_support::TempDir folder;
    const struct {
        const char* name;
        const char* codec;
        QByteArray start;
        qsizetype packet;
    } videos[] = {{"mpeg2.mpg", "mpeg2video", QByteArray("\0\0\1\xba", 4), 0},
                  {"raw.h264", "libx264", QByteArray("\0\0\1", 3), 0},
                  {"h264.ts", "libx264", {}, 188},
                  {"h264.m2ts", "libx264", {}, 192}};
    for (const auto& video : videos) {
        const QByteArray data =
            test_support::read_file(test_videos::make_grey_seconds(folder, video.name, {"-c:v", video.codec}));
        // At the start of a pack, of a unit of the raw stream or of a packet, so that no frame is cut by it.
        const qsizetype at = video.packet > 0 ? data.size() * 4 / 5 / video.packet * video.packet
                                              : data.indexOf(video.start, data.size() * 4 / 5);
        ASSERT_GT(at, 0);
        for (const char fill : {'\0', '\xff'}) {
            for (const qsizetype tail : {qsizetype(3) << 20, qsizetype(0)}) {
                SCOPED_TRACE(std::string(video.name) + (fill ? " with 0xFF bytes" : " with zeros") +
                             (tail > 0 ? " before a tail" : " and no tail"));
                const QString path =
                    folder.write(QString("run_%1_%2").arg(int(uint8_t(fill))).arg(video.name),
                                 data.left(at) + QByteArray(8 << 20, fill) + data.mid(at) + QByteArray(tail, fill));
                test_videos::Replay replay(path);
                ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
                int played = 1;
                while (played < frames && replay.pipeline().step(1))
                    ++played;
                EXPECT_EQ(played, frames);
                replay.pipeline().seek((frames - 0.5) / rate);
                EXPECT_EQ(shows_other_than(replay, frames - 1), "");
                replay.pipeline().seek(250.5 / rate);
                EXPECT_EQ(shows_other_than(replay, 250), "");
            }
        }
    }
}

// Uncompressed pictures all of the fill's bytes, black ones before zeros or white ones before 0xFF bytes, end where the
// data seem to: the last of them, which its frame's header and the file's fields tell the length of, still shows.
TEST(UnwrittenTail, ALastPictureOfTheFillShows)
{
    const test_support::TempDir folder;
    constexpr int pictures = 10;
    for (const char fill : {'\0', '\xff'}) {
        SCOPED_TRACE(fill ? "white before 0xFF bytes" : "black before zeros");
        const QString level = fill ? "255" : "0";
        const QString made = folder.filePath("made.y4m");
        const auto result = test_support::run_program(
            "ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QString("color=c=black:s=640x480:r=25:d=%1,format=gray,geq=lum=%2").arg(pictures / rate).arg(level),
             "-pix_fmt", "gray", made});
        ASSERT_EQ(result.exit_code, 0) << result.errors.constData();
        const QString path = folder.write("tail.y4m", test_support::read_file(made) + QByteArray(64 << 20, fill));
        test_videos::Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        int played = 1;
        while (played <= pictures && replay.pipeline().step(1))
            ++played;
        EXPECT_EQ(played, pictures);
        replay.pipeline().seek(100.0);
        EXPECT_NEAR(replay.time(), (pictures - 1) / rate, 1e-3);
    }
}
