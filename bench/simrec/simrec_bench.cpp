#include "interfaces/measurement.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "simrec/simrec_if.h"
#include "simrec/video/key_frame_index.h"
#include "simrec/video/test_videos.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"
#include "support/allocations.h"
#include "support/environment.h"
#include "support/fake_host.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/programs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <sys/resource.h>

namespace {

constexpr double frame_period = 1.0 / 25;

/// The encoders' threads. libx264 decides its frame types in threads of its own, and the MPEG-4 encoder cuts a slice
/// for each thread: left to count the processors, they write another video on each machine, and under each set of
/// processors that the run is confined to, with other frames for a seek to pass over and other times.
constexpr int encoder_threads = 8;

/// Encodes a video with ffmpeg from `given` arguments, which name no output, or takes the one that an earlier run
/// encoded with the same arguments and the same ffmpeg: encoding the minutes anew would take most of a minute at each
/// run. The videos are kept in the user's cache folder, under the digest of the two.
QString encoded_video(const QStringList& given, const QString& extension)
{
    const QStringList arguments = given + QStringList{"-threads", QString::number(encoder_threads)};
    static const QByteArray version = [] {
        const auto result = test_support::run_program("ffmpeg", {"-version"});
        if (result.exit_code != 0)
            qFatal("ffmpeg: %s", result.errors.constData());
        return result.output.left(result.output.indexOf('\n'));
    }();
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(version);
    // Each argument after a zero byte, so that no two lists of arguments read alike.
    for (const QString& argument : arguments)
        key.addData(QByteArray(1, '\0') + argument.toUtf8());
    const QString folder = test_support::Environment::users_cache_folder() + "/zel/simrec_bench";
    const QString path = QString("%1/%2.%3").arg(folder, key.result().toHex().left(32), extension);
    if (QFileInfo::exists(path))
        return path;
    if (!QDir().mkpath(folder))
        qFatal("cannot make %s", qUtf8Printable(folder));
    // One run encodes at a time; another waits for it and takes the video it wrote. The lock of a run broken off
    // while encoding passes to the next, as its process is gone, and what that run left half written goes.
    const QString lock_path = folder + "/encoding.lock";
    QLockFile encoding(lock_path);
    encoding.setStaleLockTime(0);
    if (!encoding.lock())
        qFatal("cannot lock %s", qUtf8Printable(lock_path));
    if (QFileInfo::exists(path))
        return path;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"*.partial.*"}, QDir::Files))
        QFile::remove(dir.filePath(name));
    // Written aside and renamed, so that a run broken off while encoding leaves no partial video to be taken later.
    const QString partial = QString("%1.partial.%2").arg(path, extension);
    const auto result =
        test_support::run_program("ffmpeg", QStringList{"-v", "error", "-y"} + arguments + QStringList{partial});
    if (result.exit_code != 0 || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (!QFileInfo::exists(path))
            qFatal("ffmpeg: %s", result.errors.constData());
    }
    return path;
}

/// How the minute is encoded: H.264 as most cameras write it, or MPEG-4 part 2 in an AVI file.
///
/// H.264 is what libx264 writes with its defaults, the key frame interval apart: the medium preset, CRF 23, three
/// B-frames with B-frames that others refer to, and three reference frames. MPEG-4 has two B-frames and a fixed
/// quantiser of 4, since that encoder's default rate of 200 kbit/s is no picture at this size. The H.264 minute also
/// comes copied into a transport stream, whose demuxer finds its place by bisecting the file and has no index, is
/// written once more into an MPEG program stream, whose packets carry their stamps only where a pack begins, and once
/// more as a raw elementary stream, which has neither stamps nor an index. Copied into an MXF file, whose index gives
/// each picture its decoding time as its presentation stamp, it is placed by its pictures' order counts.
enum class FullHdCodec { h264, mpeg4, h264_ts, h264_ps, h264_raw, h264_mxf };

/// A minute of 1920 × 1080 at 25 frames a second with a key frame every `key_frame_interval` frames, made once.
const QString& full_hd_video(int key_frame_interval = 50, FullHdCodec codec = FullHdCodec::h264)
{
    static std::map<std::pair<int, FullHdCodec>, QString> paths;
    QString& path = paths[{key_frame_interval, codec}];
    if (path.isEmpty() && (codec == FullHdCodec::h264_ts || codec == FullHdCodec::h264_mxf)) {
        const bool mxf = codec == FullHdCodec::h264_mxf;
        // The MXF muxer takes H.264 only with its parameter sets in the stream.
        path = encoded_video(QStringList{"-i", full_hd_video(key_frame_interval), "-c", "copy"} +
                                 (mxf ? QStringList{"-bsf:v", "h264_mp4toannexb"} : QStringList{}),
                             mxf ? "mxf" : "ts");
    }
    if (path.isEmpty()) {
        // A program stream is encoded anew: its muxer takes H.264 only in start code framing, not as copied from MP4.
        const bool h264 = codec != FullHdCodec::mpeg4;
        const char* extension = codec == FullHdCodec::h264_ps    ? "mpg"
                                : codec == FullHdCodec::h264_raw ? "h264"
                                : h264                           ? "mp4"
                                                                 : "avi";
        const QStringList encoder =
            h264 ? QStringList{"-c:v", "libx264"} : QStringList{"-c:v", "mpeg4", "-q:v", "4", "-bf", "2"};
        path = encoded_video(QStringList{"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=60"} + encoder +
                                 QStringList{"-g", QString::number(key_frame_interval), "-pix_fmt", "yuv420p"},
                             extension);
    }
    return path;
}

/// An engine that stands on the first frame of the minute.
struct FullHdReplay {
    explicit FullHdReplay(benchmark::State& state, int key_frame_interval = 50, FullHdCodec codec = FullHdCodec::h264)
    {
        engine.setVideoWidget(&output);
        engine.setFileName(full_hd_video(key_frame_interval, codec));
        const auto start = std::chrono::steady_clock::now();
        if (engine.openReplay() != ZelVideoEngine::ok)
            state.SkipWithError("cannot open the video");
        opening = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    ZelVideoOutput output;
    ZelVideoEngine engine;
    double opening = 0; ///< seconds that opening the file took
};

double seconds_since(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The pages that the program's threads, the decoder's among them, have touched for the first time so far.
long minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// Eight seconds of playback, each frame timed when the window receives it.
void play_full_hd_at_25_fps(benchmark::State& state)
{
    for (auto _ : state) {
        FullHdReplay replay(state);
        ZelVideoOutput& output = replay.output;
        ZelVideoEngine& engine = replay.engine;

        std::vector<double> lateness;
        int shown = 0;
        double first_time = -1;
        std::chrono::steady_clock::time_point first_wall;
        bool started = false;
        // From the first frame that the window gets, every frame is due one period after the one before.
        QObject::connect(&output, &ZelVideoOutput::frame_changed, [&] {
            if (!started)
                return;
            if (first_time < 0) {
                first_time = output.frame_time();
                first_wall = std::chrono::steady_clock::now();
            }
            ++shown;
            lateness.push_back(seconds_since(first_wall) - (output.frame_time() - first_time));
        });
        const std::clock_t cpu_start = std::clock();
        const auto wall_start = std::chrono::steady_clock::now();
        started = true;
        engine.start();
        test_support::wait_until([&] { return seconds_since(wall_start) > 8.0; }, 9000);
        const double cores = double(std::clock() - cpu_start) / CLOCKS_PER_SEC / seconds_since(wall_start);
        engine.close();

        std::ranges::sort(lateness);
        state.counters["frames_shown"] = shown;
        state.counters["frames_expected"] = 8.0 / frame_period;
        state.counters["late_median_ms"] = lateness.empty() ? -1 : lateness[lateness.size() / 2] * 1000;
        state.counters["late_max_ms"] = lateness.empty() ? -1 : lateness.back() * 1000;
        state.counters["late_over_one_period"] =
            double(std::ranges::count_if(lateness, [](double late) { return late > frame_period; }));
        state.counters["cores"] = cores;
    }
}
BENCHMARK(play_full_hd_at_25_fps)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// How long a pause asked for while the minute plays takes, at times spread over the frame periods: it waits for no
/// frame's conversion.
void pause_while_playing_full_hd(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> within(0.2, 0.2 + frame_period);
    std::vector<double> pauses;
    for (auto _ : state) {
        FullHdReplay replay(state);
        ZelVideoEngine& engine = replay.engine;
        for (int i = 0; i < 25; ++i) {
            engine.start();
            std::this_thread::sleep_for(std::chrono::duration<double>(within(random)));
            const auto start = std::chrono::steady_clock::now();
            engine.pause();
            pauses.push_back(seconds_since(start));
            QCoreApplication::processEvents();
        }
        engine.close();
    }
    std::ranges::sort(pauses);
    state.counters["pause_median_ms"] = pauses[pauses.size() / 2] * 1000;
    state.counters["pause_p90_ms"] = pauses[pauses.size() * 9 / 10] * 1000;
    state.counters["pause_max_ms"] = pauses.back() * 1000;
}
BENCHMARK(pause_while_playing_full_hd)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

/// Times, while paused, a seek to a time anywhere in a minute and a step of one frame after it, once per iteration.
void time_seeks_and_steps_in_a_minute(benchmark::State& state, ZelVideoEngine& engine)
{
    std::mt19937 random(25);
    std::uniform_real_distribution<double> anywhere(0.0, 59.9);
    std::vector<double> steps;
    std::vector<double> seeks;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine.setPositionAbs(anywhere(random));
        seeks.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        engine.stepFrames(1);
        steps.push_back(seconds_since(start));
        QCoreApplication::processEvents();
    }
    std::ranges::sort(steps);
    std::ranges::sort(seeks);
    state.counters["step_median_ms"] = steps[steps.size() / 2] * 1000;
    state.counters["step_max_ms"] = steps.back() * 1000;
    state.counters["seek_median_ms"] = seeks[seeks.size() / 2] * 1000;
    state.counters["seek_max_ms"] = seeks.back() * 1000;
}

/// A step of one frame and a seek to a time anywhere in the minute, each while paused. A seek decodes from the key
/// frame before its target, so its worst case grows with the file's key frame interval (the first argument, in
/// frames); the second chooses the codec and container. With `QT_LOGGING_RULES=zel.video.seek.debug=true` each seek
/// and step tells where its time went.
void step_and_seek_in_a_minute(benchmark::State& state)
{
    FullHdReplay replay(state, int(state.range(0)), FullHdCodec(state.range(1)));
    ZelVideoEngine& engine = replay.engine;
    engine.start();
    engine.pause();
    time_seeks_and_steps_in_a_minute(state, engine);
}
BENCHMARK(step_and_seek_in_a_minute)
    ->ArgsProduct({{50, 25},
                   {int(FullHdCodec::h264), int(FullHdCodec::mpeg4), int(FullHdCodec::h264_ts),
                    int(FullHdCodec::h264_ps), int(FullHdCodec::h264_raw), int(FullHdCodec::h264_mxf)}})
    ->ArgNames({"key_frame_interval", "codec"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();

/// Raw MPEG-1 and MPEG-2 video, which has neither stamps nor an index, made once: a minute of 1280 × 720 at 25 frames a
/// second in groups of 12, MPEG-1 with two B-frames and MPEG-2 without.
enum class RawMpeg { mpeg1_b_frames, mpeg2_plain };

const QString& raw_mpeg_video(RawMpeg kind)
{
    static std::map<RawMpeg, QString> paths;
    QString& path = paths[kind];
    if (path.isEmpty()) {
        const bool mpeg1 = kind == RawMpeg::mpeg1_b_frames;
        path = encoded_video({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=60", "-c:v",
                              mpeg1 ? "mpeg1video" : "mpeg2video", "-q:v", "4", "-g", "12", "-bf", mpeg1 ? "2" : "0"},
                             mpeg1 ? "m1v" : "m2v");
    }
    return path;
}

/// A seek to a time anywhere in a raw MPEG minute and a step of one frame, each while paused, as in a container.
void step_and_seek_in_raw_mpeg(benchmark::State& state)
{
    ZelVideoOutput output;
    ZelVideoEngine engine;
    engine.setVideoWidget(&output);
    engine.setFileName(raw_mpeg_video(RawMpeg(state.range(0))));
    if (engine.openReplay() != ZelVideoEngine::ok)
        state.SkipWithError("cannot open the video");
    engine.start();
    engine.pause();
    time_seeks_and_steps_in_a_minute(state, engine);
}
BENCHMARK(step_and_seek_in_raw_mpeg)
    ->DenseRange(0, 1)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();

/// A step of one frame backwards, each after a seek to a time anywhere in the minute while paused, and a second one
/// after it. Each decodes from the key frame before the frame it shows; the frame is found by the stamps of the packets
/// between. The argument chooses the codec and container.
void step_back_in_a_minute(benchmark::State& state)
{
    FullHdReplay replay(state, 50, FullHdCodec(state.range(0)));
    ZelVideoEngine& engine = replay.engine;
    engine.start();
    engine.pause();
    std::mt19937 random(25);
    std::uniform_real_distribution<double> anywhere(0.1, 59.9);
    std::vector<double> firsts;
    std::vector<double> seconds;
    for (auto _ : state) {
        engine.setPositionAbs(anywhere(random));
        auto start = std::chrono::steady_clock::now();
        engine.stepFrames(-1);
        firsts.push_back(seconds_since(start));
        start = std::chrono::steady_clock::now();
        engine.stepFrames(-1);
        seconds.push_back(seconds_since(start));
        QCoreApplication::processEvents();
    }
    std::ranges::sort(firsts);
    std::ranges::sort(seconds);
    state.counters["first_median_ms"] = firsts[firsts.size() / 2] * 1000;
    state.counters["first_max_ms"] = firsts.back() * 1000;
    state.counters["second_median_ms"] = seconds[seconds.size() / 2] * 1000;
    state.counters["second_max_ms"] = seconds.back() * 1000;
}
BENCHMARK(step_back_in_a_minute)
    ->Arg(int(FullHdCodec::h264))
    ->Arg(int(FullHdCodec::h264_ts))
    ->ArgName("codec")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseRealTime();

/// The start of the replay, which shows the first frame, and a seek to a time anywhere in the minute made as soon as
/// the file is open, before a scan of its key frames begun on opening can have come far, or the memory that opening
/// makes ready for later seeks can be; the first argument chooses the codec and container. The second makes the seek
/// come that many milliseconds after the start, as a user's first one does, once that memory is ready. Run alone, one
/// codec at a time, as the first replay of the program, the first iteration shows the seek with memory fresh from the
/// system, as the first file opened has it.
void seek_right_after_opening(benchmark::State& state)
{
    std::mt19937 random(25);
    std::uniform_real_distribution<double> anywhere(0.0, 59.9);
    std::vector<double> openings;
    std::vector<double> starts;
    std::vector<double> seeks;
    double first_seek = 0;
    long first_seek_faults = 0;
    int wrong = 0;
    for (auto _ : state) {
        FullHdReplay replay(state, 50, FullHdCodec(state.range(0)));
        openings.push_back(replay.opening);
        ZelVideoEngine& engine = replay.engine;
        const auto started = std::chrono::steady_clock::now();
        engine.start();
        starts.push_back(seconds_since(started));
        engine.pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(1)));
        const double target = anywhere(random);
        const long faults = minor_faults();
        const auto start = std::chrono::steady_clock::now();
        engine.setPositionAbs(target);
        seeks.push_back(seconds_since(start));
        if (seeks.size() == 1) {
            first_seek = seeks[0];
            first_seek_faults = minor_faults() - faults;
        }
        double shown = -1;
        engine.getTime(&shown, nullptr, nullptr);
        wrong += std::floor(target / frame_period + 1e-6) != std::round(shown / frame_period);
        QCoreApplication::processEvents();
    }
    std::ranges::sort(openings);
    std::ranges::sort(starts);
    std::ranges::sort(seeks);
    state.counters["open_median_ms"] = openings[openings.size() / 2] * 1000;
    state.counters["open_max_ms"] = openings.back() * 1000;
    state.counters["start_median_ms"] = starts[starts.size() / 2] * 1000;
    state.counters["start_max_ms"] = starts.back() * 1000;
    state.counters["seek_median_ms"] = seeks[seeks.size() / 2] * 1000;
    state.counters["seek_max_ms"] = seeks.back() * 1000;
    state.counters["first_seek_ms"] = first_seek * 1000;
    state.counters["first_seek_faults"] = double(first_seek_faults);
    state.counters["wrong_frames"] = wrong;
}
BENCHMARK(seek_right_after_opening)
    ->ArgsProduct({{int(FullHdCodec::h264), int(FullHdCodec::mpeg4), int(FullHdCodec::h264_ts),
                    int(FullHdCodec::h264_ps), int(FullHdCodec::h264_raw), int(FullHdCodec::h264_mxf)},
                   {0, 250}})
    ->ArgNames({"codec", "wait_ms"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseRealTime();

/// A seek to the last frame of a raw H.264 minute made as soon as the file is open: it waits until the scan has read
/// the whole stream and told whether the end cut the last picture. The argument is the key frame interval.
void seek_to_the_end_right_after_opening(benchmark::State& state)
{
    std::vector<double> seeks;
    int wrong = 0;
    for (auto _ : state) {
        FullHdReplay replay(state, int(state.range(0)), FullHdCodec::h264_raw);
        ZelVideoEngine& engine = replay.engine;
        engine.start();
        engine.pause();
        const auto start = std::chrono::steady_clock::now();
        engine.setPositionAbs(59.96);
        seeks.push_back(seconds_since(start));
        double shown = -1;
        engine.getTime(&shown, nullptr, nullptr);
        wrong += std::round(shown / frame_period) != 1499;
        QCoreApplication::processEvents();
    }
    std::ranges::sort(seeks);
    state.counters["seek_median_ms"] = seeks[seeks.size() / 2] * 1000;
    state.counters["seek_max_ms"] = seeks.back() * 1000;
    state.counters["wrong_frames"] = wrong;
}
BENCHMARK(seek_to_the_end_right_after_opening)
    ->Arg(50)
    ->Arg(250)
    ->Arg(1500)
    ->ArgName("key_frame_interval")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

/// The containers that a recorder may leave with an unwritten tail, each holding 20 s at 25 frames a second; the AVI
/// file also without its index, which a recorder writes last, so that the replay reads the index anew from the chunks.
enum class TailedContainer { ts, ps, mkv, avi, h264, m2v, avi_without_index };

/// Twenty seconds of 640 × 360 in the container, made once: H.264 with a key frame every 2 s, MPEG-4 in the AVI file
/// and MPEG-2 in the raw `.m2v` stream.
const QString& tailed_video_data(TailedContainer container)
{
    static test_support::TempDir folder;
    static std::map<TailedContainer, QString> paths;
    QString& path = paths[container];
    if (!path.isEmpty())
        return path;
    if (container == TailedContainer::avi_without_index) {
        const QByteArray whole = test_support::read_file(tailed_video_data(TailedContainer::avi));
        path = folder.filePath("unindexed.avi");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(whole.left(whole.lastIndexOf("idx1"))) < 0)
            qFatal("cannot write %s", qUtf8Printable(path));
        return path;
    }
    static const char* const extensions[] = {"ts", "mpg", "mkv", "avi", "h264", "m2v"};
    const QStringList encoder = container == TailedContainer::avi   ? QStringList{"-c:v", "mpeg4", "-q:v", "4"}
                                : container == TailedContainer::m2v ? QStringList{"-c:v", "mpeg2video", "-q:v", "4"}
                                                                    : QStringList{"-c:v", "libx264"};
    path = encoded_video(QStringList{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=20"} + encoder +
                             QStringList{"-g", "50", "-pix_fmt", "yuv420p"},
                         extensions[int(container)]);
    return path;
}

/// The pictures that a replay of the file shows after a seek close to its end and one to its last frame, each made
/// right after opening, and how long opening and each seek took.
struct TailedRound {
    std::array<QImage, 2> pictures;
    double opening = 0;
    std::array<double, 2> seeks{};
    bool times_right = true;
};

constexpr std::array<std::pair<double, int>, 2> tailed_seeks = {{{19.02, 475}, {19.97, 499}}};

std::optional<TailedRound> tailed_round(const QString& path)
{
    TailedRound round;
    ZelVideoOutput output;
    ZelVideoEngine engine;
    engine.setVideoWidget(&output);
    engine.setFileName(path);
    const auto opened = std::chrono::steady_clock::now();
    if (engine.openReplay() != ZelVideoEngine::ok)
        return std::nullopt;
    round.opening = seconds_since(opened);
    engine.start();
    engine.pause();
    for (std::size_t seek = 0; seek < tailed_seeks.size(); ++seek) {
        const auto [target, frame] = tailed_seeks[seek];
        const auto start = std::chrono::steady_clock::now();
        engine.setPositionAbs(target);
        round.seeks[seek] = seconds_since(start);
        double shown = -1;
        engine.getTime(&shown, nullptr, nullptr);
        round.times_right = round.times_right && std::round(shown / frame_period) == frame;
        test_support::wait_until([&] { return std::abs(output.frame_time() - shown) < 1e-6; }, 2000);
        round.pictures[seek] = output.frame();
    }
    return round;
}

/// Opening a file whose recorder died before it wrote the space it had taken, so that a tail of zeros, or of 0xFF
/// bytes as on erased flash, follows its 20 s of video, then a seek close to its end and one to its last frame, each
/// made right after the one before, and the whole round from opening to closing, in which the replay's threads may
/// read on; the arguments choose the container, the fill and the tail's size in megabytes. A frame counts as wrong
/// where its time or its picture differs from that of the file without the tail.
void open_and_seek_before_a_tail(benchmark::State& state, TailedContainer container, char fill, int64_t megabytes,
                                 bool hole)
{
    static test_support::TempDir folder;
    static std::map<TailedContainer, TailedRound> without_tails;
    if (!without_tails.contains(container)) {
        const std::optional<TailedRound> round = tailed_round(tailed_video_data(container));
        if (!round) {
            state.SkipWithError("cannot open the video");
            return;
        }
        without_tails[container] = *round;
    }
    const TailedRound& expected = without_tails[container];
    const QByteArray data = test_support::read_file(tailed_video_data(container));
    const QString path = folder.filePath(QFileInfo(tailed_video_data(container)).fileName());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
            qFatal("cannot write %s", qUtf8Printable(path));
        const QByteArray block(1 << 20, fill);
        for (int64_t megabyte = 0; megabyte < megabytes && !hole; ++megabyte)
            file.write(block);
        if (hole && !file.resize(data.size() + (megabytes << 20)))
            qFatal("cannot grow %s", qUtf8Printable(path));
    }
    std::vector<double> openings;
    std::array<std::vector<double>, 2> seeks;
    std::vector<double> rounds;
    int wrong = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<TailedRound> round = tailed_round(path);
        rounds.push_back(seconds_since(start));
        if (!round) {
            state.SkipWithError("cannot open the video");
            break;
        }
        openings.push_back(round->opening);
        for (std::size_t seek = 0; seek < seeks.size(); ++seek) {
            seeks[seek].push_back(round->seeks[seek]);
            wrong += !round->times_right || round->pictures[seek] != expected.pictures[seek];
        }
        QCoreApplication::processEvents();
    }
    QFile::remove(path);
    if (rounds.size() < std::size_t(state.iterations()))
        return;
    for (auto* times : {&openings, &seeks[0], &seeks[1], &rounds})
        std::ranges::sort(*times);
    state.counters["open_median_ms"] = openings[openings.size() / 2] * 1000;
    state.counters["open_max_ms"] = openings.back() * 1000;
    state.counters["near_end_median_ms"] = seeks[0][seeks[0].size() / 2] * 1000;
    state.counters["near_end_max_ms"] = seeks[0].back() * 1000;
    state.counters["last_median_ms"] = seeks[1][seeks[1].size() / 2] * 1000;
    state.counters["last_max_ms"] = seeks[1].back() * 1000;
    state.counters["round_median_ms"] = rounds[rounds.size() / 2] * 1000;
    state.counters["wrong_frames"] = wrong;
}

void open_and_seek_before_an_unwritten_tail(benchmark::State& state)
{
    open_and_seek_before_a_tail(state, TailedContainer(state.range(0)), char(state.range(1)), state.range(2), false);
}
BENCHMARK(open_and_seek_before_an_unwritten_tail)
    ->ArgsProduct({{int(TailedContainer::ts), int(TailedContainer::ps), int(TailedContainer::mkv),
                    int(TailedContainer::avi), int(TailedContainer::h264), int(TailedContainer::m2v),
                    int(TailedContainer::avi_without_index)},
                   {0x00, 0xff},
                   {50, 500}})
    ->ArgNames({"container", "fill", "tail_mb"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

/// The same where the recorder took its space by growing the file, which leaves a hole that reads as zeros and holds
/// no block on the disk, of 4 GB or 32 GB, as a recorder takes for a whole day.
void open_and_seek_before_a_hole(benchmark::State& state)
{
    open_and_seek_before_a_tail(state, TailedContainer(state.range(0)), '\0', state.range(1), true);
}
BENCHMARK(open_and_seek_before_a_hole)
    ->ArgsProduct({{int(TailedContainer::ts), int(TailedContainer::ps), int(TailedContainer::mkv),
                    int(TailedContainer::h264)},
                   {4096, 32768}})
    ->ArgNames({"container", "tail_mb"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

/// Seeks from near the start to `target`, each iteration, and the median and worst time a seek took, with the time of
/// the frame shown at the end.
void time_seeks_from_the_start(benchmark::State& state, ZelVideoEngine& engine, double target)
{
    std::vector<double> seeks;
    for (auto _ : state) {
        engine.setPositionAbs(0.2);
        const auto start = std::chrono::steady_clock::now();
        engine.setPositionAbs(target);
        seeks.push_back(seconds_since(start));
        QCoreApplication::processEvents();
    }
    std::ranges::sort(seeks);
    state.counters["seek_median_ms"] = seeks[seeks.size() / 2] * 1000;
    state.counters["seek_max_ms"] = seeks.back() * 1000;
    double shown = 0;
    engine.getTime(&shown, nullptr, nullptr);
    state.counters["shown_s"] = shown;
}

/// A seek past the last frame of the MPEG-4 minute cut to 55 % of its bytes, and back to its start, while paused: cut
/// before it is opened, so that the file has lost its index (the argument 0), or while it is open, so that the index
/// read points past the end (1). Either shows the last frame that the file holds.
void seek_past_the_end_of_a_cut_minute(benchmark::State& state)
{
    const bool while_open = state.range(0) != 0;
    static test_support::TempDir folder;
    const QByteArray whole = test_support::read_file(full_hd_video(50, FullHdCodec::mpeg4));
    const QByteArray held = whole.left(int(qint64(whole.size()) * 55 / 100));
    const QString path = folder.write(while_open ? "open.avi" : "cut.avi", while_open ? whole : held);
    ZelVideoOutput output;
    ZelVideoEngine engine;
    engine.setVideoWidget(&output);
    engine.setFileName(path);
    if (engine.openReplay() != ZelVideoEngine::ok) {
        state.SkipWithError("cannot open the video");
        return;
    }
    engine.start();
    engine.pause();
    if (while_open)
        QFile(path).resize(held.size());
    time_seeks_from_the_start(state, engine, 59.9);
}
BENCHMARK(seek_past_the_end_of_a_cut_minute)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("while_open")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseRealTime();

/// Far seeks in ten minutes of 64 × 48 MPEG-4 in an AVI file: cut to half its bytes, so that it lost its index with
/// its end, from the start to near the last frame held (the argument 0) or past it, to the end that the file claims
/// (1); or whole, with its second half of frames that do not decode, to the middle of those (2). Each shows the last
/// frame that decodes at or before its target.
void far_seeks_in_ten_minutes(benchmark::State& state)
{
    static test_support::TempDir folder;
    static QString whole;
    if (whole.isEmpty()) {
        whole = encoded_video(
            {"-f", "lavfi", "-i",
             "color=c=black:s=64x48:r=25:d=600,format=rgb24,geq=r=mod(N\\,256):g=mod(N\\,256):b=mod(N\\,256)", "-c:v",
             "mpeg4", "-q:v", "1", "-g", "10", "-pix_fmt", "yuv420p", "-fflags", "+bitexact"},
            "avi");
        const QByteArray content = test_support::read_file(whole);
        folder.write("cut.avi", content.left(content.size() / 2));
        folder.write("blank.avi", content);
        test_videos::blank_avi_frames(folder.filePath("blank.avi"), 7500, 15000);
    }
    const double targets[] = {290.0, 599.9, 450.0};
    const double target = targets[state.range(0)];
    ZelVideoOutput output;
    ZelVideoEngine engine;
    engine.setVideoWidget(&output);
    engine.setFileName(folder.filePath(state.range(0) < 2 ? "cut.avi" : "blank.avi"));
    if (engine.openReplay() != ZelVideoEngine::ok) {
        state.SkipWithError("cannot open the video");
        return;
    }
    engine.start();
    engine.pause();
    time_seeks_from_the_start(state, engine, target);
}
BENCHMARK(far_seeks_in_ten_minutes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// Seeks back while paused in a minute of 640 × 480 MPEG-2 with B-frames in an MXF file (the second argument 0), or
/// of the 1920 × 1080 H.264 minute copied into one (1): whole, with its index (the first argument 0), or cut to 55 %
/// of its bytes, so that it lost its index with its footer and its frames are known only by counting from the first
/// (1). Each seek goes from the end to a time in the first half.
void backward_seeks_in_an_mxf_minute(benchmark::State& state)
{
    static test_support::TempDir folder;
    static QString whole;
    if (state.range(1) != 0) {
        const QString& h264 = full_hd_video(50, FullHdCodec::h264_mxf);
        const QString cut = folder.filePath("cut_h264.mxf");
        if (!QFile::exists(cut)) {
            const QByteArray content = test_support::read_file(h264);
            folder.write("cut_h264.mxf", content.left(qsizetype(qint64(content.size()) * 55 / 100)));
        }
    } else if (whole.isEmpty()) {
        whole = encoded_video({"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=60", "-c:v", "mpeg2video",
                               "-q:v", "2", "-pix_fmt", "yuv422p", "-g", "12", "-bf", "2", "-f", "mxf"},
                              "mxf");
        const QByteArray content = test_support::read_file(whole);
        folder.write("cut.mxf", content.left(qsizetype(qint64(content.size()) * 55 / 100)));
    }
    ZelVideoOutput output;
    ZelVideoEngine engine;
    engine.setVideoWidget(&output);
    if (state.range(1) != 0)
        engine.setFileName(state.range(0) == 0 ? full_hd_video(50, FullHdCodec::h264_mxf)
                                               : folder.filePath("cut_h264.mxf"));
    else
        engine.setFileName(state.range(0) == 0 ? whole : folder.filePath("cut.mxf"));
    if (engine.openReplay() != ZelVideoEngine::ok) {
        state.SkipWithError("cannot open the video");
        return;
    }
    engine.start();
    engine.pause();
    std::mt19937 random(25);
    std::uniform_real_distribution<double> first_half(0.0, state.range(0) == 0 ? 30.0 : 16.0);
    std::vector<double> seeks;
    for (auto _ : state) {
        engine.setPositionAbs(59.9);
        const auto start = std::chrono::steady_clock::now();
        engine.setPositionAbs(first_half(random));
        seeks.push_back(seconds_since(start));
        QCoreApplication::processEvents();
    }
    std::ranges::sort(seeks);
    state.counters["seek_median_ms"] = seeks[seeks.size() / 2] * 1000;
    state.counters["seek_max_ms"] = seeks.back() * 1000;
}
BENCHMARK(backward_seeks_in_an_mxf_minute)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"cut", "h264"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseRealTime();

/// The reading of the transport stream's key frames that a replay starts beside its first frames, up to the end.
void scan_key_frames_of_a_minute(benchmark::State& state)
{
    const QString& path = full_hd_video(50, FullHdCodec::h264_ts);
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr) < 0 || context->nb_streams < 1) {
        state.SkipWithError("cannot open the video");
        return;
    }
    const av::Input input(context);
    if (avformat_find_stream_info(context, nullptr) < 0 || context->streams[0]->duration == AV_NOPTS_VALUE) {
        state.SkipWithError("the video has no duration");
        return;
    }
    const AVStream& stream = *context->streams[0];
    // The last frame's stamp is known as such only at the end of the file.
    const int64_t last_frame =
        stream.start_time + stream.duration - av_rescale_q(1, av_inv_q(stream.avg_frame_rate), stream.time_base);
    for (auto _ : state) {
        const ZelKeyFrameIndex index(path, 0, stream.id);
        const auto start = std::chrono::steady_clock::now();
        while (!index.at_or_before(last_frame)) {
            if (seconds_since(start) > 10.0) {
                state.SkipWithError("the scan found no key frames");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}
BENCHMARK(scan_key_frames_of_a_minute)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

/// Nudges of a fifth of a second forward, as a script makes them to keep the video in line with the data.
void nudge_forward_in_a_minute(benchmark::State& state)
{
    FullHdReplay replay(state);
    ZelVideoEngine& engine = replay.engine;
    engine.start();
    engine.pause();
    engine.setPositionAbs(1.0);
    std::vector<double> nudges;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.setPositionRel(0.2);
        nudges.push_back(seconds_since(start));
        QCoreApplication::processEvents();
    }
    std::ranges::sort(nudges);
    state.counters["nudge_median_ms"] = nudges[nudges.size() / 2] * 1000;
    state.counters["nudge_max_ms"] = nudges.back() * 1000;
}
BENCHMARK(nudge_forward_in_a_minute)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

/// Keeps when each value of a column arrives, on the wheel's thread, in room made ahead.
class ArrivalClock final : public ZelSignalConsumer {
public:
    ArrivalClock(ZelSignal* signal, std::size_t count) : signal_(signal) { arrivals_.reserve(count); }
    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue&) override
    {
        if (arrivals_.empty())
            first_allocations_ = test_support::allocation_count();
        if (arrivals_.size() < arrivals_.capacity())
            arrivals_.push_back(std::chrono::steady_clock::now());
        last_allocations_ = test_support::allocation_count();
    }

    std::vector<std::chrono::steady_clock::time_point> arrivals_;
    std::size_t first_allocations_ = 0;
    std::size_t last_allocations_ = 0;

private:
    ZelSignal* signal_;
};

/// The first 800 lines of a file of 100,000, against their times of 5 + 10 n ms after the start; with 1, a
/// "DataRecord" hook takes every line too.
void replay_lines_every_10_ms(benchmark::State& state)
{
    const bool with_hook = state.range(0) != 0;
    constexpr int timed_lines = 800;
    test_support::TempDir folder;
    QByteArray data = "time;speed;temp\n";
    for (int line = 0; line < 100'000; ++line)
        data += QByteArray::number(line * 0.01, 'f', 2) + ';' + QByteArray::number(line % 250) + ";-12.5\n";
    const QString file = folder.write("drive.csv", data);

    for (auto _ : state) {
        test_support::FakeHost host;
        ZelSimRecIf simrec(&host, &host.notification);
        simrec.apply_settings({.active = true, .data_file = file});
        if (with_hook) {
            simrec.set_script_file(
                folder.write("drive.sig", "variables { double lines; } on DataRecord { lines = lines + 1; }"));
            if (simrec.reload_script() != 0) {
                state.SkipWithError("the hook does not compile");
                return;
            }
        }
        ArrivalClock clock(simrec.signal_list().find("replay.speed"), timed_lines);
        simrec.register_signal_consumer(&clock);
        ZelMeasurement measurement(host);
        const auto start = std::chrono::steady_clock::now();
        measurement.start();
        test_support::wait_until([&] { return clock.arrivals_.size() >= std::size_t(timed_lines); }, 20'000);
        measurement.stop();

        std::vector<double> errors;
        for (std::size_t line = 0; line < clock.arrivals_.size(); ++line) {
            const double due = 0.005 + 0.010 * double(line);
            errors.push_back(std::chrono::duration<double>(clock.arrivals_[line] - start).count() - due);
        }
        // The start itself takes a moment; the pace counts from the first line.
        const double offset = errors.empty() ? 0 : errors.front();
        for (double& error : errors)
            error = std::abs(error - offset);
        std::ranges::sort(errors);
        state.counters["lines"] = double(clock.arrivals_.size());
        state.counters["error_median_ms"] = errors.empty() ? -1 : errors[errors.size() / 2] * 1000;
        state.counters["error_max_ms"] = errors.empty() ? -1 : errors.back() * 1000;
        if (with_hook) {
            const std::scoped_lock lock(simrec.script_host().mutex());
            ZelScriptRuntime& runtime = simrec.script_host().runtime();
            state.counters["hook_lines"] = runtime.program().data_read_double(runtime.address_of("lines").value_or(0));
        }
        if (test_support::allocations_are_counted())
            state.counters["allocations_per_line"] =
                double(clock.last_allocations_ - clock.first_allocations_) / std::max<double>(1, timed_lines - 1);
    }
}
BENCHMARK(replay_lines_every_10_ms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
