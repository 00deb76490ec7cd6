#pragma once

// The parsers of the protocols in IF_DATA blocks, and what they have in common.

#include "ecudesc/a2l/blocks.h"

namespace a2l {

/// Each is called after the protocol's name, and stops after the "/end" of the IF_DATA.
void parse_xcp(Input& in, Owner owner);
void parse_ccp(Input& in, Owner owner);
void parse_gmlan(Input& in, Owner owner);

/// The module's protocol of that name, which is made on the first request. Null outside a module.
PhProtocol* protocol_of(Owner owner, const char* name, PhProtocolType type);

PhRef<PhTransport> make_transport(const char* name, PhTransportType type);

/// Warns if the capabilities had the other byte order. `place` names the block for that.
void set_byte_order(const Input& in, PhDaqCapabilities& capabilities, PhByteOrder order, const char* place);

/// The list property of that name, which is made on the first request.
PhProperty& list_setting(PhDaqCapabilities& capabilities, std::string_view key);

/// Appends a new list property to the list `key`, such as one source to "sources".
PhProperty& add_record(PhDaqCapabilities& capabilities, std::string_view key, const PhString& name);

void append_named(PhProperty& record, const PhString& name, PhProperty* value);

/// A unit of time in a file: 1, 10 or 100 of one of the model's.
struct TimeStep {
    PhTimeUnit unit = PhTimeUnit::undefined;
    int multiplier = 1;
};

PhRef<PhDaq> make_time(TimeStep step, int32_t count);

/// The cycle of a raster, from the index of its unit in `steps`; seconds if there is no such unit. Null if a number
/// is missing.
PhRef<PhDaq> make_cycle(std::span<const TimeStep> steps, std::optional<int32_t> unit, std::optional<int32_t> count);

} // namespace a2l
