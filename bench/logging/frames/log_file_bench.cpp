// Frames a second for each format, and the processor time of a run against that of python3-can on the same frames.
// A million frames of .asc are also written against copying the same bytes into a file, and read against `wc -l` of
// the file: what no writer or reader of lines can beat.

#include "base/byte_order.h"
#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "peer_comparison.h"
#include "platform/output_file.h"
#include "support/can_rig.h"
#include "support/programs.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint32_t frame_count = 500'000;

constexpr int run_count = 5;

/// Before this program's text logs were made fast, a million frames of .asc took 0.38 s to write and 0.22 s to read;
/// they should take a third of that at most.
constexpr double former_asc_write_ms = 380;
constexpr double former_asc_read_ms = 220;
constexpr double asc_speed_up_goal = 3;

/// BLF reading should stay within so many times the time that zlib takes to inflate the file's containers.
constexpr double blf_most_times_zlib = 1.3;

/// Writes or reads a file in the format of its extension so many times, and prints the processor seconds of each.
/// Writing builds each frame as it goes, as the frames of a bus come.
constexpr const char* python_script = R"(
import can, sys, time
job, path, count, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
for run in range(runs):
    start = time.process_time()
    if job == 'write':
        with can.Logger(path) as writer:
            for i in range(count):
                data = [(i + k * 37) % 256 for k in range(8)]
                writer.on_message_received(can.Message(timestamp=i / 1e5, arbitration_id=i % 2048,
                                                       is_extended_id=False, channel=i % 2, data=data))
    else:
        assert sum(1 for _ in can.LogReader(path)) == count
    print(time.process_time() - start)
)";

std::vector<double> python_seconds(const QString& job, const QString& path, int runs = run_count,
                                   uint32_t count = frame_count)
{
    const QStringList arguments{job, path, QString::number(count), QString::number(runs)};
    std::vector<double> seconds;
    for (const QByteArray& line : test_support::run_python(python_script, arguments).trimmed().split('\n'))
        seconds.push_back(line.toDouble());
    return seconds;
}

double process_seconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

std::unique_ptr<LogFile> log_file(const QString& extension, const QString& path, LogWriteMode mode)
{
    register_log_facilities();
    auto file = LogFacility::create_by_name(LogFacility::find_by_extension(extension)->name);
    file->set_settings({.filename = path, .write_mode = mode});
    return file;
}

bool write_frames(const QString& extension, const QString& path, uint32_t count = frame_count)
{
    const auto logger = log_file(extension, path, LogWriteMode::overwrite);
    if (logger->open() != LogFileError::Success)
        return false;
    logger->set_stopped(false);
    for (uint32_t index = 0; index < count; ++index) {
        CanFrame frame{.id = index % 2048, .channel = uint8_t(index % 2), .dlc = 8};
        frame.set_time_us(index * 10);
        for (uint32_t byte = 0; byte < frame.dlc; ++byte)
            frame.data[byte] = uint8_t(index + byte * 37);
        logger->log_message(frame);
    }
    return logger->close() == LogFileError::Success;
}

uint32_t count_frames(LogFile& reader)
{
    reader.open();
    uint32_t count = 0;
    for (CanFrame frame; reader.read_frame(frame) == LogFileError::Success;)
        ++count;
    return count;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Copies the file to a new one in its folder a large block at a time, as `cp` does, and answers the wall seconds that
/// took, or nothing when it failed. Like a log, the copy is left to the system to write to the disc.
std::optional<double> copy_seconds(const QString& path)
{
    constexpr qint64 block_size = 1024 * 1024;
    static QByteArray block(block_size, Qt::Uninitialized);
    const QString copy = path + ".copy";
    QFile source(path), target(copy);
    const auto start = std::chrono::steady_clock::now();
    bool copied = source.open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
                  target.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    for (qint64 length; copied && (length = source.read(block.data(), block_size)) > 0;)
        copied = target.write(block.constData(), length) == length;
    target.close();
    const double seconds = seconds_since(start);
    QFile::remove(copy);
    return copied && target.error() == QFileDevice::NoError ? std::optional(seconds) : std::nullopt;
}

/// Puts the file's pages on the disc and waits until they are there.
void write_back(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        fdatasync(file.handle());
}

/// Whether our median time is within the goal, which is printed beside it.
void report_goal(benchmark::State& state, const std::vector<double>& seconds, double goal_ms)
{
    state.counters["goal_ms"] = goal_ms;
    state.counters["goal_held"] = !seconds.empty() && bench_support::median(seconds) * 1000 <= goal_ms;
}

/// Items are frames. A run lasts from opening the file until it is closed, the time that a user waits for, and is
/// written to the same file each time, as a user's measurements are. Its wall time stands against copying the bytes
/// that it wrote to a new file, after each run: the least that putting them into a file takes. Between runs, untimed,
/// the last run's file is written back to the disc, as the system has long done by the time a user starts the next
/// measurement: emptying a file whose pages are still on their way waits for them. For the formats that python-can
/// also writes, the processor time of each run against its own.
void write_log(benchmark::State& state, const QString& extension, uint32_t count = frame_count)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("run." + extension);
    std::vector<double> seconds, wall_seconds, copy_wall_seconds;
    for (auto _ : state) {
        const double start = process_seconds();
        const auto wall_start = std::chrono::steady_clock::now();
        if (!write_frames(extension, path, count))
            state.SkipWithError("the file was not written");
        wall_seconds.push_back(seconds_since(wall_start));
        seconds.push_back(process_seconds() - start);

        state.PauseTiming();
        if (const auto copied = copy_seconds(path))
            copy_wall_seconds.push_back(*copied);
        write_back(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    bench_support::compare_with_peer(state, "copy", wall_seconds, copy_wall_seconds, "wall_");
    if (extension != "asc")
        return;
    bench_support::compare_with_peer(state, "python", seconds, python_seconds("write", path, run_count, count));
    report_goal(state, wall_seconds, former_asc_write_ms / asc_speed_up_goal * count / 1e6);
}

/// The processor seconds of `wc -l` counting the lines of the file, each in a new process, as many times as ours.
std::vector<double> line_count_seconds(const QString& path, int runs = run_count)
{
    const auto children_seconds = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    };
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const double start = children_seconds();
        if (test_support::run_program("wc", {"-l", path}).exit_code != 0)
            return {};
        seconds.push_back(children_seconds() - start);
    }
    return seconds;
}

/// What reading a BLF file cannot do without: reading the file and inflating its containers with zlib, nothing more.
/// Answers the processor seconds that took, or nothing when the file has no packed bytes.
std::optional<double> inflate_seconds(const QString& path)
{
    constexpr uint32_t container_type = 10;
    const double start = process_seconds();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const auto* const data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    std::size_t at = size >= 8 ? load_le<uint32_t>(data + 4) : size; // past the file header
    std::size_t inflated = 0;
    std::vector<Bytef> unpacked;
    while (at + 32 <= size) {
        if (data[at] == 0) { // padding between objects
            ++at;
            continue;
        }
        const std::size_t header_length = load_le<uint16_t>(data + at + 4);
        const std::size_t object_size = load_le<uint32_t>(data + at + 8);
        if (object_size < 32 || at + object_size > size)
            break;
        if (load_le<uint32_t>(data + at + 12) == container_type) {
            const uint8_t* const container = data + at + header_length;
            uLongf produced = load_le<uint32_t>(container + 8);
            unpacked.resize(produced);
            if (uncompress(unpacked.data(), &produced, container + 16, uLong(object_size - header_length - 16)) == Z_OK)
                inflated += produced;
        }
        at += object_size;
    }
    if (inflated == 0)
        return std::nullopt;
    return process_seconds() - start;
}

void read_log(benchmark::State& state, const QString& extension, uint32_t count = frame_count)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("run." + extension);
    if (extension == "blf")
        python_seconds("write", path, 1, count);
    else
        write_frames(extension, path, count);

    const auto reader = log_file(extension, path, LogWriteMode::read);
    std::vector<double> seconds;
    // zlib inflates the BLF file's containers after each of our runs, so that a change of the machine's load between
    // runs falls on both alike.
    std::vector<double> inflate_runs;
    for (auto _ : state) {
        const double start = process_seconds();
        if (count_frames(*reader) != count)
            state.SkipWithError("frames are missing");
        seconds.push_back(process_seconds() - start);
        if (extension != "blf")
            continue;
        state.PauseTiming();
        if (const auto inflated = inflate_seconds(path))
            inflate_runs.push_back(*inflated);
        else
            state.SkipWithError("zlib found no containers to inflate");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    if (extension == "asc" || extension == "blf")
        bench_support::compare_with_peer(state, "python", seconds, python_seconds("read", path, run_count, count));
    if (extension == "asc" && count != frame_count) {
        bench_support::compare_with_peer(state, "wc", seconds, line_count_seconds(path));
        report_goal(state, seconds, former_asc_read_ms / asc_speed_up_goal * count / 1e6);
    }
    if (extension == "blf") {
        bench_support::compare_with_peer(state, "zlib", seconds, inflate_runs);
        state.counters["goal_held"] =
            state.counters.contains("times_zlib") && state.counters["times_zlib"] >= 1 / blf_most_times_zlib;
    }
}

/// So many frames a millisecond through a virtual bus into a text log, written on the receiving thread, while the GUI
/// thread processes no event. An .asc file that holds them all must also hold them for python-can.
void saturated_bus(benchmark::State& state, const QString& extension, uint32_t frames_per_millisecond,
                   uint32_t count = frame_count)
{
    struct Receiver : CanFrameReceiver {
        void put(const CanFrame& frame) override { logger->log_message(frame); }
        std::unique_ptr<LogFile> logger;
    } receiver;

    test_support::CanRig rig;
    ZelCanIf& sender = rig.add();
    rig.add().add_receiver(&receiver);
    receiver.logger = log_file(extension, rig.folder.filePath("run." + extension), LogWriteMode::overwrite);
    LogFile& logger = *receiver.logger;
    if (logger.open() != LogFileError::Success || !rig.start())
        return state.SkipWithError("the measurement did not start");
    logger.set_stopped(false);

    for (auto _ : state) {
        auto due = std::chrono::steady_clock::now();
        for (uint32_t index = 0; index < count; ++index) {
            if (index % frames_per_millisecond == 0)
                std::this_thread::sleep_until(due += std::chrono::milliseconds(1));
            sender.send_message({.id = index % 2048, .dlc = 8});
        }
    }
    rig.stop();
    logger.set_write_mode(LogWriteMode::read);
    const uint32_t lost = count - count_frames(logger);
    state.counters["lost"] = lost;
    if (extension == "asc" && lost == 0)
        python_seconds("read", logger.path(), 1, count);
}

/// As many runs as Python makes
void five_times(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(run_count)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(write_log, txt, "txt")->Apply(five_times);
BENCHMARK_CAPTURE(write_log, zbl, "zbl")->Apply(five_times);
BENCHMARK_CAPTURE(write_log, mdf, "log")->Apply(five_times);
BENCHMARK_CAPTURE(write_log, asc, "asc")->Apply(five_times);
BENCHMARK_CAPTURE(write_log, asc_1m, "asc", 1'000'000)->Apply(five_times);
BENCHMARK_CAPTURE(read_log, txt, "txt")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, zbl, "zbl")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, mdf, "log")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, asc, "asc")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, asc_1m, "asc", 1'000'000)->Apply(five_times);
BENCHMARK_CAPTURE(read_log, blf, "blf")->Apply(five_times);
BENCHMARK_CAPTURE(saturated_bus, txt_100k_a_second, "txt", 100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saturated_bus, asc_2500k_a_second_for_2s, "asc", 2500, 5'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
