#include "support/can_window_rig.h"
#include "windows/send/can_send.h"

#include <benchmark/benchmark.h>

#include <thread>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int row_count = 100;
constexpr int period_ms = 10;
constexpr int frames_per_row = 500;

/// How late each frame is against a perfect period, in ms. The earliest one of each row counts as on time.
std::vector<double> lateness_of(const std::vector<CanFrame>& frames, uint32_t id)
{
    std::vector<double> lateness;
    for (const CanFrame& frame : frames) {
        if (frame.id == id)
            lateness.push_back(double(frame.time_us()) / 1000 - double(lateness.size()) * period_ms);
    }
    const double earliest = std::ranges::min(lateness);
    for (double& value : lateness)
        value -= earliest;
    return lateness;
}

double quantile(std::vector<double> values, double share)
{
    std::ranges::sort(values);
    return values[std::size_t(share * double(values.size() - 1))];
}

/// Rows that start with the measurement, while the GUI thread is blocked for one second in the middle.
void cyclic_rows_with_blocked_gui(benchmark::State& state)
{
    register_send_window();
    FrameRecorder bus;
    CanWindowRig rig;
    rig.add_can();
    rig.add_can().add_receiver(&bus);
    const QString row = R"(( {canif}"CAN1" {id}"%1" {rate}%2 {count}%3 {trigger}"Running" ))";
    QString rows;
    for (int id = 0; id < row_count; ++id)
        rows += row.arg(id).arg(period_ms).arg(frames_per_row);
    rig.load("[CanSend]\nmessages=( " + rows.toStdString() + " )\n");

    for (auto _ : state) {
        if (!rig.start())
            return state.SkipWithError("the measurement does not start");
        QEventLoop loop;
        QTimer::singleShot(2s, [] { std::this_thread::sleep_for(1s); });
        QTimer::singleShot(frames_per_row * period_ms, &loop, &QEventLoop::quit);
        loop.exec();
        bus.frames(row_count * frames_per_row);
        rig.stop();
    }

    const std::vector<CanFrame> frames = bus.frames();
    std::vector<double> all;
    double drift_ms = 0;
    for (uint32_t id = 0; id < row_count; ++id) {
        const std::vector<double> lateness = lateness_of(frames, id);
        const auto tenth = std::ssize(lateness) / 10;
        const double first = quantile({lateness.begin(), lateness.begin() + tenth}, 0.5);
        const double last = quantile({lateness.end() - tenth, lateness.end()}, 0.5);
        drift_ms = std::max(drift_ms, std::abs(last - first));
        all.insert(all.end(), lateness.begin(), lateness.end());
    }
    state.counters["frames"] = double(frames.size());
    state.counters["drift_ms"] = drift_ms;
    state.counters["late_median_ms"] = quantile(all, 0.5);
    state.counters["late_99_ms"] = quantile(all, 0.99);
    state.counters["late_max_ms"] = quantile(all, 1);
}

BENCHMARK(cyclic_rows_with_blocked_gui)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
