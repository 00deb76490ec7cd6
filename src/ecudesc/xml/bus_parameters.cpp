#include "ecudesc/xml/bus_parameters.h"

namespace {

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
        const XmlNodeRef parent = source.parent_tag == 0 ? owner : owner.find_child(source.parent_tag);
        add_bus_parameter(*list, source.parameter, parent.find_child(source.tag));
    }
    return list;
}
