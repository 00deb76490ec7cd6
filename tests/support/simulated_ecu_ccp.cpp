// The CCP side of the simulated ECU: a command frame is code, counter, parameters; every answer is an 8-byte
// command return message 0xff, return code, counter, data. DTOs carry the PID and then the ODT's elements.

#include "support/simulated_ecu.h"

#include <algorithm>

namespace test_support {

namespace {

enum : uint8_t {
    connect = 0x01,
    set_mta = 0x02,
    dnload = 0x03,
    upload = 0x04,
    start_stop = 0x06,
    disconnect = 0x07,
    set_s_status = 0x0c,
    short_up = 0x0f,
    get_seed = 0x12,
    unlock = 0x13,
    get_daq_size = 0x14,
    set_daq_ptr = 0x15,
    write_daq = 0x16,
    exchange_id = 0x17,
    dnload_6 = 0x23,
};

enum : uint8_t {
    rc_unknown_command = 0x30,
    rc_command_syntax = 0x31,
    rc_out_of_range = 0x32,
    rc_access_denied = 0x33,
    rc_access_locked = 0x35,
};

constexpr uint8_t crm_pid = 0xff;
constexpr uint8_t resource_daq = 0x02;
constexpr std::size_t odt_data_size = 7;
/// Where EXCHANGE_ID leaves the identification for UPLOAD, in an extension of its own.
constexpr uint32_t identification_address = 0x20000;
constexpr uint8_t identification_extension = 0xee;

} // namespace

void SimulatedEcu::handle_ccp(std::span<const uint8_t> command)
{
    if (command.size() < 2)
        return;
    const uint8_t code = command[0];
    const uint8_t counter = command[1];
    const auto answer = [&](uint8_t return_code, std::initializer_list<uint8_t> data = {}) {
        std::vector<uint8_t> crm{crm_pid, return_code, counter};
        crm.insert(crm.end(), data.begin(), data.end());
        crm.resize(8, 0);
        respond(std::move(crm), return_code == 0);
    };
    const auto needs = [&](std::size_t bytes) { return command.size() >= bytes; };
    if (const auto refusal = faults_.refusals.find(code); refusal != faults_.refusals.end())
        return answer(refusal->second);
    if (code == connect) {
        if (!needs(4) || uint16_t(command[2] | command[3] << 8) != station_address_)
            return; // meant for another station
        connected_ = true;
        return answer(0);
    }
    if (!connected_)
        return;

    switch (code) {
    case exchange_id:
        write_locked(
            identification_address,
            std::span(reinterpret_cast<const uint8_t*>(ccp_identification_.data()), ccp_identification_.size()),
            identification_extension);
        mta_ = identification_address;
        mta_extension_ = identification_extension;
        return answer(0,
                      {uint8_t(ccp_identification_.size()), 0, resource_daq, uint8_t(daq_locked_ ? resource_daq : 0)});
    case get_seed: {
        if (!needs(3))
            return answer(rc_command_syntax);
        std::array<uint8_t, 4> seed{};
        std::copy_n(seed_.begin(), std::min<std::size_t>(seed_.size(), 4), seed.begin());
        const bool locked = command[2] == resource_daq && daq_locked_;
        return answer(0, {uint8_t(locked), seed[0], seed[1], seed[2], seed[3]});
    }
    case unlock:
        if (!needs(6))
            return answer(rc_command_syntax);
        if (!key_matches(command.subspan(2, 4)))
            return answer(rc_access_locked);
        daq_locked_ = false;
        return answer(0, {0});
    case set_mta:
        if (!needs(8))
            return answer(rc_command_syntax);
        mta_extension_ = command[3];
        mta_ = get_dword(&command[4]);
        return answer(0);
    case dnload:
    case dnload_6: {
        const std::size_t count = code == dnload_6 ? 6 : (needs(3) ? command[2] : 99);
        const std::size_t from = code == dnload_6 ? 2 : 3;
        if (count > (code == dnload_6 ? 6u : 5u) || command.size() < from + count)
            return answer(rc_command_syntax);
        write_locked(mta_, command.subspan(from, count), mta_extension_);
        mta_ += uint32_t(count);
        return answer(0, {mta_extension_, uint8_t(mta_ >> 24), uint8_t(mta_ >> 16), uint8_t(mta_ >> 8), uint8_t(mta_)});
    }
    case upload:
    case short_up: {
        if (!needs(code == upload ? 3 : 8) || command[2] > 5)
            return answer(code == upload || needs(8) ? rc_out_of_range : rc_command_syntax);
        const bool short_form = code == short_up;
        const auto bytes = short_form ? read_locked(get_dword(&command[4]), command[2], command[3])
                                      : read_locked(mta_, command[2], mta_extension_);
        if (!short_form)
            mta_ += command[2];
        std::vector<uint8_t> crm{crm_pid, 0, counter};
        crm.insert(crm.end(), bytes.begin(), bytes.end());
        crm.resize(8, 0);
        return respond(std::move(crm), true);
    }
    case disconnect:
        if (!needs(6) || uint16_t(command[4] | command[5] << 8) != station_address_)
            return answer(rc_out_of_range);
        connected_ = false;
        for (auto& list : lists_)
            list.running = false;
        return answer(0);
    case set_s_status: return answer(0);
    case get_daq_size: {
        if (!needs(8))
            return answer(rc_command_syntax);
        if (daq_locked_)
            return answer(rc_access_denied);
        if (lists_.size() <= command[2])
            lists_.resize(command[2] + 1);
        auto& list = lists_[command[2]];
        list = DaqListState{};
        list.odts.assign(daq_list_size_, std::vector<OdtEntry>(odt_data_size));
        list.dto_identifier = get_dword(&command[4]);
        list.first_pid = uint8_t(command[2] * daq_list_size_);
        for (auto& odt : list.odts)
            odt.clear();
        return answer(0, {daq_list_size_, list.first_pid});
    }
    case set_daq_ptr:
        if (!needs(5))
            return answer(rc_command_syntax);
        if (command[2] >= lists_.size() || command[3] >= lists_[command[2]].odts.size() || command[4] >= odt_data_size)
            return answer(rc_out_of_range);
        daq_pointer_list_ = command[2];
        daq_pointer_odt_ = command[3];
        daq_pointer_entry_ = command[4];
        return answer(0);
    case write_daq: {
        if (!needs(8))
            return answer(rc_command_syntax);
        if (daq_pointer_list_ >= lists_.size() || daq_pointer_odt_ >= lists_[daq_pointer_list_].odts.size())
            return answer(rc_out_of_range);
        auto& odt = lists_[daq_pointer_list_].odts[daq_pointer_odt_];
        if (odt.size() <= daq_pointer_entry_)
            odt.resize(daq_pointer_entry_ + 1);
        odt[daq_pointer_entry_] = {get_dword(&command[4]), command[3], command[2]};
        std::size_t used = 0;
        for (const auto& entry : odt)
            used += entry.size;
        if (used > odt_data_size || (command[2] != 1 && command[2] != 2 && command[2] != 4)) {
            odt[daq_pointer_entry_] = {};
            return answer(rc_out_of_range);
        }
        return answer(0);
    }
    case start_stop: {
        if (!needs(8))
            return answer(rc_command_syntax);
        const uint8_t mode = command[2];
        if (mode == 0 && command[3] == 0 && command[4] == 0) {
            for (auto& list : lists_)
                list.running = false;
            return answer(0);
        }
        if (command[3] >= lists_.size() || command[4] >= lists_[command[3]].odts.size())
            return answer(rc_out_of_range);
        auto& list = lists_[command[3]];
        list.last_odt = command[4];
        list.event_channel = command[5];
        list.prescaler = get_word(&command[6]);
        list.running = mode == 1;
        return answer(0);
    }
    default: return answer(rc_unknown_command);
    }
}

void SimulatedEcu::daq_ccp(uint16_t event_channel)
{
    for (const auto& list : lists_) {
        if (!list.running || list.event_channel != event_channel)
            continue;
        for (std::size_t odt = 0; odt <= list.last_odt && odt < list.odts.size(); ++odt) {
            std::vector<uint8_t> dto{uint8_t(list.first_pid + odt)};
            for (const auto& entry : list.odts[odt]) {
                const auto bytes = read_locked(entry.address, entry.size, entry.extension);
                dto.insert(dto.end(), bytes.begin(), bytes.end());
            }
            frame_locked(std::move(dto), list.dto_identifier);
        }
    }
}

} // namespace test_support
