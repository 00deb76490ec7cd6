#include "base/memory_page.h"

#include "base/byte_order.h"

namespace {

using Word = std::array<uint8_t, 4>;

/// The bytes of a 4-byte word that a narrower value occupies.
std::span<uint8_t> used_part(Word& word, const MemoryPage& page)
{
    const std::size_t size = std::min<std::size_t>(page.word_size, word.size());
    const bool big_endian = page.byte_order == MemoryPage::ByteOrder::most_significant_first;
    return std::span(word).subspan(big_endian ? word.size() - size : 0, size);
}

} // namespace

uint32_t MemoryPage::read_value(uint32_t address) const
{
    Word word{};
    if (read(address, used_part(word, *this)) != 0)
        return 0;
    return byte_order == ByteOrder::most_significant_first ? load_be<uint32_t>(&word) : load_le<uint32_t>(&word);
}

int MemoryPage::write_value(uint32_t address, uint32_t value)
{
    Word word{};
    if (byte_order == ByteOrder::most_significant_first)
        store_be<uint32_t>(&word, value);
    else
        store_le<uint32_t>(&word, value);
    return write(address, used_part(word, *this));
}

MemoryBufferPage::MemoryBufferPage(uint32_t start_address, uint32_t length)
    : MemoryPage(start_address, length), bytes_(static_cast<uint8_t*>(std::calloc(std::max<uint32_t>(length, 1), 1)))
{
}

void MemoryBufferPage::fill(uint8_t byte)
{
    const std::scoped_lock lock(mutex_);
    if (!bytes_ || (byte == 0 && !written_))
        return;
    std::fill_n(bytes_.get(), length(), byte);
    written_ = byte != 0;
}

int MemoryBufferPage::read(uint32_t address, std::span<uint8_t> destination) const
{
    if (address < start_address() || address + destination.size() > end_address() || !bytes_)
        return -1;
    const std::scoped_lock lock(mutex_);
    std::copy_n(bytes_.get() + (address - start_address()), destination.size(), destination.begin());
    return 0;
}

int MemoryBufferPage::write(uint32_t address, std::span<const uint8_t> source)
{
    const uint64_t begin = std::max(address, start_address());
    const uint64_t end = std::min<uint64_t>(address + source.size(), end_address());
    if (begin >= end || !bytes_)
        return -1;
    const std::scoped_lock lock(mutex_);
    std::ranges::copy(source.subspan(begin - address, end - begin), bytes_.get() + (begin - start_address()));
    written_ = true;
    return 0;
}

void MemoryBufferPage::copy(const QByteArray& bytes)
{
    write(start_address(), {reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
}

QByteArray MemoryBufferPage::contents() const
{
    const std::scoped_lock lock(mutex_);
    if (!bytes_)
        return {};
    return {reinterpret_cast<const char*>(bytes_.get()), int(length())};
}

const char* memory_segment_type_name(MemorySegmentType type)
{
    constexpr std::array names{"EMPTY", "RAM",           "ROM", "FLASH",    "EEPROM",
                               "EPROM", "MEM_MAPPED_IO", "IO",  "REGISTER", "RESERVED"};
    return std::size_t(type) < names.size() ? names[std::size_t(type)] : "UNDEF";
}
