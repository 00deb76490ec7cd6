// A card library with two simulated FlexCards, loaded in place of the vendor's by tests and benchmarks.
//
// The message buffers come from the configuration text: the register script's buffer set-ups (header word 0x500 with
// the slot in bits 0-10 and bit 28 for a transmit buffer, length in 16-bit words in bits 16-22 of 0x504), and lines
// "MESSAGE_BUFFER(TX|RX|FIFO, slot, words);"; with a line "ENDLESS_BUFFERS();" it repeats them for every buffer number
// asked for. Packets are queued by the `fcsim` functions and handed out as one list
// per `fcsimDeliver`, which makes the event descriptor readable. Every transmit queues its acknowledge and delivers it.

#include "flexray/fc_base.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#define EXPORT extern "C" [[gnu::visibility("default")]]

namespace {

constexpr fcError error_invalid = 11;
constexpr fcError error_not_open = 12;

struct Payload {
    uint32_t type = 0;
    fcTimestampPacket timestamp{};
    fcFramePacket frame{};
    fcTxAcknowledgePacket acknowledge{};
    std::array<uint8_t, 254> data{};
};

struct PacketList {
    std::vector<Payload> payloads;
    std::vector<fcPacket> nodes;

    /// Points the nodes at the payloads, once these no longer move.
    fcPacket* link()
    {
        nodes.resize(payloads.size());
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            Payload& payload = payloads[i];
            nodes[i].type = payload.type;
            nodes[i].next = i + 1 < payloads.size() ? &nodes[i + 1] : nullptr;
            switch (payload.type) {
            case fcPacketTimestamp: nodes[i].payload = &payload.timestamp; break;
            case fcPacketFrame:
                payload.frame.data = payload.data.data();
                nodes[i].payload = &payload.frame;
                break;
            default: nodes[i].payload = &payload.acknowledge; break;
            }
        }
        return nodes.empty() ? nullptr : nodes.data();
    }
};

struct Buffer {
    uint32_t type;
    uint32_t slot;
    uint32_t words;
};

struct Transmission {
    uint32_t buffer;
    uint32_t words;
    std::vector<uint8_t> data;
};

struct Card {
    uint32_t id;
    uint32_t number;
};

constexpr std::array<Card, 2> cards{Card{101, 1}, Card{102, 2}};

struct Simulation {
    std::mutex mutex;
    std::map<std::string, fcError> failures; ///< the next call of that entry point answers the code
    fcHandle open_card = nullptr;
    uint32_t opened_id = 0;
    std::string configuration;
    std::vector<Buffer> buffers;
    bool endless_buffers = false; ///< answers for every buffer number, as a faulty library might
    int event = -1;
    bool running = false;
    std::array<uint32_t, 5> start_arguments{};
    uint8_t cycle = 0;
    PacketList pending;
    std::deque<std::unique_ptr<PacketList>> ready;
    std::vector<std::unique_ptr<PacketList>> handed_out;
    std::vector<std::unique_ptr<PacketList>> spare;
    std::vector<Transmission> transmissions;
    int lists_freed = 0;
    int enumerations_freed = 0;
    std::vector<std::unique_ptr<fcFlexCardInfo>> enumeration;

    fcError failure(const char* entry)
    {
        const auto found = failures.find(entry);
        if (found == failures.end())
            return 0;
        const fcError code = found->second;
        failures.erase(found);
        return code;
    }

    void deliver()
    {
        if (pending.payloads.empty())
            return;
        std::unique_ptr<PacketList> list;
        if (spare.empty()) {
            list = std::make_unique<PacketList>();
        } else {
            list = std::move(spare.back());
            spare.pop_back();
        }
        std::swap(*list, pending);
        pending.payloads.clear();
        ready.push_back(std::move(list));
        if (event >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = write(event, &one, sizeof one);
        }
    }

    void read_buffers(const std::string& text)
    {
        buffers.clear();
        endless_buffers = text.find("ENDLESS_BUFFERS();") != std::string::npos;
        static const std::regex line(R"(MESSAGE_BUFFER\((TX|RX|FIFO), *([0-9]+), *([0-9]+)\);)");
        static const std::regex write32(R"(WRITE32\(0x([0-9a-f]{8}), 0x([0-9a-f]{8})\);)");
        uint32_t header_1 = 0;
        uint32_t header_2 = 0;
        static const std::regex statement_line(R"([^\n]+)");
        for (std::sregex_iterator it(text.begin(), text.end(), statement_line), end; it != end; ++it) {
            const std::string statement = it->str();
            std::smatch match;
            if (std::regex_search(statement, match, line)) {
                const uint32_t type = match[1] == "TX"   ? fcBufferTransmit
                                      : match[1] == "RX" ? fcBufferReceive
                                                         : fcBufferFifo;
                buffers.push_back({type, uint32_t(std::stoul(match[2])) & 0x7ff, uint32_t(std::stoul(match[3]))});
            } else if (std::regex_search(statement, match, write32)) {
                const uint32_t value = uint32_t(std::stoul(match[1], nullptr, 16));
                const uint32_t offset = uint32_t(std::stoul(match[2], nullptr, 16));
                if (offset == 0x500)
                    header_1 = value;
                else if (offset == 0x504)
                    header_2 = value;
                else if (offset == 0x514)
                    buffers.push_back({header_1 & 0x10000000 ? uint32_t(fcBufferTransmit) : uint32_t(fcBufferReceive),
                                       header_1 & 0x7ff, (header_2 >> 16) & 0x7f});
            }
        }
    }
};

Simulation& simulation()
{
    static Simulation instance;
    return instance;
}

fcHandle handle_of(uint32_t id)
{
    return reinterpret_cast<fcHandle>(uintptr_t(id));
}

} // namespace

// The library's entry points

EXPORT fcError fcGetErrorType(fcError)
{
    return 0;
}

EXPORT fcError fcGetErrorCode(fcError code)
{
    return code;
}

EXPORT fcError fcGetErrorText(fcError code, const char** text)
{
    *text = code == error_invalid ? "Invalid parameter" : nullptr;
    return 0;
}

EXPORT fcError fcFreeMemory(uint32_t type, void* memory)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (type == fcMemoryEnumeration) {
        sim.enumeration.clear();
        ++sim.enumerations_freed;
        return 0;
    }
    const auto found = std::ranges::find_if(
        sim.handed_out, [memory](const auto& list) { return !list->nodes.empty() && list->nodes.data() == memory; });
    if (found == sim.handed_out.end())
        return error_invalid;
    sim.spare.push_back(std::move(*found));
    sim.handed_out.erase(found);
    ++sim.lists_freed;
    return 0;
}

EXPORT fcError fcbGetEnumFlexCards(fcFlexCardInfo** list)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (const fcError code = sim.failure("fcbGetEnumFlexCards")) {
        *list = nullptr;
        return code;
    }
    sim.enumeration.clear();
    for (const Card& card : cards) {
        auto node = std::make_unique<fcFlexCardInfo>();
        std::memset(node.get(), 0, sizeof *node);
        node->card_id = card.id;
        node->card_number = card.number;
        sim.enumeration.push_back(std::move(node));
    }
    for (std::size_t i = 0; i + 1 < sim.enumeration.size(); ++i)
        sim.enumeration[i]->next = sim.enumeration[i + 1].get();
    *list = sim.enumeration.front().get();
    return 0;
}

EXPORT fcError fcbOpen(fcHandle* card, uint32_t card_id)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (const fcError code = sim.failure("fcbOpen"))
        return code;
    if (std::ranges::count(cards, card_id, &Card::id) == 0)
        return error_invalid;
    sim.opened_id = card_id;
    sim.open_card = handle_of(card_id);
    *card = sim.open_card;
    return 0;
}

EXPORT fcError fcbClose(fcHandle card)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (card != sim.open_card)
        return error_not_open;
    sim.open_card = nullptr;
    sim.event = -1;
    sim.running = false;
    return 0;
}

EXPORT fcError fcbMonitoringStart(fcHandle card, uint32_t mode, uint32_t restart, uint32_t cycle_start,
                                  uint32_t coldstart, uint32_t wakeup)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (card != sim.open_card)
        return error_not_open;
    if (const fcError code = sim.failure("fcbMonitoringStart"))
        return code;
    sim.start_arguments = {mode, restart, cycle_start, coldstart, wakeup};
    sim.running = true;
    return 0;
}

EXPORT fcError fcbMonitoringStop(fcHandle card)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (card != sim.open_card)
        return error_not_open;
    if (const fcError code = sim.failure("fcbMonitoringStop"))
        return code;
    sim.running = false;
    return 0;
}

EXPORT fcError fcbGetCcMessageBuffer(fcHandle card, uint32_t number, fcMessageBuffer* buffer)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (card != sim.open_card)
        return error_not_open;
    if (number == 0 || sim.buffers.empty() || (number > sim.buffers.size() && !sim.endless_buffers))
        return error_invalid;
    const Buffer& own = sim.buffers[(number - 1) % sim.buffers.size()];
    std::memset(buffer, 0, sizeof *buffer);
    buffer->type = own.type;
    if (own.type == fcBufferFifo)
        buffer->packed = own.slot | (0x7ffu << 11) | ((own.words & 0x7f) << 22);
    else
        buffer->packed = own.slot | ((own.words & 0x7f) << 11) | ((own.words & 0x7f) << 18) | (1u << 28);
    buffer->acknowledge = 0x2;
    return 0;
}

EXPORT fcError fcbChiCcConfiguration(fcHandle card, const char* text)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (card != sim.open_card)
        return error_not_open;
    if (const fcError code = sim.failure("fcbChiCcConfiguration"))
        return code;
    sim.configuration = text;
    sim.read_buffers(sim.configuration);
    return 0;
}

EXPORT fcError fcbSetEventHandle(fcHandle card, int event, uint32_t)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (card != sim.open_card)
        return error_not_open;
    if (const fcError code = sim.failure("fcbSetEventHandle"))
        return code;
    sim.event = event;
    return 0;
}

EXPORT fcError fcbReceive(fcHandle card, fcPacket** list)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    *list = nullptr;
    if (card != sim.open_card)
        return error_not_open;
    if (const fcError code = sim.failure("fcbReceive"))
        return code;
    if (sim.ready.empty())
        return 0;
    std::unique_ptr<PacketList> next = std::move(sim.ready.front());
    sim.ready.pop_front();
    *list = next->link();
    sim.handed_out.push_back(std::move(next));
    return 0;
}

EXPORT fcError fcbTransmit(fcHandle card, uint32_t buffer, const void* data, uint32_t words)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (card != sim.open_card)
        return error_not_open;
    if (const fcError code = sim.failure("fcbTransmit"))
        return code;
    if (buffer == 0 || buffer > sim.buffers.size() || sim.buffers[buffer - 1].type != fcBufferTransmit)
        return error_invalid;
    const auto* bytes = static_cast<const uint8_t*>(data);
    sim.transmissions.push_back({buffer, words, std::vector<uint8_t>(bytes, bytes + words * 2)});

    Payload acknowledge{.type = fcPacketTxAcknowledge};
    acknowledge.acknowledge.cycle = sim.cycle;
    acknowledge.acknowledge.header = sim.buffers[buffer - 1].slot | (1u << 13);
    sim.pending.payloads.push_back(acknowledge);
    sim.deliver();
    return 0;
}

// Control of the simulation

EXPORT void fcsimReset()
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    sim.failures.clear();
    sim.configuration.clear();
    sim.buffers.clear();
    sim.pending.payloads.clear();
    sim.ready.clear();
    sim.transmissions.clear();
    sim.start_arguments = {};
    sim.lists_freed = 0;
    sim.enumerations_freed = 0;
    sim.cycle = 0;
}

EXPORT void fcsimFailNext(const char* entry, fcError code)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    sim.failures[entry] = code;
}

EXPORT void fcsimSetCycle(uint8_t cycle)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    sim.cycle = cycle;
}

EXPORT void fcsimQueueTimestamp(uint32_t time_us)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    Payload payload{.type = fcPacketTimestamp};
    payload.timestamp = {.info = 0x5a5a, .time_us = time_us};
    sim.pending.payloads.push_back(payload);
}

/// `header` carries the indicator bits 11-14 (bit 13 set for a frame that is no null frame); slot, cycle and
/// length are put in. A length is rounded up to whole words.
EXPORT void fcsimQueueFrame(uint32_t slot, uint8_t cycle, uint8_t channel, uint32_t header, uint8_t status,
                            const uint8_t* data, uint32_t length)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    Payload payload{.type = fcPacketFrame};
    const uint32_t words = std::min<uint32_t>((length + 1) / 2, 127);
    payload.frame.header = (slot & 0x7ff) | (header & 0x7800) | (words << 16) | (uint32_t(cycle & 0x3f) << 23);
    payload.frame.header_2 = slot & 0x7ff;
    payload.frame.channel = channel;
    payload.frame.status = status;
    std::copy_n(data, std::min<uint32_t>(length, 254), payload.data.begin());
    sim.pending.payloads.push_back(payload);
}

EXPORT void fcsimQueueUnknown()
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    sim.pending.payloads.push_back(Payload{.type = 9});
}

EXPORT void fcsimDeliver()
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    sim.deliver();
}

EXPORT const char* fcsimConfiguration()
{
    return simulation().configuration.c_str();
}

EXPORT int fcsimTransmissionCount()
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    return int(sim.transmissions.size());
}

/// Copies the data of a transmission and answers its length in words; -1 for none.
EXPORT int fcsimTransmission(int index, uint32_t* buffer, uint8_t* data, uint32_t size)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    if (index < 0 || std::size_t(index) >= sim.transmissions.size())
        return -1;
    const Transmission& transmission = sim.transmissions[std::size_t(index)];
    *buffer = transmission.buffer;
    std::copy_n(transmission.data.begin(), std::min<std::size_t>(size, transmission.data.size()), data);
    return int(transmission.words);
}

EXPORT void fcsimStartArguments(uint32_t* arguments)
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    std::ranges::copy(sim.start_arguments, arguments);
}

EXPORT uint32_t fcsimOpenedCard()
{
    return simulation().opened_id;
}

EXPORT int fcsimIsOpen()
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    return sim.open_card != nullptr;
}

/// Lists handed out and not yet freed, and lists waiting.
EXPORT int fcsimOutstandingLists()
{
    Simulation& sim = simulation();
    const std::lock_guard lock(sim.mutex);
    return int(sim.handed_out.size() + sim.ready.size());
}
