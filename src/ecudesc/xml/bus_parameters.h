#pragma once

#include "ecudesc/model/bus_parameters.h"
#include "ecudesc/model/network.h"
#include "ecudesc/xml/values.h"

#include <span>

class PhReader;

/// The bus that a cluster's protocol names, for a format that knows the buses up to `last_known`. Logs any other.
PhBusType bus_type_of(const PhString& protocol, PhBusType last_known, const PhReader& reader);

/// The element in which a format keeps a parameter of a cluster or a controller.
struct XmlBusParameter {
    PhBusParameter parameter;
    int tag;
    int parent_tag = 0; ///< of an element in between, if there is one
};

/// Appends the parameter with the node's value, unless the node is missing.
void add_bus_parameter(PhPropertyList& list, const PhBusParameter& parameter, XmlNodeRef node);

/// A list of that name with those of the parameters that stand below `owner`.
PhRef<PhPropertyList> read_bus_parameters(PhString list_name, XmlNodeRef owner,
                                          std::span<const XmlBusParameter> sources);
