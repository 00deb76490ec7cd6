#include "simrec/video/test_videos.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"

#include <QCoreApplication>
#include <QFile>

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
