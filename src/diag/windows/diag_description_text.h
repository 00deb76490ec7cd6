#pragma once

#include <QString>

class PhCompuScale;
class PhEntity;
class PhParameter;
class PhProperty;

/// A property's value as the service browser writes it: a number, a text, or the name of what it holds.
QString diag_property_text(const PhProperty& property);
/// "[0 ... 10] -> OFF", ">=5 -> ON".
QString diag_scale_text(const PhCompuScale& scale);
/// "3:2 /16 (T)": byte, bit and bit length, " (T)" when the length is the coding's.
QString diag_parameter_position(const PhParameter& parameter);
/// "0aH, 1fH": default and constant value.
QString diag_parameter_data(const PhParameter& parameter);
/// The HTML page of a parameter, its coding and its conversion. Every name and text in it is escaped.
QString diag_parameter_description(const PhParameter& parameter);
/// "1f.1000" with the extension, "1000" without; empty without an address.
QString diag_entity_address(const PhEntity& entity);
/// "UInt/BE ": the base type and byte order of the entity's coding.
QString diag_entity_type(const PhEntity& entity);
