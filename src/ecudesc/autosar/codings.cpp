// Units, base types, data types and conversions.

#include "ecudesc/autosar/integers.h"
#include "ecudesc/autosar/names.h"
#include "ecudesc/autosar/system_reader.h"

#include <algorithm>

namespace autosar {
namespace {

// One table serves both the reader of the scales and conversion_type_of, so the two can't disagree
// on element names. The interval type is an attribute; the others are elements.
constexpr XmlScaleNames scale_names{
    .lower_limit = "LOWER-LIMIT"_tag,
    .upper_limit = "UPPER-LIMIT"_tag,
    .interval_type = "INTERVAL-TYPE"_attribute,
    .constant = "COMPU-CONST"_tag,
    .text = "VT"_tag,
    .coefficients = "COMPU-RATIONAL-COEFFS"_tag,
    .numerator = "COMPU-NUMERATOR"_tag,
    .denominator = "COMPU-DENOMINATOR"_tag,
    .value = "V"_tag,
};

// Decides by encoding first and by size only for IEEE754. With 32 bits that gives ieee32 and with
// 64 bits ieee64, but with 16 bits, or a missing size read as 0, it falls through to integer like
// any other encoding, such as "2C".
PhBaseType base_type_of(const PhString& encoding, int bit_size)
{
    if (encoding == "NONE")
        return PhBaseType::uinteger;
    if (encoding == "BOOLEAN")
        return PhBaseType::boolean;
    if (encoding == "IEEE754" && bit_size == 32)
        return PhBaseType::ieee32;
    if (encoding == "IEEE754" && bit_size == 64)
        return PhBaseType::ieee64;
    return PhBaseType::integer;
}

/// The richest thing that any scale holds decides; the method's CATEGORY plays no part.
PhConversionType conversion_type_of(const std::vector<XmlNodeRef>& scales)
{
    // Looks for an inner element within an outer one, so a scale counts only if it holds both.
    const auto any_has = [&](int tag, int inner_tag) {
        return std::ranges::any_of(scales, [=](XmlNodeRef scale) { return bool(scale.find_child(tag, inner_tag)); });
    };
    // The tests run from richest to plainest, and the order matters. A rational scale also has a
    // numerator, so testing that first would call it linear. One scale with a numerator and
    // another with only a text give linear. A denominator counts by its presence, even if it holds
    // just 1.
    if (any_has(scale_names.coefficients, scale_names.denominator))
        return PhConversionType::rational;
    if (any_has(scale_names.coefficients, scale_names.numerator))
        return PhConversionType::linear;
    if (any_has(scale_names.constant, scale_names.text))
        return PhConversionType::table;
    // Scales without coefficients or text leave values unchanged; no scales at all means that
    // nothing is known.
    return scales.empty() ? PhConversionType::undefined : PhConversionType::identity;
}

/// Files pad a polynomial with zeros, which would hide that it is a straight line.
void drop_unused_powers(PhList<PhProperty>& coefficients)
{
    // Removes zeros from the front only: {0, 0, 2, 5} becomes {2, 5}, while {2, 0} keeps its zero
    // because that still holds a place. An all-zero list ends up empty.
    while (!coefficients.empty() && coefficients.first_element()->to_double() == 0)
        coefficients.erase(coefficients.begin());
}

} // namespace

PhRef<PhUnit> SystemReader::read_unit(const Entry& entry) const
{
    const auto unit = new_identified<PhUnit>(entry, LongName::run_together);
    unit->display = collect_text(entry.node.find_child("DISPLAY-NAME"_tag));
    return unit;
}

PhRef<PhCoding> SystemReader::read_sw_base_type(const Entry& entry) const
{
    const auto coding = new_identified<PhCoding>(entry, LongName::run_together);
    // Must be set before the base type is worked out, which depends on the size.
    coding->bit_length = integer_value(entry.node.find_child("BASE-TYPE-SIZE"_tag), layout_).value_or(0);
    coding->base_bit_size = coding->bit_length;
    coding->base_type = base_type_of(collect_text(entry.node.find_child("BASE-TYPE-ENCODING"_tag)), coding->bit_length);
    return coding;
}

PhRef<PhCoding> SystemReader::read_integer_type(const Entry& entry) const
{
    const auto coding = new_identified<PhCoding>(entry);
    coding->base_type = PhBaseType::integer;
    coding->phys_min = double_property(entry.node.find_child("LOWER-LIMIT"_tag));
    coding->phys_max = double_property(entry.node.find_child("UPPER-LIMIT"_tag));

    const XmlNodeRef properties = entry.node.find_child("SW-DATA-DEF-PROPS"_tag);
    const XmlNodeRef base_type = properties.find_child("BASE-TYPE-REF"_tag);
    // The reference is followed only if it says that it points to a SW-BASE-TYPE; otherwise
    // base_coding stays unset.
    if (base_type.attribute("DEST"_attribute).text() == "SW-BASE-TYPE")
        coding->base_coding = referenced(layer_.codings, base_type);
    // A placeholder stands in for a method that isn't in the layer, so the link isn't lost.
    coding->conversion = referenced_or_placeholder(layer_.conversions, properties.find_child("COMPU-METHOD-REF"_tag));
    return coding;
}

PhRef<PhCoding> SystemReader::read_boolean_type(const Entry& entry) const
{
    const auto coding = new_identified<PhCoding>(entry);
    coding->base_type = PhBaseType::boolean;
    return coding;
}

PhRef<PhConversion> SystemReader::read_compu_method(const Entry& entry) const
{
    const auto conversion = new_identified<PhConversion>(entry, LongName::run_together);
    conversion->unit = referenced(layer_.units, entry.node.find_child("UNIT-REF"_tag));

    const XmlNodeRef list = entry.node.find_child("COMPU-INTERNAL-TO-PHYS"_tag, "COMPU-SCALES"_tag);
    const std::vector<XmlNodeRef> scales = reader_.items(list, "COMPU-SCALE"_tag, "COMPU_SCALES");
    // The scales feed one conversion, and its lists are trimmed after each of them.
    for (const XmlNodeRef scale : scales) {
        reader_.read_compu_scale(*conversion, scale, scale_names);
        drop_unused_powers(conversion->numerator);
        drop_unused_powers(conversion->denominator);
    }
    // Judged from the elements in the file, not from the trimmed coefficients, so dropping zeros
    // can't change the type.
    conversion->conversion_type = conversion_type_of(scales);
    return conversion;
}

} // namespace autosar
