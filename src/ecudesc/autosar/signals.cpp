// Signals and signal groups. In release 3 the system signal has the coding and an I-signal only points to it; in
// release 4 the I-signal has the coding.

#include "ecudesc/autosar/integers.h"
#include "ecudesc/autosar/names.h"
#include "ecudesc/autosar/system_reader.h"
#include "ecudesc/model/keyword.h"

namespace autosar {
namespace {

constexpr PhKeyword<PhBaseType> data_type_kinds[] = {
    {"INTEGER-TYPE", PhBaseType::integer},
    {"BOOLEAN-TYPE", PhBaseType::boolean},
};

/// A signal's own coding: its length, and the rest from its type if it has one.
PhRef<PhCoding> new_signal_coding(XmlNodeRef signal, const PhCoding* type, Layout layout)
{
    const auto coding = ph_new<PhCoding>();
    coding->bit_length = integer_value(signal.find_child("LENGTH"_tag), layout).value_or(0);
    coding->base_bit_size = coding->bit_length;
    if (type) {
        coding->base_type = type->base_type;
        coding->phys_min = type->phys_min;
        coding->phys_max = type->phys_max;
        coding->base_coding = type->base_coding;
    }
    return coding;
}

/// An INTEGER-TYPE does not say whether it has a sign. Its base type does, or else its range.
PhBaseType refined(PhBaseType declared, const PhCoding& type)
{
    const PhCoding* base = type.base_coding;
    if (base && base->name().starts_with("uint"))
        return PhBaseType::uinteger;
    if (base && base->name().starts_with("boolean"))
        return PhBaseType::boolean;

    const bool starts_at_zero_or_above = type.phys_min && type.phys_min->has_value() && type.phys_min->to_double() >= 0;
    const bool is_unsigned = base ? base->base_type == PhBaseType::uinteger : starts_at_zero_or_above;
    return declared == PhBaseType::integer && is_unsigned ? PhBaseType::uinteger : declared;
}

} // namespace

/// A missing type is logged once, since every signal of a file may name it.
const PhCoding* SystemReader::find_type(XmlNodeRef reference)
{
    const PhString id = collect_text(reference);
    const PhCoding* type = layer_.codings.find_by_id(id);
    if (!type && missing_types_.insert(id.str()).second)
        reader_.log("Type '%s' not found\n", id.c_str());
    return type;
}

PhRef<PhSignal> SystemReader::read_system_signal_v3(const Entry& entry)
{
    const auto signal = new_identified<PhSignal>(entry);
    const XmlNodeRef reference = entry.node.find_child("DATA-TYPE-REF"_tag);
    const PhCoding* type = find_type(reference);
    signal->coding = new_signal_coding(entry.node, type, layout_);
    if (!type)
        return signal;

    const PhString kind = collect_text(reference.attribute("DEST"_attribute));
    const std::optional<PhBaseType> declared = find_keyword(data_type_kinds, kind);
    if (!declared)
        reader_.log("Type, DEST= '%s' not handled\n", kind.c_str());
    signal->coding->base_type = refined(declared.value_or(PhBaseType::undefined), *type);
    signal->coding->conversion = type->conversion;
    if (type->conversion)
        signal->coding->unit = type->conversion->unit;
    return signal;
}

PhRef<PhISignal> SystemReader::read_isignal_v3(const Entry& entry) const
{
    const auto instance = new_identified<PhISignal>(entry);
    const PhString id = collect_text(entry.node.find_child("SYSTEM-SIGNAL-REF"_tag));
    instance->signal = layer_.find_signal_by_id(id);
    if (!instance->signal && !layer_.find_structure_by_id(id))
        reader_.log("  SYSTEM-SIGNAL '%s' not found!\n", id.c_str());
    return instance;
}

PhRef<PhSignal> SystemReader::read_isignal(const Entry& entry)
{
    const auto signal = new_identified<PhSignal>(entry);
    const XmlNodeRef properties = entry.node.find_child(
        "NETWORK-REPRESENTATION-PROPS"_tag, "SW-DATA-DEF-PROPS-VARIANTS"_tag, "SW-DATA-DEF-PROPS-CONDITIONAL"_tag);
    const XmlNodeRef base_type = properties.find_child("BASE-TYPE-REF"_tag);
    signal->coding = new_signal_coding(entry.node, find_type(base_type), layout_);
    // The base type is optional, and a signal without any type could not be measured.
    if (!base_type)
        signal->coding->base_type = PhBaseType::uinteger;
    signal->coding->conversion =
        referenced_or_placeholder(layer_.conversions, properties.find_child("COMPU-METHOD-REF"_tag));
    return signal;
}

PhRef<PhStructure> SystemReader::read_system_signal_group(const Entry& entry) const
{
    return read_group(entry, "SYSTEM-SIGNAL-REFS"_tag, "SYSTEM-SIGNAL-REF"_tag,
                      is_v3() ? "SYSTEM-SIGNAL-REFS" : "SYSTEM-SIGNAL-GROUP");
}

PhRef<PhStructure> SystemReader::read_isignal_group(const Entry& entry) const
{
    return read_group(entry, "I-SIGNAL-REFS"_tag, "I-SIGNAL-REF"_tag, "I-SIGNAL-GROUP");
}

PhRef<PhStructure> SystemReader::read_group(const Entry& entry, int list_tag, int reference_tag,
                                            const char* list_name) const
{
    const auto group = new_identified<PhStructure>(entry);
    for (const XmlNodeRef reference : reader_.items(entry.node.find_child(list_tag), reference_tag, list_name))
        group->parameters.append_new().signal = referenced(layer_.signal_list, reference);
    return group;
}

} // namespace autosar
