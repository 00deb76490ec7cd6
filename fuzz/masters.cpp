// The protocol masters against a simulated ECU whose frames the input damages on their way back: cut, changed,
// dropped, replayed, repeated, or replaced by invented ones. The input is read a byte at a time and reads as zeros
// once it is used up, so that a short input leaves the rest of the exchange undamaged.
//
// What must hold besides the sanitizers' rules (each frame reaches the master in a heap block of exactly its size):
// as long as no frame came changed, replayed or invented, a read that succeeds gives the ECU's bytes, a write that
// succeeds leaves them in its memory, and every value measured is the memory's.

#include "masters.h"
#include "diag/masters/ccp_master.h"
#include "diag/masters/kwp_tamberlo.h"
#include "diag/masters/xcp_master.h"
#include "ecudesc/model/log_listener.h"
#include "interfaces/scripting/seed_key_handler.h"
#include "seeds.h"
#include "support/files.h"
#include "support/simulated_ecu.h"

#include <algorithm>
#include <cstdio>

namespace {

using test_support::SimulatedEcu;
using Bytes = std::vector<uint8_t>;

class Input {
public:
    explicit Input(QByteArray bytes) : bytes_(std::move(bytes)) {}

    uint8_t byte() { return position_ < bytes_.size() ? uint8_t(bytes_[position_++]) : 0; }
    uint16_t word() { return uint16_t(byte() | byte() << 8); }
    Bytes bytes(std::size_t count)
    {
        Bytes taken(count);
        std::ranges::generate(taken, [this] { return byte(); });
        return taken;
    }

private:
    QByteArray bytes_;
    int position_ = 0;
};

/// Takes every line, so that the trace's formatting runs, and shows them only where ZEL_FUZZ_TRACE is set, to follow
/// a finding.
class Trace : public PhLogListener {
    void write(Level level, const std::string& text) override
    {
        if (shown_)
            std::fprintf(stderr, level == Level::text ? "%s" : "%s\n", text.c_str());
    }
    const bool shown_ = qEnvironmentVariableIsSet("ZEL_FUZZ_TRACE");
};

/// The key that the simulated ECU expects.
class XorKey : public SeedKeyHandler {
    Result compute_key(std::span<const uint8_t> seed, std::span<uint8_t> key) override
    {
        const std::size_t length = std::min(seed.size(), key.size());
        for (std::size_t i = 0; i < length; ++i)
            key[i] = seed[i] ^ 0x5a;
        return {.status = 1, .key_length = length};
    }
};

/// Keeps whether every value that reached it was the ECU's.
class CheckedEntry : public DaqEntry {
public:
    CheckedEntry(uint32_t channel, uint32_t address, uint32_t size, Bytes expected)
        : DaqEntry(channel, address, 0, size), expected_(std::move(expected))
    {
    }

    void store(std::span<const uint8_t> bytes, EcuTime) override
    {
        require(bytes.size() == size(), "an entry gets its size of bytes");
        wrong_ = wrong_ || !std::ranges::equal(bytes, expected_);
    }
    bool took_wrong_value() const { return wrong_; }

private:
    Bytes expected_;
    bool wrong_ = false;
};

constexpr int transmit_budget = 500;

enum class Damage : uint8_t { none, cut, change, drop, replay, invent, repeat, count };

/// A master whose packets reach the simulated ECU and whose ECU frames pass the damage on their way back, on the
/// calling thread.
template <class Master>
class DamagingPeer : public Master {
public:
    template <class... Arguments>
    DamagingPeer(SimulatedEcu& ecu, Input& input, Arguments&&... arguments)
        : Master(std::forward<Arguments>(arguments)...), ecu_(ecu), input_(input)
    {
        this->set_log(&trace_);
        this->set_seed_key_handler(&key_);
        // Every answer is handed over before the master waits; one that is dropped times out at once.
        this->set_response_timeout(std::chrono::milliseconds(0));
        ecu_.set_sender([this](uint32_t identifier, std::span<const uint8_t> frame) {
            waiting_.emplace_back(identifier, Bytes(frame.begin(), frame.end()));
        });
    }
    ~DamagingPeer() override { ecu_.set_sender({}); }

    int transmit(std::span<const uint8_t> packet) override
    {
        // A length that the damage made long keeps an upload going for many thousand commands; past the budget the
        // ECU falls silent and every command times out at once.
        if (++transmitted_ > transmit_budget)
            return 0;
        ecu_.receive(packet);
        deliver();
        return 0;
    }

    /// Passes on the frames that the ECU sent since the last call.
    void deliver()
    {
        for (auto& [identifier, frame] : std::exchange(waiting_, {}))
            pass(identifier, std::move(frame));
    }

    /// Hands an invented frame straight to the master.
    void inject()
    {
        const uint32_t identifier = input_.byte() & 1 ? last_identifier_ : input_.word();
        hand(identifier, input_.bytes(input_.byte() % 72));
        changed_ = true;
    }

    /// Whether a frame came changed, replayed or invented.
    bool changed() const { return changed_; }

private:
    void pass(uint32_t identifier, Bytes frame)
    {
        last_identifier_ = identifier;
        const auto damage = Damage(input_.byte() % uint8_t(Damage::count));
        if (qEnvironmentVariableIsSet("ZEL_FUZZ_TRACE"))
            std::fprintf(stderr, "  frame of %zu bytes, damage %d\n", frame.size(), int(damage));
        switch (damage) {
        case Damage::none: hand(identifier, frame); break;
        case Damage::cut:
            frame.resize(input_.byte() % (frame.size() + 1));
            hand(identifier, frame);
            break;
        case Damage::change:
            if (!frame.empty()) {
                frame[input_.byte() % frame.size()] ^= uint8_t(input_.byte() | 1);
                changed_ = true;
            }
            hand(identifier, frame);
            break;
        case Damage::drop: break;
        case Damage::replay:
            if (!history_.empty()) {
                hand(identifier, history_[input_.byte() % history_.size()]);
                changed_ = true;
            }
            break;
        case Damage::invent: inject(); break;
        case Damage::repeat:
            hand(identifier, frame);
            hand(identifier, frame);
            break;
        case Damage::count: break;
        }
        if (history_.size() < 64)
            history_.push_back(std::move(frame));
    }

    void hand(uint32_t identifier, const Bytes& frame)
    {
        const Bytes exact(frame); // no capacity beyond its bytes
        this->receive(identifier, exact);
    }

    SimulatedEcu& ecu_;
    Input& input_;
    Trace trace_;
    XorKey key_;
    std::vector<std::pair<uint32_t, Bytes>> waiting_;
    std::vector<Bytes> history_;
    uint32_t last_identifier_ = 0;
    int transmitted_ = 0;
    bool changed_ = false;
};

/// Memory with a pattern that differs at every address, so that a byte taken from the wrong place shows.
constexpr uint32_t daq_memory = 0x2000;
constexpr uint32_t daq_memory_size = 0x100;

void fill_memory(SimulatedEcu& ecu, uint32_t address, std::size_t length)
{
    Bytes pattern(length);
    for (std::size_t i = 0; i < length; ++i)
        pattern[i] = uint8_t((address + i) * 7 + 3);
    ecu.write(address, pattern);
}

/// Connects, reads, writes, measures and disconnects, as the diagnostics interface does.
template <class Master>
void exchange(SimulatedEcu& ecu, DamagingPeer<Master>& master, Input& input, uint32_t address_limit)
{
    master.set_use_seed_key(input.byte() & 1);
    master.connect();

    const uint32_t address = input.word() % address_limit;
    const std::size_t length = 1 + input.byte() % 48;
    fill_memory(ecu, address, length);
    Bytes read(length);
    if (master.read_memory(address, 0, read) == ecu_status::success && !master.changed())
        require(read == ecu.read(address, length), "a read gives the ECU's bytes");

    const Bytes written = input.bytes(1 + input.byte() % 24);
    if (master.write_memory(address, 0, written) == ecu_status::success && !master.changed())
        require(ecu.read(address, written.size()) == written, "a write leaves the bytes in the ECU");

    std::vector<const CheckedEntry*> entries;
    for (uint32_t channel = 1, lists = 1 + input.byte() % 2; channel <= lists; ++channel) {
        auto list = std::make_unique<DaqList>(master, channel);
        list->set_dto_identifier(input.byte() & 1 ? DaqList::any_identifier : 0x300 + channel);
        for (int count = 1 + input.byte() % 5; count > 0; --count) {
            static constexpr uint32_t sizes[] = {1, 2, 4, 8};
            const uint32_t size = sizes[input.byte() % std::size(sizes)];
            const uint32_t at = daq_memory + input.byte() * (daq_memory_size / 256);
            fill_memory(ecu, at, size);
            auto entry = std::make_unique<CheckedEntry>(channel, at, size, ecu.read(at, size));
            entries.push_back(entry.get());
            list->add_entry(std::move(entry));
        }
        master.add_daq_list(std::move(list));
    }
    master.setup_daq();
    for (int event = input.byte() % 4; event > 0; --event) {
        ecu.trigger_event(uint16_t(1 + input.byte() % 2));
        master.deliver();
        if (input.byte() & 1)
            master.inject();
    }
    if (!master.changed()) {
        for (const CheckedEntry* entry : entries)
            require(!entry->took_wrong_value(), "a measured value is the ECU's");
    }
    master.disconnect();
}

using Protocol = SimulatedEcu::Protocol;
using ByteOrder = SimulatedEcu::ByteOrder;

std::string text_of(Input& input)
{
    const Bytes bytes = input.bytes(input.byte() % 40);
    return {bytes.begin(), bytes.end()};
}

void talk_xcp(const QString& path, Protocol protocol)
{
    Input input(test_support::read_file(path));
    SimulatedEcu ecu(protocol);
    const bool udp = protocol == Protocol::xcp_on_udp;
    const uint8_t settings = input.byte();
    static constexpr uint8_t timestamp_sizes[] = {0, 1, 2, 4};
    ecu.set_byte_order(settings & 0x01 ? ByteOrder::motorola : ByteOrder::intel);
    ecu.set_identification_field_type((settings >> 1) & 3);
    ecu.set_timestamp_size(timestamp_sizes[(settings >> 3) & 3]);
    ecu.set_optional_comm_mode(settings & 0x20);
    ecu.set_daq_locked(settings & 0x40);
    ecu.set_response_identifier(0x2);
    if (udp) {
        ecu.set_max_cto(uint8_t(8 + input.byte() % 248));
        ecu.set_max_dto(uint16_t(8 + input.word() % 1393));
        ecu.set_dtos_per_datagram(1 + input.byte() % 4);
    }
    ecu.set_max_odt_entry_size(uint8_t(1 + input.byte() % (udp ? 254 : 7)));
    ecu.set_seed(input.bytes(1 + input.byte() % 16));
    ecu.set_identification(input.byte() % 5, text_of(input));
    DamagingPeer<XcpMaster> master(ecu, input, udp ? XcpMaster::on_udp : XcpMaster::on_can);
    exchange(ecu, master, input, 0x10000);
}

void talk_ccp(const QString& path)
{
    Input input(test_support::read_file(path));
    SimulatedEcu ecu(Protocol::ccp);
    const uint8_t settings = input.byte();
    ecu.set_byte_order(settings & 0x01 ? ByteOrder::motorola : ByteOrder::intel);
    ecu.set_daq_locked(settings & 0x02);
    ecu.set_response_identifier(0x7e1);
    ecu.set_daq_list_size(uint8_t(1 + input.byte() % 8));
    ecu.set_seed(input.bytes(4));
    ecu.set_identification(0, text_of(input));
    DamagingPeer<CcpMaster> master(ecu, input);
    master.set_byte_order(settings & 0x01);
    exchange(ecu, master, input, 0x10000);
}

void talk_kwp(const QString& path)
{
    Input input(test_support::read_file(path));
    SimulatedEcu ecu(Protocol::kwp);
    ecu.set_response_identifier(0x7e8);
    ecu.set_faults({.pending_answers = input.byte() % 3});
    ecu.set_seed(input.bytes(2));
    DamagingPeer<KwpTamberlo> master(ecu, input);
    master.set_pending_limit(std::chrono::milliseconds(0));
    exchange(ecu, master, input, 0x10000);
}

/// The undamaged exchange with ECUs of several settings, and the exchanges in fuzz/seeds/ that once went wrong.
std::vector<QByteArray> ecu_settings(const QString& protocol)
{
    std::vector<QByteArray> seeds = source_files({"fuzz/seeds/*." + protocol});
    for (const uint8_t settings : {0x00, 0x01, 0x06, 0x1b, 0x2c, 0x43, 0x7f})
        seeds.push_back(QByteArray(1, char(settings)) + QByteArray(200, '\0'));
    return seeds;
}

} // namespace

std::vector<FuzzedReader> master_peers()
{
    return {
        {"xcp-can", [](const QString& path) { talk_xcp(path, Protocol::xcp_on_can); },
         [] { return ecu_settings("xcp-can"); }},
        {"xcp-udp", [](const QString& path) { talk_xcp(path, Protocol::xcp_on_udp); },
         [] { return ecu_settings("xcp-udp"); }},
        {"ccp", talk_ccp, [] { return ecu_settings("ccp"); }},
        {"kwp", talk_kwp, [] { return ecu_settings("kwp"); }},
    };
}
