#pragma once

// What an element or an attribute holds, as a value of the model. All take a null handle for a missing one.

#include "ecudesc/model/property.h"
#include "ecudesc/xml/document.h"

#include <optional>

/// An attribute's value, or all text below an element, untrimmed. Absent if there is none.
PhString collect_text(XmlNodeRef node);

/// The integer in an element, 0 if it has no text; nothing if it is missing. See `ph_text_to_int`.
std::optional<int32_t> int_value(XmlNodeRef node);

/// True for "true", "True", "TRUE" and "1", false for the opposites, and nothing for anything else.
std::optional<bool> bool_value(XmlNodeRef node);

// Null for a missing element, and a property without value for one without text.
PhRef<PhProperty> int_property(XmlNodeRef node);
PhRef<PhProperty> double_property(XmlNodeRef node);
PhRef<PhProperty> duration_property(XmlNodeRef node); ///< "PT0.005S" gives 0.005
PhRef<PhProperty> number_property(XmlNodeRef node);   ///< an integer or a double, as `PhProperty::from_text` decides

/// The integer 1 for a true text and 0 for any other. Null for a missing element and for one without text.
PhRef<PhProperty> bool_property(XmlNodeRef node);
