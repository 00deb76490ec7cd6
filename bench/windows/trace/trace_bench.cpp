#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "support/can_window_rig.h"
#include "windows/trace/message_view.h"
#include "windows/trace/trace.h"
#include "windows/trace/trace_message_store.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <thread>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

struct Load {
    int frames_per_second;
    int seconds;
    uint32_t identifiers;
    const char* log_extension;
    int clears = 0;

    int64_t frames() const { return int64_t(frames_per_second) * seconds; }
};

void send_evenly(ZelCanIf& sender, const Load& load)
{
    auto due = std::chrono::steady_clock::now();
    CanFrame frame = can_frame(0, {1, 2, 3, 4, 5, 6, 7, 8});
    for (int64_t sent = 0; sent < load.frames(); std::this_thread::sleep_until(due += 1ms)) {
        for (const int64_t end = sent + load.frames_per_second / 1000; sent < end; ++sent) {
            frame.id = uint32_t(sent % load.identifiers);
            frame.data[0] = uint8_t(sent >> 8);
            sender.send_message(frame);
        }
    }
}

int64_t count_logged_frames(const LogFacility& facility, const QString& path)
{
    const auto reader = LogFacility::create_by_name(facility.name);
    reader->set_filename(path);
    reader->set_write_mode(LogWriteMode::read);
    reader->open();
    int64_t count = 0;
    for (CanFrame frame; reader->read_frame(frame) == LogFileError::Success;)
        ++count;
    return count;
}

template <class Work>
double milliseconds_of(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

/// Runs the event loop while another thread sends, and answers the longest time in which it did not come round.
double run_under_load(ZelCanIf& sender, ZelMessageView& view, const Load& load)
{
    QEventLoop loop;
    QTimer clearing;
    QObject::connect(&clearing, &QTimer::timeout, &view, &ZelMessageView::clear);
    if (load.clears > 0)
        clearing.start(load.seconds * 1000 / load.clears);

    std::atomic<bool> done = false;
    double longest_pause_ms = 0;
    QElapsedTimer since_heartbeat;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest_pause_ms = std::max(longest_pause_ms, double(since_heartbeat.restart()));
        if (done)
            loop.quit();
    });
    since_heartbeat.start();
    heartbeat.start(1ms);

    const std::jthread feeder([&] {
        send_evenly(sender, load);
        done = true;
    });
    loop.exec();
    return longest_pause_ms;
}

/// A saturated virtual bus into a visible trace window that logs.
void saturated_trace(benchmark::State& state, const Load& load)
{
    register_log_facilities();
    register_trace_window();
    CanWindowRig rig;
    rig.add_can();
    ZelCanIf& sender = rig.add_can();

    const LogFacility& facility = *LogFacility::find_by_extension(load.log_extension);
    const QString path = rig.folder.filePath("trace." + facility.extension);
    const QString keys = "[Trace]\nlogger=( {facility}\"%1\" {active}true {filename}\"%2\" )\n";
    auto& window = rig.load<ZelTrace>(keys.arg(facility.name, path).toStdString());
    window.showMaximized();
    ZelMessageView& view = window.view();
    view.store().put({});
    window.update_signals();
    QCoreApplication::processEvents(); // loads the fonts

    for (auto _ : state) {
        if (!rig.start())
            return state.SkipWithError("the measurement does not start");
        state.counters["longest_pause_ms"] = run_under_load(sender, view, load);
        rig.stop();
    }

    int64_t counted = 0;
    for (const TraceRow& row : view.rows().table())
        counted += row.counter;
    view.set_scroll_mode(true);
    state.counters["jump_to_top_ms"] = milliseconds_of([&] {
        view.verticalScrollBar()->setValue(0);
        view.viewport()->repaint();
    });
    state.counters["search_ms"] = milliseconds_of([&] { view.search("absent", false); });
    state.counters["copy_all_ms"] = milliseconds_of([&] { view.clipboard_text(TraceRowChoice::all); });
    state.SetLabel(QString("sent %1, logged %2, counted %3, rows %4 to %5")
                       .arg(load.frames())
                       .arg(count_logged_frames(facility, path))
                       .arg(counted)
                       .arg(view.rows().first())
                       .arg(view.rows().last())
                       .toStdString());
}

/// The receiving thread's share of a traced bus, perhaps logged to .asc: each frame through the store's filter, queue
/// and table into the log, over 2,048 identifiers. The window's side takes the queued frames between batches.
void store_put(benchmark::State& state, bool logging)
{
    constexpr int batch = 20'000;
    register_log_facilities();
    const TempDir folder;
    const auto logger = LogFacility::create_by_name(LogFacility::find_by_extension("asc")->name);
    logger->set_settings({.filename = folder.filePath("run.asc"), .write_mode = LogWriteMode::overwrite});
    if (logger->open() != LogFileError::Success)
        return state.SkipWithError("the log does not open");
    logger->set_stopped(false);
    TraceMessageStore store;
    store.prepare_for_measurement();
    store.set_logger(logging ? logger.get() : nullptr);

    CanFrame frame = can_frame(0, {1, 2, 3, 4, 5, 6, 7, 8});
    uint32_t sent = 0;
    for (auto _ : state) {
        for (int index = 0; index < batch; ++index, ++sent) {
            frame.id = sent % 2048;
            frame.set_time_us(int64_t(sent) * 4 / 10);
            store.put(frame);
        }
        state.PauseTiming();
        store.queue().flush();
        store.provision();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["lost"] = double(store.lost_count());
    store.set_logger(nullptr);
    if (logger->close() != LogFileError::Success)
        state.SkipWithError("the log was not completed");
}

BENCHMARK_CAPTURE(store_put, logging_to_asc, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(store_put, without_log, false)->Unit(benchmark::kMicrosecond);

void once(benchmark::internal::Benchmark* run)
{
    run->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(saturated_trace, text_log, Load{20'000, 30, 100, "txt"})->Apply(once);
BENCHMARK_CAPTURE(saturated_trace, cleared, Load{20'000, 10, 100, "txt", 10})->Apply(once);
BENCHMARK_CAPTURE(saturated_trace, binary_log, Load{100'000, 10, 2048, "zbl"})->Apply(once);

} // namespace
