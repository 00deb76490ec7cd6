#include "simrec/video/test_videos.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"
#include "simrec/video/video_sources.h"
#include "support/gui.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

/// A format of its own, with a number in front of its one argument: the lines of each kind are limited as long as
/// the process lives, and a test run again in the same process would find its lines still counted from before.
const char* new_format(const std::string& text)
{
    static std::deque<std::string> formats;
    return formats.emplace_back(std::to_string(formats.size()) + ": " + text + "\n").c_str();
}

/// While it lives, the libraries' lines go to the debug output, and it collects them, from all threads.
class LibraryLines : public testing::Test {
protected:
    LibraryLines()
    {
        prepare_video_libraries();
        // What an earlier test left out is no line of this one.
        flush_video_library_messages();
        QLoggingCategory::setFilterRules("zel.video.libraries.debug=true");
        former_handler_ = qInstallMessageHandler(&record);
    }
    ~LibraryLines() override
    {
        qInstallMessageHandler(former_handler_);
        QLoggingCategory::setFilterRules({});
        const std::scoped_lock lock(mutex_);
        lines_.clear();
    }

    static QStringList lines(const QString& containing = {})
    {
        const std::scoped_lock lock(mutex_);
        return lines_.filter(containing);
    }

    /// How many of the libraries' lines the written ones stand for: each itself and those it says were left out.
    static std::uint64_t told(const QStringList& lines)
    {
        static const QRegularExpression left_out(R"(\((\d+) more like it left out\)$)");
        std::uint64_t total = 0;
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = left_out.match(line);
            total += match.hasMatch() ? match.captured(1).toULongLong() : 1;
        }
        return total;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (qstrcmp(context.category, "zel.video.libraries") != 0)
            return former_handler_(type, context, text);
        EXPECT_EQ(type, QtDebugMsg);
        const std::scoped_lock lock(mutex_);
        lines_.append(text);
    }

    static inline QtMessageHandler former_handler_ = nullptr;
    static inline std::mutex mutex_;
    static inline QStringList lines_;
};

TEST_F(LibraryLines, RepeatsFromManyThreadsBecomeAFewLinesThatCountThemAll)
{
    constexpr int threads = 4;
    constexpr int repeats = 5000;
    const char* damaged = new_format("damaged frame %d");
    std::vector<std::thread> decoders;
    for (int thread = 0; thread < threads; ++thread) {
        decoders.emplace_back([damaged] {
            for (int i = 0; i < repeats; ++i)
                av_log(nullptr, AV_LOG_ERROR, damaged, i);
        });
    }
    for (std::thread& decoder : decoders)
        decoder.join();
    // Three lines, and one more for every period that the flood lasted, each twice as long as the one before.
    EXPECT_GE(lines("damaged frame").size(), 3);
    EXPECT_LE(lines("damaged frame").size(), 8);

    // Another kind comes through at once, while the first is still counted; what is below an error does not.
    av_log(nullptr, AV_LOG_WARNING, new_format("only a %s"), "warning");
    av_log(nullptr, AV_LOG_ERROR, new_format("another %s"), "failure");
    EXPECT_EQ(lines("another failure").size(), 1);
    EXPECT_TRUE(lines("warning").isEmpty());

    flush_video_library_messages();
    EXPECT_EQ(told(lines("damaged frame")), std::uint64_t(threads * repeats));
}

TEST_F(LibraryLines, AreCutAndKeepNoControlCharacters)
{
    const std::string tag = "\x1b[2J" + std::string(3000, 'x');
    av_log(nullptr, AV_LOG_ERROR, new_format("tag %s"), tag.c_str());
    const QStringList written = lines("tag");
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].contains(": tag ?[2Jxxx")) << qUtf8Printable(written[0].left(20));
    EXPECT_LT(written[0].size(), 1000);
}

// Frames that the decoder can make nothing of make it complain of each; the replay passes over them, and the debug
// output gets a few lines that count the rest.
TEST_F(LibraryLines, AReplayOfDamagedFramesWritesAFewLines)
{
    test_support::TempDir folder;
    const QString path = test_videos::make_grey_video(folder, "blank.avi", "mpeg4");
    test_videos::blank_avi_frames(path, 10, 90);
    auto clock = std::make_shared<test_videos::ManualClock>();
    ZelVideoOutput output;
    ZelVideoEngine engine(clock);
    engine.setVideoWidget(&output);
    engine.setFileName(path);
    ASSERT_EQ(engine.openReplay(), ZelVideoEngine::ok);
    ASSERT_EQ(engine.start(), ZelVideoEngine::ok);
    clock->advance(5);
    EXPECT_TRUE(test_support::wait_until([&] {
        QCoreApplication::processEvents();
        return test_videos::grey_frame(output.frame()) == 99;
    }));
    EXPECT_EQ(engine.close(), ZelVideoEngine::ok);

    const QStringList written = lines();
    EXPECT_GE(told(written), 80u) << qUtf8Printable(written.join('\n'));
    EXPECT_LE(written.size(), 10) << qUtf8Printable(written.join('\n'));
}

} // namespace

TEST(VideoSources, CaptureNodesComeInTheOrderOfTheirNumbers)
{
    QStringList names{"/dev/video10",  "/dev/video2", "/dev/video0", "/dev/video1",
                      "/dev/video002", "/dev/videoa", "/dev/video",  "/dev/video11"};
    std::sort(names.begin(), names.end(), device_name_before);
    EXPECT_EQ(names, (QStringList{"/dev/video", "/dev/video0", "/dev/video1", "/dev/video002", "/dev/video2",
                                  "/dev/video10", "/dev/video11", "/dev/videoa"}));
}
