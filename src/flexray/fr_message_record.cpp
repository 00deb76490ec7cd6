#include "flexray/fr_message_record.h"

#include "base/byte_order.h"
#include "netdb/message.h"
#include "script/compiler/symbol.h"
#include "script/machine/pcode.h"
#include "script/machine/script_host_attribute.h"

#include <cmath>

namespace fr_message_record {
namespace {

namespace offset {
constexpr std::size_t id = 0;
constexpr std::size_t timestamp = 4;
constexpr std::size_t channel = 8;
constexpr std::size_t dlc = 9;
constexpr std::size_t flags = 12;
constexpr std::size_t data = 16;
} // namespace offset

void add_members(ScriptStruct& type)
{
    type.add_member("id", ScriptType::Int);
    type.add_member("timestamp", ScriptType::Int);
    for (const char* member : {"channel", "dlc", "reserved_1", "reserved_2"})
        type.add_member(member, ScriptType::Byte);
    type.add_member("flags", ScriptType::Int);
    type.add_member("data", ScriptType::Byte, FR_MAX_PAYLOAD);
}

/// A new variable of a message's struct starts with the message's id and length, and nothing else.
class MessageInitializer final : public ScriptHostAttribute {
public:
    explicit MessageInitializer(const CANdbMessage& message)
        : id_(message.id), length_(uint8_t(std::min<std::size_t>(message.length, FR_MAX_PAYLOAD)))
    {
    }

    void action(PCode& machine, uint32_t address, uint32_t /*attribute*/) override
    {
        const std::span<uint8_t> record = machine.data_bytes(address, size);
        if (record.empty())
            return;
        std::ranges::fill(record, 0);
        store_le<uint32_t>(&record[offset::id], id_);
        record[offset::dlc] = length_;
    }

private:
    const uint32_t id_;
    const uint8_t length_;
};

} // namespace

MessageRecordLayout layout()
{
    return {
        .name = name,
        .add_members = add_members,
        .data_size = FR_MAX_PAYLOAD,
        .make_initializer = [](const CANdbMessage& message) { return std::make_unique<MessageInitializer>(message); },
        .physical_to_raw = [](const CANdbSignal& signal,
                              double physical) { return physical_to_raw(signal.factor, signal.offset, physical); }};
}

void store(const FrFrame& frame, std::span<uint8_t> record)
{
    store_le<uint32_t>(&record[offset::id], frame.id);
    store_le<uint32_t>(&record[offset::timestamp], frame.time_ms());
    record[offset::channel] = frame.channel;
    record[offset::dlc] = frame.length;
    store_le<uint32_t>(&record[offset::flags], frame.flags & ~FRMSG_FLAG_FILTER);
    std::ranges::copy(frame.data, &record[offset::data]);
}

FrFrame load(std::span<const uint8_t> record)
{
    FrFrame frame;
    frame.id = load_le<uint32_t>(&record[offset::id]);
    frame.length = record[offset::dlc];
    frame.flags = load_flags(record);
    std::ranges::copy(record.subspan(offset::data, FR_MAX_PAYLOAD), frame.data.begin());
    return frame;
}

uint32_t load_flags(std::span<const uint8_t> record)
{
    return load_le<uint32_t>(&record[offset::flags]);
}

std::optional<double> physical_to_raw(double factor, double offset, double physical)
{
    if (factor == 0)
        return std::nullopt;
    const double quotient = (physical - offset) / factor;
    if (!std::isfinite(quotient))
        return std::nullopt;
    // 0.3 / 0.1 is 2.9999999999999996: what the user typed is an exact step of the factor.
    const double nearest = std::round(quotient);
    constexpr double relative_error = 1e-9;
    if (std::abs(quotient - nearest) <= relative_error * std::max(1.0, std::abs(quotient)))
        return nearest;
    return std::trunc(quotient);
}

} // namespace fr_message_record
