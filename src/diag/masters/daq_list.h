#pragma once

#include "ecudesc/model/element.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class EcuMaster;

/// The time of a received frame.
struct EcuTime {
    uint32_t seconds = 0;
    uint32_t microseconds = 0;
};

/// One measured element of a DAQ list. The owner derives from it and turns the measured bytes into values.
class DaqEntry {
public:
    /// The ODT number of an entry that `setup_daq` could not place: no DTO carries it.
    static constexpr uint32_t unplaced = 0xffffffff;

    DaqEntry(uint32_t event_channel, uint32_t address, uint32_t address_extension, uint32_t size);
    DaqEntry(const DaqEntry&) = delete;
    DaqEntry& operator=(const DaqEntry&) = delete;
    virtual ~DaqEntry();

    uint32_t address() const { return address_; }
    uint32_t address_extension() const { return address_extension_; }
    uint32_t size() const { return size_; }
    uint32_t event_channel() const { return event_channel_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    /// Where `setup_daq` placed the element: its ODT, and its position in the DTO as the protocol counts it.
    uint32_t odt_number() const { return odt_number_; }
    void set_odt_number(uint32_t odt) { odt_number_ = odt; }
    uint32_t offset() const { return offset_; }
    void set_offset(uint32_t offset) { offset_ = offset; }

    /// The description element that the entry measures, held counted; null for none.
    PhElement* element() const { return element_.get(); }
    void set_element(PhElement* element) { element_ = element; }

    /// The element's bytes inside a received DTO (always `size()` of them) and the frame's time. Runs on the bus
    /// thread for every value: it must not allocate, log or look anything up by name.
    virtual void store(std::span<const uint8_t> bytes, EcuTime time) = 0;

private:
    uint32_t address_;
    uint32_t address_extension_;
    uint32_t size_;
    uint32_t event_channel_;
    std::string name_;
    uint32_t odt_number_ = unplaced;
    uint32_t offset_ = 0;
    PhRef<PhElement> element_;
};

/// One DAQ list of a master, owned by it once added. Change a list only before it is added, or while no DTO can
/// come; the masters guard their own changes.
class DaqList {
public:
    /// A DTO identifier that matches every frame.
    static constexpr uint32_t any_identifier = 0xffffffff;

    DaqList(EcuMaster& master, uint32_t event_channel);
    DaqList(const DaqList&) = delete;
    DaqList& operator=(const DaqList&) = delete;
    virtual ~DaqList();

    EcuMaster& master() const { return master_; }

    uint32_t event_channel() const { return event_channel_; }
    void set_event_channel(uint32_t channel) { event_channel_ = channel; }
    /// The list's number in the ECU; -1 until `setup_daq` gives one (CCP keeps one preset).
    int daq_number() const { return daq_number_; }
    void set_daq_number(int number) { daq_number_ = number; }
    /// The PID of the list's first ODT, as the ECU gave it.
    uint32_t first_pid() const { return first_pid_; }
    void set_first_pid(uint32_t pid) { first_pid_ = pid; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    /// The frame identifier on which the list's DTOs come; `any_identifier` for all of them.
    uint32_t dto_identifier() const { return dto_identifier_; }
    void set_dto_identifier(uint32_t identifier) { dto_identifier_ = identifier; }
    bool has_dto_identifier() const { return dto_identifier_ != any_identifier; }
    /// ODTs that the list occupies, set by `setup_daq`.
    uint32_t odt_count() const { return odt_count_; }
    void set_odt_count(uint32_t count) { odt_count_ = count; }

    /// In ascending order of address, a new entry in front of those at the same address.
    const std::vector<std::unique_ptr<DaqEntry>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    virtual void clear_entries();
    virtual void add_entry(std::unique_ptr<DaqEntry> entry);

    /// Hands a DTO whose first byte is the PID to the entries of its ODT that lie wholly inside it, with the
    /// master's frame time: -1 for a DTO shorter than 4 bytes or longer than the master's max DTO, else 0.
    int distribute(std::span<const uint8_t> dto);

private:
    EcuMaster& master_;
    uint32_t event_channel_;
    int daq_number_ = -1;
    uint32_t first_pid_ = 0;
    std::string name_;
    uint32_t dto_identifier_ = 0;
    uint32_t odt_count_ = 0;
    std::vector<std::unique_ptr<DaqEntry>> entries_;
};
