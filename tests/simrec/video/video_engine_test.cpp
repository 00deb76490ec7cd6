#include "simrec/video/test_videos.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"
#include "simrec/video/video_sources.h"
#include "support/gui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <string_view>
#include <thread>

using test_support::wait_until;
using test_videos::grey_frame;

namespace {

class VideoEngine : public testing::Test {
protected:
    /// The frame that the output shows once the queued pictures have arrived.
    int shown_frame()
    {
        QCoreApplication::processEvents();
        return grey_frame(output.frame());
    }

    double media_time() const
    {
        double seconds = -1;
        engine.getTime(&seconds, nullptr, nullptr);
        return seconds;
    }

    test_support::TempDir folder;
    std::shared_ptr<test_videos::ManualClock> clock = std::make_shared<test_videos::ManualClock>();
    ZelVideoOutput output;
    ZelVideoEngine engine{clock};
};

// The MXF file's stamps of H.264 pictures are their decoding times, which with B-frames are not the order they are
// shown in.
TEST_F(VideoEngine, StepsAndSeeksToExactFramesInAviAndMxf)
{
    for (const auto& [name, codec] :
         {std::pair("grey.avi", "mpeg4"), std::pair("grey.mxf", "mpeg2video"), std::pair("h264.mxf", "libx264")}) {
        SCOPED_TRACE(name);
        engine.setVideoWidget(&output);
        engine.setFileName(test_videos::make_grey_video(folder, name, codec));
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 0; }));

        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        EXPECT_EQ(engine.pause(), ZelVideoEngine::ok);
        EXPECT_EQ(engine.setPositionAbs(2.0), ZelVideoEngine::ok);
        EXPECT_EQ(engine.stepFrames(5), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 55; })) << shown_frame();
        EXPECT_DOUBLE_EQ(media_time(), 2.2);

        // Backwards, across a key frame, and forwards beyond it.
        EXPECT_EQ(engine.stepFrames(-12), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 43; })) << shown_frame();
        EXPECT_EQ(engine.setPositionRel(0.5), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 55; })) << shown_frame();
        EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 56; })) << shown_frame();
        // Forwards within the key frame's group, and past the last frame, which stays.
        EXPECT_EQ(engine.setPositionRel(0.08), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 58; })) << shown_frame();
        EXPECT_EQ(engine.setPositionAbs(3.96), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 99; })) << shown_frame();
        EXPECT_EQ(engine.setPositionAbs(9.0), ZelVideoEngine::ok);
        EXPECT_EQ(shown_frame(), 99);
        EXPECT_DOUBLE_EQ(media_time(), 3.96);

        // The stop rewinds to the first frame; the next start begins there.
        EXPECT_EQ(engine.stop(), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 0; }));
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }
}

// A seek to the frame shown, as the start of the replay makes to the first frame that opening showed, leaves the
// decoding where it stands: the step after it must show the next frame, in files that the scan of key frames reads as
// in those with an index.
TEST_F(VideoEngine, ASeekToTheFrameShownKeepsTheStepsAfterItExact)
{
    for (const auto& [name, codec] : {std::pair("h264.ts", "libx264"), std::pair("h264.mpg", "libx264"),
                                      std::pair("mpeg2.ts", "mpeg2video"), std::pair("grey.avi", "mpeg4")}) {
        SCOPED_TRACE(name);
        engine.setVideoWidget(&output);
        engine.setFileName(test_videos::make_grey_video(folder, name, codec, {"-bf", "2"}));
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 0; })) << shown_frame();
        EXPECT_EQ(engine.stepFrames(1), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 1; })) << shown_frame();

        // Reached by a seek, by a step back, and by decoding on from the frame before.
        for (const auto& [go, frame] :
             std::vector<std::pair<std::function<void()>, int>>{{[&] { engine.setPositionAbs(2.0); }, 50},
                                                                {[&] { engine.stepFrames(-3); }, 48},
                                                                {[&] { engine.setPositionAbs(2.0); }, 50}}) {
            go();
            EXPECT_TRUE(wait_until([&] { return shown_frame() == frame; })) << shown_frame();
            EXPECT_EQ(engine.setPositionAbs(frame / 25.0), ZelVideoEngine::ok);
            EXPECT_TRUE(wait_until([&] { return shown_frame() == frame; })) << shown_frame();
            EXPECT_DOUBLE_EQ(media_time(), frame / 25.0);
            EXPECT_EQ(engine.stepFrames(1), ZelVideoEngine::ok);
            EXPECT_TRUE(wait_until([&] { return shown_frame() == frame + 1; })) << shown_frame();
        }

        // The stop rewinds to the first frame, and the start after it goes on from there.
        EXPECT_EQ(engine.stop(), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 0; })) << shown_frame();
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        EXPECT_DOUBLE_EQ(media_time(), 0.0);
        EXPECT_EQ(engine.stepFrames(2), ZelVideoEngine::ok);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 2; })) << shown_frame();
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }
}

// Once the decoding has run into the end of the file, the frame shown is sought again: the file may have grown since,
// and the step after the seek must read on into what was added.
TEST_F(VideoEngine, ASeekToTheLastFrameOfAFileThatGrewReadsOnIntoWhatWasAdded)
{
    engine.setVideoWidget(&output);
    for (const auto& [name, codec] : {std::pair("grows.ts", "libx264"), std::pair("grows.mpg", "mpeg2video")}) {
        SCOPED_TRACE(name);
        const QByteArray whole = test_support::read_file(test_videos::make_grey_video(folder, name, codec));
        const QString path = folder.write(QString("cut-") + name, whole.left(whole.size() / 2 / 2048 * 2048));
        engine.setFileName(path);
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.setPositionAbs(1.0), ZelVideoEngine::ok);
        for (int step = 0; step < 100 && engine.stepFrames(1) == ZelVideoEngine::ok; ++step) {
        }
        const double last = media_time();
        ASSERT_GT(last, 1.0);
        ASSERT_LT(last, 3.0);
        folder.write(QString("cut-") + name, whole);
        EXPECT_EQ(engine.setPositionAbs(last), ZelVideoEngine::ok);
        EXPECT_EQ(engine.stepFrames(1), ZelVideoEngine::ok);
        const int next = int(std::lround(last * 25)) + 1;
        EXPECT_TRUE(wait_until([&] { return shown_frame() == next; })) << shown_frame();
        EXPECT_NEAR(media_time(), next / 25.0, 1e-9);
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }
}

TEST_F(VideoEngine, SeeksToEveryFrameOfAnH264FileWithBFrames)
{
    const QString video = test_videos::make_grey_video(folder, "grey.mp4", "libx264");
    const auto probed = test_support::run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                              "stream=has_b_frames", "-of", "csv=p=0", video});
    ASSERT_GT(QString::fromUtf8(probed.output).trimmed().toInt(), 0) << "the file reorders its frames";
    engine.setVideoWidget(&output);
    engine.setFileName(video);
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);

    // Forwards each target is reached by decoding on, backwards by a seek to the key frame before it; between them,
    // every place in a key frame's group is a target once each way.
    std::vector<int> order(100);
    std::iota(order.begin(), order.end(), 0);
    order.insert(order.end(), order.rbegin(), order.rend());
    std::vector<std::pair<int, int>> wrong;
    for (const int frame : order) {
        EXPECT_EQ(engine.setPositionAbs(frame / 25.0), ZelVideoEngine::ok);
        if (!wait_until([&] { return shown_frame() == frame; }, 1000))
            wrong.emplace_back(frame, shown_frame());
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first target " << wrong.front().first << " showed "
                               << wrong.front().second;
    EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
}

TEST_F(VideoEngine, SeeksShowThePicturesThatDecodingFromTheStartGives)
{
    engine.setVideoWidget(&output);
    engine.setFileName(test_videos::make_moving_video(folder, "moving.mp4"));
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
    const auto picture_of = [&](int frame) {
        EXPECT_TRUE(wait_until(
            [&] { return !output.frame().isNull() && std::abs(output.frame_time() - frame / 25.0) < 1e-9; }, 5000))
            << frame;
        return output.frame();
    };

    // Frame after frame from the first, each decoded from all before it.
    std::vector<QImage> decoded{picture_of(0)};
    for (int frame = 1; frame < 100; ++frame) {
        ASSERT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
        decoded.push_back(picture_of(frame));
    }
    ASSERT_NE(decoded[40], decoded[41]) << "the picture moves";

    // Every frame once, in an order that seeks backwards and forwards, within key frame groups and across them.
    std::vector<int> targets(decoded.size());
    std::iota(targets.begin(), targets.end(), 0);
    std::shuffle(targets.begin(), targets.end(), std::mt19937(25));
    std::vector<int> differ;
    for (const int frame : targets) {
        EXPECT_EQ(engine.setPositionAbs(frame / 25.0), ZelVideoEngine::ok);
        if (picture_of(frame) != decoded[std::size_t(frame)])
            differ.push_back(frame);
        // A step after a seek goes on from the frame sought.
        if (frame % 7 == 0 && frame + 1 < int(decoded.size())) {
            EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
            if (picture_of(frame + 1) != decoded[std::size_t(frame + 1)])
                differ.push_back(frame + 1);
        }
    }
    EXPECT_TRUE(differ.empty()) << differ.size() << " pictures differ, the first of frame " << differ.front();
}

TEST_F(VideoEngine, SeeksGiveEachPictureTheTimeThatPlayingFromTheStartGivesIt)
{
    // Time stamps written in decoding order: the picture's own go backwards at every B-frame, its packet's do not,
    // so a frame's time comes from the one of the two that has gone wrong less often over the whole file.
    const QString written = test_videos::make_moving_video(folder, "moving.mkv");
    const QString video = folder.filePath("decoding_order.mkv");
    const auto remuxed = test_support::run_program(
        "ffmpeg", {"-v", "error", "-y", "-i", written, "-c", "copy", "-bsf:v", "setts=pts=DTS", video});
    ASSERT_EQ(remuxed.exit_code, 0) << remuxed.errors.constData();
    engine.setVideoWidget(&output);
    engine.setFileName(video);
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
    const auto shown = [&] {
        const double time = media_time();
        EXPECT_TRUE(wait_until([&] { return std::abs(output.frame_time() - time) < 1e-9; }, 5000)) << time;
        return std::pair(output.frame(), time);
    };

    std::vector<std::pair<QImage, double>> played{shown()};
    for (int frame = 1; frame < 100; ++frame) {
        ASSERT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
        played.push_back(shown());
    }
    std::vector<double> wrong;
    for (const double target : {3.04, 1.08, 2.04, 0.52, 3.56, 1.6}) {
        EXPECT_EQ(engine.setPositionAbs(target), ZelVideoEngine::ok);
        const auto [picture, time] = shown();
        const auto same = std::find_if(played.begin(), played.end(), [&](const auto& p) { return p.first == picture; });
        if (same == played.end() || same->second != time)
            wrong.push_back(target);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " seeks wrong, the first to " << wrong.front() << " s";
}

TEST_F(VideoEngine, PlaysOnTheClockScaledByTheRate)
{
    engine.setVideoWidget(&output);
    engine.setFileName(test_videos::make_grey_video(folder, "grey.avi", "mpeg4"));
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    clock->advance(0.4);
    EXPECT_TRUE(wait_until([&] { return std::abs(media_time() - 0.4) < 1e-9; })) << media_time();

    EXPECT_EQ(engine.setRate(2.0), ZelVideoEngine::ok);
    clock->advance(0.5);
    EXPECT_TRUE(wait_until([&] { return std::abs(media_time() - 1.4) < 1e-9; })) << media_time();
    EXPECT_EQ(engine.adjustRate(0.0), ZelVideoEngine::ok);
    EXPECT_EQ(engine.adjustRate(-1.5), ZelVideoEngine::ok);
    // Half a second of video: frame 47.5, of which 47 is due.
    clock->advance(1.0);
    EXPECT_TRUE(wait_until([&] { return std::abs(media_time() - 1.88) < 1e-9; })) << media_time();
    EXPECT_EQ(engine.setRate(0.0), ZelVideoEngine::render_failed);
    EXPECT_EQ(engine.adjustRate(-0.5), ZelVideoEngine::render_failed);

    // At the end the last frame stays.
    clock->advance(100);
    EXPECT_TRUE(wait_until([&] { return shown_frame() == 99; })) << shown_frame();
}

TEST_F(VideoEngine, AnswersTheCodesOfEachStateAndMode)
{
    const QString video = test_videos::make_grey_video(folder, "grey.avi", "mpeg4");
    const QString sound = folder.filePath("sound.avi");
    ASSERT_EQ(test_support::run_program("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=d=1", sound}).exit_code,
              0);

    EXPECT_EQ(engine.start(), ZelVideoEngine::missing_object);
    EXPECT_EQ(engine.stop(), ZelVideoEngine::missing_object);
    EXPECT_EQ(engine.setRate(1.0), ZelVideoEngine::missing_object);
    EXPECT_EQ(engine.adjustRate(0.0), ZelVideoEngine::missing_object);
    EXPECT_EQ(engine.openReplay(), ZelVideoEngine::no_file_name);
    engine.setFileName(folder.filePath("missing.avi"));
    EXPECT_EQ(engine.openReplay(), ZelVideoEngine::render_failed);
    // After a failed open there is nothing to stop, move or re-time, which is no failure; only a start is refused.
    EXPECT_EQ(engine.stop(), ZelVideoEngine::ok);
    EXPECT_EQ(engine.pause(), ZelVideoEngine::ok);
    EXPECT_EQ(engine.setPositionAbs(1.0), ZelVideoEngine::ok);
    EXPECT_EQ(engine.setRate(2.0), ZelVideoEngine::ok);
    EXPECT_EQ(engine.adjustRate(0.5), ZelVideoEngine::ok);
    EXPECT_EQ(engine.start(), ZelVideoEngine::missing_object);
    // Closed, nothing is open at all.
    EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    EXPECT_EQ(engine.setRate(2.0), ZelVideoEngine::missing_object);
    // A file that can be read lacks its widget first; with one, it may lack pictures.
    engine.setFileName(sound);
    EXPECT_EQ(engine.openReplay(), ZelVideoEngine::no_video_widget);
    EXPECT_EQ(engine.setRate(2.0), ZelVideoEngine::ok);
    engine.setFileName(video);
    EXPECT_EQ(engine.openReplay(), ZelVideoEngine::no_video_widget);
    EXPECT_EQ(engine.start(), ZelVideoEngine::missing_object);

    engine.setVideoWidget(&output);
    engine.setFileName(sound);
    EXPECT_EQ(engine.openReplay(), ZelVideoEngine::no_video_stream);
    EXPECT_EQ(engine.state(), ZelVideoEngine::not_set_up);
    // A file without pictures has nothing to fill the screen with.
    int toggles = 0;
    QObject::connect(&output, &ZelVideoOutput::full_screen_toggle_requested, [&toggles] { ++toggles; });
    EXPECT_EQ(engine.toggleFullScreen(), ZelVideoEngine::ok);
    QCoreApplication::processEvents();
    EXPECT_EQ(toggles, 0);
    engine.setFileName(video);
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    EXPECT_EQ(engine.stepFrames(3), ZelVideoEngine::wrong_state);
    EXPECT_EQ(engine.setPositionAbs(3.0), ZelVideoEngine::ok);
    EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
    EXPECT_TRUE(wait_until([&] { return shown_frame() == 1; })) << shown_frame();
    EXPECT_EQ(engine.grabSample(folder.filePath("still.jpg")), ZelVideoEngine::wrong_mode);
    EXPECT_FALSE(QFile::exists(folder.filePath("still.jpg")));
    EXPECT_EQ(engine.toggleFullScreen(), ZelVideoEngine::ok);
    EXPECT_TRUE(wait_until([&] { return toggles == 1; }));
    EXPECT_EQ(engine.resizeVideoWindow(10, 10), ZelVideoEngine::ok);
}

class LiveVideo : public VideoEngine {
protected:
    LiveVideo() { qputenv(video_test_source_variable, "1"); }
    ~LiveVideo() override { qunsetenv(video_test_source_variable); }

    int frames() const
    {
        int count = 0;
        engine.getTime(nullptr, &count, nullptr);
        return count;
    }
};

TEST_F(LiveVideo, RecordsTheSourceIntoAnAviFileAtItsPace)
{
    ASSERT_TRUE(ZelVideoEngine::captureDevices().contains("Test Pattern"));
    ASSERT_TRUE(ZelVideoEngine::videoCompressors().contains("mjpeg"));
    const QString file = folder.filePath("capture.avi");
    engine.setFileName(file);
    engine.setDeviceName("Test Pattern");
    engine.setCompressorName("mjpeg");
    engine.setVideoWidget(&output);
    ASSERT_EQ(engine.openCapture(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);

    clock->advance(0.98);
    EXPECT_TRUE(wait_until([&] { return frames() == 25; })) << frames();
    EXPECT_TRUE(wait_until([&] { return !output.frame().isNull(); }));
    // Without a picture the recording goes on.
    engine.setVideoWidget(nullptr);
    clock->advance(1.0);
    EXPECT_TRUE(wait_until([&] { return frames() == 50; })) << frames();
    EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::wrong_mode);
    EXPECT_EQ(engine.setPositionAbs(1.0), ZelVideoEngine::missing_object);
    EXPECT_EQ(engine.setRate(2.0), ZelVideoEngine::render_failed);
    EXPECT_EQ(engine.stop(), ZelVideoEngine::ok);

    EXPECT_EQ(test_videos::probe(file), "mjpeg,50");
    EXPECT_EQ(frames(), 50);
}

TEST_F(LiveVideo, OpensOnlyWhatIsThere)
{
    engine.setDeviceName("Test Pattern");
    EXPECT_EQ(engine.openCapture(), ZelVideoEngine::no_file_name);
    engine.setFileName(folder.filePath("missing/capture.avi"));
    EXPECT_EQ(engine.openCapture(), ZelVideoEngine::render_failed);
    engine.setDeviceName("No such camera");
    EXPECT_EQ(engine.openGrabber(), ZelVideoEngine::no_device);
    EXPECT_EQ(engine.openCapturePreview(), ZelVideoEngine::no_device);
    // A recording and a grabber run without a picture; a preview is nothing but its picture.
    engine.setDeviceName({});
    EXPECT_EQ(engine.openCapturePreview(), ZelVideoEngine::no_video_widget);
    EXPECT_EQ(engine.state(), ZelVideoEngine::not_set_up);
    EXPECT_EQ(engine.openGrabber(), ZelVideoEngine::ok);

    // An unknown compressor records raw pictures.
    engine.setDeviceName({});
    engine.setCompressorName("nonesuch");
    engine.setFileName(folder.filePath("raw.avi"));
    ASSERT_EQ(engine.openCapture(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    clock->advance(0.1);
    EXPECT_TRUE(wait_until([&] { return frames() == 3; })) << frames();
    EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    EXPECT_EQ(test_videos::probe(folder.filePath("raw.avi")), "rawvideo,3");
}

TEST_F(LiveVideo, AFileThatCannotBeCompletedFailsTheStop)
{
    // The device takes the header and the first pictures into the muxer's buffer and refuses them when written out.
    engine.setFileName("/dev/full");
    engine.setDeviceName("Test Pattern");
    engine.setCompressorName("mjpeg");
    ASSERT_EQ(engine.openCapture(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    clock->advance(0.1);
    ASSERT_TRUE(wait_until([&] { return frames() == 3; })) << frames();
    EXPECT_EQ(engine.stop(), ZelVideoEngine::render_failed);
    EXPECT_EQ(engine.state(), ZelVideoEngine::stopped);
    EXPECT_EQ(engine.stop(), ZelVideoEngine::ok);

    // Closing a recording ends it the same way.
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    clock->advance(0.1);
    ASSERT_TRUE(wait_until([&] { return frames() == 3; })) << frames();
    EXPECT_EQ(engine.close(), ZelVideoEngine::render_failed);
    EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
}

TEST_F(LiveVideo, GrabsTheNewestFrameUpright)
{
    const QString reference = folder.filePath("reference.png");
    ASSERT_EQ(test_support::run_program("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                                                   "-frames:v", "1", reference})
                  .exit_code,
              0);
    engine.setDeviceName("Test Pattern");
    ASSERT_EQ(engine.openGrabber(), ZelVideoEngine::ok);
    EXPECT_EQ(engine.grabSample(folder.filePath("early.jpg")), ZelVideoEngine::wrong_mode);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    EXPECT_TRUE(wait_until([&] { return frames() == 1; }));

    const QString still = folder.filePath("still.jpg");
    EXPECT_EQ(engine.grabSample(still), ZelVideoEngine::ok);
    EXPECT_EQ(engine.grabSample(folder.filePath("missing/still.jpg")), ZelVideoEngine::wrong_mode);
    EXPECT_EQ(engine.grabSample({}), ZelVideoEngine::wrong_mode);
    // The still differs from the first frame by a little noise, and from that frame upside down by much more.
    const QByteArray verdict = test_support::run_python(R"(
import sys
from PIL import Image, ImageChops, ImageOps, ImageStat
still = Image.open(sys.argv[1]).convert("RGB")
frame = Image.open(sys.argv[2]).convert("RGB")
upright = sum(ImageStat.Stat(ImageChops.difference(still, frame)).mean)
flipped = sum(ImageStat.Stat(ImageChops.difference(still, ImageOps.flip(frame))).mean)
print(Image.open(sys.argv[1]).format, upright < flipped / 4)
)",
                                                        {still, reference});
    EXPECT_EQ(verdict.trimmed(), "JPEG True");
}

} // namespace

namespace {

TEST_F(VideoEngine, CutFilesPlayWhatTheyHoldOrFailToOpen)
{
    engine.setVideoWidget(&output);
    for (const auto& [name, codec] :
         {std::pair("grey.avi", "mpeg4"), std::pair("grey.mxf", "mpeg2video"), std::pair("grey.ts", "libx264")}) {
        const QByteArray whole = test_support::read_file(test_videos::make_grey_video(folder, name, codec));
        for (int tenth = 1; tenth < 10; ++tenth) {
            SCOPED_TRACE(QString("%1 cut at %2 %").arg(name).arg(tenth * 10).toStdString());
            engine.setFileName(
                folder.write(QString("cut%1-%2").arg(tenth).arg(name), whole.left(whole.size() * tenth / 10)));
            const int opened = engine.openReplay();
            EXPECT_TRUE(opened == ZelVideoEngine::ok || opened == ZelVideoEngine::render_failed) << opened;
            if (opened != ZelVideoEngine::ok)
                continue;
            EXPECT_EQ(engine.start(), ZelVideoEngine::ok);
            EXPECT_EQ(engine.pause(), ZelVideoEngine::ok);
            engine.setPositionAbs(3.9);
            engine.stepFrames(-30);
            engine.stepFrames(200);
            engine.start();
            clock->advance(10);
            EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
        }
    }
}

// A file cut short claims more than it holds, in its header or its index, and its last frame may be cut in the
// middle. Seeks and steps beyond its end show the last whole frame that decoding it from the start gives, with that
// frame's time, as they do at the end of a whole file; so do those in a file cut while it is open.
TEST_F(VideoEngine, SeeksAndStepsPastTheEndShowTheLastWholeFrameThatTheFileHolds)
{
    struct Case {
        const char* name;
        const char* codec;
        QStringList options;
        QString size = "64x48";
        bool while_open = false; ///< cut once it is open
        bool noisy = false;      ///< megabytes, more than the demuxer reads to learn the streams
    };
    const Case cases[] = {
        {"grey.avi", "mpeg4", {}},
        {"grey.mp4", "libx264", {"-movflags", "+faststart"}}, // its index lies before the frames
        {"grey.mkv", "mpeg4", {}},
        {"grey.ts", "mpeg2video", {}},
        {"large.avi", "mpeg4", {}, "480x360", false, true},
        {"large-open.avi", "mpeg4", {}, "480x360", true, true},
    };
    engine.setVideoWidget(&output);
    int opened_cut = 0;
    for (const Case& video : cases) {
        const QString whole =
            test_videos::make_grey_video(folder, video.name, video.codec, video.options, video.size, video.noisy);
        for (const int percent : {45, 80, 100}) {
            SCOPED_TRACE(QString("%1 cut to %2 %").arg(video.name).arg(percent).toStdString());
            const QByteArray content = test_support::read_file(whole);
            const QByteArray held = content.left(int(qint64(content.size()) * percent / 100));
            const QString path =
                folder.write(QString("cut%1-%2").arg(percent).arg(video.name), video.while_open ? content : held);
            engine.setFileName(path);
            if (engine.openReplay() != ZelVideoEngine::ok) {
                EXPECT_LT(percent, 100);
                continue;
            }
            opened_cut += percent < 100;
            ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
            ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
            ASSERT_EQ(engine.setPositionAbs(0.2), ZelVideoEngine::ok);
            if (video.while_open) {
                QFile file(path);
                ASSERT_TRUE(file.resize(held.size()));
            }
            const double last = test_videos::last_frame_time(path);
            ASSERT_GE(last, 0.0);
            const int last_frame = int(std::lround(last * 25));
            // The mean of a noisy frame after encoding may lie up to a frame's step of grey off; its time is exact.
            const auto shows = [&](int frame) {
                return wait_until([&] { return std::abs(shown_frame() - frame) <= int(video.noisy); }, 5000);
            };
            const auto shows_last = [&] {
                EXPECT_TRUE(shows(last_frame)) << shown_frame() << " instead of " << last_frame;
                EXPECT_NEAR(media_time(), last, 1e-9);
            };

            // Far ahead within the frames held, where the demuxer of a file without its index has read nothing yet.
            if (last > 1.5) {
                EXPECT_EQ(engine.setPositionAbs(last - 0.2), ZelVideoEngine::ok);
                EXPECT_TRUE(shows(last_frame - 5)) << shown_frame();
                EXPECT_NEAR(media_time(), last - 0.2, 1e-9);
            }
            // Beyond the frames held, at the duration that the file claims, and far beyond it.
            for (const double target : {last + 0.5, 4.0, 9.0}) {
                SCOPED_TRACE(target);
                EXPECT_EQ(engine.setPositionAbs(target), ZelVideoEngine::ok);
                shows_last();
            }
            // Steps from the end stay there; a step across the end stops at the last frame.
            EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::render_failed);
            EXPECT_EQ(engine.stepFrames(5), ZelVideoEngine::render_failed);
            shows_last();
            if (last >= 0.12) {
                EXPECT_EQ(engine.setPositionAbs(last - 0.12), ZelVideoEngine::ok);
                EXPECT_EQ(engine.stepFrames(5), ZelVideoEngine::ok);
                shows_last();
            }
            // Playing on from the end does not move either; the file's first frame is still there.
            EXPECT_EQ(engine.start(), ZelVideoEngine::ok);
            clock->advance(1);
            EXPECT_EQ(engine.pause(), ZelVideoEngine::ok);
            shows_last();
            EXPECT_EQ(engine.setPositionAbs(0.0), ZelVideoEngine::ok);
            EXPECT_TRUE(wait_until([&] { return shown_frame() == 0; }, 5000)) << shown_frame();
            EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
        }
    }
    EXPECT_GE(opened_cut, 6);
}

// Frames that the decoder can make nothing of, in the middle of a file and at its end, where the file still holds
// them whole. Playing and stepping pass over them to the frames after; a seek among them shows the last frame before
// them that decodes, with its time, as it does beyond the end.
TEST_F(VideoEngine, FramesThatDoNotDecodeArePassedOverAndSeeksAmongThemShowTheFrameBefore)
{
    const QString path = test_videos::make_grey_video(folder, "blank.avi", "mpeg4");
    test_videos::blank_avi_frames(path, 20, 30);
    test_videos::blank_avi_frames(path, 60, 100);
    engine.setVideoWidget(&output);
    engine.setFileName(path);
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
    const auto shows = [&](int frame) {
        EXPECT_TRUE(wait_until([&] { return shown_frame() == frame; }, 5000))
            << shown_frame() << " instead of " << frame;
        EXPECT_NEAR(media_time(), frame / 25.0, 1e-9);
    };

    EXPECT_EQ(engine.setPositionAbs(0.76), ZelVideoEngine::ok);
    shows(19);
    EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
    shows(30);
    for (const double among : {0.8, 1.0, 1.16}) {
        SCOPED_TRACE(among);
        EXPECT_EQ(engine.setPositionAbs(among), ZelVideoEngine::ok);
        shows(19);
    }
    EXPECT_EQ(engine.setPositionAbs(1.2), ZelVideoEngine::ok);
    shows(30);
    for (const double among : {2.4, 3.0, 3.96, 9.0}) {
        SCOPED_TRACE(among);
        EXPECT_EQ(engine.setPositionAbs(among), ZelVideoEngine::ok);
        shows(59);
    }
    EXPECT_EQ(engine.stepFrames(5), ZelVideoEngine::render_failed);
    shows(59);

    // Played through from the start, the frames after the first run come, and the last frame that decodes stays.
    EXPECT_EQ(engine.setPositionAbs(0.0), ZelVideoEngine::ok);
    shows(0);
    EXPECT_EQ(engine.start(), ZelVideoEngine::ok);
    clock->advance(1.22);
    EXPECT_TRUE(wait_until([&] { return shown_frame() == 30; }, 5000)) << shown_frame();
    clock->advance(5);
    EXPECT_TRUE(wait_until([&] { return shown_frame() == 59; }, 5000)) << shown_frame();
    EXPECT_EQ(engine.pause(), ZelVideoEngine::ok);
    shows(59);
}

// Long runs of frames that do not decode, longer than a decoder holds frames back, so that a seek among them cannot
// read on to the frames after them: it shows the last frame before the run at the target that decodes, also where an
// earlier run lies between, or, where the run begins the file, the first frame after it. In MPEG-4 and in H.264, whose
// decoder holds more frames back, with its parameters before each key frame, as a camera's stream has them.
TEST_F(VideoEngine, SeeksAmongLongRunsOfFramesThatDoNotDecodeShowTheNearestFrameThatDoes)
{
    const auto make = [&](const QString& name, const QStringList& encoder) {
        return test_videos::make_grey_seconds(folder, name, encoder);
    };
    const auto shows = [&](int frame) {
        EXPECT_TRUE(wait_until([&] { return shown_frame() == frame % 128; }, 5000))
            << shown_frame() << " instead of " << frame % 128;
        EXPECT_NEAR(media_time(), frame / 25.0, 1e-9);
    };
    engine.setVideoWidget(&output);
    for (const auto& [name, encoder] : {std::pair("mpeg4", QStringList{"-c:v", "mpeg4"}),
                                        std::pair("h264", QStringList{"-c:v", "libx264", "-bf", "0", "-sc_threshold",
                                                                      "0", "-x264-params", "repeat-headers=1"})}) {
        SCOPED_TRACE(name);
        const QString two_runs = make(QString("two-runs-%1.avi").arg(name), encoder);
        test_videos::blank_avi_frames(two_runs, 100, 230);
        test_videos::blank_avi_frames(two_runs, 260, 450);

        engine.setFileName(two_runs);
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        // Each target twice: the second seek goes by what the first found.
        for (const auto& [target, frame] : {std::pair(15.0, 259), std::pair(6.0, 99), std::pair(15.0, 259),
                                            std::pair(17.96, 259), std::pair(6.0, 99), std::pair(18.0, 450)}) {
            SCOPED_TRACE(target);
            EXPECT_EQ(engine.setPositionAbs(target), ZelVideoEngine::ok);
            shows(frame);
        }
        // From the frame shown, steps and playing go on with the frames after the run.
        EXPECT_EQ(engine.setPositionAbs(12.0), ZelVideoEngine::ok);
        shows(259);
        EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
        shows(450);
        EXPECT_EQ(engine.setPositionAbs(4.0), ZelVideoEngine::ok);
        shows(99);
        EXPECT_EQ(engine.start(), ZelVideoEngine::ok);
        clock->advance(5.24);
        EXPECT_TRUE(wait_until([&] { return shown_frame() == 230 % 128; }, 5000)) << shown_frame();
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);

        // An H.264 file whose first 6 s do not decode does not open: the stream's parameters are read from the frames
        // of its first seconds.
        if (name != std::string_view("mpeg4"))
            continue;
        const QString first_run = make("first-run.avi", encoder);
        test_videos::blank_avi_frames(first_run, 0, 150);
        engine.setFileName(first_run);
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        shows(150);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        for (const auto& [target, frame] : {std::pair(3.0, 150), std::pair(8.0, 200), std::pair(0.0, 150)}) {
            SCOPED_TRACE(target);
            EXPECT_EQ(engine.setPositionAbs(target), ZelVideoEngine::ok);
            shows(frame);
        }
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }

    // With B-frames the decoder holds the last picture before the run back until a later one comes, which none does
    // before the try ends: it gives that picture when it is emptied.
    const QString held =
        make("held.avi", {"-c:v", "libx264", "-bf", "2", "-x264-params", "scenecut=0:b-pyramid=none:repeat-headers=1"});
    test_videos::blank_avi_frames(held, 60, 200);
    engine.setFileName(held);
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
    for (const double target : {3.0, 2.36, 4.4, 3.0}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(engine.setPositionAbs(target), ZelVideoEngine::ok);
        shows(59);
    }
    EXPECT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
    shows(200);
    EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
}

// A recording that is still being written grows while it is replayed: the demuxer of a file without its index has
// read up to the end that it had, in the middle of a frame, and seeks beyond it reach the frames written since.
TEST_F(VideoEngine, SeeksInAFileThatGrewSinceItWasOpenedShowTheFramesAddedWithTheirTimes)
{
    engine.setVideoWidget(&output);
    for (const auto& [name, codec] :
         {std::pair("grows.avi", "mpeg4"), std::pair("grows.mkv", "mpeg4"), std::pair("grows.mpg", "mpeg2video")}) {
        const QByteArray whole = test_support::read_file(test_videos::make_grey_video(folder, name, codec));
        SCOPED_TRACE(name);
        const QString path = folder.write(QString("cut-") + name, whole.left(whole.size() * 45 / 100));
        engine.setFileName(path);
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.setPositionAbs(0.2), ZelVideoEngine::ok);
        folder.write(QString("cut-") + name, whole);
        for (const auto& [target, frame] : {std::pair(3.0, 75), std::pair(9.0, 99), std::pair(1.0, 25)}) {
            SCOPED_TRACE(target);
            EXPECT_EQ(engine.setPositionAbs(target), ZelVideoEngine::ok);
            EXPECT_TRUE(wait_until([&] { return shown_frame() == frame; }, 5000)) << shown_frame();
            EXPECT_NEAR(media_time(), frame / 25.0, 1e-9);
        }
        EXPECT_EQ(engine.close(), ZelVideoEngine::ok);
    }
}

} // namespace

// A run of zeros within the data, before a long unwritten tail: a seek beyond the run waits for the read through the
// tail. Closing the file, stopping or opening another meanwhile ends that wait at once instead of waiting for the read.
TEST_F(VideoEngine, LeavingAFileNeverWaitsForTheReadThroughItsTail)
{
    const QByteArray data =
        test_support::read_file(test_videos::make_grey_seconds(folder, "data.mpg", {"-c:v", "mpeg2video"}));
    const qsizetype at = data.indexOf(QByteArray("\0\0\1\xba", 4), data.size() / 2);
    ASSERT_GT(at, 0);
    const QString path = folder.write("run.mpg", data.left(at) + QByteArray(8 << 20, '\0') + data.mid(at));
    {
        // Sparse but for zeros written at its end, so that the hole before them is read: reading it through takes
        // seconds, storing it nothing.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() + (qint64(32) << 30)));
        ASSERT_TRUE(file.seek(file.size()));
        ASSERT_EQ(file.write(QByteArray(4096, '\0')), 4096);
    }
    const QString other = test_videos::make_grey_video(folder, "other.avi", "mpeg4");
    const std::pair<const char*, std::function<int()>> leaves[] = {
        {"close", [&] { return engine.close(); }},
        {"stop", [&] { return engine.stop(); }},
        {"open another",
         [&] {
             engine.setFileName(other);
             return engine.openReplay();
         }},
    };
    const auto running_threads = [] {
        return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const auto holds_open = [](const QString& file) {
        const std::filesystem::path wanted = std::filesystem::canonical(file.toStdString());
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            if (std::filesystem::read_symlink(entry.path(), error) == wanted)
                return true;
        }
        return false;
    };
    engine.setVideoWidget(&output);
    // Threads that the process keeps once it has run any, as a checker's own, are there before as after.
    engine.setFileName(other);
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.close(), ZelVideoEngine::ok);
    const qsizetype threads_before = running_threads();
    for (const auto& [name, leave] : leaves) {
        SCOPED_TRACE(name);
        engine.setFileName(path);
        ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
        ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
        EXPECT_GT(running_threads(), threads_before);
        EXPECT_TRUE(holds_open(path));
        std::thread seeking([&] { engine.setPositionAbs(19.9); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_EQ(leave(), ZelVideoEngine::ok);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(2));
        seeking.join();
        engine.close();
        // Nothing reads the file on: no thread of the replay's is left, and no descriptor of it is open.
        EXPECT_EQ(running_threads(), threads_before);
        EXPECT_FALSE(holds_open(path));
    }
}
