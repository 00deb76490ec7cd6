#include "script/machine/data_segment.h"

#include "base/byte_order.h"

#include <algorithm>

namespace {

uint64_t round_up(uint64_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

void DataSegment::set_data_level(uint32_t level)
{
    level_ = std::min(level, max_data_size);
    high_water_ = std::max(high_water_, level_);
}

bool DataSegment::reserve_data(uint64_t size)
{
    if (size > max_data_size - level_)
        return false;
    set_data_level(level_ + static_cast<uint32_t>(size));
    return true;
}

void DataSegment::align_data(uint32_t alignment)
{
    reserve_data(round_up(level_, alignment) - level_);
}

std::optional<uint32_t> DataSegment::reserve_lasting_data(uint64_t size, uint32_t alignment)
{
    const uint64_t address = round_up(high_water_, alignment);
    if (size > max_data_size || !reserve_data(address + size - level_))
        return std::nullopt;
    return static_cast<uint32_t>(address);
}

void DataSegment::clear_data_segment()
{
    std::ranges::fill(bytes_, 0);
}

std::span<uint8_t> DataSegment::segment()
{
    const size_t size = size_t{high_water_} + local_storage_size;
    if (bytes_.size() < size)
        bytes_.resize(size);
    return bytes_;
}

std::span<uint8_t> DataSegment::data_bytes(uint32_t address, size_t size)
{
    const auto all = segment();
    if (address > all.size() || size > all.size() - address)
        return {};
    return all.subspan(address, size);
}

std::span<uint8_t> DataSegment::data_bytes_up_to(uint32_t address, size_t size)
{
    const auto all = segment();
    if (address > all.size())
        return {};
    return all.subspan(address, std::min(size, all.size() - address));
}

std::string_view DataSegment::data_read_text(uint32_t address, size_t max_length)
{
    const auto bytes = data_bytes_up_to(address, max_length);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.substr(0, text.find('\0'));
}

template <typename T>
T DataSegment::read(uint32_t address)
{
    const auto bytes = data_bytes(address, sizeof(T));
    return bytes.empty() ? T{} : load_le<T>(bytes.data());
}

template <typename T>
bool DataSegment::write(uint32_t address, T value)
{
    const auto bytes = data_bytes(address, sizeof(T));
    if (bytes.empty())
        return false;
    store_le<T>(bytes.data(), value);
    return true;
}

uint8_t DataSegment::data_read_byte(uint32_t address)
{
    return read<uint8_t>(address);
}

int32_t DataSegment::data_read_int(uint32_t address)
{
    return read<int32_t>(address);
}

double DataSegment::data_read_double(uint32_t address)
{
    return read<double>(address);
}

bool DataSegment::data_write_byte(uint32_t address, uint8_t value)
{
    return write(address, value);
}

bool DataSegment::data_write_int(uint32_t address, int32_t value)
{
    return write(address, value);
}

bool DataSegment::data_write_double(uint32_t address, double value)
{
    return write(address, value);
}

bool DataSegment::data_write_bytes(uint32_t address, std::span<const uint8_t> bytes)
{
    const auto target = data_bytes(address, bytes.size());
    if (!target.empty())
        std::memmove(target.data(), bytes.data(), target.size());
    return target.size() == bytes.size();
}
