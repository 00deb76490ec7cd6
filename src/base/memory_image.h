#pragma once

#include "base/memory_page.h"

#include <memory>

/// The host's copy of an ECU's memory: pages in the order they were added. Where they overlap, the first one counts.
/// `read` and `write` go to the one page that holds the first address.
class MemoryImage : public MemoryPage {
public:
    using Page = std::shared_ptr<NamedMemoryPage>;

    using MemoryPage::MemoryPage;

    Page add_page(const QString& name, MemorySegmentType type, uint32_t start_address, uint32_t length);
    /// Views that hold a page keep it; the image forgets it.
    void remove_all_pages();

    std::vector<Page> pages() const;
    /// These answer null when there is no such page.
    Page first_page() const;
    Page find_page(uint32_t address) const;
    Page find_page_by_name(const QString& name) const;

    void fill(uint8_t byte) override;
    int read(uint32_t address, std::span<uint8_t> destination) const override;
    int write(uint32_t address, std::span<const uint8_t> source) override;
    /// An image has no bytes of its own to take or give.
    void copy(const QByteArray&) override {}
    QByteArray contents() const override { return {}; }

private:
    template <class Predicate>
    Page first_page_where(Predicate matches) const;

    mutable std::mutex mutex_;
    std::vector<Page> pages_;
};
