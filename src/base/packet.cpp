#include "base/packet.h"

#include "base/byte_order.h"
#include "base/timestamp.h"
#include "base/utf8.h"

namespace {

using Type = ZelPacketFormat::Type;

enum HeaderOffset : std::size_t {
    flags_at = 0,
    version_at = 1,
    length_at = 2,
    previous_length_at = 4,
    seconds_at = 6,
    microseconds_at = 10,
    counter_at = 14,
};
constexpr uint8_t version = 1;
constexpr std::size_t offset_size = 2;
constexpr std::size_t length_size = 2;

uint32_t default_size(Type type)
{
    switch (type) {
    case Type::integer:
    case Type::unsigned_integer: return 4;
    case Type::eight_bytes: return 8;
    case Type::text:
    case Type::utf8_text: return 250;
    case Type::bytes: return 256;
    case Type::none: break;
    }
    return 0;
}

} // namespace

ZelPacketFormat::ZelPacketFormat(int column_count) : columns_(std::size_t(std::max(column_count, 0))) {}

void ZelPacketFormat::define_column(int index, std::string name, std::string description, Type type, int size)
{
    if (index < 0 || index >= column_count())
        return;
    columns_[index] = {type, std::move(name), std::move(description), size < 0 ? default_size(type) : uint32_t(size)};
    if (!lay_out()) {
        columns_[index] = {};
        lay_out();
    }
}

const ZelPacketFormat::Column& ZelPacketFormat::column(int index) const
{
    static const Column undefined;
    return index >= 0 && index < column_count() ? columns_[index] : undefined;
}

bool ZelPacketFormat::lay_out()
{
    uint64_t offset = header_size;
    uint64_t lengths = 0;
    uint64_t variable_values = 0;
    for (Column& column : columns_) {
        column.offset = uint32_t(offset);
        offset += column.is_variable() ? offset_size : column.maximum;
        if (column.is_variable()) {
            lengths += length_size;
            variable_values += column.maximum;
        }
    }
    minimum_size_ = uint32_t(offset + lengths);
    maximum_size_ = uint32_t(std::min<uint64_t>(offset + lengths + variable_values, largest_packet));
    return offset + lengths <= largest_packet;
}

ZelPacket::ZelPacket(const ZelPacketFormat& format) : format_(&format)
{
    // The minimum size counts the length fields, yet each value brings its own behind it.
    const std::size_t room = format.maximum_size() + length_size * std::size_t(format.column_count());
    data_.resize(std::min<std::size_t>(room, ZelPacketFormat::largest_packet));
    reset();
}

void ZelPacket::reset()
{
    size_ = format_->minimum_size();
    std::fill_n(data_.begin(), size_, 0);
    data_[version_at] = version;
}

void ZelPacket::set_flags(uint8_t flags)
{
    data_[flags_at] = flags;
}

void ZelPacket::set_time(uint32_t ms)
{
    const auto time = ZelTimestamp::from_milliseconds(ms);
    store_le<int32_t>(&data_[seconds_at], time.seconds);
    store_le<int32_t>(&data_[microseconds_at], time.microseconds);
    data_[flags_at] |= has_time;
}

void ZelPacket::set_counter(uint32_t counter)
{
    store_le<uint32_t>(&data_[counter_at], counter);
    data_[flags_at] |= has_counter;
}

void ZelPacket::set_uint(int column, uint32_t value)
{
    const auto& definition = format_->column(column);
    if (definition.is_variable())
        return;
    for (uint32_t i = 0; i < std::min(definition.maximum, 4u); ++i)
        data_[definition.offset + i] = uint8_t(value >> 8 * i);
}

void ZelPacket::set_string(int column, std::string_view text)
{
    const std::size_t room = room_for(column);
    if (room == 0)
        return;
    text = format_->column(column).type == Type::utf8_text ? utf8_prefix(text, room - 1) : text.substr(0, room - 1);
    *std::ranges::copy(text, reserve_value(column, text.size() + 1).begin()).out = 0;
}

void ZelPacket::set_blob(int column, std::span<const uint8_t> bytes)
{
    bytes = bytes.first(std::min(bytes.size(), room_for(column)));
    if (!bytes.empty())
        std::ranges::copy(bytes, reserve_value(column, bytes.size()).begin());
}

uint8_t ZelPacket::flags() const
{
    return data_[flags_at];
}

uint32_t ZelPacket::time_ms() const
{
    const ZelTimestamp time{load_le<int32_t>(&data_[seconds_at]), load_le<int32_t>(&data_[microseconds_at])};
    return uint32_t(time.to_milliseconds());
}

uint32_t ZelPacket::counter() const
{
    return load_le<uint32_t>(&data_[counter_at]);
}

uint32_t ZelPacket::uint_value(int column) const
{
    const auto bytes = field(column);
    uint32_t value = 0;
    for (std::size_t i = 0; i < std::min(bytes.size(), sizeof value); ++i)
        value |= uint32_t(bytes[i]) << 8 * i;
    return value;
}

std::span<const uint8_t> ZelPacket::field(int column) const
{
    const auto& definition = format_->column(column);
    if (!definition.is_variable())
        return record().subspan(definition.offset, definition.maximum);
    const std::size_t offset = load_le<uint16_t>(&data_[definition.offset]);
    if (offset == 0 || offset + length_size > size_)
        return {};
    const auto rest = record().subspan(offset + length_size);
    return rest.first(std::min<std::size_t>(load_le<uint16_t>(&data_[offset]), rest.size()));
}

std::string_view ZelPacket::text(int column) const
{
    const auto bytes = field(column);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.substr(0, text.find('\0'));
}

void ZelPacket::seal(uint16_t previous_length)
{
    store_le<uint16_t>(&data_[length_at], uint16_t(size_));
    store_le<uint16_t>(&data_[previous_length_at], previous_length);
}

std::span<uint8_t> ZelPacket::reserve_value(int column, std::size_t length)
{
    store_le<uint16_t>(&data_[format_->column(column).offset], uint16_t(size_));
    store_le<uint16_t>(&data_[size_], uint16_t(length));
    size_ += length_size + length;
    return std::span(data_).subspan(size_ - length, length);
}

std::size_t ZelPacket::room_for(int column) const
{
    const auto& definition = format_->column(column);
    if (!definition.is_variable() || size_ + length_size > data_.size())
        return 0;
    return std::min<std::size_t>(definition.maximum, data_.size() - size_ - length_size);
}
