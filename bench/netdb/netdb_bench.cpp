#include "netdb/cluster_list.h"
#include "netdb/file_io_dbc.h"
#include "peer_comparison.h"
#include "support/allocations.h"
#include "support/files.h"
#include "support/programs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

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

/// The file named by ZEL_BENCH_DBC, or else one generated in the folder.
QString database_path(const QDir& folder)
{
    QString path = qEnvironmentVariable("ZEL_BENCH_DBC");
    if (path.isEmpty()) {
        path = folder.filePath("generated.dbc");
        if (!QFile::exists(path))
            CANdbFileIoDbc(path.toStdString()).save(*make_cluster());
    }
    return path;
}

/// canmatrix's CPU seconds for each of `count` loads of the file, each the first in a new Python process.
std::vector<double> canmatrix_load_seconds(const QString& path, int count, bool first_loads)
{
    constexpr auto script = "import sys, time, canmatrix.formats\n"
                            "for _ in range(int(sys.argv[2])):\n"
                            "    start = time.process_time()\n"
                            "    canmatrix.formats.loadp_flat(sys.argv[1])\n"
                            "    print(time.process_time() - start)";
    std::vector<double> seconds;
    for (int run = 0; run < (first_loads ? count : 1); ++run) {
        const QString loads = QString::number(first_loads ? 1 : count);
        for (const QByteArray& line : test_support::run_python(script, {path, loads}).trimmed().split('\n'))
            seconds.push_back(line.toDouble());
    }
    return seconds;
}

double cpu_seconds_of_load(const QString& path)
{
    const std::clock_t start = std::clock();
    CANdbCluster cluster;
    const bool loaded = CANdbFileIoDbc(path.toStdString()).load(cluster) == 0;
    return loaded ? double(std::clock() - start) / CLOCKS_PER_SEC : -1;
}

constexpr int load_count = 20;

/// Loads in this process, one after the other, against canmatrix's loads in one Python process, as many.
void load_dbc(benchmark::State& state)
{
    const test_support::TempDir folder;
    const QString path = database_path(folder.path());
    std::vector<double> ours;
    for (auto _ : state) {
        for (int load = 0; load < load_count; ++load)
            ours.push_back(cpu_seconds_of_load(path));
    }
    if (std::ranges::min(ours) < 0)
        return state.SkipWithError("the file does not load");
    bench_support::compare_with_peer(state, "canmatrix", ours, canmatrix_load_seconds(path, load_count, false));
}
BENCHMARK(load_dbc)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Set in the program that this benchmark starts to the file that it loads once.
constexpr const char* one_load_variable = "ZEL_BENCH_ONE_DBC_LOAD";

/// Each load the first in a new process, ours as canmatrix's. A started process prints its CPU seconds and how much its
/// peak of memory grew, in bytes.
void first_load_dbc(benchmark::State& state)
{
    if (qEnvironmentVariableIsSet(one_load_variable)) {
        const QString path = qEnvironmentVariable(one_load_variable);
        for (auto _ : state) {
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            const double seconds = cpu_seconds_of_load(path);
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            std::printf("LOAD %g %ld\n", seconds, (after.ru_maxrss - before.ru_maxrss) * 1024);
        }
        return;
    }

    const test_support::TempDir folder;
    const QString path = database_path(folder.path());
    std::vector<double> ours;
    std::vector<double> peer;
    double peak_growth = 0;
    qputenv(one_load_variable, path.toLocal8Bit());
    for (auto _ : state) {
        for (int load = 0; load < load_count; ++load) {
            const auto run = test_support::run_program(QCoreApplication::applicationFilePath(),
                                                       {"--benchmark_filter=^first_load_dbc/"});
            const QByteArray line = run.output.mid(run.output.indexOf("LOAD ")).split('\n').front();
            const QList<QByteArray> words = line.split(' ');
            if (run.exit_code != 0 || words.size() < 3 || words[1].toDouble() < 0) {
                qunsetenv(one_load_variable);
                return state.SkipWithError("the file does not load");
            }
            ours.push_back(words[1].toDouble());
            peak_growth = std::max(peak_growth, words[2].toDouble());
            peer.push_back(canmatrix_load_seconds(path, 1, true).front());
        }
    }
    qunsetenv(one_load_variable);
    bench_support::compare_with_peer(state, "canmatrix", ours, peer);
    state.counters["peak_growth_per_file_byte"] = peak_growth / double(QFileInfo(path).size());
}
BENCHMARK(first_load_dbc)->Iterations(1)->Unit(benchmark::kMillisecond);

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
