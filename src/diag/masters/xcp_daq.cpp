// The DAQ lists of the XCP master: how entries are packed into ODTs, how the ECU is told, and how a DTO
//
//     PID | identification field rest (DAQ number) | time stamp (first ODT of a list only) | data
//
// reaches the entries again. With identification field type 0 the PID is an absolute ODT number; with types 1 to 3
// it counts within the list that the DAQ number names.

#include "diag/masters/xcp_master.h"

#include "ecudesc/model/log_listener.h"

#include <algorithm>

namespace {

constexpr uint8_t pid_error = 0xfe;
constexpr uint8_t last_dto_pid = 0xfa;
constexpr uint8_t daq_mode_timestamp = 0x10;
constexpr uint8_t start_stop_select = 2;
constexpr uint8_t synch_start_selected = 1;
constexpr uint8_t prescaler = 1;
constexpr uint8_t priority = 0;
/// The size field of WRITE_DAQ, for an ECU that did not say what it takes.
constexpr uint32_t largest_write_daq = 0xff;

uint32_t load_little(const uint8_t* bytes, uint32_t size)
{
    uint32_t value = 0;
    for (uint32_t i = size; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

struct XcpMaster::Odt {
    struct Entry {
        uint32_t address;
        uint32_t size;
        uint32_t extension;
    };
    uint32_t number = 0;
    uint32_t used = 0;      ///< bytes of the DTO taken: identification field, time stamp, entries
    uint32_t data_size = 0; ///< bytes of the entries
    std::vector<Entry> entries;
};

struct XcpMaster::Placement {
    DaqList* list = nullptr;
    uint16_t daq = 0;
    std::vector<Odt> odts; ///< by number
};

// Packs one list's entries, in address order, into as few ODTs as fit. Entries that overlap or touch the one before
// share an ODT entry with it, up to the largest that the ECU takes.
std::vector<XcpMaster::Placement> XcpMaster::place_entries(std::vector<const DaqEntry*>& left_out)
{
    const uint32_t max_entry = max_odt_entry_size_daq_ ? max_odt_entry_size_daq_ : largest_write_daq;
    const uint32_t dto = max_dto();
    std::vector<Placement> placements;
    for (const auto& list : daq_lists()) {
        list->set_daq_number(-1);
        list->set_odt_count(0);
        list->set_first_pid(0);
        std::vector<DaqEntry*> entries;
        for (const auto& entry : list->entries()) {
            entry->set_odt_number(DaqEntry::unplaced);
            if (entry->size() == 0 || entry->size() > max_entry || identification_field_size_ + entry->size() > dto) {
                left_out.push_back(entry.get());
                continue;
            }
            entries.push_back(entry.get());
        }
        if (entries.empty())
            continue;

        Placement placement{.list = list.get(), .daq = uint16_t(placements.size())};
        auto& odts = placement.odts;
        std::vector<std::size_t> closed;
        constexpr std::size_t none = SIZE_MAX;
        std::size_t current = none;
        bool from_closed = false;
        bool timestamp_pending = true;
        for (std::size_t i = 0; i < entries.size();) {
            if (current == none) {
                const auto reusable = std::ranges::find_if(
                    closed, [&](std::size_t odt) { return odts[odt].used + entries[i]->size() <= dto; });
                from_closed = reusable != closed.end();
                if (from_closed) {
                    current = *reusable;
                } else {
                    current = odts.size();
                    odts.push_back(Odt{.number = uint32_t(odts.size()), .used = identification_field_size_});
                }
            }
            Odt& odt = odts[current];
            if (timestamps_enabled_ && timestamp_pending) {
                odt.used += timestamp_size_;
                timestamp_pending = false;
            } else {
                DaqEntry& first = *entries[i++];
                Odt::Entry odt_entry{first.address(), first.size(), first.address_extension()};
                const uint32_t entry_offset = odt.data_size;
                first.set_odt_number(odt.number);
                first.set_offset(entry_offset);
                odt.data_size += first.size();
                for (; i < entries.size(); ++i) {
                    DaqEntry& next = *entries[i];
                    if (next.address_extension() != odt_entry.extension ||
                        next.address() > odt_entry.address + odt_entry.size)
                        break;
                    const uint32_t joined = std::max(odt_entry.size, next.address() + next.size() - odt_entry.address);
                    if (joined > max_entry || odt.used + joined > dto)
                        break;
                    next.set_odt_number(odt.number);
                    next.set_offset(entry_offset + next.address() - odt_entry.address);
                    odt.data_size += joined - odt_entry.size;
                    odt_entry.size = joined;
                }
                odt.entries.push_back(odt_entry);
                odt.used += odt_entry.size;
            }
            if (i == entries.size() || entries[i]->size() + odt.used >= dto) {
                if (!from_closed)
                    closed.push_back(current);
                current = none;
            }
        }
        list->set_daq_number(placement.daq);
        list->set_odt_count(uint32_t(odts.size()));
        placements.push_back(std::move(placement));
    }
    return placements;
}

int XcpMaster::setup_daq()
{
    // An ECU that refuses these commands keeps the defaults. Without an answer the lists would be placed for another
    // DTO layout than the ECU's, and wrong bytes taken for the values.
    const auto answered = [](int result) { return result == success || result >= error_base; };
    if (const int result = cmd_get_daq_processor_info(); !answered(result))
        return status_of(result);
    if (const int result = cmd_get_daq_resolution_info(); !answered(result))
        return status_of(result);
    const bool wanted = enable_timestamps_ && timestamp_size_ > 0;
    // A fixed time stamp is sent whether asked for or not; without a size there is none.
    const bool with_timestamps = timestamp_size_ > 0 && (timestamp_fixed_ || wanted);
    detail("Setup DAQ: enable_timestamps=%d, timestamps_enabled=%d, ts_size=%d\n", wanted, with_timestamps,
           timestamp_size_);

    std::vector<Placement> placements;
    std::vector<const DaqEntry*> left_out;
    {
        std::lock_guard lock(daq_mutex());
        daq_active_ = false;
        timestamps_enabled_ = with_timestamps;
        dto_layout_ = {.identification_field_type = identification_field_type_,
                       .identification_field_size = identification_field_size_,
                       .timestamp_size = timestamp_size_,
                       .timestamps = with_timestamps,
                       .motorola = byte_order() == 1};
        placements = place_entries(left_out);
        if (placements.empty())
            daq_active_ = true;
    }
    for (const DaqEntry* entry : left_out) {
        if (log())
            log()->warning("XCP: '%s' (%u bytes at 0x%08x) does not fit one ODT and is not measured",
                           entry->name().c_str(), entry->size(), entry->address());
    }
    if (placements.empty())
        return ecu_status::success;
    return status_of(send_daq_configuration(placements));
}

int XcpMaster::send_daq_configuration(const std::vector<Placement>& placements)
{
    if (const int result = cmd_free_daq(); result != success)
        return result;
    if (const int result = cmd_alloc_daq(uint16_t(placements.size())); result != success)
        return result;
    for (const auto& placement : placements) {
        if (const int result = cmd_alloc_odt(placement.daq, uint8_t(placement.odts.size())); result != success)
            return result;
    }
    // An ODT that the time stamp filled has no entries to allocate or write.
    for (const auto& placement : placements) {
        for (const auto& odt : placement.odts) {
            if (odt.entries.empty())
                continue;
            const int result = cmd_alloc_odt_entry(placement.daq, uint8_t(odt.number), uint8_t(odt.entries.size()));
            if (result != success)
                return result;
        }
    }
    for (const auto& placement : placements) {
        for (const auto& odt : placement.odts) {
            if (odt.entries.empty())
                continue;
            if (const int result = cmd_set_daq_ptr(placement.daq, uint8_t(odt.number), 0); result != success)
                return result;
            for (const auto& entry : odt.entries) {
                const int result = cmd_write_daq(uint8_t(entry.size), uint8_t(entry.extension), entry.address);
                if (result != success)
                    return result;
            }
        }
    }
    const uint8_t mode = timestamps_enabled_ ? daq_mode_timestamp : 0;
    for (const auto& placement : placements) {
        const uint16_t event_channel = uint16_t(placement.list->event_channel());
        if (const int result = cmd_set_daq_list_mode(mode, placement.daq, event_channel, prescaler, priority);
            result != success)
            return result;
    }
    for (const auto& placement : placements) {
        uint8_t first_pid = 0;
        if (const int result = cmd_start_stop_daq_list(start_stop_select, placement.daq, first_pid); result != success)
            return result;
        {
            std::lock_guard lock(daq_mutex());
            placement.list->set_first_pid(first_pid);
            if (&placement == &placements.front())
                first_pid_ = dto_layout_.first_pid = first_pid;
        }
        cmd_get_daq_list_mode(placement.daq);
    }
    {
        std::lock_guard lock(daq_mutex());
        daq_active_ = true;
    }
    return cmd_start_stop_synch(synch_start_selected);
}

int XcpMaster::receive(uint32_t frame_identifier, std::span<const uint8_t> data)
{
    if (data.size() <= header_size_ || data.size() > max_packet_size)
        return ecu_status::protocol_error;
    if (len_size_ == 0) {
        handle_packet(frame_identifier, data);
        return 0;
    }
    // One datagram may carry several packets; one whose LEN runs past the end is lost, and so is what follows it.
    for (std::size_t position = 0; data.size() - position > header_size_;) {
        const uint32_t length = load_little(data.data() + position, len_size_);
        if (length > data.size() - position - header_size_)
            break;
        if (length > 0)
            handle_packet(frame_identifier, data.subspan(position, header_size_ + length));
        position += header_size_ + length;
    }
    return 0;
}

void XcpMaster::handle_packet(uint32_t frame_identifier, std::span<const uint8_t> packet)
{
    if (packet[header_size_] >= pid_error)
        post_response(packet);
    else
        distribute(frame_identifier, packet.subspan(header_size_));
}

void XcpMaster::distribute(uint32_t frame_identifier, std::span<const uint8_t> dto)
{
    const uint32_t pid = dto[0];
    std::lock_guard lock(daq_mutex());
    const DtoLayout& layout = dto_layout_;
    const bool relative = layout.identification_field_type != 0;
    if (!daq_active_ || pid < (relative ? 0 : layout.first_pid) || pid > last_dto_pid ||
        dto.size() <= layout.identification_field_size)
        return;
    uint32_t daq = 0;
    if (layout.identification_field_type == 1)
        daq = dto[1];
    else if (layout.identification_field_type >= 2) {
        const std::size_t at = layout.identification_field_type == 2 ? 1 : 2;
        daq = layout.motorola ? uint32_t(dto[at] << 8 | dto[at + 1]) : uint32_t(dto[at + 1] << 8 | dto[at]);
    }
    const auto payload = dto.subspan(layout.identification_field_size);
    for (const auto& list : daq_lists()) {
        if (list->empty() || (list->has_dto_identifier() && list->dto_identifier() != frame_identifier) ||
            (relative && uint32_t(list->daq_number()) != daq))
            continue;
        const uint32_t list_first = relative ? 0 : list->first_pid();
        if (pid < list_first)
            continue;
        const uint32_t odt = pid - list_first;
        auto data = payload;
        if (layout.timestamps && odt == 0) {
            if (data.size() < layout.timestamp_size)
                continue;
            data = data.subspan(layout.timestamp_size);
        }
        for (const auto& entry : list->entries()) {
            if (entry->odt_number() == odt && entry->offset() <= data.size() &&
                entry->size() <= data.size() - entry->offset())
                entry->store(data.subspan(entry->offset(), entry->size()), frame_time());
        }
    }
}
