#include "simrec/video/av_types.h"
#include "simrec/video/bounded_input.h"
#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr double rate = 25.0;

/// Runs a hundred times as fast as the machine's, so that playing comes to the end of a file at once.
class FastClock final : public ZelVideoClock {
public:
    double now() const override
    {
        return 100.0 * std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    std::chrono::nanoseconds wait_for(double seconds) const override
    {
        return std::chrono::nanoseconds(int64_t(seconds * 1e7));
    }
};

/// Writes `data` with a stretch of `length` zero bytes at `at` that the file system keeps as a hole.
QString write_with_hole(const QString& path, const QByteArray& data, qsizetype at, qint64 length)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data.left(at));
    file.seek(at + length);
    file.write(data.mid(at));
    return path;
}

/// Writes `data` with `length` zero bytes written at `at`.
QString write_with_zeros(const QString& path, const QByteArray& data, qsizetype at, qint64 length)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data.left(at));
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 written = 0; written < length; written += zeros.size())
        file.write(zeros.constData(), std::min<qint64>(zeros.size(), length - written));
    file.write(data.mid(at));
    return path;
}

struct Demuxed {
    struct Packet {
        int64_t pos;
        int64_t dts;
        QByteArray data;
    };
    std::vector<Packet> packets;
    int64_t bytes_read = 0;
};

/// Every packet that the demuxer gives for the file, and the bytes that it read for them.
Demuxed demux(const QString& path)
{
    Demuxed demuxed;
    AVFormatContext* context = nullptr;
    EXPECT_GE(av::open_input(&context, path), 0);
    if (!context)
        return demuxed;
    const av::Input input(context);
    av::pass_runs_of_fill(*context);
    const av::Packet packet(av_packet_alloc());
    while (av_read_frame(context, packet.get()) >= 0) {
        demuxed.packets.push_back(
            {packet->pos, packet->dts, QByteArray(reinterpret_cast<const char*>(packet->data), packet->size)});
        av_packet_unref(packet.get());
    }
    demuxed.bytes_read = context->pb->bytes_read;
    return demuxed;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The demuxer of a transport stream looks for the next packet through a run of fill byte by byte, for seconds where the
// run is long. Playing, a step and a seek pass over it at once, and the frames after it show and keep their places.
TEST(RunOfFill, PlayingAndSteppingPassOverItAtOnce)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.ts", {"-c:v", "libx264"}));
    const qsizetype at = data.size() / 2 / 188 * 188;
    const qint64 run = qint64(1) << 30;
    const QString path = write_with_hole(folder.filePath("run.ts"), data, at, run);

    ZelVideoCounters counters;
    std::mutex mutex;
    int shown = -1;
    ZelReplayPipeline pipeline(std::make_shared<FastClock>(), counters, [&](const QImage& image, double) {
        const std::scoped_lock lock(mutex);
        shown = test_videos::grey_frame(image);
    });
    ASSERT_EQ(pipeline.open(path), ZelReplayPipeline::opened);
    const auto shows = [&](int frame) {
        const std::scoped_lock lock(mutex);
        if (shown == frame % 128 && std::abs(pipeline.position() * rate - frame) <= 1e-3)
            return std::string();
        return "frame " + std::to_string(shown) + " at " + std::to_string(pipeline.position()) + " s, not " +
               std::to_string(frame);
    };

    // Playing runs through to the last frame, and a pause asked for on the way runs at once.
    ASSERT_TRUE(pipeline.seek(4.0));
    pipeline.play();
    const auto started = std::chrono::steady_clock::now();
    while (pipeline.is_playing() && seconds_since(started) < 10.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(seconds_since(started), 3.0);
    EXPECT_EQ(shows(499), "");
    pipeline.pause();

    // A step across the run lands on the frame counted.
    ASSERT_TRUE(pipeline.seek(8.0));
    ASSERT_LT(pipeline.shown_place(), at);
    const auto stepped = std::chrono::steady_clock::now();
    ASSERT_TRUE(pipeline.step(100));
    EXPECT_LT(seconds_since(stepped), 3.0);
    EXPECT_GT(pipeline.shown_place(), at + run);
    EXPECT_EQ(shows(300), "");
    ASSERT_TRUE(pipeline.step(-1));
    EXPECT_EQ(shows(299), "");
    ASSERT_TRUE(pipeline.seek(17.0));
    EXPECT_EQ(shows(425), "");
}

// Closing the file, opening another or stopping, asked for while a seek reads through a run of fill, ends its pass over
// the run at once, in every container; the pass goes on from where it stood once they no longer ask.
TEST(RunOfFill, LeavingEndsASeekThroughItAtOnce)
{
    const test_support::TempDir folder;
    for (const auto& [name, codec] : {std::pair{"data.ts", "libx264"}, {"data.mkv", "libx264"}}) {
        SCOPED_TRACE(name);
        const QByteArray data = test_support::read_file(test_videos::make_grey_seconds(folder, name, {"-c:v", codec}));
        const qsizetype at = data.size() / 2 / 188 * 188;
        const qint64 run = qint64(24) << 20;
        const QString path = write_with_zeros(folder.filePath(QString("run.") + name), data, at, run);
        ZelVideoCounters counters;
        std::atomic<int> leaving = 0;
        std::mutex mutex;
        int shown = -1;
        const auto replay = [&] {
            auto pipeline = std::make_unique<ZelReplayPipeline>(std::make_shared<FastClock>(), counters,
                                                                [&](const QImage& image, double) {
                                                                    const std::scoped_lock lock(mutex);
                                                                    shown = test_videos::grey_frame(image);
                                                                });
            pipeline->give_up_waits_while(leaving);
            EXPECT_EQ(pipeline->open(path), ZelReplayPipeline::opened);
            return pipeline;
        };
        // The second frame after the run, whose seek decodes from a key frame before the run.
        int target = 240;
        for (const auto probe = replay(); target < 280; ++target) {
            ASSERT_TRUE(probe->seek(target / rate));
            if (probe->shown_place() > at + run)
                break;
        }
        ++target;
        const auto pipeline = replay();
        leaving = 1;
        // Cut short before its target, the seek fails, on the frame it reached.
        EXPECT_FALSE(pipeline->seek(target / rate));
        EXPECT_LT(pipeline->shown_place(), at);
        // So does a step that decodes on across the run.
        const auto stepping = replay();
        ASSERT_TRUE(stepping->seek((target - 40) / rate));
        EXPECT_FALSE(stepping->step(40));
        EXPECT_LT(stepping->shown_place(), at);
        leaving = 0;
        ASSERT_TRUE(pipeline->seek(target / rate));
        EXPECT_GT(pipeline->shown_place(), at + run);
        {
            const std::scoped_lock lock(mutex);
            EXPECT_EQ(shown, target % 128);
        }
        // A caller that is itself counted among those leaving, as a stop going back to the start, is not cut short by
        // its own leaving.
        const auto stopping = replay();
        leaving = 1;
        EXPECT_TRUE(stopping->seek(target / rate, true));
        EXPECT_GT(stopping->shown_place(), at + run);
        leaving = 0;
        const std::scoped_lock lock(mutex);
        EXPECT_EQ(shown, target % 128);
    }
}

// A pause asked for while playing reads through a run of fill: playing goes on through the run afterwards, each frame
// once and in its place, to the last frame, in every container, whether the pause ended that read or waited for it.
TEST(RunOfFill, PlayingGoesOnAfterAPauseWithinIt)
{
    const test_support::TempDir folder;
    for (const auto& [name, codec] : {std::pair{"data.ts", "libx264"},
                                      {"data.mkv", "libx264"},
                                      {"data.mpg", "mpeg2video"},
                                      {"data.h264", "libx264"}}) {
        SCOPED_TRACE(name);
        const QByteArray data = test_support::read_file(test_videos::make_grey_seconds(folder, name, {"-c:v", codec}));
        const qsizetype at = data.size() / 2 / 188 * 188;
        const QString path = write_with_hole(folder.filePath(QString("run.") + name), data, at, qint64(1) << 28);

        ZelVideoCounters counters;
        std::mutex mutex;
        std::vector<int> shown;
        ZelReplayPipeline pipeline(std::make_shared<FastClock>(), counters, [&](const QImage& image, double) {
            const std::scoped_lock lock(mutex);
            shown.push_back(test_videos::grey_frame(image));
        });
        ASSERT_EQ(pipeline.open(path), ZelReplayPipeline::opened);
        ASSERT_TRUE(pipeline.seek(4.0));
        {
            const std::scoped_lock lock(mutex);
            shown.clear();
        }
        pipeline.play();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pipeline.pause();
        pipeline.play();
        const auto started = std::chrono::steady_clock::now();
        while (pipeline.is_playing() && seconds_since(started) < 60.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_NEAR(pipeline.position(), 499 / rate, 1e-3);
        const std::scoped_lock lock(mutex);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 499 % 128);
        // Frames that the run took may be missing, but none comes twice or out of its order.
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const int ahead = (shown[i] - shown[i - 1] + 128) % 128;
            EXPECT_TRUE(ahead > 0 && ahead < 64) << "frame " << shown[i] << " after " << shown[i - 1];
        }
    }
}

// The demuxers of Matroska files, program streams and raw streams look for the next packet through a run of fill byte
// by byte. The reader carries them past the inside of it without reading it, and every packet after it comes as in the
// file without the run, in its place.
TEST(RunOfFill, DemuxersAreCarriedPastItUnread)
{
    const test_support::TempDir folder;
    for (const auto& [name, codec] : {std::pair{"data.mkv", "libx264"},
                                      {"data.mpg", "mpeg2video"},
                                      {"data.h264", "libx264"},
                                      {"data.ts", "libx264"}}) {
        const QString original = test_videos::make_grey_seconds(folder, name, {"-c:v", codec});
        const QByteArray data = test_support::read_file(original);
        const Demuxed whole = demux(original);
        ASSERT_FALSE(whole.packets.empty());
        const qsizetype at = data.size() / 2 / 188 * 188;
        for (const auto& [run, hole] : {std::pair{qint64(1) << 30, true}, {qint64(24) << 20, false}}) {
            SCOPED_TRACE(std::string(name) + (hole ? " with a hole" : " with zeros"));
            const QString path = folder.filePath(QString("run.") + name);
            if (hole)
                write_with_hole(path, data, at, run);
            else
                write_with_zeros(path, data, at, run);
            const Demuxed passed = demux(path);
            EXPECT_LT(passed.bytes_read, data.size() + (4 << 20));
            // Each packet that begins well after the run comes, with its data, in its place.
            std::size_t found = 0;
            std::size_t checked = 0;
            for (const Demuxed::Packet& packet : whole.packets) {
                if (packet.pos < at + 4096)
                    continue;
                ++checked;
                while (found < passed.packets.size() && passed.packets[found].pos < packet.pos + run)
                    ++found;
                ASSERT_LT(found, passed.packets.size()) << "packet at " << packet.pos;
                EXPECT_EQ(passed.packets[found].pos, packet.pos + run);
                EXPECT_EQ(passed.packets[found].dts, packet.dts);
                EXPECT_EQ(passed.packets[found].data, packet.data) << "packet at " << packet.pos;
            }
            EXPECT_GT(checked, 5u);
        }
        // The opening's look at the first packets, where the demuxer goes back a little each time it gives up on one,
        // passes over a run among them too.
        SCOPED_TRACE(std::string(name) + " with a hole among the first packets");
        const QString path =
            write_with_hole(folder.filePath(QString("early.") + name), data, 16 * 188, qint64(1) << 30);
        AVFormatContext* context = nullptr;
        ASSERT_GE(av::open_input(&context, path), 0);
        const av::Input input(context);
        EXPECT_GE(avformat_find_stream_info(context, nullptr), 0);
        EXPECT_LT(context->pb->bytes_read, data.size() + (4 << 20));
    }
}

// The demuxer of an AVI file steps through a run of fill that broke its header or its chunk list eight bytes at a time
// as it opens the file, and the chunks are looked for through it byte by byte where the index no longer fits them:
// both pass over it without reading it, and every frame plays.
TEST(RunOfFill, AnAviFileOpensPastARunInItsHeaderOrChunks)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.avi", {"-c:v", "mpeg4"}));
    const qint64 run = qint64(32) << 20;
    for (const qsizetype at : {qsizetype(600), qsizetype(data.size() / 2)}) {
        SCOPED_TRACE("a run at " + std::to_string(at));
        const QString path = write_with_hole(folder.filePath("run.avi"), data, at, run);
        const qint64 before = test_videos::bytes_read();
        test_videos::Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        EXPECT_LT(test_videos::bytes_read() - before, run / 4);
        int played = 1;
        while (played <= 500 && replay.pipeline().step(1))
            ++played;
        EXPECT_EQ(played, 500);
        EXPECT_EQ(replay.frame(), 499 % 128);
        replay.pipeline().seek(499.5 / rate);
        EXPECT_NEAR(replay.time(), 499 / rate, 1e-3);
    }
}

// A pause asked for while playing passes over a long run of zeros returns at once, also in a Matroska file, whose
// demuxer cannot be left in the middle of a read: most of the run is read after the pause has returned, where a pause
// that waited for the read would find it done. Playing goes on after it from the frame it stood at. A seek asked for
// meanwhile waits for that read, but not for playing to show the frames after the run, which are all late.
TEST(RunOfFill, APauseWhilePlayingPassesOverItReturnsAtOnce)
{
    const test_support::TempDir folder;
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.mkv", {"-c:v", "libx264"}));
    const qsizetype at = data.size() / 2;
    // Two files, as a run that one replay has read through is in the system's cache of the file for the next.
    const qint64 run = qint64(256) << 20;
    const QString paths[] = {write_with_zeros(folder.filePath("run.mkv"), data, at, run),
                             write_with_zeros(folder.filePath("run2.mkv"), data, at, run)};

    ZelVideoCounters counters;
    std::mutex mutex;
    std::vector<int> shown;
    std::vector<double> times;
    const auto replay = [&](const QString& path) {
        auto pipeline = std::make_unique<ZelReplayPipeline>(std::make_shared<FastClock>(), counters,
                                                            [&](const QImage& image, double time) {
                                                                const std::scoped_lock lock(mutex);
                                                                shown.push_back(test_videos::grey_frame(image));
                                                                times.push_back(time);
                                                            });
        EXPECT_EQ(pipeline->open(path), ZelReplayPipeline::opened);
        return pipeline;
    };
    // Plays from frame 200 up to the run: frames come every 0.4 ms on the fast clock, so where none comes for 10 ms,
    // playing stands before it.
    const auto play_to_run = [&](ZelReplayPipeline& pipeline) {
        EXPECT_TRUE(pipeline.seek(8.0));
        {
            const std::scoped_lock lock(mutex);
            shown.clear();
            times.clear();
        }
        pipeline.play();
        const auto started = std::chrono::steady_clock::now();
        for (auto still = started; seconds_since(still) < 0.01 && seconds_since(started) < 2.0;) {
            const double position = pipeline.position();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (pipeline.position() != position)
                still = std::chrono::steady_clock::now();
        }
        EXPECT_LT(pipeline.position(), 12.0);
    };

    const auto pipeline = replay(paths[0]);
    play_to_run(*pipeline);
    pipeline->pause();
    const qint64 read_at_pause = test_videos::bytes_read();
    const double paused_at = pipeline->position();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_DOUBLE_EQ(pipeline->position(), paused_at);

    pipeline->play();
    const auto resumed = std::chrono::steady_clock::now();
    while (pipeline->is_playing() && seconds_since(resumed) < 10.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NEAR(pipeline->position(), 499 / rate, 1e-3);
    // Playing had stood within the run for 10 ms when the pause came, a small part of the time that reading through
    // it takes: the rest of it was read after the pause had returned.
    EXPECT_GT(test_videos::bytes_read() - read_at_pause, run / 4);
    {
        const std::scoped_lock lock(mutex);
        // From frame 200 to the last, less at most the group of pictures that the run split, each once and in its
        // order.
        ASSERT_GT(shown.size(), 280u);
        EXPECT_EQ(shown.back(), 499 % 128);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const int ahead = (shown[i] - shown[i - 1] + 128) % 128;
            EXPECT_TRUE(ahead > 0 && ahead <= 10) << "frame " << shown[i] << " after " << shown[i - 1];
        }
    }

    const auto seeking = replay(paths[1]);
    play_to_run(*seeking);
    ASSERT_TRUE(seeking->seek(4.0));
    seeking->pause();
    const std::scoped_lock lock(mutex);
    // Frames 200 to the run, perhaps the first one after it, then the frame sought, from which playing went on.
    const auto sought = std::ranges::find_if(times, [](double time) { return std::abs(time - 4.0) < 1e-6; });
    ASSERT_NE(sought, times.end());
    EXPECT_LT(sought - times.begin(), 80);
}

// A run of fill right after the first pack header of a program stream or the first packets of a transport stream
// leaves the probing too few packets to tell the format, and the transport stream's demuxer gives up on the next packet
// within it: the file still opens, shows its first frame and seeks past the run. A long hole is passed over unread; a
// run of just 1 MB is too short to be passed over and is read through.
TEST(RunOfFill, FilesOpenPastARunAmongTheirFirstPackets)
{
    const test_support::TempDir folder;
    const qint64 long_run = qint64(64) << 20;
    const struct {
        const char* name;
        const char* codec;
        qsizetype at;
        qint64 run;
    } cases[] = {
        {"mpeg2.mpg", "mpeg2video", 14, long_run},
        {"h264.mpg", "libx264", 14, long_run},
        {"h264.ts", "libx264", 188, long_run},
        {"mpeg2.ts", "mpeg2video", 376, long_run},
        {"short_run.ts", "libx264", 188, qint64(1) << 20},
    };
    for (const auto& c : cases) {
        const QByteArray data =
            test_support::read_file(test_videos::make_grey_seconds(folder, c.name, {"-c:v", c.codec}));
        for (const char fill : {'\0', '\xff'}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.at) + ", " + std::to_string(c.run) +
                         (fill ? " bytes of 0xff" : " bytes of hole"));
            const QString path = folder.filePath(QString("early.") + c.name);
            if (fill == 0) {
                write_with_hole(path, data, c.at, c.run);
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(data.left(c.at));
                const QByteArray block(1 << 20, fill);
                for (qint64 written = 0; written < c.run; written += block.size())
                    file.write(block);
                file.write(data.mid(c.at));
            }
            const qint64 before = test_videos::bytes_read();
            test_videos::Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            EXPECT_EQ(replay.frame(), 0);
            if (fill == 0 && c.run == long_run) {
                EXPECT_LT(test_videos::bytes_read() - before, c.run / 4);
            }
            ASSERT_TRUE(replay.pipeline().seek(10.0));
            EXPECT_EQ(replay.frame(), 250 % 128);
            EXPECT_NEAR(replay.time(), 10.0, 1e-3);
        }
    }
}
