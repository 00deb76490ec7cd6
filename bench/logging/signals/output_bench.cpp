/*
 * Times whole recordings through `OutputRecorder`, once for each of five output formats. `record`
 * sets up one writer on a file in a temporary folder; each pass then starts the recorder on it,
 * feeds it the rows of `send_rows` and stops it. A start that fails, or a failure held by the
 * recorder after the stop, ends the benchmark with an error.
 */
#include "base/signal_value.h"
#include "logging/signals/output_format.h"
#include "logging/signals/output_formats.h"
#include "logging/signals/output_recorder.h"
#include "logging/signals/output_writer.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

constexpr int channel_count = 16;
constexpr int row_count = 100'000;

// Channels go from 15 down to 0 and share the row's time, so the flag is true just once, with the
// row's last value. At an interval of 10 ms, row 3 is stamped 30 ms.
void send_rows(OutputRecorder& recorder, int interval_ms)
{
    for (int row = 1; row <= row_count; ++row) {
        const auto time = ZelTimestamp::from_milliseconds(row * interval_ms);
        for (int channel = channel_count - 1; channel >= 0; --channel)
            recorder.record(channel, ZelSignalValue(row * 0.37 + channel, time), channel == 0);
    }
}

/// A whole recording of integer and floating-point channels, in values a second.
void record(benchmark::State& state, const char* format)
{
    register_output_formats();
    const QTemporaryDir dir;
    const auto writer = OutputFormat::find(format)->create_writer();
    writer->set_file_name(dir.filePath("run"));
    writer->set_channel_count(channel_count);
    for (int channel = 0; channel < channel_count; channel += 2)
        writer->set_channel_type(channel, OutputValueType::real);

    OutputRecorder recorder;
    for (auto _ : state) {
        const bool started = recorder.start(*writer);
        send_rows(recorder, writer->time_interval());
        recorder.stop();
        if (!started || recorder.take_failure())
            return state.SkipWithError("the file could not be written");
    }
    state.SetItemsProcessed(state.iterations() * row_count * channel_count);
}

} // namespace

BENCHMARK_CAPTURE(record, csv, "CSV");
BENCHMARK_CAPTURE(record, dat, "DIAdem/DAT");
BENCHMARK_CAPTURE(record, mdf, "Stiegele/MDF");
BENCHMARK_CAPTURE(record, rpc3, "RPCIII");
BENCHMARK_CAPTURE(record, mat, "MatlabL5/DAT");
