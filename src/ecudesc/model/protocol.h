#pragma once

// How a measurement and calibration master talks to an ECU.

#include "ecudesc/model/enums.h"
#include "ecudesc/model/property.h"

enum class PhTimeUnit { undefined, seconds, milliseconds, microseconds, nanoseconds, picoseconds };

/// A length of time: the cycle of a raster, or the resolution of a time stamp.
class PhDaq : public PhElementOf<PhKind::daq> {
public:
    void set_time(PhTimeUnit unit, int count)
    {
        time_unit = unit;
        ticks = count;
    }

    PhTimeUnit time_unit = PhTimeUnit::seconds;
    int ticks = 1;
    PhRef<PhProperty> size; ///< bytes of a time stamp
    bool fixed = false;
};

/// An XCP event, a CCP raster or a GMLAN source.
class PhRaster : public PhElementOf<PhKind::raster> {
public:
    bool stim = false;
    bool daq = false;
    PhString event_short_name;
    PhRef<PhProperty> channel;
    PhRef<PhProperty> priority;
    PhRef<PhProperty> max_daq_list;
    PhRef<PhDaq> timing;
};

class PhDaqList : public PhElementOf<PhKind::daq_list> {
public:
    bool stim = false;
    bool daq = false;
    PhRef<PhProperty> number;
    PhRef<PhProperty> max_odt;
    PhRef<PhProperty> max_odt_entries;
    PhRef<PhProperty> event_channel;
    PhRef<PhProperty> first_pid;
    PhRef<PhProperty> can_id; ///< null when it is variable
};

enum class PhDaqConfigType { undefined, static_lists, dynamic_lists };

enum class PhOptimisationType {
    undefined,
    default_type,
    odt_type_16,
    odt_type_32,
    odt_type_64,
    odt_type_alignment,
    max_entry_size,
};

enum class PhAddressExtensionType { undefined, free, odt, daq };

enum class PhIdentificationFieldType { undefined, absolute, relative_byte, relative_word, relative_word_aligned };

enum class PhGranularity { undefined, byte, word, dword, dlong };

enum class PhOverloadIndication { undefined, none, by_pid, by_event };

/// The settings of the protocol layer and of data acquisition.
class PhDaqCapabilities : public PhElementOf<PhKind::daq_capabilities> {
public:
    PhDaqList* find_daq_list(int number) const;
    PhProperty* find_property(std::string_view key) const { return properties->find(key); }
    void set_int_property(std::string_view key, int32_t value) { properties->set_int(key, value); }
    void set_string_property(std::string_view key, PhString text) { properties->set_string(key, std::move(text)); }

    PhRef<PhDaq> timestamp;
    PhByteOrder byte_order = PhByteOrder::undefined;
    const PhRef<PhPropertyList> properties = ph_new<PhPropertyList>();
    PhList<PhRaster> rasters;
    PhList<PhDaqList> daq_lists;
    PhDaqConfigType daq_config_type = PhDaqConfigType::undefined;
    PhOptimisationType optimisation_type = PhOptimisationType::undefined;
    PhAddressExtensionType address_extension_type = PhAddressExtensionType::undefined;
    PhIdentificationFieldType identification_field_type = PhIdentificationFieldType::undefined;
    PhGranularity granularity_odt_entry_size_daq = PhGranularity::undefined;
    PhOverloadIndication overload_indication = PhOverloadIndication::undefined;
    PhRef<PhProperty> max_daq;
    PhRef<PhProperty> max_event_channel;
    PhRef<PhProperty> min_daq;
    PhRef<PhProperty> max_odt_entry_size_daq;
    bool prescaler_supported = false;
    bool resume_supported = false;
    bool pid_off_supported = false;
};

enum class PhFlxChannel { undefined, a, b };

enum class PhFlxBufferKind { undefined, initial_cmd, initial_res_err, pool };

enum class PhPacketAssignment { undefined, not_allowed, fixed, variable_initialised, variable };

/// A setting of a FlexRay buffer. The master may change one that is variable.
template <class Value>
struct PhFlxSetting {
    Value value{};
    bool variable = false;
};

/// A buffer of XCP on FlexRay.
class PhFlxBuffer : public PhElementOf<PhKind::flx_buffer> {
public:
    PhFlxBufferKind buffer_kind = PhFlxBufferKind::undefined;
    PhFlxSetting<PhFlxChannel> channel;
    PhFlxSetting<int> number{-1};
    PhFlxSetting<PhRef<PhProperty>> max_flx_len_buf;
    PhFlxSetting<PhRef<PhProperty>> slot_id;
    PhFlxSetting<PhRef<PhProperty>> offset;
    PhFlxSetting<PhRef<PhProperty>> cycle_repetition;
    PhPacketAssignment packet_cmd = PhPacketAssignment::undefined;
    PhPacketAssignment packet_res_err = PhPacketAssignment::undefined;
    PhPacketAssignment packet_ev_serv = PhPacketAssignment::undefined;
    PhPacketAssignment packet_daq = PhPacketAssignment::undefined;
    PhPacketAssignment packet_stim = PhPacketAssignment::undefined;
};

enum class PhPacketAlignment { undefined, bits_8, bits_16, bits_32 };

class PhTransport : public PhElementOf<PhKind::transport> {
public:
    /// The settings that hold for this transport only, created on the first request.
    PhDaqCapabilities& daq_capabilities();
    bool has_daq_capabilities() const { return bool(daq_capabilities_); }
    void drop_daq_capabilities() { daq_capabilities_.reset(); }

    void set_int_property(std::string_view key, int32_t value) { properties->set_int(key, value); }
    void set_string_property(std::string_view key, PhString text) { properties->set_string(key, std::move(text)); }

    PhTransportType transport_type = PhTransportType::undefined;
    PhString instance_name;
    int header_type = 0; ///< of XCP on FlexRay: 1 to 9, or 0 if unknown
    PhPacketAlignment packet_alignment = PhPacketAlignment::undefined;
    const PhRef<PhPropertyList> properties = ph_new<PhPropertyList>();
    PhList<PhFlxBuffer> flx_buffers;
    PhRef<PhProperty> can_id_slave;  ///< what the master receives; on FlexRay the slot of the response buffer
    PhRef<PhProperty> can_id_master; ///< what the master sends; on FlexRay the slot of the command buffer
    PhRef<PhProperty> station_address;
    PhRef<PhProperty> port;

private:
    PhRef<PhDaqCapabilities> daq_capabilities_;
};

class PhProtocol : public PhElementOf<PhKind::protocol> {
public:
    PhByteOrder byte_order() const { return daq_capabilities->byte_order; }
    PhList<PhRaster>& rasters() const { return daq_capabilities->rasters; }
    PhList<PhDaqList>& daq_lists() const { return daq_capabilities->daq_lists; }
    PhProperty* find_setting(std::string_view key) const { return daq_capabilities->find_property(key); }
    PhTransport* find_transport(PhTransportType type) const;

    PhProtocolType protocol_type = PhProtocolType::undefined;
    const PhRef<PhDaqCapabilities> daq_capabilities = ph_new<PhDaqCapabilities>();
    PhList<PhTransport> transports;
};
