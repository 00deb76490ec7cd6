#pragma once

// Small videos that ffmpeg makes for the tests, and the clock and picture checks that go with them.

#include "simrec/video/replay_pipeline.h"
#include "simrec/video/video_clock.h"
#include "support/files.h"
#include "support/programs.h"

#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test_videos {

/// 25 frames a second for four seconds, 64 × 48 unless told; every pixel of frame n has the grey level 2n, or, when
/// noisy, the pixels of frame n lie evenly above and below 2n, so that the frames compress poorly and the file is
/// large.
inline QString make_grey_video(const test_support::TempDir& folder, const QString& name, const QString& codec,
                               const QStringList& options = {}, const QString& size = "64x48", bool noisy = false)
{
    const QString path = folder.filePath(name);
    // Each pixel is grey, 2n plus or minus a step that keeps it within 0 to 255, so that the mean stays 2n.
    const QString level = noisy ? "2*N+min(2*N\\,40)*(2*gt(random(0)\\,0.5)-1)" : "2*N";
    const auto result = test_support::run_program(
        "ffmpeg",
        QStringList{
            "-v", "error", "-y", "-f", "lavfi", "-i",
            QString("color=c=black:s=%1:r=25:d=4,format=rgb24,geq=r=%2:g=%3:b=%4").arg(size, level, level, level),
            "-c:v", codec, "-q:v", "1", "-g", "10", "-pix_fmt", "yuv420p"} +
            options + QStringList{path});
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    return path;
}

/// 20 s at 25 frames a second in the encoder given, with a key frame every 10 frames; frame n has the grey level 2n,
/// counted again from 0 after each 128 frames.
inline QString make_grey_seconds(const test_support::TempDir& folder, const QString& name, const QStringList& encoder)
{
    const QString path = folder.filePath(name);
    const auto result = test_support::run_program(
        "ffmpeg",
        QStringList{
            "-v", "error", "-f", "lavfi", "-i",
            "color=c=black:s=64x48:r=25:d=20,format=rgb24,geq=r=2*mod(N\\,128):g=2*mod(N\\,128):b=2*mod(N\\,128)"} +
            encoder + QStringList{"-q:v", "1", "-g", "10", "-pix_fmt", "yuv420p", path});
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    return path;
}

/// 25 frames a second for four seconds of a moving test picture, 192 × 108 H.264 with a key frame every 25 frames and
/// B-frames that other frames refer to: a frame decoded from the wrong references shows.
inline QString make_moving_video(const test_support::TempDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    const QStringList options = QString("-v error -y -f lavfi -i testsrc2=s=192x108:r=25:d=4 -c:v libx264 -g 25 -bf 3 "
                                        "-b_strategy 0 -x264-params b-pyramid=normal -pix_fmt yuv420p")
                                    .split(' ');
    const auto result = test_support::run_program("ffmpeg", options + QStringList{path});
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    return path;
}

/// The frame whose grey level the picture has, or -1 when it is no such frame.
inline int grey_frame(const QImage& image)
{
    if (image.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return int(std::lround(sum / (image.width() * image.height()) / 2.0));
}

/// The time of the last whole frame of a file's first video stream from its first frame, as ffprobe decodes them;
/// -1 when it decodes none.
inline double last_frame_time(const QString& path)
{
    const auto result = test_support::run_program(
        "ffprobe", {"-v", "quiet", "-fflags", "+discardcorrupt", "-select_streams", "v:0", "-show_entries",
                    "frame=best_effort_timestamp_time", "-of", "csv=p=0", path});
    const QStringList lines = QString::fromUtf8(result.output).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return -1;
    const auto time = [](const QString& line) { return line.section(',', 0, 0).toDouble(); };
    return time(lines.last()) - time(lines.first());
}

/// Overwrites with zeros what the video chunks of an AVI file hold from frame `first` up to `end`: the file keeps its
/// structure and its index, but a decoder can make nothing of those frames.
inline void blank_avi_frames(const QString& path, int first, int end)
{
    QByteArray content = test_support::read_file(path);
    const auto word = [&](qsizetype at) {
        return at + 4 <= content.size() ? qFromLittleEndian<quint32>(content.constData() + at) : 0u;
    };
    qsizetype at = content.indexOf("movi");
    ASSERT_GE(at, 0) << qUtf8Printable(path);
    int frame = 0;
    for (at += 4; at + 8 <= content.size() && content.mid(at, 4) != "idx1";) {
        if (content.mid(at, 4) == "LIST") {
            at += 12;
            continue;
        }
        const qsizetype size = std::min<qsizetype>(word(at + 4), content.size() - at - 8);
        if (content.mid(at + 2, 2) == "dc") {
            if (frame >= first && frame < end)
                content.replace(at + 8, size, QByteArray(size, '\0'));
            ++frame;
        }
        at += 8 + size + (size & 1);
    }
    ASSERT_GE(frame, end) << qUtf8Printable(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

/// Writes into the index of an MXF file that ffmpeg made the temporal offset of each frame, which that muxer leaves at
/// 0 for H.264: how many frames further on in the file the frame shown at that place lies. Each frame's stamp, as
/// ffprobe reports the frames in the order they are shown, is then its place in the file.
inline void write_mxf_temporal_offsets(const QString& path)
{
    const auto probed = test_support::run_program(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts", "-of", "csv=p=0", path});
    std::vector<int> decoded;
    for (const QString& line : QString::fromUtf8(probed.output).split('\n', Qt::SkipEmptyParts)) {
        if (!line.section(',', 0, 0).trimmed().isEmpty())
            decoded.push_back(line.section(',', 0, 0).toInt());
    }
    ASSERT_FALSE(decoded.empty()) << qUtf8Printable(path);
    QByteArray content = test_support::read_file(path);
    // The index table segment's key, its length in BER, then local sets of a 2-byte tag and a 2-byte length; the entry
    // array (tag 3F0A) holds a count and a size, then the entries, each beginning with its temporal offset.
    const QByteArray key = QByteArray::fromHex("060e2b34025301010d01020101100100");
    int patched = 0;
    for (int at = content.indexOf(key); at >= 0; at = content.indexOf(key, at + 1)) {
        int set = at + key.size();
        int length = uint8_t(content[set++]);
        if (length & 0x80) {
            const int bytes = int(length & 0x7f);
            length = 0;
            for (int i = 0; i < bytes; ++i)
                length = length << 8 | uint8_t(content[set++]);
        }
        for (int item = set; item + 4 <= set + length && item + 4 <= content.size();) {
            const int tag = qFromBigEndian<quint16>(content.constData() + item);
            const int size = qFromBigEndian<quint16>(content.constData() + item + 2);
            if (tag == 0x3f0a && item + 12 <= content.size()) {
                const quint32 count = qFromBigEndian<quint32>(content.constData() + item + 4);
                const quint32 entry = qFromBigEndian<quint32>(content.constData() + item + 8);
                for (quint32 i = 0; i < count && i < decoded.size(); ++i, ++patched)
                    content[item + 12 + int(i * entry)] = char(decoded[i] - int(i));
            }
            item += 4 + size;
        }
    }
    ASSERT_GT(patched, 0) << qUtf8Printable(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

/// What ffprobe counts in a file's first video stream: "codec,frames".
inline QString probe(const QString& path)
{
    const auto result =
        test_support::run_program("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                              "stream=codec_name,nb_read_frames", "-of", "csv=p=0", path});
    return QString::fromUtf8(result.output).trimmed();
}

/// The bytes that the process has read so far, as the kernel counts them: the work of a read through a run of fill,
/// alike on any machine and under any checker.
inline qint64 bytes_read()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

/// Stands still until the test moves it.
class ManualClock final : public ZelVideoClock {
public:
    double now() const override { return time_; }
    std::chrono::nanoseconds wait_for(double) const override { return std::chrono::milliseconds(1); }
    void advance(double seconds) { time_ = time_ + seconds; }

private:
    std::atomic<double> time_ = 1000.0;
};

/// Plays a file with the pipeline alone and keeps what it shows.
class Replay {
public:
    explicit Replay(const QString& path)
        : pipeline_(std::make_shared<ManualClock>(), counters_, [this](const QImage& image, double) {
              const std::scoped_lock lock(mutex_);
              frame_ = grey_frame(image);
          })
    {
        opened_ = pipeline_.open(path);
    }

    int opened() const { return opened_; }
    ZelReplayPipeline& pipeline() { return pipeline_; }
    int frame() const
    {
        const std::scoped_lock lock(mutex_);
        return frame_;
    }
    double time() const { return pipeline_.position(); }
    /// What the replay shows where it does not show the frame expected at `rate` frames a second under its time; empty
    /// where it does.
    std::string shows_other_than(int expected, double rate) const
    {
        if (frame() == expected && std::abs(time() * rate - expected) <= 1e-3)
            return {};
        return "showed frame " + std::to_string(frame()) + " at " + std::to_string(time()) + " s, not " +
               std::to_string(expected);
    }

private:
    ZelVideoCounters counters_;
    mutable std::mutex mutex_;
    int frame_ = -1;
    ZelReplayPipeline pipeline_;
    int opened_ = -1;
};

/// Collects the places where a replay does not show frame n at n / rate seconds.
class FrameChecks {
public:
    FrameChecks(Replay& replay, double rate) : replay_(replay), rate_(rate) {}

    void check(const std::string& done, int expected)
    {
        if (const std::string other = replay_.shows_other_than(expected, rate_); !other.empty())
            wrong_.push_back(done + " " + other);
    }
    /// From the first frame, which the replay shows, on to the end of a file of `frames` frames, then into the
    /// middle of each of `seeks`.
    void play_then_seek(int frames, const std::vector<int>& seeks)
    {
        check("opening", 0);
        int played = 1;
        while (played <= frames && replay_.pipeline().step(1))
            check("playing", played++);
        if (played != frames)
            wrong_.push_back("played " + std::to_string(played) + " frames, not " + std::to_string(frames));
        for (const int frame : seeks) {
            replay_.pipeline().seek((frame + 0.5) / rate_);
            check("seek to " + std::to_string(frame), frame);
        }
    }
    /// Seeks into the middle of each of the `frames` frames in turn, and steps one frame on after every ninth seek.
    void seek_to_each_and_step(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            replay_.pipeline().seek((frame + 0.5) / rate_);
            check("seek to " + std::to_string(frame), frame);
            if (frame % 9 == 4) {
                replay_.pipeline().step(1);
                check("step after the seek to " + std::to_string(frame), frame + 1);
            }
        }
    }
    std::string report() const
    {
        return wrong_.empty() ? std::string() : std::to_string(wrong_.size()) + " wrong, the first: " + wrong_.front();
    }

private:
    Replay& replay_;
    double rate_;
    std::vector<std::string> wrong_;
};

} // namespace test_videos
