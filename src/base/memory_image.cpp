#include "base/memory_image.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(memory_log, "zel.memory", QtWarningMsg)
}

template <class Predicate>
MemoryImage::Page MemoryImage::first_page_where(Predicate matches) const
{
    const std::scoped_lock lock(mutex_);
    const auto found = std::ranges::find_if(pages_, matches);
    return found == pages_.end() ? nullptr : *found;
}

MemoryImage::Page MemoryImage::add_page(const QString& name, MemorySegmentType type, uint32_t start_address,
                                        uint32_t length)
{
    qCDebug(memory_log, "add_page: name=%s, type=%d, start=%08x, len=%08x", qUtf8Printable(name), int(type),
            start_address, length);
    auto page = std::make_shared<NamedMemoryPage>(start_address, length);
    page->set_name(name);
    page->segment_type = type;
    const std::scoped_lock lock(mutex_);
    pages_.push_back(page);
    return page;
}

void MemoryImage::remove_all_pages()
{
    const std::scoped_lock lock(mutex_);
    pages_.clear();
}

std::vector<MemoryImage::Page> MemoryImage::pages() const
{
    const std::scoped_lock lock(mutex_);
    return pages_;
}

MemoryImage::Page MemoryImage::first_page() const
{
    return first_page_where([](const Page&) { return true; });
}

MemoryImage::Page MemoryImage::find_page(uint32_t address) const
{
    return first_page_where([&](const Page& page) { return page->contains(address); });
}

MemoryImage::Page MemoryImage::find_page_by_name(const QString& name) const
{
    return first_page_where([&](const Page& page) { return !page->name().isNull() && page->name() == name; });
}

void MemoryImage::fill(uint8_t byte)
{
    for (const Page& page : pages())
        page->fill(byte);
}

int MemoryImage::read(uint32_t address, std::span<uint8_t> destination) const
{
    const Page page = find_page(address);
    return page ? page->read(address, destination) : -1;
}

int MemoryImage::write(uint32_t address, std::span<const uint8_t> source)
{
    const Page page = find_page(address);
    return page ? page->write(address, source) : -1;
}
