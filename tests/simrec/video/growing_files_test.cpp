#include "simrec/video/test_videos.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

/// Where each packet of the first video stream begins in the file, in the order of the file.
std::vector<qint64> packet_places(const QString& path)
{
    const auto probed = test_support::run_program(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pos", "-of", "csv=p=0", path});
    std::vector<qint64> places;
    for (const QString& line : QString::fromUtf8(probed.output).split('\n', Qt::SkipEmptyParts)) {
        bool number = false;
        const qint64 place = line.section(',', 0, 0).trimmed().toLongLong(&number);
        if (number)
            places.push_back(place);
    }
    return places;
}

/// A file that a recorder writes frame by frame: up to where a frame's packet begins, so that every frame before it is
/// whole.
class Recording {
public:
    Recording(const test_support::TempDir& folder, const QString& name, const QStringList& encoder, int lost = 0)
    {
        const QString whole = test_videos::make_grey_seconds(folder, "whole-" + name, encoder);
        content_ = test_support::read_file(whole);
        // A header overwritten with zeros, as where a recorder lost it.
        content_.replace(0, lost, QByteArray(lost, '\0'));
        places_ = packet_places(whole);
        EXPECT_EQ(places_.size(), 500u);
        file_.setFileName(folder.filePath(name));
        EXPECT_TRUE(file_.open(QIODevice::WriteOnly));
    }
    QString path() const { return file_.fileName(); }
    void write_up_to(int frame)
    {
        const qint64 end = places_.at(std::size_t(frame));
        ASSERT_GE(file_.write(content_.mid(file_.size(), end - file_.size())), 0);
        ASSERT_TRUE(file_.flush());
    }

private:
    QByteArray content_;
    std::vector<qint64> places_;
    QFile file_;
};

/// An output that keeps every frame it shows. The engine hands its pictures over through the output's event queue, as
/// to the window's on the GUI thread.
class WatchedOutput {
public:
    WatchedOutput()
    {
        QObject::connect(&output_, &ZelVideoOutput::frame_changed, &output_,
                         [this] { shown_.push_back(test_videos::grey_frame(output_.frame())); });
    }
    ZelVideoOutput* output() { return &output_; }
    /// The frames shown since the last call, once the output has shown what it was handed.
    std::vector<int> take()
    {
        QCoreApplication::processEvents();
        return std::exchange(shown_, {});
    }

private:
    ZelVideoOutput output_;
    std::vector<int> shown_;
};

/// The first anchor picture after frame 60 that B-frames follow in the file: its place among the file's packets, and
/// the frame that it shows.
std::pair<int, int> anchor_before_b_frames(const QString& path)
{
    const auto probed = test_support::run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                              "frame=pict_type,pkt_pos", "-of", "csv=p=0", path});
    struct Frame {
        qint64 place;
        QString type;
        int shown;
    };
    std::vector<Frame> frames;
    for (const QString& line : QString::fromUtf8(probed.output).split('\n', Qt::SkipEmptyParts))
        frames.push_back({line.section(',', 0, 0).toLongLong(), line.section(',', 1, 1).trimmed(), int(frames.size())});
    std::ranges::sort(frames, {}, &Frame::place);
    for (std::size_t after = 61; after + 1 < frames.size(); ++after) {
        if (frames[after].type == "P" && frames[after + 1].type == "B")
            return {int(after), frames[after].shown};
    }
    return {-1, -1};
}

/// An engine that plays a file from frame 51 on a clock of the test's, and the frames that it shows.
struct BFramePlaying {
    explicit BFramePlaying(const QString& path)
    {
        engine.setVideoWidget(watched.output());
        engine.setFileName(path);
        EXPECT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        EXPECT_EQ(engine.start(), ZelVideoEngine::ok);
        EXPECT_EQ(engine.setPositionAbs(50.5 / 25), ZelVideoEngine::ok);
        watched.take();
        QObject::connect(watched.output(), &ZelVideoOutput::frame_changed, watched.output(), [this] {
            timed.push_back({test_videos::grey_frame(watched.output()->frame()),
                             int(std::lround(watched.output()->frame_time() * 25))});
        });
    }
    ~BFramePlaying() { EXPECT_EQ(engine.close(), ZelVideoEngine::ok); }
    /// Each tick waits a while for the frame that it made due, so that playing keeps up with the clock.
    void play_for(int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick) {
            clock->advance(0.0401);
            for (int wait = 0; wait < 50; ++wait) {
                const std::vector<int> frames_shown = watched.take();
                shown.insert(shown.end(), frames_shown.begin(), frames_shown.end());
                if (!frames_shown.empty())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }

    WatchedOutput watched;
    std::shared_ptr<test_videos::ManualClock> clock = std::make_shared<test_videos::ManualClock>();
    ZelVideoEngine engine{clock};
    std::vector<int> shown;
    /// Each frame shown and the place in the stream that its time tells.
    std::vector<std::pair<int, int>> timed;
};

} // namespace

// A recorder still writing the file that is replayed: each time it has written more frames, the steps go on through
// them one by one and a seek reaches the newest, as in a file written whole. The file is written up to where a
// frame's packet begins, so that every frame before it is whole. Without B-frames, the frames lie in the file in the
// order they are shown.
TEST(GrowingFiles, StepsAndSeeksReachTheFramesWrittenSinceTheOpening)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        QStringList encoder;
    } cases[] = {
        {"raw.h264", {"-c:v", "libx264", "-bf", "0"}},
        {"grey.mkv", {"-c:v", "libx264", "-bf", "0"}},
        {"grey.avi", {"-c:v", "mpeg4"}},
        {"grey.ts", {"-c:v", "libx264", "-bf", "0"}},
        {"raw.m2v", {"-c:v", "mpeg2video", "-bf", "0"}},
        {"fragments.mp4", {"-c:v", "libx264", "-bf", "0", "-movflags", "frag_keyframe+empty_moov"}},
    };
    for (const auto& [name, encoder] : cases) {
        SCOPED_TRACE(name);
        const QString whole = test_videos::make_grey_seconds(folder, QString("whole-") + name, encoder);
        const QByteArray content = test_support::read_file(whole);
        const std::vector<qint64> places = packet_places(whole);
        ASSERT_EQ(places.size(), 500u);

        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const auto write_up_to = [&](int frame) {
            ASSERT_GE(file.write(content.mid(file.size(), places[std::size_t(frame)] - file.size())), 0);
            ASSERT_TRUE(file.flush());
        };
        write_up_to(60);
        ZelVideoOutput output;
        ZelVideoEngine engine(std::make_shared<test_videos::ManualClock>());
        engine.setVideoWidget(&output);
        engine.setFileName(file.fileName());
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& done, int expected) {
            QCoreApplication::processEvents();
            double seconds = -1;
            engine.getTime(&seconds, nullptr, nullptr);
            const int shown = test_videos::grey_frame(output.frame());
            if (shown != expected % 128 || std::abs(seconds * 25 - expected) > 1e-3)
                wrong.push_back(done + ": frame " + std::to_string(shown) + " at " + std::to_string(seconds) + " s");
        };

        int reached = 0;
        for (const int written : {80, 81, 130, 200}) {
            write_up_to(written);
            const std::string after = " after " + std::to_string(written) + " frames were written";
            for (; reached + 1 < written; ++reached) {
                if (engine.stepFrames(1) != ZelVideoEngine::ok) {
                    wrong.push_back("the step to " + std::to_string(reached + 1) + after + " failed");
                    break;
                }
                check("the step to " + std::to_string(reached + 1) + after, reached + 1);
            }
            EXPECT_EQ(engine.setPositionAbs((written - 0.5) / 25), ZelVideoEngine::ok);
            check("the seek to the newest frame" + after, written - 1);
            EXPECT_EQ(engine.setPositionAbs((reached + 0.5) / 25), ZelVideoEngine::ok);
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }
}

// While the recorder goes on, a seek past what the replay knew shows the frame of its target alone, and playing goes
// on through the frames written since it reached the end, also after the recorder paused. The files are those whose
// demuxer knows no more than was written when it opened them, and AVI files that lost their header.
TEST(GrowingFiles, SeeksShowTheirTargetAloneAndPlayingFollowsTheRecorder)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        QStringList encoder;
        int lost = 0;
    } cases[] = {
        {"raw.h264", {"-c:v", "libx264", "-bf", "0"}},
        {"fragments.mp4", {"-c:v", "libx264", "-bf", "0", "-movflags", "frag_keyframe+empty_moov"}},
        {"lost.avi", {"-c:v", "mpeg4", "-bf", "0"}, 4000},
    };
    for (const auto& [name, encoder, lost] : cases) {
        SCOPED_TRACE(name);
        Recording recording(folder, name, encoder, lost);
        recording.write_up_to(60);
        WatchedOutput watched;
        auto clock = std::make_shared<test_videos::ManualClock>();
        ZelVideoEngine engine(clock);
        engine.setVideoWidget(watched.output());
        engine.setFileName(recording.path());
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        watched.take();

        for (const int written : {100, 140}) {
            recording.write_up_to(written);
            ASSERT_EQ(engine.setPositionAbs((written - 0.5) / 25), ZelVideoEngine::ok);
            EXPECT_EQ(watched.take(), std::vector<int>{(written - 1) % 128}) << "the seek after " << written;
        }

        // Played from frame 130 on, to the end of what was written, and on as the recorder writes more.
        ASSERT_EQ(engine.setPositionAbs(130.5 / 25), ZelVideoEngine::ok);
        watched.take();
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        std::vector<int> shown;
        const auto played_to = [&] {
            double seconds = -1;
            engine.getTime(&seconds, nullptr, nullptr);
            return int(std::lround(seconds * 25));
        };
        // The time of a frame is given before its picture reaches the output, and an output shows only the newest of
        // the pictures handed to it meanwhile: each tick waits until the output has shown what it made due.
        const auto wait_for_next_shown = [&] {
            for (int wait = 0; wait < 250; ++wait) {
                const std::vector<int> frames = watched.take();
                if (!frames.empty()) {
                    shown.insert(shown.end(), frames.begin(), frames.end());
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        for (const int written : {180, 181, 220}) {
            recording.write_up_to(written);
            // A little over a frame at a time, as the stamps are not exact sums of frames; the frames written since
            // playing reached the end come after it has opened the file anew.
            for (int tick = 0; tick < 400 && (shown.empty() || shown.back() != (written - 1) % 128); ++tick) {
                clock->advance(0.0401);
                wait_for_next_shown();
            }
            EXPECT_EQ(played_to(), written - 1) << "playing up to the frames written";
            // The recorder pauses: playing waits at the newest frame, however late.
            clock->advance(1.0);
        }
        std::vector<int> played(219 - 130);
        for (std::size_t i = 0; i < played.size(); ++i)
            played[i] = int(131 + i) % 128;
        EXPECT_EQ(shown, played);
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }
}

// A replay kept on the file as it was opened, as where the user chose not to reload it, reaches none of the frames
// written since, neither by playing nor by a step or a seek, until it is opened again; nor do the demuxers that read on
// through what the file holds as they go.
TEST(GrowingFiles, AReplayKeptAsOpenedStaysOnTheFileAsItWas)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        QStringList encoder;
    } cases[] = {
        {"raw.h264", {"-c:v", "libx264", "-bf", "0"}},
        {"grey.ts", {"-c:v", "libx264", "-bf", "0"}},
        {"grey.mkv", {"-c:v", "libx264", "-bf", "0"}},
        {"grey.avi", {"-c:v", "mpeg4", "-bf", "0"}},
    };
    for (const auto& [name, encoder] : cases) {
        SCOPED_TRACE(name);
        Recording recording(folder, name, encoder);
        recording.write_up_to(60);
        WatchedOutput watched;
        auto clock = std::make_shared<test_videos::ManualClock>();
        ZelVideoEngine engine(clock);
        engine.setVideoWidget(watched.output());
        engine.setFileName(recording.path());
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        engine.keep_file_as_opened();
        recording.write_up_to(120);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.setPositionAbs(55.5 / 25), ZelVideoEngine::ok);
        // Played to the end of the file as it was, where it stays, however long.
        for (int tick = 0; tick < 50; ++tick) {
            clock->advance(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::vector<int> played = watched.take();
        EXPECT_EQ(test_videos::grey_frame(watched.output()->frame()), 59);
        EXPECT_TRUE(std::ranges::all_of(played, [](int frame) { return frame <= 59; })) << played.size();
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        engine.stepFrames(1);
        EXPECT_EQ(engine.setPositionAbs(100.5 / 25), ZelVideoEngine::ok);
        const std::vector<int> kept = watched.take();
        EXPECT_TRUE(std::ranges::all_of(kept, [](int frame) { return frame == 59; })) << kept.size();

        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        recording.write_up_to(130);
        ASSERT_EQ(engine.setPositionAbs(125.5 / 25), ZelVideoEngine::ok);
        EXPECT_EQ(watched.take().back(), 125);
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }
}

// A recorder that stopped writing after an anchor picture, before the B-frames shown ahead of it or some of them:
// playing that comes to the end there goes on, once the file has grown, with those B-frames before the anchor, none
// passed over.
TEST(GrowingFiles, PlayingShowsTheBFramesWrittenAfterTheAnchorItReached)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        const char* codec;
        int b_frames_written = 0; ///< of those shown before the anchor
    } cases[] = {
        {"raw.h264", "libx264"}, {"raw.m2v", "mpeg2video"}, {"bframes.avi", "mpeg4"}, {"first-b.avi", "mpeg4", 1}};
    for (const auto& [name, codec, b_frames_written] : cases) {
        SCOPED_TRACE(name);
        const QStringList encoder{"-c:v", codec, "-bf", "2"};
        Recording recording(folder, name, encoder);
        const int after = anchor_before_b_frames(folder.filePath(QString("whole-") + name)).first;
        ASSERT_GT(after, 0);
        recording.write_up_to(after + 1 + b_frames_written);

        BFramePlaying playing(recording.path());
        // The recorder pauses for a few frames, far less than it takes to be taken for one that ended.
        playing.play_for(20);
        recording.write_up_to(after + 40);
        playing.play_for(60);
        const std::vector<int>& shown = playing.shown;
        // The end of what was written last may cut the B-frames of its last anchor too.
        std::vector<int> gaps;
        for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
            if (shown[i] != (shown[i - 1] + 1) % 128)
                gaps.push_back(shown[i - 1]);
        }
        EXPECT_TRUE(gaps.empty()) << "after frame " << gaps.front() << ", of " << shown.size() << " shown";
        ASSERT_FALSE(shown.empty());
        EXPECT_GE(shown.back(), after + 30);
    }
}

// Where the file that playing waits on for the B-frames before an anchor can no longer be opened, as it stands now,
// playing shows that anchor all the same, as in a file that its recorder has left, instead of staying on the frame
// before it.
TEST(GrowingFiles, PlayingShowsTheAnchorWhereTheFileCannotBeOpenedAnew)
{
    test_support::TempDir folder;
    Recording recording(folder, "raw.h264", {"-c:v", "libx264", "-bf", "2"});
    const auto [after, shown_as] = anchor_before_b_frames(folder.filePath("whole-raw.h264"));
    ASSERT_GT(after, 0);
    recording.write_up_to(after + 1);
    BFramePlaying playing(recording.path());
    playing.play_for(20);
    ASSERT_FALSE(playing.shown.empty());
    ASSERT_LT(playing.shown.back(), shown_as) << "waits before the anchor for the B-frames";
    // The file is replaced by one that is no video; the replay still holds the one it opened.
    ASSERT_TRUE(QFile::remove(recording.path()));
    folder.write("raw.h264", QByteArray(256 * 1024, 'x'));
    playing.play_for(20);
    EXPECT_EQ(playing.shown.back(), shown_as % 128);
}

// A recorder that stopped after an anchor picture, before the B-frames shown ahead of it, and wrote them and more
// before playing came to that end: every frame is shown at the place and time that the finished file shows it, none
// passed over. An MXF file still being written has no index yet, so that its H.264 pictures too are placed by their
// order as read.
TEST(GrowingFiles, BFramesWrittenBeforePlayingReachesThemAreShownAsInTheFinishedFile)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        const char* codec;
    } cases[] = {{"raw.h264", "libx264"}, {"h264.mxf", "libx264"}, {"raw.m2v", "mpeg2video"}, {"grey.mkv", "libx264"}};
    for (const auto& [name, codec] : cases) {
        SCOPED_TRACE(name);
        Recording recording(folder, name, {"-c:v", codec, "-bf", "2"});
        const QString whole = folder.filePath(QString("whole-") + name);
        const int after = anchor_before_b_frames(whole).first;
        ASSERT_GT(after, 0);
        recording.write_up_to(after + 1);

        BFramePlaying grown(recording.path());
        recording.write_up_to(after + 40);
        grown.play_for(40);
        BFramePlaying finished(whole);
        finished.play_for(40);
        ASSERT_GE(grown.timed.size(), 30u);
        ASSERT_GE(finished.timed.size(), grown.timed.size());
        finished.timed.resize(grown.timed.size());
        EXPECT_EQ(grown.timed, finished.timed);
    }
}

// A recorder that goes on appending bytes that never make a packet, faster than the demuxer looks through them: the
// replay that played to the end opens the file anew, and a stop that comes meanwhile ends that opening and returns at
// once, while the recorder still writes, instead of waiting until it has stopped and the opening has read it all.
TEST(GrowingFiles, AStopWhileTheFileIsOpenedAnewReturnsAtOnce)
{
    test_support::TempDir folder;
    Recording recording(folder, "grey.ts", {"-c:v", "libx264", "-bf", "0"});
    recording.write_up_to(61);
    WatchedOutput watched;
    auto clock = std::make_shared<test_videos::ManualClock>();
    ZelVideoEngine engine(clock);
    engine.setVideoWidget(watched.output());
    engine.setFileName(recording.path());
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    for (int tick = 0; tick < 400 && test_videos::grey_frame(watched.output()->frame()) != 60; ++tick) {
        clock->advance(0.0401);
        watched.take();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(test_videos::grey_frame(watched.output()->frame()), 60);

    constexpr qint64 most = qint64(512) << 20;
    std::atomic<bool> writing = true;
    std::atomic<qint64> appended = 0;
    std::thread writer([&] {
        QFile file(recording.path());
        if (!file.open(QIODevice::Append))
            return;
        const QByteArray block(1 << 20, char(0x55));
        while (writing && appended < most && file.write(block) == block.size() && file.flush())
            appended += block.size();
        writing = false;
    });
    // Long past the look of playing at whether the file has changed.
    while (writing && appended < qint64(96) << 20)
        std::this_thread::yield();
    EXPECT_EQ(engine.stop(), ZelVideoEngine::ok);
    EXPECT_TRUE(writing) << "the stop waited for " << (appended >> 20) << " MiB";
    EXPECT_EQ(engine.state(), ZelVideoEngine::stopped);
    writing = false;
    writer.join();
    EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    EXPECT_EQ(engine.state(), ZelVideoEngine::not_set_up);
}
