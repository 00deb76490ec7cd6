#include "netdb/cluster_list.h"
#include "netdb/file_io_dbc.h"
#include "support/allocations.h"
#include "support/files.h"
#include "support/programs.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr uint32_t message_count = 500;
constexpr uint32_t signals_per_message = 8;

/// Messages of eight bytes with signals of mixed lengths, signs and byte orders.
std::unique_ptr<CANdbCluster> make_cluster()
{
    auto cluster = std::make_unique<CANdbCluster>();
    for (uint32_t id = 0; id < message_count; ++id) {
        auto message = std::make_unique<CANdbMessage>();
        message->set_name("Message" + std::to_string(id));
        message->id = id;
        message->length = 8;
        for (uint32_t index = 0; index < signals_per_message; ++index) {
            CANdbSignal* signal = message->add_signal(std::make_unique<CANdbSignal>());
            signal->set_name("Signal" + std::to_string(index));
            signal->motorola = id % 2 == 0;
            signal->start_bit = index * 7 + (signal->motorola ? 8 : 0);
            signal->bit_length = 2 + index;
            signal->value_type = index % 2 ? CANdbValueType::signed_int : CANdbValueType::unsigned_int;
            signal->comment = "What this signal means, in about as many words as usual";
            signal->value_descriptions = {{0, "inactive"}, {1, "active"}, {2, "faulty"}, {3, "not available"}};
        }
        cluster->add_message(std::move(message));
    }
    return cluster;
}

double canmatrix_load_seconds(const QString& path)
{
    constexpr auto script = "import sys, time, canmatrix.formats\n"
                            "start = time.process_time()\n"
                            "canmatrix.formats.loadp_flat(sys.argv[1])\n"
                            "print(time.process_time() - start)";
    return test_support::run_python(script, {path}).trimmed().toDouble();
}

/// Loads the file named by ZEL_BENCH_DBC, or else a generated one, and compares the CPU time with canmatrix's.
void load_dbc(benchmark::State& state)
{
    const test_support::TempDir folder;
    QString path = qEnvironmentVariable("ZEL_BENCH_DBC");
    if (path.isEmpty()) {
        path = folder.filePath("generated.dbc");
        CANdbFileIoDbc(path.toStdString()).save(*make_cluster());
    }

    const std::clock_t start = std::clock();
    for (auto _ : state) {
        CANdbCluster cluster;
        if (CANdbFileIoDbc(path.toStdString()).load(cluster) != 0) {
            state.SkipWithError("the file does not load");
            return;
        }
    }
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
    state.counters["times_canmatrix"] = canmatrix_load_seconds(path) / seconds;
}
BENCHMARK(load_dbc)->Iterations(50)->Unit(benchmark::kMillisecond);

/// Items are signal values delivered to a listener.
void decode_frame(benchmark::State& state)
{
    CANdbClusterList list;
    list.append(make_cluster());
    int64_t values = 0;
    for (const CANdbMessage* message : list.messages()) {
        for (const auto& signal : message->signal_list())
            signal->add_listener([&values](const CANdbRawValue&, double) { ++values; });
    }

    const uint8_t payload[] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
    uint32_t frame = 0;
    const size_t allocations_before = test_support::allocation_count();
    for (auto _ : state)
        list.decode_frame(frame++ % message_count, payload, sizeof payload, 0);
    const size_t allocations = test_support::allocation_count() - allocations_before;
    state.counters["allocations"] = double(allocations);
    state.SetItemsProcessed(values);
}
BENCHMARK(decode_frame);

} // namespace
