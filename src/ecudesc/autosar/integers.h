#pragma once

// `int_value` and `int_property` for positions, lengths and identifiers, which release 4 may also write in binary
// ("0b11") and in octal ("013").

#include "ecudesc/autosar/packages.h"

namespace autosar {

std::optional<int32_t> integer_value(XmlNodeRef node, Layout layout);
PhRef<PhProperty> integer_property(XmlNodeRef node, Layout layout);

} // namespace autosar
