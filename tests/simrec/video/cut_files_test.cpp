#include "simrec/video/program_stream_end.h"
#include "simrec/video/replay_pipeline.h"
#include "simrec/video/test_videos.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <random>

using test_videos::FrameChecks;
using test_videos::grey_frame;
using test_videos::Replay;

namespace {

/// Grey frames of 160 × 120, 25 a second for four seconds: frame n has the grey level 2n.
QString make_grey(const test_support::TempDir& folder, const QString& name, const QStringList& options)
{
    const QString path = folder.filePath(name);
    const auto made = test_support::run_program(
        "ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                              "color=c=black:s=160x120:r=25:d=4,format=rgb24,geq=r=2*N:g=2*N:b=2*N"} +
                      options + QStringList{path});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    return path;
}

// A file cut short loses the frames after the cut, and with them the stamps that the frames before would have
// needed: in a program stream the anchor picture at the cut, whose B-frames are gone, and in an MXF file the index
// in its footer, without which no packet has any stamp. Whatever a seek or a step shows, the time reported is that
// frame's own.
TEST(CutFiles, ReportTheTimeOfTheFrameShown)
{
    test_support::TempDir folder;
    const QString mpg =
        make_grey(folder, "grey.mpg", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-f", "mpeg"});
    const QString mxf = make_grey(folder, "grey.mxf", {"-c:v", "mpeg2video", "-q:v", "2", "-pix_fmt", "yuv422p"});
    // Cut, these make the demuxer guess an average frame rate of 24.75 or 25.4 from the part it reads.
    const QString fine_mxf =
        make_grey(folder, "fine.mxf", {"-c:v", "mpeg2video", "-q:v", "1", "-g", "10", "-pix_fmt", "yuv420p"});
    const QString vob =
        make_grey(folder, "grey.vob", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-f", "vob"});
    const QString h264_mxf = make_grey(folder, "h264.mxf", {"-c:v", "libx264", "-g", "12", "-pix_fmt", "yuv420p"});
    int opened = 0;
    for (const QString& whole : {mpg, mxf, fine_mxf, vob, h264_mxf}) {
        const QByteArray content = test_support::read_file(whole);
        for (int percent = 5; percent <= 95; percent += 5) {
            const QString name = QString("cut%1-%2").arg(percent).arg(QFileInfo(whole).fileName());
            SCOPED_TRACE(name.toStdString());
            Replay replay(folder.write(name, content.left(content.size() * percent / 100)));
            if (replay.opened() != ZelReplayPipeline::opened)
                continue;
            ++opened;
            std::vector<std::string> wrong;
            const auto check = [&](const std::string& what, int expected) {
                const int frame = replay.frame();
                if (frame < 0 || std::abs(replay.time() * 25.0 - frame) > 1e-3 || (expected >= 0 && frame != expected))
                    wrong.push_back(what + ": frame " + std::to_string(frame) + " at " + std::to_string(replay.time()) +
                                    " s");
            };
            check("opened", 0);
            replay.pipeline().seek(10.0);
            check("seek to 10 s", -1);
            const int last = replay.frame();
            EXPECT_LE(last, 99);
            replay.pipeline().seek(0.4);
            check("seek to 0.4 s", last >= 10 ? 10 : -1);
            replay.pipeline().step(5);
            check("step by 5", last >= 15 ? 15 : -1);
            // Near the end, where the cut may have taken frames before the last one, too.
            replay.pipeline().seek(last / 25.0 - 0.16);
            check("seek to 4 before the last", -1);
            replay.pipeline().step(3);
            check("step by 3", -1);
            replay.pipeline().step(5);
            check("step past the end", last);
            replay.pipeline().step(-2);
            check("step back by 2", -1);
            replay.pipeline().seek(10.0);
            check("seek to 10 s again", last);
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
    }
    EXPECT_GE(opened, 17);
}

/// The AVI file of MPEG-4 video with B-frames as older writers store it: each anchor picture's chunk also holds the
/// first B-frame after it, and a plane that is not coded, of six bytes, takes that B-frame's place after the others.
/// The movie is written anew, with an index "idx1" and without the index of large files.
QByteArray pack_b_frames(const QByteArray& avi)
{
    const auto word = [&](int at) { return int(qFromLittleEndian<quint32>(avi.constData() + at)); };
    const auto end_of = [&](int at) { return at + 8 + word(at + 4) + (word(at + 4) & 1); };
    QByteArray head;
    QList<QByteArray> video;
    for (int at = 12; at + 12 <= avi.size(); at = end_of(at)) {
        if (avi.mid(at, 4) == "LIST" && avi.mid(at + 8, 4) == "movi") {
            for (int chunk = at + 12; chunk + 8 <= end_of(at);) {
                if (avi.mid(chunk, 4) == "LIST") {
                    chunk += 12;
                    continue;
                }
                if (avi.mid(chunk, 4) == "00dc")
                    video.push_back(avi.mid(chunk + 8, word(chunk + 4)));
                chunk = end_of(chunk);
            }
        } else if (avi.mid(at, 4) != "idx1") {
            head += avi.mid(at, end_of(at) - at);
        }
    }
    head.replace("indx", "JUNK");
    const auto type = [](const QByteArray& plane) {
        const int at = plane.indexOf(QByteArray::fromHex("000001b6"));
        return at >= 0 && at + 4 < plane.size() ? uint8_t(plane[at + 4]) >> 6 : -1;
    };
    constexpr int intra = 0;
    constexpr int bidirectional = 2;
    // DivX's own mark of packed B-frames, which tells the decoder to look for the second plane in a chunk.
    const QByteArray mark = QByteArray::fromHex("000001b2") + "DivX503b1393p";
    const QByteArray not_coded = QByteArray::fromHex("000001b6505f");
    QList<QByteArray> packed;
    for (int i = 0; i < video.size();) {
        QByteArray chunk = video[i];
        if (type(chunk) == intra)
            chunk.insert(chunk.indexOf(QByteArray::fromHex("000001b6")), mark);
        if (type(chunk) != bidirectional && i + 1 < video.size() && type(video[i + 1]) == bidirectional) {
            packed.push_back(chunk + video[i + 1]);
            for (i += 2; i < video.size() && type(video[i]) == bidirectional; ++i)
                packed.push_back(video[i]);
            packed.push_back(not_coded);
        } else {
            packed.push_back(chunk);
            ++i;
        }
    }
    const auto little = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    QByteArray movie = "movi";
    QByteArray index;
    for (const QByteArray& chunk : packed) {
        index += "00dc" + little(type(chunk) == intra ? 0x10 : 0) + little(quint32(movie.size())) +
                 little(quint32(chunk.size()));
        movie += "00dc" + little(quint32(chunk.size())) + chunk + QByteArray(chunk.size() & 1, '\0');
    }
    const QByteArray body =
        "AVI " + head + "LIST" + little(quint32(movie.size())) + movie + "idx1" + little(quint32(index.size())) + index;
    return "RIFF" + little(quint32(body.size())) + body;
}

/// The frames of a whole file, as ffmpeg decodes them, to tell which of them a picture shown is.
class FrameBook {
public:
    FrameBook(const QString& path, QSize size) : size_(size)
    {
        const auto decoded = test_support::run_program(
            "ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        EXPECT_EQ(decoded.exit_code, 0) << decoded.errors.constData();
        frames_ = decoded.output;
    }

    int frames() const { return int(frames_.size() / frame_bytes()); }

    /// The frame that the picture shows, or -1 for none, as for one made up in part.
    int find(const QImage& picture) const
    {
        const QImage image = picture.convertToFormat(QImage::Format_RGB888);
        if (image.size() != size_)
            return -1;
        int best = -1;
        double best_difference = 1e9;
        for (int frame = 0; frame < frames(); ++frame) {
            const auto* pixels = reinterpret_cast<const uint8_t*>(frames_.constData()) + frame * frame_bytes();
            int64_t difference = 0;
            for (int y = 0; y < size_.height(); ++y) {
                const uint8_t* line = image.constScanLine(y);
                for (int x = 0; x < size_.width() * 3; ++x)
                    difference += std::abs(int(line[x]) - int(pixels[y * size_.width() * 3 + x]));
            }
            const double mean = double(difference) / double(frame_bytes());
            if (mean < best_difference) {
                best_difference = mean;
                best = frame;
            }
        }
        return best_difference < 0.5 ? best : -1;
    }

    /// The last frame that ffmpeg decodes from the file at `path` that is one of these whole; -1 for none.
    int last_whole_decoded(const QString& path) const
    {
        const auto decoded = test_support::run_program("ffmpeg", {"-v", "quiet", "-i", path, "-fps_mode", "passthrough",
                                                                  "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        // They come in the order shown.
        int last_whole = -1;
        for (qsizetype at = decoded.output.size() / frame_bytes() * frame_bytes() - frame_bytes();
             at >= 0 && last_whole < 0; at -= frame_bytes()) {
            last_whole = find(QImage(reinterpret_cast<const uchar*>(decoded.output.constData() + at), size_.width(),
                                     size_.height(), size_.width() * 3, QImage::Format_RGB888));
        }
        return last_whole;
    }

private:
    qsizetype frame_bytes() const { return qsizetype(size_.width()) * size_.height() * 3; }

    QSize size_;
    QByteArray frames_;
};

/// Four seconds of a moving test picture of 192 × 108, H.264 in an MPEG transport stream with B-frames.
QString make_moving_transport_stream(const test_support::TempDir& folder)
{
    const QString path = folder.filePath("moving.ts");
    const auto made = test_support::run_program(
        "ffmpeg",
        QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v libx264 -g 12 -pix_fmt yuv420p").split(' ') +
            QStringList{path});
    EXPECT_EQ(made.exit_code, 0) << made.errors.constData();
    return path;
}

/// A replay on a clock of the test's that keeps the picture it showed last.
struct ShowingReplay {
    QImage shown() const
    {
        const std::scoped_lock lock(mutex);
        return picture;
    }

    ZelVideoCounters counters;
    mutable std::mutex mutex;
    QImage picture;
    ZelReplayPipeline pipeline{std::make_shared<test_videos::ManualClock>(), counters,
                               [this](const QImage& image, double) {
                                   const std::scoped_lock lock(mutex);
                                   picture = image;
                               }};
};

// A raw H.264 stream has no stamps: its frames are placed by the order of their pictures, which the scan of the file
// reads. The end of the file cuts a picture, which the decoder makes up in part or leaves out, and with B-frames it may
// take those shown before the last anchor picture; the frames left are each shown under their own time.
TEST(CutFiles, RawH264StreamsShowEachFrameUnderItsOwnTime)
{
    test_support::TempDir folder;
    int opened = 0;
    for (const char* b_frames : {"3", "0"}) {
        const QString whole = folder.filePath(QString("b%1.h264").arg(b_frames));
        const auto made = test_support::run_program(
            "ffmpeg", QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v libx264 -g 25 -bf %1 "
                              "-pix_fmt yuv420p")
                              .arg(b_frames)
                              .split(' ') +
                          QStringList{whole});
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
        const FrameBook book(whole, QSize(192, 108));
        ASSERT_EQ(book.frames(), 100);
        const QByteArray content = test_support::read_file(whole);
        for (int percent = 10; percent <= 90; percent += 10) {
            const QString name = QString("cut%1-b%2.h264").arg(percent).arg(b_frames);
            SCOPED_TRACE(name.toStdString());
            ZelVideoCounters counters;
            std::mutex mutex;
            QImage shown;
            ZelReplayPipeline pipeline(std::make_shared<test_videos::ManualClock>(), counters,
                                       [&](const QImage& image, double) {
                                           const std::scoped_lock lock(mutex);
                                           shown = image;
                                       });
            ASSERT_EQ(pipeline.open(folder.write(name, content.left(content.size() * percent / 100))),
                      ZelReplayPipeline::opened);
            ++opened;
            const auto frame = [&] {
                const std::scoped_lock lock(mutex);
                return book.find(shown);
            };
            std::vector<std::string> wrong;
            // The picture that the end of the file cut is made up in part, or, cut late in it, looks like its own
            // frame: either way it is left out, every time, and the last frame shown is the last whole one.
            const auto check = [&](const std::string& what, int expected) {
                const int found = frame();
                if (found < 0 || std::abs(pipeline.position() * 25.0 - found) > 1e-3 ||
                    (expected >= 0 && found != expected))
                    wrong.push_back(what + ": frame " + std::to_string(found) + " at " +
                                    std::to_string(pipeline.position()) + " s");
            };
            int last = -1;
            check("opened", 0);
            pipeline.seek(10.0);
            last = int(std::lround(pipeline.position() * 25.0));
            check("seek to 10 s", -1);
            EXPECT_GE(last, percent - 12);
            pipeline.seek(2.0);
            check("seek to 2 s", last >= 50 ? 50 : last);
            pipeline.step(3);
            check("step by 3", last >= 53 ? 53 : last);
            pipeline.seek(last / 25.0 - 0.2);
            check("seek to 5 before the last", -1);
            pipeline.step(2);
            check("step by 2", -1);
            pipeline.step(10);
            check("step past the end", last);
            pipeline.step(-1);
            check("step back by 1", -1);
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
    }
    EXPECT_EQ(opened, 18);
}

// A transport stream's demuxer reads no packet of the container that the end cut short, so that the picture whose data
// went on into it comes without a mark of damage. Past the end, the replay shows the last frame that ffmpeg decodes
// whole from the cut file, under that frame's time, as in the other containers.
TEST(CutFiles, ATransportStreamCutInsideAPictureShowsItsLastWholeFrame)
{
    test_support::TempDir folder;
    const QString whole = make_moving_transport_stream(folder);
    const FrameBook book(whole, QSize(192, 108));
    ASSERT_EQ(book.frames(), 100);
    const QByteArray content = test_support::read_file(whole);
    int cut_inside = 0;
    for (int percent = 20; percent <= 95; percent += 5) {
        const qsizetype size = content.size() * percent / 100;
        // Cut between two packets of the container, the file cannot be told from a whole one.
        if (size % 188 == 0)
            continue;
        ++cut_inside;
        const QString path = folder.write(QString("cut%1.ts").arg(percent), content.left(size));
        SCOPED_TRACE(path.toStdString());
        const int last_whole = book.last_whole_decoded(path);
        ASSERT_GE(last_whole, 0);

        ShowingReplay replay;
        ZelReplayPipeline& pipeline = replay.pipeline;
        ASSERT_EQ(pipeline.open(path), ZelReplayPipeline::opened);
        const auto shows_last_whole = [&](const std::string& what) {
            EXPECT_EQ(book.find(replay.shown()), last_whole) << what;
            EXPECT_NEAR(pipeline.position() * 25.0, last_whole, 1e-3) << what;
        };
        pipeline.seek(10.0);
        shows_last_whole("seek past the end");
        pipeline.seek((last_whole - 4) / 25.0);
        pipeline.step(10);
        shows_last_whole("step past the end");
    }
    EXPECT_GE(cut_inside, 12);
}

// A recorder that is still writing leaves its last packet of the container short, as a cut does: what the replay kept
// as it opened the file ends inside that packet, and the picture whose data go on into it is left out, however far the
// file has grown since.
TEST(CutFiles, ATransportStreamKeptAsOpenedEndsAtItsLastWholeFrameWhileItGrows)
{
    test_support::TempDir folder;
    const QString whole = make_moving_transport_stream(folder);
    const FrameBook book(whole, QSize(192, 108));
    const QByteArray content = test_support::read_file(whole);
    // Inside a packet of the video that goes on with a picture, 60 bytes into its payload.
    int tried = 0;
    for (qsizetype packet = content.size() / 188 * 3 / 10; packet + 40 < content.size() / 188 && tried < 3;
         packet += 23) {
        const char* header = content.constData() + packet * 188;
        const bool continues = (header[1] & 0x40) == 0 && ((header[1] & 0x1f) << 8 | uint8_t(header[2])) == 0x100 &&
                               (header[3] & 0x30) == 0x10;
        if (!continues)
            continue;
        ++tried;
        const qsizetype size = packet * 188 + 64;
        SCOPED_TRACE(size);
        const int last_whole = book.last_whole_decoded(folder.write(QString("cut%1.ts").arg(size), content.left(size)));
        ASSERT_GE(last_whole, 0);

        QFile recorded(folder.filePath(QString("recorded%1.ts").arg(size)));
        ASSERT_TRUE(recorded.open(QIODevice::WriteOnly));
        ASSERT_EQ(recorded.write(content.left(size)), size);
        ASSERT_TRUE(recorded.flush());
        ShowingReplay replay;
        ZelReplayPipeline& pipeline = replay.pipeline;
        ASSERT_EQ(pipeline.open(recorded.fileName()), ZelReplayPipeline::opened);
        pipeline.keep_as_opened();
        ASSERT_EQ(recorded.write(content.mid(size, 188 * 40 - 64)), 188 * 40 - 64);
        ASSERT_TRUE(recorded.flush());
        pipeline.seek(10.0);
        EXPECT_EQ(book.find(replay.shown()), last_whole);
        EXPECT_NEAR(pipeline.position() * 25.0, last_whole, 1e-3);
    }
    EXPECT_EQ(tried, 3);
}

// With B-frames that no other picture refers to, a cut leaves gaps among the last frames: a seek into one shows the
// frame before it, as a step backwards does, though that frame is one that a seek passes over on its way elsewhere.
TEST(CutFiles, SeeksIntoTheGapsThatACutLeavesInARawH264StreamShowTheFrameBefore)
{
    test_support::TempDir folder;
    const QString whole =
        make_grey(folder, "whole.h264", {"-c:v", "libx264", "-x264-params", "b-pyramid=none", "-pix_fmt", "yuv420p"});
    const QByteArray content = test_support::read_file(whole);
    int gaps = 0;
    for (int percent = 20; percent <= 90; percent += 10) {
        const QString name = QString("cut%1.h264").arg(percent);
        SCOPED_TRACE(name.toStdString());
        Replay replay(folder.write(name, content.left(content.size() * percent / 100)));
        if (replay.opened() != ZelReplayPipeline::opened)
            continue;
        // The frames that stepping on from the first one shows.
        std::vector<int> frames{replay.frame()};
        for (double before = -1; replay.time() != before;) {
            before = replay.time();
            replay.pipeline().step(1);
            if (replay.time() != before)
                frames.push_back(replay.frame());
        }
        // Backwards, so that each seek decodes from the IDR picture before its target.
        for (int target = frames.back(); target >= 0; --target) {
            replay.pipeline().seek(target / 25.0);
            const int expected = *std::prev(std::ranges::upper_bound(frames, target));
            gaps += expected != target;
            EXPECT_EQ(replay.frame(), expected) << "seek to frame " << target;
            EXPECT_NEAR(replay.time() * 25.0, expected, 1e-3) << "seek to frame " << target;
        }
    }
    EXPECT_GT(gaps, 0);
}

// A raw MPEG-2 stream cut inside a B-frame: the decoder drops that frame without a word, and the anchor picture
// shown after it comes out at the end with no stamp. Placed as though the frame dropped were the last, it would show
// one frame early; where no anchor before it in the same run tells its place, it is left out. Each seek near the end
// shows a frame under its own time, never one after the target.
TEST(CutFiles, ACutRawMpeg2StreamShowsNoFrameEarly)
{
    test_support::TempDir folder;
    const QString whole = make_grey(folder, "whole.m2v", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"});
    const QByteArray content = test_support::read_file(whole);
    for (const int percent : {3, 6, 9, 24, 51, 72, 87}) {
        const QString name = QString("cut%1.m2v").arg(percent);
        SCOPED_TRACE(name.toStdString());
        Replay replay(folder.write(name, content.left(content.size() * percent / 100)));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        replay.pipeline().seek(10.0);
        const int last = replay.frame();
        ASSERT_GE(last, percent - 5);
        std::vector<std::string> wrong;
        for (int target = std::max(0, last - 8); target <= last + 1; ++target) {
            replay.pipeline().seek((target + 0.5) / 25.0);
            const int frame = replay.frame();
            if (frame < 0 || frame > target || std::abs(replay.time() * 25.0 - frame) > 1e-3)
                wrong.push_back("seek to " + std::to_string(target) + ": frame " + std::to_string(frame) + " at " +
                                std::to_string(replay.time()) + " s");
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// The end of a raw MPEG-2 stream cuts its last anchor picture among its slices: the decoder makes up the rows it lacks
// from the picture before, without a word. Left out, it leaves the last whole frame the last shown, under its own time.
TEST(CutFiles, ARawMpeg2AnchorCutAmongItsSlicesIsLeftOut)
{
    test_support::TempDir folder;
    const QString whole = make_grey(folder, "whole.m2v", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"});
    const QByteArray content = test_support::read_file(whole);
    // The anchor pictures, by their picture headers: ten bits of temporal reference, then the type, 1 or 2. Anchor n
    // is frame 3n, shown after the two B-frames decoded after it, which a cut of it takes along.
    std::vector<qsizetype> anchors;
    for (qsizetype at = content.indexOf(QByteArray("\0\0\1\0", 4)); at >= 0 && at + 6 <= content.size();
         at = content.indexOf(QByteArray("\0\0\1\0", 4), at + 4)) {
        if ((uint8_t(content.at(at + 5)) >> 3 & 7) <= 2)
            anchors.push_back(at);
    }
    ASSERT_EQ(anchors.size(), 34u);
    for (const int anchor : {27, 31, 33}) {
        // 120 lines are 8 rows of macroblocks, each slice beginning with a start code that names its row; the cut
        // lies before a slice or inside it. For these grey frames the rows made up look like their own.
        const struct {
            char row;
            int into;
        } cuts[] = {{2, 0}, {2, 5}, {5, 20}, {8, 0}};
        for (const auto& cut : cuts) {
            const qsizetype end =
                content.indexOf(QByteArray("\0\0\1", 3) + QByteArray(1, cut.row), anchors[std::size_t(anchor)]) +
                cut.into;
            const QString name = QString("cut%1.m2v").arg(end);
            SCOPED_TRACE(name.toStdString());
            Replay replay(folder.write(name, content.left(end)));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            // The anchor before is the last whole frame, shown at the end, though a cut one would take its place
            // in the decoder.
            std::vector<std::string> wrong;
            const auto check = [&](const std::string& what, bool last = false) {
                const int frame = replay.frame();
                if (frame < 0 || frame > 3 * anchor - 3 || (last && frame != 3 * anchor - 3) ||
                    !replay.shows_other_than(frame, 25.0).empty())
                    wrong.push_back(what + " " + replay.shows_other_than(-1, 25.0));
            };
            replay.pipeline().seek(10.0);
            check("seek to the end", true);
            replay.pipeline().seek((3 * anchor - 7.5) / 25.0);
            for (int step = 0; step < 6; ++step) {
                replay.pipeline().step(1);
                check("step");
            }
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
    }
}

// An MXF file with B-frames that lost its index with its footer gives its anchor pictures no presentation stamp and
// its B-frames made-up ones, which the demuxer guesses anew from the bit rate on every seek. The frames are known by
// their picture headers alone, H.264 ones by their picture order counts; whole, the file keeps its index and its
// stamps, which for H.264 are the decoding times. A walk of seeks and steps, the same
// for every cut, compares each frame shown with the time reported and, away from the cut, with the time asked for.
TEST(CutFiles, WalkThroughACutMxfFileWithBFrames)
{
    test_support::TempDir folder;
    const QStringList options = {"-c:v", "mpeg2video", "-q:v", "2", "-pix_fmt", "yuv422p", "-g", "12", "-bf", "2"};
    // Each frame differs from the one before, and the encoder begins a closed group at each anchor picture unless
    // told not to; then its groups are open, with P-frames between.
    for (const QString& whole :
         {make_grey(folder, "grey.mxf", options),
          make_grey(folder, "open.mxf", options + QStringList{"-sc_threshold", "1000000000"}),
          make_grey(folder, "h264.mxf", {"-c:v", "libx264", "-g", "12", "-pix_fmt", "yuv420p"})}) {
        const QByteArray content = test_support::read_file(whole);
        for (int percent = 10; percent <= 100; percent += 10) {
            const QString name = QString("cut%1-%2").arg(percent).arg(QFileInfo(whole).fileName());
            SCOPED_TRACE(name.toStdString());
            Replay replay(folder.write(name, content.left(qsizetype(int64_t(content.size()) * percent / 100))));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            std::vector<std::string> wrong;
            const auto check = [&](const std::string& what, int expected) {
                const int frame = replay.frame();
                if (frame < 0 || std::abs(replay.time() * 25.0 - frame) > 1e-3 || (expected >= 0 && frame != expected))
                    wrong.push_back(what + ": frame " + std::to_string(frame) + " at " + std::to_string(replay.time()) +
                                    " s, not " + std::to_string(expected));
            };
            check("opened", 0);
            replay.pipeline().seek(10.0);
            const int last = replay.frame();
            check("seek to 10 s", -1);
            EXPECT_GE(last, percent == 100 ? 99 : percent - 10) << "frames lost";
            // The cut may take the B-frames before the last anchor picture; every frame before those is in the file.
            const auto held = [&](int frame) { return frame >= 0 && frame < last - 2; };
            std::mt19937 random(25);
            for (int i = 0; i < 60; ++i) {
                const int from = replay.frame();
                if (random() % 2 == 0) {
                    const int frame = int(random() % 110);
                    replay.pipeline().seek(frame / 25.0);
                    check("seek to frame " + std::to_string(frame), held(frame) ? frame : -1);
                    if (replay.frame() > std::max(frame, 0))
                        wrong.push_back("seek to frame " + std::to_string(frame) + " shows a later one");
                } else {
                    const int count = int(random() % 21) - 8;
                    replay.pipeline().step(count);
                    check("step by " + std::to_string(count) + " from " + std::to_string(from),
                          held(from + count) ? from + count : -1);
                }
            }
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
    }
}

// A program stream cut anywhere keeps whole packs before the cut, and a seek lands anywhere within one, the last one
// too. Every seek and step of a random walk shows the frame that playing on from the start shows at that place, under
// that frame's own time.
TEST(CutFiles, ProgramStreamsCutAnywhereSeekAndStepToTheirFrames)
{
    test_support::TempDir folder;
    const QStringList groups = {"-g", "12", "-bf", "2", "-f", "mpeg"};
    const QStringList wholes = {
        make_grey(folder, "mpeg2.mpg", QStringList{"-c:v", "mpeg2video", "-q:v", "2"} + groups),
        make_grey(folder, "mpeg1.mpg", QStringList{"-c:v", "mpeg1video", "-q:v", "2"} + groups),
        make_grey(folder, "h264.mpg", QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p"} + groups),
    };
    for (const QString& whole : wholes) {
        const QByteArray content = test_support::read_file(whole);
        for (int percent = 5; percent <= 100; percent += 5) {
            const QString name = QString("cut%1-%2").arg(percent).arg(QFileInfo(whole).fileName());
            SCOPED_TRACE(name.toStdString());
            const QString path = folder.write(name, content.left(content.size() * percent / 100));
            // The frames that the file holds, as playing on from the first one shows them.
            std::vector<int> held;
            {
                Replay replay(path);
                if (replay.opened() != ZelReplayPipeline::opened)
                    continue;
                do {
                    EXPECT_NEAR(replay.time() * 25.0, replay.frame(), 1e-3);
                    EXPECT_TRUE(held.empty() || replay.frame() > held.back()) << replay.frame();
                    held.push_back(replay.frame());
                } while (replay.pipeline().step(1));
            }
            if (held.front() != 0 || !std::is_sorted(held.begin(), held.end()) ||
                (percent == 100 && held.size() != 100u)) {
                ADD_FAILURE() << "played " << held.size() << " frames, from " << held.front() << " to " << held.back();
                continue;
            }
            const auto held_at = [&](int frame) {
                const auto after = std::upper_bound(held.begin(), held.end(), frame);
                return after == held.begin() ? held.front() : *(after - 1);
            };

            Replay replay(path);
            std::mt19937 random(percent);
            std::vector<std::string> wrong;
            for (int operation = 0; operation < 40; ++operation) {
                const int before = replay.frame();
                std::string done;
                int expected = 0;
                // Playing on may leave out a frame near the end whose time it cannot know at that moment, and which a
                // seek or a step shows: one that lies above `low` and up to `high`.
                int low = 0;
                int high = 0;
                // First into the pack before one whose stamps the demuxer gives to the anchor picture that begins
                // in it, while they are those of the frame after.
                if (operation == 0 || random() % 2) {
                    const double time =
                        operation == 0 ? 13 / 25.0
                                       : std::uniform_real_distribution<double>(0.0, held.back() / 25.0 + 0.3)(random);
                    replay.pipeline().seek(time);
                    high = int(std::floor(time * 25.0));
                    low = expected = held_at(high);
                    done = "seek to " + std::to_string(time);
                } else {
                    const int count = std::uniform_int_distribution<int>(-12, 12)(random);
                    replay.pipeline().step(count);
                    if (count >= 0) {
                        const auto after = std::upper_bound(held.begin(), held.end(), before);
                        expected =
                            count == 0 || after == held.end() ? before : *std::min(after + count - 1, held.end() - 1);
                        // Each frame left out between may have been stepped over.
                        const auto to = std::lower_bound(held.begin(), held.end(), expected);
                        low = expected - 1 - (expected - before - 1 - int(to - after));
                        high = expected - 1;
                    } else {
                        high = std::max(0, before + count);
                        low = expected = held_at(high);
                    }
                    done = "step by " + std::to_string(count);
                }
                const int frame = replay.frame();
                if (!(frame == expected || (frame > low && frame <= high)) ||
                    std::abs(replay.time() * 25.0 - frame) > 1e-3)
                    wrong.push_back(done + " from frame " + std::to_string(before) + " showed frame " +
                                    std::to_string(frame) + " at " + std::to_string(replay.time()) + " s, not " +
                                    std::to_string(expected));
            }
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
    }
}

// A damaged header in a cut MXF file: a picture's temporal reference far beyond its group or the same as another's,
// a picture header unreadable, the header of the first group, or a packet. The pictures without a place are left out,
// and the first one held is shown on opening; every other keeps its own time, and the groups after are found where they
// lie.
TEST(CutFiles, DamagedPicturesInACutMxfFile)
{
    test_support::TempDir folder;
    const QByteArray content =
        test_support::read_file(make_grey(folder, "open.mxf",
                                          {"-c:v", "mpeg2video", "-q:v", "2", "-pix_fmt", "yuv422p", "-g", "12", "-bf",
                                           "2", "-sc_threshold", "1000000000"}));
    // The picture headers in decoding order: where each begins, and its coding type.
    std::vector<std::pair<int, int>> pictures;
    for (int at = content.indexOf(QByteArray("\0\0\1\0", 4)); at >= 0 && at + 6 <= content.size();
         at = content.indexOf(QByteArray("\0\0\1\0", 4), at + 4))
        pictures.emplace_back(at, (uint8_t(content[at + 5]) >> 3) & 7);
    ASSERT_GE(pictures.size(), 90u);
    // The first P-frame and the first B-frame from the 40th picture on.
    const auto from = [&](int type) {
        return std::find_if(pictures.begin() + 40, pictures.end(), [&](const auto& p) { return p.second == type; })
            ->first;
    };
    const auto with_reference = [&](int at, int reference) {
        QByteArray damaged = content;
        damaged[at + 4] = char(reference >> 2);
        damaged[at + 5] = char((uint8_t(damaged[at + 5]) & 0x3f) | (reference & 3) << 6);
        return damaged;
    };
    const auto reference_of = [&](int at) { return uint8_t(content[at + 4]) << 2 | uint8_t(content[at + 5]) >> 6; };
    const int p_frame = from(2);
    const int b_frame = from(3);
    QByteArray unreadable = content;
    unreadable[p_frame + 2] = 2;
    // The demuxer passes over a packet whose key it does not know.
    QByteArray lost = content;
    lost[lost.lastIndexOf(QByteArray("\x06\x0e\x2b\x34", 4), b_frame)] = 0;
    QByteArray no_first_group = content;
    no_first_group[no_first_group.indexOf(QByteArray("\0\0\1\xb8", 4)) + 2] = 2;
    // The decoder does not read the temporal reference; without the P-frame, it makes those that refer to it up from
    // the anchor picture before, and only the seeks away from it can be checked.
    const struct {
        const char* what;
        QByteArray damaged;
        bool decodes;
    } cases[] = {
        {"P-frame at 1023", with_reference(p_frame, 1023), true},
        {"P-frame at 30", with_reference(p_frame, 30), true},
        {"B-frame at 1000", with_reference(b_frame, 1000), true},
        {"B-frame as the one before", with_reference(b_frame, reference_of(b_frame) - 1), true},
        {"P-frame as the anchor before", with_reference(p_frame, reference_of(p_frame) - 3), true},
        {"P-frame unreadable", unreadable, false},
        {"first group header unreadable", no_first_group, true},
        {"B-frame lost", lost, true},
    };
    for (const auto& [what, damaged, decodes] : cases) {
        SCOPED_TRACE(what);
        Replay replay(folder.write("damaged.mxf", damaged.left(damaged.size() * 9 / 10)));
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<std::string> wrong;
        const auto check = [&](const std::string& step) {
            if (decodes && replay.frame() != std::lround(replay.time() * 25.0))
                wrong.push_back(step + ": frame " + std::to_string(replay.frame()) + " at " +
                                std::to_string(replay.time()) + " s");
        };
        check("opened");
        for (int i = 0; i < 90; ++i) {
            replay.pipeline().step(1);
            check("step " + std::to_string(i));
        }
        EXPECT_GE(replay.frame(), 80);
        for (const int frame : {70, 20, 60}) {
            replay.pipeline().seek(frame / 25.0);
            EXPECT_EQ(replay.frame(), frame);
            check("seek to " + std::to_string(frame));
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

/// The program stream without the padding, end code and empty pack headers after its last packet of video, as writers
/// that add none leave it.
QByteArray without_trailing_padding(const QByteArray& stream)
{
    const auto byte = [&](qsizetype at) { return at < stream.size() ? uint8_t(stream.at(at)) : 0u; };
    qsizetype end = stream.size();
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        if (byte(at) != 0 || byte(at + 1) != 0 || byte(at + 2) != 1) {
            ++at;
            continue;
        }
        const uint8_t code = byte(at + 3);
        qsizetype length = 0;
        if (code == 0xba)
            length = byte(at + 4) >> 6 == 1 ? 14 + (byte(at + 13) & 7) : 12;
        else if (code == 0xb9)
            length = 4;
        else
            length = 6 + (byte(at + 4) << 8 | byte(at + 5));
        const bool media = code != 0xba && code != 0xb9 && code != 0xbe;
        if (media)
            end = stream.size();
        else if (end == stream.size())
            end = at;
        at += length;
    }
    return stream.left(end);
}

// Writers that end a program stream right after its last packet, without padding or an end code, leave no sign of a
// whole file at its end: every frame plays, and a seek finds each one.
TEST(CutFiles, ProgramStreamsWithoutTrailingPaddingPlayEveryFrame)
{
    test_support::TempDir folder;
    const QStringList groups = {"-g", "12", "-bf", "2", "-f", "mpeg"};
    const std::vector<std::pair<QString, double>> wholes = {
        {make_grey(folder, "mpeg1.mpg", QStringList{"-c:v", "mpeg1video", "-q:v", "2"} + groups), 25.0},
        {make_grey(folder, "mpeg2.mpg", QStringList{"-c:v", "mpeg2video", "-q:v", "2"} + groups), 25.0},
        {make_grey(folder, "h264.mpg", QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p"} + groups), 25.0},
        {folder.filePath("ntsc.mpg"), 30000 / 1001.0},
    };
    const auto made = test_support::run_program(
        "ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                              "color=c=black:s=160x120:r=30000/1001:d=4,format=rgb24,geq=r=2*N:g=2*N:b=2*N", "-c:v",
                              "mpeg1video", "-q:v", "2"} +
                      groups + QStringList{wholes.back().first});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    for (const auto& [whole, rate] : wholes) {
        SCOPED_TRACE(whole.toStdString());
        const QByteArray content = test_support::read_file(whole);
        const QByteArray stripped = without_trailing_padding(content);
        ASSERT_LT(stripped.size(), content.size());
        const QString path = folder.write("stripped-" + QFileInfo(whole).fileName(), stripped);
        const int frames = test_videos::probe(path).section(',', 1, 1).toInt();
        ASSERT_GE(frames, 100);
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        std::vector<int> seeks;
        for (int frame = frames - 1; frame >= 0; frame -= 3)
            seeks.push_back(frame);
        FrameChecks checks(replay, rate);
        checks.play_then_seek(frames, seeks);
        EXPECT_EQ(checks.report(), "");
    }
}

// Frames larger than a packet of the container run on through several, and a program stream cut between two of its
// packets ends inside the frame whose data go on to its last byte, or, with sound, often inside the last frame before
// the sound's packets that end it. That frame, which the decoder would make up in part from the one before, is left
// out; every frame shown is the one of its time.
TEST(CutFiles, ProgramStreamCutBetweenPacketsInsideAFrame)
{
    test_support::TempDir folder;
    // Grey level 20 + 2n under a fine pattern that averages out and that takes several packets a frame.
    const QString level = R"(20+2*N+if(mod(X+Y+N\,2)\,6\,-6)+if(mod(floor(X/3)+floor(Y/5)\,3)\,2\,-4))";
    const QString source = QString("color=c=black:s=320x240:r=25:d=2,format=rgb24,geq=r=%1:g=%1:b=%1").arg(level);
    constexpr int pack = 2048;
    const QByteArray sound_packet("\0\0\1\xc0", 4);
    for (const auto& [b_frames, sound] : {std::pair{"0", false}, {"2", false}, {"0", true}}) {
        const QString whole = folder.filePath(QString("busy%1%2.mpg").arg(b_frames, sound ? "-sound" : ""));
        QStringList options = {"-v", "error", "-y", "-f", "lavfi", "-i", source};
        if (sound)
            options += {"-f", "lavfi", "-i", "sine=d=2", "-c:a", "mp2"};
        options += {"-c:v",   "mpeg2video", "-q:v",    "2",  "-g",   "12", "-bf",
                    b_frames, "-pix_fmt",   "yuv420p", "-f", "mpeg", whole};
        const auto made = test_support::run_program("ffmpeg", options);
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
        const QByteArray content = test_support::read_file(whole);
        ASSERT_GT(content.size(), 50 * 4 * pack);
        // Every tenth of the file, or with sound the first place after that where a packet of sound ends the file.
        std::vector<qsizetype> cuts;
        for (int percent = 10; percent <= 90; percent += 10) {
            qsizetype at = content.size() * percent / 100 / pack * pack;
            while (sound && at < content.size() && content.mid(at - pack, 32).indexOf(sound_packet) < 0)
                at += pack;
            cuts.push_back(at);
        }
        std::vector<std::string> wrong;
        for (const qsizetype cut : cuts) {
            const QString name = QString("cut%1-%2").arg(cut).arg(QFileInfo(whole).fileName());
            Replay replay(folder.write(name, content.left(cut)));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened) << name.toStdString();
            const auto check = [&](const std::string& done, int expected) {
                const int frame = replay.frame() - 10;
                if (frame != std::lround(replay.time() * 25.0) || (expected >= 0 && frame != expected))
                    wrong.push_back(name.toStdString() + ": " + done + " showed frame " + std::to_string(frame) +
                                    " at " + std::to_string(replay.time()) + " s");
            };
            std::vector<int> held;
            do {
                check("playing", -1);
                held.push_back(replay.frame() - 10);
            } while (replay.pipeline().step(1));
            // A seek to a frame left out shows the one before it that the file holds.
            for (int frame = held.back(); frame >= std::max(0, held.back() - 4); --frame) {
                replay.pipeline().seek((frame + 0.5) / 25.0);
                check("seek to " + std::to_string(frame), *(std::upper_bound(held.begin(), held.end(), frame) - 1));
            }
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// Small frames share a packet, and packets of sound follow them: a file cut inside the sound, or inside the packet
// of video, ends before the rest of the last frame that it holds data of. Every frame shown is the one of its time.
TEST(CutFiles, ProgramStreamCutWhereSmallFramesShareAPacketBeforeSound)
{
    test_support::TempDir folder;
    const QString level = R"(20+2*N+if(mod(X+Y+N\,2)\,6\,-6)+if(mod(floor(X/3)+floor(Y/5)\,3)\,2\,-4))";
    const QString source = QString("color=c=black:s=96x64:r=25:d=2,format=rgb24,geq=r=%1:g=%1:b=%1").arg(level);
    const std::vector<std::pair<QString, QStringList>> codecs = {
        {"mpeg2.mpg", {"-c:v", "mpeg2video", "-q:v", "2", "-bf", "2"}},
        {"h264.mpg", {"-c:v", "libx264", "-crf", "8", "-bf", "0"}},
    };
    for (const auto& [name, codec] : codecs) {
        const QString whole = folder.filePath(name);
        const auto made = test_support::run_program(
            "ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source, "-f", "lavfi", "-i", "sine=d=2",
                                  "-c:a", "mp2"} +
                          codec + QStringList{"-g", "12", "-pix_fmt", "yuv420p", "-f", "mpeg", whole});
        ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
        // The picture of each frame as the whole file shows it: the encoder's losses move the grey a little.
        std::vector<int> pictures;
        {
            Replay replay(whole);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            do
                pictures.push_back(replay.frame());
            while (replay.pipeline().step(1));
        }
        ASSERT_EQ(pictures.size(), 50u);
        const auto picture_at = [&](double time) {
            const long frame = std::lround(time * 25.0);
            return frame >= 0 && frame < long(pictures.size()) ? pictures[std::size_t(frame)] : -1;
        };
        const QByteArray content = test_support::read_file(whole);
        std::vector<std::string> wrong;
        for (qsizetype cut = 3001; cut < content.size(); cut += 1993) {
            Replay replay(folder.write("cut-" + name, content.left(cut)));
            if (replay.opened() != ZelReplayPipeline::opened)
                continue;
            const auto check = [&](const std::string& done) {
                if (replay.frame() != picture_at(replay.time()))
                    wrong.push_back(name.toStdString() + " cut at " + std::to_string(cut) + ": " + done +
                                    " showed the picture " + std::to_string(replay.frame()) + " at " +
                                    std::to_string(replay.time()) + " s");
            };
            int played = 0;
            do
                check("playing");
            while (replay.pipeline().step(1) && ++played < 100);
            const int last = std::lround(replay.time() * 25.0);
            for (int frame = last; frame >= std::max(0, last - 3); --frame) {
                replay.pipeline().seek((frame + 0.5) / 25.0);
                check("seek to " + std::to_string(frame));
            }
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

// A writer puts the last of its video in a packet that padding follows within the pack, and the rest of its sound,
// often a second of it, after that: a file cut there holds every frame whole and plays them all.
TEST(CutFiles, ProgramStreamCutAfterItsVideoPlaysEveryFrame)
{
    test_support::TempDir folder;
    const QStringList sound = {"-f", "lavfi", "-i", "sine=d=4"};
    const std::vector<std::pair<QString, QStringList>> files = {
        {"mpeg1.mpg", {"-c:v", "mpeg1video", "-q:v", "2", "-f", "mpeg"}},
        {"mpeg2.mpg", sound + QStringList{"-c:v", "mpeg2video", "-q:v", "2", "-bf", "2", "-c:a", "mp2", "-f", "mpeg"}},
        {"mpeg2.vob", sound + QStringList{"-c:v", "mpeg2video", "-q:v", "2", "-bf", "2", "-c:a", "ac3", "-f", "vob"}},
        {"h264.mpg", sound + QStringList{"-c:v", "libx264", "-c:a", "mp2", "-f", "mpeg"}},
    };
    for (const auto& [name, options] : files) {
        const QString whole = make_grey(folder, name, options + QStringList{"-g", "12", "-pix_fmt", "yuv420p"});
        const QByteArray content = test_support::read_file(whole);
        const auto bytes =
            std::span(reinterpret_cast<const uint8_t*>(content.constData()), std::size_t(content.size()));
        // The muxer numbers H.264 apart from MPEG video.
        const auto probed =
            test_support::run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=id",
                                                  "-of", "csv=p=0", whole});
        const int video = QString::fromUtf8(probed.output).section(',', 0, 0).toInt(nullptr, 16) & 0xff;
        const auto end = ZelProgramStreamEnd::read(bytes, 0, video);
        ASSERT_TRUE(end && end->data_padded && end->data_end < content.size()) << qUtf8Printable(name);
        // Inside the padding's start code, inside its header, inside the padding or the sound, and one byte before
        // the end.
        const int64_t size = content.size();
        for (const int64_t cut :
             {end->data_end + 1, end->data_end + 3, end->data_end + 5, (end->data_end + size) / 2, size - 1}) {
            SCOPED_TRACE(name.toStdString() + " cut at " + std::to_string(cut));
            Replay replay(folder.write("cut-" + name, content.left(qsizetype(cut))));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            std::vector<int> shown;
            do
                shown.push_back(replay.frame());
            while (replay.pipeline().step(1) && shown.size() < 120);
            std::vector<int> all(100);
            std::iota(all.begin(), all.end(), 0);
            EXPECT_EQ(shown, all);
        }
    }
}

// ASF gives the packets of H.264 with B-frames decoding stamps alone, none a presentation stamp; the file is whole
// and has its index, so it is no file without stamps: it opens, and a seek back lands on its frame at once.
TEST(CutFiles, WholeFileWithDecodingStampsAloneIsSeekable)
{
    test_support::TempDir folder;
    Replay replay(make_grey(folder, "grey.asf", {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p"}));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    EXPECT_EQ(replay.frame(), 0);
    for (const auto& [seconds, expected] : {std::pair{3.0, 75}, {1.2, 30}, {2.6, 65}}) {
        ASSERT_TRUE(replay.pipeline().seek(seconds));
        EXPECT_EQ(replay.frame(), expected) << seconds;
        EXPECT_NEAR(replay.time(), expected / 25.0, 1e-6) << seconds;
    }
}

/// The program stream with every stamp of its packets' headers mirrored below `mirror` (in 90 kHz ticks): they run
/// backwards, from far on down to near the mirror's distance.
QByteArray with_stamps_backwards(QByteArray stream, int64_t mirror)
{
    const auto byte = [&](qsizetype at) { return at < stream.size() ? uint8_t(stream.at(at)) : 0u; };
    const auto mirror_stamp = [&](qsizetype at) {
        if (at + 5 > stream.size())
            return;
        const int64_t stamp = int64_t(byte(at) >> 1 & 7) << 30 | int64_t(byte(at + 1)) << 22 |
                              int64_t(byte(at + 2) >> 1) << 15 | int64_t(byte(at + 3)) << 7 | byte(at + 4) >> 1;
        const int64_t value = mirror - stamp;
        stream[int(at)] = char((byte(at) & 0xf0) | (value >> 29 & 0x0e) | 1);
        stream[int(at + 1)] = char(value >> 22);
        stream[int(at + 2)] = char((value >> 14 & 0xfe) | 1);
        stream[int(at + 3)] = char(value >> 7);
        stream[int(at + 4)] = char((value << 1 & 0xfe) | 1);
    };
    for (qsizetype at = 0; at + 6 <= stream.size();) {
        const uint8_t code = byte(at + 3);
        qsizetype length = 6 + (byte(at + 4) << 8 | byte(at + 5));
        if (code == 0xba) {
            length = byte(at + 4) >> 6 == 1 ? 14 + (byte(at + 13) & 7) : 12;
        } else if (code == 0xb9) {
            length = 4;
        } else if (code == 0xbd || (code >= 0xc0 && code <= 0xef)) {
            if ((byte(at + 6) & 0xc0) == 0x80) {
                const uint8_t flags = byte(at + 7) >> 6;
                if (flags & 2)
                    mirror_stamp(at + 9);
                if (flags == 3)
                    mirror_stamp(at + 14);
            } else {
                qsizetype header = at + 6;
                while (byte(header) == 0xff)
                    ++header;
                if ((byte(header) & 0xc0) == 0x40)
                    header += 2;
                if (byte(header) >> 4 >= 2)
                    mirror_stamp(header);
                if (byte(header) >> 4 == 3)
                    mirror_stamp(header + 5);
            }
        }
        at += length;
    }
    return stream;
}

} // namespace

// The stamps of a program stream that run backwards place no frame: it plays
// from its first frame at time 0, each frame a frame's duration after the one
// before, and a seek finds each one.
TEST(CutFiles, ProgramStreamWhoseStampsRunBackwardsPlaysFromItsFirstFrame)
{
    test_support::TempDir folder;
    const QStringList groups = {"-g", "12", "-f", "mpeg"};
    const QStringList wholes = {
        make_grey(folder, "mpeg2.mpg", QStringList{"-c:v", "mpeg2video", "-q:v", "2", "-bf", "2"} + groups),
        make_grey(folder, "mpeg1.mpg", QStringList{"-c:v", "mpeg1video", "-q:v", "2", "-bf", "0"} + groups),
        make_grey(folder, "h264.mpg", QStringList{"-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p"} + groups),
    };
    for (const QString& whole : wholes) {
        SCOPED_TRACE(whole.toStdString());
        const QString path = folder.write("backwards-" + QFileInfo(whole).fileName(),
                                          with_stamps_backwards(test_support::read_file(whole), 100 * 90000));
        Replay replay(path);
        ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
        FrameChecks checks(replay, 25.0);
        checks.play_then_seek(100, {37, 99, 12, 60, 0, 98});
        EXPECT_TRUE(replay.pipeline().step(-3));
        checks.check("step back", 95);
        EXPECT_EQ(checks.report(), "");
    }
}

namespace {

// B-frames that no picture refers to are passed over on the way to a seek's target; where the target lies past the end
// of a cut H.264 MXF file, the last picture placed may be one, and it is the frame a seek past the end shows, the one
// that playing on from the start ends with.
TEST(CutFiles, SeekPastTheEndOfACutH264MxfFileShowsItsLastFrame)
{
    test_support::TempDir folder;
    const QString whole =
        make_grey(folder, "h264.mxf", {"-c:v", "libx264", "-x264-params", "b-pyramid=none", "-pix_fmt", "yuv420p"});
    const QByteArray content = test_support::read_file(whole);
    for (int percent = 10; percent < 100; percent += 10) {
        const QString name = QString("cut%1-h264.mxf").arg(percent);
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.write(name, content.left(content.size() * percent / 100));
        int last = -1;
        {
            Replay replay(path);
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            do
                last = replay.frame();
            while (replay.pipeline().step(1));
        }
        Replay replay(path);
        replay.pipeline().seek(100.0);
        EXPECT_EQ(replay.frame(), last);
        EXPECT_NEAR(replay.time() * 25.0, last, 1e-3);
    }
}

} // namespace

namespace {

// Steps through a copy out of a longer 25 fps recording from its first frame to its last, each frame under its own
// time counted from the copy's start, and gives the recording's frame that the copy begins with: its grey level tells.
int frames_from_the_copys_start(Replay& replay, int least_offset)
{
    const int offset = replay.frame();
    EXPECT_GE(offset, least_offset);
    int frames = 0;
    do {
        EXPECT_NEAR(replay.time() * 25.0 + offset, replay.frame(), 1e-3);
        EXPECT_NEAR(replay.time() * 25.0, frames, 1e-3);
        ++frames;
    } while (replay.pipeline().step(1));
    EXPECT_GE(frames, 40);
    return offset;
}

// An H.264 MXF file copied out of a longer recording from a key frame of an open group holds no IDR picture, and cut
// short it has no stamps: its pictures are placed from that key frame on, each under its own time.
TEST(CutFiles, ACutH264MxfFileThatBeginsWithinAnOpenGroupPlaysEachFrameOnce)
{
    test_support::TempDir folder;
    // Written as a raw stream, the parameter sets come again before each key frame, as the MXF muxer needs them.
    const QString raw = make_grey(folder, "open.h264",
                                  {"-c:v", "libx264", "-g", "25", "-x264-params", "open-gop=1", "-pix_fmt", "yuv420p"});
    const QString whole = folder.filePath("open.mp4");
    const QString copy = folder.filePath("copy.mxf");
    for (const QStringList& arguments :
         {QStringList{"-r", "25", "-i", raw, "-c", "copy", whole},
          QStringList{"-ss", "1.0", "-i", whole, "-c", "copy", "-bsf:v", "h264_mp4toannexb", copy}}) {
        const auto copied = test_support::run_program("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
        ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
    }
    const QByteArray content = test_support::read_file(copy);
    Replay replay(folder.write("cut.mxf", content.left(content.size() * 7 / 10)));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    const int offset = frames_from_the_copys_start(replay, 20);
    replay.pipeline().seek(0.4);
    EXPECT_EQ(replay.frame(), offset + 10);
    EXPECT_NEAR(replay.time(), 0.4, 1e-3);
}

// An HEVC transport stream copied out of a longer recording from a key frame of an open group begins with the pictures
// that lead that key frame, shown before it, of a group that the copy lacks: the decoder leaves them out, and the
// frames count from the key frame, each under its own time.
TEST(CutFiles, AnHevcTransportStreamCopiedFromAKeyFrameOfAnOpenGroupKeepsItsFramesTimes)
{
    test_support::TempDir folder;
    const QString whole = test_videos::make_grey_video(folder, "whole.ts", "libx265",
                                                       {"-g", "25", "-x265-params", "log-level=none"}, "96x64");
    const QString copy = folder.filePath("copy.ts");
    const auto copied =
        test_support::run_program("ffmpeg", {"-v", "error", "-y", "-ss", "1.3", "-i", whole, "-c", "copy", copy});
    ASSERT_EQ(copied.exit_code, 0) << copied.errors.constData();
    Replay replay(copy);
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    const int offset = frames_from_the_copys_start(replay, 25);
    replay.pipeline().seek(0.5);
    EXPECT_EQ(replay.frame(), offset + 12);
    EXPECT_NEAR(replay.time(), 0.48, 1e-3);
}

// A recording that joined a running HEVC broadcast begins within a group: the pictures before its first key frame, and
// the RASL pictures that lead a CRA key frame, refer to pictures that the file lacks. None of them is shown: the first
// frame is the key frame's, and every frame after it keeps the time its stamp gives, as for H.264, whether the
// recording began between packets or inside one.
TEST(CutFiles, AnHevcTransportStreamJoinedLateShowsNoFrameBeforeItsFirstKeyFrame)
{
    test_support::TempDir folder;
    for (const QString gop : {"open-gop=1", "open-gop=0"}) {
        const QString whole = test_videos::make_grey_video(
            folder, "whole.ts", "libx265", {"-g", "25", "-x265-params", "log-level=none:" + gop}, "96x64");
        const QByteArray content = test_support::read_file(whole);
        const qsizetype cut = content.size() * 31 / 100 / 188 * 188;
        // Where the video's packets begin, the first after the tables of the programs, and which hold key frames.
        const QStringList packets =
            QString::fromUtf8(
                test_support::run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                      "packet=pos,flags", "-of", "csv=p=0", whole})
                    .output)
                .split('\n', Qt::SkipEmptyParts);
        const auto position = [&](int packet) { return packets.value(packet).section(',', 0, 0).toLongLong(); };
        int key = 1;
        while (key < packets.size() && !(packets[key].section(',', 1, 1).contains('K') && position(key) > cut))
            ++key;
        ASSERT_LT(key, packets.size());
        const struct {
            const char* name;
            QByteArray joined;
        } joins[] = {
            {"between packets", content.mid(cut)},
            {"inside a packet", content.mid(cut + 57)},
            // Begun right before a key frame: a search by stamps for the key frame's own time lands after it.
            {"with the picture decoded before the key frame",
             content.left(position(0)) + content.mid(position(key - 1))},
        };
        for (const auto& join : joins) {
            SCOPED_TRACE(gop.toStdString() + ", " + join.name);
            Replay replay(folder.write("joined.ts", join.joined));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            ASSERT_EQ(replay.frame(), 50);
            const double key_time = replay.time();
            replay.pipeline().seek(key_time + 0.02);
            ASSERT_EQ(replay.frame(), 50);
            std::vector<std::string> wrong;
            for (int frame = 51; frame < 100; ++frame) {
                ASSERT_TRUE(replay.pipeline().step(1));
                if (replay.frame() != frame || std::abs(replay.time() - key_time - (frame - 50) / 25.0) > 1e-3)
                    wrong.push_back("frame " + std::to_string(replay.frame()) + " at " + std::to_string(replay.time()) +
                                    " s, not " + std::to_string(frame));
            }
            replay.pipeline().seek(0.0);
            EXPECT_EQ(replay.frame(), 50);
            replay.pipeline().seek(key_time + 0.5);
            EXPECT_EQ(replay.frame(), 62);
            EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
        }
    }
}

// An HEVC encoder that refreshes its pictures gradually sends no random-access picture after its first: a recording
// that joined such a broadcast late still opens, and after a while shows the frames that the refresh mends.
TEST(CutFiles, AnHevcTransportStreamJoinedLateWithoutRandomAccessPicturesStillOpens)
{
    test_support::TempDir folder;
    const QString whole = folder.filePath("whole.ts");
    const auto made = test_support::run_program(
        "ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         "color=c=black:s=96x64:r=25:d=24,format=rgb24,geq=r=2*mod(N\\,128):g=2*mod(N\\,128):b=2*mod(N\\,128)",
         "-pix_fmt", "yuv420p", "-c:v", "libx265", "-crf", "8", "-x265-params",
         "log-level=none:intra-refresh=1:keyint=25", whole});
    ASSERT_EQ(made.exit_code, 0) << made.errors.constData();
    const QByteArray content = test_support::read_file(whole);
    Replay replay(folder.write("joined.ts", content.mid(content.size() / 10 / 188 * 188)));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(replay.pipeline().step(1));
    const int mended = replay.frame();
    const double time = replay.time();
    ASSERT_TRUE(replay.pipeline().step(10));
    EXPECT_EQ(replay.frame(), (mended + 10) % 128);
    EXPECT_NEAR(replay.time(), time + 0.4, 1e-3);
}

} // namespace

// Small H.264 pictures with B-frames, several to a packet of the program stream: only the first that begins in a
// packet carries its stamps, and the others are placed by their picture order from it. Whole or cut anywhere, every
// frame shows under its own time, the last ones of a cut file too.
TEST(CutFiles, SmallH264PicturesWithBFramesInAProgramStreamKeepTheirTimes)
{
    test_support::TempDir folder;
    const QStringList b_pyramid = {"-c:v", "libx264",     "-g", "25",           "-bf",
                                   "3",    "-b_strategy", "0",  "-x264-params", "b-pyramid=normal"};
    struct Made {
        QString name;
        QString size;
        bool sound = false;
        /// Where not groups of 25 with B-frames that others refer to; the encoder's defaults make one group of the
        /// whole file.
        QStringList encoder = {};
    };
    const std::vector<Made> files = {{"small.mpg", "96x64"},
                                     {"sound.mpg", "96x64", true},
                                     {"qvga.mpg", "320x240"},
                                     {"qvga-sound.mpg", "320x240", true},
                                     {"one-group.mpg", "96x64", true, {"-c:v", "libx264"}}};
    for (const Made& made : files) {
        const QString whole = folder.filePath(made.name);
        const QString source = QString("color=c=black:s=%1:r=25:d=4,format=rgb24,geq=r=2*N:g=2*N:b=2*N").arg(made.size);
        const QStringList sound = {"-f", "lavfi", "-i", "sine=d=4", "-c:a", "mp2", "-b:a", "64k"};
        const QStringList arguments = QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source} +
                                      (made.sound ? sound : QStringList{}) +
                                      (made.encoder.isEmpty() ? b_pyramid : made.encoder) +
                                      QStringList{"-pix_fmt", "yuv420p", "-f", "mpeg", whole};
        const auto encoded = test_support::run_program("ffmpeg", arguments);
        ASSERT_EQ(encoded.exit_code, 0) << encoded.errors.constData();
        const QByteArray content = test_support::read_file(whole);
        std::vector<std::string> wrong;
        for (qsizetype cut = 997; cut < content.size() + 997; cut += 997) {
            const qsizetype size = std::min<qsizetype>(cut, content.size());
            Replay replay(folder.write("cut-" + made.name, content.left(size)));
            if (replay.opened() != ZelReplayPipeline::opened)
                continue;
            const std::string where = made.name.toStdString() + " of " + std::to_string(size) + " bytes: ";
            std::vector<int> held;
            int played = 0;
            int last = -1;
            do {
                held.push_back(replay.frame());
                if (replay.frame() != std::lround(replay.time() * 25.0) || replay.frame() <= last)
                    wrong.push_back(where + "playing showed frame " + std::to_string(replay.frame()) + " at " +
                                    std::to_string(replay.time()) + " s after frame " + std::to_string(last));
                last = replay.frame();
            } while (replay.pipeline().step(1) && ++played < 120);
            if (size == content.size() && last != 99)
                wrong.push_back(where + "played up to frame " + std::to_string(last));
            for (int frame = last; frame >= std::max(0, last - 4); --frame) {
                replay.pipeline().seek((frame + 0.5) / 25.0);
                const auto after = std::upper_bound(held.begin(), held.end(), frame);
                const int expected = after == held.begin() ? held.front() : *(after - 1);
                if (replay.frame() != expected || std::abs(replay.time() * 25.0 - expected) > 1e-3)
                    wrong.push_back(where + "a seek to frame " + std::to_string(frame) + " showed frame " +
                                    std::to_string(replay.frame()) + " at " + std::to_string(replay.time()) + " s");
            }
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    }
}

namespace {

/// Reads the bits of a unit's payload from its first byte after the header, over no emulation prevention byte.
class HeaderBits {
public:
    HeaderBits(const QByteArray& data, qsizetype from) : data_(data), bit_(from * 8) {}

    int bit()
    {
        const int value = (uint8_t(data_.at(bit_ / 8)) >> (7 - bit_ % 8)) & 1;
        ++bit_;
        return value;
    }
    uint32_t bits(int count)
    {
        uint32_t value = 0;
        while (count-- > 0)
            value = value << 1 | uint32_t(bit());
        return value;
    }
    uint32_t ue()
    {
        int zeros = 0;
        while (bit() == 0)
            ++zeros;
        return (1u << zeros) - 1 + bits(zeros);
    }
    qsizetype position() const { return bit_; }

private:
    const QByteArray& data_;
    qsizetype bit_;
};

} // namespace

// A picture of fields among frames, as an encoder that codes each picture as frame or field pair writes: the
// pictures from it on are counted on from the last one placed rather than placed, and a seek backwards shows the
// frames that a straight play shows, at the same times.
TEST(CutFiles, ACutH264MxfFileWithAPictureOfFieldsSeeksToTheFramesOfAStraightPlay)
{
    test_support::TempDir folder;
    const QString whole = make_grey(folder, "interlaced.mxf",
                                    {"-c:v", "libx264", "-flags", "+ildct+ilme", "-g", "12", "-bf", "2", "-x264-params",
                                     "b-pyramid=none", "-pix_fmt", "yuv420p"});
    QByteArray content = test_support::read_file(whole);
    // The sequence's frame numbers, then the first picture that no other refers to from the 40th slice on: its slice
    // becomes the top field of a pair whose other field is missing.
    const qsizetype sequence = content.indexOf(QByteArray("\0\0\1\x67", 4));
    ASSERT_GE(sequence, 0);
    HeaderBits set(content, sequence + 4);
    const uint32_t profile = set.bits(8);
    set.bits(16);
    set.ue();
    ASSERT_GE(profile, 100u);
    ASSERT_EQ(set.ue(), 1u); // 4:2:0
    set.ue();
    set.ue();
    set.bits(1);
    ASSERT_EQ(set.bits(1), 0u); // no scaling matrices
    const int frame_num_bits = int(set.ue()) + 4;
    qsizetype slice = -1;
    int slices = 0;
    for (qsizetype at = content.indexOf(QByteArray("\0\0\1", 3)); at >= 0;
         at = content.indexOf(QByteArray("\0\0\1", 3), at + 3)) {
        const uint8_t header = uint8_t(content.at(at + 3));
        if ((header & 0x1f) == 1 && ++slices > 40 && (header >> 5) == 0) {
            slice = at + 4;
            break;
        }
    }
    ASSERT_GT(slice, 0);
    HeaderBits header(content, slice);
    header.ue();
    header.ue();
    header.ue();
    header.bits(frame_num_bits);
    const qsizetype field_flag = header.position();
    ASSERT_EQ(header.bit(), 0);
    content[int(field_flag / 8)] = char(uint8_t(content.at(field_flag / 8)) | (0x80 >> (field_flag % 8)));
    Replay replay(folder.write("fields.mxf", content.left(content.size() * 9 / 10)));
    ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
    std::map<int, int> played; ///< the frame shown at each place, stepping from the first
    for (int step = 0; step < 100; ++step) {
        played[int(std::lround(replay.time() * 25.0))] = replay.frame();
        const double before = replay.time();
        replay.pipeline().step(1);
        if (replay.time() == before)
            break;
    }
    ASSERT_GE(played.size(), 80u);
    std::vector<std::string> wrong;
    for (const int target : {70, 50, 10, 60, 30, 75, 5}) {
        replay.pipeline().seek(target / 25.0);
        const int place = int(std::lround(replay.time() * 25.0));
        const auto in_play = played.find(place);
        if (in_play == played.end() || in_play->second != replay.frame() || std::abs(place - target) > 1)
            wrong.push_back("seek to " + std::to_string(target) + ": frame " + std::to_string(replay.frame()) + " at " +
                            std::to_string(place));
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();
    // The lone field makes no frame of its own: counted, the frames after it show one early.
    int counted_wrong = 0;
    for (const auto& [place, frame] : played)
        counted_wrong += frame != place && frame != place + 1;
    EXPECT_EQ(counted_wrong, 0);
}

// An AVI file holds decoding stamps alone: the frames that the decoder holds at the end of a file cut inside its movie
// come out without stamps. Where the cut is inside an anchor picture, every frame shown before those held went into
// the decoder already, and a seek or step past the end shows the last whole frame. Where it is inside a B picture, the
// anchor held may have lost B-frames shown before it and is left out: a frame before it shows, under its own time. So
// it is where the cut falls between two chunks, which leaves no picture to tell the type of the next, and, where
// MPEG-4 packs its B-frames, within the plane that is not coded after them, which tells the type of an anchor.
TEST(CutFiles, AnAviCutInsideAPictureShowsAWholeFrameUnderItsOwnTime)
{
    test_support::TempDir folder;
    const struct {
        const char* name;
        QString codec;
        QStringList options;
        bool packed = false;
    } kinds[] = {
        {"h264.avi", "libx264", {"-bf", "0"}},
        {"h264-b2.avi", "libx264", {"-bf", "2", "-x264-params", "b-adapt=0"}},
        {"h264-b3.avi", "libx264", {"-bf", "3", "-x264-params", "b-adapt=0:b-pyramid=none"}},
        {"h264-pyramid.avi", "libx264", {"-bf", "3", "-x264-params", "b-adapt=0:b-pyramid=normal"}},
        {"mpeg4-b2.avi", "mpeg4", {"-bf", "2"}},
        {"mpeg4-b3.avi", "mpeg4", {"-bf", "3"}},
        {"mpeg4-packed-b1.avi", "mpeg4", {"-bf", "1"}, true},
        {"mpeg4-packed-b2.avi", "mpeg4", {"-bf", "2"}, true},
    };
    for (const auto& kind : kinds) {
        QString whole = test_videos::make_grey_video(folder, kind.name, kind.codec, kind.options, "160x120");
        if (kind.packed)
            whole = folder.write(QString("packed-") + kind.name, pack_b_frames(test_support::read_file(whole)));
        // Where each frame's data lie, in the order shown.
        const auto probed =
            test_support::run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                  "frame=pkt_pos,pkt_size,pict_type", "-of", "csv=p=0", whole});
        struct Data {
            qint64 begin = 0;
            qint64 end = 0;
            bool bidirectional = false;
        };
        std::vector<Data> frames;
        for (const QString& line : QString::fromUtf8(probed.output).split('\n', Qt::SkipEmptyParts)) {
            const qint64 begin = line.section(',', 0, 0).toLongLong();
            frames.push_back({begin, begin + line.section(',', 1, 1).toLongLong(), line.section(',', 2, 2) == "B"});
        }
        ASSERT_EQ(frames.size(), 100u) << kind.name;
        std::vector<Data> in_file_order = frames;
        std::sort(in_file_order.begin(), in_file_order.end(), [](Data a, Data b) { return a.begin < b.begin; });
        const QByteArray content = test_support::read_file(whole);
        for (std::size_t cut_frame = 30; cut_frame < 100; cut_frame += kind.packed ? 1 : 4) {
            const Data cut_in = in_file_order[cut_frame];
            // Within the chunk, or at its end, between two chunks. A packed file is cut before its last byte, which
            // leaves the type of the plane not coded.
            const bool between = cut_frame % 8 == 2;
            const qint64 size = between ? cut_in.end : kind.packed ? cut_in.end - 1 : (cut_in.begin + cut_in.end) / 2;
            int last_whole = -1;
            for (std::size_t frame = 0; frame < frames.size(); ++frame) {
                if (frames[frame].end <= size)
                    last_whole = int(frame);
            }
            const QString name = QString("cut%1-%2").arg(cut_frame).arg(kind.name);
            SCOPED_TRACE(name.toStdString());
            Replay replay(folder.write(name, content.left(size)));
            ASSERT_EQ(replay.opened(), ZelReplayPipeline::opened);
            const auto check = [&](const char* what) {
                // A packed anchor picture is known as one only where its B-frame after it is in the file.
                if (!cut_in.bidirectional && !between && !kind.packed) {
                    EXPECT_EQ(replay.shows_other_than(last_whole, 25.0), "") << what;
                    return;
                }
                EXPECT_EQ(replay.shows_other_than(replay.frame(), 25.0), "") << what;
                if (cut_in.bidirectional && !between)
                    EXPECT_LT(replay.frame(), last_whole) << what;
                else
                    EXPECT_LE(replay.frame(), last_whole) << what;
                EXPECT_GE(replay.frame(), last_whole - 5) << what;
            };
            replay.pipeline().seek(10.0);
            check("seek past the end");
            replay.pipeline().seek((last_whole - 4) / 25.0);
            replay.pipeline().step(8);
            check("step past the end");
        }
    }
}
