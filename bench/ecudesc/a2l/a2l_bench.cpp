#include "ecudesc/a2l/reader.h"
#include "support/descriptions.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

namespace {

constexpr int measurements_per_conversion = 5;

/// "#" is the number of the measurement, "@" that of the conversion.
QByteArray description_with(int measurement_count)
{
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
    for (int index = 0; index < measurement_count / measurements_per_conversion; ++index)
        text += QByteArray(conversion).replace('@', QByteArray::number(index));
    return text + "\n/end MODULE /end PROJECT\n";
}

/// Reads, resolves and frees a generated file, and converts one value of each measurement. 100,000 make 47 MB.
void load_a2l(benchmark::State& state)
{
    const test_support::TempDir folder;
    const QString path = folder.write("large.a2l", description_with(int(state.range())));
    for (auto _ : state) {
        PhWorkspace workspace;
        Asap2Reader(path.toStdString()).parse(workspace);
        workspace.resolve();
        int converted = 0;
        for (const PhEntity* entity : workspace.find_layer_by_name("M")->entities) {
            PhProperty physical;
            entity->coding->conversion->to_physical(PhProperty(32768), physical);
            converted += physical.is_zero();
        }
        if (converted != state.range())
            state.SkipWithError("the file was not read as expected");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

} // namespace

BENCHMARK(load_a2l)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
