#include "netdb/cluster_list.h"
#include "netdb/file_io_dbc.h"
#include "peer_comparison.h"
#include "support/allocations.h"
#include "support/files.h"
#include "support/programs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

/// About as many messages as make a file of 800 kB.
constexpr uint32_t message_count = 330;
constexpr uint32_t signals_per_message = 8;

CANdbAttributeDefinition attribute_definition(std::string name, CANdbAttributeDefinition::Object object,
                                              CANdbAttributeDefinition::Type type)
{
    return {.name = std::move(name), .object = object, .type = type, .maximum = 65535};
}

/// Messages of eight bytes with signals of mixed lengths, signs and byte orders, described as a real database of a
/// vehicle is: a few attributes for every message and signal, value descriptions for half the signals and comments for
/// some. Signals lie in the first 64 bits; beyond 2,047 messages the identifiers are extended.
std::unique_ptr<CANdbCluster> make_cluster(uint32_t messages)
{
    using Object = CANdbAttributeDefinition::Object;
    using Type = CANdbAttributeDefinition::Type;
    auto cluster = std::make_unique<CANdbCluster>();
    cluster->nodes = {{.name = "Gateway"}, {.name = "Engine"}, {.name = "Brakes"}, {.name = "Display"}};
    cluster->attribute_definitions = {
        attribute_definition("GenMsgCycleTime", Object::message, Type::integer),
        attribute_definition("GenMsgSendType", Object::message, Type::enumeration),
        attribute_definition("GenSigStartValue", Object::signal, Type::integer),
        attribute_definition("GenSigSendType", Object::signal, Type::enumeration),
        attribute_definition("GenSigInactiveValue", Object::signal, Type::integer),
    };
    for (const size_t enumeration : {1, 3})
        cluster->attribute_definitions[enumeration].labels = {"Cyclic", "OnWrite", "OnChange", "IfActive"};
    const CANdbAttributeName cycle_time("GenMsgCycleTime"), message_send_type("GenMsgSendType"),
        start_value("GenSigStartValue"), signal_send_type("GenSigSendType"), inactive_value("GenSigInactiveValue");

    for (uint32_t id = 0; id < messages; ++id) {
        auto message = std::make_unique<CANdbMessage>();
        message->set_name("Message" + std::to_string(id) + "_Status");
        message->id = id;
        message->extended = id > 0x7ff;
        message->length = 8;
        message->transmitters = {cluster->nodes[id % 4].name};
        message->attributes.insert_or_assign(cycle_time, double(10 * (id % 10 + 1)));
        message->attributes.insert_or_assign(message_send_type, double(id % 4));
        for (uint32_t index = 0; index < signals_per_message; ++index) {
            CANdbSignal* signal = message->add_signal(std::make_unique<CANdbSignal>());
            signal->set_name("Message" + std::to_string(id) + "Signal" + std::to_string(index) + "_Actl");
            signal->motorola = id % 2 == 0;
            signal->start_bit = index * 8;
            signal->bit_length = 2 + index;
            signal->value_type = index % 2 ? CANdbValueType::signed_int : CANdbValueType::unsigned_int;
            signal->factor = 0.5;
            signal->maximum = 100;
            signal->unit = "km/h";
            signal->receivers = {cluster->nodes[(id + 1) % 4].name, cluster->nodes[(id + 2) % 4].name};
            signal->attributes.insert_or_assign(start_value, double(index));
            signal->attributes.insert_or_assign(signal_send_type, double(index % 4));
            signal->attributes.insert_or_assign(inactive_value, 0.0);
            if (index % 8 == 0)
                signal->comment = "What this signal means, in about as many words as usual";
            if (index % 2 == 0)
                signal->value_descriptions = {{0, "Inactive"}, {1, "Active"}, {2, "Faulty"}, {3, "NotAvailable"}};
        }
        cluster->add_message(std::move(message));
    }
    return cluster;
}

QString generated_database(const QDir& folder, uint32_t messages)
{
    const QString path = folder.filePath(QStringLiteral("generated_%1.dbc").arg(messages));
    if (!QFile::exists(path))
        CANdbFileIoDbc(path.toStdString()).save(*make_cluster(messages));
    return path;
}

/// The file named by ZEL_BENCH_DBC, or else one generated in the folder.
QString database_path(const QDir& folder)
{
    const QString path = qEnvironmentVariable("ZEL_BENCH_DBC");
    return path.isEmpty() ? generated_database(folder, message_count) : path;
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

/// A first load should take a twentieth of canmatrix's at most, and its peak of memory should grow by less than three
/// times the file's size.
constexpr double canmatrix_goal = 20;
constexpr double most_peak_growth_per_file_byte = 3;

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

/// Set in the program that `first_load` starts to the file that it loads once.
constexpr const char* one_load_variable = "ZEL_BENCH_ONE_DBC_LOAD";

/// A line of this process's status from the kernel, such as "VmRSS:", in bytes; -1 when there is none.
long status_bytes(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toLong() * 1024;
    }
    return -1;
}

/// In a program started by `first_load`: loads the file once and prints its CPU seconds and how much the peak of
/// memory grew, in bytes. True when this is such a program.
///
/// The peak is the kernel's high-water mark of this process's resident memory, set back to what is resident before
/// the load. The peak that `getrusage` reports would not do: a new program inherits it from the process that started
/// it, which holds more than this one when it has built a large database.
bool load_once_if_asked()
{
    if (!qEnvironmentVariableIsSet(one_load_variable))
        return false;
    QFile peak_reset(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = peak_reset.open(QIODevice::WriteOnly) && peak_reset.write("5") == 1;
    peak_reset.close();
    const long before = status_bytes("VmRSS:");
    const double seconds = cpu_seconds_of_load(qEnvironmentVariable(one_load_variable));
    const long after = status_bytes("VmHWM:");
    std::printf("LOAD %g %ld\n", seconds, reset && before >= 0 && after >= 0 ? after - before : -1L);
    return true;
}

/// Loads the file for the first time in a new process of this program, and adds its CPU seconds to `seconds` and its
/// growth of the peak of memory to `peak_growth`, the largest so far. False when the file does not load or the peak
/// cannot be measured.
bool add_first_load(const QString& path, std::vector<double>& seconds, double& peak_growth)
{
    qputenv(one_load_variable, path.toLocal8Bit());
    const auto run =
        test_support::run_program(QCoreApplication::applicationFilePath(), {"--benchmark_filter=^first_load_dbc/"});
    qunsetenv(one_load_variable);
    const QList<QByteArray> words = run.output.mid(run.output.indexOf("LOAD ")).split('\n').front().split(' ');
    if (run.exit_code != 0 || words.size() < 3 || words[1].toDouble() < 0 || words[2].toDouble() < 0)
        return false;
    seconds.push_back(words[1].toDouble());
    peak_growth = std::max(peak_growth, words[2].toDouble());
    return true;
}

/// Each load the first in a new process, ours as canmatrix's, one after the other.
void first_load_dbc(benchmark::State& state)
{
    if (load_once_if_asked()) {
        for (auto _ : state) {
        }
        return;
    }

    const test_support::TempDir folder;
    const QString path = database_path(folder.path());
    std::vector<double> ours;
    std::vector<double> peer;
    double peak_growth = 0;
    for (auto _ : state) {
        for (int load = 0; load < load_count; ++load) {
            if (!add_first_load(path, ours, peak_growth))
                return state.SkipWithError("the file does not load, or its peak of memory cannot be measured");
            peer.push_back(canmatrix_load_seconds(path, 1, true).front());
        }
    }
    bench_support::compare_with_peer(state, "canmatrix", ours, peer);
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1000;
    state.counters["peak_growth_per_file_byte"] = peak_growth / double(QFileInfo(path).size());
    state.counters["goal_held"] = state.counters["times_canmatrix"] >= canmatrix_goal &&
                                  state.counters["peak_growth_per_file_byte"] < most_peak_growth_per_file_byte;
}
BENCHMARK(first_load_dbc)->Iterations(1)->Unit(benchmark::kMillisecond);

/// First loads of a generated file and of one ten times as large, each in a new process, one after the other: how many
/// times as long the larger one takes, at the medians and at its worst.
void first_load_tenfold_dbc(benchmark::State& state)
{
    const test_support::TempDir folder;
    const QString small = generated_database(folder.path(), message_count);
    const QString large = generated_database(folder.path(), message_count * 10);
    std::vector<double> small_seconds;
    std::vector<double> large_seconds;
    double small_peak_growth = 0;
    double peak_growth = 0;
    for (auto _ : state) {
        for (int load = 0; load < load_count; ++load) {
            if (!add_first_load(small, small_seconds, small_peak_growth) ||
                !add_first_load(large, large_seconds, peak_growth))
                return state.SkipWithError("the file does not load, or its peak of memory cannot be measured");
        }
    }
    const double small_median = bench_support::median(small_seconds);
    state.counters["small_median_ms"] = small_median * 1000;
    state.counters["median_ms"] = bench_support::median(large_seconds) * 1000;
    state.counters["worst_ms"] = std::ranges::max(large_seconds) * 1000;
    state.counters["times_as_long"] = bench_support::median(large_seconds) / small_median;
    state.counters["times_as_long_at_worst"] = std::ranges::max(large_seconds) / small_median;
    state.counters["size_ratio"] = double(QFileInfo(large).size()) / double(QFileInfo(small).size());
    state.counters["peak_growth_per_file_byte"] = peak_growth / double(QFileInfo(large).size());
    // No more times as long as the file is large
    state.counters["goal_held"] = state.counters["times_as_long"] <= state.counters["size_ratio"] &&
                                  state.counters["peak_growth_per_file_byte"] < most_peak_growth_per_file_byte;
}
BENCHMARK(first_load_tenfold_dbc)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Items are signal values delivered to a listener.
void decode_frame(benchmark::State& state)
{
    CANdbClusterList list;
    list.append(make_cluster(message_count));
    int64_t values = 0;
    for (const CANdbMessage* message : list.messages()) {
        for (const auto& signal : message->signal_list())
            signal->add_listener([&values](const CANdbRawValue&, int64_t) { ++values; });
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
