#include "can/script/message_record.h"

#include "base/byte_order.h"
#include "netdb/message.h"
#include "script/compiler/symbol.h"
#include "script/machine/pcode.h"
#include "script/machine/script_host_attribute.h"

#include <cstring>

namespace can_message_record {
namespace {

namespace offset {
constexpr std::size_t id = 0;
constexpr std::size_t timestamp = 4;
constexpr std::size_t timestamp_us = 8;
constexpr std::size_t channel = 12;
constexpr std::size_t dlc = 13;
constexpr std::size_t reserved_1 = 14;
constexpr std::size_t reserved_2 = 15;
constexpr std::size_t flags = 16;
constexpr std::size_t data = 20;
} // namespace offset

void add_members(ScriptStruct& type)
{
    for (const char* member : {"id", "timestamp", "timestamp_us"})
        type.add_member(member, ScriptType::Int);
    for (const char* member : {"channel", "dlc", "reserved_1", "reserved_2"})
        type.add_member(member, ScriptType::Byte);
    type.add_member("flags", ScriptType::Int);
    type.add_member("data", ScriptType::Byte, CAN_MAX_FD_LENGTH);
    type.add_timestamp_alias("timestamp", "time_stamp");
    type.add_timestamp_alias("reserved_1", "MsgFlags");
    type.add_timestamp_alias("reserved_2", "DIR");
}

class MessageInitializer final : public ScriptHostAttribute {
public:
    explicit MessageInitializer(const CANdbMessage& message)
    {
        frame_.set_key(message.key());
        frame_.set_payload(message.initial_data);
        frame_.dlc = uint8_t(std::min<std::size_t>(message.length, CAN_MAX_FD_LENGTH));
        if (message.can_fd || message.length > CAN_MAX_CLASSIC_LENGTH)
            frame_.flags |= CANMSG_FLAG_FDF;
    }

    void action(PCode& machine, uint32_t address, uint32_t /*attribute*/) override
    {
        if (const std::span<uint8_t> record = machine.data_bytes(address, size); !record.empty())
            store(frame_, record);
    }

private:
    CanFrame frame_;
};

} // namespace

MessageRecordLayout layout()
{
    return {name, add_members, CAN_MAX_FD_LENGTH,
            [](const CANdbMessage& message) { return std::make_unique<MessageInitializer>(message); }};
}

void store(const CanFrame& frame, std::span<uint8_t> record)
{
    store_le<uint32_t>(&record[offset::id], frame.id);
    store_le<uint32_t>(&record[offset::timestamp], frame.timestamp);
    store_le<int32_t>(&record[offset::timestamp_us], frame.time_fraction * CanFrame::microseconds_per_fraction);
    record[offset::channel] = frame.channel;
    record[offset::dlc] = frame.dlc;
    record[offset::reserved_1] = 0;
    record[offset::reserved_2] = 0;
    store_le<uint32_t>(&record[offset::flags], frame.flags & ~CANMSG_FLAG_FILTER);
    // One block copy: every hook of every frame comes through here.
    const std::span<uint8_t> data = record.subspan(offset::data, frame.data.size());
    std::memcpy(data.data(), frame.data.data(), data.size());
}

CanFrame load(std::span<const uint8_t> record)
{
    CanFrame frame{
        .id = load_le<uint32_t>(&record[offset::id]), .dlc = record[offset::dlc], .flags = load_flags(record)};
    std::ranges::copy(record.subspan(offset::data, frame.data.size()), frame.data.begin());
    return frame;
}

uint32_t load_flags(std::span<const uint8_t> record)
{
    return load_le<uint32_t>(&record[offset::flags]);
}

} // namespace can_message_record
