// A long measurement over XCP on UDP: the simulated ECU sends a DAQ list of counters every 10 ms while two values are
// polled and, now and then, an answer comes after its command gave up. Every counter must arrive, once and in order;
// no poll may be answered with another address's bytes; the memory must stay flat after the first minute.
//
//     diag_bench --benchmark_filter=xcp_on_udp_endurance --endurance_seconds=600
//
// Without the option the run is short.

#include "diag/diag_if.h"
#include "interfaces/runtime_events.h"
#include "interfaces/signal_list.h"
#include "support/ecu_on_udp.h"

#include <QCoreApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using test_support::EcuOnUdp;
using test_support::SimulatedEcu;

constexpr int counter_count = 200; ///< one DTO each: 20,000 DTOs a second
constexpr uint32_t counter_address = 0x2000;
// The last counter lies at 0x2000 + 4 * 199 = 0x231C, so writing the counters never touches the
// polled values from here on.
constexpr uint32_t poll_address = 0x3000;
constexpr float poll_values[] = {1.5f, -2.5f};
constexpr auto raster = 10ms;
constexpr int default_seconds = 10;
/// The master tolerates three time-outs a measurement.
constexpr int late_answer_count = 2;
// Far beyond the 25 ms time-outs that description() declares for the protocol layer, so the answer
// comes long after its command was given up.
constexpr auto late_answer_delay = 1500ms;
constexpr uint32_t loopback_net = 0x7f000000u | 23u << 8;

int endurance_seconds()
{
    constexpr QLatin1String option("--endurance_seconds=");
    for (const QString& argument : QCoreApplication::arguments()) {
        // The first match wins. Text that is not a number turns into 0 and is raised to 1, so the
        // rate computed at the end never divides by zero.
        if (argument.startsWith(option))
            return std::max(1, argument.mid(option.size()).toInt());
    }
    return default_seconds;
}

long resident_kilobytes()
{
    // Reads word by word until the "VmRSS:" label; the word after it is the resident size in kB.
    // The result is 0 if the file or the label is not there.
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

// Builds the A2L text that the interface loads. Everything is big-endian, as the ECU is set up
// below. A DTO holds 8 bytes: after the one-byte identification only one ULONG of 4 bytes fits,
// which is why each counter fills a DTO of its own. Event channel 1 is the one that
// trigger_event(1) fires.
QByteArray description()
{
    QByteArray text =
        "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n"
        "/begin MOD_COMMON \"\" BYTE_ORDER MSB_FIRST /end MOD_COMMON\n"
        "/begin IF_DATA XCP /begin PROTOCOL_LAYER 0x100 25 25 25 25 25 5 5 8 8 BYTE_ORDER_MSB_FIRST "
        "ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER "
        "/begin DAQ DYNAMIC 1 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
        "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 7 OVERLOAD_INDICATION_PID "
        "/begin EVENT \"10ms\" \"r10\" 1 DAQ 1 10 6 0 /end EVENT /end DAQ "
        "/begin XCP_ON_UDP_IP 0x100 47300 ADDRESS \"127.0.23.2\" /end XCP_ON_UDP_IP /end IF_DATA\n";
    for (int index = 0; index < counter_count; ++index) {
        // The address goes out in hexadecimal after a literal "0x"; counter 5 gets 0x2014.
        text += "/begin MEASUREMENT c" + QByteArray::number(index) +
                " \"\" ULONG NO_COMPU_METHOD 0 0 0 4294967295 ECU_ADDRESS 0x" +
                QByteArray::number(counter_address + 4 * index, 16) + " /end MEASUREMENT\n";
    }
    for (std::size_t index = 0; index < std::size(poll_values); ++index) {
        text += "/begin MEASUREMENT p" + QByteArray::number(qulonglong(index)) +
                " \"\" FLOAT32_IEEE NO_COMPU_METHOD 0 0 -100 100 ECU_ADDRESS 0x" +
                QByteArray::number(qulonglong(poll_address + 4 * index), 16) + " /end MEASUREMENT\n";
    }
    return text + "/end MODULE\n/end PROJECT\n";
}

// Names the signals to measure. The counters carry the raster "10ms", the name of the event in
// description(), and so are sent by DAQ; the two values have no raster and are polled.
QString entity_refs()
{
    QString text = "entity_ref_list=(";
    for (int index = 0; index < counter_count; ++index)
        text += QString(" ( {name}\"c%1\" {rate}10 {raster}\"10ms\" )").arg(index);
    for (std::size_t index = 0; index < std::size(poll_values); ++index)
        text += QString(" ( {name}\"p%1\" {rate}20 )").arg(index);
    return text + " )\n";
}

/// Checks that a counter's values go up by one, without a gap. Allocates nothing.
class CounterCheck : public ZelSignalConsumer {
public:
    explicit CounterCheck(ZelSignal* signal) : signal_(signal) {}
    ZelSignal* signal() const override { return signal_; }

    void process_value(const ZelSignalValue& value) override
    {
        const auto count = uint32_t(value.to_int());
        ++received;
        // Counters start at tick 1, so 0 is only the memory's state before the first write. It
        // also means "nothing seen yet" in last_ and first.
        if (count == 0) // before the first tick
            return;
        // The new value becomes the reference whatever the verdict. After 5, an 8 adds 2 to lost
        // (6 and 7), while another 5 or a 4 counts as misordered.
        const uint32_t last = last_.exchange(count);
        if (last != 0 && count != last + 1) {
            if (count > last)
                lost += count - last - 1;
            else
                ++misordered;
        }
        if (first == 0)
            first = count;
    }

    uint32_t last() const { return last_; }

    // Atomic because the benchmark's thread looks at the results while values may still be
    // arriving on another one.
    std::atomic<uint64_t> received = 0;
    std::atomic<uint64_t> lost = 0;
    std::atomic<uint64_t> misordered = 0;
    std::atomic<uint32_t> first = 0;

private:
    ZelSignal* signal_;
    std::atomic<uint32_t> last_ = 0;
};

/// Checks that a polled value is always its own address's.
class PollCheck : public ZelSignalConsumer {
public:
    PollCheck(ZelSignal* signal, float expected) : signal_(signal), expected_(expected) {}
    ZelSignal* signal() const override { return signal_; }

    void process_value(const ZelSignalValue& value) override
    {
        ++received;
        // An exact comparison works here: 1.5 and -2.5 have exact binary forms and no conversion
        // is applied to them. As the two differ, an answer credited to the wrong address shows up
        // at once.
        if (value.to_double() != double(expected_))
            ++wrong;
    }

    std::atomic<uint64_t> received = 0;
    std::atomic<uint64_t> wrong = 0;

private:
    ZelSignal* signal_;
    float expected_;
};

// Most significant byte first, whatever the host's own order: 300 becomes 00 00 01 2C.
std::array<uint8_t, 4> big_endian(uint32_t value)
{
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

void xcp_on_udp_endurance(benchmark::State& state)
{
    const int seconds = endurance_seconds();
    test_support::DiagOnUdp setup;
    test_support::FakeHost& host = setup.host;

    EcuOnUdp peer({loopback_net | 2, 47300});
    SimulatedEcu& ecu = peer.ecu;
    ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    ecu.set_dtos_per_datagram(4);
    for (std::size_t index = 0; index < std::size(poll_values); ++index) {
        uint32_t bits = 0;
        // Takes the float's bit pattern, not its rounded value: 1.5f gives 0x3FC00000, stored as
        // 3F C0 00 00. The values are in place before the measurement starts, so even the first
        // poll can be checked.
        std::memcpy(&bits, &poll_values[index], sizeof bits);
        ecu.write(poll_address + 4 * uint32_t(index), big_endian(bits));
    }

    const QString path = setup.folder.write("endurance.a2l", description());
    // The two-argument arg() fills both places in one pass, so a percent sign within the path is
    // not taken for a place marker.
    const bool created =
        setup.create(QString("[Udp]\nactive=1\nremote_ip_address=\"127.0.23.2\"\nremote_port_number=47300\n"
                             "local_ip_address=\"127.0.23.1\"\nlocal_port_number=47301\nlocal_port_valid=1\n"
                             "remote_port_valid=1\n[Diag]\nactive=1\nchannel_name=\"Udp1\"\ndb_file_count=1\n"
                             "db_file_0=\"%1\"\n%2")
                         .arg(path, entity_refs()));
    if (!created) {
        state.SkipWithError("the interfaces were not created");
        return;
    }
    ZelDiagIf& diag = setup.diag();

    std::vector<std::shared_ptr<CounterCheck>> counters;
    for (int index = 0; index < counter_count; ++index)
        counters.push_back(std::make_shared<CounterCheck>(diag.signal_list().find(QString("c%1").arg(index))));
    std::vector<std::shared_ptr<PollCheck>> polls;
    for (std::size_t index = 0; index < std::size(poll_values); ++index)
        polls.push_back(
            std::make_shared<PollCheck>(diag.signal_list().find(QString("p%1").arg(index)), poll_values[index]));
    ZelMeasurement& measurement = setup.measurement();
    // The lambda refers to this function's locals, so the signal must not be emitted once they are
    // gone.
    QObject::connect(&measurement, &ZelMeasurement::prepare_automatic_update, [&] {
        for (const auto& counter : counters)
            diag.register_signal_consumer(counter);
        for (const auto& poll : polls)
            diag.register_signal_consumer(poll);
    });

    for (auto _ : state) {
        if (measurement.start() != ZelMeasurement::StartResult::started) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(host.log()));
            state.SkipWithError("the measurement did not start");
            return;
        }
        // No tick may be written before the list runs, for the summary counts each tick missing at
        // the start as lost. qWaitFor() keeps the event loop turning meanwhile.
        const bool running = QTest::qWaitFor(
            [&] {
                const auto lists = ecu.daq_lists();
                return std::ranges::any_of(lists, &SimulatedEcu::DaqListState::running);
            },
            10'000);
        if (!running) {
            measurement.stop();
            std::fprintf(stderr, "%s\n", qUtf8Printable(host.log()));
            state.SkipWithError("the ECU runs no DAQ list");
            return;
        }

        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        // The memory baseline is taken after a sixth of the run, at most a minute: 1 s for a run
        // of 10 s (whole seconds), 60 s for one of 600 s.
        const auto settled = start + std::min<std::chrono::seconds>(60s, std::chrono::seconds(seconds) / 6);
        std::vector<std::chrono::steady_clock::time_point> late_answers;
        // Spreads the late answers evenly, in whole seconds: after 3 s and 6 s in a run of 10 s.
        for (int index = 1; index <= late_answer_count; ++index)
            late_answers.push_back(start + std::chrono::seconds(seconds) * index / (late_answer_count + 1));
        long settled_kilobytes = 0;
        uint32_t tick = 0;
        // The deadlines are absolute, so a slow round shortens the next wait instead of shifting
        // all that follow. A run of 10 s makes exactly 1,000 ticks.
        for (auto next = start; next < end; next += raster) {
            std::this_thread::sleep_until(next);
            ++tick;
            // All counters get the new tick before the event fires, so that one sample carries the
            // same number in every counter.
            for (int index = 0; index < counter_count; ++index)
                ecu.write(counter_address + 4 * uint32_t(index), big_endian(tick));
            ecu.trigger_event(1);
            if (!late_answers.empty() && next >= late_answers.front()) {
                peer.delay_next_answer(std::chrono::duration_cast<std::chrono::milliseconds>(late_answer_delay));
                late_answers.erase(late_answers.begin());
            }
            // Once a second. The baseline is read right after the clearing, so that the logs
            // gathered so far do not inflate it.
            if (tick % 100 == 0) {
                // The history of the double and the trace lines of the polls are no part of what is measured.
                ecu.clear_history();
                host.clear_log();
                QCoreApplication::processEvents();
                if (settled_kilobytes == 0 && next >= settled)
                    settled_kilobytes = resident_kilobytes();
            }
        }
        const auto all_arrived = [&] {
            return std::ranges::all_of(counters, [&](auto& c) { return c->last() == tick; });
        };
        // Gives the last tick up to 5 s to come through. The outcome needs no check, since
        // whatever is still missing is added to the losses below.
        static_cast<void>(QTest::qWaitFor(all_arrived, 5'000));
        // Read before stop(), so that both readings are taken with the measurement running.
        const long end_kilobytes = resident_kilobytes();
        measurement.stop();

        uint64_t received = 0;
        uint64_t lost = 0;
        uint64_t misordered = 0;
        for (const auto& counter : counters) {
            // With 100 ticks, a counter whose first value was 3 and last value 98 adds 2 + 2 to
            // the gaps found on the way.
            received += counter->received;
            // Values missing at either end count as lost too.
            lost += counter->lost + (counter->first ? counter->first - 1 : tick) + (tick - counter->last());
            misordered += counter->misordered;
        }
        uint64_t polled = 0;
        uint64_t wrong = 0;
        for (const auto& poll : polls) {
            polled += poll->received;
            wrong += poll->wrong;
        }
        state.counters["seconds"] = seconds;
        state.counters["DTOs"] = double(received);
        state.counters["DTOs/s"] = double(received) / seconds;
        state.counters["lost"] = double(lost);
        state.counters["misordered"] = double(misordered);
        state.counters["polls"] = double(polled);
        state.counters["wrong_polls"] = double(wrong);
        state.counters["late_answers"] = peer.late_answers();
        state.counters["failures"] = double(host.events<ZelCommunicationFailedEvent>().size());
        state.counters["RSS_kB"] = double(end_kilobytes);
        state.counters["RSS_growth_kB"] = double(end_kilobytes - settled_kilobytes);
        // The first failure that applies is the one reported, so lost data hides a wrong poll. The
        // late answers must not raise a communication failure, and the memory may grow by 8 MB.
        if (lost || misordered)
            state.SkipWithError("DAQ values were lost or came out of order");
        else if (wrong)
            state.SkipWithError("a poll took another command's answer");
        else if (polled == 0 || !host.events<ZelCommunicationFailedEvent>().empty())
            state.SkipWithError("polling failed");
        else if (end_kilobytes - settled_kilobytes > 8 * 1024)
            state.SkipWithError("the memory grew after the first minute");
    }
}
// One iteration only: the checks are never reset while the ticks restart at 1, so a second round
// would look misordered.
BENCHMARK(xcp_on_udp_endurance)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
