/*
 * Translates protocol names and bus settings from XML into the model. read_bus_parameters finds
 * the element for each source and value_of converts it by the parameter's type; the list keeps the
 * order of the sources.
 */
#include "ecudesc/xml/bus_parameters.h"

#include "ecudesc/model/keyword.h"
#include "ecudesc/model/reader.h"

namespace {

constexpr PhKeyword<PhBusType> protocols[] = {
    {"CAN", PhBusType::can},         {"LIN", PhBusType::lin},           {"MOST", PhBusType::most},
    {"FlexRay", PhBusType::flexray}, {"ETHERNET", PhBusType::ethernet},
};

PhRef<PhProperty> value_of(XmlNodeRef node, PhParameterType type)
{
    switch (type) {
    case PhParameterType::integer: return int_property(node);
    case PhParameterType::real: return double_property(node);
    case PhParameterType::boolean: return bool_property(node);
    case PhParameterType::duration: return duration_property(node);
    }
    return {};
}

} // namespace

PhBusType bus_type_of(const PhString& protocol, PhBusType last_known, const PhReader& reader)
{
    // The comparison relies on the order of the enumerators in PhBusType. A keyword beyond
    // last_known is treated like a misspelt one: it is logged and gives unknown.
    if (const auto type = find_keyword(protocols, protocol); type && *type <= last_known)
        return *type;
    if (protocol.empty())
        reader.log("Warning: Empty protocol type\n");
    else
        reader.log("Warning: Unknown protocol type '%s'\n", protocol.c_str());
    return PhBusType::unknown;
}

void add_bus_parameter(PhPropertyList& list, const PhBusParameter& parameter, XmlNodeRef node)
{
    list.add(parameter.key, value_of(node, parameter.type));
}

PhRef<PhPropertyList> read_bus_parameters(PhString list_name, XmlNodeRef owner,
                                          std::span<const XmlBusParameter> sources)
{
    const auto list = ph_new<PhPropertyList>();
    list->set_name(std::move(list_name));
    for (const XmlBusParameter& source : sources) {
        // Ids of names start at 1, so 0 is free to mean that there is no element in between.
        // Passing 0 to find_child would instead match a text. A missing parent gives a null
        // handle, and the search below it gives null again.
        const XmlNodeRef parent = source.parent_tag == 0 ? owner : owner.find_child(source.parent_tag);
        add_bus_parameter(*list, source.parameter, parent.find_child(source.tag));
    }
    return list;
}
