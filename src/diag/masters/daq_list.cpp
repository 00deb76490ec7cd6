#include "diag/masters/daq_list.h"

#include "diag/masters/ecu_master.h"

#include <algorithm>

DaqEntry::DaqEntry(uint32_t event_channel, uint32_t address, uint32_t address_extension, uint32_t size)
    : address_(address), address_extension_(address_extension), size_(size), event_channel_(event_channel)
{
}

DaqEntry::~DaqEntry() = default;

DaqList::DaqList(EcuMaster& master, uint32_t event_channel) : master_(master), event_channel_(event_channel) {}

DaqList::~DaqList() = default;

void DaqList::clear_entries()
{
    entries_.clear();
}

void DaqList::add_entry(std::unique_ptr<DaqEntry> entry)
{
    const auto place = std::ranges::find_if(entries_, [&](const auto& e) { return e->address() >= entry->address(); });
    entries_.insert(place, std::move(entry));
}

int DaqList::distribute(std::span<const uint8_t> dto)
{
    if (dto.size() < 4 || dto.size() > master_.max_dto())
        return -1;
    const uint32_t pid = dto[0];
    if (pid < first_pid_ || pid >= first_pid_ + odt_count_)
        return 0;
    const auto data = dto.subspan(1);
    for (const auto& entry : entries_) {
        if (entry->odt_number() == pid - first_pid_ && entry->offset() <= data.size() &&
            entry->size() <= data.size() - entry->offset())
            entry->store(data.subspan(entry->offset(), entry->size()), master_.frame_time());
    }
    return 0;
}
