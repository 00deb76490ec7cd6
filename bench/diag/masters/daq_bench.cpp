// DTOs from the bus thread into the values' consumers: each DTO carries two entries, a UWORD with a factor and a
// FLOAT32, both most significant byte first. Items are DTOs; the goal is a million of them a second.

#include "base/byte_order.h"
#include "diag/masters/ccp_master.h"
#include "diag/masters/xcp_master.h"
#include "support/simulated_ecu.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using test_support::SimulatedEcu;

/// Stands for the signals' consumers: one virtual call a value.
class Consumer {
public:
    virtual ~Consumer() = default;
    virtual void process_value(double value, EcuTime time) = 0;
};

// Adds the time to the value so that both arguments are used and neither can be dropped as dead
// work.
class Sum final : public Consumer {
public:
    void process_value(double value, EcuTime time) override { total_ += value + time.microseconds; }
    double total() const { return total_; }

private:
    double total_ = 0;
};

class WordEntry final : public DaqEntry {
public:
    WordEntry(uint32_t address, Consumer& consumer) : DaqEntry(1, address, 0, 2), consumer_(consumer) {}
    void store(std::span<const uint8_t> bytes, EcuTime time) override
    {
        // Reads two bytes without looking at the span's size, which must match the 2 given to
        // DaqEntry. The bytes 01 90 give 400, times 0.25 is 100.
        consumer_.process_value(load_be<uint16_t>(bytes.data()) * 0.25, time);
    }

private:
    // Not owned: the consumer must be alive whenever store() runs.
    Consumer& consumer_;
};

class FloatEntry final : public DaqEntry {
public:
    FloatEntry(uint32_t address, Consumer& consumer) : DaqEntry(1, address, 0, 4), consumer_(consumer) {}
    void store(std::span<const uint8_t> bytes, EcuTime time) override
    {
        consumer_.process_value(load_be<float>(bytes.data()), time);
    }

private:
    Consumer& consumer_;
};

// Joins a master to the simulated ECU without a bus: transmit() hands packets to the ECU, and
// whatever the ECU sends is recorded in frames and then received by the master.
template <class Master>
class Wired final : public Master {
public:
    template <class... Arguments>
    explicit Wired(SimulatedEcu& ecu, Arguments... arguments) : Master(arguments...), ecu_(ecu)
    {
        // The ECU keeps a callback that holds this, so the object must stay where it is for as
        // long as the ECU may send.
        ecu_.set_sender([this](uint32_t identifier, std::span<const uint8_t> frame) {
            frames.emplace_back(frame.begin(), frame.end());
            // The base class depends on the template parameter, so receive() is found only through
            // this.
            this->receive(identifier, frame);
        });
    }
    int transmit(std::span<const uint8_t> packet) override
    {
        ecu_.receive(packet);
        return 0;
    }

    std::vector<std::vector<uint8_t>> frames;

private:
    SimulatedEcu& ecu_;
};

/// Sets the master up through the simulated ECU and returns one DTO (or datagram) of the list as the ECU sends it.
template <class Master>
std::vector<uint8_t> set_up(Master& master, SimulatedEcu& ecu, Consumer& consumer, uint32_t dto_identifier)
{
    auto list = std::make_unique<DaqList>(master, 1);
    list->set_dto_identifier(dto_identifier);
    list->add_entry(std::make_unique<WordEntry>(0x1000, consumer));
    list->add_entry(std::make_unique<FloatEntry>(0x1004, consumer));
    master.add_daq_list(std::move(list));
    // Most significant byte first, as load_be expects: the word is 400 and the float 1.5.
    ecu.write(0x1000, std::vector<uint8_t>{0x01, 0x90});
    ecu.write(0x1004, std::vector<uint8_t>{0x3f, 0xc0, 0x00, 0x00});
    // An empty result stands for a failed set-up; run() turns it into a skipped benchmark.
    if (master.connect() != 0 || master.setup_daq() != 0)
        return {};
    // Drops the frames sent during the set-up, so that the front one is the first that the event
    // brings.
    master.frames.clear();
    ecu.trigger_event(1);
    return master.frames.empty() ? std::vector<uint8_t>{} : master.frames.front();
}

// Feeds the same recorded frame to the master again and again, so the ECU need not produce a new
// one for each iteration.
template <class Master>
void run(benchmark::State& state, Master& master, const std::vector<uint8_t>& frame, uint32_t identifier,
         std::size_t dtos_per_frame, const Sum& sum)
{
    if (frame.empty()) {
        state.SkipWithError("the DAQ list was not set up");
        return;
    }
    uint32_t microseconds = 0;
    for (auto _ : state) {
        master.set_frame_time({1, ++microseconds});
        master.receive(identifier, frame);
    }
    if (sum.total() == 0)
        state.SkipWithError("no value reached the consumer");
    // Items are DTOs, not frames: 1,000 datagrams of ten count as 10,000.
    state.SetItemsProcessed(int64_t(state.iterations() * dtos_per_frame));
}

void xcp_on_can_dtos(benchmark::State& state)
{
    SimulatedEcu ecu(SimulatedEcu::Protocol::xcp_on_can);
    ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    ecu.set_response_identifier(0x2);
    Wired<XcpMaster> master(ecu, XcpMaster::on_can);
    Sum sum;
    // set_up() has finished before run() begins, and its temporary frame lives until run()
    // returns. The identifier 0x2 has to agree in the ECU's responses, the list and the received
    // frames.
    run(state, master, set_up(master, ecu, sum, 0x2), 0x2, 1, sum);
}
BENCHMARK(xcp_on_can_dtos);

/// Ten DTOs to a datagram.
void xcp_on_udp_dtos(benchmark::State& state)
{
    SimulatedEcu ecu(SimulatedEcu::Protocol::xcp_on_udp);
    ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    ecu.set_max_cto(255);
    ecu.set_max_dto(1400);
    ecu.set_timestamp_size(4);
    Wired<XcpMaster> master(ecu, XcpMaster::on_udp);
    Sum sum;
    const auto dto = set_up(master, ecu, sum, DaqList::any_identifier);
    std::vector<uint8_t> datagram;
    // Appends whole copies of what the ECU sent. If the set-up failed, the datagram stays empty
    // and run() reports it.
    for (int i = 0; i < 10; ++i)
        datagram.insert(datagram.end(), dto.begin(), dto.end());
    run(state, master, datagram, 1, 10, sum);
}
BENCHMARK(xcp_on_udp_dtos);

void ccp_dtos(benchmark::State& state)
{
    SimulatedEcu ecu(SimulatedEcu::Protocol::ccp);
    ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    Wired<CcpMaster> master(ecu);
    // Unlike the XCP benchmarks, this one also sets the byte order on the master itself, before
    // set_up() connects.
    master.set_byte_order(1);
    Sum sum;
    run(state, master, set_up(master, ecu, sum, 0x700), 0x700, 1, sum);
}
BENCHMARK(ccp_dtos);

} // namespace
