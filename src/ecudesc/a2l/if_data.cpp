/*
 * Reads an IF_DATA block by picking a parser from the name behind the keyword, and holds the
 * helpers with which such parsers fill the model. A name without a parser has its block skipped.
 * The helpers find or create protocols, lists and records, so repeated blocks add to what is
 * there.
 */
#include "ecudesc/a2l/if_data.h"

#include "base/numeric.h"
#include "ecudesc/model/keyword.h"

#include <algorithm>

namespace a2l {

namespace {

void parse_xcp_plus(Input& in, Owner owner)
{
    in.skip(1); // version
    parse_xcp(in, owner);
}

constexpr PhKeyword<void (*)(Input&, Owner)> protocols[] = {
    {"XCP", parse_xcp},
    {"XCPplus", parse_xcp_plus},
    {"ASAP1B_CCP", parse_ccp},
    {"ASAP1B_GMLAN", parse_gmlan},
};

void skip_if_data(Input& in)
{
    // Nesting is not counted: each "/end" is tried until IF_DATA follows one. After "/end X" the X
    // is put back and the search goes on.
    do
        in.skip_to_end();
    while (!in.accept("IF_DATA"_kw));
}

} // namespace

void parse_if_data(Input& in, Owner owner)
{
    // A token that is no identifier is put back, as it may already be the "/end" that skip_if_data
    // looks for.
    const std::string_view name = in.accept(T_IDENTIFIER) ? in.token().text : "";
    const auto parse = find_keyword(protocols, name);
    if (!parse)
        return skip_if_data(in);
    (*parse)(in, owner);
    in.close_block("IF_DATA"_kw);
}

PhProtocol* protocol_of(Owner owner, const char* name, PhProtocolType type)
{
    if (!owner.module)
        return nullptr;
    if (PhProtocol* known = owner.module->layer.find_protocol(name))
        return known;
    PhProtocol& protocol = owner.module->layer.protocols.append_new();
    protocol.set_name(name);
    protocol.protocol_type = type;
    // This is the order known so far. A MOD_COMMON further down updates it in parse_mod_common.
    protocol.daq_capabilities->byte_order = owner.module->byte_order;
    return &protocol;
}

PhRef<PhTransport> make_transport(const char* name, PhTransportType type)
{
    auto transport = ph_new<PhTransport>();
    transport->set_name(name);
    transport->transport_type = type;
    return transport;
}

void set_byte_order(const Input& in, PhDaqCapabilities& capabilities, PhByteOrder order, const char* place)
{
    // Setting the first order is no change, but departing from one taken over from the module is.
    if (capabilities.byte_order != PhByteOrder::undefined && capabilities.byte_order != order)
        in.warning("Encoding changed in %s (%d -> %d)", place, int(capabilities.byte_order), int(order));
    capabilities.byte_order = order;
}

PhProperty& list_setting(PhDaqCapabilities& capabilities, std::string_view key)
{
    PhProperty* list = capabilities.find_property(key);
    return list ? *list : *capabilities.properties->set_list(key, {});
}

PhProperty& add_record(PhDaqCapabilities& capabilities, std::string_view key, const PhString& name)
{
    const auto record = ph_new<PhProperty>(PhList<PhProperty>());
    append_named(list_setting(capabilities, key), name, record);
    return *record;
}

void append_named(PhProperty& record, const PhString& name, PhProperty* value)
{
    value->set_name(name);
    record.append(value);
}

PhRef<PhDaq> make_time(TimeStep step, int32_t count)
{
    auto time = ph_new<PhDaq>();
    // Multiplied as double, since 300000000 steps of 10 units make 3000000000, which is too large
    // for an int.
    time->set_time(step.unit, saturating_cast<int>(double(count) * step.multiplier));
    return time;
}

PhRef<PhDaq> make_cycle(std::span<const TimeStep> steps, std::optional<int32_t> unit, std::optional<int32_t> count)
{
    if (!unit || !count)
        return nullptr;
    // With three steps, units 0 to 2 are known; 3 or -1 falls back to single seconds. A negative
    // count becomes 0.
    const bool known = *unit >= 0 && *unit < std::ssize(steps);
    return make_time(known ? steps[std::size_t(*unit)] : TimeStep{PhTimeUnit::seconds}, std::max(*count, 0));
}

} // namespace a2l
