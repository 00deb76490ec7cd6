/*
 * Generates A2L files of a chosen size and times how long it takes to read them, resolve their
 * references and free the result. Each load also converts one raw value per measurement, which
 * proves that the measurements were read and linked to their conversions. One benchmark gives the
 * throughput at two sizes, the other compares a file with one twice as long to show whether the
 * time grows linearly. The files are written before the timed loops, so generating them costs
 * nothing there.
 */
#include "ecudesc/a2l/reader.h"
#include "support/descriptions.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <array>
#include <chrono>

namespace {

constexpr int measurements_per_conversion = 5;

/// "#" is the number of the measurement, "@" that of the conversion.
QByteArray description_with(int measurement_count)
{
    // The number is appended to the address as it stands: measurement 12 gets 0x8012 and
    // conversion 12 / 5 = 2.
    const QByteArray measurement = R"(
    /begin MEASUREMENT engine.cylinder[#].pressure "Pressure in cylinder # at the top dead centre, filtered"
      UWORD conversion.@ 1 100 -3276.8 3276.7
      ECU_ADDRESS 0x80#
      BIT_MASK 0xFFFF
      FORMAT "%8.3"
      DISPLAY_IDENTIFIER pressure_#
      /begin IF_DATA XCP
        /begin DAQ_EVENT VARIABLE /begin DEFAULT_EVENT_LIST EVENT 1 /end DEFAULT_EVENT_LIST /end DAQ_EVENT
      /end IF_DATA
    /end MEASUREMENT)";
    // RAT_FUNC gives the raw value from the physical one, here raw = 10 * physical + 32768. Raw
    // 32768 is therefore 0 bar, the value load() looks for, and raw 0 is -3276.8, the lower limit
    // above.
    const QByteArray conversion = R"(
    /begin COMPU_METHOD conversion.@ "Tenths of a bar" RAT_FUNC "%8.3" "bar"
      COEFFS 0 10 32768 0 0 1
    /end COMPU_METHOD)";

    QByteArray text = R"(/begin PROJECT P "" /begin MODULE M "")";
    for (int index = 0; index < measurement_count; ++index) {
        text += QByteArray(measurement)
                    .replace('#', QByteArray::number(index))
                    .replace('@', QByteArray::number(index / measurements_per_conversion));
    }
    // The count must be a multiple of 5, or the last measurements would name a conversion that is
    // not written. The conversions follow the measurements, so each reference points forward.
    for (int index = 0; index < measurement_count / measurements_per_conversion; ++index)
        text += QByteArray(conversion).replace('@', QByteArray::number(index));
    return text + "\n/end MODULE /end PROJECT\n";
}

/// Reads, resolves and frees the file, and converts one value of each measurement. Answers whether all were read.
bool load(const QString& path, int measurement_count)
{
    PhWorkspace workspace;
    Asap2Reader(path.toStdString()).parse(workspace);
    workspace.resolve();
    int converted = 0;
    // "M" is the module's name in the generated text. The conversions are reached through the
    // references, hence only after resolve().
    for (const PhEntity* entity : workspace.find_layer_by_name("M")->entities) {
        PhProperty physical;
        entity->coding->conversion->to_physical(PhProperty(32768), physical);
        converted += physical.is_zero();
    }
    return converted == measurement_count;
}

/// 100,000 measurements make 47 MB.
void load_a2l(benchmark::State& state)
{
    const test_support::TempDir folder;
    const QString path = folder.write("large.a2l", description_with(int(state.range())));
    for (auto _ : state) {
        if (!load(path, int(state.range())))
            state.SkipWithError("the file was not read as expected");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

/// Reads a file and one of twice its size by turns, so that both find the heap alike. "ratio" is how much longer the
/// larger one takes: 2 when reading is linear.
void load_a2l_of_double_size(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const test_support::TempDir folder;
    const int count = int(state.range());
    const std::array sizes{count, 2 * count};
    const std::array paths{folder.write("small.a2l", description_with(sizes[0])),
                           folder.write("large.a2l", description_with(sizes[1]))};
    std::array<Clock::duration, 2> spent{};
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            // Swaps the order every round: small then large in round 0, large then small in round
            // 1.
            const auto which = std::size_t(turn ^ (round & 1));
            const auto start = Clock::now();
            if (!load(paths[which], sizes[which]))
                state.SkipWithError("the file was not read as expected");
            spent[which] += Clock::now() - start;
        }
        ++round;
    }
    const auto milliseconds = [&](std::size_t which) {
        return std::chrono::duration<double, std::milli>(spent[which]).count() / double(state.iterations());
    };
    state.counters["small_ms"] = milliseconds(0);
    state.counters["large_ms"] = milliseconds(1);
    state.counters["ratio"] = milliseconds(1) / milliseconds(0);
}

} // namespace

BENCHMARK(load_a2l)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
// An even number of iterations lets each file go first equally often, twice here.
BENCHMARK(load_a2l_of_double_size)->Arg(50'000)->Iterations(4)->Unit(benchmark::kMillisecond);
