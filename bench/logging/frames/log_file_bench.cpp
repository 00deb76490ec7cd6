// Frames a second of CPU time, for each format and for python3-can on the same frames.

#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "support/can_rig.h"
#include "support/programs.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <thread>

namespace {

constexpr uint32_t frame_count = 500'000;

/// Writes or reads a file in the format of its extension, and prints the CPU seconds that took.
constexpr const char* python_script = R"(
import can, sys, time
job, path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
if job == 'write':
    frames = [can.Message(i / 1e5, i % 2048, False, channel=i % 2, data=[(i + k * 37) % 256 for k in range(8)])
              for i in range(count)]
    start = time.process_time()
    with can.Logger(path) as writer:
        for frame in frames:
            writer.on_message_received(frame)
else:
    start = time.process_time()
    assert sum(1 for _ in can.LogReader(path)) == count
print(time.process_time() - start)
)";

double python_seconds(const QString& job, const QString& path)
{
    return test_support::run_python(python_script, {job, path, QString::number(frame_count)}).trimmed().toDouble();
}

void compare_with_python(benchmark::State& state, const QString& job, const QString& path)
{
    state.counters["python_per_second"] = frame_count / python_seconds(job, path);
}

std::unique_ptr<LogFile> log_file(const QString& extension, const QString& path, LogWriteMode mode)
{
    register_log_facilities();
    auto file = LogFacility::create_by_name(LogFacility::find_by_extension(extension)->name);
    file->set_settings({.filename = path, .write_mode = mode});
    return file;
}

bool write_frames(const QString& extension, const QString& path)
{
    const auto logger = log_file(extension, path, LogWriteMode::overwrite);
    if (logger->open() != LogFileError::Success)
        return false;
    logger->set_stopped(false);
    for (uint32_t index = 0; index < frame_count; ++index) {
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

void write_log(benchmark::State& state, const QString& extension)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("run." + extension);
    for (auto _ : state) {
        if (!write_frames(extension, path))
            state.SkipWithError("the file was not written");
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
    if (extension == "asc")
        compare_with_python(state, "write", path);
}

void read_log(benchmark::State& state, const QString& extension)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("run." + extension);
    if (extension == "blf")
        python_seconds("write", path);
    else
        write_frames(extension, path);

    const auto reader = log_file(extension, path, LogWriteMode::read);
    for (auto _ : state) {
        if (count_frames(*reader) != frame_count)
            state.SkipWithError("frames are missing");
    }
    state.SetItemsProcessed(state.iterations() * frame_count);
    if (extension == "asc" || extension == "blf")
        compare_with_python(state, "read", path);
}

/// 100,000 frames a second through a virtual bus into a text log, while the GUI thread processes no event.
void saturated_bus(benchmark::State& state)
{
    struct Receiver : CanFrameReceiver {
        void put(const CanFrame& frame) override { logger->log_message(frame); }
        std::unique_ptr<LogFile> logger;
    } receiver;
    constexpr uint32_t frames_per_millisecond = 100;

    test_support::CanRig rig;
    ZelCanIf& sender = rig.add();
    rig.add().add_receiver(&receiver);
    receiver.logger = log_file("txt", rig.folder.filePath("run.txt"), LogWriteMode::overwrite);
    LogFile& logger = *receiver.logger;
    if (logger.open() != LogFileError::Success || !rig.start())
        return state.SkipWithError("the measurement did not start");
    logger.set_stopped(false);

    for (auto _ : state) {
        auto due = std::chrono::steady_clock::now();
        for (uint32_t index = 0; index < frame_count; ++index) {
            if (index % frames_per_millisecond == 0)
                std::this_thread::sleep_until(due += std::chrono::milliseconds(1));
            sender.send_message({.id = index % 2048, .dlc = 8});
        }
    }
    rig.stop();
    logger.set_write_mode(LogWriteMode::read);
    state.counters["lost"] = frame_count - count_frames(logger);
}

/// A fixed count, so that Python runs once.
void five_times(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(5)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(write_log, txt, "txt")->Apply(five_times);
BENCHMARK_CAPTURE(write_log, zbl, "zbl")->Apply(five_times);
BENCHMARK_CAPTURE(write_log, mdf, "log")->Apply(five_times);
BENCHMARK_CAPTURE(write_log, asc, "asc")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, txt, "txt")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, zbl, "zbl")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, mdf, "log")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, asc, "asc")->Apply(five_times);
BENCHMARK_CAPTURE(read_log, blf, "blf")->Apply(five_times);
BENCHMARK(saturated_bus)->Iterations(1)->Unit(benchmark::kMillisecond);
