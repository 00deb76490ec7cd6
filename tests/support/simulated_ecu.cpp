#include "support/simulated_ecu.h"

#include <algorithm>

namespace test_support {

SimulatedEcu::SimulatedEcu(Protocol protocol) : protocol_(protocol)
{
    key_algorithm_ = [](std::span<const uint8_t> seed) {
        std::vector<uint8_t> key(seed.begin(), seed.end());
        for (auto& byte : key)
            byte ^= 0x5a;
        return key;
    };
    if (protocol_ == Protocol::kwp)
        seed_ = {0x12, 0x34};
}

SimulatedEcu::~SimulatedEcu() = default;

void SimulatedEcu::set_sender(Sender sender)
{
    assign(sender_, std::move(sender));
}

void SimulatedEcu::set_response_identifier(uint32_t identifier)
{
    assign(response_identifier_, identifier);
}

void SimulatedEcu::set_dto_identifier(uint32_t identifier)
{
    std::lock_guard lock(mutex_);
    dto_identifier_ = identifier;
    has_dto_identifier_ = true;
}

void SimulatedEcu::set_byte_order(ByteOrder order)
{
    assign(byte_order_, order);
}

void SimulatedEcu::set_max_cto(uint8_t size)
{
    assign(max_cto_, size);
}

void SimulatedEcu::set_max_dto(uint16_t size)
{
    assign(max_dto_, size);
}

void SimulatedEcu::set_identification_field_type(uint8_t type)
{
    assign(identification_field_type_, type);
}

void SimulatedEcu::set_timestamp_size(uint8_t size)
{
    assign(timestamp_size_, size);
}

void SimulatedEcu::set_max_odt_entry_size(uint8_t size)
{
    assign(max_odt_entry_size_, size);
}

void SimulatedEcu::set_optional_comm_mode(bool on)
{
    assign(optional_comm_mode_, on);
}

void SimulatedEcu::set_dtos_per_datagram(std::size_t count)
{
    std::lock_guard lock(mutex_);
    dtos_per_datagram_ = std::max<std::size_t>(count, 1);
}

void SimulatedEcu::set_identification(uint8_t type, std::string text)
{
    std::lock_guard lock(mutex_);
    if (protocol_ == Protocol::ccp)
        ccp_identification_ = std::move(text);
    else
        identification_[type] = std::move(text);
}

void SimulatedEcu::set_station_address(uint16_t address)
{
    assign(station_address_, address);
}

void SimulatedEcu::set_daq_list_size(uint8_t odts)
{
    assign(daq_list_size_, odts);
}

void SimulatedEcu::set_seed(std::vector<uint8_t> seed)
{
    assign(seed_, std::move(seed));
}

void SimulatedEcu::set_daq_locked(bool locked)
{
    assign(daq_locked_, locked);
}

void SimulatedEcu::set_key_algorithm(KeyAlgorithm algorithm)
{
    assign(key_algorithm_, std::move(algorithm));
}

void SimulatedEcu::set_faults(Faults faults)
{
    assign(faults_, std::move(faults));
}

SimulatedEcu::Faults SimulatedEcu::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

void SimulatedEcu::write(uint32_t address, std::span<const uint8_t> bytes, uint8_t extension)
{
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        memory_[uint64_t(extension) << 32 | uint32_t(address + i)] = bytes[i];
}

std::vector<uint8_t> SimulatedEcu::read(uint32_t address, std::size_t length, uint8_t extension) const
{
    std::lock_guard lock(mutex_);
    return read_locked(address, length, extension);
}

std::vector<uint8_t> SimulatedEcu::read_locked(uint32_t address, std::size_t length, uint8_t extension) const
{
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto found = memory_.find(uint64_t(extension) << 32 | uint32_t(address + i));
        bytes[i] = found == memory_.end() ? 0 : found->second;
    }
    return bytes;
}

void SimulatedEcu::write_locked(uint32_t address, std::span<const uint8_t> bytes, uint8_t extension)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        memory_[uint64_t(extension) << 32 | uint32_t(address + i)] = bytes[i];
}

void SimulatedEcu::receive(std::span<const uint8_t> packet)
{
    std::vector<Frame> out;
    {
        std::lock_guard lock(mutex_);
        commands_.emplace_back(packet.begin(), packet.end());
        switch (protocol_) {
        case Protocol::xcp_on_can:
            if (!packet.empty())
                handle_xcp(packet);
            break;
        case Protocol::xcp_on_udp:
            // LEN and CTR of two bytes each; a datagram may hold several packets.
            for (std::size_t at = 0; packet.size() - at >= 4;) {
                const std::size_t length = packet[at] | packet[at + 1] << 8;
                if (length == 0 || length > packet.size() - at - 4)
                    break;
                handle_xcp(packet.subspan(at + 4, length));
                at += 4 + length;
            }
            break;
        case Protocol::ccp: handle_ccp(packet); break;
        case Protocol::kwp: handle_kwp(packet); break;
        }
        out.swap(outbox_);
    }
    deliver(out);
}

void SimulatedEcu::trigger_event(uint16_t event_channel)
{
    std::vector<Frame> out;
    {
        std::lock_guard lock(mutex_);
        if (!faults_.silent) {
            if (protocol_ == Protocol::ccp)
                daq_ccp(event_channel);
            else if (protocol_ != Protocol::kwp)
                daq_xcp(event_channel);
        }
        out.swap(outbox_);
    }
    deliver(out);
}

void SimulatedEcu::release_late_answer()
{
    std::vector<Frame> out;
    {
        std::lock_guard lock(mutex_);
        if (has_late_) {
            has_late_ = false;
            frame_locked(std::move(late_), response_identifier_);
        }
        out.swap(outbox_);
    }
    deliver(out);
}

void SimulatedEcu::set_timestamp(uint32_t ticks)
{
    assign(timestamp_, ticks);
}

bool SimulatedEcu::is_connected() const
{
    std::lock_guard lock(mutex_);
    return connected_;
}

bool SimulatedEcu::is_daq_locked() const
{
    std::lock_guard lock(mutex_);
    return daq_locked_;
}

std::vector<SimulatedEcu::DaqListState> SimulatedEcu::daq_lists() const
{
    std::lock_guard lock(mutex_);
    return lists_;
}

std::vector<std::vector<uint8_t>> SimulatedEcu::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::vector<uint8_t>> SimulatedEcu::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

void SimulatedEcu::clear_history()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
    sent_.clear();
}

void SimulatedEcu::respond(std::vector<uint8_t> packet, bool positive)
{
    if (faults_.silent)
        return;
    if (positive && faults_.short_answers && packet.size() > 1)
        packet.pop_back();
    if (faults_.late_answers) {
        late_ = std::move(packet);
        has_late_ = true;
        return;
    }
    frame_locked(std::move(packet), response_identifier_, faults_.cut_datagrams);
}

void SimulatedEcu::frame_locked(std::vector<uint8_t> packet, uint32_t identifier, bool cut)
{
    if (protocol_ == Protocol::xcp_on_udp) {
        std::vector<uint8_t> framed{uint8_t(packet.size()), uint8_t(packet.size() >> 8), uint8_t(ctr_),
                                    uint8_t(ctr_ >> 8)};
        ++ctr_;
        framed.insert(framed.end(), packet.begin(), packet.end());
        packet = std::move(framed);
    }
    if (cut && !packet.empty())
        packet.pop_back();
    sent_.push_back(packet);
    outbox_.emplace_back(identifier, std::move(packet));
}

void SimulatedEcu::deliver(const std::vector<Frame>& frames)
{
    Sender sender;
    {
        std::lock_guard lock(mutex_);
        sender = sender_;
    }
    if (!sender)
        return;
    for (const auto& [identifier, bytes] : frames)
        sender(identifier, bytes);
}

uint16_t SimulatedEcu::get_word(const uint8_t* bytes) const
{
    return byte_order_ == ByteOrder::motorola ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
}

uint32_t SimulatedEcu::get_dword(const uint8_t* bytes) const
{
    return byte_order_ == ByteOrder::motorola ? uint32_t(get_word(bytes)) << 16 | get_word(bytes + 2)
                                              : uint32_t(get_word(bytes + 2)) << 16 | get_word(bytes);
}

void SimulatedEcu::put_word(std::vector<uint8_t>& bytes, uint16_t value) const
{
    if (byte_order_ == ByteOrder::motorola)
        bytes.insert(bytes.end(), {uint8_t(value >> 8), uint8_t(value)});
    else
        bytes.insert(bytes.end(), {uint8_t(value), uint8_t(value >> 8)});
}

void SimulatedEcu::put_dword(std::vector<uint8_t>& bytes, uint32_t value) const
{
    if (byte_order_ == ByteOrder::motorola) {
        put_word(bytes, value >> 16);
        put_word(bytes, value);
    } else {
        put_word(bytes, value);
        put_word(bytes, value >> 16);
    }
}

bool SimulatedEcu::key_matches(std::span<const uint8_t> key) const
{
    if (faults_.wrong_keys)
        return false;
    // CCP and KWP send only the seed's first 4 or 2 bytes.
    const std::size_t sent = protocol_ == Protocol::ccp ? 4 : protocol_ == Protocol::kwp ? 2 : seed_.size();
    const auto expected = key_algorithm_(std::span(seed_).first(std::min(sent, seed_.size())));
    return std::ranges::equal(expected, key);
}

} // namespace test_support
