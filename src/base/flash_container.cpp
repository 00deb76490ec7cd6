// A flash container is a sequence of 512-byte records with big-endian numbers. Other tags are passed over.
//
//   "BEG "   12: start address (4)   20: length (4)
//   "DATA"    4: byte count (2)       6: the bytes, which continue at the running address

#include "base/flash_container.h"

#include "base/byte_order.h"
#include "base/memory_image.h"

#include <QFile>

#include <cstdio>

namespace {

constexpr qint64 record_size = 512;
constexpr std::size_t start_address_at = 12;
constexpr std::size_t length_at = 20;
constexpr std::size_t count_at = 4;
constexpr std::size_t data_at = 6;

/// Each byte goes to the first page that holds its address.
void write_across_pages(const std::vector<MemoryImage::Page>& pages, uint64_t address, std::span<const uint8_t> bytes)
{
    for (const uint8_t byte : bytes) {
        const auto page = std::ranges::find_if(pages, [&](const auto& page) { return page->contains(address); });
        if (page != pages.end())
            (*page)->write(uint32_t(address), {&byte, 1});
        ++address;
    }
}

} // namespace

int flash_container_read(const QString& path, MemoryImage* image, FlashContainerInfo* info)
{
    if (path.isEmpty()) {
        std::fputs("No file name given --> Exit\n", stderr);
        return flash_container_no_path;
    }
    QFile file(path);
    if (!file.open(QFile::ReadOnly)) {
        std::fprintf(stderr, "Can't open input file %s\n", qUtf8Printable(path));
        return flash_container_unreadable;
    }

    const auto pages = image ? image->pages() : std::vector<MemoryImage::Page>();
    uint64_t address = 0;
    std::array<uint8_t, record_size> record;
    auto* const characters = reinterpret_cast<char*>(record.data());
    while (file.read(characters, record_size) == record_size) {
        const std::string_view tag(characters, 4);
        if (tag == "BEG ") {
            address = load_be<uint32_t>(&record[start_address_at]);
            if (info)
                *info = {uint32_t(address), load_be<uint32_t>(&record[length_at])};
        } else if (tag == "DATA") {
            const std::size_t count = load_be<uint16_t>(&record[count_at]);
            if (count > record.size() - data_at)
                return flash_container_damaged;
            write_across_pages(pages, address, std::span(record).subspan(data_at, count));
            address += count;
        }
    }
    return file.error() == QFile::NoError ? 0 : flash_container_unreadable;
}
